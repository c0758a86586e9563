#include "GatewayTestKit.h"
#include "PeerProcess.h"
#include "core/DateTimeText.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

QString configRoot(const TestProgram& program) {
    return program.dir.path() + QStringLiteral("/config");
}

const QStringList kLoopback = {QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1")};

} // namespace

// The gateway peer program against the monitor, for real, on loopback.
class TestGatewayPeer final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void peerKeepsTheGatewayUpUntilItStops();
    void evaluateNowAndAnswerCount();
    void peerAnswersProbesOnly();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();
};

void TestGatewayPeer::peerKeepsTheGatewayUpUntilItStops() {
    TestProgram program;
    // The peer takes its seeds from the same settings as the monitor.
    program.setMon(kProbeSeed1Key, QStringLiteral("1111"));
    program.setMon(kProbeSeed2Key, QStringLiteral("-2222"));
    PeerProcess peer(kLoopback, configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    QVERIFY(peer.output().contains(QStringLiteral("seeds 1111 and -2222")));
    StoreGateways(program,
                  {{QStringLiteral("Peer"), QStringLiteral("127.0.0.1"), QString::number(port)}});
    FrmGateWay& window = QuietGatewayWindow(program);

    window.monitor().sendCycle().run();
    QTRY_VERIFY(program->state().blnGateAnswered[0]);
    QVERIFY(Timer(window, QStringLiteral("tmrDealWithResponseCodes")).isActive());
    FireTimer(Timer(window, QStringLiteral("tmrDealWithResponseCodes")));
    QCOMPARE(Background(*GatewayLabel(window, 0)), kLabelBlack);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 0)), QString());
    QVERIFY(program.logLines().isEmpty());
    QTRY_VERIFY(peer.output().contains(QStringLiteral("probe for slot 1 from 127.0.0.1:%1: "
                                                      "answered 3 times")
                                           .arg(window.monitor().WGate().localPort())));

    peer.stop();
    program.clock->advance(60);
    window.monitor().sendCycle().run();
    QVERIFY(program.logLines().isEmpty());
    FireTimer(Timer(window, QStringLiteral("tmrDealWithResponseCodes")));

    const QString now = DateTimeText(program.clock->now());
    QCOMPARE(program.logLines().size(), 1);
    QVERIFY(program.logLines().first().endsWith(QStringLiteral("Service Failed Test Peer")));
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, 0)), now);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 0)), now);
    QCOMPARE(Background(*GatewayLabel(window, 0)), kFailedRed);
}

void TestGatewayPeer::evaluateNowAndAnswerCount() {
    TestProgram program;
    PeerProcess peer(kLoopback + QStringList{QStringLiteral("--answers"), QStringLiteral("1"),
                                             QStringLiteral("--evaluate-now"),
                                             QStringLiteral("--seed1"), QStringLiteral("5"),
                                             QStringLiteral("--seed2"), QStringLiteral("-6")},
                     configRoot(program));
    const QString port = QString::number(peer.waitForPort());
    QVERIFY2(port != QStringLiteral("0"), qPrintable(peer.output()));
    program.setMon(kProbeSeed1Key, QStringLiteral("5"));
    program.setMon(kProbeSeed2Key, QStringLiteral("-6"));
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), port},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), port}});
    FrmGateWay& window = QuietGatewayWindow(program);

    window.monitor().sendCycle().run();
    // One answer and one 04 for each of the two probes: four of the six that would reach
    // the threshold, and the 04 has asked for the evaluation already.
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(4));
    QVERIFY(Timer(window, QStringLiteral("tmrDealWithResponseCodes")).isActive());
    QVERIFY(program->state().blnGateAnswered[0]);
    QVERIFY(program->state().blnGateAnswered[1]);
    QVERIFY(peer.output().contains(QStringLiteral("answered 1 times, then asked for evaluation")));
}

void TestGatewayPeer::peerAnswersProbesOnly() {
    TestProgram program;
    PeerProcess peer(kLoopback + QStringList{QStringLiteral("--seed1"), QStringLiteral("7"),
                                             QStringLiteral("--seed2"), QStringLiteral("8")},
                     configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    UdpPeer monitor;
    ProbeRandom random;
    const QByteArray probe = ProbeDatagram(random, 2, {7, 8});

    monitor.send(QByteArrayLiteral("hello"), port);
    monitor.send(ProbeDatagram(random, 2, {7, 9}), port);
    monitor.send(probe.left(30), port);
    monitor.send(QByteArray(), port);
    monitor.send(probe, port);

    QTRY_COMPARE(monitor.received.size(), 3);
    QStringList answers;
    for (const QNetworkDatagram& datagram : monitor.received) {
        answers.append(QString::fromLatin1(datagram.data()));
    }
    QCOMPARE(answers, QStringList({"0103", "0203", "0303"}));
    // The probe came last, so every other datagram was dealt with before its answers left.
    QCOMPARE(peer.output().count(QStringLiteral(": not a probe")), 4);
    QVERIFY(peer.output().contains(QStringLiteral("ignored 5 bytes from 127.0.0.1:")));
}

void TestGatewayPeer::badOptionsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no port") << QStringList();
    QTest::newRow("port not a number") << QStringList{"--port", "abc"};
    QTest::newRow("port too high") << QStringList{"--port", "70000"};
    QTest::newRow("too many answers") << QStringList{"--port", "0", "--answers", "100"};
    QTest::newRow("seed beyond 16 bits") << QStringList{"--port", "0", "--seed1", "40000"};
    QTest::newRow("bind not an address") << QStringList{"--port", "0", "--bind", "here"};
}

void TestGatewayPeer::badOptionsAreRefused() {
    QFETCH(QStringList, arguments);
    TestProgram program;
    PeerProcess peer(arguments, configRoot(program));
    QVERIFY(peer.process().waitForFinished(10000));
    QCOMPARE(peer.process().exitCode(), 2);
    QVERIFY(peer.process().readAllStandardError().startsWith("tarvik-gateway-peer: "));
}

QTEST_MAIN(TestGatewayPeer)
#include "tst_gatewaypeer.moc"
