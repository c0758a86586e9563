#include "gateway/GatewayStatusPanel.h"

#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/MonSettings.h"
#include "core/Program.h"
#include "gateway/FrmGateWay.h"
#include "gateway/GatewayStatusText.h"

#include <QLabel>

namespace tarvik {

GatewayStatusPanel::GatewayStatusPanel(Program& program, FrmGateWay& window)
    : program_(program), window_(window) {}

void GatewayStatusPanel::select(int slot) {
    SettingsStore& store = program_.store();
    window_.lblIP->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot)));
    window_.lblMName->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot)));
    window_.lblChecked->setText(GetMonSetting(store, SlotKey(GatewayField::LGateSend, slot)));
    window_.lblLastFail->setText(GetMonSetting(store, SlotKey(GatewayField::LGateFail, slot)));
    const auto down = DownTimeText(GetMonSetting(store, SlotKey(GatewayField::GateDownSince, slot)),
                                   program_.clock().now());
    window_.lblDownTime->setText(down.value_or(QStringLiteral("Unknown")));
    program_.intGateClicked = static_cast<qint16>(slot);
}

// A step that fails ends the tick with "Unknown" as the next scan; the rows already written
// in this tick keep their new text.
void GatewayStatusPanel::refresh() {
    const int slot = program_.intGateClicked;
    if (slot < 0 || slot > 7) {
        window_.lblNextCheck->setText(QStringLiteral("Unknown"));
        return;
    }
    SettingsStore& store = program_.store();
    const auto down = DownTimeText(GetMonSetting(store, SlotKey(GatewayField::GateDownSince, slot)),
                                   program_.clock().now());
    if (!down) {
        window_.lblNextCheck->setText(QStringLiteral("Unknown"));
        return;
    }
    window_.lblDownTime->setText(*down);
    window_.lblCurrentTime->setText(program_.clock().now().toString(QStringLiteral("hh:mm:ss")));
    YieldToEventLoop();
    window_.lblNextCheck->setText(
        NextScanText(GetMonSetting(store, SlotKey(GatewayField::LGateSend, slot)),
                     window_.TmrCheckGateWays.interval(), program_.clock().now()));
}

} // namespace tarvik
