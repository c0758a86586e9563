/*
 * Receives datagrams on a UDP socket and decides for each whether to ignore, refuse or answer it.
 * drain() hands them to handle(), which checks in a fixed order: a genuine probe, not seen before,
 * within the sender's allowance. Each outcome is counted in the report, which also decides whether
 * it gets a log line, and is announced by the handled signal.
 */
#include "GatewayPeer.h"

#include "LineOutput.h"
#include "PeerClock.h"
#include "core/probe/ProbeProtocol.h"

#include <QNetworkDatagram>

namespace tarvik {
namespace {

// Datagrams handled before the event loop gets a turn again, so that a flood does not hold
// back the summaries and the output.
constexpr int kDatagramsPerTurn = 64;

// An IPv4 sender may arrive wrapped in an IPv6 address; it is shown in its plain IPv4 form.
QString endpoint(const QHostAddress& address, quint16 port) {
    QHostAddress shown = address;
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped) {
        shown = QHostAddress(ipv4);
    }
    return shown.toString() + u':' + QString::number(port);
}

} // namespace

// The report reads its interval from options_, as the parameter has already been moved from. This
// relies on options_ being declared before report_, and report_ before replays_, whose callback
// logs through it.
GatewayPeer::GatewayPeer(PeerOptions options, LineOutput& output, const PeerClock& clock)
    : options_(std::move(options)), report_(output, options_.summaryInterval), clock_(clock),
      replays_(clock, [this](const QString& line) { report_.say(line); }) {
    connect(&socket_, &QUdpSocket::readyRead, this, &GatewayPeer::drain);
}

bool GatewayPeer::start() {
    if (!socket_.bind(options_.bindAddress, options_.port)) {
        report_.say(QStringLiteral("cannot listen on %1: %2")
                        .arg(endpoint(options_.bindAddress, options_.port), socket_.errorString()));
        return false;
    }
    // port() gives the port really bound, which differs from the option when that is 0 and the
    // system chooses.
    report_.say(QStringLiteral("listening on %1, seeds %2 and %3")
                    .arg(endpoint(options_.bindAddress, port()))
                    .arg(options_.seeds.first)
                    .arg(options_.seeds.second));
    if (!options_.replayRecord.isEmpty()) {
        replays_.keepIn(options_.replayRecord);
    }
    return true;
}

void GatewayPeer::drain() {
    for (int i = 0; i < kDatagramsPerTurn && socket_.hasPendingDatagrams(); ++i) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        if (!datagram.isValid()) {
            return;
        }
        handle(datagram.data(), datagram.senderAddress(),
               static_cast<quint16>(datagram.senderPort()));
    }
}

void GatewayPeer::handle(const QByteArray& data, const QHostAddress& sender, quint16 senderPort) {
    const auto slot = VerifyProbe(random_, data, options_.seeds);
    if (!slot) {
        if (report_.count(PeerEvent::NotAProbe)) {
            report_.say(QStringLiteral("ignored %1 bytes from %2: not a probe")
                            .arg(data.size())
                            .arg(endpoint(sender, senderPort)));
        }
        Q_EMIT handled(PeerEvent::NotAProbe);
        return;
    }
    const QString from = endpoint(sender, senderPort);
    // The key bytes are read only once VerifyProbe has accepted the data, since an arbitrary
    // datagram may be shorter than two bytes.
    const auto keyHigh = static_cast<quint8>(data[0]);
    const auto keyLow = static_cast<quint8>(data[1]);
    if (replays_.seen(keyHigh, keyLow, *slot)) {
        turnAway(PeerEvent::Replayed, *slot, from);
        return;
    }
    // A replay is refused before it can use up the sender's allowance.
    if (!rateLimit_.take(sender, clock_.steadyMs())) {
        turnAway(PeerEvent::RateLimited, *slot, from);
        return;
    }
    // Recorded before it is answered, so that no answer goes out that a restart forgets.
    replays_.answered(keyHigh, keyLow, *slot);
    answer(*slot, sender, senderPort, from);
    Q_EMIT handled(PeerEvent::Answered);
}

void GatewayPeer::answer(int slot, const QHostAddress& sender, quint16 senderPort,
                         const QString& from) {
    for (int i = 0; i < options_.answers; ++i) {
        // The codes run in a circle: five answers carry 1, 2, 3, 1, 2.
        socket_.writeDatagram(AnswerDatagram(i % 3 + 1, slot), sender, senderPort);
    }
    if (options_.evaluateNow) {
        socket_.writeDatagram(AnswerDatagram(kEvaluateNowCode, slot), sender, senderPort);
    }
    // A false result suppresses only the log line; the answers are already sent.
    if (!report_.count(PeerEvent::Answered)) {
        return;
    }
    // Slots count from 0 inside and from 1 in the log, so slot 0 is reported as slot 1.
    QString line = QStringLiteral("probe for slot %1 from %2: answered %3 times")
                       .arg(slot + 1)
                       .arg(from)
                       .arg(options_.answers);
    if (options_.evaluateNow) {
        line += QStringLiteral(", then asked for evaluation");
    }
    report_.say(line);
}

// Nothing is sent back to the sender; the refusal shows only in the signal and the report.
void GatewayPeer::turnAway(PeerEvent reason, int slot, const QString& from) {
    Q_EMIT handled(reason);
    if (!report_.count(reason)) {
        return;
    }
    report_.say(QStringLiteral("refused probe for slot %1 from %2: %3")
                    .arg(slot + 1)
                    .arg(from)
                    .arg(reason == PeerEvent::Replayed ? QStringLiteral("replayed")
                                                       : QStringLiteral("rate limited")));
}

} // namespace tarvik
