/*
 * Sends one probe to each configured gateway that is not paused, and remembers where and when it
 * went so that answers can be matched and timed. Literal addresses are sent to at once, host names
 * when their lookup returns. For a slot that gets no probe, a reason is kept for the evaluation to
 * report. The round number ties late lookups and the evaluation to the round they belong to.
 */
#include "monitor/GatewaySendCycle.h"

#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/probe/GatewayAddress.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeSeeds.h"
#include "monitor/EntryList.h"
#include "monitor/GateSocket.h"

#include <algorithm>

namespace tarvik {

GatewaySendCycle::GatewaySendCycle(const Services& services, GateSocket& socket)
    : services_(services), socket_(socket) {}

int GatewaySendCycle::run() {
    // Lookups still waiting belong to the last round; its evaluation is done or due.
    lookups_.abandonAll();
    const int count = std::clamp<int>(services_.state.intGateCount, 0, kMaxEntries);
    const EntryList gateways(services_.store, EntryKind::Gateway);
    for (int slot = 0; slot < count; ++slot) {
        if (gateways.paused(slot)) {
            // With a null address no sender matches the slot, so late answers from a paused
            // gateway are ignored.
            probed_[slot] = QHostAddress();
            unsent_[slot] = QStringLiteral("paused");
        } else {
            probe(slot);
        }
    }
    if (count > 0) {
        ++round_;
    }
    return count;
}

// A slot whose port or address is unusable is not sent to, but its flag is cleared and its
// send time stored all the same, so the evaluation finds it failed.
void GatewaySendCycle::probe(int slot) {
    const Services& services = services_;
    SettingsStore& store = services.store;
    const auto port = ProbePort(GetMonSetting(store, SlotKey(GatewayField::GateWayPort, slot)));
    const QString address = GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot));
    probed_[slot] = QHostAddress();
    if (!port) {
        unsent_[slot] = QStringLiteral("no usable port");
    } else if (const auto literal = LiteralAddress(address)) {
        send(slot, *literal, *port);
    } else if (CouldBeHostName(address.trimmed())) {
        // This reason stands until the lookup succeeds; the send then clears it or replaces it
        // with its own.
        unsent_[slot] = QStringLiteral("name not found");
        // The round number is raised only after the slot loop. While round_ is 4, lookups started
        // here carry 5 and match once run has finished; in round 6 they no longer do.
        const int round = round_ + 1;
        lookups_.lookup(address.trimmed(), [this, slot, port, round](auto host) {
            if (host && round == round_) {
                send(slot, *host, *port);
            }
        });
    } else {
        unsent_[slot] = QStringLiteral("no usable address");
    }
    services.state.blnGateAnswered[slot] = false;
    SaveMonSetting(store, SlotKey(GatewayField::LGateSend, slot),
                   DateTimeText(services.clock.now()));
}

void GatewaySendCycle::send(int slot, const QHostAddress& host, quint16 port) {
    std::deque<int>& recent = recentKeys_[slot];
    const QByteArray datagram =
        ProbeDatagram(random_, slot, ProbeSeedsForSending(services_.store),
                      [&recent](int key) { return std::ranges::count(recent, key) > 0; });
    // The key is remembered even if the send below fails. A twelfth key pushes out the oldest,
    // leaving eleven.
    recent.push_back(*ProbeKey(datagram));
    if (recent.size() > kKeysRemembered) {
        recent.pop_front();
    }
    // Address and time are set only for a probe that left, so a failed send leaves the address
    // null and no answer is accepted for the slot.
    if (socket_.send(host, port, datagram)) {
        probed_[slot] = host;
        sentAtMs_[slot] = services_.clock.steadyMs();
        unsent_[slot].clear();
    } else {
        unsent_[slot] = QStringLiteral("probe not sent");
    }
}

} // namespace tarvik
