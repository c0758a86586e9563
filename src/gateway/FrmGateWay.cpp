#include "gateway/FrmGateWay.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "core/Twips.h"
#include "editors/frmNewgateWay.h"
#include "gateway/GatewayLayout.h"
#include "ui/AlarmReset.h"
#include "ui/ControlEvents.h"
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
        return true;
    }
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(frame)) {
            return true;
        }
    }
    return false;
}

} // namespace

FrmGateWay::FrmGateWay(Program& program)
    : program_(program), sendCycle_(program, *this), answers_(program, *this),
      evaluation_(program, *this), statusPanel_(program, *this),
      alarm_(tmrAlert2, intBeepCount, program.beeper(), program.tray(),
             program.mainWindow().imgIcon) {
    setObjectName(QStringLiteral("FrmGateWay"));
    setWindowTitle(Program::title());
    StyleBorderlessWindow(*this, 9285, 6195);
    move(TwipsToPixels(kDesignLeft), TwipsToPixels(kDesignTop));

    lblScroll =
        PlaceBanner(*this, QStringLiteral("Tarvik GateWay Service Monitor"), -5760, 120, 6015);

    lblGateWay = BuildEntryGrid(*this, QStringLiteral("lblGateWay"), kGatewayGrid);
    LayOutGatewayWindow(*this);

    DeclareTimer(TmrCheckGateWays, 1000);
    DeclareTimer(tmrDealWithResponseCodes, 10000);
    DeclareTimer(tmrStarted, 65000);
    DeclareTimer(tmrUpdater, 1000);
    DeclareTimer(tmrScroll, 50);
    DeclareTimer(tmrAlert2[0], 10000);
    DeclareTimer(tmrAlert2[1], 1000);
    DeclareTimer(tmrAlert2[2], 1000);

    connectControls();
}

void FrmGateWay::connectControls() {
    connect(&TmrCheckGateWays, &QTimer::timeout, this, &FrmGateWay::TmrCheckGateWays_Timer);
    connect(&tmrDealWithResponseCodes, &QTimer::timeout, this,
            &FrmGateWay::tmrDealWithResponseCodes_Timer);
    connect(&tmrStarted, &QTimer::timeout, this, &FrmGateWay::tmrStarted_Timer);
    connect(&tmrUpdater, &QTimer::timeout, this, &FrmGateWay::tmrUpdater_Timer);
    for (int index = 0; index < static_cast<int>(tmrAlert2.size()); ++index) {
        connect(&tmrAlert2[index], &QTimer::timeout, this,
                [this, index] { tmrAlert2_Timer(index); });
    }
    connect(&WGate, &GateSocket::DataArrival, this, &FrmGateWay::WGate_DataArrival);
    for (int index = 0; index < static_cast<int>(lblGateWay.size()); ++index) {
        OnClick(*lblGateWay[index], [this, index] { lblGateWay_Click(index); });
    }
    OnClick(*Image1, [this] { Image1_Click(); });
    OnClick(*Image2, [this] { Image2_Click(); });
    OnClick(*Image4, [this] { Image4_Click(); });
}

void FrmGateWay::Load() {
    TmrCheckGateWays.start();
    tmrStarted.start();
    tmrUpdater.start();
    tmrScroll.start();

    placeFromSettings();
    program_.intGateCount =
        static_cast<qint16>(ReadCount(GetMonSetting(program_.store(), MonKey::NoOfGateWays)));
    LoadEntryLabels(program_);
}

void FrmGateWay::lblGateWay_Click(int index) {
    statusPanel_.click(index);
}

void FrmGateWay::TmrCheckGateWays_Timer() {
    sendCycle_.run();
}

void FrmGateWay::tmrDealWithResponseCodes_Timer() {
    evaluation_.run();
}

void FrmGateWay::tmrStarted_Timer() {
    DisableTimer(tmrStarted);
    blnAllowAlarm = true;
}

void FrmGateWay::tmrUpdater_Timer() {
    statusPanel_.refresh();
}

void FrmGateWay::tmrAlert2_Timer(int index) {
    alarm_.onTimer(index);
}

void FrmGateWay::WGate_DataArrival(const QByteArray& data, const QHostAddress& sender) {
    answers_.DataArrival(data, sender);
}

void FrmGateWay::Image1_Click() {
    program_.blnEditMode = false;
    ShowGatewayEditor(program_);
}

void FrmGateWay::Image2_Click() {
    ResetAlarms(program_);
}

// Hidden, the window goes on working: its timers and socket stay as they are.
void FrmGateWay::Image4_Click() {
    hide();
}

// TOP and LEFT hold the main window's last place in twips. Without a usable pair, or when
// that place is on no screen now, the window keeps its design place.
void FrmGateWay::placeFromSettings() {
    const auto top = twipsSetting(program_.store(), MonKey::Top);
    const auto left = twipsSetting(program_.store(), MonKey::Left);
    if (!top || !left) {
        return;
    }
    const QPoint place(TwipsToPixels(*left), TwipsToPixels(*top));
    if (onSomeScreen(QRect(place, size()))) {
        move(place);
    }
}

} // namespace tarvik
