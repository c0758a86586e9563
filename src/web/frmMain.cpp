#include "web/frmMain.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Timers.h"
#include "core/platform/InstanceClaim.h"
#include "monitor/EntryList.h"
#include "ui/ControlEvents.h"
#include "ui/HoverFrames.h"
#include "ui/Shell.h"
#include "ui/TrayFlasher.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"
#include "ui/platform/PopupMenus.h"
#include "ui/platform/TrayIcon.h"

#include <QCursor>
#include <QHideEvent>
#include <QLabel>

namespace tarvik {
namespace {

const EntryGridLayout kServerGrid{
    {120, 2400, 4680, 6960}, {1200, 2160}, {2055, 2055, 2055, 2055}, 735, false};

constexpr double kDesignLeft = 660;
constexpr double kDesignTop = 1530;
constexpr int kHideDelayMs = 2;
// Long enough for a panel that starts with the session to come up after the program.
constexpr int kTrayWaitMs = 5000;

QString twipsText(int pixels) {
    return QString::number(static_cast<float>(PixelsToTwips(pixels)), 'g', 7);
}

void bringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

frmMain::frmMain(Shell& shell)
    : MonitorWindow(shell, EntryKind::Server, QStringLiteral("frmMain"), 9270, 6210),
      monitor_(shell.webMonitor()),
      lblScroll_(placeBanner(QStringLiteral("Tarvik WebServer Service Monitor"), -6120, 240, 6375)),
      grid_(*this, QStringLiteral("lblServer"), kServerGrid), ui_(LayOutMainWindow(*this)) {
    move(TwipsToPixels(kDesignLeft), TwipsToPixels(kDesignTop));
    DeclareTimer(tmrHide_, QStringLiteral("tmrHide"), kHideDelayMs);
    tmrHide_.setParent(this);
    DeclareTimer(tmrTrayWait_, QStringLiteral("tmrTrayWait"), kTrayWaitMs);
    tmrTrayWait_.setParent(this);
    setStatusPanel(statusRows(), shell.services().state.intServClicked);
    connectControls();
    // The labels frame themselves as they take their tooltips; the bare surface clears them.
    for (int index = 0; index < EntryGrid::size(); ++index) {
        drag_.clearsFrameOf(grid_.label(index), ClearStep::BeforeMove);
    }
}

StatusPanel::Rows frmMain::statusRows() {
    return {{{ui_.lblIP, ServerField::IP},
             {ui_.lblMName, ServerField::MName},
             {ui_.lblURL, ServerField::URL},
             {ui_.lblLastCheck, ServerField::Lcheck},
             {ui_.lblFailed, ServerField::LFail}},
            ui_.lblDT,
            ServerField::DownSince,
            ui_.lblCurrentTime,
            ui_.lblNextcheck,
            ServerField::Lcheck,
            [this] { return monitor_.checkIntervalSeconds(); },
            ui_.Label1,
            ui_.Label3};
}

void frmMain::connectControls() {
    connect(&tmrHide_, &QTimer::timeout, this, &frmMain::tmrHide_Timer);
    connect(&tmrTrayWait_, &QTimer::timeout, this, &frmMain::tmrTrayWait_Timer);
    connect(&monitor_, &WebMonitor::slotFailed, this,
            [this](int slot) { grid_.paint(slot, kFailedRed); });
    connect(&monitor_.alarm(), &Alarm::flashTick, this,
            [this] { shell_.trayFlasher().flash(TrayFlasher::WebAlarm); });
    for (int index = 0; index < EntryGrid::size(); ++index) {
        OnClick(grid_.label(index), [this, index] { lblServer_Click(index); });
        OnMouseDown(grid_.label(index),
                    [this, index](int button) { lblServer_MouseDown(index, button); });
        OnMouseMove(grid_.label(index), [this, index] { lblServer_MouseMove(index); });
    }
    connectButtons(ui_.buttons);
    setPingPanel(ui_.ping);
    OnClick(*ui_.buttons.Image4, [this] { Image4_Click(); });
    connect(&shell_.tray(), &TrayIcon::MouseDown, this, &frmMain::cSysTray1_MouseDown);
    connect(&shell_.tray(), &TrayIcon::MouseDblClick, this, &frmMain::cSysTray1_MouseDblClick);
}

bool frmMain::Load() {
    if (!ClaimOneInstance(shell_.singleInstance(), shell_.services().dialogs)) {
        return false;
    }
    hide();
    // The window has no taskbar button (a tool window), so the program has no task entry.
    TrayIcon& tray = shell_.tray();
    tray.setTrayicon(&shell_.trayStartPicture());
    tray.setTraytip(QString());
    // Trays that draw the icon's menu themselves need it before the icon appears.
    tray.setMenu(&shell_.trayMenu());
    tray.setIntray(true);
    if (!tray.available()) {
        EnableTimer(tmrTrayWait_);
    }
    connect(&tray, &TrayIcon::availableChanged, this, &frmMain::cSysTray1_AvailableChanged);
    monitor_.start();

    SharedState& state = shell_.services().state;
    state.intServerCount =
        static_cast<qint16>(EntryList(shell_.services().store, EntryKind::Server).count());
    shell_.layEntryLabels();
    shell_.setFrmCurrent(this);
    return true;
}

void frmMain::storePosition() {
    SaveMonSetting(shell_.services().store, MonKey::Top, twipsText(y()));
    SaveMonSetting(shell_.services().store, MonKey::Left, twipsText(x()));
}

void frmMain::Unload() {
    storePosition();
    monitor_.stop();
    DisableTimer(tmrHide_);
    DisableTimer(tmrTrayWait_);
    disconnect(&shell_.tray(), &TrayIcon::availableChanged, this,
               &frmMain::cSysTray1_AvailableChanged);
    shell_.tray().setIntray(false);
    unloadWindow();
}

void frmMain::lblServer_Click(int index) {
    selectEntry(index);
}

void frmMain::lblServer_MouseDown(int index, int button) {
    entryLabel_MouseDown(index, button);
}

// A frame while the mouse is over the label, and the server's URL as its tooltip, read anew.
// A name too long for the label shows whole above the URL, the only place it can be read.
void frmMain::lblServer_MouseMove(int index) {
    QLabel& label = grid_.label(index);
    ShowHoverFrame(label);
    const QString url =
        EntryList(shell_.services().store, EntryKind::Server).value(index, ServerField::URL);
    label.setToolTip(PlainToolTip(grid_.cut(index) ? label.text() + u'\n' + url : url));
}

// The window is hidden at the hide timer's next tick, once the click has been handled.
void frmMain::Image4_Click() {
    EnableTimer(tmrHide_);
}

void frmMain::tmrHide_Timer() {
    DisableTimer(tmrHide_);
    putAway();
}

// Without a tray the program could not be reached at all, so the window shows; a tray that
// came up during the wait has taken the icon, and the window stays hidden.
void frmMain::tmrTrayWait_Timer() {
    DisableTimer(tmrTrayWait_);
    if (!shell_.tray().available()) {
        shownForNoTray_ = shownForNoTray_ || !isVisible();
        bringUp(*this);
    }
}

// A panel that ends takes the icon with it: after the same wait as at start-up (long
// enough for a panel that restarts) the window shows. When a tray comes back the icon docks
// in it by itself, and a window that only showed for want of one goes back to it.
void frmMain::cSysTray1_AvailableChanged(bool available) {
    if (!available) {
        EnableTimer(tmrTrayWait_);
        return;
    }
    DisableTimer(tmrTrayWait_);
    if (shownForNoTray_) {
        hide();
    }
}

// Once the program has hidden the window, it shows again only at the operator's asking. A
// hide by the desktop (another workspace) is not the program's.
void frmMain::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        shownForNoTray_ = false;
    }
    MonitorWindow::hideEvent(event);
}

void frmMain::cSysTray1_MouseDown(int button) {
    if (button == kRightButton) {
        shell_.popupMenus().popup(shell_.trayMenu(), QCursor::pos());
    }
}

void frmMain::cSysTray1_MouseDblClick(int button) {
    QWidget* current = shell_.frmCurrent();
    if (button == kLeftButton && current != nullptr) {
        bringUp(*current);
    }
}

} // namespace tarvik
