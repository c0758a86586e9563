/*
 * Provides HTTPS on loopback for tests. MakeTestCertificate() has openssl write a key and a
 * self-signed certificate, then loads both into a server configuration; TlsServer listens with
 * that configuration, while a client can trust the same certificate through its file. The server
 * works from signals, so it needs a running event loop, and a test fills responses before it
 * fetches.
 */
#pragma once

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <optional>

namespace tarvik::test {

// A self-signed certificate for 127.0.0.1, made with the openssl program, and the server
// configuration that presents it.
struct TestCertificate {
    QString file; // the certificate alone, PEM: what a client trusts
    QSslCertificate certificate;
    QSslConfiguration server;
};

// Makes a certificate in `folder` that expires `days` days from now; nothing where TLS or the
// openssl program is missing.
inline std::optional<TestCertificate> MakeTestCertificate(const QString& folder, int days) {
    if (!QSslSocket::supportsSsl()) {
        return std::nullopt;
    }
    const QString key = folder + QStringLiteral("/key.pem");
    const QString file = folder + QStringLiteral("/cert.pem");
    QProcess openssl;
    // The output is discarded, so a failure shows only in the exit code.
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QString::number(days), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), file});
    // A missing openssl ends here too, because waiting fails for a process that never started. The
    // wait is long since making an RSA key can take a while.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        return std::nullopt;
    }
    QFile keyFile(key);
    QFile certFile(file);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    TestCertificate made{file, QSslCertificate(certFile.readAll()),
                         QSslConfiguration::defaultConfiguration()};
    // The server needs the private key as well as the certificate to complete a handshake. The key
    // is stored without a passphrase because of -nodes, so none is given here.
    made.server.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    made.server.setLocalCertificate(made.certificate);
    return made;
}

// An HTTPS server on 127.0.0.1 that answers each request path with a fixed response.
class TlsServer final {
public:
    explicit TlsServer(const QSslConfiguration& config) {
        server_.setSslConfiguration(config);
        server_.listen(QHostAddress::LocalHost);
        // QSslServer queues a socket once its handshake is done, and this signal follows the
        // queuing, so the next pending connection is there to take and already encrypted.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            auto* socket = static_cast<QSslSocket*>(server_.nextPendingConnection());
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                request_ += socket->readAll();
                // A header may come in pieces; nothing is counted or answered until its blank line
                // is in.
                if (!request_.contains("\r\n\r\n")) {
                    return;
                }
                ++requests;
                // "GET /feed HTTP/1.1" gives "/feed"; value() yields an empty path when there is
                // no second word.
                const QByteArray path = request_.split(' ').value(1);
                request_.clear();
                // The stored bytes go out unchanged, so an entry must hold the whole response:
                // status line, headers, blank line and body. Looking it up per request lets a test
                // change an answer between fetches.
                socket->write(responses.value(path, "HTTP/1.1 404 Not Found\r\n"
                                                    "Content-Length: 0\r\n\r\n"));
                socket->disconnectFromHost();
            });
        });
    }

    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    QHash<QByteArray, QByteArray> responses; // by request path
    int requests = 0;

private:
    QSslServer server_;
    QByteArray request_;
};

} // namespace tarvik::test
