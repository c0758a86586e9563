#include "app/Program.h"
#include "core/EntryKeys.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/SimulatedTimers.h"
#include "support/TestProgram.h"
#include "ui/TrayFlasher.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kUrl = QStringLiteral("http://127.0.0.1:9/status");

// One configured web server whose checks fail until told otherwise, and the web alarm's
// three timers run in simulated seconds. Time 0 is the moment of the first failure.
class AlarmRig final {
public:
    AlarmRig() : main(program->mainWindow()) {
        program.setMon(MonKey::NoOfServers, QStringLiteral("1"));
        program.setMon(SlotKey(ServerField::URL, 0), kUrl);
        program.setMon(SlotKey(ServerField::MName, 0), QStringLiteral("Web"));
        main.Load();
        for (int index = 0; index < 3; ++index) {
            timers.add(Timer(main.monitor(), QStringLiteral("tmrAlert") + QString::number(index)),
                       [this, index] { main.monitor().alarm().onTimer(index); });
        }
    }

    void check() {
        main.monitor().checkRound();
        timers.sync();
    }
    void serverAnswers() {
        program.fakeHttp->results.insert(kUrl, FetchResult{true, QStringLiteral("up"), {}});
    }
    void resetAlarms() {
        QTest::mouseClick(Label(main, QStringLiteral("Image2")), Qt::LeftButton);
        timers.sync();
    }

    // Runs second by second up to `second`, noting the seconds in which a beep sounded and
    // the picture the tray shows after each second.
    void runTo(int second) {
        while (timers.now() < second * 1000LL) {
            const int before = program.beeper->beeps;
            timers.advance(1000);
            const int at = static_cast<int>(timers.now() / 1000);
            if (program.beeper->beeps != before) {
                beepSeconds.append(at);
            }
            pictures.append(program.tray->trayicon());
        }
    }
    QList<int> beepsBetween(int from, int to) const {
        QList<int> result;
        for (int at : beepSeconds) {
            if (at >= from && at <= to) {
                result.append(at);
            }
        }
        return result;
    }

    TestProgram program;
    frmMain& main;
    SimulatedTimers timers;
    QList<int> beepSeconds;
    QList<const QIcon*> pictures; // after each second, from second 1
};

QList<int> burst(int first, int count = 5) {
    QList<int> seconds;
    for (int i = 0; i < count; ++i) {
        seconds.append(first + i);
    }
    return seconds;
}

} // namespace

class WebAlarmTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { rig = std::make_unique<AlarmRig>(); }
    void cleanup() { rig.reset(); }

    // The alarm's rhythm: a ten-second pause, five beeps a second apart, and again every
    // fifteen seconds, with the icon flashing every second from the first beep on. A server
    // that answers again does not stop it.
    void burstsOfFiveEveryFifteenSecondsAfterTheFirstFailure() {
        rig->check();
        QVERIFY(Timer(rig->main.monitor(), QStringLiteral("tmrAlert0")).isActive());
        rig->runTo(20);
        rig->serverAnswers();
        rig->check();
        rig->runTo(60);

        QCOMPARE(rig->beepSeconds, burst(11) + burst(26) + burst(41) + burst(56));
        for (int second = 1; second <= 60; ++second) {
            const QIcon* expected = second < 11              ? rig->pictures.first()
                                    : (second - 11) % 2 == 0 ? &rig->main.imgIcon()[0]
                                                             : &rig->main.imgIcon()[1];
            QCOMPARE(rig->pictures[second - 1], expected);
        }
        QVERIFY(rig->pictures.first() != &rig->main.imgIcon()[0]);
        QVERIFY(Timer(rig->main.monitor(), QStringLiteral("tmrAlert2")).isActive());
    }

    // A failure in the middle of a burst starts a new pause at once; the burst finishes and
    // the next one follows that pause, not the fifth beep.
    void failureWhileSoundingOverlapsPauseAndBurst() {
        rig->check();
        rig->runTo(12);
        rig->check();
        rig->runTo(40);
        QCOMPARE(rig->beepSeconds, burst(11) + burst(23) + burst(38, 3));
    }

    // A failure while the server's reboot is pending disables the pause timer but leaves a
    // burst under way alone; its fifth beep schedules the next burst as usual.
    void failureWhileRebootPending_data() {
        QTest::addColumn<int>("failsAgainAt");
        QTest::addColumn<QList<int>>("beeps");
        QTest::newRow("in the pause: the alarm never sounds") << 5 << QList<int>{};
        QTest::newRow("during a burst: the alarm goes on")
            << 12 << burst(11) + burst(26) + burst(41);
    }
    void failureWhileRebootPending() {
        QFETCH(int, failsAgainAt);
        QFETCH(QList<int>, beeps);
        rig->check();
        rig->runTo(failsAgainAt);
        (*rig->program).state().blnRebootPending[0] = true;
        rig->check();
        QVERIFY(!Timer(rig->main.monitor(), QStringLiteral("tmrAlert0")).isActive());
        rig->runTo(45);
        QCOMPARE(rig->beepSeconds, beeps);
        QVERIFY(rig->program.logLines().last().endsWith(kUrl + QStringLiteral("[REBOOTING]")));
    }

    // Reset after the third beep of a burst keeps the beep count, so the next alarm's first
    // burst has only two beeps; the bursts after it have five.
    void resetMidBurstLeavesTheBeepCount() {
        rig->check();
        rig->runTo(13);
        rig->resetAlarms();
        QCOMPARE(rig->main.monitor().alarm().beepCount(), qint16(3));
        for (int index = 0; index < 3; ++index) {
            QVERIFY(!rig->main.monitor().alarm().timer(index).isActive());
        }
        QCOMPARE(rig->program.tray->trayicon(), &rig->main.imgIcon()[0]);

        rig->runTo(40);
        QCOMPARE(rig->beepsBetween(14, 40), QList<int>{});
        rig->check();
        rig->runTo(70);
        QCOMPARE(rig->beepsBetween(41, 70), burst(51, 2) + burst(63));
    }

    // The beep tick yields before it beeps: a Reset Alarms click waiting in the queue then runs
    // inside the tick. The alarm stays silent, also when that tick was to be the burst's fifth
    // beep, which would otherwise schedule the next burst; the beep is not sounded.
    void resetHandledInTheBeepTickSilences_data() {
        QTest::addColumn<int>("beepsBefore");
        QTest::newRow("before the first beep") << 0;
        QTest::newRow("before the fifth beep") << 4;
    }
    void resetHandledInTheBeepTickSilences() {
        QFETCH(int, beepsBefore);
        rig->check();
        rig->runTo(10 + beepsBefore);
        QLabel* reset = Label(rig->main, QStringLiteral("Image2"));
        QMetaObject::invokeMethod(
            reset, [reset] { QTest::mouseClick(reset, Qt::LeftButton); }, Qt::QueuedConnection);
        rig->runTo(60);

        QCOMPARE(rig->beepSeconds, burst(11, beepsBefore));
        QCOMPARE(rig->main.monitor().alarm().beepCount(), qint16(beepsBefore));
        QVERIFY(!rig->main.monitor().alarm().sounding());
        for (int index = 0; index < 3; ++index) {
            QVERIFY(!rig->main.monitor().alarm().timer(index).isActive());
        }
    }

    // Reset turns every label of both grids black, even for entries still down, and leaves
    // the stored outage, the log and the speech request alone. Reaching the gateway alarm
    // loads the gateway window, without showing it.
    void resetBlackensEveryLabelAndLoadsTheGatewayWindow() {
        rig->check();
        rig->runTo(12);
        QCOMPARE(Background(*ServerLabel(rig->main, 0)), kFailedRed);
        const QString downSince = rig->program.mon(SlotKey(ServerField::DownSince, 0));
        const QStringList log = rig->program.logLines();
        const QString said = rig->program.sayThis();
        QVERIFY(!(*rig->program).gateWayLoaded());

        rig->resetAlarms();

        QVERIFY((*rig->program).gateWayLoaded());
        FrmGateWay& gateway = (*rig->program).gateWayWindow();
        QVERIFY(!gateway.isVisible());
        for (int slot = 0; slot < 8; ++slot) {
            QCOMPARE(Background(*ServerLabel(rig->main, slot)), kLabelBlack);
            QCOMPARE(Background(*GatewayLabel(gateway, slot)), kLabelBlack);
        }
        QCOMPARE(rig->program.mon(SlotKey(ServerField::DownSince, 0)), downSince);
        QCOMPARE(rig->program.logLines(), log);
        QCOMPARE(rig->program.sayThis(), said);

        // Still down: the next failed check turns it red and starts the alarm again.
        rig->check();
        QCOMPARE(Background(*ServerLabel(rig->main, 0)), kFailedRed);
        QVERIFY(Timer(rig->main.monitor(), QStringLiteral("tmrAlert0")).isActive());
    }

    // The gateway alarm is silenced by the main window's button too.
    void resetSilencesTheGatewayAlarm() {
        FrmGateWay& gateway = (*rig->program).gateWayWindow();
        for (int index = 0; index < 3; ++index) {
            gateway.monitor().alarm().timer(index).start();
        }
        SetBackground(*GatewayLabel(gateway, 3), kFailedRed);
        rig->resetAlarms();
        for (int index = 0; index < 3; ++index) {
            QVERIFY(!gateway.monitor().alarm().timer(index).isActive());
        }
        QCOMPARE(Background(*GatewayLabel(gateway, 3)), kLabelBlack);
    }

    // With the web and the gateway alarm flashing at once, the icon still alternates once a
    // second: two flash timers switching the one icon in the same second would cancel out.
    void bothAlarmsFlashTheIconOnceASecond() {
        FrmGateWay& gateway = (*rig->program).gateWayWindow();
        Alarm& gatewayAlarm = gateway.monitor().alarm();
        for (int index = 0; index < 3; ++index) {
            rig->timers.add(gatewayAlarm.timer(index),
                            [&gatewayAlarm, index] { gatewayAlarm.onTimer(index); });
        }
        rig->check();
        gatewayAlarm.request();
        rig->timers.sync();
        rig->runTo(40);
        QVERIFY(gatewayAlarm.timer(Alarm::kFlash).isActive());
        for (int second = 12; second <= 40; ++second) {
            QVERIFY2(rig->pictures[second - 1] != rig->pictures[second - 2],
                     qPrintable(QStringLiteral("second %1").arg(second)));
        }
    }

    // A flash tick of one alarm shortly after the other alarm switched the icon is left out;
    // one alarm alone switches it at every tick.
    void flashTicksCloseToTheOtherAlarmsAreLeftOut() {
        TestProgram program;
        const std::array<QIcon, 2> pictures{QIcon(), QIcon()};
        qint64 now = 0;
        TrayFlasher flasher(*program.tray, pictures, [&now] { return now; });
        program.tray->setTrayicon(&pictures[0]);
        flasher.flash(TrayFlasher::WebAlarm);
        QCOMPARE(program.tray->trayicon(), &pictures[1]);
        now = 300;
        flasher.flash(TrayFlasher::GatewayAlarm);
        QCOMPARE(program.tray->trayicon(), &pictures[1]);
        now = 1000;
        flasher.flash(TrayFlasher::WebAlarm);
        QCOMPARE(program.tray->trayicon(), &pictures[0]);
        now = 1100;
        flasher.flash(TrayFlasher::WebAlarm);
        QCOMPARE(program.tray->trayicon(), &pictures[1]);
        now = 2050;
        flasher.flash(TrayFlasher::GatewayAlarm);
        QCOMPARE(program.tray->trayicon(), &pictures[0]);
    }

private:
    std::unique_ptr<AlarmRig> rig;
};

QTEST_MAIN(WebAlarmTest)
#include "tst_webalarm.moc"
