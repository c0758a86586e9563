/*
 * Writes a span of the history as CSV in two passes over one read transaction: first the hourly
 * summaries from before the raw rows begin, then the raw checks from there on. Both passes feed a
 * small buffering writer that remembers a failed write, which ends the loops early. Database
 * errors and device errors both end up as the result's problem text, so a caller has to look at
 * ok() before relying on the row counts.
 */
#include "history/HistoryExport.h"

#include "history/HistoryDatabase.h"
#include "history/Sqlite.h"

#include <QIODevice>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tarvik {
namespace {

using namespace HistoryDatabase;

constexpr qsizetype kChunkBytes = 64 * 1024;

// An offset of 3600 turns 0 ms into 1970-01-01T01:00:00+01:00. The sign is written apart from the
// digits, so -12600 s becomes 210 minutes and then -03:30.
QByteArray IsoTime(qint64 ms, int utcOffsetSeconds) {
    // The wall time at that offset, read off as if it were UTC, so that no time zone rule is
    // consulted per row.
    const QDateTime wall =
        QDateTime::fromMSecsSinceEpoch(ms + qint64{utcOffsetSeconds} * 1000, Qt::UTC);
    const int offsetMinutes = std::abs(utcOffsetSeconds) / 60;
    return wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           (utcOffsetSeconds < 0 ? '-' : '+') +
           QByteArray::number(offsetMinutes / 60).rightJustified(2, '0') + ':' +
           QByteArray::number(offsetMinutes % 60).rightJustified(2, '0');
}

// A text field as RFC 4180 wants it, kept from being taken for a formula.
QByteArray TextField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (!field.isEmpty() && (field.front() == '=' || field.front() == '+' || field.front() == '-' ||
                             field.front() == '@')) {
        field.prepend('\'');
    }
    // Quoting comes after the apostrophe, which so lands inside the quotes: =1,2 becomes "'=1,2".
    if (field.contains(',') || field.contains('"') || field.contains('\r') ||
        field.contains('\n')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

// An absent value gives an empty column, which keeps it distinct from a measured 0.
QByteArray Number(std::optional<qint64> value) {
    return value ? QByteArray::number(*value) : QByteArray();
}

// Collects rows and passes them on in chunks of at least kChunkBytes, so that the device is not
// called for each row. The caller has to call send() once more at the end for the last, partly
// filled chunk.
class CsvWriter final {
public:
    explicit CsvWriter(QIODevice& out) : out_(out) {}

    void row(std::initializer_list<QByteArray> fields) {
        bool first = true;
        for (const QByteArray& field : fields) {
            if (!first) {
                buffer_ += ',';
            }
            buffer_ += field;
            first = false;
        }
        buffer_ += "\r\n";
        if (buffer_.size() >= kChunkBytes) {
            send();
        }
    }

    // False when the device did not take everything.
    bool send() {
        // A failure is final: after a short write nothing more goes out, as later rows would
        // follow a gap. The buffer is emptied all the same, so it cannot grow.
        if (!failed_ && !buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) {
            failed_ = true;
        }
        buffer_.clear();
        return !failed_;
    }

    bool failed() const { return failed_; }

private:
    QIODevice& out_;
    QByteArray buffer_;
    bool failed_ = false;
};

} // namespace

HistoryExportResult ExportHistoryCsv(const QString& databasePath, QIODevice& out,
                                     const QDateTime& since, const QDateTime& until) {
    HistoryExportResult result;
    const qint64 sinceMs =
        since.isValid() ? since.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 untilMs =
        until.isValid() ? until.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    CsvWriter csv(out);
    try {
        SqliteDatabase db;
        openForReading(db, databasePath);
        // The horizon and both queries must see the same state; a pruning between them could
        // otherwise take raw rows whose hours the first pass had left out.
        SqliteTransaction read(db, SqliteTransaction::Kind::Read);
        const qint64 rawStart = RawRowsStart(db);
        // The header already holds its commas, so it goes in as a single field and only gets its
        // line end.
        csv.row({QByteArray(kHistoryCsvHeader)});
        if (sinceMs < rawStart) {
            // The comparison with 'gateway' gives 0 or 1, so within an hour the gateways come
            // after the other entries.
            SqliteStatement hours = db.prepare(
                "SELECT h.hour, h.utc_offset_s, e.kind, h.slot, e.name, e.target, h.checks, "
                "h.failures, h.timed, h.sum_ms, h.min_ms, h.max_ms "
                "FROM hourly AS h JOIN entries AS e ON e.id = h.entry "
                "WHERE h.hour >= ?1 AND h.hour < ?2 AND h.hour <= ?3 "
                "ORDER BY h.hour, e.kind = 'gateway', h.slot, e.id");
            // An hour that began before since is left out: 10:20 starts with the hour of 11:00.
            // The open end is bound as it is, since rounding the lowest value would overflow.
            hours.bind(1, sinceMs == std::numeric_limits<qint64>::min()
                              ? sinceMs
                              : HourCeil(sinceMs) / kHourMs);
            hours.bind(2, rawStart / kHourMs);
            // The hour until falls in is included whole: 12:30 still takes the summary of 12:00.
            hours.bind(3, untilMs / kHourMs);
            while (hours.step() && !csv.failed()) {
                // Only timed checks count in the mean: a sum of 250 ms over 2 of them gives 125.0,
                // and an hour with none leaves the column empty.
                const qint64 timed = hours.integer(8);
                csv.row({IsoTime(hours.integer(0) * kHourMs, static_cast<int>(hours.integer(1))),
                         "hour",
                         TextField(hours.text(2)),
                         QByteArray::number(hours.integer(3)),
                         TextField(hours.text(4)),
                         TextField(hours.text(5)),
                         {},
                         {},
                         {},
                         QByteArray::number(hours.integer(6)),
                         QByteArray::number(hours.integer(7)),
                         Number(hours.optionalInteger(10)),
                         timed > 0 ? QByteArray::number(static_cast<double>(hours.integer(9)) /
                                                            static_cast<double>(timed),
                                                        'f', 1)
                                   : QByteArray(),
                         Number(hours.optionalInteger(11))});
                ++result.hourRows;
            }
        }
        {
            // In the order of their rowid: the order the checks happened in.
            SqliteStatement checks = db.prepare(
                "SELECT c.at_ms, c.utc_offset_s, e.kind, c.slot, e.name, e.target, c.up, "
                "c.response_ms, c.reason FROM checks AS c CROSS JOIN entries AS e "
                "ON e.id = c.entry WHERE c.at_ms >= ?1 AND c.at_ms <= ?2 ORDER BY c.id");
            // Raw rows begin where the summaries end. Checks still stored from the hour the cutoff
            // falls in are skipped, as that hour's summary has counted them already.
            checks.bind(1, std::max(sinceMs, rawStart)).bind(2, untilMs);
            while (checks.step() && !csv.failed()) {
                csv.row({IsoTime(checks.integer(0), static_cast<int>(checks.integer(1))),
                         "check",
                         TextField(checks.text(2)),
                         QByteArray::number(checks.integer(3)),
                         TextField(checks.text(4)),
                         TextField(checks.text(5)),
                         checks.integer(6) != 0 ? "1" : "0",
                         Number(checks.optionalInteger(7)),
                         TextField(checks.text(8)),
                         {},
                         {},
                         {},
                         {},
                         {}});
                ++result.checkRows;
            }
        }
        read.commit();
    } catch (const SqliteError& error) {
        result.problem =
            QStringLiteral("the history cannot be read: %1 (%2)").arg(Why(error), databasePath);
        // Rows still in the buffer are dropped, but chunks sent before the error stay in out.
        return result;
    }
    // This also reports a chunk that failed inside the loops, because the writer remembers it.
    if (!csv.send()) {
        result.problem = QStringLiteral("the export cannot be written: %1").arg(out.errorString());
    }
    return result;
}

} // namespace tarvik
