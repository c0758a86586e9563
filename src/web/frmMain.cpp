#include "web/frmMain.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "core/Twips.h"
#include "editors/frmNewServer.h"
#include "ui/AlarmReset.h"
#include "ui/ControlEvents.h"
#include "ui/TrayPictures.h"
#include "ui/WindowStyle.h"
#include "ui/frmPopups.h"
#include "web/MainWindowLayout.h"

#include <QCursor>
#include <QLabel>

namespace tarvik {
namespace {

const EntryGridLayout kServerGrid{
    {120, 2400, 4680, 6960}, {1200, 2160}, {2055, 2055, 2055, 2055}, 735, false};

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

QString twipsText(int pixels) {
    return QString::number(static_cast<float>(PixelsToTwips(pixels)), 'g', 7);
}

} // namespace

frmMain::frmMain(Program& program)
    : program_(program), webCheck_(program, *this), statusPanel_(program, *this),
      webAlarm_(tmrAlert, intBeepCount, program.beeper(), program.tray(), imgIcon) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Program::title());
    StyleBorderlessWindow(*this, 9270, 6210);
    move(TwipsToPixels(660), TwipsToPixels(1530));

    lblScroll =
        PlaceBanner(*this, QStringLiteral("Tarvik WebServer Service Monitor"), -6120, 240, 6375);

    lblServer = BuildEntryGrid(*this, QStringLiteral("lblServer"), kServerGrid);
    LayOutMainWindow(*this);

    DeclareTimer(tmrMon, 50000);
    DeclareTimer(tmrUpdater, 1000);
    DeclareTimer(tmrScroll, 50);
    DeclareTimer(tmrAlert[0], 10000);
    DeclareTimer(tmrAlert[1], 1000);
    DeclareTimer(tmrAlert[2], 1000);
    DeclareTimer(tmrHide, 2);

    imgIcon = {RestingTrayPicture(), AlertTrayPicture()};
    trayStartIcon_ = RestingTrayPicture();

    connectControls();
}

void frmMain::connectControls() {
    connect(&tmrMon, &QTimer::timeout, this, [this] { webCheck_.run(); });
    connect(&tmrUpdater, &QTimer::timeout, this, &frmMain::tmrUpdater_Timer);
    connect(&tmrHide, &QTimer::timeout, this, &frmMain::tmrHide_Timer);
    for (int index = 0; index < static_cast<int>(tmrAlert.size()); ++index) {
        connect(&tmrAlert[index], &QTimer::timeout, this, [this, index] { tmrAlert_Timer(index); });
    }
    for (int index = 0; index < static_cast<int>(lblServer.size()); ++index) {
        OnClick(*lblServer[index], [this, index] { lblServer_Click(index); });
        OnMouseMove(*lblServer[index], [this, index] { lblServer_MouseMove(index); });
    }
    OnClick(*Image1, [this] { Image1_Click(); });
    OnClick(*Image2, [this] { Image2_Click(); });
    OnClick(*Image4, [this] { Image4_Click(); });
    connect(&program_.tray(), &TrayIcon::MouseDown, this, &frmMain::cSysTray1_MouseDown);
    connect(&program_.tray(), &TrayIcon::MouseDblClick, this, &frmMain::cSysTray1_MouseDblClick);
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
    // Trays that draw the icon's menu themselves need it before the icon appears.
    program_.tray().setMenu(program_.popups().mnuQuitMain);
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

void frmMain::lblServer_Click(int index) {
    statusPanel_.click(index);
}

void frmMain::lblServer_MouseMove(int index) {
    statusPanel_.hover(index);
}

void frmMain::tmrUpdater_Timer() {
    statusPanel_.refresh();
}

void frmMain::tmrAlert_Timer(int index) {
    webAlarm_.onTimer(index);
}

void frmMain::Image1_Click() {
    program_.blnEditMode = false;
    ShowServerEditor(program_);
}

void frmMain::Image2_Click() {
    ResetAlarms(program_);
}

// The window is hidden at the hide timer's next tick, once the click has been handled.
void frmMain::Image4_Click() {
    EnableTimer(tmrHide);
}

void frmMain::tmrHide_Timer() {
    DisableTimer(tmrHide);
    hide();
}

void frmMain::cSysTray1_MouseDown(int button) {
    if (button == kRightButton) {
        program_.popupMenus().popup(*program_.popups().mnuQuitMain, QCursor::pos());
    }
}

void frmMain::cSysTray1_MouseDblClick(int button) {
    if (button == kLeftButton && program_.frmCurrent != nullptr) {
        program_.frmCurrent->show();
        program_.frmCurrent->raise();
        program_.frmCurrent->activateWindow();
    }
}

} // namespace tarvik
