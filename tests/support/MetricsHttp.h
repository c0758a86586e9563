/*
 * A blocking HTTP client for tests that needs no event loop. Get() builds a request, SendRaw()
 * sends it and gathers the answer until the server closes, then splits it into status, head and
 * body.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

namespace tarvik::test {

struct HttpReply {
    // 0 when no status line came back.
    int status = 0;
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            // Names match in any case, and the first match wins. The status line has no colon in
            // its usual form, so it is passed over.
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Sends a raw request to the server on loopback and reads until it closes the connection.
inline HttpReply SendRaw(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    HttpReply reply;
    // The reply keeps status 0 when nothing accepts the connection within five seconds.
    if (!socket.waitForConnected(5000))
        return reply;
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(15000))
        all += socket.readAll();
    // Picks up bytes that arrived together with the close, after the loop has ended.
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    reply.head = all.left(end);
    // The 4 skips the CRLF CRLF itself.
    reply.body = end < 0 ? QByteArray() : all.mid(end + 4);
    const QList<QByteArray> status = all.left(all.indexOf("\r\n")).split(' ');
    // "HTTP/1.1 200 OK" gives 200.
    if (status.size() >= 2 && status[0].startsWith("HTTP/1."))
        reply.status = status[1].toInt();
    return reply;
}

inline HttpReply Get(quint16 port, const QByteArray& path, const QByteArray& headers = {},
                     const QByteArray& method = "GET") {
    return SendRaw(port, method + ' ' + path +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                             "\r\n");
}

} // namespace tarvik::test
