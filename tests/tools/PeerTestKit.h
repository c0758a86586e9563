#pragma once

#include "GatewayPeer.h"
#include "LineOutput.h"
#include "PeerClock.h"
#include "core/probe/Crypto.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tarvik::test {

inline constexpr ProbeSeeds kPeerSeeds{7, 8};

// The probe the monitor sends for a slot when it draws the given key.
inline QByteArray PeerProbe(int key, int slot) {
    ProbeRandom random;
    return ScrambleWithKey(random, ProbeText(slot), kPeerSeeds.first, kPeerSeeds.second, key);
}

// Time that moves only when the test moves it, the wall clock in step with the steady one.
class SimulatedPeerClock final : public PeerClock {
public:
    qint64 steadyMs() const override { return steady; }
    qint64 wallMs() const override { return wall; }
    void advance(qint64 ms) {
        steady += ms;
        wall += ms;
    }

    qint64 steady = 0;
    qint64 wall = 1773482400000; // 14/03/2026 10:00:00 UTC
};

// A UDP socket on a loopback address of its own, keeping what it receives.
class ProbeSender final {
public:
    explicit ProbeSender(const QString& address = QStringLiteral("127.0.0.1")) {
        bound_ = socket_.bind(QHostAddress(address), 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
            while (socket_.hasPendingDatagrams()) {
                received.append(socket_.receiveDatagram().data());
            }
        });
    }
    bool bound() const { return bound_; }
    void send(const QByteArray& data, quint16 port) {
        socket_.writeDatagram(data, QHostAddress::LocalHost, port);
    }

    QList<QByteArray> received;

private:
    QUdpSocket socket_;
    bool bound_ = false;
};

// The peer in this process, on loopback, on simulated time; its output goes nowhere, and
// what became of each datagram is kept in order.
class PeerOnSimulatedTime final {
public:
    explicit PeerOnSimulatedTime(const QString& replayRecord = {})
        : nowhere_(::open("/dev/null", O_WRONLY | O_CLOEXEC)),
          output_(std::make_unique<LineOutput>(nowhere_, LineOutput::Kind::File)) {
        PeerOptions options;
        options.bindAddress = QHostAddress::LocalHost;
        options.seeds = kPeerSeeds;
        options.replayRecord = replayRecord;
        peer_ = std::make_unique<GatewayPeer>(options, *output_, clock);
        QObject::connect(peer_.get(), &GatewayPeer::handled, peer_.get(),
                         [this](PeerEvent event) { events.append(event); });
    }
    ~PeerOnSimulatedTime() {
        peer_.reset();
        output_.reset();
        ::close(nowhere_);
    }
    PeerOnSimulatedTime(const PeerOnSimulatedTime&) = delete;
    PeerOnSimulatedTime& operator=(const PeerOnSimulatedTime&) = delete;

    bool start() { return peer_->start(); }
    quint16 port() const { return peer_->port(); }

    SimulatedPeerClock clock;
    QList<PeerEvent> events;

private:
    int nowhere_;
    std::unique_ptr<LineOutput> output_;
    std::unique_ptr<GatewayPeer> peer_;
};

} // namespace tarvik::test
