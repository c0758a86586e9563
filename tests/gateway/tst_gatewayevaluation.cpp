/*
 * Checks how the gateway monitor turns a round of probes into findings: label colours, log lines,
 * stored failure times, spoken warnings and the alarm. A test stores gateways in a TestProgram,
 * then loads the window, whose monitor works on those settings. A round is sent, the answered
 * flags are set by hand or by real loopback datagrams, and the evaluation is called or its timer
 * fired. Time comes from the program's test clock, so stored times can be compared exactly. The
 * order matters throughout: sending a round touches the answered flags and makes one evaluation
 * due, so flags are set after it or kept across it by EvaluateRound.
 */
#include "GatewayTestKit.h"
#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/platform/IniSettingsStore.h"
#include "support/FileReplacements.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Settings keys of slot 0, which is Alpha wherever twoGateways() is stored; keys of slot 1 are
// built where they are needed.
const QString kDownSince0 = SlotKey(GatewayField::GateDownSince, 0);
const QString kFail0 = SlotKey(GatewayField::LGateFail, 0);

// The label's background is the visible sign of a failed gateway, so the tests read the finding
// from the window and not only from the stored values.
bool isRed(const QLabel* label) {
    return Background(*label) == kFailedRed;
}

// Alpha takes slot 0 and Beta slot 1. Both have the same address and port, since the tests using
// them decide who answered by setting blnGateAnswered, not by receiving datagrams.
QList<GatewaySetting> twoGateways() {
    return {{QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"), QStringLiteral("9")},
            {QStringLiteral("Beta"), QStringLiteral("127.0.0.1"), QStringLiteral("9")}};
}

// Counts over the whole log of the program, so the number grows through a test: two failed
// gateways evaluated twice give 4.
int failureLines(const TestProgram& program) {
    return int(program.logLines().filter(QStringLiteral("Service Failed Test ")).size());
}

} // namespace

class TestGatewayEvaluation final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadStartsTheGracePeriod();
    // Qt Test ties this to findingsAndTheAlarm by the _data suffix and runs that test once for
    // each row added here; renaming one without the other breaks the link.
    void findingsAndTheAlarm_data();
    void findingsAndTheAlarm();
    void noGatewaysOnlyStopsTheTimer();
    void failedGatewayIsRecorded();
    void outageStartIsKeptAndRepaired();
    void roundIsRecordedInOneReplacement();
    void answeringGatewayRecovers();
    void warningAtEverySeventiethFinding();
    void silentRoundIsEvaluatedAfterTheSameDelay();
    void eachRoundIsEvaluatedOnce();
    void gatewayAlarmBeepsAndFlashes();
};

void TestGatewayEvaluation::loadStartsTheGracePeriod() {
    TestProgram program;
    // Taken straight from the program and not through QuietGatewayWindow, which would stop the
    // very timers whose state after loading is checked here.
    FrmGateWay& window = program->gateWayWindow();
    QVERIFY(!window.monitor().blnAllowAlarm());
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrStarted")).isActive());
    QCOMPARE(Timer(window.monitor(), QStringLiteral("tmrStarted")).interval(), 65000);
    QVERIFY(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).isActive());
    QCOMPARE(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).interval(), 1000);
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());

    // Firing the timer by hand stands for the 65 seconds passing. The grace period ends once and
    // does not come back, so the timer must be stopped afterwards.
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrStarted")));
    QVERIFY(window.monitor().blnAllowAlarm());
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrStarted")).isActive());

    // The first round re-arms the send timer for a minute.
    FireTimer(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")));
    QCOMPARE(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).interval(), 60000);
    QVERIFY(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).isActive());
}

void TestGatewayEvaluation::findingsAndTheAlarm_data() {
    // The first four columns are the situation before the evaluation, the last two the result:
    // waiting means tmrAlert20 runs, beeping means tmrAlert21 and tmrAlert22 both run.
    QTest::addColumn<bool>("allowAlarm");
    QTest::addColumn<bool>("answered0");
    QTest::addColumn<bool>("answered1");
    QTest::addColumn<bool>("alarmWasBeeping");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("beeping");
    // In the grace period an answering gateway stops the alarm, also one started in the
    // same evaluation by a gateway before it.
    QTest::newRow("grace: 0 failed, 1 up") << false << false << true << false << false << false;
    // The mirror of the row above, and the order of slots decides: Alpha's answer stops the alarm
    // first, then Beta's failure starts the wait, so waiting ends true.
    QTest::newRow("grace: 0 up, 1 failed") << false << true << false << false << true << false;
    QTest::newRow("grace: both up, stops a running alarm")
        << false << true << true << true << false << false;
    // The same answers as in the first row, but now Beta's answer no longer cancels the wait that
    // Alpha's failure started, so waiting is true instead of false.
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
    if (allowAlarm) {
        // Has to come before the evaluation, which treats an answering gateway differently once
        // the grace period is over.
        window.monitor().endGracePeriod();
    }
    // The round goes first because it arms the evaluation timer and does not leave the flags
    // alone; flags set before it would not be the ones evaluated.
    window.monitor().sendRound();
    program->state().blnGateAnswered[0] = answered0;
    program->state().blnGateAnswered[1] = answered1;
    if (alarmWasBeeping) {
        // Puts the alarm in its beeping phase without passing through the wait. tmrAlert20 stays
        // stopped, so a row that expects no waiting shows that the evaluation did not start it.
        Timer(window.monitor(), QStringLiteral("tmrAlert21")).start();
        Timer(window.monitor(), QStringLiteral("tmrAlert22")).start();
    }
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());

    FireTimer(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")));

    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    QCOMPARE(isRed(GatewayLabel(window, 0)), !answered0);
    QCOMPARE(isRed(GatewayLabel(window, 1)), !answered1);
    QCOMPARE(Timer(window.monitor(), QStringLiteral("tmrAlert20")).isActive(), waiting);
    QCOMPARE(Timer(window.monitor(), QStringLiteral("tmrAlert21")).isActive(), beeping);
    QCOMPARE(Timer(window.monitor(), QStringLiteral("tmrAlert22")).isActive(), beeping);
    // The flags are read, not reset.
    QCOMPARE(program->state().blnGateAnswered[0], answered0);
    QCOMPARE(program->state().blnGateAnswered[1], answered1);
}

void TestGatewayEvaluation::noGatewaysOnlyStopsTheTimer() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    // Started by hand, because a round without gateways does not arm this timer, and the test
    // needs it running to see the evaluation stop it.
    Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).start();
    window.monitor().evaluate();
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrAlert20")).isActive());
    QVERIFY(program.logLines().isEmpty());
}

void TestGatewayEvaluation::failedGatewayIsRecorded() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    program->state().blnGateAnswered = {true, false};
    // Noted before the clock moves: it is both the first failure time and the outage start, and
    // the second evaluation may replace only the former.
    const QString first = DateTimeText(program.clock->now());

    EvaluateRound(window);

    QCOMPARE(program.logLines().size(), 1);
    // Only the end of the line is compared, which leaves open what the log puts before the
    // sentence.
    QVERIFY(program.logLines().first().endsWith(QStringLiteral("Service Failed Test Beta")));
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, 1)), first);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 1)), first);
    QCOMPARE(program.mon(kFail0), QString());

    // Failing again a minute later: a new failure time and log line, the outage start stays.
    program.clock->advance(60);
    EvaluateRound(window);
    QCOMPARE(failureLines(program), 2);
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, 1)), DateTimeText(program.clock->now()));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 1)), first);
    QVERIFY(isRed(GatewayLabel(window, 1)));
}

void TestGatewayEvaluation::outageStartIsKeptAndRepaired() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    // An outage recorded before this start, and a damaged one.
    program.setMon(kDownSince0, QStringLiteral("01/03/2026 08:00:00"));
    // Not a date, so it cannot be kept as the start of the outage; the evaluation replaces it with
    // the current time, while the valid start in slot 0 must survive unchanged.
    program.setMon(SlotKey(GatewayField::GateDownSince, 1), QStringLiteral("garbage"));
    FrmGateWay& window = QuietGatewayWindow(program);

    EvaluateRound(window);

    QCOMPARE(program.mon(kDownSince0), QStringLiteral("01/03/2026 08:00:00"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 1)),
             DateTimeText(program.clock->now()));
}

// Eight gateways failing at once: their failure times and outage starts, and the sentence,
// reach the settings file together.
void TestGatewayEvaluation::roundIsRecordedInOneReplacement() {
    TestProgram program;
    QList<GatewaySetting> gateways;
    for (int slot = 0; slot < 8; ++slot) {
        gateways.append(
            {QStringLiteral("G%1").arg(slot), QStringLiteral("127.0.0.1"), QStringLiteral("9")});
    }
    StoreGateways(program, gateways);
    FrmGateWay& window = QuietGatewayWindow(program);
    // Round and evaluation are called separately here, not through EvaluateRound, so that the
    // watch on the settings file begins between them and counts only what the evaluation writes.
    window.monitor().sendRound();
    FileReplacements replacements(program.iniPath());
    QVERIFY(replacements.watching());

    window.monitor().evaluate();

    // Eight gateways with two times each make 16 values. Storing them one at a time would replace
    // the file again and again, so a count of 1 shows they were gathered first.
    QCOMPARE(replacements.count(), 1);
    const QString now = DateTimeText(program.clock->now());
    for (int slot = 0; slot < 8; ++slot) {
        QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, slot)), now);
        QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, slot)), now);
    }
    QCOMPARE(failureLines(program), 8);
}

void TestGatewayEvaluation::answeringGatewayRecovers() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    window.monitor().endGracePeriod();
    EvaluateRound(window);
    // Kept for comparison after the recovery: an answer empties the outage start but leaves the
    // time of the last failure as it was.
    const QString failed = program.mon(kFail0);
    QVERIFY(isRed(GatewayLabel(window, 0)));

    program.clock->advance(60);
    program->state().blnGateAnswered[0] = true;
    EvaluateRound(window);

    QVERIFY(!isRed(GatewayLabel(window, 0)));
    QCOMPARE(Background(*GatewayLabel(window, 0)), kLabelBlack);
    QCOMPARE(program.mon(kDownSince0), QString());
    QCOMPARE(program.mon(kFail0), failed);
    // Beta is still down, and the alarm runs until it is reset.
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrAlert20")).isActive());
}

void TestGatewayEvaluation::warningAtEverySeventiethFinding() {
    TestProgram program;
    StoreGateways(program, twoGateways());
    program.setMon(kDownSince0, DateTimeText(program.clock->now()));
    FrmGateWay& window = QuietGatewayWindow(program);

    // Two failed gateways: 34 evaluations make 68 findings, the 35th brings 69 and 70.
    for (int i = 0; i < 34; ++i) {
        // Each pass adds two findings, Alpha's and then Beta's, and needs its own round because a
        // round is evaluated only once.
        EvaluateRound(window);
        program.clock->advance(60);
    }
    QCOMPARE(program.sayThis(), QString());
    QCOMPARE(failureLines(program), 68);
    // Alpha's failure is finding 69 and Beta's is 70, so the warning names Beta.
    EvaluateRound(window);
    // Built after the evaluation, since that has just stored Beta's newest failure time; read
    // earlier, the setting would still hold the time of the round a minute before.
    const QString expected =
        WarningSentence(QStringLiteral("Beta"), program.mon(SlotKey(GatewayField::LGateFail, 1)),
                        program.mon(SlotKey(GatewayField::GateDownSince, 1)), program.clock->now());
    QCOMPARE(program.sayThis(), expected);
    QVERIFY(expected.contains(QStringLiteral("Beta")));
    // The count starts again at zero with the warning, so the next one is due after 70 more
    // findings and not at once.
    QCOMPARE(window.monitor().evaluation().speakCount(), qint16(0));

    // One gateway failing: its warning comes again at the next 70th finding.
    IniSettingsStore speech(program.dir.path() + QStringLiteral("/config"));
    // Empties the spoken sentence through a second store on the same settings, so that any text
    // found later must come from a new warning.
    speech.setValue(kApplication, kSpeechSection, kSayThisKey, QString());
    program->state().blnGateAnswered[1] = true;
    // With Beta answering, each evaluation brings one finding, so 69 passes stay one short. The
    // clock stands still here: the number of findings brings the warning, not the time passed.
    for (int i = 0; i < 69; ++i) {
        EvaluateRound(window);
    }
    QCOMPARE(program.sayThis(), QString());
    EvaluateRound(window);
    QVERIFY(program.sayThis().contains(QStringLiteral("Alpha")));
}

// A round that draws no datagram at all is still evaluated, as late as an answered one: its
// silent gateways are found failed.
void TestGatewayEvaluation::silentRoundIsEvaluatedAfterTheSameDelay() {
    TestProgram program;
    UdpPeer silent;
    StoreGateways(program,
                  {{QStringLiteral("Quiet"), QStringLiteral("127.0.0.1"), silent.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);

    window.monitor().sendRound();
    QTimer& evaluation = Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes"));
    QVERIFY(evaluation.isActive());
    QCOMPARE(evaluation.interval(), 10000);
    // Sending alone reports nothing; the failure is logged only when the evaluation runs.
    QCOMPARE(failureLines(program), 0);
    FireTimer(evaluation);

    QCOMPARE(failureLines(program), 1);
    QVERIFY(!evaluation.isActive());
    QVERIFY(isRed(GatewayLabel(window, 0)));
    QCOMPARE(program.mon(kFail0), DateTimeText(program.clock->now()));
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrAlert20")).isActive());

    // With no gateway configured a round makes nothing due.
    TestProgram empty;
    FrmGateWay& none = QuietGatewayWindow(empty);
    none.monitor().sendRound();
    QVERIFY(!Timer(none.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
}

// One gateway answers each probe three times, the other is silent: with two gateways the
// answers reach the threshold only every other round. Every round is still evaluated exactly
// once, and the silent gateway reported once a round; a late request for a round already
// evaluated finds nothing more.
void TestGatewayEvaluation::eachRoundIsEvaluatedOnce() {
    TestProgram program;
    UdpPeer live;
    // On a loopback address of its own, so the two gateways differ in address as well as port.
    UdpPeer silent(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(live.bound() && silent.bound());
    StoreGateways(program,
                  {{QStringLiteral("Live"), QStringLiteral("127.0.0.1"), live.portText()},
                   {QStringLiteral("Silent"), QStringLiteral("127.0.0.2"), silent.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    QTimer& evaluation = Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes"));

    for (int round = 1; round <= 4; ++round) {
        window.monitor().sendRound();
        // The list of received probes is never emptied, so its size equals the round number.
        // Waiting for it makes sure the probe has arrived before it is answered.
        QTRY_COMPARE(live.received.size(), round);
        const quint16 monitor = window.monitor().socket().localPort();
        // The first two digits number the answer and the last two give the slot counted from one:
        // "0301" is the third answer for slot 0.
        for (const char* answer : {"0101", "0201", "0301"}) {
            live.send(QByteArray(answer), monitor);
        }
        // Datagrams are taken in by the event loop, so the flag has to be waited for and cannot be
        // checked straight after sending.
        QTRY_VERIFY(program->state().blnGateAnswered[0]);
        QVERIFY(evaluation.isActive());
        FireTimer(evaluation);
        QCOMPARE(failureLines(program), round);
        QVERIFY(program.logLines().last().endsWith(QStringLiteral("Service Failed Test Silent")));

        // An 04 datagram asks for an evaluation. The one just fired has stopped the timer, so
        // seeing it active again shows that the request was taken, yet the count of failures must
        // stay at the round number.
        live.send(QByteArrayLiteral("0401"), monitor);
        QTRY_VERIFY(evaluation.isActive());
        FireTimer(evaluation);
        QCOMPARE(failureLines(program), round);
        program.clock->advance(60);
    }
    QVERIFY(!isRed(GatewayLabel(window, 0)));
}

void TestGatewayEvaluation::gatewayAlarmBeepsAndFlashes() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    // Held by reference because the tray icon is compared by address further down; copies of the
    // pictures would never match.
    const auto& pictures = program->mainWindow().imgIcon();
    Timer(window.monitor(), QStringLiteral("tmrAlert20")).start();

    FireTimer(Timer(window.monitor(), QStringLiteral("tmrAlert20")));
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrAlert20")).isActive());
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrAlert21")).isActive());
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrAlert22")).isActive());
    // The fifth beep closes the phase: the count returns to zero, beeping stops and the wait
    // starts over, so the alarm goes on in cycles until it is reset.
    for (int beep = 0; beep < 5; ++beep) {
        FireTimer(Timer(window.monitor(), QStringLiteral("tmrAlert21")));
    }
    QCOMPARE(program.beeper->beeps, 5);
    QCOMPARE(window.monitor().alarm().beepCount(), qint16(0));
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrAlert21")).isActive());
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrAlert20")).isActive());
    // The web alarm's beep count is its own.
    QCOMPARE(program->mainWindow().monitor().alarm().beepCount(), qint16(0));

    // Gives the flashing a known starting picture. The first tick changes picture 0 to 1 and the
    // second changes it back.
    program.tray->setTrayicon(&pictures[0]);
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrAlert22")));
    QCOMPARE(program.tray->trayicon(), &pictures[1]);
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrAlert22")));
    QCOMPARE(program.tray->trayicon(), &pictures[0]);
}

// The tests create real windows and labels, which need an application object with widget support;
// a main without a GUI would not do.
QTEST_MAIN(TestGatewayEvaluation)
#include "tst_gatewayevaluation.moc"
