#pragma once

#include "PeerOptions.h"
#include "PeerReport.h"
#include "PersistentReplays.h"
#include "SourceRateLimit.h"
#include "core/probe/ProbeRandom.h"

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace tarvik {

class LineOutput;
class PeerClock;

// Answers the monitor's probes on one UDP port. A datagram is taken for a probe only when
// scrambling the probe text of one of the eight slots with the key it carries reproduces it;
// each probe is answered with the set number of answers (codes 01, 02, 03, 01, ...) naming
// its slot, and on request with a final 04. Everything else is ignored. Since the sender's
// address can be forged, a probe is answered only once in ten minutes, also across restarts
// when the options name a replay record, and each address gets a limited number of answered
// probes, so the peer cannot be made to flood someone else.
class GatewayPeer final : public QObject {
    Q_OBJECT
public:
    GatewayPeer(PeerOptions options, LineOutput& output, const PeerClock& clock);

    // Binds the port and takes up the replay record. False, with the reason logged, when the
    // port cannot be bound.
    bool start();
    quint16 port() const { return socket_.localPort(); }

Q_SIGNALS:
    // What became of a datagram.
    void handled(tarvik::PeerEvent event);

private:
    void drain();
    void handle(const QByteArray& data, const QHostAddress& sender, quint16 senderPort);
    void answer(int slot, const QHostAddress& sender, quint16 senderPort, const QString& from);
    void turnAway(PeerEvent reason, int slot, const QString& from);

    PeerOptions options_;
    PeerReport report_;
    QUdpSocket socket_;
    ProbeRandom random_;
    const PeerClock& clock_;
    PersistentReplays replays_;
    SourceRateLimit rateLimit_;
};

} // namespace tarvik
