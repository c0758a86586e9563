#include "web/frmMain.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "core/Twips.h"
#include "ui/TrayPictures.h"
#include "ui/WindowStyle.h"

#include <QLabel>

namespace tarvik {
namespace {

const EntryGridLayout kServerGrid{
    {120, 2400, 4680, 6960}, {1200, 2160}, {2055, 2055, 2055, 2055}, 735, false};

QString twipsText(int pixels) {
    return QString::number(static_cast<float>(PixelsToTwips(pixels)), 'g', 7);
}

} // namespace

frmMain::frmMain(Program& program) : program_(program), webCheck_(program, *this) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Program::title());
    StyleBorderlessWindow(*this, 9270, 6210);
    move(TwipsToPixels(660), TwipsToPixels(1530));

    lblScroll =
        PlaceBanner(*this, QStringLiteral("Tarvik WebServer Service Monitor"), -6120, 240, 6375);

    lblServer = BuildEntryGrid(*this, QStringLiteral("lblServer"), kServerGrid);

    DeclareTimer(tmrMon, 50000);
    DeclareTimer(tmrUpdater, 1000);
    DeclareTimer(tmrScroll, 50);
    DeclareTimer(tmrAlert[0], 10000);
    DeclareTimer(tmrAlert[1], 1000);
    DeclareTimer(tmrAlert[2], 1000);
    DeclareTimer(tmrHide, 2);

    imgIcon = {RestingTrayPicture(), AlertTrayPicture()};
    trayStartIcon_ = RestingTrayPicture();

    connect(&tmrMon, &QTimer::timeout, this, [this] { webCheck_.run(); });
}

bool frmMain::Load() {
    if (program_.singleInstance().otherInstanceRunning()) {
        program_.dialogs().message(
            QStringLiteral("You are already running an instance of this application"),
            DialogButtons::Ok, DialogIcon::None, Program::title());
        return false;
    }
    hide();
    // The window has no taskbar button (a tool window), so the program has no task entry.
    program_.tray().setTrayicon(&trayStartIcon_);
    program_.tray().setTraytip(QString());
    program_.tray().setIntray(true);
    tmrMon.start();
    tmrUpdater.start();
    tmrScroll.start();

    program_.intServerCount =
        static_cast<qint16>(ReadCount(GetMonSetting(program_.store(), MonKey::NoOfServers)));
    LoadEntryLabels(program_);
    program_.frmCurrent = this;
    return true;
}

void frmMain::Unload() {
    SaveMonSetting(program_.store(), MonKey::Top, twipsText(y()));
    SaveMonSetting(program_.store(), MonKey::Left, twipsText(x()));
    for (QTimer* timer :
         {&tmrMon, &tmrUpdater, &tmrScroll, &tmrAlert[0], &tmrAlert[1], &tmrAlert[2], &tmrHide}) {
        DisableTimer(*timer);
    }
    program_.tray().setIntray(false);
    hide();
}

} // namespace tarvik
