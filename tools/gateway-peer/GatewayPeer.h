#pragma once

#include "PeerReport.h"
#include "ReplayGuard.h"
#include "SourceRateLimit.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <chrono>

namespace tarvik {

class LineOutput;

struct PeerOptions {
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    quint16 port = 0;
    int answers = 3;
    bool evaluateNow = false;
    ProbeSeeds seeds;
    std::chrono::seconds summaryInterval{60};
};

// Answers the monitor's probes on one UDP port. A datagram is taken for a probe only when
// scrambling the probe text of one of the eight slots with the key it carries reproduces it;
// each probe is answered with the set number of answers (codes 01, 02, 03, 01, ...) naming
// its slot, and on request with a final 04. Everything else is ignored. Since the sender's
// address can be forged, a probe is answered only once in ten minutes and each address gets
// a limited number of answered probes, so the peer cannot be made to flood someone else.
class GatewayPeer final : public QObject {
    Q_OBJECT
public:
    GatewayPeer(PeerOptions options, LineOutput& output);

    // Binds the port. False, with the reason logged, when it cannot.
    bool start();
    quint16 port() const { return socket_.localPort(); }

private:
    void drain();
    void handle(const QByteArray& data, const QHostAddress& sender, quint16 senderPort);
    void answer(int slot, const QHostAddress& sender, quint16 senderPort, const QString& from);
    void turnAway(PeerEvent reason, int slot, const QString& from);

    PeerOptions options_;
    PeerReport report_;
    QUdpSocket socket_;
    ProbeRandom random_;
    QElapsedTimer clock_;
    ReplayGuard replays_;
    SourceRateLimit rateLimit_;
};

} // namespace tarvik
