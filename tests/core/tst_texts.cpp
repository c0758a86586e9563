/*
 * Checks the conversions between numbers, times and text against fixed expected values. Qt Test
 * runs a slot that has a `_data` partner once per row, and QFETCH looks a column up by the name
 * and type given to addColumn, so the two must agree. The slots share no state and may run in any
 * order.
 */
#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/NumberText.h"

#include <QTest>
#include <limits>

using namespace tarvik;

class TextsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatMinSec_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0:0";
        QTest::newRow("5") << 5 << "0:5";
        QTest::newRow("60") << 60 << "1:0";
        QTest::newRow("100") << 100 << "1:40";
        // Neither part is padded with zeros: 125 is 2 * 60 + 5, so the text is "2:5", not "2:05".
        QTest::newRow("125") << 125 << "2:5";
        QTest::newRow("7322") << 7322 << "122:2";
        QTest::newRow("-5") << -5 << "0:-5";
        QTest::newRow("-60") << -60 << "-1:0";
        // Division truncates toward zero, so both parts carry the sign: -65 / 60 is -1 and -65 %
        // 60 is -5.
        QTest::newRow("-65") << -65 << "-1:-5";
        QTest::newRow("int max") << 2147483647 << "35791394:7";
        // The lowest int has no positive counterpart, so code that negates first would overflow
        // here. 35791394 * 60 is 2147483640, which leaves 8.
        QTest::newRow("int min") << int(-2147483648LL) << "-35791394:-8";
    }
    void formatMinSec() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatMinSec(seconds), text);
    }

    void warningSentence_data() {
        QTest::addColumn<QString>("downSince");
        QTest::addColumn<QString>("sentence");
        // The two spaces after "at" belong to the expected text.
        const QString head =
            QStringLiteral("Warning! Critical service failure for Mail at  14/03/2026 10:00:00 "
                           "Service has not responded for ");
        QTest::newRow("first failure") << "14/03/2026 10:00:00" << head + "0 Minutes and 0 Seconds";
        QTest::newRow("100 s down") << "14/03/2026 09:58:20" << head + "1 Minutes and 40 Seconds";
        // From 07:58:58 to 10:00:00 is 7262 seconds, or 121 minutes and 2 seconds: minutes do not
        // carry over into hours.
        QTest::newRow("two hours") << "14/03/2026 07:58:58" << head + "121 Minutes and 2 Seconds";
        QTest::newRow("clock set back")
            << "14/03/2026 10:00:05" << head + "0 Minutes and -5 Seconds";
        // A start that cannot be parsed counts as no time elapsed, and the sentence is still
        // produced.
        QTest::newRow("not a date-time") << "yesterday" << head + "0 Minutes and 0 Seconds";
        QTest::newRow("empty") << "" << head + "0 Minutes and 0 Seconds";
    }
    void warningSentence() {
        QFETCH(QString, downSince);
        QFETCH(QString, sentence);
        // The current time is passed in, which keeps the expected durations independent of the
        // clock.
        const QDateTime now(QDate(2026, 3, 14), QTime(10, 0, 0));
        QCOMPARE(WarningSentence(QStringLiteral("Mail"), QStringLiteral("14/03/2026 10:00:00"),
                                 downSince, now),
                 sentence);
    }

    void dateTimeTextRoundTrips() {
        const QDateTime moment(QDate(1999, 9, 20), QTime(7, 5, 9));
        QCOMPARE(DateTimeText(moment), QStringLiteral("20/09/1999 07:05:09"));
        QCOMPARE(ParseDateTimeText(DateTimeText(moment)), std::optional(moment));
        // The result is the second moment minus the first, so an earlier second moment gives a
        // negative count.
        QCOMPARE(WholeSecondsBetween(moment, moment.addSecs(-3)), -3);
        // 31/02/2026 has the right shape but names no real day, so matching the pattern alone is
        // not enough.
        for (const char* bad : {"", "None", "20/09/1999", "31/02/2026 10:00:00", "garbage"}) {
            QVERIFY2(!ParseDateTimeText(QString::fromLatin1(bad)), bad);
        }
    }

    void readCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("absent") << "" << 0;
        QTest::newRow("plain") << "3" << 3;
        QTest::newRow("trailing text") << "3 servers" << 3;
        QTest::newRow("leading blanks") << "  5" << 5;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("negative") << "-2" << 0;
        QTest::newRow("above eight") << "12" << 8;
        // Twenty nines exceed even a 64-bit integer; the count must stop at the upper bound of 8,
        // not wrap round or fall back to 0.
        QTest::newRow("huge") << "99999999999999999999" << 8;
        QTest::newRow("fraction rounds") << "2.6" << 3;
        // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4, whereas std::round would give 3
        // for the first.
        QTest::newRow("tie to even down") << "2.5" << 2;
        QTest::newRow("tie to even up") << "3.5" << 4;
        QTest::newRow("exponent") << "7e0" << 7;
        QTest::newRow("sign only") << "-" << 0;
    }
    void readCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(ReadCount(text), count);
    }

    void leadingNumberAndInt16() {
        QCOMPARE(LeadingNumber(u"80a"), 80.0);
        QCOMPARE(LeadingNumber(u".5x"), 0.5);
        // An "e" without digits after it is not an exponent, so the number ends before it.
        QCOMPARE(LeadingNumber(u"1e"), 1.0);
        QCOMPARE(RoundToInt16(40000), qint16(32767));
        QCOMPARE(RoundToInt16(-40000), qint16(-32768));
        QCOMPARE(RoundToInt16(0.5), qint16(0));
        QCOMPARE(RoundToInt16(1.5), qint16(2));
        QCOMPARE(RoundToInt16(std::numeric_limits<double>::infinity()), qint16(32767));
        QCOMPARE(RoundToInt16(-std::numeric_limits<double>::infinity()), qint16(-32768));
        // NaN compares false with both bounds, so clamping alone would let it through to the
        // integer conversion, which is undefined for it.
        QCOMPARE(RoundToInt16(std::numeric_limits<double>::quiet_NaN()), qint16(0));
    }
};

QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
