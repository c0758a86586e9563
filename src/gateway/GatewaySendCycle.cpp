#include "gateway/GatewaySendCycle.h"

#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "gateway/FrmGateWay.h"
#include "gateway/GatewayAddress.h"
#include "gateway/ProbeProtocol.h"
#include "gateway/ProbeSeeds.h"

#include <algorithm>

namespace tarvik {

GatewaySendCycle::GatewaySendCycle(Program& program, FrmGateWay& window)
    : program_(program), window_(window) {}

void GatewaySendCycle::run() {
    DisableTimer(window_.TmrCheckGateWays);
    window_.TmrCheckGateWays.setInterval(60000);
    // A round that drew no datagram at all asks for no evaluation; it is evaluated here,
    // before its flags are cleared, so a silent gateway is still found.
    window_.evaluation().catchUp();
    const int count = std::clamp<int>(program_.intGateCount, 0, 8);
    for (int slot = 0; slot < count; ++slot) {
        probe(slot);
    }
    if (count > 0) {
        window_.evaluation().roundSent();
    }
    EnableTimer(window_.TmrCheckGateWays);
}

// A slot whose port or address is unusable is not sent to, but its flag is cleared and its
// send time stored all the same, so the evaluation finds it failed.
void GatewaySendCycle::probe(int slot) {
    SettingsStore& store = program_.store();
    const auto port = ProbePort(GetMonSetting(store, SlotKey(GatewayField::GateWayPort, slot)));
    const auto host =
        ResolveGatewayAddress(GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot)));
    probed_[slot] = QHostAddress();
    if (port && host) {
        const QByteArray datagram = ProbeDatagram(random_, slot, ProbeSeedsForSending(store));
        if (window_.WGate.SendData(*host, *port, datagram)) {
            probed_[slot] = *host;
        }
    }
    program_.blnGateAnswered[slot] = false;
    SaveMonSetting(store, SlotKey(GatewayField::LGateSend, slot),
                   DateTimeText(program_.clock().now()));
}

} // namespace tarvik
