// What the endpoint serves for a known state: the exposition's lines (labels escaped, no user
// or password of a URL, down-since only while down, the alarm of each kind), OpenMetrics when
// the scraper asks for it, series that restart when another entry takes a slot, and the status
// page and its JSON with the history's 24-hour uptime.
#include "history/HistoryStore.h"
#include "history/SqliteHistorySource.h"
#include "metrics/Exposition.h"
#include "metrics/HistoryUptime.h"
#include "metrics/MetricsServer.h"
#include "metrics/MetricsState.h"
#include "support/CheckOutcomes.h"
#include "support/MetricsHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QDateTime kFirst = QDateTime::fromMSecsSinceEpoch(1765700000123, Qt::UTC);
const QDateTime kSecond = kFirst.addSecs(50);

const QString kOddName = QStringLiteral("Shop \"main\" \\ <b>&\nsecond");
const QString kSecretTarget = QStringLiteral("http://user:secret@shop.example:8080/health?x=1");

// A web server that was up and then failed, and a gateway that answers.
void Fill(MetricsState& state) {
    state.takeRound({Check(EntryKind::Server, 0, kOddName, kSecretTarget, kFirst, true, 250)});
    state.takeRound({Check(EntryKind::Server, 0, kOddName, kSecretTarget, kSecond, false, 1500,
                           QStringLiteral("HTTP 503 <down>"))});
    state.takeRound({Check(EntryKind::Gateway, 2, QStringLiteral("Office"),
                           QStringLiteral("10.0.0.1"), kSecond, true, 12)});
    state.setAlarm(EntryKind::Server, true);
}

QByteArrayList Lines(const QByteArray& text) {
    QByteArrayList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArrayList Matching(const QByteArray& text, const QByteArray& start) {
    QByteArrayList found;
    for (const QByteArray& line : Lines(text)) {
        if (line.startsWith(start))
            found << line;
    }
    return found;
}

} // namespace

class TestMetrics final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exposition() {
        MetricsState state;
        Fill(state);
        MetricsServer server(state, {});
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        const HttpReply reply = Get(server.port(), "/metrics");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");

        const QByteArray web =
            "{kind=\"web\",slot=\"0\",name=\"Shop \\\"main\\\" \\\\ <b>&\\nsecond\","
            "target=\"http://shop.example:8080/health?x=1\"}";
        const QByteArray gate = "{kind=\"gateway\",slot=\"2\",name=\"Office\",target=\"10.0.0.1\"}";
        QCOMPARE(Matching(reply.body, "tarvik_"),
                 QByteArrayList({
                     "tarvik_up" + web + " 0",
                     "tarvik_up" + gate + " 1",
                     "tarvik_response_seconds" + web + " 1.5",
                     "tarvik_response_seconds" + gate + " 0.012",
                     "tarvik_checks_total" + web + " 2",
                     "tarvik_checks_total" + gate + " 1",
                     "tarvik_failures_total" + web + " 1",
                     "tarvik_failures_total" + gate + " 0",
                     "tarvik_last_check_timestamp_seconds" + web + " 1765700050.123",
                     "tarvik_last_check_timestamp_seconds" + gate + " 1765700050.123",
                     "tarvik_down_since_timestamp_seconds" + web + " 1765700050.123",
                     "tarvik_acknowledged" + web + " 0",
                     "tarvik_acknowledged" + gate + " 0",
                     "tarvik_paused" + web + " 0",
                     "tarvik_paused" + gate + " 0",
                     "tarvik_alarm{kind=\"web\"} 1",
                     "tarvik_alarm{kind=\"gateway\"} 0",
                 }));
        QVERIFY(!reply.body.contains("secret"));
        QVERIFY(reply.body.contains("# HELP tarvik_checks_total "));
        QVERIFY(reply.body.contains("# TYPE tarvik_checks_total counter\n"));
        QVERIFY(reply.body.contains("# TYPE tarvik_down_since_timestamp_seconds gauge\n"));
        for (const char* process : {"process_cpu_seconds_total ", "process_resident_memory_bytes ",
                                    "process_virtual_memory_bytes ", "process_open_fds ",
                                    "process_max_fds ", "process_start_time_seconds "}) {
            QVERIFY2(Matching(reply.body, process).size() == 1, process);
        }
        const double started =
            Matching(reply.body, "process_start_time_seconds ")[0].mid(27).toDouble();
        QVERIFY(qAbs(started - QDateTime::currentSecsSinceEpoch()) < 3600);
        QVERIFY(!reply.body.contains("# EOF"));

        // Back up: no down-since; the next failure starts a new one.
        const QDateTime third = kSecond.addSecs(50);
        state.takeRound({Check(EntryKind::Server, 0, kOddName, kSecretTarget, third, true, 80)});
        QVERIFY(Matching(Get(server.port(), "/metrics").body, "tarvik_down_since").isEmpty());
        state.takeRound(
            {Check(EntryKind::Server, 0, kOddName, kSecretTarget, third.addSecs(50), false, -1)});
        const QByteArray after = Get(server.port(), "/metrics").body;
        QCOMPARE(Matching(after, "tarvik_down_since"),
                 QByteArrayList({"tarvik_down_since_timestamp_seconds" + web + " 1765700150.123"}));
        // An unmeasured check has no response time.
        QCOMPARE(Matching(after, "tarvik_response_seconds{kind=\"web\"").size(), 0);
    }

    void openMetricsByAccept_data() {
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<bool>("openMetrics");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("text/plain") << false;
        QTest::newRow("scraper") << QByteArray("application/openmetrics-text;version=1.0.0,"
                                               "application/openmetrics-text;version=0.0.1;q=0.75,"
                                               "text/plain;version=0.0.4;q=0.5,*/*;q=0.1")
                                 << true;
        QTest::newRow("text preferred")
            << QByteArray("application/openmetrics-text; q=0.2, text/plain") << false;
        QTest::newRow("refused") << QByteArray("application/openmetrics-text;q=0") << false;
    }

    void openMetricsByAccept() {
        QFETCH(QByteArray, accept);
        QFETCH(bool, openMetrics);
        MetricsState state;
        Fill(state);
        MetricsServer server(state, {});
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());
        const HttpReply reply = Get(server.port(), "/metrics",
                                    accept.isEmpty() ? QByteArray() : "Accept: " + accept + "\r\n");
        QCOMPARE(reply.status, 200);
        if (!openMetrics) {
            QCOMPARE(reply.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
            return;
        }
        QCOMPARE(reply.header("Content-Type"),
                 "application/openmetrics-text; version=1.0.0; charset=utf-8");
        QVERIFY(reply.body.endsWith("\n# EOF\n"));
        // Counters' families drop the _total their samples keep.
        QVERIFY(reply.body.contains("# TYPE tarvik_checks counter\n"));
        QVERIFY(reply.body.contains("# HELP tarvik_failures "));
        QVERIFY(reply.body.contains("# TYPE process_cpu_seconds counter\n"));
        QCOMPARE(Matching(reply.body, "tarvik_checks_total{").size(), 2);
        QVERIFY(reply.body.contains("# TYPE tarvik_up gauge\n"));
    }

    void anotherEntryTakesTheSlot() {
        MetricsState state;
        Fill(state);
        state.takeRound(
            {Check(EntryKind::Server, 0, QStringLiteral("Blog"),
                   QStringLiteral("http://blog.example/"), kSecond.addSecs(50), true, 40)});
        MetricsSnapshot snapshot = state.snapshot();
        QCOMPARE(snapshot.entries.size(), size_t(2));
        const EntryMetrics& blog = snapshot.entries[0];
        QCOMPARE(blog.name, QStringLiteral("Blog"));
        QCOMPARE(blog.checks, quint64(1));
        QCOMPARE(blog.failures, quint64(0));
        QCOMPARE(blog.upSince, kSecond.addSecs(50));
        QVERIFY(!blog.downSince.isValid());
        const QByteArray text = Exposition(snapshot, {}, ExpositionFormat::Prometheus);
        QVERIFY(!text.contains("Shop"));

        // The gateway in slot 2 stays while the list still holds it there.
        const StoredEntry office{QStringLiteral("Office"), QStringLiteral("10.0.0.1")};
        state.keepEntries(EntryKind::Gateway, {{}, {}, office});
        QCOMPARE(state.snapshot().entries.size(), size_t(2));
        // The web server's slot was edited to another target, then the list emptied.
        state.keepEntries(EntryKind::Server,
                          {{QStringLiteral("Blog"), QStringLiteral("http://blog.example/new")}});
        snapshot = state.snapshot();
        QCOMPARE(snapshot.entries.size(), size_t(1));
        QCOMPARE(snapshot.entries[0].kind, EntryKind::Gateway);
        state.keepEntries(EntryKind::Server, {});
        QCOMPARE(state.snapshot().entries.size(), size_t(1));
        // A removal moved the gateway down a slot: it is gone until checked there.
        state.keepEntries(EntryKind::Gateway, {{}, office});
        QVERIFY(state.snapshot().entries.empty());
    }

    void publicTarget_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user and password")
            << kSecretTarget << QStringLiteral("http://shop.example:8080/health?x=1");
        QTest::newRow("user only")
            << QStringLiteral("https://me@host/") << QStringLiteral("https://host/");
        // Read as the fetcher reads them, so their passwords are sent too.
        QTest::newRow("blanks around")
            << QStringLiteral(" http://me:s3cret@host/x\t") << QStringLiteral("http://host/x");
        QTest::newRow("no scheme")
            << QStringLiteral("me:s3cret@host/x") << QStringLiteral("http://host/x");
        QTest::newRow("escape a strict URL refuses")
            << QStringLiteral("http://me:s3cret@host/%zz") << QStringLiteral("http://host/%25zz");
        QTest::newRow("international host")
            << QStringLiteral("http://me:s3cret@b\u00fccher.example/")
            << QStringLiteral("http://b\u00fccher.example/");
        QTest::newRow("plain URL")
            << QStringLiteral("http://host/a b") << QStringLiteral("http://host/a b");
        QTest::newRow("gateway address")
            << QStringLiteral("10.0.0.1") << QStringLiteral("10.0.0.1");
        QTest::newRow("host and port")
            << QStringLiteral("gw.example:8000") << QStringLiteral("gw.example:8000");
    }

    void publicTarget() {
        QFETCH(QString, target);
        QFETCH(QString, shown);
        QCOMPARE(PublicTarget(target), shown);
    }

    void statusPage() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("history.db"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        {
            HistoryStore store(path);
            store.open();
            QVERIFY(store.isOpen());
            for (int i = 0; i < 4; ++i)
                store.record({Check(EntryKind::Server, 0, kOddName, kSecretTarget,
                                    now.addSecs(-3600 + 60 * i), i != 1, 100)});
        }
        SqliteHistorySource source(path);
        HistoryUptime uptime(source);

        MetricsState state;
        Fill(state);
        MetricsServer server(state, uptime.lookup());
        QCOMPARE(server.start({QStringLiteral("127.0.0.1:0"), {}}), QString());

        const HttpReply page = Get(server.port(), "/");
        QCOMPARE(page.status, 200);
        QCOMPARE(page.header("Content-Type"), "text/html; charset=utf-8");
        const QString html = QString::fromUtf8(page.body);
        QVERIFY(html.contains(QStringLiteral("http-equiv=\"refresh\" content=\"10\"")));
        QVERIFY(html.contains(
            QStringLiteral("<td>Shop &quot;main&quot; \\ &lt;b&gt;&amp;\nsecond</td>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(html.contains(QStringLiteral("<td>http://shop.example:8080/health?x=1</td>")));
        QVERIFY(!html.contains(QStringLiteral("secret")));
        QVERIFY(html.contains(QStringLiteral("<tr class=\"down\">")));
        QVERIFY(html.contains(QStringLiteral("<td>down since ")));
        QVERIFY(html.contains(QStringLiteral("<td>1500 ms</td><td>75.00 %</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>up since ")));
        QVERIFY(html.contains(QStringLiteral("Alarm: web")));
        // Nothing from elsewhere.
        QVERIFY(!html.contains(QStringLiteral("src=")));
        QVERIFY(!html.contains(QStringLiteral("href=")));
        QVERIFY(!html.contains(QStringLiteral("http://shop.example:8080/health?x=1\"")));

        const HttpReply json = Get(server.port(), "/status.json");
        QCOMPARE(json.status, 200);
        QCOMPARE(json.header("Content-Type"), "application/json");
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(json.body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray entries = root.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);
        const QJsonObject web = entries[0].toObject();
        QCOMPARE(web.value(QStringLiteral("name")).toString(), kOddName);
        QCOMPARE(web.value(QStringLiteral("target")).toString(),
                 QStringLiteral("http://shop.example:8080/health?x=1"));
        QCOMPARE(web.value(QStringLiteral("up")).toBool(), false);
        QCOMPARE(web.value(QStringLiteral("reason")).toString(), QStringLiteral("HTTP 503 <down>"));
        QCOMPARE(web.value(QStringLiteral("since_seconds")).toInteger(),
                 kSecond.toSecsSinceEpoch());
        QCOMPARE(web.value(QStringLiteral("response_ms")).toInteger(), 1500);
        QCOMPARE(web.value(QStringLiteral("uptime_day")).toDouble(), 75.0);
        const QJsonObject gate = entries[1].toObject();
        QCOMPARE(gate.value(QStringLiteral("kind")).toString(), QStringLiteral("gateway"));
        QVERIFY(gate.value(QStringLiteral("uptime_day")).isNull());
        QCOMPARE(
            root.value(QStringLiteral("alarm")).toObject().value(QStringLiteral("web")).toBool(),
            true);
        QVERIFY(!json.body.contains("secret"));
    }
};

QTEST_GUILESS_MAIN(TestMetrics)
#include "tst_metrics.moc"
