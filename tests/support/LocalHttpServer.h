#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace tarvik::test {

// A small HTTP server on 127.0.0.1 for fetch tests. Each path answers as its route says:
// a status with a body (possibly empty), or never at all. Unknown paths get a 404 page.
class LocalHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Route {
        Route(int status = 200, QByteArray body = {}, bool neverAnswer = false,
              QByteArray headers = {})
            : status(status), body(std::move(body)), neverAnswer(neverAnswer),
              headers(std::move(headers)) {}
        int status;
        QByteArray body;
        bool neverAnswer;
        QByteArray headers; // extra header lines, each ending in CRLF
    };

    // On a free port unless told one.
    explicit LocalHttpServer(quint16 port = 0);

    void route(const QString& path, Route route) { routes_.insert(path, std::move(route)); }
    // The full URL of a path on this server.
    QString url(const QString& path) const;
    quint16 port() const { return server_.serverPort(); }
    int requests() const { return requests_; }
    // Runs when a request for a path has arrived, before it is answered.
    std::function<void(const QString& path)> onRequest;

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Route> routes_;
    QHash<QTcpSocket*, QByteArray> pending_;
    int requests_ = 0;
};

// A server on 127.0.0.1 that takes any request and begins its answer but never ends the
// header: it sends header lines as fast as the client takes them, or one byte a second.
class EndlessHeaderServer final : public QObject {
    Q_OBJECT
public:
    enum class Pace { Flood, OneBytePerSecond };
    Q_ENUM(Pace)

    explicit EndlessHeaderServer(Pace pace);

    QString url() const;
    int connections() const { return connections_; }
    // Connections the client has not closed yet.
    int openConnections() const { return static_cast<int>(open_.size()); }

private:
    void accept();
    void feed(QTcpSocket* socket);
    void trickle();

    Pace pace_;
    QTcpServer server_;
    QTimer trickle_;
    QList<QTcpSocket*> open_;
    QHash<QTcpSocket*, qint64> sent_; // bytes of the endless answer sent on each connection
    int connections_ = 0;
};

} // namespace tarvik::test
