/*
 * Drives a web monitor round by round against a rig that stands in for its HTTP, clock, settings,
 * log, speech, notifier and beeper, and checks what each round leaves in them. The usual path is
 * settings and canned HTTP results into the rig, a monitor built on its services, then direct
 * calls to `checkRound`, whose effects are read as soon as it returns. The clock moves only when a
 * test advances it, so stored times can be compared exactly. What must outlive a monitor is tested
 * through the settings store, which a second monitor on the same rig reads back.
 */
#include "core/EntryKeys.h"
#include "core/NumberSetting.h"
#include "monitor/WebMonitor.h"
#include "support/Child.h"
#include "support/FileReplacements.h"
#include "support/MonitorRig.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

// The web monitor on its own: no window exists in this test program, which links the
// monitoring library alone.
class WebMonitorTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so settings,
    // log and clock never carry over from one to the next.
    void init() {
        rig = std::make_unique<MonitorRig>();
        rig->setMon(MonKey::NoOfServers, QStringLiteral("2"));
        for (const int slot : {0, 1}) {
            const QString n = QString::number(slot + 1);
            rig->setMon(SlotKey(ServerField::MName, slot), QStringLiteral("Web") + n);
            rig->setMon(SlotKey(ServerField::URL, slot), QStringLiteral("http://web") + n);
        }
        // Only web1 gets a result. A URL absent from `results` fails as unknown, so in every test
        // that keeps these defaults web2 is the server that is down.
        rig->http.results.insert(QStringLiteral("http://web1"), {true, QStringLiteral("ok"), {}});
    }
    // A test's monitor is a local of the test function, so it is gone before the rig whose
    // services it was given.
    void cleanup() { rig.reset(); }

    // One round: the answering server is stored up, the silent one failed, logged, spoken
    // and alarmed, and the failure is reported by the signal alone.
    void roundStoresReportsAndAlarms() {
        WebMonitor monitor(rig->services());
        QSignalSpy failed(&monitor, &WebMonitor::slotFailed);
        QSignalSpy sounding(&monitor.alarm(), &Alarm::soundingChanged);
        monitor.start();
        QVERIFY(Timer(monitor, QStringLiteral("tmrMon")).isActive());
        // Created after `start`, so only replacements made from here on are counted. Without the
        // `watching` check, a watch that never began could be mistaken for a wrong number of
        // writes.
        FileReplacements replacements(rig->store.filePath(kApplication));
        QVERIFY(replacements.watching());
        monitor.checkRound();

        // What each check records, the failure's sentence included, is one replacement.
        QCOMPARE(replacements.count(), 2);
        // `start` has run as well, yet each URL appears once: starting arms `tmrMon` and fetches
        // nothing by itself.
        QCOMPARE(rig->http.requested, QStringList({"http://web1", "http://web2"}));
        QCOMPARE(failed.count(), 1);
        // The signal's first argument is the slot, so 1 means Web2.
        QCOMPARE(failed.at(0).at(0).toInt(), 1);
        QCOMPARE(rig->mon(QStringLiteral("LFail0")), QStringLiteral("None"));
        QCOMPARE(rig->mon(QStringLiteral("Lcheck0")), QStringLiteral("14/03/2026 10:00:00"));
        QCOMPARE(rig->mon(QStringLiteral("DownSince1")), QStringLiteral("14/03/2026 10:00:00"));
        QCOMPARE(rig->logLines().size(), 1);
        QVERIFY(rig->logLines().at(0).endsWith(QStringLiteral("Failed test for http://web2")));
        QVERIFY(rig->sayThis().startsWith(
            QStringLiteral("Warning! Critical service failure for Web2")));
        // The 0 in `tmrAlert0` is not the slot: the failed server here is slot 1.
        QVERIFY(Timer(monitor, QStringLiteral("tmrAlert0")).isActive());
        QVERIFY(monitor.alarm().sounding());

        monitor.stop();
        QVERIFY(!Timer(monitor, QStringLiteral("tmrMon")).isActive());
        QVERIFY(!Timer(monitor, QStringLiteral("tmrAlert0")).isActive());
        QVERIFY(!monitor.alarm().sounding());
        // One change to sounding from the failed check and one back from `stop`. The spy was
        // attached before `start`, so an extra change at any point would show here.
        QCOMPARE(sounding.count(), 2);
        QCOMPARE(sounding.at(0).at(0).toBool(), true);
        QCOMPARE(sounding.at(1).at(0).toBool(), false);
    }

    // A server whose reboot is pending is still recorded, but starts no new burst.
    void pendingRebootHoldsTheAlarmOff() {
        WebMonitor monitor(rig->services());
        // Indexed by slot, and set before the round because the check looks at it when the failure
        // is handled.
        rig->state.blnRebootPending[1] = true;
        monitor.checkRound();
        QVERIFY(rig->logLines().at(0).endsWith(
            QStringLiteral("Failed test for http://web2[REBOOTING]")));
        QVERIFY(!Timer(monitor, QStringLiteral("tmrAlert0")).isActive());
        // The round reads the flag without clearing it, and does not raise it for the server that
        // answered.
        QVERIFY(rig->state.blnRebootPending[1]);
        QVERIFY(!rig->state.blnRebootPending[0]);
    }

    // Each round reports what every stored check found: the entry as stored at that moment,
    // the fetch's time, and why a check failed.
    void roundReportsItsOutcomes() {
        rig->setMon(MonKey::NoOfServers, QStringLiteral("3"));
        rig->setMon(SlotKey(ServerField::MName, 2), QStringLiteral("Web3"));
        rig->setMon(SlotKey(ServerField::URL, 2), QStringLiteral("http://web3"));
        rig->http.results.insert(QStringLiteral("http://web1"),
                                 {true, QStringLiteral("ok"), {}, 200, 42});
        // The fetch itself succeeds, but with status 204 and no content. This separates "the fetch
        // worked" from "the server is up": the outcome must be down and still carry the 5 ms the
        // answer took.
        rig->http.results.insert(QStringLiteral("http://web3"), {true, {}, {}, 204, 5});
        WebMonitor monitor(rig->services());
        QSignalSpy rounds(&monitor, &WebMonitor::roundChecked);
        monitor.checkRound();

        QCOMPARE(rounds.count(), 1);
        const auto round = rounds.at(0).at(0).value<CheckRound>();
        // Checked before the loop below, which indexes slots 0 to 2 without looking at the size.
        QCOMPARE(round.size(), std::size_t(3));
        struct Expected {
            QString name, target;
            bool up;
            qint64 ms;
            QString reason;
        };
        // A response time of -1 means no answer came at all, as for web2. Web3 did answer, so it
        // keeps its time although it counts as down.
        const Expected expected[] = {
            {"Web1", "http://web1", true, 42, {}},
            {"Web2", "http://web2", false, -1, "unknown URL"},
            {"Web3", "http://web3", false, 5, "HTTP 204 with no content"},
        };
        for (int slot = 0; slot < 3; ++slot) {
            const CheckOutcome& o = round.at(std::size_t(slot));
            const Expected& e = expected[slot];
            QCOMPARE(o.kind, EntryKind::Server);
            QCOMPARE(o.slot, slot);
            QCOMPARE(o.name, e.name);
            QCOMPARE(o.target, e.target);
            QCOMPARE(o.up, e.up);
            QCOMPARE(o.responseMs, e.ms);
            QCOMPARE(o.reason, e.reason);
            // Exact equality works because the rig's clock stands still during the round.
            QCOMPARE(o.at, rig->clock.now());
        }
    }

    // With failures before alarm at 3, the first two failed checks in a row are stored as
    // checks and recorded, nothing more; the third is reported with its outage dated from the
    // first. A success, or another URL in the slot, starts the count again.
    void failuresBeforeAlarm() {
        rig->setMon(MonKey::ServerFailuresBeforeAlarm, QStringLiteral("3"));
        WebMonitor monitor(rig->services());
        QSignalSpy failed(&monitor, &WebMonitor::slotFailed);
        QSignalSpy rounds(&monitor, &WebMonitor::roundChecked);
        // The clock moves on after the check, so the checks fall at 10:00:00, 10:00:50, 10:01:40
        // and so on. The distinct times let the assertions tell which check a stored time came
        // from.
        auto round = [&] {
            monitor.checkRound();
            rig->clock.advance(50);
        };
        round();
        round();
        QCOMPARE(rounds.count(), 2);
        // The outcome tells the plain result of the check, down, even while the threshold still
        // holds the report back.
        QVERIFY(!rounds.at(1).at(0).value<CheckRound>().at(1).up);
        QCOMPARE(failed.count(), 0);
        QVERIFY(rig->logLines().isEmpty());
        QVERIFY(!monitor.alarm().sounding());
        QCOMPARE(rig->sayThis(), QString());
        QCOMPARE(rig->mon(QStringLiteral("DownSince1")), QString());
        // `LFail1` stays empty until a failure is reported, whereas `Lcheck1` follows each check
        // and already holds the second one's time.
        QCOMPARE(rig->mon(QStringLiteral("LFail1")), QString());
        QCOMPARE(rig->mon(QStringLiteral("Lcheck1")), QStringLiteral("14/03/2026 10:00:50"));

        // The third failure reaches the threshold. `DownSince1` goes back to the first check at
        // 10:00:00, while `LFail1` takes the time of this one, 10:01:40.
        round();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(rig->logLines().size(), 1);
        QVERIFY(monitor.alarm().sounding());
        QCOMPARE(rig->mon(QStringLiteral("DownSince1")), QStringLiteral("14/03/2026 10:00:00"));
        QCOMPARE(rig->mon(QStringLiteral("LFail1")), QStringLiteral("14/03/2026 10:01:40"));
        QVERIFY(rig->sayThis().startsWith(QStringLiteral("Warning!")));
        // Past the threshold each further failure is reported too; the count does not begin again
        // after a report.
        round();
        QCOMPARE(failed.count(), 2);

        // Up again, then down twice: not yet.
        rig->http.results.insert(QStringLiteral("http://web2"), {true, QStringLiteral("ok"), {}});
        // The success clears the outage and the count, so the two failures that follow make 2 of 3
        // and the signal count stays at 2.
        round();
        QCOMPARE(rig->mon(QStringLiteral("DownSince1")), QString());
        rig->http.results.remove(QStringLiteral("http://web2"));
        round();
        round();
        QCOMPARE(failed.count(), 2);
        // Another server in the slot has a count of its own.
        rig->setMon(SlotKey(ServerField::URL, 1), QStringLiteral("http://web2b"));
        // The count stood at 2 for the old URL. Had it been kept, this round would be the third
        // failure and be reported; instead it takes three rounds with the new URL. The monitor
        // also picks up the changed setting without a restart.
        round();
        round();
        QCOMPARE(failed.count(), 2);
        round();
        QCOMPARE(failed.count(), 3);
    }

    void failuresBeforeAlarmSetting_data() {
        QTest::addColumn<QString>("text");
        // The number read, or -1 where the text is refused.
        QTest::addColumn<int>("value");
        // No text is not an error: it gives the default of 1, which reports the first failure.
        QTest::newRow("absent") << QString() << 1;
        QTest::newRow("one") << QStringLiteral("1") << 1;
        QTest::newRow("blanks around") << QStringLiteral(" 2 ") << 2;
        QTest::newRow("the most") << QStringLiteral("99") << 99;
        QTest::newRow("zero") << QStringLiteral("0") << -1;
        QTest::newRow("negative") << QStringLiteral("-3") << -1;
        QTest::newRow("too many") << QStringLiteral("100") << -1;
        QTest::newRow("plus sign") << QStringLiteral("+2") << -1;
        QTest::newRow("fraction") << QStringLiteral("2.5") << -1;
        QTest::newRow("word") << QStringLiteral("three") << -1;
    }
    void failuresBeforeAlarmSetting() {
        QFETCH(QString, text);
        QFETCH(int, value);
        // -1 lies outside the accepted range of 1 to 99, so it cannot be confused with a value
        // that was read.
        QCOMPARE(Setting::ServerFailuresBeforeAlarm.read(text).value_or(-1), value);
    }

    // A value it cannot use is said once, in the log, and every failure is reported.
    void badFailuresBeforeAlarmIsSaidOnce() {
        rig->setMon(MonKey::ServerFailuresBeforeAlarm, QStringLiteral("-2"));
        WebMonitor monitor(rig->services());
        QSignalSpy failed(&monitor, &WebMonitor::slotFailed);
        monitor.checkRound();
        monitor.checkRound();
        // Two rounds and two reports: the unusable value acts as a threshold of 1.
        QCOMPARE(failed.count(), 2);
        // The failures of web2 are logged as well, so the lines about the setting have to be
        // picked out.
        const QStringList said =
            rig->logLines().filter(QStringLiteral("ServerFailuresBeforeAlarm"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].endsWith(QStringLiteral("The setting ServerFailuresBeforeAlarm=-2 is not "
                                                 "a whole number from 1 to 99, so every failure "
                                                 "is reported.")),
                 qPrintable(said[0]));
    }

    // An HTTPS server's certificate: its expiry is stored as local time, and from the day it
    // comes within the threshold it is warned of once a day, by log, speech and notification,
    // without the alarm. The warned day is stored, so a restart does not warn again that day.
    void certificateWarnedOnceADay() {
        // Leaves out web2, whose failure would sound the alarm and replace the spoken text this
        // test examines.
        rig->setMon(MonKey::NoOfServers, QStringLiteral("1"));
        const QString url = QStringLiteral("https://web1");
        rig->setMon(SlotKey(ServerField::URL, 0), url);
        // The extra 90 seconds show that days left are rounded down: 3 days and 90 seconds is
        // announced as 3 days. No threshold is set here, so the default of 14 applies.
        const QDateTime expires = rig->clock.now().addDays(3).addSecs(90);
        rig->http.results.insert(url, {true, QStringLiteral("ok"), {}, 200, 5, expires.toUTC()});
        // Builds a new monitor each time, so only what is in the settings can stop a second
        // warning. A failing QVERIFY in here leaves just the lambda, not the test.
        const auto round = [this] {
            WebMonitor monitor(rig->services());
            monitor.checkRound();
            QVERIFY(!monitor.alarm().sounding());
            QVERIFY(!Timer(monitor, QStringLiteral("tmrAlert0")).isActive());
        };
        const auto warnings = [this] { return rig->logLines().filter(QStringLiteral("Certif")); };

        round();
        QCOMPARE(rig->mon(QStringLiteral("CertExpires0")), QStringLiteral("17/03/2026 10:01:30"));
        QCOMPARE(rig->mon(QStringLiteral("CertWarned0")), QStringLiteral("14/03/2026"));
        QCOMPARE(warnings().size(), 1);
        QVERIFY2(
            warnings()[0].endsWith(QStringLiteral("Certificate of https://web1 expires in 3 days")),
            qPrintable(warnings()[0]));
        QCOMPARE(rig->sayThis(), QStringLiteral("The certificate of Web1 expires in 3 days."));
        QCOMPARE(rig->notifier.shown.size(), 1);
        QCOMPARE(rig->notifier.shown[0].entry, QStringLiteral("web 0"));
        QCOMPARE(rig->notifier.shown[0].title, QStringLiteral("Tarvik"));
        QCOMPARE(rig->notifier.shown[0].body,
                 QStringLiteral("The certificate of Web1 expires in 3 days."));
        QCOMPARE(rig->beeper.beeps, 0);

        // Later the same day, by a monitor started anew: nothing more is said.
        rig->clock.advance(13 * 3600);
        round();
        QCOMPARE(warnings().size(), 1);
        QCOMPARE(rig->sayThis(), QStringLiteral("The certificate of Web1 expires in 3 days."));
        QCOMPARE(rig->notifier.shown.size(), 1);

        // The next day it is said again, with the day less.
        rig->clock.advance(3600);
        // With notifications off the warning is still spoken and its day stored; only the
        // notifier's count stays at 1.
        rig->setMon(QStringLiteral("Notify"), QStringLiteral("off"));
        round();
        QCOMPARE(rig->mon(QStringLiteral("CertWarned0")), QStringLiteral("15/03/2026"));
        QCOMPARE(rig->sayThis(), QStringLiteral("The certificate of Web1 expires in 2 days."));
        QCOMPARE(rig->notifier.shown.size(), 1);
        QCOMPARE(rig->beeper.beeps, 0);
    }

    // Days left against the threshold setting; an empty sentence: no warning.
    void certificateWarningThreshold_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("badSetting");
        const qint64 day = 24 * 3600;
        // The threshold is inclusive: 14 whole days left against the default of 14 warns, 15 does
        // not.
        QTest::newRow("absent, 14 days")
            << QString() << 14 * day + 60 << "The certificate of Web1 expires in 14 days." << false;
        QTest::newRow("absent, 15 days") << QString() << 15 * day << QString() << false;
        QTest::newRow("30, 29 days")
            << "30" << 29 * day << "The certificate of Web1 expires in 29 days." << false;
        QTest::newRow("1, a day and a bit")
            << "1" << day + 3600 << "The certificate of Web1 expires in 1 day." << false;
        QTest::newRow("under a day")
            << "1" << qint64(3600) << "The certificate of Web1 expires in 0 days." << false;
        QTest::newRow("expired") << "1" << qint64(-60) << "The certificate of Web1 has expired."
                                 << false;
        // Zero switches the warnings off altogether, even for a certificate that has already
        // expired.
        QTest::newRow("0 is never") << "0" << qint64(-60) << QString() << false;
        QTest::newRow("bad: default")
            << "two weeks" << 10 * day << "The certificate of Web1 expires in 10 days." << true;
        // One above the limit of 3650, so the default of 14 is used and 20 days left is not warned
        // of. Taken at face value, 3651 would have warned.
        QTest::newRow("bad, too many") << "3651" << 20 * day << QString() << true;
    }
    void certificateWarningThreshold() {
        QFETCH(QString, setting);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, spoken);
        QFETCH(bool, badSetting);
        rig->setMon(MonKey::NoOfServers, QStringLiteral("1"));
        const QString url = QStringLiteral("https://web1");
        rig->setMon(SlotKey(ServerField::URL, 0), url);
        rig->setMon(MonKey::CertWarningDays, setting);
        rig->http.results.insert(
            url,
            {true, QStringLiteral("ok"), {}, 200, 5, rig->clock.now().addSecs(expiresIn).toUTC()});
        WebMonitor monitor(rig->services());
        monitor.checkRound();
        QCOMPARE(rig->sayThis(), spoken);
        // A later check reads the setting again, and says nothing more that day.
        monitor.checkRound();
        QCOMPARE(rig->notifier.shown.size(), spoken.isEmpty() ? 0 : 1);
        const QStringList said = rig->logLines().filter(QStringLiteral("CertWarningDays"));
        // Both checks met the bad value, but it is logged once.
        QCOMPARE(said.size(), badSetting ? 1 : 0);
        if (badSetting) {
            QVERIFY2(said[0].endsWith(QStringLiteral(" is not a whole number from 0 to 3650, so "
                                                     "certificates are warned of 14 days ahead.")),
                     qPrintable(said[0]));
        }
    }

    // Only an HTTPS address's answer stores an expiry; an answer without one clears it, and a
    // failed fetch leaves what is stored.
    void certificateExpiryKept_data() {
        QTest::addColumn<QString>("url");
        // `answered` is whether the fetch succeeds, `carriesOne` whether its result holds an
        // expiry.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("carriesOne");
        QTest::addColumn<QString>("stored");
        // Must be the same text the test stores before the check: it is how a row shows that the
        // old value was left alone.
        const QString earlier = QStringLiteral("01/01/2027 00:00:00");
        // Six days after the rig's clock, 14/03/2026 10:00:00, matching the expiry the test puts
        // in the result.
        const QString fresh = QStringLiteral("20/03/2026 10:00:00");
        QTest::newRow("https") << "https://web1" << true << true << fresh;
        // The scheme is recognised in any letter case.
        QTest::newRow("https in capitals") << "HTTPS://web1" << true << true << fresh;
        QTest::newRow("https, none carried") << "https://web1" << true << false << QString();
        // The configured address decides, not where the answer came from: the expiry carried is
        // ignored and the stored one cleared.
        QTest::newRow("http, redirected to https") << "http://web1" << true << true << QString();
        QTest::newRow("failed fetch") << "https://web1" << false << false << earlier;
    }
    void certificateExpiryKept() {
        QFETCH(QString, url);
        QFETCH(bool, answered);
        QFETCH(bool, carriesOne);
        QFETCH(QString, stored);
        rig->setMon(SlotKey(ServerField::URL, 0), url);
        rig->setMon(QStringLiteral("CertExpires0"), QStringLiteral("01/01/2027 00:00:00"));
        // Six days left is outside a threshold of 5, so no row may warn, and `CertWarned0` must
        // stay empty in all of them.
        rig->setMon(MonKey::CertWarningDays, QStringLiteral("5"));
        FetchResult result{answered, QStringLiteral("ok"), {}, 200, 5};
        if (carriesOne) {
            result.certificateExpires = rig->clock.now().addDays(6).toUTC();
        }
        rig->http.results.insert(url, result);
        WebMonitor monitor(rig->services());
        monitor.checkRound();
        QCOMPARE(rig->mon(QStringLiteral("CertExpires0")), stored);
        QCOMPARE(rig->mon(QStringLiteral("CertWarned0")), QString());
        QVERIFY(rig->logLines().filter(QStringLiteral("Certificate")).isEmpty());
    }

    // Plain HTTP servers leave no certificate key behind in the settings file.
    void plainHttpWritesNoCertificateKeys() {
        // Replaces the result from `init` with one that has a status and a time but no expiry.
        rig->http.results.insert(QStringLiteral("http://web1"),
                                 {true, QStringLiteral("ok"), {}, 200, 5});
        WebMonitor monitor(rig->services());
        monitor.checkRound();
        // Searches the file's text because reading a key back cannot tell a missing one from an
        // empty one: a null and an empty QString compare equal. "Cert" covers both `CertExpires`
        // and `CertWarned`.
        QVERIFY(!rig->settingsFileText().contains("Cert"));
    }

private:
    // Set by `init` and dropped by `cleanup`, so it is valid only while a test runs.
    std::unique_ptr<MonitorRig> rig;
};

// Runs the tests under a QCoreApplication, which is enough for the monitor's timers and needs no
// display.
QTEST_GUILESS_MAIN(WebMonitorTest)
#include "tst_webmonitor.moc"
