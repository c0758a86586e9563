// The endpoint as a server: which listen settings it takes, the token on every request, what
// it refuses (other methods, unknown paths, oversized requests) without harm to later
// requests, idle connections that do not hold up a scrape, a port already in use, and the
// exposition as the scraper's own checker reads it.
#include "metrics/MetricsServer.h"
#include "metrics/MetricsState.h"
#include "support/MetricsHttp.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Leaves one failing server in the state, so a scrape has a tarvik_up sample to show. Its name
// holds a double quote, a backslash and a line break, the three characters the text exposition
// format escapes in a label value.
void Fill(MetricsState& state) {
    CheckOutcome outcome;
    outcome.kind = EntryKind::Server;
    outcome.name = QStringLiteral("Shop \"a\"\\b\nc");
    outcome.target = QStringLiteral("http://u:p@shop.example/");
    outcome.at = QDateTime::currentDateTimeUtc();
    outcome.responseMs = 20;
    outcome.up = false;
    state.takeRound({outcome});
}

// The opening brace matters: a HELP or TYPE line that only names the metric does not match, a
// labelled sample does. The state has to be filled before this can return true.
bool Scrapes(quint16 port) {
    const HttpReply reply = Get(port, "/metrics");
    return reply.status == 200 && reply.body.contains("tarvik_up{");
}

// Every path answers as the authorization deserves.
void ExpectAnswers(quint16 port, const QByteArray& authorization, int status) {
    // An empty authorization means no header line at all, not one with an empty value.
    const QByteArray header =
        authorization.isEmpty() ? QByteArray() : "Authorization: " + authorization + "\r\n";
    for (const QByteArray path : {"/metrics", "/", "/status.json", "/elsewhere"}) {
        const HttpReply reply = Get(port, path, header);
        // The token is asked for before the path is looked at: even /elsewhere answers 401 here,
        // and 404 only once the authorization holds. Neither the start of the token nor the name
        // of the filled entry may show in the refusal.
        if (status == 401) {
            QCOMPARE(reply.status, 401);
            QCOMPARE(reply.header("WWW-Authenticate"), "Basic realm=\"Tarvik\"");
            QVERIFY(!reply.body.contains("s3cr"));
            QVERIFY(!reply.body.contains("Shop"));
        } else {
            QCOMPARE(reply.status, path == "/elsewhere" ? 404 : 200);
        }
    }
}

} // namespace

class TestMetricsServer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty problem means that start() accepts the settings; otherwise its whole message must
    // match. The accepted addresses use port 0, which lets the system pick a free port, and the
    // rows with 9100 are all refused, so no fixed port has to be free.
    void listenSettings_data() {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("problem");
        QTest::newRow("off") << QString() << QString() << QString();
        QTest::newRow("loopback") << QStringLiteral("127.0.0.1:0") << QString() << QString();
        QTest::newRow("other loopback") << QStringLiteral("127.0.0.2:0") << QString() << QString();
        QTest::newRow("localhost") << QStringLiteral("localhost:0") << QString() << QString();
        QTest::newRow("v6 loopback") << QStringLiteral("[::1]:0") << QString() << QString();
        QTest::newRow("any without token")
            << QStringLiteral("0.0.0.0:9100") << QString()
            << QStringLiteral("The metrics endpoint may listen on 0.0.0.0:9100 only with a token: "
                              "without one, only a loopback address is allowed.");
        // A token of a space and a tab counts as no token, so it does not open the wildcard
        // address.
        QTest::newRow("any with a blank token")
            << QStringLiteral("0.0.0.0:9100") << QStringLiteral(" \t")
            << QStringLiteral("The metrics endpoint may listen on 0.0.0.0:9100 only with a token: "
                              "without one, only a loopback address is allowed.");
        QTest::newRow("v6 any without token")
            << QStringLiteral("[::]:9100") << QString()
            << QStringLiteral("The metrics endpoint may listen on [::]:9100 only with a token: "
                              "without one, only a loopback address is allowed.");
        QTest::newRow("no port") << QStringLiteral("127.0.0.1") << QString()
                                 << QStringLiteral("The metrics listen address \"127.0.0.1\" is "
                                                   "not host:port or [v6]:port.");
        // Without brackets this text also reads as one IPv6 address, so the port cannot be told
        // from the last group.
        QTest::newRow("bare v6") << QStringLiteral("::1:9100") << QString()
                                 << QStringLiteral("The metrics listen address \"::1:9100\" is "
                                                   "not host:port or [v6]:port.");
        // One more than a 16-bit port can hold. Cut to 16 bits it would become 0, which means any
        // free port, so it has to be refused and not converted.
        QTest::newRow("port too big") << QStringLiteral("127.0.0.1:65536") << QString()
                                      << QStringLiteral("The metrics listen address "
                                                        "\"127.0.0.1:65536\" is not host:port or "
                                                        "[v6]:port.");
        // This row has a token, so the refusal comes from the host name and not from the rule on
        // loopback addresses.
        QTest::newRow("name") << QStringLiteral("monitor.example:9100") << QStringLiteral("t")
                              << QStringLiteral("The metrics listen address "
                                                "\"monitor.example:9100\" is not host:port or "
                                                "[v6]:port.");
    }

    void listenSettings() {
        QFETCH(QString, listen);
        QFETCH(QString, token);
        QFETCH(QString, problem);
        MetricsState state;
        MetricsServer server(state, {});
        QCOMPARE(server.start({listen, token}), problem);
        // Empty settings are the third outcome: start() reports no problem, yet nothing runs.
        QCOMPARE(server.running(), problem.isEmpty() && !listen.isEmpty());
    }

    // A token opens the wildcard address; the loopback connection then needs it too.
    void tokenOnEveryRequest_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        // The two escaped bytes are one accented letter in UTF-8, and the token also contains a
        // blank. The letter t may follow the second escape directly because it is not a hex digit;
        // a letter from a to f there would be read as part of the escape.
        const QByteArray token = "s3cr\xc3\xa9t token";
        QTest::newRow("missing") << QByteArray() << 401;
        QTest::newRow("bearer") << "Bearer " + token << 200;
        QTest::newRow("bearer lower case") << "bearer " + token << 200;
        // This is the token up to its blank, and the next row is the token with one byte more.
        // Both must fail, so the whole value has to match, not a prefix.
        QTest::newRow("wrong bearer") << QByteArray("Bearer s3cr\xc3\xa9t") << 401;
        QTest::newRow("longer bearer") << "Bearer " + token + "x" << 401;
        // Only the password part counts for Basic: any user name, or none, goes with the right
        // token, while the token given as the user name with an empty password is refused.
        QTest::newRow("basic") << "Basic " + ("prometheus:" + token).toBase64() << 200;
        QTest::newRow("basic no user") << "Basic " + (":" + token).toBase64() << 200;
        QTest::newRow("basic token as user") << "Basic " + (token + ":").toBase64() << 401;
        QTest::newRow("basic broken") << QByteArray("Basic !!!") << 401;
        QTest::newRow("other scheme") << "Digest " + token << 401;
    }

    void tokenOnEveryRequest() {
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        MetricsState state;
        Fill(state);
        // Stored as typed, quoted with blanks around it, or as its digest.
        const QByteArray token = "s3cr\xc3\xa9t token";
        // The digest is taken over the UTF-8 bytes of the token, the same bytes the client sends.
        const QString hex = QString::fromLatin1(
            QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
        // Each of the ten rows runs against all four stored forms, with a new server for each. The
        // client presents the plain token even where only the digest is stored, and the case of
        // the hex digits makes no difference.
        for (const QString& stored :
             {QString::fromUtf8(token), QStringLiteral(" ") + QString::fromUtf8(token) + u'\t',
              QStringLiteral("sha256:") + hex, QStringLiteral("sha256:") + hex.toUpper()}) {
            MetricsServer server(state, {});
            QCOMPARE(server.start({QStringLiteral("0.0.0.0:0"), stored}), QString());
            ExpectAnswers(server.port(), authorization, status);
            // A failed QCOMPARE inside ExpectAnswers returns from that helper alone. Without this
            // check the loop would go on to the next stored form after a failure.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The allow column is the expected Allow header; it is empty for the answers that must not
    // carry one.
    void refusedRequests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("allow");
        QTest::newRow("post") << QByteArray("POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                            "5\r\nConnection: close\r\n\r\nhello")
                              << 405 << QByteArray("GET, HEAD");
        QTest::newRow("put without body")
            << QByteArray("PUT / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << 405
            << QByteArray("GET, HEAD");
        // Three bytes are already too much: the 413 is about a GET having a body, not about a
        // large one.
        QTest::newRow("get with body")
            << QByteArray("GET /metrics HTTP/1.1\r\nHost: x\r\n"
                          "Content-Length: 3\r\nConnection: close\r\n\r\nabc")
            << 413 << QByteArray();
        QTest::newRow("unknown path")
            << QByteArray("GET /metrics/x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << 404
            << QByteArray();
        QTest::newRow("long URL") << "GET /" + QByteArray(64 * 1024, 'a') +
                                         " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                                  << 414 << QByteArray();
        QTest::newRow("long header")
            << "GET /metrics HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(64 * 1024, 'b') +
                   "\r\nConnection: close\r\n\r\n"
            << 431 << QByteArray();
        // No single line is long here. Each header takes 35 bytes with its line end, so 2000 of
        // them make 70000 bytes, and it is the sum or the number of headers that must be limited,
        // not just the length of one.
        QTest::newRow("many headers")
            << "GET /metrics HTTP/1.1\r\nHost: x\r\n" +
                   QByteArray("X-A: 0123456789012345678901234567\r\n").repeated(2000) +
                   "Connection: close\r\n\r\n"
            << 431 << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\x02 nonsense\r\n\r\n") << 400 << QByteArray();
    }

    // Each is answered with an error, and the server goes on answering scrapes.
    void refusedRequests() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, allow);
        MetricsState state;
        Fill(state);
        MetricsServer server(state, {});
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        const HttpReply reply = SendRaw(server.port(), request);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Allow"), allow);
        QVERIFY(!reply.body.contains("tarvik_up"));
        // A new request to the same server object, which shows that the refusal before it left
        // nothing broken.
        QVERIFY(Scrapes(server.port()));
    }

    void headHasNoBody() {
        MetricsState state;
        Fill(state);
        MetricsServer server(state, {});
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        const HttpReply reply = Get(server.port(), "/metrics", {}, "HEAD");
        QCOMPARE(reply.status, 200);
        // The version is that of the text exposition format, not of the program. A HEAD answer
        // keeps the header a GET would have.
        QCOMPARE(reply.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
        QVERIFY(reply.body.isEmpty());
    }

    // Connections that send nothing, or half a request, from one address up to its limit and
    // from another beyond it: a scrape is still answered at once.
    void idleConnectionsDoNotHoldUpAScrape() {
        MetricsState state;
        Fill(state);
        MetricsServer server(state, {});
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        // Owns the sockets and so keeps their connections open until the test ends. It is declared
        // after the server, so they close before the server is destroyed.
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        const auto open = [&](const char* from, int count) {
            for (int i = 0; i < count; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                // Binding to a chosen loopback address makes the server see the connections as
                // coming from different clients, although all of them connect to the same address.
                QVERIFY(socket->bind(QHostAddress(QLatin1String(from))));
                socket->connectToHost(QHostAddress::LocalHost, server.port());
                QVERIFY(socket->waitForConnected(5000));
                // Even sockets send a request without the blank line that would end its headers,
                // odd ones send nothing.
                if (i % 2 == 0)
                    socket->write("GET /metrics HTTP/1.1\r\nHost: x\r\n");
                idle.push_back(std::move(socket));
            }
        };
        // This group has to come first, because the check below finds its sockets by index. With a
        // limit of 8, say, it opens 12: idle[0] to idle[7] are within the limit and idle[8] is the
        // first beyond it.
        open("127.0.0.2", int(MetricsServer::kConnectionsPerAddress) + 4);
        // One below the limit leaves room for the connection of the scrape itself, which comes
        // from this address too. At the full limit the scrape would be the one turned away.
        open("127.0.0.1", int(MetricsServer::kConnectionsPerAddress) - 1);
        QVERIFY(Scrapes(server.port()));
        // Beyond its limit, an address's further connections are closed unanswered.
        QTRY_COMPARE_WITH_TIMEOUT(idle[MetricsServer::kConnectionsPerAddress]->state(),
                                  QAbstractSocket::UnconnectedState, 10000);
        // The connections within the limit stay open although others from the same address were
        // closed. The wait above ran the event loop, without which the socket would not have
        // noticed a close.
        QCOMPARE(idle[0]->state(), QAbstractSocket::ConnectedState);
    }

    void addressInUse() {
        MetricsState state;
        Fill(state);
        MetricsServer first(state, {});
        QCOMPARE(first.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        // The first server was given port 0, so the port it really got is read back to make the
        // second one collide with it.
        const QString listen = QStringLiteral("127.0.0.1:%1").arg(first.port());
        MetricsServer second(state, {});
        QCOMPARE(second.start({listen, {}}),
                 QStringLiteral("The metrics endpoint cannot listen on %1: the address is already "
                                "in use.")
                     .arg(listen));
        QVERIFY(!second.running());
        QCOMPARE(second.port(), quint16(0));
        QVERIFY(Scrapes(first.port()));

        // Once the first stops, the address is free again.
        first.stop();
        // The object whose start failed is started again, so a failed start must leave it able to
        // try once more.
        QCOMPARE(second.start({listen, {}}), QString());
        QVERIFY(Scrapes(second.port()));
    }

    // Its text format; its OpenMetrics reading is not what this checker reads.
    void checkedByPromtool() {
        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (promtool.isEmpty())
            QSKIP("promtool is not installed (Debian package prometheus): the exposition is not "
                  "checked by it");
        MetricsState state;
        Fill(state);
        // Adds an alarm for a kind that has no entry in the state, so the checker reads that
        // output as well.
        state.setAlarm(EntryKind::Gateway, true);
        MetricsServer server(state, {});
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        const HttpReply reply = Get(server.port(), "/metrics");
        QCOMPARE(reply.status, 200);
        QProcess check;
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        QVERIFY(check.waitForStarted());
        check.write(reply.body);
        // The checker reads its input to the end. Without closing the channel it would wait for
        // more, and the wait below would run into its 60 seconds.
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(60000));
        // Both streams are joined so that a failure shows whatever the checker printed, wherever
        // it printed it.
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0, said.constData());
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestMetricsServer)
#include "tst_metricsserver.moc"
