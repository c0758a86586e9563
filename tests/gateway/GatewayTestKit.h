#pragma once

#include "app/Program.h"
#include "core/EntryKeys.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/FireTimer.h"
#include "support/TestProgram.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace tarvik::test {

struct GatewaySetting {
    QString name;
    QString address;
    QString port;
};

// Stores the gateways in slots 0, 1, ... and their count.
inline void StoreGateways(TestProgram& program, const QList<GatewaySetting>& gateways) {
    for (int slot = 0; slot < gateways.size(); ++slot) {
        program.setMon(SlotKey(GatewayField::GateWayName, slot), gateways[slot].name);
        program.setMon(SlotKey(GatewayField::GateWayIP, slot), gateways[slot].address);
        program.setMon(SlotKey(GatewayField::GateWayPort, slot), gateways[slot].port);
    }
    program.setMon(MonKey::NoOfGateWays, QString::number(gateways.size()));
}

// Loads the gateway window and stops all its timers and its monitor's, so that only the test
// drives it.
inline FrmGateWay& QuietGatewayWindow(TestProgram& program) {
    FrmGateWay& window = program->gateWayWindow();
    for (QObject* owner :
         {static_cast<QObject*>(&window), static_cast<QObject*>(&window.monitor())}) {
        for (QTimer* timer : owner->findChildren<QTimer*>()) {
            timer->stop();
        }
    }
    return window;
}

// Sends a round of probes, as the send timer would, and keeps the evaluation the round makes
// due from running on its own, so that a test sees what the answers ask for. The test's
// gateways are on loopback.
inline void SendRound(FrmGateWay& window) {
    window.monitor().sendRound();
    Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).stop();
}

// Sends a round of probes but keeps the answered flags as the test set them, then evaluates
// the round: each round is evaluated once, so every evaluation needs a round of its own.
inline void EvaluateRound(FrmGateWay& window) {
    auto& flags = window.monitor().services().state.blnGateAnswered;
    const auto kept = flags;
    window.monitor().sendRound();
    flags = kept;
    window.monitor().evaluate();
}

// A UDP socket on a loopback address, standing in for a gateway.
class UdpPeer final {
public:
    explicit UdpPeer(const QHostAddress& address = QHostAddress::LocalHost) {
        bound_ = socket_.bind(address, 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
            while (socket_.hasPendingDatagrams()) {
                received.append(socket_.receiveDatagram());
            }
        });
    }
    bool bound() const { return bound_; }
    quint16 port() const { return socket_.localPort(); }
    QString portText() const { return QString::number(port()); }
    void send(const QByteArray& data, quint16 port) {
        socket_.writeDatagram(data, QHostAddress::LocalHost, port);
    }

    QList<QNetworkDatagram> received;

private:
    QUdpSocket socket_;
    bool bound_ = false;
};

} // namespace tarvik::test
