#pragma once

#include <QtGlobal>

namespace tarvik {

class FrmGateWay;
class Program;

// The look at every configured gateway after a round of probes: answered ones are up, the
// others failed (red label, log line, stored times, the gateway alarm and now and then the
// spoken warning).
class GatewayEvaluation final {
public:
    GatewayEvaluation(Program& program, FrmGateWay& window);

    // The evaluation timer's handler: evaluates once and stops the timer.
    void run();

    // The send cycle has probed a round, which now waits for its evaluation.
    void roundSent() { roundWaiting_ = true; }
    // Evaluates the last round now when it is still waiting and no evaluation is due.
    void catchUp();

    // Failed findings since the warning was last spoken; it is spoken at every 70th.
    qint16 intSpeakCount = 0;

private:
    void up(int slot);
    void failed(int slot);

    Program& program_;
    FrmGateWay& window_;
    bool roundWaiting_ = false;
};

} // namespace tarvik
