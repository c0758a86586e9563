#include "GatewayTestKit.h"
#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/platform/IniSettingsStore.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kDownSince0 = SlotKey(GatewayField::GateDownSince, 0);
const QString kFail0 = SlotKey(GatewayField::LGateFail, 0);

bool isRed(const QLabel* label) {
    return Background(*label) == kFailedRed;
}

QList<GatewaySetting> twoGateways() {
    return {{QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"), QStringLiteral("9")},
            {QStringLiteral("Beta"), QStringLiteral("127.0.0.1"), QStringLiteral("9")}};
}

int failureLines(const TestProgram& program) {
    return int(program.logLines().filter(QStringLiteral("Service Failed Test ")).size());
}

} // namespace

class TestGatewayEvaluation final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadStartsTheGracePeriod();
    void findingsAndTheAlarm_data();
    void findingsAndTheAlarm();
    void noGatewaysOnlyStopsTheTimer();
    void failedGatewayIsRecorded();
    void outageStartIsKeptAndRepaired();
    void answeringGatewayRecovers();
    void warningAtEverySeventiethFinding();
    void silentRoundIsEvaluatedAtTheNextRound();
    void answeredRoundIsNotEvaluatedTwice();
    void pendingEvaluationIsLeftToItsTimer();
    void gatewayAlarmBeepsAndFlashes();
};

void TestGatewayEvaluation::loadStartsTheGracePeriod() {
    TestProgram program;
    FrmGateWay& window = program->gateWayWindow();
    QVERIFY(!window.blnAllowAlarm);
    QVERIFY(window.tmrStarted.isActive());
    QCOMPARE(window.tmrStarted.interval(), 65000);
    QVERIFY(window.TmrCheckGateWays.isActive());
    QCOMPARE(window.TmrCheckGateWays.interval(), 1000);
    QVERIFY(!window.tmrDealWithResponseCodes.isActive());

    FireTimer(window.tmrStarted);
    QVERIFY(window.blnAllowAlarm);
    QVERIFY(!window.tmrStarted.isActive());

    // The first round re-arms the send timer for a minute.
    FireTimer(window.TmrCheckGateWays);
    QCOMPARE(window.TmrCheckGateWays.interval(), 60000);
    QVERIFY(window.TmrCheckGateWays.isActive());
}

void TestGatewayEvaluation::findingsAndTheAlarm_data() {
    QTest::addColumn<bool>("allowAlarm");
    QTest::addColumn<bool>("answered0");
    QTest::addColumn<bool>("answered1");
    QTest::addColumn<bool>("alarmWasBeeping");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("beeping");
    // In the grace period an answering gateway stops the alarm, also one started in the
    // same evaluation by a gateway before it.
    QTest::newRow("grace: 0 failed, 1 up") << false << false << true << false << false << false;
    QTest::newRow("grace: 0 up, 1 failed") << false << true << false << false << true << false;
    QTest::newRow("grace: both up, stops a running alarm")
        << false << true << true << true << false << false;
    QTest::newRow("after grace: 0 failed, 1 up") << true << false << true << false << true << false;
    QTest::newRow("after grace: both up, alarm goes on")
        << true << true << true << true << false << true;
    QTest::newRow("after grace: both failed") << true << false << false << false << true << false;
}

void TestGatewayEvaluation::findingsAndTheAlarm() {
    QFETCH(bool, allowAlarm);
    QFETCH(bool, answered0);
    QFETCH(bool, answered1);
    QFETCH(bool, alarmWasBeeping);
    QFETCH(bool, waiting);
    QFETCH(bool, beeping);
    TestProgram program;
    StoreGateways(program, twoGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    window.blnAllowAlarm = allowAlarm;
    program->state().blnGateAnswered[0] = answered0;
    program->state().blnGateAnswered[1] = answered1;
    if (alarmWasBeeping) {
        window.tmrAlert2[1].start();
        window.tmrAlert2[2].start();
    }
    window.tmrDealWithResponseCodes.start();

    FireTimer(window.tmrDealWithResponseCodes);

    QVERIFY(!window.tmrDealWithResponseCodes.isActive());
    QCOMPARE(isRed(window.lblGateWay[0]), !answered0);
    QCOMPARE(isRed(window.lblGateWay[1]), !answered1);
    QCOMPARE(window.tmrAlert2[0].isActive(), waiting);
    QCOMPARE(window.tmrAlert2[1].isActive(), beeping);
    QCOMPARE(window.tmrAlert2[2].isActive(), beeping);
    // The flags are read, not reset.
    QCOMPARE(program->state().blnGateAnswered[0], answered0);
    QCOMPARE(program->state().blnGateAnswered[1], answered1);
}

void TestGatewayEvaluation::noGatewaysOnlyStopsTheTimer() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    window.tmrDealWithResponseCodes.start();
    window.evaluation().run();
    QVERIFY(!window.tmrDealWithResponseCodes.isActive());
    QVERIFY(!window.tmrAlert2[0].isActive());
    QVERIFY(program.logLines().isEmpty());
}

void TestGatewayEvaluation::failedGatewayIsRecorded() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    program->state().blnGateAnswered = {true, false};
    const QString first = DateTimeText(program.clock->now());

    window.evaluation().run();

    QCOMPARE(program.logLines().size(), 1);
    QVERIFY(program.logLines().first().endsWith(QStringLiteral("Service Failed Test Beta")));
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, 1)), first);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 1)), first);
    QCOMPARE(program.mon(kFail0), QString());

    // Failing again a minute later: a new failure time and log line, the outage start stays.
    program.clock->advance(60);
    window.evaluation().run();
    QCOMPARE(failureLines(program), 2);
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, 1)), DateTimeText(program.clock->now()));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 1)), first);
    QVERIFY(isRed(window.lblGateWay[1]));
}

void TestGatewayEvaluation::outageStartIsKeptAndRepaired() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    // An outage recorded before this start, and a damaged one.
    program.setMon(kDownSince0, QStringLiteral("01/03/2026 08:00:00"));
    program.setMon(SlotKey(GatewayField::GateDownSince, 1), QStringLiteral("garbage"));
    FrmGateWay& window = QuietGatewayWindow(program);

    window.evaluation().run();

    QCOMPARE(program.mon(kDownSince0), QStringLiteral("01/03/2026 08:00:00"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 1)),
             DateTimeText(program.clock->now()));
}

void TestGatewayEvaluation::answeringGatewayRecovers() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    window.blnAllowAlarm = true;
    window.evaluation().run();
    const QString failed = program.mon(kFail0);
    QVERIFY(isRed(window.lblGateWay[0]));

    program.clock->advance(60);
    program->state().blnGateAnswered[0] = true;
    window.evaluation().run();

    QVERIFY(!isRed(window.lblGateWay[0]));
    QCOMPARE(Background(*window.lblGateWay[0]), kLabelBlack);
    QCOMPARE(program.mon(kDownSince0), QString());
    QCOMPARE(program.mon(kFail0), failed);
    // Beta is still down, and the alarm runs until it is reset.
    QVERIFY(window.tmrAlert2[0].isActive());
}

void TestGatewayEvaluation::warningAtEverySeventiethFinding() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    program.setMon(kDownSince0, DateTimeText(program.clock->now()));
    FrmGateWay& window = QuietGatewayWindow(program);

    // Two failed gateways: 34 evaluations make 68 findings, the 35th brings 69 and 70.
    for (int i = 0; i < 34; ++i) {
        window.evaluation().run();
        program.clock->advance(60);
    }
    QCOMPARE(program.sayThis(), QString());
    QCOMPARE(failureLines(program), 68);
    window.evaluation().run();
    const QString expected =
        WarningSentence(QStringLiteral("Beta"), program.mon(SlotKey(GatewayField::LGateFail, 1)),
                        program.mon(SlotKey(GatewayField::GateDownSince, 1)), program.clock->now());
    QCOMPARE(program.sayThis(), expected);
    QVERIFY(expected.contains(QStringLiteral("Beta")));
    QCOMPARE(window.evaluation().intSpeakCount, qint16(0));

    // One gateway failing: its warning comes again at the next 70th finding.
    IniSettingsStore speech(program.dir.path() + QStringLiteral("/config"));
    speech.setValue(kApplication, kSpeechSection, kSayThisKey, QString());
    program->state().blnGateAnswered[1] = true;
    for (int i = 0; i < 69; ++i) {
        window.evaluation().run();
    }
    QCOMPARE(program.sayThis(), QString());
    window.evaluation().run();
    QVERIFY(program.sayThis().contains(QStringLiteral("Alpha")));
}

// A round that draws no datagram at all is still evaluated: at the next round, before the
// new probes clear the flags.
void TestGatewayEvaluation::silentRoundIsEvaluatedAtTheNextRound() {
    TestProgram program;
    UdpPeer silent;
    StoreGateways(program,
                  {{QStringLiteral("Quiet"), QStringLiteral("127.0.0.1"), silent.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);

    window.sendCycle().run();
    QCOMPARE(failureLines(program), 0);
    program.clock->advance(60);
    window.sendCycle().run();

    QCOMPARE(failureLines(program), 1);
    QVERIFY(isRed(window.lblGateWay[0]));
    QCOMPARE(program.mon(kFail0), DateTimeText(program.clock->now()));
    QCOMPARE(program.mon(kDownSince0), DateTimeText(program.clock->now()));
    QVERIFY(window.tmrAlert2[0].isActive());
}

void TestGatewayEvaluation::answeredRoundIsNotEvaluatedTwice() {
    TestProgram program;
    UdpPeer gateway;
    StoreGateways(program,
                  {{QStringLiteral("Live"), QStringLiteral("127.0.0.1"), gateway.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    window.sendCycle().run();
    for (int i = 0; i < 3; ++i) {
        gateway.send(QByteArrayLiteral("0101"), window.WGate.localPort());
    }
    QTRY_VERIFY(window.tmrDealWithResponseCodes.isActive());
    FireTimer(window.tmrDealWithResponseCodes);
    QCOMPARE(Background(*window.lblGateWay[0]), kLabelBlack);

    window.sendCycle().run();
    QCOMPARE(failureLines(program), 0);
    QCOMPARE(Background(*window.lblGateWay[0]), kLabelBlack);
}

void TestGatewayEvaluation::pendingEvaluationIsLeftToItsTimer() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    window.sendCycle().run();
    window.tmrDealWithResponseCodes.start();

    window.sendCycle().run();
    QCOMPARE(failureLines(program), 0);
    QVERIFY(window.tmrDealWithResponseCodes.isActive());

    // With no gateway configured a round waits for nothing.
    TestProgram empty;
    FrmGateWay& none = QuietGatewayWindow(empty);
    none.sendCycle().run();
    none.sendCycle().run();
    QVERIFY(empty.logLines().isEmpty());
}

void TestGatewayEvaluation::gatewayAlarmBeepsAndFlashes() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    const auto& pictures = program->mainWindow().imgIcon;
    window.tmrAlert2[0].start();

    FireTimer(window.tmrAlert2[0]);
    QVERIFY(!window.tmrAlert2[0].isActive());
    QVERIFY(window.tmrAlert2[1].isActive());
    QVERIFY(window.tmrAlert2[2].isActive());
    for (int beep = 0; beep < 5; ++beep) {
        FireTimer(window.tmrAlert2[1]);
    }
    QCOMPARE(program.beeper->beeps, 5);
    QCOMPARE(window.intBeepCount, qint16(0));
    QVERIFY(!window.tmrAlert2[1].isActive());
    QVERIFY(window.tmrAlert2[0].isActive());
    // The web alarm's beep count is its own.
    QCOMPARE(program->mainWindow().intBeepCount, qint16(0));

    program.tray->setTrayicon(&pictures[0]);
    FireTimer(window.tmrAlert2[2]);
    QCOMPARE(program.tray->trayicon(), &pictures[1]);
    FireTimer(window.tmrAlert2[2]);
    QCOMPARE(program.tray->trayicon(), &pictures[0]);
}

QTEST_MAIN(TestGatewayEvaluation)
#include "tst_gatewayevaluation.moc"
