#pragma once

#include <QtGlobal>

namespace tarvik {

class GatewayMonitor;

// The look at every configured gateway after a round of probes: answered ones are up, the
// others failed (log line, stored times, the gateway alarm and now and then the spoken
// warning). Each round is evaluated once: a second request for a round already evaluated
// only stops the evaluation timer.
class GatewayEvaluation final {
public:
    // Failed findings per spoken warning.
    static constexpr qint16 kFindingsPerWarning = 70;

    explicit GatewayEvaluation(GatewayMonitor& monitor);

    // The evaluation timer's handler: evaluates the last round unless it has been, and
    // stops the timer.
    void run();

    // Failed findings since the warning was last spoken.
    qint16 speakCount() const { return intSpeakCount_; }

private:
    void up(int slot);
    void failed(int slot);

    GatewayMonitor& monitor_;
    qint16 intSpeakCount_ = 0;
    int evaluatedRound_ = 0;
};

} // namespace tarvik
