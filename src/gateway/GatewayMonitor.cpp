/*
 * Wires the timers and the socket to the three parts that do the work. The send timer runs a probe
 * round, which arms the evaluation timer; datagrams go to the answers part, which marks slots and
 * may ask for the evaluation early. The parts reach each other and the shared state through the
 * monitor.
 */
#include "gateway/GatewayMonitor.h"

#include "core/Timers.h"

namespace tarvik {

// The three parts get a reference to a monitor still being built, so their constructors may only
// store it.
GatewayMonitor::GatewayMonitor(Services services, QObject* parent)
    : QObject(parent), services_(services), alarm_(services.beeper, QStringLiteral("tmrAlert2")),
      sendCycle_(*this), answers_(*this), evaluation_(*this) {
    setObjectName(QStringLiteral("gatewayMonitor"));
    alarm_.setParent(this);
    // The short first interval serves once: the send cycle sets kRoundIntervalMs on its first run.
    DeclareTimer(TmrCheckGateWays_, QStringLiteral("TmrCheckGateWays"), kFirstRoundMs);
    DeclareTimer(tmrDealWithResponseCodes_, QStringLiteral("tmrDealWithResponseCodes"),
                 kEvaluationDelayMs);
    DeclareTimer(tmrStarted_, QStringLiteral("tmrStarted"), kGracePeriodMs);
    for (QTimer* timer : {&TmrCheckGateWays_, &tmrDealWithResponseCodes_, &tmrStarted_}) {
        timer->setParent(this);
    }
    WGate_.setParent(this);
    connect(&TmrCheckGateWays_, &QTimer::timeout, this, &GatewayMonitor::TmrCheckGateWays_Timer);
    connect(&tmrDealWithResponseCodes_, &QTimer::timeout, this,
            &GatewayMonitor::tmrDealWithResponseCodes_Timer);
    connect(&tmrStarted_, &QTimer::timeout, this, &GatewayMonitor::tmrStarted_Timer);
    connect(&WGate_, &GateSocket::DataArrival, this, &GatewayMonitor::WGate_DataArrival);
}

// The evaluation timer is not started here, since there is nothing to evaluate before a round has
// been sent.
void GatewayMonitor::start() {
    TmrCheckGateWays_.start();
    tmrStarted_.start();
}

void GatewayMonitor::stop() {
    for (QTimer* timer : {&TmrCheckGateWays_, &tmrDealWithResponseCodes_, &tmrStarted_}) {
        DisableTimer(*timer);
    }
    alarm_.silence();
    sendCycle_.abandonLookups();
    WGate_.close();
}

void GatewayMonitor::TmrCheckGateWays_Timer() {
    sendCycle_.run();
}

void GatewayMonitor::tmrDealWithResponseCodes_Timer() {
    evaluation_.run();
}

void GatewayMonitor::tmrStarted_Timer() {
    // Stopped by hand so that the grace period ends once, until restartGracePeriod() starts it
    // anew.
    DisableTimer(tmrStarted_);
    blnAllowAlarm_ = true;
}

void GatewayMonitor::WGate_DataArrival(const QByteArray& data, const QHostAddress& sender) {
    answers_.DataArrival(data, sender);
}

void GatewayMonitor::restartGracePeriod() {
    blnAllowAlarm_ = false;
    // Starting a QTimer that already runs begins its interval afresh, which gives the added
    // gateway the full 65 seconds.
    tmrStarted_.start();
}

} // namespace tarvik
