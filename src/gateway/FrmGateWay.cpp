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
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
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
    for (QLabel* label : lblGateWay) {
        label->installEventFilter(this);
    }
    LayOutGatewayWindow(*this);

    DeclareTimer(TmrCheckGateWays, 1000);
    DeclareTimer(tmrDealWithResponseCodes, 10000);
    DeclareTimer(tmrStarted, 65000);
    DeclareTimer(tmrUpdater, 1000);
    DeclareTimer(tmrScroll, 50);
    DeclareTimer(tmrAlert2[0], 10000);
    DeclareTimer(tmrAlert2[1], 1000);
    DeclareTimer(tmrAlert2[2], 1000);

    connect(&TmrCheckGateWays, &QTimer::timeout, this, [this] { sendCycle_.run(); });
    connect(&tmrDealWithResponseCodes, &QTimer::timeout, this, [this] { evaluation_.run(); });
    connect(&tmrStarted, &QTimer::timeout, this, &FrmGateWay::graceOver);
    connect(&tmrUpdater, &QTimer::timeout, this, [this] { statusPanel_.refresh(); });
    for (int index = 0; index < 3; ++index) {
        connect(&tmrAlert2[index], &QTimer::timeout, this,
                [this, index] { alarm_.onTimer(index); });
    }
    connect(&WGate, &GateSocket::DataArrival, this,
            [this](const QByteArray& data, const QHostAddress& sender) {
                answers_.DataArrival(data, sender);
            });
    connect(Image1, &QToolButton::clicked, this, &FrmGateWay::addNewServer);
    connect(Image2, &QToolButton::clicked, this, [this] { ResetAlarms(program_); });
    connect(Image4, &QToolButton::clicked, this, &QWidget::hide);
}

// The editor is a window of its own and works on the program, so it goes with this window.
FrmGateWay::~FrmGateWay() {
    delete newGateWay_.data();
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

void FrmGateWay::addNewServer() {
    program_.blnEditMode = false;
    showNewGateWay();
}

frmNewgateWay& FrmGateWay::showNewGateWay() {
    // A closed editor lingers hidden until its deletion comes round; it is not reused.
    if (!newGateWay_ || !newGateWay_->isVisible()) {
        newGateWay_ = new frmNewgateWay(program_);
        newGateWay_->Load();
        newGateWay_->show();
    } else {
        newGateWay_->raise();
        newGateWay_->activateWindow();
    }
    return *newGateWay_;
}

void FrmGateWay::graceOver() {
    DisableTimer(tmrStarted);
    blnAllowAlarm = true;
}

// A left click on a gateway label selects that gateway for the status panel.
bool FrmGateWay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (int slot = 0; slot < 8; ++slot) {
            QLabel* label = lblGateWay[slot];
            if (watched == label && mouse->button() == Qt::LeftButton &&
                label->rect().contains(mouse->position().toPoint())) {
                statusPanel_.select(slot);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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
