/*
 * Puts the gateway monitor on screen. The constructor lays out the window and wires the monitor's
 * signals to it: a failed slot's label is painted red, that of a slot that is up black, and alarm
 * ticks flash the tray icon. Load starts the monitor, restores the window's place and reads the
 * gateway count into the shared state before the labels are laid; Unload stops the monitor, while
 * putting the window away leaves it running.
 */
#include "gateway/FrmGateWay.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "ui/ControlEvents.h"
#include "ui/Shell.h"
#include "ui/TrayFlasher.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <cmath>
#include <optional>

namespace tarvik {
namespace {

const EntryGridLayout kGatewayGrid{
    {120, 2400, 4680, 7080}, {1200, 2040}, {2055, 2055, 2175, 2055}, 735, true};

constexpr double kDesignLeft = 1305;
constexpr double kDesignTop = 660;

std::optional<double> twipsSetting(SettingsStore& store, const QString& key) {
    bool ok = false;
    const double value = GetMonSetting(store, key).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

bool onSomeScreen(const QRect& frame) {
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        // With no screen to compare against, the stored place is accepted as it is.
        return true;
    }
    for (const QScreen* screen : screens) {
        // Any overlap is enough: a window hanging mostly off a screen's edge still counts as on
        // it.
        if (screen->availableGeometry().intersects(frame)) {
            return true;
        }
    }
    return false;
}

} // namespace

FrmGateWay::FrmGateWay(Shell& shell)
    : MonitorWindow(shell, EntryKind::Gateway, QStringLiteral("FrmGateWay"), 9285, 6195),
      monitor_(shell.gatewayMonitor()),
      lblScroll_(placeBanner(QStringLiteral("Tarvik GateWay Service Monitor"), -5760, 120, 6015)),
      grid_(*this, QStringLiteral("lblGateWay"), kGatewayGrid), ui_(LayOutGatewayWindow(*this)) {
    move(TwipsToPixels(kDesignLeft), TwipsToPixels(kDesignTop));
    // statusRows takes its labels from ui_, so it can be called only once the layout has filled
    // ui_.
    setStatusPanel(statusRows(), shell.services().state.intGateClicked);
    connectControls();
    for (int index = 0; index < EntryGrid::size(); ++index) {
        drag_.frameOnHover(grid_.label(index), ClearStep::BeforeMove);
    }
}

StatusPanel::Rows FrmGateWay::statusRows() {
    // The interval is handed over as a function rather than a number, so each call asks the
    // monitor for its present value.
    return {{{ui_.lblIP, GatewayField::GateWayIP},
             {ui_.lblMName, GatewayField::GateWayName},
             {ui_.lblChecked, GatewayField::LGateSend},
             {ui_.lblLastFail, GatewayField::LGateFail}},
            ui_.lblDownTime,
            GatewayField::GateDownSince,
            ui_.lblCurrentTime,
            ui_.lblNextCheck,
            GatewayField::LGateSend,
            [this] { return monitor_.roundIntervalSeconds(); },
            ui_.Label1};
}

void FrmGateWay::connectControls() {
    // Passing this as the context ends the connection when the window is destroyed, so the monitor
    // cannot call into a window that is gone.
    connect(&monitor_, &GatewayMonitor::slotFailed, this,
            [this](int slot) { grid_.paint(slot, kFailedRed); });
    connect(&monitor_, &GatewayMonitor::slotUp, this,
            [this](int slot) { grid_.paint(slot, kLabelBlack); });
    // Both alarms flash the one tray icon with the main window's pictures.
    connect(&monitor_.alarm(), &Alarm::flashTick, this,
            [this] { shell_.trayFlasher().flash(TrayFlasher::GatewayAlarm); });
    for (int index = 0; index < EntryGrid::size(); ++index) {
        // index is captured by value, so each label keeps its own number after the loop has moved
        // on.
        OnClick(grid_.label(index), [this, index] { lblGateWay_Click(index); });
        OnMouseDown(grid_.label(index),
                    [this, index](int button) { lblGateWay_MouseDown(index, button); });
    }
    connectButtons(ui_.buttons);
    setPingPanel(ui_.ping);
    OnClick(*ui_.buttons.Image4, [this] { Image4_Click(); });
}

void FrmGateWay::Load() {
    monitor_.start();
    placeFromSettings();
    shell_.services().state.intGateCount = static_cast<qint16>(
        ReadCount(GetMonSetting(shell_.services().store, MonKey::NoOfGateWays)));
    shell_.layEntryLabels();
}

void FrmGateWay::Unload() {
    monitor_.stop();
    unloadWindow();
}

void FrmGateWay::lblGateWay_Click(int index) {
    selectEntry(index);
}

void FrmGateWay::lblGateWay_MouseDown(int index, int button) {
    entryLabel_MouseDown(index, button);
}

// Hidden, the window goes on monitoring: the monitor's timers and socket stay as they are.
void FrmGateWay::Image4_Click() {
    putAway();
}

// TOP and LEFT hold the main window's last place in twips. Without a usable pair, or when
// that place is on no screen now, the window keeps its design place.
void FrmGateWay::placeFromSettings() {
    SettingsStore& store = shell_.services().store;
    const auto top = twipsSetting(store, MonKey::Top);
    const auto left = twipsSetting(store, MonKey::Left);
    // One coordinate without the other is not used: it would mix a stored place with the design
    // place.
    if (!top || !left) {
        return;
    }
    const QPoint place(TwipsToPixels(*left), TwipsToPixels(*top));
    if (onSomeScreen(QRect(place, size()))) {
        move(place);
    }
}

} // namespace tarvik
