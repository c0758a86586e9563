#include "core/platform/NetworkHttpFetcher.h"
#include "support/LocalHttpServer.h"

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using tarvik::test::LocalHttpServer;

class HttpFetcherTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fetchableUrls_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fetched");
        QTest::newRow("with scheme") << "http://intranet/status"
                                     << "http://intranet/status";
        QTest::newRow("https") << "https://intranet/"
                               << "https://intranet/";
        QTest::newRow("without scheme") << "intranet:8080/a"
                                        << "http://intranet:8080/a";
        QTest::newRow("capital scheme") << "HTTP://intranet/"
                                        << "http://intranet/";
        QTest::newRow("surrounding blanks") << "  intranet  "
                                            << "http://intranet";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no host") << "http://"
                                 << "";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("other scheme") << "ftp://intranet/"
                                      << "";
    }
    void fetchableUrls() {
        QFETCH(QString, typed);
        QFETCH(QString, fetched);
        QCOMPARE(FetchableUrl(typed).toString(), fetched);
    }

    void followsRedirects() {
        LocalHttpServer server;
        server.route(QStringLiteral("/old"), {301, "moved", false, "Location: /new\r\n"});
        server.route(QStringLiteral("/new"), {200, "arrived", false, {}});
        NetworkHttpFetcher fetcher;
        const FetchResult result = fetcher.OpenURL(server.url(QStringLiteral("/old")));
        QVERIFY(result.ok);
        QCOMPARE(result.content, QStringLiteral("arrived"));
    }

    // A body is read up to its first mebibyte; a longer one is content all the same.
    void longBodiesAreCut() {
        LocalHttpServer server;
        server.route(QStringLiteral("/big"), {200, QByteArray(3 * 1024 * 1024, 'x'), false, {}});
        NetworkHttpFetcher fetcher;
        const FetchResult result = fetcher.OpenURL(server.url(QStringLiteral("/big")));
        QVERIFY(result.ok);
        QCOMPARE(result.content.size(), NetworkHttpFetcher::kMaxBodyBytes);
    }

    void cancelEndsAFetch() {
        LocalHttpServer server;
        server.route(QStringLiteral("/hang"), {200, "", true, {}});
        NetworkHttpFetcher fetcher;
        server.onRequest = [&fetcher](const QString&) { fetcher.cancel(); };
        const FetchResult result = fetcher.OpenURL(server.url(QStringLiteral("/hang")));
        QVERIFY(!result.ok);
        QVERIFY(result.content.isEmpty());
    }

    // An HTTPS server whose certificate nobody vouches for is not taken at its word.
    void untrustedCertificateFails() {
        if (!QSslSocket::supportsSsl()) {
            QSKIP("no TLS backend");
        }
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            QSKIP("openssl cannot make a test certificate here");
        }
        QFile keyFile(key);
        QFile certFile(cert);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        config.setLocalCertificate(QSslCertificate(certFile.readAll()));
        QSslServer server;
        server.setSslConfiguration(config);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        bool served = false;
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] {
            auto* socket = static_cast<QSslSocket*>(server.nextPendingConnection());
            connect(socket, &QSslSocket::readyRead, socket, [&served, socket] {
                served = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            });
        });
        NetworkHttpFetcher fetcher;
        const FetchResult result =
            fetcher.OpenURL(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort()));
        QVERIFY(!result.ok);
        QVERIFY(!served);
        QVERIFY2(result.error.contains(QStringLiteral("SSL"), Qt::CaseInsensitive),
                 qPrintable(result.error));
    }
};

QTEST_GUILESS_MAIN(HttpFetcherTest)
#include "tst_httpfetcher.moc"
