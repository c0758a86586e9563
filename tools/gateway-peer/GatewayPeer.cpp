#include "GatewayPeer.h"

#include "core/probe/ProbeProtocol.h"

#include <QNetworkDatagram>

namespace tarvik {
namespace {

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

GatewayPeer::GatewayPeer(PeerOptions options, QTextStream& log)
    : options_(std::move(options)), log_(log) {
    connect(&socket_, &QUdpSocket::readyRead, this, &GatewayPeer::drain);
}

bool GatewayPeer::start() {
    if (!socket_.bind(options_.bindAddress, options_.port)) {
        say(QStringLiteral("cannot listen on %1: %2")
                .arg(endpoint(options_.bindAddress, options_.port), socket_.errorString()));
        return false;
    }
    say(QStringLiteral("listening on %1, seeds %2 and %3")
            .arg(endpoint(options_.bindAddress, port()))
            .arg(options_.seeds.first)
            .arg(options_.seeds.second));
    return true;
}

void GatewayPeer::drain() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        if (!datagram.isValid()) {
            return;
        }
        handle(datagram.data(), datagram.senderAddress(),
               static_cast<quint16>(datagram.senderPort()));
    }
}

void GatewayPeer::handle(const QByteArray& data, const QHostAddress& sender, quint16 senderPort) {
    const QString from = endpoint(sender, senderPort);
    const auto slot = VerifyProbe(random_, data, options_.seeds);
    if (!slot) {
        say(QStringLiteral("ignored %1 bytes from %2: not a probe").arg(data.size()).arg(from));
        return;
    }
    for (int i = 0; i < options_.answers; ++i) {
        socket_.writeDatagram(AnswerDatagram(i % 3 + 1, *slot), sender, senderPort);
    }
    QString line = QStringLiteral("probe for slot %1 from %2: answered %3 times")
                       .arg(*slot + 1)
                       .arg(from)
                       .arg(options_.answers);
    if (options_.evaluateNow) {
        socket_.writeDatagram(AnswerDatagram(kEvaluateNowCode, *slot), sender, senderPort);
        line += QStringLiteral(", then asked for evaluation");
    }
    say(line);
}

void GatewayPeer::say(const QString& line) {
    log_ << line << Qt::endl;
}

} // namespace tarvik
