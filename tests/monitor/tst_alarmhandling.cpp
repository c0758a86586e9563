#include "core/EntryKeys.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"
#include "support/MonitorRig.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace tarvik;
using namespace tarvik::test;

// Acknowledged failures and paused checks, in the monitors alone.
class AlarmHandlingTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        rig = std::make_unique<MonitorRig>();
        rig->setMon(MonKey::NoOfServers, QStringLiteral("2"));
        for (const int slot : {0, 1}) {
            const QString n = QString::number(slot + 1);
            rig->setMon(SlotKey(ServerField::MName, slot), QStringLiteral("Web") + n);
            rig->setMon(SlotKey(ServerField::URL, slot), QStringLiteral("http://web") + n);
        }
    }
    void cleanup() { rig.reset(); }

    void serverAnswers(int slot, bool answers) {
        const QString url = QStringLiteral("http://web%1").arg(slot + 1);
        if (answers) {
            rig->http.results.insert(url, {true, QStringLiteral("ok"), {}});
        } else {
            rig->http.results.remove(url);
        }
    }

    // Two servers down: acknowledging one leaves the alarm to the other; acknowledging both
    // silences it. Their failures go on being checked, stored and logged, but are neither
    // spoken nor notified, and no longer ask for the alarm.
    void acknowledgedFailureKeepsNoAlarmGoing() {
        WebMonitor monitor(rig->services());
        AlarmHandling& handling = monitor.handling();
        monitor.checkRound();
        QVERIFY(monitor.alarm().sounding());
        QVERIFY(!handling.acknowledge(0, QStringLiteral("   ")));

        QVERIFY(handling.acknowledge(0, QStringLiteral("router\nswap")));
        QVERIFY(monitor.alarm().sounding());
        QCOMPARE(rig->mon(QStringLiteral("AckReason0")), QStringLiteral("router swap"));
        QCOMPARE(rig->mon(QStringLiteral("AckSince0")), QStringLiteral("14/03/2026 10:00:00"));
        QVERIFY(rig->logLines().last().endsWith(QStringLiteral("Acknowledged Web1: router swap")));
        QVERIFY(handling.acknowledge(1, QStringLiteral("disk")));
        QVERIFY(!monitor.alarm().sounding());

        const QString said = rig->sayThis();
        const qsizetype notices = rig->notifier.shown.size();
        const qsizetype lines = rig->logLines().size();
        rig->clock.advance(50);
        monitor.checkRound();
        QVERIFY(!monitor.alarm().sounding());
        QCOMPARE(rig->sayThis(), said);
        QCOMPARE(rig->notifier.shown.size(), notices);
        QCOMPARE(rig->logLines().size(), lines + 2);
        QCOMPARE(rig->mon(QStringLiteral("LFail0")), QStringLiteral("14/03/2026 10:00:50"));
    }

    // The acknowledgement ends when the server answers; its next failure alarms as before.
    void acknowledgementEndsOnRecovery() {
        WebMonitor monitor(rig->services());
        serverAnswers(1, true);
        QSignalSpy changed(&monitor.handling(), &AlarmHandling::handlingChanged);
        monitor.checkRound();
        QVERIFY(monitor.handling().acknowledge(0, QStringLiteral("known")));
        QVERIFY(!monitor.alarm().sounding());

        serverAnswers(0, true);
        monitor.checkRound();
        QVERIFY(!monitor.handling().acknowledged(0));
        QCOMPARE(rig->mon(QStringLiteral("AckReason0")), QString());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!monitor.alarm().sounding());

        serverAnswers(0, false);
        monitor.checkRound();
        QVERIFY(monitor.alarm().sounding());
    }

    // A removal moves what the later entries asked of the alarm with them: acknowledging the
    // entry that moved down releases it.
    void removalMovesTheAlarmRequests() {
        Alarm alarm(rig->beeper, QStringLiteral("tmrTest"));
        alarm.request(1);
        alarm.request(3);
        alarm.entryRemoved(1);
        QVERIFY(alarm.sounding());
        alarm.release(3);
        QVERIFY(alarm.sounding());
        alarm.release(2);
        QVERIFY(!alarm.sounding());
    }

    // Only a failing entry can be acknowledged; a recovered one keeps the alarm going until it
    // is reset, as ever.
    void onlyFailingEntriesAreAcknowledged() {
        WebMonitor monitor(rig->services());
        serverAnswers(1, true);
        QVERIFY(!monitor.handling().acknowledge(1, QStringLiteral("why")));
        monitor.checkRound();
        serverAnswers(0, true);
        monitor.checkRound();
        QVERIFY(!monitor.handling().failing(0));
        QVERIFY(!monitor.handling().acknowledge(0, QStringLiteral("late")));
        QVERIFY(monitor.alarm().sounding());
    }

    // A failure in quiet hours is checked, stored and logged but raises nothing; when the
    // window ends with the server still down, the alarm, the warning and the notification
    // come then. One that answered again meanwhile raises nothing at the end.
    void quietHoursHoldTheAlarmUntilTheyEnd() {
        rig->setMon(MonKey::QuietHours, QStringLiteral("Sat 09:00-10:30"));
        rig->setMon(SlotKey(ServerField::QuietHours, 1), QStringLiteral("Sat 09:30-10:40"));
        WebMonitor monitor(rig->services());
        const QString said = rig->sayThis();
        monitor.checkRound();
        QVERIFY(!monitor.alarm().sounding());
        QCOMPARE(rig->sayThis(), said);
        QVERIFY(rig->notifier.shown.isEmpty());
        QCOMPARE(rig->logLines().size(), 2);
        QCOMPARE(rig->mon(QStringLiteral("DownSince0")), QStringLiteral("14/03/2026 10:00:00"));
        auto& timer = *monitor.handling().findChild<QTimer*>(QStringLiteral("tmrQuietEnd"));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 30 * 60 * 1000);

        // Web2 answers before its own window ends: nothing is left to raise for it.
        serverAnswers(1, true);
        rig->clock.advance(20 * 60);
        monitor.checkRound();
        rig->clock.advance(10 * 60);
        monitor.handling().quietHoursCheck();
        QVERIFY(monitor.alarm().sounding());
        QVERIFY(rig->sayThis().startsWith(
            QStringLiteral("Warning! Critical service failure for Web1")));
        QCOMPARE(rig->notifier.shown.size(), 1);
        QVERIFY(!timer.isActive());
        monitor.alarm().release(0);
        QVERIFY(!monitor.alarm().sounding());

        // Outside the window a failure alarms at once, as ever.
        monitor.checkRound();
        QVERIFY(monitor.alarm().sounding());
    }

    // A schedule that does not parse is said once in the log and ignored.
    void badQuietHoursAreSaidOnceAndIgnored() {
        rig->setMon(MonKey::QuietHours, QStringLiteral("Mo 02:00-03:00"));
        WebMonitor monitor(rig->services());
        monitor.checkRound();
        monitor.checkRound();
        QVERIFY(monitor.alarm().sounding());
        QStringList told;
        for (const QString& line : rig->logLines()) {
            if (line.contains(QStringLiteral("QuietHours"))) {
                told << line;
            }
        }
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("unknown weekday")), qPrintable(told[0]));
    }

    // A paused server is not fetched and nothing of it is stored until it is resumed; pausing
    // a failing one lets go of the alarm. The key goes back to empty on resume.
    void pausedServerIsNotChecked() {
        WebMonitor monitor(rig->services());
        serverAnswers(1, true);
        monitor.checkRound();
        QVERIFY(monitor.alarm().sounding());
        monitor.handling().setPaused(0, true);
        QVERIFY(!monitor.alarm().sounding());
        QCOMPARE(rig->mon(QStringLiteral("Paused0")), QStringLiteral("1"));
        QVERIFY(rig->logLines().last().endsWith(QStringLiteral("Paused checks of Web1")));

        rig->http.requested.clear();
        QSignalSpy rounds(&monitor, &WebMonitor::roundChecked);
        rig->clock.advance(50);
        monitor.checkRound();
        QCOMPARE(rig->http.requested, QStringList{QStringLiteral("http://web2")});
        QCOMPARE(rounds.at(0).at(0).value<CheckRound>().size(), std::size_t{1});
        QCOMPARE(rig->mon(QStringLiteral("Lcheck0")), QStringLiteral("14/03/2026 10:00:00"));

        monitor.handling().setPaused(0, false);
        QCOMPARE(rig->mon(QStringLiteral("Paused0")), QString());
        QVERIFY(rig->logLines().last().endsWith(QStringLiteral("Resumed checks of Web1")));
        monitor.checkRound();
        QVERIFY(monitor.alarm().sounding());
    }

    // A paused gateway is sent no probe and not evaluated; an acknowledged one does not sound
    // the gateway alarm.
    void gatewaysPauseAndAcknowledgeAlike() {
        QUdpSocket peers[2];
        for (int slot = 0; slot < 2; ++slot) {
            QVERIFY(peers[slot].bind(QHostAddress::LocalHost, 0));
            rig->setMon(SlotKey(GatewayField::GateWayName, slot),
                        QStringLiteral("Gate%1").arg(slot));
            rig->setMon(SlotKey(GatewayField::GateWayIP, slot), QStringLiteral("127.0.0.1"));
            rig->setMon(SlotKey(GatewayField::GateWayPort, slot),
                        QString::number(peers[slot].localPort()));
        }
        rig->setMon(MonKey::NoOfGateWays, QStringLiteral("2"));
        rig->state.intGateCount = 2;
        GatewayMonitor monitor(rig->services());
        QSignalSpy failed(&monitor, &GatewayMonitor::slotFailed);
        monitor.start();
        monitor.endGracePeriod();
        monitor.handling().setPaused(1, true);
        monitor.sendRound();
        QTRY_VERIFY(peers[0].hasPendingDatagrams());
        QTest::qWait(100);
        QVERIFY(!peers[1].hasPendingDatagrams());
        monitor.evaluate();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 0);
        QCOMPARE(rig->mon(QStringLiteral("GateDownSince1")), QString());
        QVERIFY(monitor.alarm().sounding());

        QVERIFY(monitor.handling().acknowledge(0, QStringLiteral("planned")));
        QCOMPARE(rig->mon(QStringLiteral("GateAckReason0")), QStringLiteral("planned"));
        QVERIFY(!monitor.alarm().sounding());
        monitor.sendRound();
        monitor.evaluate();
        QCOMPARE(failed.count(), 2);
        QVERIFY(!monitor.alarm().sounding());
        QCOMPARE(monitor.evaluation().speakCount(), qint16{1});
        monitor.stop();
    }

private:
    std::unique_ptr<MonitorRig> rig;
};

QTEST_GUILESS_MAIN(AlarmHandlingTest)
#include "tst_alarmhandling.moc"
