/*
 * Checks the scrambling of gateway probes from the single-code step up to whole datagrams. A
 * random value yields a key, the key and two seeds drive the generator, and its values shift each
 * text byte; the key travels in front as two bytes in base 255. Some tests pin exact bytes and
 * rounding, others check properties such as key range and repeatability. Each test that draws
 * random values builds its own generators, so the tests share no state and need no order.
 */
#include "core/probe/Crypto.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"

#include <QSet>
#include <QTest>
#include <cmath>

using namespace tarvik;

class TestCrypto final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeWrapsAndRounds_data();
    void codeWrapsAndRounds();
    void generatorRepeatsAfterResetAndSeed();
    void knownOutputIsStable();
    void emptyTextGivesKeyOnly();
    void keyFromValue_data();
    void keyFromValue();
    void keysStayInRange();
    void sameTextSeedsAndKeyGiveSameBytes();
    void seedsAndKeyChangeTheOutput();
    void everyCodeCanAppear();
};

void TestCrypto::codeWrapsAndRounds_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("t");
    QTest::addColumn<int>("expected");
    // v = code + t: above 255 it loses 255 (not 256), then ties go to the even number.
    QTest::newRow("255.3 wraps to 0.3") << 255 << 0.3f << 0;
    // In row names the number is the sum before the wrap: 255 + 0.5 = 255.5, less 255 leaves 0.5,
    // and the tie goes to 0.
    QTest::newRow("255.5 wraps to 0.5, tie to 0") << 255 << 0.5f << 0;
    QTest::newRow("256.7 wraps to 1.7") << 255 << 1.7f << 2;
    QTest::newRow("254.5 tie to 254") << 254 << 0.5f << 254;
    QTest::newRow("253.5 tie to 254") << 253 << 0.5f << 254;
    QTest::newRow("exactly 255 stays") << 1 << 254.0f << 255;
    QTest::newRow("largest sum wraps to 255") << 255 << std::nextafter(255.0f, 0.0f) << 255;
    // The sum is rounded to single precision before the wrap and the rounding: a t just
    // above one half is lost in the sum and the tie rule decides.
    QTest::newRow("single-precision sum, no wrap") << 100 << std::nextafter(0.5f, 1.0f) << 100;
    // In double precision 0.50000006 would be left after the wrap and round to 1; in single
    // precision the sum is exactly 255.5, so the result is 0.
    QTest::newRow("single-precision sum, wrap") << 255 << std::nextafter(0.5f, 1.0f) << 0;
}

void TestCrypto::codeWrapsAndRounds() {
    QFETCH(int, code);
    QFETCH(float, t);
    QFETCH(int, expected);
    QCOMPARE(int(ScrambledCode(static_cast<quint8>(code), t)), expected);
}

void TestCrypto::generatorRepeatsAfterResetAndSeed() {
    ProbeRandom a;
    ProbeRandom b;
    // Puts b in a different state from a, so equal sequences below show that reset followed by
    // seed wipes out earlier use.
    b.seedFromClock();
    b.next();
    a.reset(-1.0f);
    a.seed(1234.0f);
    b.reset(-1.0f);
    b.seed(1234.0f);
    for (int i = 0; i < 1000; ++i) {
        const float value = a.next();
        QCOMPARE(b.next(), value);
        QVERIFY(value >= 0.0f && value < 1.0f);
    }
    // Seeds that differ only in sign lead elsewhere.
    a.reset(-1.0f);
    a.seed(1.0f);
    b.reset(-1.0f);
    b.seed(-1.0f);
    QVERIFY(a.next() != b.next());
}

// Peers built at another time must read the probes of this monitor: the generator and the
// passes may never change their output.
void TestCrypto::knownOutputIsStable() {
    ProbeRandom random;
    // The first two bytes carry the key: 0x30 is 48 and 0x69 is 105, and 48 * 255 + 105 = 12345.
    QCOMPARE(ScrambleWithKey(random, ProbeText(0), 23917, -7321, 12345).toHex(),
             QByteArray("3069d0bc154d4654fbbfb2f4c6a9b17d3b9b7648ae3a4e9651a6674d8ac062"));
    // Reuses the generator the call above has advanced, so these bytes also depend on no state
    // leaking between calls.
    QCOMPARE(ScrambleWithKey(random, ProbeText(7), 1, -1, 31999).toHex(),
             QByteArray("7d7c16f297db46821408cda7c4d466a902d3e3be4adfa7a7083553a5545b59"));
    random.reset(-1.0f);
    random.seed(0.0f);
    QCOMPARE(random.next(), 0.035845816135406494f);
}

void TestCrypto::emptyTextGivesKeyOnly() {
    ProbeRandom random;
    const QByteArray scrambled = Scramble(random, QByteArray(), 5, 6);
    QCOMPARE(scrambled.size(), 2);
    QVERIFY(static_cast<quint8>(scrambled[0]) <= 125);
    QVERIFY(static_cast<quint8>(scrambled[1]) <= 254);
    // 256 = 1 * 255 + 1, hence two bytes of 1.
    QCOMPARE(ScrambleWithKey(random, QByteArray(), 5, 6, 256), QByteArray("\x01\x01", 2));
}

// The rows fit value * 32000 with the fraction dropped: the largest value below 1 gives about
// 31999.998, so 31999 and never 32000.
void TestCrypto::keyFromValue_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("key");
    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("one half") << 0.5f << 16000;
    QTest::newRow("largest value") << std::nextafter(1.0f, 0.0f) << 31999;
    // 31940.99998... would round to 31941 in single precision; the key takes the exact
    // product.
    QTest::newRow("no single-precision rounding first")
        << static_cast<float>(16746283.0 / 16777216.0) << 31940;
}

void TestCrypto::keyFromValue() {
    QFETCH(float, value);
    QFETCH(int, key);
    QCOMPARE(ProbeKeyFromValue(value), key);
}

void TestCrypto::keysStayInRange() {
    ProbeRandom random;
    QSet<int> keys;
    for (int i = 0; i < 500; ++i) {
        const QByteArray probe = Scramble(random, ProbeText(i % 8), 11, 22);
        QCOMPARE(probe.size(), kProbeDatagramLength);
        const int high = static_cast<quint8>(probe[0]);
        const int low = static_cast<quint8>(probe[1]);
        QVERIFY2(high <= 125 && low <= 254, qPrintable(QStringLiteral("%1 %2").arg(high).arg(low)));
        keys.insert(high * 255 + low);
    }
    // Keys come from the clock, so the probes of one round differ.
    QVERIFY(keys.size() > 400);
    // The low byte runs from 0 to 254, so 255 already carries into the high byte. The top key
    // splits as 125 * 255 + 124 = 31999.
    for (const auto& [key, high, low] : {std::tuple{0, 0, 0}, std::tuple{254, 0, 254},
                                         std::tuple{255, 1, 0}, std::tuple{31999, 125, 124}}) {
        const QByteArray scrambled = ScrambleWithKey(random, "x", 1, 2, key);
        QCOMPARE(int(static_cast<quint8>(scrambled[0])), high);
        QCOMPARE(int(static_cast<quint8>(scrambled[1])), low);
    }
}

void TestCrypto::sameTextSeedsAndKeyGiveSameBytes() {
    ProbeRandom random;
    const QByteArray text = ProbeText(3);
    const QByteArray first = ScrambleWithKey(random, text, -32768, 32767, 777);
    // Moves the generator on between two identical calls; the second must still give the same
    // bytes.
    Scramble(random, "something else", 9, 9);
    QCOMPARE(ScrambleWithKey(random, text, -32768, 32767, 777), first);
    // A clock-keyed call is the keyed scrambling with the key it carries in front.
    const QByteArray drawn = Scramble(random, text, 100, -200);
    // Rebuilds the clock-drawn key from the two leading bytes, as anyone reading the probe has to.
    const int key = static_cast<quint8>(drawn[0]) * 255 + static_cast<quint8>(drawn[1]);
    QCOMPARE(ScrambleWithKey(random, text, 100, -200, key), drawn);
}

void TestCrypto::seedsAndKeyChangeTheOutput() {
    ProbeRandom random;
    const QByteArray text = ProbeText(0);
    // The key bytes are cut off, since a changed key would alter them anyway and hide a text that
    // stayed the same.
    const QByteArray base = ScrambleWithKey(random, text, 10, 20, 30).mid(2);
    QVERIFY(ScrambleWithKey(random, text, 11, 20, 30).mid(2) != base);
    QVERIFY(ScrambleWithKey(random, text, 10, 21, 30).mid(2) != base);
    QVERIFY(ScrambleWithKey(random, text, 10, 20, 31).mid(2) != base);
    QVERIFY(base != text);
}

void TestCrypto::everyCodeCanAppear() {
    ProbeRandom random;
    QByteArray text;
    for (int code = 0; code < 256; ++code) {
        text.append(static_cast<char>(code));
    }
    QSet<int> seen;
    // 200 keys give 51200 scrambled bytes. Codes 0 and 255 are the rarer ones, as each is rounded
    // from a range only half as wide, 0 to 0.5 and 254.5 to 255, so far fewer keys could miss one.
    for (int key = 0; key < 200; ++key) {
        for (char c : ScrambleWithKey(random, text, 1, 2, key).mid(2)) {
            seen.insert(static_cast<quint8>(c));
        }
    }
    QCOMPARE(seen.size(), 256);
}

// Runs without a GUI application, so no display is needed. The moc include below must stay because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
