#include "monitor/GateSocket.h"

#include <QNetworkDatagram>

namespace tarvik {

GateSocket::GateSocket() {
    connect(&socket_, &QUdpSocket::readyRead, this, &GateSocket::drain);
}

bool GateSocket::ensureBound() {
    if (socket_.state() == QAbstractSocket::BoundState) {
        return true;
    }
    // Both address families where the system has IPv6, else IPv4 alone.
    return socket_.bind(QHostAddress::Any, 0) || socket_.bind(QHostAddress::AnyIPv4, 0);
}

bool GateSocket::send(const QHostAddress& host, quint16 port, const QByteArray& data) {
    if (!ensureBound()) {
        return false;
    }
    return socket_.writeDatagram(data, host, port) == data.size();
}

// One readyRead may stand for several datagrams; each is handled on its own.
void GateSocket::drain() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        if (!datagram.isValid()) {
            return;
        }
        Q_EMIT datagramArrived(datagram.data(), datagram.senderAddress());
    }
}

} // namespace tarvik
