#pragma once

#include "core/NumberText.h"
#include "core/Services.h"
#include "core/probe/HostLookup.h"
#include "core/probe/ProbeRandom.h"

#include <QHostAddress>
#include <array>
#include <deque>

namespace tarvik {

class GateSocket;

// One round of gateway probes: every configured gateway is sent its scrambled probe, its
// answered flag cleared and its send time stored. A gateway entered by name is probed once
// its name is found, within a time limit; a name that is not found in time leaves that
// gateway unprobed, so the round's evaluation finds it failed.
class GatewaySendCycle final {
public:
    GatewaySendCycle(const Services& services, GateSocket& socket);

    // Sends the round; returns the number of gateways it was meant for (0: no round).
    int run();
    // Forgets the lookups of names under way.
    void abandonLookups() { lookups_.abandonAll(); }

    // Where the last probe of a slot went; a null address when the slot was not probed.
    const QHostAddress& probedAddress(int slot) const { return probed_[slot]; }
    // When the last probe of a slot went, on the steady clock.
    qint64 sentAtMs(int slot) const { return sentAtMs_[slot]; }
    // Why the last round sent a slot no probe; empty when one went.
    const QString& unsentReason(int slot) const { return unsent_[slot]; }
    // Rounds sent so far; a round's answers and evaluation belong to it.
    int round() const { return round_; }

private:
    // Keys a slot's probes may not repeat: each of the last ten minutes' probes of the slot.
    static constexpr std::size_t kKeysRemembered = 11;

    void probe(int slot);
    void send(int slot, const QHostAddress& host, quint16 port);

    Services services_;
    GateSocket& socket_;
    // The scrambler's generator: nothing else in the monitor draws from it.
    ProbeRandom random_;
    HostLookup lookups_;
    std::array<QHostAddress, kMaxEntries> probed_;
    std::array<qint64, kMaxEntries> sentAtMs_{};
    std::array<QString, kMaxEntries> unsent_;
    std::array<std::deque<int>, kMaxEntries> recentKeys_;
    int round_ = 0;
};

} // namespace tarvik
