/*
 * Turns the rows of the history database into entries, uptime percentages, chart points and
 * outages. Each public read calls ready() first, which opens or reopens the file, then runs its
 * queries inside one read transaction; a SqliteError on the way closes the connection, leaves a
 * problem text and gives an empty result. EntryReader splits time at rawStart_, taking hourly
 * summaries before it and raw checks from it on, so that no check counts twice. Bucket is the
 * common step from either kind of row to a chart point.
 */
#include "history/SqliteHistorySource.h"

#include "history/HistoryDatabase.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>

namespace tarvik {
namespace {

using namespace HistoryDatabase;

struct Counts {
    qint64 checks = 0;
    qint64 failures = 0;
};

// Responses of successful checks, summed up for one chart point.
struct Bucket {
    // The check's own time when points are not bucketed, otherwise the start of the bucket or
    // hour.
    qint64 startMs = 0;
    int checks = 0;
    int failures = 0;
    // Successful checks that came with a response time: the divisor of the mean, which can be less
    // than checks minus failures.
    qint64 timed = 0;
    qint64 sumMs = 0;
    // Meaningful when timed.
    qint64 minMs = 0;
    qint64 maxMs = 0;

    // A failed check adds nothing to the response figures, even if it has a time. After a success
    // of 40 ms, a success without a time and a failure: checks 3, failures 1, timed 1, mean 40.
    void add(bool up, std::optional<qint64> responseMs) {
        ++checks;
        if (!up) {
            ++failures;
            return;
        }
        if (responseMs) {
            // The initial zero is not a reading: comparing the first value with it would hold the
            // least at 0.
            minMs = timed > 0 ? std::min(minMs, *responseMs) : *responseMs;
            maxMs = timed > 0 ? std::max(maxMs, *responseMs) : *responseMs;
            ++timed;
            sumMs += *responseMs;
        }
    }

    ResponsePoint point() const {
        ResponsePoint p;
        p.at = LocalTime(startMs);
        p.checks = checks;
        p.failures = failures;
        // With nothing timed the response fields stay as ResponsePoint sets them, and the division
        // by zero is avoided.
        if (timed > 0) {
            p.meanMs = static_cast<double>(sumMs) / static_cast<double>(timed);
            p.minMs = static_cast<double>(minMs);
            p.maxMs = static_cast<double>(maxMs);
        }
        return p;
    }
};

// No checks gives no value, which is different from 0 %, where every check failed. With 200 checks
// and 3 failures the result is 98.5.
std::optional<double> Percentage(const Counts& counts) {
    if (counts.checks <= 0) {
        return std::nullopt;
    }
    const double up = static_cast<double>(counts.checks - counts.failures);
    return std::clamp(100.0 * up / static_cast<double>(counts.checks), 0.0, 100.0);
}

// The first hour that starts at or after fromMs.
qint64 FirstHour(qint64 fromMs) {
    // Hours are numbered from the epoch, as in the hourly table: a fromMs 2.5 hours after it gives
    // 3, so an hour that began before fromMs is left out whole.
    return HourCeil(fromMs) / kHourMs;
}

// Reads one entry within one read transaction.
class EntryReader final {
public:
    // Construct it inside the read transaction: the boundary between summaries and raw rows must
    // come from the same snapshot as the rows it divides.
    EntryReader(SqliteDatabase& db, qint64 entry, qint64 nowMs)
        : db_(db), entry_(entry), now_(nowMs), rawStart_(RawRowsStart(db)) {}

    // Checks with a time in [fromMs, now].
    Counts count(qint64 fromMs) {
        Counts counts;
        // With raw rows starting at hour 100 and fromMs at hour 97.5, hours 98 and 99 come from
        // the summaries and the rest from raw checks.
        if (fromMs < rawStart_) {
            SqliteStatement hours = db_.prepare(
                "SELECT coalesce(sum(checks), 0), coalesce(sum(failures), 0) FROM hourly "
                "WHERE entry = ?1 AND hour >= ?2 AND hour < ?3 AND hour <= ?4");
            hours.bind(1, entry_).bind(2, FirstHour(fromMs)).bind(3, rawStart_ / kHourMs);
            hours.bind(4, HourFloor(now_) / kHourMs);
            if (hours.step()) {
                counts.checks += hours.integer(0);
                counts.failures += hours.integer(1);
            }
        }
        {
            // In SQL "up = 0" is 1 for a failure, so its sum counts failures; coalesce is needed
            // because a sum over no rows is NULL.
            SqliteStatement raw =
                db_.prepare("SELECT count(*), coalesce(sum(up = 0), 0) FROM checks "
                            "WHERE entry = ?1 AND at_ms >= ?2 AND at_ms <= ?3");
            // The later of the two bounds keeps this query out of the hours already taken from the
            // summaries.
            raw.bind(1, entry_).bind(2, std::max(fromMs, rawStart_)).bind(3, now_);
            if (raw.step()) {
                counts.checks += raw.integer(0);
                counts.failures += raw.integer(1);
            }
        }
        return counts;
    }

    // Hourly summaries of the hours that start in [fromMs, now] and before beforeHour.
    void addHours(std::vector<ResponsePoint>& points, qint64 fromMs, qint64 beforeHour) {
        SqliteStatement hours = db_.prepare(
            "SELECT hour, checks, failures, timed, sum_ms, min_ms, max_ms FROM hourly "
            "WHERE entry = ?1 AND hour >= ?2 AND hour < ?3 AND hour <= ?4 ORDER BY hour");
        hours.bind(1, entry_).bind(2, FirstHour(fromMs)).bind(3, beforeHour);
        hours.bind(4, HourFloor(now_) / kHourMs);
        while (hours.step()) {
            Bucket bucket;
            bucket.startMs = hours.integer(0) * kHourMs;
            // The row already holds totals, so they are set directly and not passed through add().
            bucket.checks = static_cast<int>(hours.integer(1));
            bucket.failures = static_cast<int>(hours.integer(2));
            bucket.timed = hours.integer(3);
            bucket.sumMs = hours.integer(4);
            bucket.minMs = hours.integer(5);
            bucket.maxMs = hours.integer(6);
            points.push_back(bucket.point());
        }
    }

    // Raw checks in [fromMs, now] by their time, one point each or one per bucket of
    // bucketMs; hours before the raw rows from their summaries.
    void addChecks(std::vector<ResponsePoint>& points, qint64 fromMs, qint64 bucketMs) {
        // Summaries go in first, which keeps the points in time order; a week that reaches behind
        // the raw rows therefore starts with hourly points.
        if (fromMs < rawStart_) {
            addHours(points, fromMs, rawStart_ / kHourMs);
        }
        SqliteStatement raw =
            db_.prepare("SELECT at_ms, up, response_ms FROM checks "
                        "WHERE entry = ?1 AND at_ms >= ?2 AND at_ms <= ?3 ORDER BY at_ms");
        raw.bind(1, entry_).bind(2, std::max(fromMs, rawStart_)).bind(3, now_);
        Bucket bucket;
        while (raw.step()) {
            const qint64 at = raw.integer(0);
            // Rounds down to the bucket: with 600000 ms buckets, a check at 1234567 belongs to
            // 1200000. A width of 0 must skip the remainder, which would divide by zero.
            const qint64 start = bucketMs > 0 ? at - at % bucketMs : at;
            // The rows come in time order, so a new start means the previous bucket is complete. A
            // width of 0 closes it at each row, even when two checks share a time.
            if (bucket.checks > 0 && (bucketMs == 0 || bucket.startMs != start)) {
                points.push_back(bucket.point());
                bucket = Bucket();
            }
            bucket.startMs = start;
            bucket.add(raw.integer(1) != 0, raw.optionalInteger(2));
        }
        // No later row closes the last bucket, so without this the newest point would be missing.
        if (bucket.checks > 0) {
            points.push_back(bucket.point());
        }
    }

    // Outages that overlap [fromMs, now], and every outage still going on.
    std::vector<OutageRecord> outages(qint64 fromMs) {
        std::vector<OutageRecord> found;
        // A clock set back can put the end before the start, so the overlap test orders the two
        // itself: start 1000 and end 900 count as 900 to 1000.
        SqliteStatement rows = db_.prepare(
            "SELECT start_ms, end_ms, first_reason, ack_ms, ack_reason FROM outages WHERE "
            "entry = ?1 AND "
            "(end_ms IS NULL OR (min(start_ms, end_ms) <= ?3 AND max(start_ms, end_ms) >= ?2)) "
            "ORDER BY id");
        rows.bind(1, entry_).bind(2, fromMs).bind(3, now_);
        while (rows.step()) {
            OutageRecord outage;
            const qint64 start = rows.integer(0);
            const std::optional<qint64> end = rows.optionalInteger(1);
            outage.start = LocalTime(start);
            if (end) {
                outage.end = LocalTime(*end);
            }
            // The clock may have been set back during the outage.
            outage.seconds = std::max<qint64>(0, (end.value_or(now_) - start) / 1000);
            outage.firstReason = rows.text(2);
            if (const std::optional<qint64> acknowledged = rows.optionalInteger(3)) {
                outage.acknowledged = LocalTime(*acknowledged);
                outage.acknowledgedWhy = rows.text(4);
            }
            found.push_back(std::move(outage));
        }
        return found;
    }

private:
    SqliteDatabase& db_;
    qint64 entry_;
    qint64 now_;
    qint64 rawStart_;
};

} // namespace

SqliteHistorySource::SqliteHistorySource(QString path) : path_(std::move(path)) {}

bool SqliteHistorySource::ready() {
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) {
        db_.close();
        problem_ = QStringLiteral("no history has been recorded yet (%1)").arg(path_);
        return false;
    }
    // Device and inode identify the file behind the path. An open connection stays with the old
    // file after a move, so a changed pair means opening again.
    if (db_.isOpen() && st.st_dev == device_ && st.st_ino == inode_) {
        return true;
    }
    try {
        openForReading(db_, path_);
    } catch (const SqliteError& error) {
        failed(error);
        return false;
    }
    // Kept only once opening succeeded. The pair was read before opening, so a file swapped in
    // between differs at the next call and is opened anew.
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
}

// Closing makes the next ready() open the file afresh. The callers' statements and transaction are
// already destroyed when their catch blocks get here.
void SqliteHistorySource::failed(const SqliteError& error) {
    db_.close();
    problem_ = QStringLiteral("the history cannot be read: %1 (%2)").arg(Why(error), path_);
}

std::vector<HistoryEntry> SqliteHistorySource::entries() {
    std::vector<HistoryEntry> found;
    if (!ready()) {
        return found;
    }
    try {
        SqliteTransaction read(db_, SqliteTransaction::Kind::Read);
        // The comparison is 0 for servers and 1 for gateways, so gateways come last; within a slot
        // the most recently checked entry comes first.
        SqliteStatement rows =
            db_.prepare("SELECT id, kind, target, name, last_slot, last_at_ms FROM entries "
                        "ORDER BY kind = 'gateway', last_slot, last_at_ms DESC, id");
        while (rows.step()) {
            HistoryEntry entry;
            entry.id = rows.integer(0);
            // Any text other than the gateway's name reads as a server.
            entry.kind = rows.text(1) == KindName(EntryKind::Gateway) ? EntryKind::Gateway
                                                                      : EntryKind::Server;
            entry.target = rows.text(2);
            entry.name = rows.text(3);
            entry.slot = static_cast<int>(rows.integer(4));
            if (const std::optional<qint64> last = rows.optionalInteger(5)) {
                entry.lastChecked = LocalTime(*last);
            }
            found.push_back(std::move(entry));
        }
        read.commit();
    } catch (const SqliteError& error) {
        failed(error);
        return {};
    }
    problem_.clear();
    return found;
}

EntryHistory SqliteHistorySource::load(qint64 entryId, HistorySpan span, const QDateTime& now) {
    EntryHistory history;
    if (!ready()) {
        return history;
    }
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 fromMs = nowMs - SpanSeconds(span) * 1000;
    try {
        SqliteTransaction read(db_, SqliteTransaction::Kind::Read);
        {
            EntryReader reader(db_, entryId, nowMs);
            // The three uptimes are counted whatever span is charted, all ending at the same
            // nowMs.
            history.uptime.day =
                Percentage(reader.count(nowMs - SpanSeconds(HistorySpan::Day) * 1000));
            history.uptime.week =
                Percentage(reader.count(nowMs - SpanSeconds(HistorySpan::Week) * 1000));
            history.uptime.month =
                Percentage(reader.count(nowMs - SpanSeconds(HistorySpan::Month) * 1000));
            switch (span) {
            case HistorySpan::Day:
                reader.addChecks(history.points, fromMs, 0);
                break;
            case HistorySpan::Week:
                reader.addChecks(history.points, fromMs, kWeekBucketMs);
                break;
            case HistorySpan::Month:
            case HistorySpan::Year:
                // Points come from the summaries alone, even for hours that raw rows cover, so no
                // upper hour is set here and only now limits them.
                reader.addHours(history.points, fromMs, std::numeric_limits<qint64>::max());
                break;
            }
            history.outages = reader.outages(fromMs);
        }
        read.commit();
    } catch (const SqliteError& error) {
        failed(error);
        // Returns a fresh object, so a half-filled history does not get out.
        return {};
    }
    problem_.clear();
    return history;
}

// No value means either no checks or a failed read; problem() tells them apart, being empty after
// a successful one.
std::optional<double> SqliteHistorySource::dayUptime(qint64 entryId, const QDateTime& now) {
    if (!ready()) {
        return std::nullopt;
    }
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::optional<double> uptime;
    try {
        SqliteTransaction read(db_, SqliteTransaction::Kind::Read);
        {
            EntryReader reader(db_, entryId, nowMs);
            uptime = Percentage(reader.count(nowMs - SpanSeconds(HistorySpan::Day) * 1000));
        }
        read.commit();
    } catch (const SqliteError& error) {
        failed(error);
        return std::nullopt;
    }
    problem_.clear();
    return uptime;
}

} // namespace tarvik
