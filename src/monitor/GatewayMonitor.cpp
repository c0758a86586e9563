#include "monitor/GatewayMonitor.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Timers.h"

namespace tarvik {

// Members are built in the order the header declares them, which matters here: the handling takes
// the alarm, the send cycle takes the socket, and the answers and evaluation take the send cycle.
GatewayMonitor::GatewayMonitor(Services services, QObject* parent)
    : QObject(parent), services_(services), alarm_(services.beeper, QStringLiteral("tmrAlert2")),
      handling_(services_, EntryKind::Gateway, alarm_), sendCycle_(services_, socket_),
      answers_(services_, sendCycle_), evaluation_(services_, sendCycle_, handling_) {
    setObjectName(QStringLiteral("gatewayMonitor"));
    alarm_.setParent(this);
    handling_.setParent(this);
    DeclareTimer(sendTimer_, QStringLiteral("TmrCheckGateWays"), kFirstRoundMs);
    DeclareTimer(evaluationTimer_, QStringLiteral("tmrDealWithResponseCodes"), kEvaluationDelayMs);
    DeclareTimer(graceTimer_, QStringLiteral("tmrStarted"), kGracePeriodMs);
    // Being both members and children is sound: members are destroyed before the QObject base, and
    // each leaves its parent's child list as it goes, so none is deleted twice.
    for (QTimer* timer : {&sendTimer_, &evaluationTimer_, &graceTimer_}) {
        timer->setParent(this);
    }
    socket_.setParent(this);
    connect(&sendTimer_, &QTimer::timeout, this, &GatewayMonitor::sendRound);
    connect(&evaluationTimer_, &QTimer::timeout, this, &GatewayMonitor::evaluate);
    connect(&graceTimer_, &QTimer::timeout, this, &GatewayMonitor::endGracePeriod);
    connect(&socket_, &GateSocket::datagramArrived, this, &GatewayMonitor::datagramArrived);
    // Quiet hours held back the alarm of a gateway that still fails: it sounds now.
    connect(&handling_, &AlarmHandling::quietEnded, this, [this](int slot) {
        evaluation_.warnAfterQuietHours(slot);
        alarm_.request(slot);
    });
}

// The 65 seconds of grace cover the first round, sent after one second, and the sending of the
// second, about a minute later.
void GatewayMonitor::start() {
    sendTimer_.start();
    graceTimer_.start();
}

void GatewayMonitor::stop() {
    for (QTimer* timer : {&sendTimer_, &evaluationTimer_, &graceTimer_}) {
        DisableTimer(*timer);
    }
    alarm_.silence();
    // Lookups are dropped as well as the socket closed, because a name found later would send its
    // probe, and sending binds a closed socket again.
    sendCycle_.abandonLookups();
    socket_.close();
}

// Every round is evaluated once, when its answers ask for it or, failing that, after the
// evaluation delay: a silent round reports its silent gateways too.
void GatewayMonitor::sendRound() {
    DisableTimer(sendTimer_);
    sendTimer_.setInterval(kRoundIntervalMs);
    int sent = 0;
    {
        // Every gateway's send time in one replacement of the settings file.
        const SettingsBatch batch(services_.store);
        sent = sendCycle_.run();
    }
    if (sent > 0) {
        EnableTimer(evaluationTimer_);
    }
    EnableTimer(sendTimer_);
}

// During the grace period an answering gateway also stops the alarm, whichever gateway
// started it.
void GatewayMonitor::evaluate() {
    std::vector<GatewayFinding> findings;
    {
        // What the round records of all its gateways, in one replacement of the file.
        const SettingsBatch batch(services_.store);
        findings = evaluation_.run();
    }
    CheckRound round;
    for (const GatewayFinding& finding : findings) {
        round.push_back(outcome(finding));
        if (finding.up) {
            Q_EMIT slotUp(finding.slot);
            if (!blnAllowAlarm_) {
                alarm_.silence();
            }
        } else if (finding.reported) {
            Q_EMIT slotFailed(finding.slot);
            if (finding.alarming) {
                alarm_.request(finding.slot);
            }
        }
    }
    DisableTimer(evaluationTimer_);
    if (!round.empty()) {
        Q_EMIT roundChecked(round);
    }
}

CheckOutcome GatewayMonitor::outcome(const GatewayFinding& finding) const {
    const int slot = finding.slot;
    CheckOutcome outcome;
    outcome.kind = EntryKind::Gateway;
    outcome.slot = slot;
    outcome.name = GetMonSetting(services_.store, SlotKey(GatewayField::GateWayName, slot));
    outcome.target =
        GetMonSetting(services_.store, SlotKey(FieldsOf(EntryKind::Gateway).target, slot));
    outcome.at = services_.clock.now();
    outcome.up = finding.up;
    if (finding.up) {
        outcome.responseMs = answers_.roundTripMs(slot);
    } else {
        // An empty reason means a probe did leave, so the gateway itself stayed silent.
        const QString& unsent = sendCycle_.unsentReason(slot);
        outcome.reason = unsent.isEmpty() ? QStringLiteral("no answer") : unsent;
        handling_.describe(outcome);
    }
    return outcome;
}

void GatewayMonitor::endGracePeriod() {
    DisableTimer(graceTimer_);
    blnAllowAlarm_ = true;
}

void GatewayMonitor::datagramArrived(const QByteArray& data, const QHostAddress& sender) {
    if (answers_.take(data, sender)) {
        EnableTimer(evaluationTimer_);
    }
}

// Starting a running QTimer begins its interval again: a gateway added 50 seconds into the period
// moves the end to 115 seconds.
void GatewayMonitor::restartGracePeriod() {
    blnAllowAlarm_ = false;
    graceTimer_.start();
}

} // namespace tarvik
