#pragma once

#include "gateway/ProbeRandom.h"

#include <QHostAddress>
#include <array>

namespace tarvik {

class FrmGateWay;
class Program;

// One round of gateway probes, run by the send timer: every configured gateway is sent its
// scrambled probe, its answered flag cleared and its send time stored. The timer is re-armed
// for a minute after the round.
class GatewaySendCycle final {
public:
    GatewaySendCycle(Program& program, FrmGateWay& window);

    void run();

    // Where the last probe of a slot went; a null address when the slot was not probed.
    const QHostAddress& probedAddress(int slot) const { return probed_[slot]; }

private:
    void probe(int slot);

    Program& program_;
    FrmGateWay& window_;
    // The scrambler's generator: nothing else in the monitor draws from it.
    ProbeRandom random_;
    std::array<QHostAddress, 8> probed_;
};

} // namespace tarvik
