#include "GatewayTestKit.h"
#include "core/DateTimeText.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"
#include "support/FileReplacements.h"

#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

// Probe rounds and answers over real UDP sockets on loopback.
class TestGatewayRound final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order they are declared. A slot ending in _data is not a
    // test itself: it supplies the rows with which the slot of the same name is repeated.
    void probesEveryGatewayFromOnePort();
    void roundWithoutGatewaysSendsNothing();
    void unusableGatewayIsSkipped_data();
    void unusableGatewayIsSkipped();
    void answersMarkTheirSlotAndReachTheThreshold();
    void evaluateNowCodeCountsToo();
    void answersFromElsewhereAreDropped();
    void answerMarksOnlyTheSlotOfItsSender();
    void countAboveThresholdAfterRemoval();
    void oddDatagramsAreHandled_data();
    void oddDatagramsAreHandled();
    void largeDatagramThroughTheSocket();
};

void TestGatewayRound::probesEveryGatewayFromOnePort() {
    TestProgram program;
    std::vector<std::unique_ptr<UdpPeer>> peers;
    QList<GatewaySetting> gateways;
    for (int slot = 0; slot < 8; ++slot) {
        peers.push_back(std::make_unique<UdpPeer>());
        gateways.append({QStringLiteral("G%1").arg(slot), QStringLiteral("127.0.0.1"),
                         peers.back()->portText()});
    }
    StoreGateways(program, gateways);
    program.setMon(kProbeSeed1Key, QStringLiteral("-555"));
    program.setMon(kProbeSeed2Key, QStringLiteral("31000"));
    FrmGateWay& window = QuietGatewayWindow(program);
    program->state().blnGateAnswered.fill(true);
    Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).start();
    FileReplacements replacements(program.iniPath());
    QVERIFY(replacements.watching());

    window.monitor().sendRound();

    // Eight send times, one replacement of the settings file.
    QCOMPARE(replacements.count(), 1);

    QCOMPARE(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).interval(), 60000);
    QVERIFY(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).isActive());
    const QString now = DateTimeText(program.clock->now());
    ProbeRandom random;
    for (int slot = 0; slot < 8; ++slot) {
        QVERIFY(!program->state().blnGateAnswered[slot]);
        QCOMPARE(program.mon(SlotKey(GatewayField::LGateSend, slot)), now);
        UdpPeer& peer = *peers[slot];
        QTRY_COMPARE(peer.received.size(), 1);
        const QByteArray probe = peer.received.first().data();
        QCOMPARE(probe.size(), kProbeDatagramLength);
        QCOMPARE(VerifyProbe(random, probe, ProbeSeeds{-555, 31000}), std::optional<int>(slot));
        QCOMPARE(peer.received.first().senderPort(), int(window.monitor().socket().localPort()));
    }
}

// An empty gateway list must still leave the timer running at the one minute interval, or later
// rounds would never come.
void TestGatewayRound::roundWithoutGatewaysSendsNothing() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    window.monitor().sendRound();
    QCOMPARE(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).interval(), 60000);
    QVERIFY(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).isActive());
    // Qt reports port 0 for a socket that is not bound, so this shows that the round did not even
    // open one.
    QCOMPARE(window.monitor().socket().localPort(), quint16(0));
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateSend, 0)), QString());
    // The key is only written when there is something to send.
    QCOMPARE(program.mon(kProbeSeed1Key), QString());
}

// Each row spoils one field and keeps the other usable, so a skip can only come from the field
// under test. The port 70000 is a number but lies above 65535, the highest UDP port.
void TestGatewayRound::unusableGatewayIsSkipped_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::newRow("port not a number") << QStringLiteral("127.0.0.1") << QStringLiteral("80a");
    QTest::newRow("port empty") << QStringLiteral("127.0.0.1") << QString();
    QTest::newRow("port zero") << QStringLiteral("127.0.0.1") << QStringLiteral("0");
    QTest::newRow("port too high") << QStringLiteral("127.0.0.1") << QStringLiteral("70000");
    QTest::newRow("address not an address") << QStringLiteral("no address") << QStringLiteral("5");
    QTest::newRow("address bad octet") << QStringLiteral("300.0.0.1") << QStringLiteral("5");
    QTest::newRow("address empty") << QString() << QStringLiteral("5");
}

// The bad gateway is not sent to but is found failed; the good one is probed as usual.
void TestGatewayRound::unusableGatewayIsSkipped() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    TestProgram program;
    UdpPeer good;
    // The bad gateway takes slot 0, ahead of the good one, so a round that stopped at the first
    // unusable entry would never reach slot 1.
    StoreGateways(program,
                  {{QStringLiteral("Bad"), address, port},
                   {QStringLiteral("Good"), QStringLiteral("127.0.0.1"), good.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    program->state().blnGateAnswered.fill(true);

    window.monitor().sendRound();

    QVERIFY(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).isActive());
    // The slot is cleared and stamped just like a probed one. With no answer possible, the flag
    // stays false for the evaluation to find.
    QVERIFY(!program->state().blnGateAnswered[0]);
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateSend, 0)), DateTimeText(program.clock->now()));
    QTRY_COMPARE(good.received.size(), 1);
    ProbeRandom random;
    // No seeds were stored beforehand, so they are read back after the round has written them. The
    // expected slot is 1: skipping an entry does not renumber those behind it.
    QCOMPARE(VerifyProbe(random, good.received.first().data(), ReadProbeSeeds(program->store())),
             std::optional<int>(1));
    // A null address records that nothing was sent for this slot.
    QVERIFY(window.monitor().sendCycle().probedAddress(0).isNull());
}

// All three gateways share one peer, so its address is valid for each slot and the answers differ
// only in their content.
void TestGatewayRound::answersMarkTheirSlotAndReachTheThreshold() {
    TestProgram program;
    UdpPeer peer;
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("C"), QStringLiteral("127.0.0.1"), peer.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    // The round binds the socket, so the port can only be read afterwards.
    SendRound(window);
    const quint16 monitor = window.monitor().socket().localPort();

    for (int i = 0; i < 8; ++i) {
        // The codes run 1, 2, 3, 1 and so on while the second argument alternates between 0 and 1.
        // Slots 0 and 1 are therefore answered four times each and slot 2 not at all.
        peer.send(AnswerDatagram(1 + i % 3, i % 2), monitor);
    }
    // Repeated answers for one slot count each time: eight datagrams give eight although only two
    // slots are marked.
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(8));
    QVERIFY(program->state().blnGateAnswered[0]);
    QVERIFY(program->state().blnGateAnswered[1]);
    QVERIFY(!program->state().blnGateAnswered[2]);
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());

    // The ninth datagram since the last threshold asks for the evaluation.
    peer.send(AnswerDatagram(1, 2), monitor);
    QTRY_VERIFY(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    // Reaching the threshold sets the count back to zero, so the next evaluation needs a full set
    // of answers again.
    QCOMPARE(window.monitor().answers().answerCount(), qint16(0));
    QVERIFY(program->state().blnGateAnswered[2]);
    QCOMPARE(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).interval(), 10000);
}

// With two gateways a single ordinary answer would be too few, so the timer can only have been
// started by the code 4.
void TestGatewayRound::evaluateNowCodeCountsToo() {
    TestProgram program;
    UdpPeer peer;
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), peer.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    SendRound(window);

    peer.send(QByteArrayLiteral("0401"), window.monitor().socket().localPort());
    QTRY_VERIFY(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    // The count stays at 1 here, unlike at the threshold, where it returns to zero.
    QCOMPARE(window.monitor().answers().answerCount(), qint16(1));
    // The code 4 marks no slot, whatever follows it.
    QVERIFY(!program->state().blnGateAnswered[0]);
    QVERIFY(!program->state().blnGateAnswered[1]);
}

// Only the addresses the probes went to count: a stranger on another loopback address can
// neither hold a gateway up nor start evaluations.
void TestGatewayRound::answersFromElsewhereAreDropped() {
    TestProgram program;
    UdpPeer gateway;
    UdpPeer stranger(QHostAddress(QStringLiteral("127.0.0.2")));
    if (!stranger.bound()) {
        QSKIP("127.0.0.2 is not usable here");
    }
    StoreGateways(program,
                  {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), gateway.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    SendRound(window);
    const quint16 monitor = window.monitor().socket().localPort();
    const QString storeBefore = program.mon(SlotKey(GatewayField::LGateSend, 0));

    // The four datagrams would all have an effect if a gateway sent them: three mark slot 0 and
    // the code 4 starts the evaluation.
    for (const QByteArray& datagram : {QByteArrayLiteral("0101"), QByteArrayLiteral("04"),
                                       QByteArrayLiteral("0201"), QByteArrayLiteral("0301")}) {
        stranger.send(datagram, monitor);
    }
    // Sent after the stranger's, so handled after them.
    gateway.send(QByteArrayLiteral("0201"), monitor);
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(1));
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    // The slot number in a datagram counts from one and the flags from zero, so "0201" marks flag
    // 0.
    QVERIFY(program->state().blnGateAnswered[0]);
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateSend, 0)), storeBefore);
}

// Gives the two gateways different addresses, because a slot is marked only when the sender's
// address is the one probed for that slot.
void TestGatewayRound::answerMarksOnlyTheSlotOfItsSender() {
    TestProgram program;
    UdpPeer first;
    UdpPeer second(QHostAddress(QStringLiteral("127.0.0.2")));
    if (!second.bound()) {
        QSKIP("127.0.0.2 is not usable here");
    }
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), first.portText()},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.2"), second.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    SendRound(window);
    const quint16 monitor = window.monitor().socket().localPort();

    // Gateway A speaks for B: counted, but B is not marked.
    first.send(QByteArrayLiteral("0102"), monitor);
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(1));
    QVERIFY(!program->state().blnGateAnswered[1]);
    QVERIFY(!program->state().blnGateAnswered[0]);

    // The same four bytes as before now come from the address probed for B, so only the sender
    // decides that the slot is marked.
    second.send(QByteArrayLiteral("0102"), monitor);
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(2));
    QVERIFY(program->state().blnGateAnswered[1]);
    QVERIFY(!program->state().blnGateAnswered[0]);
}

// After a removal the count may already stand above the new threshold; it still starts the
// evaluation with the next datagram.
void TestGatewayRound::countAboveThresholdAfterRemoval() {
    TestProgram program;
    UdpPeer peer;
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("C"), QStringLiteral("127.0.0.1"), peer.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    SendRound(window);
    const QHostAddress local(QHostAddress::LocalHost);
    for (int i = 0; i < 5; ++i) {
        // Handing the datagrams over directly makes each one take effect before the call returns,
        // so the count can be checked without waiting.
        window.monitor().datagramArrived(QByteArrayLiteral("0101"), local);
    }
    QCOMPARE(window.monitor().answers().answerCount(), qint16(5));
    program->state().intGateCount = 1;

    // The count goes from 5 to 6, past the threshold for one gateway. A check for the exact
    // threshold would miss it, and the count would grow without ever starting an evaluation.
    window.monitor().datagramArrived(QByteArrayLiteral("0101"), local);
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    QCOMPARE(window.monitor().answers().answerCount(), qint16(0));
}

// The column markedSlot is the zero-based flag that must be set, with -1 for none. Two gateways
// are configured, so slot number 3 is well formed but has no gateway.
void TestGatewayRound::oddDatagramsAreHandled_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("markedSlot");
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("one byte") << QByteArray("1") << -1;
    QTest::newRow("not digits") << QByteArray("hello") << -1;
    QTest::newRow("slot 0") << QByteArray("0100") << -1;
    QTest::newRow("slot 9") << QByteArray("0109") << -1;
    QTest::newRow("slot beyond the configured") << QByteArray("0103") << -1;
    QTest::newRow("negative slot") << QByteArray("01-1") << -1;
    // The length is given because the first byte is zero, which would otherwise end the string and
    // leave an empty array.
    QTest::newRow("binary") << QByteArray("\x00\xff\x01\x02", 4) << -1;
    // Only the first four characters matter: code 3 and slot number 2, which is flag 1. The tail
    // is ignored.
    QTest::newRow("answer with a tail") << QByteArray("0302xyz") << 1;
    QTest::newRow("64 KiB") << QByteArray(65507, '1') << -1;
}

// Whatever a configured gateway sends, nothing outside the eight flags is written and the
// datagram is counted once.
void TestGatewayRound::oddDatagramsAreHandled() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, markedSlot);
    TestProgram program;
    UdpPeer peer;
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), peer.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    SendRound(window);

    window.monitor().datagramArrived(datagram, QHostAddress(QHostAddress::LocalHost));

    QCOMPARE(window.monitor().answers().answerCount(), qint16(1));
    for (int slot = 0; slot < 8; ++slot) {
        // All eight flags are compared. With markedSlot at -1 the right side is false for each of
        // them, so a stray mark anywhere fails the row.
        QCOMPARE(program->state().blnGateAnswered[slot], slot == markedSlot);
    }
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
}

// Sends the largest payload UDP allows over IPv4: 65535 bytes less 20 for the IP header and 8 for
// the UDP header gives 65507.
void TestGatewayRound::largeDatagramThroughTheSocket() {
    TestProgram program;
    UdpPeer peer;
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), peer.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    SendRound(window);
    QByteArray large(65507, 'z');
    large.replace(0, 4, "0101");
    peer.send(large, window.monitor().socket().localPort());
    // A datagram without content must also be taken off the socket and counted, which brings the
    // count to 2.
    peer.send(QByteArray(), window.monitor().socket().localPort());
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(2));
    QVERIFY(program->state().blnGateAnswered[0]);
}

// The Q_OBJECT class lives in a source file, so its moc code has to be included below, after the
// class is complete.
QTEST_MAIN(TestGatewayRound)
#include "tst_gatewayround.moc"
