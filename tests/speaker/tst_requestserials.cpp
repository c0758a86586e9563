/*
 * Feeds each row's raw serial texts through ReadSpeechSerial into one RequestSerials, then
 * compares the requests taken, with their missed counts, to the expected list. Qt Test pairs the
 * table with the test by the _data suffix and runs it once per row.
 */
#include "RequestSerials.h"
#include "core/Notices.h"

#include <QTest>

using namespace tarvik;

// Serials as the speaker reads them one after another from the settings file.
class RequestSerialsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tellsNewRequests_data() {
        QTest::addColumn<quint64>("baseline");
        QTest::addColumn<QStringList>("readings");
        // Each request taken, as "serial" or "serial after N missed".
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("nothing new") << quint64(3) << QStringList{"3", "3"} << QStringList{};
        QTest::newRow("one after another")
            << quint64(3) << QStringList{"4", "4", "5"} << QStringList{"4", "5"};
        // 7 - 3 - 1 = 3: serials 4, 5 and 6 were never read.
        QTest::newRow("several between two reads")
            << quint64(3) << QStringList{"7"} << QStringList{"7 after 3 missed"};
        // A serial below the last one means counting began again at 1, so 1 has none missed, and 3
        // then skips 2.
        QTest::newRow("file started afresh")
            << quint64(9) << QStringList{"1", "3"} << QStringList{"1", "3 after 1 missed"};
        QTest::newRow("afresh, read late")
            << quint64(9) << QStringList{"2"} << QStringList{"2 after 1 missed"};
        // Unusable texts leave the baseline at 2, so 3 follows with none missed.
        QTest::newRow("no serial is no request")
            << quint64(2) << QStringList{"", "x", "-1", "3"} << QStringList{"3"};
        // The empty reading must not reset the count, or the returning 2 would pass for new.
        QTest::newRow("a serial gone and back")
            << quint64(2) << QStringList{"", "2"} << QStringList{};
        QTest::newRow("first request ever") << quint64(0) << QStringList{"1"} << QStringList{"1"};
    }
    void tellsNewRequests() {
        QFETCH(quint64, baseline);
        QFETCH(QStringList, readings);
        QFETCH(QStringList, taken);
        // Shared by all of the row's readings, since each is judged against those before it.
        RequestSerials serials(baseline);
        QStringList actual;
        for (const QString& reading : readings) {
            if (const auto request = serials.take(ReadSpeechSerial(reading))) {
                actual << (request->missed == 0 ? QString::number(request->serial)
                                                : QStringLiteral("%1 after %2 missed")
                                                      .arg(request->serial)
                                                      .arg(request->missed));
            }
        }
        QCOMPARE(actual, taken);
    }
};

QTEST_GUILESS_MAIN(RequestSerialsTest)
#include "tst_requestserials.moc"
