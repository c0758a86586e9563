#pragma once

#include "core/Services.h"
#include "monitor/AlarmHandling.h"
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
    // A reported failure that may sound the alarm: not acknowledged.
    bool alarming = false;
};

// The look at every configured gateway after a round of probes: answered ones are up (their
// outage ends), the others failed (log line, stored times and now and then the spoken
// warning, which an acknowledged failure does not count towards). Paused gateways are not
// looked at. Each round is evaluated once: a second request for a round already evaluated
// finds nothing.
class GatewayEvaluation final {
public:
    // Failed findings per spoken warning.
    static constexpr qint16 kFindingsPerWarning = 70;

    GatewayEvaluation(const Services& services, const GatewaySendCycle& sendCycle,
                      AlarmHandling& handling);

    // Evaluates the last round unless it has been; the findings in slot order.
    std::vector<GatewayFinding> run();

    // The desktop notification of a failure that quiet hours held back. Its sentence is
    // spoken as the findings count it, like any other.
    void warnAfterQuietHours(int slot);

    // Failed findings since the warning was last spoken.
    qint16 speakCount() const { return intSpeakCount_; }

private:
    void failed(int slot, bool alarming);

    Services services_;
    const GatewaySendCycle& sendCycle_;
    AlarmHandling& handling_;
    FailureConfirmation confirmation_;
    qint16 intSpeakCount_ = 0;
    int evaluatedRound_ = 0;
};

} // namespace tarvik
