#include "support/LocalHttpServer.h"

#include <QTcpSocket>

namespace tarvik::test {

LocalHttpServer::LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

QString LocalHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::read(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) {
        return;
    }
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    ++requests_;
    if (onRequest) {
        onRequest(path);
    }
    const Route route = routes_.value(path, Route{404, "<html>Not Found</html>", false, {}});
    if (route.neverAnswer) {
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
    response += "Content-Type: text/html\r\nConnection: close\r\n" + route.headers;
    response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n";
    response += route.body;
    socket->write(response);
    socket->disconnectFromHost();
}

} // namespace tarvik::test
