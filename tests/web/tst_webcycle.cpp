/*
 * Drives the monitor's checking rounds and reads back what each one leaves behind: stored values
 * per slot, log lines, the warning sentence, the label colour and the alarm timer. A test builds a
 * TestProgram, stores the server entries, calls startUp() and then runs a round, mostly through
 * checkRound(). Tests about outcomes over time use the fake fetcher and move the test clock by
 * hand. Those where something must happen during a fetch use the real fetcher with a local server,
 * whose onRequest callback runs while the round is still waiting.
 */
#include "commands/frmPopups.h"
#include "core/EntryKeys.h"
#include "support/Children.h"
#include "support/FireTimer.h"
#include "support/LocalHttpServer.h"
#include "support/TestProgram.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QTcpServer>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The test clock's reading, day first, until a test moves it. It does not run on by itself, so
// even rounds with real fetches are stamped with exactly this text.
const QString kNow = QStringLiteral("14/03/2026 10:00:00");

// A port on 127.0.0.1 that nothing listens on.
quint16 refusedPort() {
    QTcpServer probe;
    // With no port given, the system picks a free one. The probe closes when the function returns,
    // so a connection made afterwards is refused.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Slots count from 0: two URLs store NoOfServers "2" with URL0, URL1 and the names "Server 0" and
// "Server 1". A test that needs another count must set NoOfServers after this call, which
// overwrites it.
void configure(TestProgram& p, const QStringList& urls) {
    p.setMon(QStringLiteral("NoOfServers"), QString::number(urls.size()));
    for (int i = 0; i < urls.size(); ++i) {
        p.setMon(QStringLiteral("URL%1").arg(i), urls[i]);
        p.setMon(QStringLiteral("MName%1").arg(i), QStringLiteral("Server %1").arg(i));
    }
}

// The two spaces after "at" and the missing full stop before "Service" belong to the expected
// text. Minutes and seconds are the split duration, so an outage of 100 seconds is passed as "1"
// and "40".
QString sentence(const QString& name, const QString& failed, const QString& minutes,
                 const QString& seconds) {
    return QStringLiteral("Warning! Critical service failure for ") + name +
           QStringLiteral(" at  ") + failed + QStringLiteral(" Service has not responded for ") +
           minutes + QStringLiteral(" Minutes and ") + seconds + QStringLiteral(" Seconds");
}

QLabel& serverLabel(frmMain& main, int slot) {
    return Child<QLabel>(main, QStringLiteral("lblServer%1").arg(slot));
}

// The tests take this timer being active as the sign that the alarm for slot 0 is running.
QTimer& alarmPause(frmMain& main) {
    return Child<QTimer>(main.monitor(), QStringLiteral("tmrAlert0"));
}

} // namespace

// Qt Test runs each private slot as a test; one ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class WebCycleTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What comes back decides: any content is up, an error page included; an empty body,
    // a refused connection, silence or an unusable address is down.
    void outcomeOfOneFetch_data() {
        QTest::addColumn<QString>("path"); // a route of the local server, or a whole URL
        QTest::addColumn<bool>("up");
        QTest::newRow("content") << "/content" << true;
        QTest::newRow("error page with content") << "/error" << true;
        QTest::newRow("not found page") << "/missing" << true;
        // "noscheme:" is only a marker for the test body, which replaces it with the local
        // server's host and port.
        QTest::newRow("without a scheme") << "noscheme:/content" << true;
        QTest::newRow("empty body") << "/empty" << false;
        QTest::newRow("refused port") << "refused" << false;
        // The server holds this request open, so the round can end only when the fetcher gives up
        // by itself.
        QTest::newRow("never answers") << "/hang" << false;
        QTest::newRow("empty URL") << "" << false;
        QTest::newRow("not a URL") << "http://" << false;
        QTest::newRow("not HTTP") << "file:///etc/hostname" << false;
    }
    void outcomeOfOneFetch() {
        QFETCH(QString, path);
        QFETCH(bool, up);
        LocalHttpServer server;
        server.route(QStringLiteral("/content"), {200, "<html>up</html>", false});
        server.route(QStringLiteral("/error"), {500, "<html>Internal Server Error</html>", false});
        server.route(QStringLiteral("/empty"), {200, "", false});
        server.route(QStringLiteral("/hang"), {200, "", true});
        QString url = path;
        if (path.startsWith(u'/')) {
            url = server.url(path);
        } else if (path == QStringLiteral("refused")) {
            url = QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort());
        } else if (path.startsWith(QStringLiteral("noscheme:"))) {
            // mid(9) drops the nine characters of "noscheme:", so "noscheme:/content" leaves
            // "/content" to follow the port.
            url = QStringLiteral("127.0.0.1:%1%2").arg(server.port()).arg(path.mid(9));
        }

        TestProgram p(RealHttpFetcher());
        configure(p, {url});
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();
        // Firing the timer instead of calling checkRound() also covers the connection from the
        // tick to the round.
        FireTimer(Timer(main.monitor(), QStringLiteral("tmrMon")));

        // The time of the check is stored whatever the outcome, so this stands outside the
        // branches.
        QCOMPARE(p.mon(QStringLiteral("Lcheck0")), kNow);
        if (up) {
            // A slot that has not failed yet holds the word "None", while its outage start is an
            // empty text.
            QCOMPARE(p.mon(QStringLiteral("LFail0")), QStringLiteral("None"));
            QCOMPARE(p.mon(QStringLiteral("DownSince0")), QString());
            QCOMPARE(Background(serverLabel(main, 0)), kLabelBlack);
            QVERIFY(!alarmPause(main).isActive());
            QCOMPARE(p.logLines(), QStringList());
            QCOMPARE(p.sayThis(), QString());
        } else {
            QCOMPARE(p.mon(QStringLiteral("LFail0")), kNow);
            QCOMPARE(p.mon(QStringLiteral("DownSince0")), kNow);
            QCOMPARE(Background(serverLabel(main, 0)), kFailedRed);
            QVERIFY(alarmPause(main).isActive());
            QCOMPARE(p.logLines(),
                     QStringList(u'[' + kNow + QStringLiteral("]Failed test for ") + url));
            // The outage starts with this very failure, so no time has passed and both numbers are
            // 0.
            QCOMPARE(p.sayThis(), sentence(QStringLiteral("Server 0"), kNow, QStringLiteral("0"),
                                           QStringLiteral("0")));
        }
    }

    // An outage from its first failure through a later one to the server answering again.
    void outageFromStartToEnd() {
        TestProgram p;
        configure(p, {QStringLiteral("http://a/"), QStringLiteral("http://b/")});
        // Only b gets a result. The fake fetcher has none for a, and the round counts that as a
        // failure.
        p.fakeHttp->results.insert(QStringLiteral("http://b/"), {true, QStringLiteral("b"), {}});
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();

        main.monitor().checkRound();
        QCOMPARE(p.mon(QStringLiteral("LFail1")), QStringLiteral("None"));

        p.clock->advance(100);
        const QString later = QStringLiteral("14/03/2026 10:01:40");
        main.monitor().checkRound();
        // The second failure keeps the start of the outage and moves only the last failure and
        // last check. The sentence names the later time but counts from the start: 100 seconds, 1
        // minute and 40 seconds.
        QCOMPARE(p.mon(QStringLiteral("DownSince0")), kNow);
        QCOMPARE(p.mon(QStringLiteral("LFail0")), later);
        QCOMPARE(p.mon(QStringLiteral("Lcheck0")), later);
        QCOMPARE(p.sayThis(), sentence(QStringLiteral("Server 0"), later, QStringLiteral("1"),
                                       QStringLiteral("40")));
        // Each failed check adds a line: two rounds with a down and b up make two.
        QCOMPARE(p.logLines().size(), 2);

        p.fakeHttp->results.insert(QStringLiteral("http://a/"), {true, QStringLiteral("a"), {}});
        p.clock->advance(50);
        main.monitor().checkRound();
        QCOMPARE(p.mon(QStringLiteral("DownSince0")), QString());
        // Recovery clears the outage start but keeps the time of the last failure; it does not go
        // back to "None".
        QCOMPARE(p.mon(QStringLiteral("LFail0")), later);
        QCOMPARE(p.mon(QStringLiteral("Lcheck0")), QStringLiteral("14/03/2026 10:02:30"));
        // The label stays red and the alarm runs on until Reset Alarms.
        QCOMPARE(Background(serverLabel(main, 0)), kFailedRed);
        QVERIFY(alarmPause(main).isActive());
        QCOMPARE(p.logLines().size(), 2);
    }

    void failureWhileARebootIsPending() {
        TestProgram p;
        configure(p, {QStringLiteral("http://a/")});
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();
        // The alarm is started by hand, so that finding it stopped below proves the round stopped
        // it and did not merely fail to start it.
        alarmPause(main).start();
        p->state().blnRebootPending[0] = true;
        main.monitor().checkRound();
        QCOMPARE(
            p.logLines(),
            QStringList(u'[' + kNow + QStringLiteral("]Failed test for http://a/[REBOOTING]")));
        QVERIFY(!alarmPause(main).isActive());
        QCOMPARE(Background(serverLabel(main, 0)), kFailedRed);
        QCOMPARE(p.mon(QStringLiteral("DownSince0")), kNow);
        QVERIFY(!p.sayThis().isEmpty());
        // A failed check leaves the pending flag set, since the server may still be rebooting; the
        // successful round below is what clears it.
        QVERIFY(p->state().blnRebootPending[0]);

        p.fakeHttp->results.insert(QStringLiteral("http://a/"), {true, QStringLiteral("a"), {}});
        main.monitor().checkRound();
        QVERIFY(!p->state().blnRebootPending[0]);
    }

    // A down-since text that is not a time is damaged: the failure starts the outage anew,
    // so the warning counts from now rather than never counting at all.
    void damagedOutageStartIsReplaced() {
        TestProgram p;
        configure(p, {QStringLiteral("http://a/")});
        p.setMon(QStringLiteral("DownSince0"), QStringLiteral("garbage"));
        QVERIFY(p->startUp());
        p->mainWindow().monitor().checkRound();
        // The first round has to repair the stored start, or the second could not arrive at 1
        // minute and 40 seconds.
        QCOMPARE(p.mon(QStringLiteral("DownSince0")), kNow);
        p.clock->advance(100);
        p->mainWindow().monitor().checkRound();
        QCOMPARE(p.sayThis(),
                 sentence(QStringLiteral("Server 0"), QStringLiteral("14/03/2026 10:01:40"),
                          QStringLiteral("1"), QStringLiteral("40")));
    }

    // The clock's milliseconds do not count: an outage start 5 seconds ahead of a clock that
    // was set back reads as -5 seconds, not -4.
    void warningCountsWholeSeconds() {
        TestProgram p;
        configure(p, {QStringLiteral("http://a/")});
        p.setMon(QStringLiteral("DownSince0"), QStringLiteral("14/03/2026 10:00:05"));
        // The exact difference is -4.3 seconds, which would be cut to -4. Dropping the 700
        // milliseconds first gives 10:00:00 against 10:00:05, hence -5.
        p.clock->set(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0, 700)));
        QVERIFY(p->startUp());
        p->mainWindow().monitor().checkRound();
        QCOMPARE(p.sayThis(), sentence(QStringLiteral("Server 0"), kNow, QStringLiteral("0"),
                                       QStringLiteral("-5")));
    }

    // A count is taken as its leading number minus one, to the nearest whole number, ties
    // to even: "3.5" checks three slots, "4.5" five.
    void fractionalCountsCheckTheRoundedRange_data() {
        // The rounded value is the last slot checked, counting from 0. "3.5" gives 2.5, rounded to
        // 2, so slots 0 to 2; "4.5" gives 3.5, rounded to 4, so slots 0 to 4. "0.5" gives -0.5,
        // rounded to 0, which still checks slot 0, while "0.4" gives -0.6, rounded to -1, and
        // checks nothing.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("checked");
        QTest::newRow("3.5") << "3.5" << 3;
        QTest::newRow("4.5") << "4.5" << 5;
        QTest::newRow("1.4") << "1.4" << 1;
        QTest::newRow("0.5") << "0.5" << 1;
        QTest::newRow("0.4") << "0.4" << 0;
    }
    void fractionalCountsCheckTheRoundedRange() {
        QFETCH(QString, stored);
        QFETCH(int, checked);
        TestProgram p;
        // Six entries are more than the largest expected count, so the number of fetches is
        // limited by the stored count and not by a lack of URLs.
        configure(p, {QStringLiteral("http://a/"), QStringLiteral("http://b/"),
                      QStringLiteral("http://c/"), QStringLiteral("http://d/"),
                      QStringLiteral("http://e/"), QStringLiteral("http://f/")});
        p.setMon(QStringLiteral("NoOfServers"), stored);
        QVERIFY(p->startUp());
        p->mainWindow().monitor().checkRound();
        QCOMPARE(p.fakeHttp->requested.size(), checked);
    }

    // An entry edited while its fetch waits keeps its stored state: the outcome belongs to
    // the URL that was fetched, which the slot no longer holds.
    void editDuringAFetchLeavesTheSlotAlone() {
        LocalHttpServer server;
        server.route(QStringLiteral("/a"), {200, "a", false});
        TestProgram p(RealHttpFetcher());
        configure(p, {server.url(QStringLiteral("/a"))});
        // Runs when the request reaches the server, before the round has its answer, and so
        // changes the entry in the middle of the fetch.
        server.onRequest = [&p](const QString&) {
            p.setMon(QStringLiteral("URL0"), QStringLiteral("http://127.0.0.1:9/other"));
        };
        QVERIFY(p->startUp());
        p->mainWindow().monitor().checkRound();
        // Proves that the fetch took place; without it the empty values below could also come from
        // a round that did nothing.
        QCOMPARE(server.requests(), 1);
        for (const char* key : {"Lcheck0", "LFail0", "DownSince0"}) {
            QVERIFY2(p.mon(QString::fromLatin1(key)).isEmpty(), key);
        }
    }

    void speechSwitchedOff() {
        TestProgram p;
        configure(p, {QStringLiteral("http://a/")});
        QVERIFY(p->startUp());
        // Only the sentence depends on this menu item: the failure is still logged.
        Child<QAction>(p->popups(), QStringLiteral("mnuSpeak")).setChecked(false);
        p->mainWindow().monitor().checkRound();
        QCOMPARE(p.logLines().size(), 1);
        QCOMPARE(p.sayThis(), QString());
    }

    // The first round runs with no count stored by the test, the second with "0". The list of
    // requests grows over both, so one comparison at the end covers them.
    void noServersNoFetches() {
        TestProgram p;
        QVERIFY(p->startUp());
        p->mainWindow().monitor().checkRound();
        p.setMon(QStringLiteral("NoOfServers"), QStringLiteral("0"));
        p->mainWindow().monitor().checkRound();
        QCOMPARE(p.fakeHttp->requested, QStringList());
    }

    // A removal made while a fetch waits shortens the round: the vacated slot is not
    // checked and keeps the empty values the removal wrote.
    void removalDuringAFetch() {
        LocalHttpServer server;
        server.route(QStringLiteral("/a"), {200, "a", false});
        server.route(QStringLiteral("/b"), {200, "b", false});
        TestProgram p(RealHttpFetcher());
        configure(p, {server.url(QStringLiteral("/a")), server.url(QStringLiteral("/b"))});
        server.onRequest = [&p](const QString&) {
            // The count drops while slot 0 is being fetched. A round that had read it once at the
            // start would go on to slot 1.
            p.setMon(QStringLiteral("NoOfServers"), QStringLiteral("1"));
            for (const char* field : {"DownSince", "IP", "Lcheck", "LFail", "MName", "URL"}) {
                p.setMon(QString::fromLatin1(field) + u'1', QString());
            }
        };
        QVERIFY(p->startUp());
        p->mainWindow().monitor().checkRound();
        QCOMPARE(server.requests(), 1);
        // Slot 0 still holds the URL that was fetched, so its outcome is stored in spite of the
        // removal.
        QCOMPARE(p.mon(QStringLiteral("Lcheck0")), kNow);
        for (const char* key : {"Lcheck1", "LFail1", "DownSince1"}) {
            QVERIFY2(p.mon(QString::fromLatin1(key)).isEmpty(), key);
        }
    }

    // A tick that comes while a round waits on a fetch does not start a second round.
    void tickDuringARoundIsSkipped() {
        LocalHttpServer server;
        server.route(QStringLiteral("/a"), {200, "a", false});
        TestProgram p(RealHttpFetcher());
        configure(p, {server.url(QStringLiteral("/a"))});
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();
        bool runningInside = false;
        // The state is kept in a variable and checked after the round, because a failing QVERIFY
        // in here would only leave the lambda. The tick is fired from inside the waiting round; a
        // second round would show as a second request.
        server.onRequest = [&](const QString&) {
            runningInside = main.monitor().roundRunning();
            FireTimer(Timer(main.monitor(), QStringLiteral("tmrMon")));
        };
        main.monitor().checkRound();
        QVERIFY(runningInside);
        QCOMPARE(server.requests(), 1);
        // The running mark must be gone after the round, or later ticks would be skipped too.
        QVERIFY(!main.monitor().roundRunning());
    }
};

QTEST_MAIN(WebCycleTest)
#include "tst_webcycle.moc"
