#include "gateway/GatewayStatusPanel.h"

#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/MonSettings.h"
#include "core/PanelText.h"
#include "core/Program.h"
#include "gateway/FrmGateWay.h"

#include <QLabel>

namespace tarvik {

GatewayStatusPanel::GatewayStatusPanel(Program& program, FrmGateWay& window)
    : program_(program), window_(window) {}

void GatewayStatusPanel::click(int slot) {
    SettingsStore& store = program_.store();
    window_.lblIP->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot)));
    window_.lblMName->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot)));
    window_.lblChecked->setText(GetMonSetting(store, SlotKey(GatewayField::LGateSend, slot)));
    window_.lblLastFail->setText(GetMonSetting(store, SlotKey(GatewayField::LGateFail, slot)));
    window_.lblDownTime->setText(DownTimeText(
        GetMonSetting(store, SlotKey(GatewayField::GateDownSince, slot)), program_.clock().now()));
    program_.intGateClicked = static_cast<qint16>(slot);
}

// The slot is taken once, at the start. The next probe's figure is worked out after the
// yield, from the send timer and the store as they are then, since a probe round may have
// run in it.
void GatewayStatusPanel::refresh() {
    const int slot = program_.intGateClicked;
    SettingsStore& store = program_.store();
    window_.lblDownTime->setText(DownTimeText(
        GetMonSetting(store, SlotKey(GatewayField::GateDownSince, slot)), program_.clock().now()));
    window_.lblCurrentTime->setText(CurrentTimeText(program_.clock().now()));
    YieldToEventLoop();
    const int intervalSeconds = window_.TmrCheckGateWays.interval() / 1000;
    window_.lblNextCheck->setText(
        NextScanText(GetMonSetting(store, SlotKey(GatewayField::LGateSend, slot)),
                     program_.clock().now(), intervalSeconds));
}

} // namespace tarvik
