// Runs the built monitor as a user would, with its own settings, state and runtime folders,
// lets its first web round run against a local HTTP server, and reads the results from
// outside: the settings file, the day's log file beside the executable and SayThis.
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/LocalHttpServer.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using namespace tarvik;
using tarvik::test::IsolatedMonitor;
using tarvik::test::LocalHttpServer;

class EndToEndWebTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two entries pass and two fail. /up and /broken count as up, because a 500 with a body is
    // still an answer; the refused connection and the empty body of /empty count as failures.
    void firstRoundOfRealChecks() {
        LocalHttpServer server;
        server.route(QStringLiteral("/up"), {200, "<html>fine</html>", false});
        server.route(QStringLiteral("/empty"), {200, "", false});
        server.route(QStringLiteral("/broken"), {500, "<html>Internal Server Error</html>", false});
        quint16 refused = 0;
        {
            // Listening without a port lets the system pick a free one. The probe closes it again
            // at the end of this block, so the URL built from the number leads to a port where
            // nobody listens.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            refused = probe.serverPort();
        }
        const QStringList urls = {
            server.url(QStringLiteral("/up")), QStringLiteral("http://127.0.0.1:%1/").arg(refused),
            server.url(QStringLiteral("/empty")), server.url(QStringLiteral("/broken"))};
        // Runs parallel to urls: index i is the entry's slot in the settings. Lcheck3 and the slot
        // numbers 0, 3, 1 and 2 tested below depend on this order.
        const QStringList names = {QStringLiteral("Up"), QStringLiteral("Refused"),
                                   QStringLiteral("Empty"), QStringLiteral("Broken")};

        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor.configFolder());
        auto mon = [&store](const QString& key, const QString& value) {
            QVERIFY(store.setValue(kApplication, kMonSection, key, value));
        };
        mon(QStringLiteral("NoOfServers"), QStringLiteral("4"));
        for (int i = 0; i < 4; ++i) {
            mon(QStringLiteral("URL%1").arg(i), urls[i]);
            mon(QStringLiteral("MName%1").arg(i), names[i]);
        }

        // Taken before the start, so that the time of each check must lie between started and
        // finished.
        const QDateTime started = QDateTime::currentDateTime();
        QVERIFY(monitor.start());

        // The first round comes 50 seconds after start-up.
        auto value = [&store](const QString& key) {
            return store.value(kApplication, kMonSection, key);
        };
        // Slot 3 is the highest, so its check time marks the end of the round's checks. 90 seconds
        // leave 40 to spare after the 50 of start-up.
        QTRY_VERIFY_WITH_TIMEOUT(!value(QStringLiteral("Lcheck3")).isEmpty(), 90000);
        // The last check's time is stored before the round's last failure is spoken.
        QTRY_VERIFY_WITH_TIMEOUT(store.value(kApplication, kSpeechSection, kSayThisKey)
                                     .contains(QStringLiteral("Empty")),
                                 20000);
        const QDateTime finished = QDateTime::currentDateTime();
        QCOMPARE(monitor.standardError(), QString());
        // Stopped before the results are compared, so that no later round can change them between
        // two reads.
        monitor.stop();
        // secsTo drops fractions, so 49.9 seconds count as 49. A round run right at start-up would
        // fail here.
        QVERIFY(started.secsTo(finished) >= 49);

        for (int i = 0; i < 4; ++i) {
            const auto checked = ParseDateTimeText(value(QStringLiteral("Lcheck%1").arg(i)));
            QVERIFY(checked.has_value());
            // The second of slack on either side lets a stored time without fractions pass.
            QVERIFY(*checked >= started.addSecs(-1) && *checked <= finished.addSecs(1));
        }
        for (int up : {0, 3}) {
            QCOMPARE(value(QStringLiteral("LFail%1").arg(up)), QStringLiteral("None"));
            QCOMPARE(value(QStringLiteral("DownSince%1").arg(up)), QString());
        }
        // A first failure starts the outage, so both keys must hold the same text.
        for (int down : {1, 2}) {
            const QString failed = value(QStringLiteral("LFail%1").arg(down));
            QVERIFY(ParseDateTimeText(failed).has_value());
            QCOMPARE(value(QStringLiteral("DownSince%1").arg(down)), failed);
        }

        const QStringList lines = monitor.logLines();
        // One line for each failure, in slot order, and none for the entries that are up. The time
        // in brackets is the very text stored as LFail.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], u'[' + value(QStringLiteral("LFail1")) +
                               QStringLiteral("]Failed test for ") + urls[1]);
        QCOMPARE(lines[1], u'[' + value(QStringLiteral("LFail2")) +
                               QStringLiteral("]Failed test for ") + urls[2]);

        // The last failure of the round is the one spoken; its outage began at that check.
        const QString said = store.value(kApplication, kSpeechSection, kSayThisKey);
        // Two spaces stand before the time, which is escaped so that its characters match
        // literally. [01] allows for a second passing between the check and the message.
        const QRegularExpression expected(
            QStringLiteral("^Warning! Critical service failure for Empty at  ") +
            QRegularExpression::escape(value(QStringLiteral("LFail2"))) +
            QStringLiteral(" Service has not responded for 0 Minutes and [01] Seconds$"));
        QVERIFY2(expected.match(said).hasMatch(), qPrintable(said));
    }
};

// No GUI application is needed here: the monitor runs in a process of its own.
QTEST_GUILESS_MAIN(EndToEndWebTest)
#include "tst_e2e_webcycle.moc"
