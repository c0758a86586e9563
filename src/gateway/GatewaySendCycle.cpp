#include "gateway/GatewaySendCycle.h"

#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/Timers.h"
#include "core/probe/GatewayAddress.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeSeeds.h"
#include "gateway/GatewayMonitor.h"

#include <algorithm>

namespace tarvik {

GatewaySendCycle::GatewaySendCycle(GatewayMonitor& monitor) : monitor_(monitor) {}

void GatewaySendCycle::run() {
    QTimer& timer = monitor_.TmrCheckGateWays();
    DisableTimer(timer);
    timer.setInterval(GatewayMonitor::kRoundIntervalMs);
    // Lookups still waiting belong to the last round; its evaluation is done or due.
    lookups_.abandonAll();
    const int count = std::clamp<int>(monitor_.services().state.intGateCount, 0, kMaxEntries);
    for (int slot = 0; slot < count; ++slot) {
        probe(slot);
    }
    if (count > 0) {
        ++round_;
        // Every round is evaluated once, when its answers ask for it or, failing that, after
        // the same delay: a silent round reports its silent gateways too.
        EnableTimer(monitor_.tmrDealWithResponseCodes());
    }
    EnableTimer(timer);
}

// A slot whose port or address is unusable is not sent to, but its flag is cleared and its
// send time stored all the same, so the evaluation finds it failed.
void GatewaySendCycle::probe(int slot) {
    const Services& services = monitor_.services();
    SettingsStore& store = services.store;
    const auto port = ProbePort(GetMonSetting(store, SlotKey(GatewayField::GateWayPort, slot)));
    const QString address = GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot));
    probed_[slot] = QHostAddress();
    if (port) {
        if (const auto literal = LiteralAddress(address)) {
            send(slot, *literal, *port);
        } else if (CouldBeHostName(address.trimmed())) {
            const int round = round_ + 1;
            lookups_.lookup(address.trimmed(), [this, slot, port, round](auto host) {
                if (host && round == round_) {
                    send(slot, *host, *port);
                }
            });
        }
    }
    services.state.blnGateAnswered[slot] = false;
    SaveMonSetting(store, SlotKey(GatewayField::LGateSend, slot),
                   DateTimeText(services.clock.now()));
}

void GatewaySendCycle::send(int slot, const QHostAddress& host, quint16 port) {
    std::deque<int>& recent = recentKeys_[slot];
    const QByteArray datagram =
        ProbeDatagram(random_, slot, ProbeSeedsForSending(monitor_.services().store),
                      [&recent](int key) { return std::ranges::count(recent, key) > 0; });
    recent.push_back(*ProbeKey(datagram));
    if (recent.size() > kKeysRemembered) {
        recent.pop_front();
    }
    if (monitor_.WGate().SendData(host, port, datagram)) {
        probed_[slot] = host;
    }
}

} // namespace tarvik
