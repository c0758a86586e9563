#include "gateway/FrmGateWay.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "core/Twips.h"
#include "ui/WindowStyle.h"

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

FrmGateWay::FrmGateWay(Program& program) : program_(program) {
    setObjectName(QStringLiteral("FrmGateWay"));
    setWindowTitle(Program::title());
    StyleBorderlessWindow(*this, 9285, 6195);
    move(TwipsToPixels(kDesignLeft), TwipsToPixels(kDesignTop));

    lblScroll =
        PlaceBanner(*this, QStringLiteral("Tarvik GateWay Service Monitor"), -5760, 120, 6015);

    lblGateWay = BuildEntryGrid(*this, QStringLiteral("lblGateWay"), kGatewayGrid);

    DeclareTimer(TmrCheckGateWays, 1000);
    DeclareTimer(tmrDealWithResponseCodes, 10000);
    DeclareTimer(tmrStarted, 65000);
    DeclareTimer(tmrUpdater, 1000);
    DeclareTimer(tmrScroll, 50);
    DeclareTimer(tmrAlert2[0], 10000);
    DeclareTimer(tmrAlert2[1], 1000);
    DeclareTimer(tmrAlert2[2], 1000);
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
