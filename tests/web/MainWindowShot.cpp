// Shows the main window, the server editor and the closing splash with sample entries on the
// running display and saves what the screen shows of them, with the tray's two pictures at
// the sizes trays use, for the pictures in docs/ (name@2x.png on a display scaled twice).
// scripts/shots runs it under Xvfb at both scales:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/main_window_shot docs
#include "app/Program.h"
#include "core/EntryKeys.h"
#include "editors/frmNewServer.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "support/WindowShot.h"
#include "ui/FrmExit.h"
#include "web/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The resting and the flashing picture side by side, at 16 and at 22 pixels.
bool saveTrayPictures(const frmMain& window, const QString& folder) {
    const qreal ratio = window.devicePixelRatio();
    QPixmap sheet((QSizeF(2 * (16 + 22) + 5 * 8, 22 + 16) * ratio).toSize());
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    int left = 8;
    for (const int size : {16, 22}) {
        for (const QIcon& picture : window.imgIcon()) {
            painter.drawPixmap(left, 8, picture.pixmap(QSize(size, size), ratio));
            left += size + 8;
        }
    }
    painter.end();
    return sheet.save(ShotPath(window, folder, QStringLiteral("tray-pictures")));
}

// Five servers, the second one down for 2:25, the others answering; the second is selected
// and its panel shows 20 seconds after the last check.
void fillMainWindow(TestProgram& program, frmMain& window) {
    const QStringList names = {QStringLiteral("Intranet"), QStringLiteral("Mail"),
                               QStringLiteral("Shop"), QStringLiteral("Wiki"),
                               QStringLiteral("Tickets")};
    program.setMon(MonKey::NoOfServers, QString::number(names.size()));
    for (int slot = 0; slot < names.size(); ++slot) {
        const QString url =
            QStringLiteral("http://") + names[slot].toLower() + QStringLiteral(".example.lan/");
        program.setMon(SlotKey(ServerField::MName, slot), names[slot]);
        program.setMon(SlotKey(ServerField::URL, slot), url);
        program.setMon(SlotKey(ServerField::IP, slot),
                       QStringLiteral("192.168.10.%1").arg(slot + 11));
        if (slot != 1) {
            program.fakeHttp->results.insert(url, FetchResult{true, QStringLiteral("up"), {}});
        }
    }
    window.Load();
    program.clock->advance(-125);
    window.monitor().checkRound();
    program.clock->advance(125);
    window.monitor().checkRound();
    program.clock->advance(20);
    window.lblServer_Click(1);
    window.tmrUpdater_Timer();

    // A manual ping of the selected server's address, answered in 2 ms.
    program.echo->answer(0, 2);
    Edit(window, QStringLiteral("txtPingThis"))->setText(QStringLiteral("192.168.10.12"));
    window.pingClicked();
    // The answer comes on the window's thread once the echo is done.
    if (!QTest::qWaitFor(
            [&window] { return !Label(window, QStringLiteral("lblPStats2"))->text().isEmpty(); })) {
        std::fprintf(stderr, "the manual ping did not end\n");
    }
    CentreBanner(window);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(folder);

    TestProgram program;
    frmMain& window = program->mainWindow();
    fillMainWindow(program, window);
    bool ok = SaveWindowShot(window, folder);
    ok = saveTrayPictures(window, folder) && ok;

    program->state().blnEditMode = true;
    ShowEditor(*program, EntryKind::Server);
    ok = SaveWindowShot(program->serverEditor(), folder) && ok;
    program->serverEditor().close();

    // The splash as it shows half-way through its three seconds, ten dots on.
    FrmExit& splash = program->exitSplash();
    splash.stopDots();
    for (int dot = 0; dot < 10; ++dot) {
        splash.Timer1_Timer();
    }
    ok = SaveWindowShot(splash, folder) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not take the pictures\n");
        return 1;
    }
    return 0;
}
