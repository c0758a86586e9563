/*
 * Two loopback servers that run on the Qt event loop of the thread that made them. LocalHttpServer
 * collects bytes per socket until the request header is complete, looks its path up among the
 * routes, writes one response and closes. EndlessHeaderServer keeps a position in an endless
 * header for each open socket; in Flood pace feed() tops up the socket's queue whenever bytes
 * leave it, otherwise one timer shared by the connections sends a byte at a time.
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>

namespace tarvik::test {

LocalHttpServer::LocalHttpServer(quint16 port) {
    server_.listen(QHostAddress::LocalHost, port);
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
    // TCP may split a request, so "GET /a HT" waits here until later signals bring the rest of the
    // header.
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) {
        return;
    }
    // "GET /a HTTP/1.1" splits into three words, of which the second, "/a", is the path. This must
    // come before the removal below, which leaves buffer dangling.
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    ++requests_;
    // Runs before the route is looked up, so a route the callback sets for this path already
    // applies to this answer.
    if (onRequest) {
        onRequest(path);
    }
    const Route route = routes_.value(path, Route{404, "<html>Not Found</html>", false, {}});
    // The request has been counted, but the socket stays open and silent until the client gives
    // up.
    if (route.neverAnswer) {
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
    response += "Content-Type: text/html\r\nConnection: close\r\n" + route.headers;
    response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n";
    response += route.body;
    socket->write(response);
    // Qt sends what is still queued before it closes the connection.
    socket->disconnectFromHost();
}

namespace {

// Byte `index` of an answer whose header never ends.
char EndlessHeaderByte(qint64 index) {
    static const QByteArray status = "HTTP/1.1 200 OK\r\n";
    static const QByteArray line = "X-Filler: 0123456789abcdefghijklmnopqrstuvwxyz\r\n";
    // The status line takes indexes 0 to 16; index 17 is the first X of the 48-byte filler line
    // and index 65 the next. Each CRLF is followed by an X, so the blank line that would end the
    // header never forms.
    return index < status.size() ? status[index] : line[(index - status.size()) % line.size()];
}

} // namespace

EndlessHeaderServer::EndlessHeaderServer(Pace pace) : pace_(pace) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, &EndlessHeaderServer::accept);
    trickle_.setInterval(1000);
    connect(&trickle_, &QTimer::timeout, this, &EndlessHeaderServer::trickle);
}

QString EndlessHeaderServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort());
}

void EndlessHeaderServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        socket->setParent(this);
        open_.append(socket);
        sent_.insert(socket, 0);
        // Closed by the client, whether it says so or resets the connection.
        const auto closed = [this, socket] {
            // Both signals can come for one socket; only the first finds it in the list, so it is
            // cleaned up once.
            if (open_.removeOne(socket)) {
                sent_.remove(socket);
                socket->deleteLater();
            }
        };
        connect(socket, &QTcpSocket::disconnected, this, closed);
        connect(socket, &QTcpSocket::errorOccurred, this, closed);
        // The answer begins once a request is in.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            socket->readAll();
            if (pace_ == Pace::Flood) {
                feed(socket);
            } else if (!trickle_.isActive()) {
                trickle_.start();
            }
        });
        if (pace_ == Pace::Flood) {
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
        }
    }
}

void EndlessHeaderServer::feed(QTcpSocket* socket) {
    // Keeps a little queued, so the server itself stays small however long it runs.
    constexpr qint64 kQueued = 64 * 1024;
    // Without this check, sent_[socket] would add an entry again for a connection already closed.
    if (!open_.contains(socket)) {
        return;
    }
    qint64& sent = sent_[socket];
    QByteArray chunk;
    // With 40 KiB still queued, for example, 24 KiB is added.
    while (socket->bytesToWrite() + chunk.size() < kQueued) {
        chunk += EndlessHeaderByte(sent++);
    }
    socket->write(chunk);
}

void EndlessHeaderServer::trickle() {
    for (QTcpSocket* socket : std::as_const(open_)) {
        qint64& sent = sent_[socket];
        socket->write(QByteArray(1, EndlessHeaderByte(sent++)));
    }
}

} // namespace tarvik::test
