/*
 * Checks how the short UDP-style texts between a monitor and its peers are built and read, where
 * the seeds behind them are kept, and how the text typed for a port or an address is understood. A
 * probe is made for a slot and a pair of seeds, and must verify with those same seeds and give
 * back that slot. Slots count from 0 in the code but from 1 in the datagrams, so many expected
 * values are one higher than the slot passed in. The tests share no state: each builds its own
 * random source, store or lookup, and the table-driven ones take their rows from the function of
 * the same name ending in _data.
 */
#include "core/platform/IniSettingsStore.h"
#include "core/probe/GatewayAddress.h"
#include "core/probe/HostLookup.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"
#include "support/TestProgram.h"

#include <QSet>
#include <QTest>

using namespace tarvik;
using tarvik::test::TestProgram;

class TestProbeProtocol final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probeTextNamesTheSlot_data();
    void probeTextNamesTheSlot();
    void answerFields_data();
    void answerFields();
    void answerDatagrams();
    void probesVerifyForTheirSlotOnly();
    void takenKeysAreDrawnAgain();
    void nonProbesDoNotVerify_data();
    void nonProbesDoNotVerify();
    void seedsComeFromTheStore();
    void ports_data();
    void ports();
    void addresses_data();
    void addresses();
    void lookupAnswersLater();
};

void TestProbeProtocol::probeTextNamesTheSlot_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");
    for (int slot = 0; slot < 8; ++slot) {
        // The text is 29 characters for every slot: "010", one digit and 25 more. Slot 0 gives
        // "0101SELECT...", slot 7 gives "0108SELECT...", so one digit is enough for the slot
        // number.
        QTest::addRow("slot %d", slot)
            << slot
            << QByteArray("010" + QByteArray::number(slot + 1) + "SELECT SYSDATE FROM DUAL|");
    }
}

void TestProbeProtocol::probeTextNamesTheSlot() {
    QFETCH(int, slot);
    QFETCH(QByteArray, text);
    QCOMPARE(ProbeText(slot), text);
    QCOMPARE(ProbeText(slot).size(), kProbeTextLength);
    ProbeRandom random;
    QCOMPARE(ProbeDatagram(random, slot, {1, 2}).size(), kProbeDatagramLength);
}

// Each answer is two fields of two characters, and the expected slot number is the one on the
// wire, counted from 1. Reading never fails: a missing or unreadable field is 0, and the other
// field still counts, as "ab12" gives 0 and 12. The range is not checked here, so 0 and 9 come
// through and a caller has to reject them.
void TestProbeProtocol::answerFields_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("slotNumber");
    QTest::newRow("answer") << QByteArray("0103") << 1 << 3;
    QTest::newRow("evaluate now") << QByteArray("04") << 4 << 0;
    QTest::newRow("tail ignored") << QByteArray("0208 and more") << 2 << 8;
    QTest::newRow("blanks skipped") << QByteArray(" 4 5") << 4 << 5;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("one byte") << QByteArray("1") << 1 << 0;
    QTest::newRow("three bytes") << QByteArray("017") << 1 << 7;
    QTest::newRow("not digits") << QByteArray("ab12") << 0 << 12;
    QTest::newRow("slot 0") << QByteArray("0100") << 1 << 0;
    QTest::newRow("slot 9") << QByteArray("0109") << 1 << 9;
    // The length is given because the bytes hold a zero, at which a plain string literal would end
    // after one byte.
    QTest::newRow("binary") << QByteArray("\xff\x00\x01\xfe", 4) << 0 << 0;
    QTest::newRow("64 KiB") << QByteArray(65507, '9') << 99 << 99;
}

void TestProbeProtocol::answerFields() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, code);
    QFETCH(int, slotNumber);
    const GatewayAnswer answer = ReadAnswer(datagram);
    QCOMPARE(int(answer.code), code);
    QCOMPARE(int(answer.slotNumber), slotNumber);
}

// Peers answer a probe only once, so the monitor never repeats a recent key for a slot: a
// key it says is taken is drawn again, and the probe stays a valid probe of its slot.
void TestProbeProtocol::takenKeysAreDrawnAgain() {
    ProbeRandom random;
    const ProbeSeeds seeds{321, -654};
    QSet<int> refused;
    const QByteArray probe = ProbeDatagram(random, 5, seeds, [&refused](int key) {
        // The set counts distinct keys, so a key drawn twice is refused again but does not bring
        // the count nearer to 20.
        if (refused.size() < 20) {
            refused.insert(key);
            return true;
        }
        return false;
    });
    QCOMPARE(refused.size(), 20);
    QVERIFY(!refused.contains(*ProbeKey(probe)));
    QCOMPARE(VerifyProbe(random, probe, seeds), std::optional<int>(5));
}

// Writing takes the slot counted from 0 and reading returns the number from the wire, so the two
// are not exact opposites: slot 5 is written as "06" and read back as 6.
void TestProbeProtocol::answerDatagrams() {
    QCOMPARE(AnswerDatagram(1, 0), QByteArray("0101"));
    QCOMPARE(AnswerDatagram(3, 7), QByteArray("0308"));
    QCOMPARE(AnswerDatagram(kEvaluateNowCode, 2), QByteArray("0403"));
    const GatewayAnswer read = ReadAnswer(AnswerDatagram(2, 5));
    QCOMPARE(int(read.code), 2);
    QCOMPARE(int(read.slotNumber), 6);
}

void TestProbeProtocol::probesVerifyForTheirSlotOnly() {
    ProbeRandom random;
    const ProbeSeeds seeds{-123, 4567};
    for (int slot = 0; slot < 8; ++slot) {
        const QByteArray probe = ProbeDatagram(random, slot, seeds);
        QCOMPARE(VerifyProbe(random, probe, seeds), std::optional<int>(slot));
        // The second seed is off by one only, 4568 for 4567, and that alone must keep the probe
        // from verifying.
        QCOMPARE(VerifyProbe(random, probe, ProbeSeeds{-123, 4568}), std::nullopt);
    }
}

// Every altered row starts from one valid probe for slot 2 with the seeds 1 and 2. The copies
// share its bytes until they are written to, so changing one leaves the probe whole for the next
// row.
void TestProbeProtocol::nonProbesDoNotVerify_data() {
    ProbeRandom random;
    const QByteArray probe = ProbeDatagram(random, 2, {1, 2});
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("answer") << QByteArray("0101");
    QTest::newRow("one byte short") << probe.left(30);
    QTest::newRow("one byte more") << probe + 'x';
    QByteArray tampered = probe;
    // Flipping the lowest bit changes the byte whatever it held, so this row can never equal the
    // valid probe.
    tampered[20] = static_cast<char>(tampered[20] ^ 1);
    QTest::newRow("tampered text") << tampered;
    QByteArray otherKey = probe;
    // The cast keeps a byte above 127 from counting as negative where char is signed. The result
    // always differs from the old value: 7 becomes 8, 254 becomes 0 and 255 becomes 1.
    otherKey[1] = static_cast<char>((static_cast<quint8>(otherKey[1]) + 1) % 255);
    QTest::newRow("other key") << otherKey;
    QByteArray keyOutOfRange = probe;
    keyOutOfRange[0] = static_cast<char>(126);
    QTest::newRow("key out of range") << keyOutOfRange;
    QTest::newRow("64 KiB") << QByteArray(65507, '\0');
}

void TestProbeProtocol::nonProbesDoNotVerify() {
    QFETCH(QByteArray, datagram);
    ProbeRandom random;
    // The seeds must be the ones the rows were made with. With others every row would be refused
    // for its seeds, and the test would pass without trying the damage.
    QCOMPARE(VerifyProbe(random, datagram, {1, 2}), std::nullopt);
}

void TestProbeProtocol::seedsComeFromTheStore() {
    TestProgram program;
    IniSettingsStore store(program.dir.path() + QStringLiteral("/config"));
    // Reading leaves a store without seeds as it is; sending writes the defaults.
    QCOMPARE(ReadProbeSeeds(store).first, kDefaultProbeSeeds.first);
    // Both reads have to come before ProbeSeedsForSending(), which writes the defaults; after it
    // the key could no longer be found empty.
    QCOMPARE(ReadProbeSeeds(store).second, kDefaultProbeSeeds.second);
    QCOMPARE(program.mon(kProbeSeed1Key), QString());
    const ProbeSeeds sending = ProbeSeedsForSending(store);
    QCOMPARE(sending.first, kDefaultProbeSeeds.first);
    QCOMPARE(program.mon(kProbeSeed1Key), QString::number(kDefaultProbeSeeds.first));
    QCOMPARE(program.mon(kProbeSeed2Key), QString::number(kDefaultProbeSeeds.second));

    // The lowest value a qint16 holds, so the sign and the full range must survive being kept as
    // text. The store was opened before these values were set and still has to return them.
    program.setMon(kProbeSeed1Key, QStringLiteral("-32768"));
    program.setMon(kProbeSeed2Key, QStringLiteral("77"));
    QCOMPARE(ReadProbeSeeds(store).first, qint16(-32768));
    QCOMPARE(ProbeSeedsForSending(store).second, qint16(77));
    // Sending fills in missing seeds only; one that is already there stays as it was.
    QCOMPARE(program.mon(kProbeSeed2Key), QStringLiteral("77"));
}

void TestProbeProtocol::ports_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("plain") << QStringLiteral("5000") << 5000;
    QTest::newRow("blanks") << QStringLiteral(" 80 ") << 80;
    // A fraction is rounded, not refused: 1.5 gives port 2.
    QTest::newRow("fraction") << QStringLiteral("1.5") << 2;
    QTest::newRow("highest") << QStringLiteral("65535") << 65535;
    QTest::newRow("zero") << QStringLiteral("0") << -1;
    QTest::newRow("negative") << QStringLiteral("-1") << -1;
    QTest::newRow("too high") << QStringLiteral("70000") << -1;
    QTest::newRow("trailing letter") << QStringLiteral("80a") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("word") << QStringLiteral("port") << -1;
}

void TestProbeProtocol::ports() {
    QFETCH(QString, text);
    QFETCH(int, port);
    const auto read = ProbePort(text);
    // -1 can stand for "no port" because a port that was read is never negative.
    QCOMPARE(read ? int(*read) : -1, port);
}

void TestProbeProtocol::addresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal"); // empty when the text is no address
    QTest::addColumn<bool>("lookedUp");   // whether it is worth looking up as a name
    QTest::newRow("dotted") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1") << false;
    QTest::newRow("blanks") << QStringLiteral(" 127.0.0.2 ") << QStringLiteral("127.0.0.2")
                            << false;
    QTest::newRow("IPv6") << QStringLiteral("::1") << QStringLiteral("::1") << false;
    QTest::newRow("host name") << QStringLiteral("gate-1.lan") << QString() << true;
    QTest::newRow("empty") << QString() << QString() << false;
    // Four dotted numbers with one out of range are neither an address nor a name worth a lookup.
    QTest::newRow("octet too large") << QStringLiteral("300.1.2.3") << QString() << false;
    QTest::newRow("spaces inside") << QStringLiteral("not an address!") << QString() << false;
    QTest::newRow("three parts") << QStringLiteral("10.0.0.") << QString() << false;
}

void TestProbeProtocol::addresses() {
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QFETCH(bool, lookedUp);
    const auto address = LiteralAddress(text);
    QCOMPARE(address ? address->toString() : QString(), literal);
    // The name check gets the text trimmed, while LiteralAddress() above gets it with its blanks
    // and has to cope with them itself.
    QCOMPARE(CouldBeHostName(text.trimmed()), lookedUp);
}

// A name is looked up on Qt's lookup threads; the answer comes back later, once.
void TestProbeProtocol::lookupAnswersLater() {
    HostLookup lookup;
    int answers = 0;
    std::optional<QHostAddress> found;
    lookup.lookup(QStringLiteral("localhost"), [&](std::optional<QHostAddress> address) {
        ++answers;
        found = address;
    });
    // No event loop has run since the call, so an answer counted here would have come before the
    // caller was ready for it.
    QCOMPARE(answers, 0);
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 20000);
    QVERIFY(found);
    QVERIFY(found->isLoopback());
    // Runs the event loop a little longer, so that a second answer would still be counted below.
    QTest::qWait(50);
    QCOMPARE(answers, 1);
}

QTEST_GUILESS_MAIN(TestProbeProtocol)
#include "tst_probeprotocol.moc"
