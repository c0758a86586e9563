#pragma once

#include "core/Services.h"
#include "monitor/FailureConfirmation.h"

#include <QtGlobal>
#include <vector>

namespace tarvik {

class GatewaySendCycle;

// What the evaluation found of one gateway.
struct GatewayFinding {
    int slot;
    bool up;
    // A failure to report: the failures before alarm are reached. False while up.
    bool reported = false;
};

// The look at every configured gateway after a round of probes: answered ones are up (their
// outage ends), the others failed (log line, stored times and now and then the spoken
// warning). Each round is evaluated once: a second request for a round already evaluated
// finds nothing.
class GatewayEvaluation final {
public:
    // Failed findings per spoken warning.
    static constexpr qint16 kFindingsPerWarning = 70;

    GatewayEvaluation(const Services& services, const GatewaySendCycle& sendCycle);

    // Evaluates the last round unless it has been; the findings in slot order.
    std::vector<GatewayFinding> run();

    // Failed findings since the warning was last spoken.
    qint16 speakCount() const { return intSpeakCount_; }

private:
    void failed(int slot);

    Services services_;
    const GatewaySendCycle& sendCycle_;
    FailureConfirmation confirmation_;
    qint16 intSpeakCount_ = 0;
    int evaluatedRound_ = 0;
};

} // namespace tarvik
