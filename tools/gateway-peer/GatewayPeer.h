#pragma once

#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"

#include <QHostAddress>
#include <QObject>
#include <QTextStream>
#include <QUdpSocket>

namespace tarvik {

struct PeerOptions {
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    quint16 port = 0;
    int answers = 3;
    bool evaluateNow = false;
    ProbeSeeds seeds;
};

// Answers the monitor's probes on one UDP port. A datagram is taken for a probe only when
// scrambling the probe text of one of the eight slots with the key it carries reproduces it;
// each probe is answered with the set number of answers (codes 01, 02, 03, 01, ...) naming
// its slot, and on request with a final 04. Everything else is ignored. Each event is one
// line on the given stream.
class GatewayPeer final : public QObject {
    Q_OBJECT
public:
    GatewayPeer(PeerOptions options, QTextStream& log);

    // Binds the port. False, with the reason logged, when it cannot.
    bool start();
    quint16 port() const { return socket_.localPort(); }

private:
    void drain();
    void handle(const QByteArray& data, const QHostAddress& sender, quint16 senderPort);
    void say(const QString& line);

    PeerOptions options_;
    QTextStream& log_;
    QUdpSocket socket_;
    ProbeRandom random_;
};

} // namespace tarvik
