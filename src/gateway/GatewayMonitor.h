#pragma once

#include "core/Alarm.h"
#include "core/Services.h"
#include "gateway/GateSocket.h"
#include "gateway/GatewayAnswers.h"
#include "gateway/GatewayEvaluation.h"
#include "gateway/GatewaySendCycle.h"

#include <QObject>
#include <QTimer>

namespace tarvik {

// The gateway half of the monitoring: the probe rounds, the answers, their evaluation, the
// grace period and the gateway alarm. It owns its timers, its socket and its flags, and
// tells the gateway window what to paint by its signals.
class GatewayMonitor final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRoundMs = 1000;
    static constexpr int kRoundIntervalMs = 60000;
    static constexpr int kEvaluationDelayMs = 10000;
    static constexpr int kGracePeriodMs = 65000;

    explicit GatewayMonitor(Services services, QObject* parent = nullptr);

    // The window has loaded: the first round comes a second later and the grace period runs.
    void start();
    // The window unloads: every timer stops, the socket closes and lookups under way are
    // forgotten.
    void stop();

    // Handlers of the timers and the socket.
    void TmrCheckGateWays_Timer();
    void tmrDealWithResponseCodes_Timer();
    void tmrStarted_Timer(); // the end of the grace period
    void WGate_DataArrival(const QByteArray& data, const QHostAddress& sender);

    // A gateway was added: it gets a full grace period, also when one is running already.
    void restartGracePeriod();
    // False from the start and from each added gateway until the grace timer fires:
    // meanwhile an answering gateway stops the gateway alarm.
    bool blnAllowAlarm() const { return blnAllowAlarm_; }

    // Seconds between rounds as the send timer stands now.
    int roundIntervalSeconds() const { return TmrCheckGateWays_.interval() / 1000; }

    QTimer& TmrCheckGateWays() { return TmrCheckGateWays_; }
    QTimer& tmrDealWithResponseCodes() { return tmrDealWithResponseCodes_; }
    QTimer& tmrStarted() { return tmrStarted_; }
    Alarm& alarm() { return alarm_; }
    GateSocket& WGate() { return WGate_; }
    GatewaySendCycle& sendCycle() { return sendCycle_; }
    GatewayAnswers& answers() { return answers_; }
    GatewayEvaluation& evaluation() { return evaluation_; }
    const Services& services() const { return services_; }

Q_SIGNALS:
    // The evaluation found the gateway of a slot failed, or answering.
    void slotFailed(int slot);
    void slotUp(int slot);

private:
    Services services_;
    QTimer TmrCheckGateWays_;
    QTimer tmrDealWithResponseCodes_;
    QTimer tmrStarted_;
    Alarm alarm_;
    GateSocket WGate_;
    bool blnAllowAlarm_ = false;
    GatewaySendCycle sendCycle_;
    GatewayAnswers answers_;
    GatewayEvaluation evaluation_;
};

} // namespace tarvik
