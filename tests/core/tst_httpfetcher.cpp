/*
 * Runs FetchableUrl, ParseCertificateTime and CurlHttpFetcher::fetch through tables of inputs, the
 * fetches against servers that the test starts on this machine. A fetch returns its result
 * directly, yet TricklingBodyServer and the cancel timer live in the test's own thread, so those
 * cases pass only if fetch handles that thread's events while it waits. The cases that fetch build
 * their own servers and fetcher. What they share is the test certificate, made once by
 * initTestCase and read by the TLS cases, which skip themselves when it could not be made.
 */
#include "core/platform/CurlHttpFetcher.h"
#include "support/LocalHttpServer.h"
#include "support/TlsServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarvik;
using tarvik::test::EndlessHeaderServer;
using tarvik::test::LocalHttpServer;
using tarvik::test::MakeTestCertificate;
using tarvik::test::TlsServer;

namespace {

// A server on 127.0.0.1 whose answer has a whole header and then a body that comes one piece a
// second: it ends after `pieces` pieces, or never, or stops coming, or the connection closes
// before the body is whole.
class TricklingBodyServer final : public QObject {
public:
    // The last two kinds need a declared length above one byte, or the first piece would already
    // be the whole body. The table gives them pieces = -1, for which header() declares 100.
    enum class Body {
        Sized,       // Content-Length says how long
        Chunked,     // each piece one chunk, then the last chunk
        UntilClose,  // neither: the body ends when the connection does
        StallsSized, // Content-Length, the first piece, then silence
        ClosesShort, // Content-Length, the first piece, then the connection closes
    };

    // `pieces` < 0: the body never ends.
    TricklingBodyServer(Body body, int pieces) : body_(body), pieces_(pieces) {
        // No port is given, so the system picks a free one and url() reads it back.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, &TricklingBodyServer::accept);
        tick_.setInterval(1000);
        connect(&tick_, &QTimer::timeout, this, &TricklingBodyServer::trickle);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    int openConnections() const { return static_cast<int>(open_.size()); }

private:
    // Takes all waiting connections, since one newConnection signal can stand for several. The
    // request text, the timer and the piece count belong to the server and not to a socket, so one
    // server object plays its body once; a test that needs a second body needs a second server.
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Children of this object are deleted in ~QObject, after its connections are cut, so
            // `closed` cannot run on an open_ that is already destroyed.
            socket->setParent(this);
            open_.append(socket);
            // A connection closed by the peer reports both an error and a disconnect. removeOne
            // succeeds only for the first of them, so deleteLater is called once for a socket.
            const auto closed = [this, socket] {
                if (open_.removeOne(socket)) {
                    socket->deleteLater();
                }
            };
            connect(socket, &QTcpSocket::disconnected, this, closed);
            connect(socket, &QTcpSocket::errorOccurred, this, closed);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request_ += socket->readAll();
                // A request may arrive in parts, so its text is gathered until the blank line that
                // ends an HTTP header. The running timer marks the answer as begun: without that
                // check, later bytes would put a second header into the body.
                if (request_.contains("\r\n\r\n") && !tick_.isActive()) {
                    socket->write(header());
                    // The first piece goes out at once and the next ones a second apart: three
                    // pieces leave at 0, 1 and 2 s, and the tick at 3 s ends the body.
                    trickle();
                    tick_.start();
                }
            });
        }
    }

    // A body without end declares 100 bytes. At one byte a second the hundredth leaves 99 s after
    // the first, so the endless sized row relies on the fetch giving up before that.
    QByteArray header() const {
        const QByteArray length =
            "Content-Length: " + QByteArray::number(pieces_ < 0 ? 100 : pieces_) + "\r\n";
        switch (body_) {
        case Body::Chunked:
            return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        case Body::UntilClose:
            // With neither a length nor chunks, the close of the connection is the only end mark,
            // and HTTP/1.0 does not keep connections open by default.
            return "HTTP/1.0 200 OK\r\n\r\n";
        default:
            return "HTTP/1.1 200 OK\r\n" + length + "\r\n";
        }
    }

    // Called once directly and then on each tick; sends the open connections one piece, the end,
    // or nothing. ClosesShort is tested first, so its early close does not depend on `pieces_`.
    // `sent_` counts calls, also those that send nothing, so it is the number of pieces only while
    // the body flows.
    void trickle() {
        const bool ends = pieces_ >= 0 && sent_ == pieces_;
        const bool stalls = body_ == Body::StallsSized && sent_ > 0;
        for (QTcpSocket* socket : std::as_const(open_)) {
            if (body_ == Body::ClosesShort && sent_ > 0) {
                socket->disconnectFromHost();
            } else if (ends) {
                socket->write(body_ == Body::Chunked ? "0\r\n\r\n" : "");
                socket->disconnectFromHost();
            } else if (!stalls) {
                // A chunk is its size in hexadecimal, a line end, the data and a line end. Either
                // form carries one byte of content, so three pieces make "xxx".
                socket->write(body_ == Body::Chunked ? "1\r\nx\r\n" : "x");
            }
        }
        ++sent_;
    }

    Body body_;
    int pieces_;
    QTcpServer server_;
    QTimer tick_;
    QList<QTcpSocket*> open_;
    QByteArray request_;
    int sent_ = 0;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a test once for each
// row that its _data slot adds. The order matters to certificateExpiry, which measures the time
// since the certificate was made.
class HttpFetcherTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A self-signed certificate for 127.0.0.1 that expires in 3 days, made once for the TLS
    // cases.
    void initTestCase() {
        // A certificate that cannot be made is not a test failure: haveTls_ stays false and the
        // TLS cases skip. The expiry is read from the certificate itself, so it can be compared
        // exactly with what a fetch reports.
        if (const auto made = MakeTestCertificate(dir_.path(), 3)) {
            certFile_ = made->file;
            tls_ = made->server;
            certificateExpires_ = made->certificate.expiryDate();
            haveTls_ = true;
        }
    }

    void fetchableUrls_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fetched");
        QTest::newRow("with scheme") << "http://intranet/status"
                                     << "http://intranet/status";
        QTest::newRow("https") << "https://intranet/"
                               << "https://intranet/";
        // A general URL parser could take `intranet` for the scheme, as a colon follows it; the
        // expected result treats it as a host with a port.
        QTest::newRow("without scheme") << "intranet:8080/a"
                                        << "http://intranet:8080/a";
        QTest::newRow("capital scheme") << "HTTP://intranet/"
                                        << "http://intranet/";
        QTest::newRow("surrounding blanks") << "  intranet  "
                                            << "http://intranet/";
        QTest::newRow("space") << "http://intranet/a b?q=c d"
                               << "http://intranet/a%20b?q=c%20d";
        QTest::newRow("bar") << "http://intranet/a|b"
                             << "http://intranet/a%7Cb";
        QTest::newRow("braces") << "http://intranet/{id}"
                                << "http://intranet/%7Bid%7D";
        // An escape is a percent sign and two hexadecimal digits. Neither `%?x` nor `%zz` is one,
        // so each percent sign becomes %25, which decodes back to the sign that was stored.
        QTest::newRow("stray percent") << "http://intranet/100%?x=%zz"
                                       << "http://intranet/100%25?x=%25zz";
        QTest::newRow("valid escape kept") << "http://intranet/a%20b%7c"
                                           << "http://intranet/a%20b%7c";
        // Each percent sign is judged on its own: %20 stays while the last one becomes %25.
        // Deciding once for the whole text would either break the escape or leave the stray sign.
        QTest::newRow("escape beside a stray percent") << "http://intranet/a%20b%"
                                                       << "http://intranet/a%20b%25";
        // U+00E9 is the two bytes C3 A9 in UTF-8, and each byte is escaped.
        QTest::newRow("not ASCII") << "intranet/caf\u00e9"
                                   << "http://intranet/caf%C3%A9";
        // These characters give a URL its structure, so escaping them could change what is asked
        // for.
        QTest::newRow("reserved kept") << "http://intranet/a;b=c?d=e&f=g+h#top"
                                       << "http://intranet/a;b=c?d=e&f=g+h#top";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("no host") << "http://"
                                 << "";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("other scheme") << "ftp://intranet/"
                                      << "";
        QTest::newRow("unknown scheme") << "gopherx://intranet/"
                                        << "";
        QTest::newRow("space in host") << "http://intra net/"
                                       << "";
        QTest::newRow("escaped DEL in host") << "http://intra%7Fnet/"
                                             << "";
        QTest::newRow("escaped DEL in host after an empty one") << "/intra%7Fnet"
                                                                << "";
    }
    void fetchableUrls() {
        QFETCH(QString, stored);
        QFETCH(QString, fetched);
        QCOMPARE(FetchableUrl(stored), fetched);
    }

    // What a server would accept reaches it as the request path, encoded where it must be.
    void storedUrlsReachTheServer_data() {
        // PORT marks the place of the port number, which is known only once the server listens.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("path");
        QTest::newRow("space") << "http://127.0.0.1:PORT/a b"
                               << "/a%20b";
        QTest::newRow("bar") << "http://127.0.0.1:PORT/a|b"
                             << "/a%7Cb";
        QTest::newRow("braces") << "http://127.0.0.1:PORT/{id}"
                                << "/%7Bid%7D";
        QTest::newRow("stray percent") << "http://127.0.0.1:PORT/100%"
                                       << "/100%25";
        QTest::newRow("valid escape kept") << "http://127.0.0.1:PORT/a%20b"
                                           << "/a%20b";
        QTest::newRow("without scheme, blanks around, by name") << "  localhost:PORT/status?x=1  "
                                                                << "/status?x=1";
    }
    void storedUrlsReachTheServer() {
        QFETCH(QString, stored);
        QFETCH(QString, path);
        LocalHttpServer server;
        QStringList received;
        server.onRequest = [&received](const QString& requested) { received << requested; };
        CurlHttpFetcher fetcher;
        const FetchResult result =
            fetcher.fetch(stored.replace(QStringLiteral("PORT"), QString::number(server.port())));
        QVERIFY2(result.ok, qPrintable(result.error));
        // The whole list is compared, so this also checks that the fetch made exactly one request.
        QCOMPARE(received, QStringList(path));
        // No route is set, so this is the server's answer to an unknown path. It still counts as
        // ok, which tells that a whole answer came and not that the page was found.
        QCOMPARE(result.content, QStringLiteral("<html>Not Found</html>"));
    }

    // A chain of up to ten redirects is followed to its end; a longer one is not a response.
    void redirectChains_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("ten") << 10 << true;
        QTest::newRow("eleven") << 11 << false;
    }
    void redirectChains() {
        QFETCH(int, hops);
        QFETCH(bool, ok);
        LocalHttpServer server;
        // Each /r<n> redirects to the next one, and only /r<hops> holds a page.
        for (int hop = 0; hop < hops; ++hop) {
            server.route(
                QStringLiteral("/r%1").arg(hop),
                {301, "moved", false, "Location: /r" + QByteArray::number(hop + 1) + "\r\n"});
        }
        server.route(QStringLiteral("/r%1").arg(hops), {200, "arrived", false, {}});
        CurlHttpFetcher fetcher;
        const FetchResult result = fetcher.fetch(server.url(QStringLiteral("/r0")));
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.content, ok ? QStringLiteral("arrived") : QString());
        // Ten hops take eleven requests, /r0 to /r10. With eleven hops the fetcher also stops
        // after eleven: /r10 answers with one more redirect, and /r11 is not asked for.
        QCOMPARE(server.requests(), ok ? hops + 1 : CurlHttpFetcher::kMaxRedirects + 1);
    }

    // A body is read up to its first mebibyte; a longer one is content all the same.
    void longBodiesAreCut() {
        LocalHttpServer server;
        server.route(QStringLiteral("/big"), {200, QByteArray(3 * 1024 * 1024, 'x'), false, {}});
        CurlHttpFetcher fetcher;
        const FetchResult result = fetcher.fetch(server.url(QStringLiteral("/big")));
        QVERIFY(result.ok);
        // The content is a QString, whose size counts UTF-16 units; it equals the byte limit
        // because the body is plain ASCII.
        QCOMPARE(result.content.size(), CurlHttpFetcher::kMaxBodyBytes);
    }

    // Only a whole answer counts: a body still coming at the deadline, or cut short by the
    // server, fails the fetch however much of it came; a slow body that ends in time is
    // content like any other.
    void bodiesMustComeWhole_data() {
        QTest::addColumn<TricklingBodyServer::Body>("body");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("ok");
        // Part of the expected message. A deadline that strikes during the body says "not
        // complete", while endlessHeaders expects "no response within" when the header itself has
        // not ended.
        QTest::addColumn<QString>("error");
        using Body = TricklingBodyServer::Body;
        QTest::newRow("sized, a byte a second") << Body::Sized << -1 << false << "not complete";
        QTest::newRow("chunked, a chunk a second")
            << Body::Chunked << -1 << false << "not complete";
        QTest::newRow("until close, a byte a second")
            << Body::UntilClose << -1 << false << "not complete";
        QTest::newRow("sized, stalls") << Body::StallsSized << -1 << false << "not complete";
        QTest::newRow("sized, closed short") << Body::ClosesShort << -1 << false << "";
        QTest::newRow("sized, whole in time") << Body::Sized << 3 << true << "";
        QTest::newRow("chunked, whole in time") << Body::Chunked << 3 << true << "";
        QTest::newRow("until close, whole in time") << Body::UntilClose << 3 << true << "";
    }
    void bodiesMustComeWhole() {
        QFETCH(TricklingBodyServer::Body, body);
        QFETCH(int, pieces);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        TricklingBodyServer server(body, pieces);
        CurlHttpFetcher fetcher;
        const FetchResult result = fetcher.fetch(server.url());
        QVERIFY2(result.ok == ok, qPrintable(result.error));
        QCOMPARE(result.content, ok ? QStringLiteral("xxx") : QString());
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // The fetcher is still alive here, so its connection has to close with the fetch and not
        // with the fetcher's destructor. That matters for the endless and stalled bodies, where
        // the server does not close from its side.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 30000);
    }

    // However a server drags out its header, the fetch fails, the connection is closed, and
    // the next fetch of a healthy server works.
    void endlessHeaders_data() {
        QTest::addColumn<EndlessHeaderServer::Pace>("pace");
        QTest::addColumn<QString>("error");
        QTest::newRow("flood") << EndlessHeaderServer::Pace::Flood << "response header longer than";
        QTest::newRow("one byte a second")
            << EndlessHeaderServer::Pace::OneBytePerSecond << "no response within";
    }
    void endlessHeaders() {
        QFETCH(EndlessHeaderServer::Pace, pace);
        QFETCH(QString, error);
        EndlessHeaderServer endless(pace);
        CurlHttpFetcher fetcher;
        const FetchResult result = fetcher.fetch(endless.url());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // A single connection shows that the fetcher did not try again after the failure.
        QCOMPARE(endless.connections(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(endless.openConnections(), 0, 30000);

        LocalHttpServer healthy;
        healthy.route(QStringLiteral("/"), {200, "fine", false, {}});
        // The same fetcher is used again, so anything left over from the failed transfer would
        // show here.
        const FetchResult next = fetcher.fetch(healthy.url(QStringLiteral("/")));
        QVERIFY2(next.ok, qPrintable(next.error));
        QCOMPARE(next.content, QStringLiteral("fine"));
    }

    void cancelEndsAFetch_data() {
        QTest::addColumn<bool>("fromTimer");
        QTest::newRow("when the request arrives") << false;
        QTest::newRow("from a timer while it waits") << true;
    }
    void cancelEndsAFetch() {
        QFETCH(bool, fromTimer);
        LocalHttpServer server;
        server.route(QStringLiteral("/hang"), {200, "", true, {}});
        CurlHttpFetcher fetcher;
        QTimer timer;
        timer.setSingleShot(true);
        // The timer fires in this thread, inside the blocking fetch below, and so cancels a fetch
        // that is already waiting for its answer.
        connect(&timer, &QTimer::timeout, this, [&fetcher] { fetcher.cancel(); });
        // One row cancels right from the request handler, the other 100 ms later. The handler has
        // to be cleared before /next is fetched, or it would cancel that fetch too or start the
        // timer again.
        server.onRequest = [&](const QString&) {
            if (fromTimer) {
                timer.start(100);
            } else {
                fetcher.cancel();
            }
        };
        const FetchResult result = fetcher.fetch(server.url(QStringLiteral("/hang")));
        QVERIFY(!result.ok);
        QVERIFY(result.content.isEmpty());
        QCOMPARE(result.error, QStringLiteral("cancelled"));
        // The fetcher works on afterwards.
        server.onRequest = nullptr;
        QVERIFY(fetcher.fetch(server.url(QStringLiteral("/next"))).ok);
    }

    // An HTTPS server whose certificate nobody vouches for is not taken at its word.
    void untrustedCertificateFails() {
        // QSKIP returns from the slot, so nothing below runs without a certificate.
        if (!haveTls_) {
            QSKIP("no TLS test certificate here");
        }
        TlsServer server(tls_);
        server.responses.insert("/", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        CurlHttpFetcher fetcher;
        const FetchResult result = fetcher.fetch(server.url(QStringLiteral("/")));
        QVERIFY(!result.ok);
        // The certificate has to be refused before any request goes out. The cases that expect it
        // to be accepted differ in passing certFile_ to the fetcher.
        QCOMPARE(server.requests, 0);
        QVERIFY2(result.error.contains(QStringLiteral("SSL"), Qt::CaseInsensitive),
                 qPrintable(result.error));
    }

    // Once the certificate is trusted, redirects stay on HTTPS: one to plain HTTP is refused
    // before anything is asked over it.
    void httpsRedirects_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("ok");
        QTest::newRow("to https") << QByteArray("/secure") << true;
        QTest::newRow("to http") << QByteArray("PLAIN/plain") << false;
    }
    void httpsRedirects() {
        if (!haveTls_) {
            QSKIP("no TLS test certificate here");
        }
        QFETCH(QByteArray, location);
        QFETCH(bool, ok);
        LocalHttpServer plain;
        plain.route(QStringLiteral("/plain"), {200, "plain", false, {}});
        // Only the "to http" row holds the marker: PLAIN/plain becomes the plain server's address
        // followed by /plain. The search minds case, so the path in small letters stays.
        location.replace("PLAIN", "http://127.0.0.1:" + QByteArray::number(plain.port()));
        TlsServer server(tls_);
        server.responses.insert("/", "HTTP/1.1 302 Found\r\nLocation: " + location +
                                         "\r\nContent-Length: 0\r\n\r\n");
        server.responses.insert("/secure", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure");
        CurlHttpFetcher fetcher(certFile_);
        const FetchResult result = fetcher.fetch(server.url(QStringLiteral("/")));
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.content, ok ? QStringLiteral("secure") : QString());
        // Checked for both rows: a redirect refused only after asking the plain server would
        // already have sent a request unencrypted.
        QCOMPARE(plain.requests(), 0);
        if (!ok) {
            QVERIFY2(result.error.contains(QStringLiteral("HTTPS to HTTP")),
                     qPrintable(result.error));
        }
    }

    // The leaf certificate's expiry comes with an answer over HTTPS, from the server that gave
    // it; plain HTTP has none.
    void certificateExpiry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("https");
        QTest::newRow("https") << "/" << true;
        QTest::newRow("https after a redirect") << "/moved" << true;
        // No response is set for /missing; the error page that comes instead still has to count as
        // an answer and carry the expiry.
        QTest::newRow("https error page") << "/missing" << true;
        QTest::newRow("plain http") << "/" << false;
    }
    void certificateExpiry() {
        if (!haveTls_) {
            QSKIP("no TLS test certificate here");
        }
        QFETCH(QString, path);
        QFETCH(bool, https);
        TlsServer server(tls_);
        server.responses.insert("/", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        server.responses.insert("/moved", "HTTP/1.1 301 Moved\r\nLocation: /\r\n"
                                          "Content-Length: 0\r\n\r\n");
        LocalHttpServer plain;
        plain.route(QStringLiteral("/"), {200, "plain", false, {}});
        CurlHttpFetcher fetcher(certFile_);
        const FetchResult result = fetcher.fetch(
            https ? server.url(path) : QStringLiteral("http://127.0.0.1:%1/").arg(plain.port()));
        QVERIFY2(result.ok, qPrintable(result.error));
        if (!https) {
            QVERIFY(!result.certificateExpires);
            return;
        }
        // QVERIFY returns on failure, so the dereferences below are reached only with a value.
        QVERIFY(result.certificateExpires);
        // QDateTime equality compares moments and not time zones, so the next comparison would
        // also accept local time; the UTC form needs its own check.
        QCOMPARE(result.certificateExpires->timeSpec(), Qt::UTC);
        QCOMPARE(*result.certificateExpires, certificateExpires_);
        // Three days are 259200 s. If the certificate was made 40 s ago, 259160 s remain and the
        // difference is -40. The lower bound means that this case has to run within two minutes of
        // initTestCase, so slow cases placed before it use up that margin.
        const qint64 fromNow =
            QDateTime::currentDateTimeUtc().secsTo(*result.certificateExpires) - 3 * 24 * 3600;
        QVERIFY2(fromNow > -120 && fromNow <= 0, qPrintable(QString::number(fromNow)));
    }

    void certificateTimes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("time");
        const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
        };
        QTest::newRow("two-digit day")
            << QByteArray("Mar 15 12:00:00 2027 GMT") << utc(2027, 3, 15, 12, 0, 0);
        // A one-digit day is padded with a second blank, so splitting at single blanks would yield
        // an empty field.
        QTest::newRow("one-digit day")
            << QByteArray("Jan  5 02:03:04 2031 GMT") << utc(2031, 1, 5, 2, 3, 4);
        // The fraction is dropped: 59.25 seconds are expected as 59.
        QTest::newRow("fraction") << QByteArray("Dec 31 23:59:59.25 2049 GMT")
                                  << utc(2049, 12, 31, 23, 59, 59);
        QTest::newRow("far off") << QByteArray("Dec 31 23:59:59 9999 GMT")
                                 << utc(9999, 12, 31, 23, 59, 59);
        // Each field is well formed, but February has no day 30, so the date as a whole has to be
        // checked.
        QTest::newRow("no such day") << QByteArray("Feb 30 12:00:00 2027 GMT") << QDateTime();
        QTest::newRow("no such month") << QByteArray("Mai 15 12:00:00 2027 GMT") << QDateTime();
        QTest::newRow("no zone") << QByteArray("Mar 15 12:00:00 2027") << QDateTime();
        QTest::newRow("other form") << QByteArray("2027-03-15 12:00:00 GMT") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
    }
    void certificateTimes() {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, time);
        // A text that cannot be parsed gives no value, which value_or turns into an invalid
        // QDateTime. Two invalid ones compare equal, so the rows that expect failure can use the
        // same comparison as the others.
        QCOMPARE(ParseCertificateTime(text).value_or(QDateTime()), time);
    }

private:
    // Holds the certificate file and removes it along with the test object, so certFile_ can be
    // read throughout the run.
    QTemporaryDir dir_;
    QString certFile_;
    QDateTime certificateExpires_;
    QSslConfiguration tls_;
    bool haveTls_ = false;
};

// A QCoreApplication is enough, since sockets and timers need event handling but no window system.
QTEST_GUILESS_MAIN(HttpFetcherTest)
#include "tst_httpfetcher.moc"
