#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace tarvik {

// The gateway monitor's UDP socket. It takes a port of the system's choosing at the first
// send; every probe leaves from that port and every answer arrives on it.
class GateSocket final : public QObject {
    Q_OBJECT
public:
    GateSocket();

    // Sends one datagram. False when it could not be sent.
    bool send(const QHostAddress& host, quint16 port, const QByteArray& data);

    // Releases the port: nothing more arrives until the next send.
    void close() { socket_.close(); }

    // 0 before the first send.
    quint16 localPort() const { return socket_.localPort(); }

Q_SIGNALS:
    // Once for every datagram that arrives, with the address it came from.
    void datagramArrived(const QByteArray& data, const QHostAddress& sender);

private:
    bool ensureBound();
    void drain();

    QUdpSocket socket_;
};

} // namespace tarvik
