// The CSV export: fields quoted and kept from being taken for formulas, times with the offset
// each check was made at, hours older than the raw rows as summaries before the checks, a
// span that picks rows by their time, and an export while a writer holds its lock.
#include "HistoryChecks.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The offset is given in minutes because some zones are not whole hours from UTC: 330 becomes
// 19800 seconds, or +05:30.
QDateTime At(int month, int day, int hour, int minute, int second, int offsetMinutes) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second),
                     QTimeZone(offsetMinutes * 60));
}

// Fields are joined as they stand, so a caller passes each one already quoted or prefixed as the
// file should hold it.
QByteArray Row(const QByteArrayList& fields) {
    return fields.join(',') + "\r\n";
}

const QByteArray kShopName = "Shop, \"main\"";
// The comma and the quotes force quoting, and each inner quote is doubled.
const QByteArray kShopNameField = "\"Shop, \"\"main\"\"\"";
const QByteArray kShopTarget = "https://shop.example/?a=1,b=2";
const QByteArray kShopTargetField = "\"https://shop.example/?a=1,b=2\"";
const QByteArray kGateName = "=HYPERLINK(\"x\")";
// The apostrophe that keeps a spreadsheet from reading a formula goes inside the outer quotes,
// directly before the equals sign.
const QByteArray kGateNameField = "\"'=HYPERLINK(\"\"x\"\")\"";

CheckOutcome Shop(const QDateTime& at, bool up, qint64 ms, const QString& reason = {}) {
    return Check(EntryKind::Server, 0, QString::fromUtf8(kShopName), QString::fromUtf8(kShopTarget),
                 at, up, ms, reason);
}

CheckOutcome Gate(const QDateTime& at, bool up, const QString& reason) {
    return Check(EntryKind::Gateway, 1, QString::fromUtf8(kGateName), QStringLiteral("10.0.0.1"),
                 at, up, -1, reason);
}

} // namespace

// The tests share one database, filled once by initTestCase, and Qt Test runs them in the order
// they are declared. exportsWhileAWriterHoldsItsLock commits extra checks, so it has to stay after
// wholeHistory and span, which expect the original rows.
class HistoryExportTest final : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

    // An invalid time leaves that end of the span open. A failed export is logged as a warning and
    // comes back as empty bytes, without even the header.
    QByteArray exported(const QDateTime& since, const QDateTime& until) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const HistoryExportResult result = ExportHistoryCsv(path_, out, since, until);
        if (!result.ok()) {
            qWarning("%s", qPrintable(result.problem));
            return {};
        }
        return out.data();
    }

private Q_SLOTS:
    // Three weeks ago, checks now pruned to their hours' summaries; this evening, checks
    // at three offsets.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("history.sqlite"));
        HistoryStore store(path_);
        QVERIFY(
            !store.record({Shop(At(11, 24, 10, 5, 0, 60), true, 100),
                           Gate(At(11, 24, 10, 40, 0, 330), false, QStringLiteral("no answer"))}));
        // With the 10:05 check this makes three in one hour, one of them failed. The failed one's
        // -1 stays out of the times: the average is (100 + 140) / 2 = 120.0, not 79.7.
        QVERIFY(
            !store.record({Shop(At(11, 24, 10, 20, 0, 60), false, -1, QStringLiteral("refused")),
                           Shop(At(11, 24, 10, 50, 0, 60), true, 140)}));
        QVERIFY(!store.prune(At(12, 14, 19, 0, 0, 60)));
        QVERIFY(!store.record({Shop(At(12, 14, 18, 35, 42, 60), true, 120)}));
        // In UTC these are 17:36 and 17:37, just after the shop's 17:35:42, though their local
        // clocks read 23:06 and 12:37. The export has to order rows by instant, not by the written
        // time.
        QVERIFY(!store.record(
            {Gate(At(12, 14, 23, 6, 0, 330), false, QStringLiteral("no answer\r\nsecond line")),
             Check(EntryKind::Server, 2, QStringLiteral("@Mail"), QStringLiteral("-x"),
                   At(12, 14, 12, 37, 0, -300), true, -1)}));
    }

    void wholeHistory() {
        // Summary rows leave the result, time and reason columns empty, and check rows leave the
        // last five empty. Hours are cut in UTC, so the gateway's 10:40+05:30 falls in the hour
        // from 05:00 UTC, written as 10:30+05:30.
        const QByteArray expected =
            QByteArray(kHistoryCsvHeader) + "\r\n" +
            // 05:10 UTC: the gateway's hour comes first.
            Row({"2026-11-24T10:30:00+05:30", "hour", "gateway", "1", kGateNameField, "10.0.0.1",
                 "", "", "", "1", "1", "", "", ""}) +
            Row({"2026-11-24T10:00:00+01:00", "hour", "web", "0", kShopNameField, kShopTargetField,
                 "", "", "", "3", "1", "100", "120.0", "140"}) +
            Row({"2026-12-14T18:35:42+01:00", "check", "web", "0", kShopNameField, kShopTargetField,
                 "1", "120", "", "", "", "", "", ""}) +
            Row({"2026-12-14T23:06:00+05:30", "check", "gateway", "1", kGateNameField, "10.0.0.1",
                 "0", "", "\"no answer\r\nsecond line\"", "", "", "", "", ""}) +
            Row({"2026-12-14T12:37:00-05:00", "check", "web", "2", "'@Mail", "'-x", "1", "", "", "",
                 "", "", "", ""});
        QCOMPARE(exported({}, {}), expected);
    }

    void span_data() {
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QStringList>("times");
        // Both ends are inclusive: the first check is exactly at the start, and the gateway's,
        // 17:36:00 UTC, exactly at the end.
        QTest::newRow("evening only") << At(12, 14, 18, 35, 42, 60) << At(12, 14, 18, 36, 0, 60)
                                      << QStringList{QStringLiteral("2026-12-14T18:35:42+01:00"),
                                                     QStringLiteral("2026-12-14T23:06:00+05:30")};
        // An hour is in the span when it starts in it.
        QTest::newRow("the old web hour and the first check")
            << At(11, 24, 9, 0, 0, 0) << At(12, 14, 17, 35, 42, 0)
            << QStringList{QStringLiteral("2026-11-24T10:00:00+01:00"),
                           QStringLiteral("2026-12-14T18:35:42+01:00")};
        QTest::newRow("nothing") << At(12, 1, 0, 0, 0, 0) << At(12, 2, 0, 0, 0, 0) << QStringList();
    }

    void span() {
        QFETCH(QDateTime, since);
        QFETCH(QDateTime, until);
        QFETCH(QStringList, times);
        const QList<QByteArray> lines = exported(since, until).split('\n');
        QStringList seen;
        for (const QByteArray& line : lines.mid(1)) {
            // A reason may hold a line break, so one record can cover two lines here. Only a line
            // starting with the year begins a record; the rest of a reason and the empty last
            // piece are passed over.
            if (line.startsWith("2026")) {
                seen << QString::fromUtf8(line.left(line.indexOf(',')));
            }
        }
        QCOMPARE(seen, times);
    }

    // A writer in the middle of a transaction: the export reads what was committed before.
    void exportsWhileAWriterHoldsItsLock() {
        SqliteDatabase writer;
        writer.open(path_, SqliteDatabase::Access::ReadWriteCreate);
        writer.execute("BEGIN IMMEDIATE");
        // Pruning left three raw checks, so this adds three uncommitted copies, each a second
        // later: the export must show 3 before the commit and 6 after it.
        writer.execute("INSERT INTO checks(entry, at_ms, utc_offset_s, slot, up) "
                       "SELECT entry, at_ms + 1000, utc_offset_s, slot, up FROM checks");
        const QByteArray during = exported({}, {});
        writer.execute("COMMIT");
        QCOMPARE(during.count(",check,"), 3);
        QCOMPARE(exported({}, {}).count(",check,"), 6);
    }

    // A device that takes nothing: the export says so.
    void unwritableDeviceIsReported() {
        // The buffer is never opened, so writing to it fails while the database itself can still
        // be read.
        QBuffer closed;
        const HistoryExportResult result = ExportHistoryCsv(path_, closed, {}, {});
        QVERIFY(!result.ok());
        QVERIFY2(result.problem.startsWith(QStringLiteral("the export cannot be written")),
                 qPrintable(result.problem));
    }
};

QTEST_GUILESS_MAIN(HistoryExportTest)
#include "tst_historyexport.moc"
