#pragma once

#include "core/Services.h"
#include "monitor/Alarm.h"
#include "monitor/AlarmHandling.h"
#include "monitor/CheckOutcome.h"
#include "monitor/GateSocket.h"
#include "monitor/GatewayAnswers.h"
#include "monitor/GatewayEvaluation.h"
#include "monitor/GatewaySendCycle.h"

#include <QObject>
#include <QTimer>

namespace tarvik {

// The gateway half of the monitoring: the probe rounds, the answers, their evaluation, the
// grace period and the gateway alarm. It owns its timers and its socket; the answered flags
// it reads and clears are the program's shared state. It reports what it finds by its
// signals, which the gateway window paints.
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

    // A round of probes (the send timer "TmrCheckGateWays"); the timer is re-armed for a
    // minute after it.
    void sendRound();
    // The evaluation of the last round (the timer "tmrDealWithResponseCodes").
    void evaluate();
    // The end of the grace period (the timer "tmrStarted").
    void endGracePeriod();
    // A datagram arrived on the socket.
    void datagramArrived(const QByteArray& data, const QHostAddress& sender);

    // A gateway was added: it gets a full grace period, also when one is running already.
    void restartGracePeriod();
    // False from the start and from each added gateway until the grace timer fires:
    // meanwhile an answering gateway stops the gateway alarm.
    bool blnAllowAlarm() const { return blnAllowAlarm_; }

    // Seconds between rounds as the send timer stands now.
    int roundIntervalSeconds() const { return sendTimer_.interval() / 1000; }

    Alarm& alarm() { return alarm_; }
    AlarmHandling& handling() { return handling_; }
    GateSocket& socket() { return socket_; }
    const GatewaySendCycle& sendCycle() const { return sendCycle_; }
    const GatewayAnswers& answers() const { return answers_; }
    const GatewayEvaluation& evaluation() const { return evaluation_; }
    const Services& services() const { return services_; }

Q_SIGNALS:
    // The evaluation found the gateway of a slot failed, or answering.
    void slotFailed(int slot);
    void slotUp(int slot);
    // An evaluation ended: what it found of each configured gateway.
    void roundChecked(const tarvik::CheckRound& round);

private:
    CheckOutcome outcome(const GatewayFinding& finding) const;

    Services services_;
    QTimer sendTimer_;
    QTimer evaluationTimer_;
    QTimer graceTimer_;
    Alarm alarm_;
    AlarmHandling handling_;
    GateSocket socket_;
    bool blnAllowAlarm_ = false;
    GatewaySendCycle sendCycle_;
    GatewayAnswers answers_;
    GatewayEvaluation evaluation_;
};

} // namespace tarvik
