// Shows the main window and the server editor with sample entries on the running display and
// saves what the screen shows of them, with the tray's two pictures at the sizes trays use,
// for the pictures in docs/. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/main_window_shot docs
#include "app/Program.h"
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "editors/frmNewServer.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "support/WindowShot.h"
#include "web/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The resting and the flashing picture side by side, at 16 and at 22 pixels.
bool saveTrayPictures(const frmMain& window, const QString& path) {
    QPixmap sheet(2 * (16 + 22) + 5 * 8, 22 + 16);
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    int left = 8;
    for (const int size : {16, 22}) {
        for (const QIcon& picture : window.imgIcon()) {
            painter.drawPixmap(left, 8, picture.pixmap(size, size));
            left += size + 8;
        }
    }
    painter.end();
    return sheet.save(path);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(folder);

    TestProgram program;
    const QDateTime now = program.clock->now();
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
    frmMain& window = program->mainWindow();
    window.Load();
    program.clock->advance(-125);
    window.monitor().tmrMon_Timer();
    program.clock->advance(125);
    window.monitor().tmrMon_Timer();
    program.clock->advance(20);
    window.lblServer_Click(1);
    window.tmrUpdater_Timer();
    Edit(window, QStringLiteral("txtPingThis"))->setText(QStringLiteral("192.168.10.12"));

    bool ok = SaveWindowShot(window, folder + QStringLiteral("/main-window.png"));
    ok = saveTrayPictures(window, folder + QStringLiteral("/tray-pictures.png")) && ok;

    program->state().blnEditMode = true;
    ShowEditor(*program, EntryKind::Server);
    ok = SaveWindowShot(program->serverEditor(), folder + QStringLiteral("/server-editor.png")) &&
         ok;
    if (!ok) {
        std::fprintf(stderr, "could not take the pictures\n");
        return 1;
    }
    return 0;
}
