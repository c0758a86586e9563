// The history as the history window reads it back after rounds went through the recorder: a
// month of flapping servers (uptime, chart points and outages, also over spans that reach
// past the raw rows that daily pruning leaves), entries kept apart by identity when a removal
// moves slots, and a clock set back.
#include "HistoryChecks.h"
#include "history/HistoryDatabase.h"
#include "history/HistoryExport.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/SqliteHistorySource.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <map>
#include <optional>
#include <sqlite3.h>

using namespace tarvik;
using namespace tarvik::test;
using HistoryDatabase::kDayMs;
using HistoryDatabase::kHourMs;

namespace {

// Feeds made-up check rounds through HistoryRecorder or HistoryStore into SQLite files in
// temporary folders, then compares what SqliteHistorySource reads back with the expected figures.
// For the month of checks these come from FedEntry, an in-memory model that is given the very same
// outcomes, and the Describe and Described helpers turn both sides into text so that a mismatch
// can be read in the test output. initTestCase writes the month's file once and leaves monthPath_,
// end_ and fed_ for the tests that read it. The other tests build small files of their own with
// literal expectations.
constexpr qint64 kMinuteMs = 60 * 1000;

// What the test fed in for one entry, to reckon the expected figures from.
struct FedOutage {
    // Milliseconds since the epoch, the time of the first failed check.
    qint64 start = 0;
    // Empty while the outage is still going on.
    std::optional<qint64> end;
    QString reason;
};

// The reference model for one entry: its checks in the order fed, and the outages that follow from
// them. It knows nothing of pruning or summaries, so it can vouch for spans that the database
// answers from hourly rows.
struct FedEntry {
    std::vector<CheckOutcome> checks;
    std::vector<FedOutage> outages;

    // Must be called in the order the checks are made, because each check is judged against the
    // last outage. An outage runs from its first failure to the next good check, not to its last
    // failure: failures at minutes 0, 2, 4, 6 and 8 and a good check at 10 give ten minutes. Later
    // failures leave the first reason alone.
    void add(const CheckOutcome& check) {
        checks.push_back(check);
        const qint64 ms = check.at.toMSecsSinceEpoch();
        // Only the last outage can be open, since a new one is added only when the one before it
        // has an end.
        const bool inOutage = !outages.empty() && !outages.back().end;
        if (!check.up && !inOutage) {
            outages.push_back({ms, std::nullopt, check.reason});
        } else if (check.up && inOutage) {
            outages.back().end = ms;
        }
    }

    // Both ends count. With a check every two minutes and one exactly on each end, a day holds 721
    // checks, not 720.
    std::vector<CheckOutcome> within(qint64 from, qint64 to) const {
        std::vector<CheckOutcome> found;
        for (const CheckOutcome& check : checks) {
            const qint64 ms = check.at.toMSecsSinceEpoch();
            if (ms >= from && ms <= to) {
                found.push_back(check);
            }
        }
        return found;
    }

    // A share of checks, not of time. A span without checks gives no value, which must stay
    // distinct from 0 percent.
    std::optional<double> uptime(qint64 from, qint64 to) const {
        const std::vector<CheckOutcome> counted = within(from, to);
        if (counted.empty()) {
            return std::nullopt;
        }
        const auto up = std::count_if(counted.begin(), counted.end(),
                                      [](const CheckOutcome& check) { return check.up; });
        return 100.0 * static_cast<double>(up) / static_cast<double>(counted.size());
    }

    // The chart over [from, to]: every check, or buckets of bucketMs standing at their start.
    std::vector<ResponsePoint> points(qint64 from, qint64 to, qint64 bucketMs) const {
        // The map sorts by bucket start, so the points come out in time order.
        std::map<qint64, std::vector<CheckOutcome>> buckets;
        for (const CheckOutcome& check : within(from, to)) {
            const qint64 ms = check.at.toMSecsSinceEpoch();
            // Rounds down to a multiple of the bucket counted from the epoch: with hourly buckets,
            // 7,500,000 ms falls in the one starting at 7,200,000. A width of 0 keeps each check
            // at its own millisecond.
            buckets[bucketMs > 0 ? ms - ms % bucketMs : ms].push_back(check);
        }
        std::vector<ResponsePoint> points;
        for (const auto& [start, bucket] : buckets) {
            ResponsePoint point;
            point.at = QDateTime::fromMSecsSinceEpoch(start);
            double sum = 0;
            int timed = 0;
            for (const CheckOutcome& check : bucket) {
                ++point.checks;
                // A failed check counts in checks and failures but carries -1 as its response
                // time, which would spoil the mean and the minimum, so it stays out of them.
                if (!check.up) {
                    ++point.failures;
                    continue;
                }
                const auto ms = static_cast<double>(check.responseMs);
                sum += ms;
                ++timed;
                point.minMs = point.minMs ? std::min(*point.minMs, ms) : ms;
                point.maxMs = point.maxMs ? std::max(*point.maxMs, ms) : ms;
            }
            // A bucket holding only failures keeps mean, minimum and maximum empty; this also
            // avoids dividing by zero.
            if (timed > 0) {
                point.meanMs = sum / timed;
            }
            points.push_back(point);
        }
        return points;
    }

    // Outages are returned whole, not cut to the span: one that began before the span keeps its
    // true start and full length. Touching an end is enough to count. An open outage is taken
    // without looking at its start, which suits callers whose span ends at the last check.
    std::vector<FedOutage> outagesOver(qint64 from, qint64 to) const {
        std::vector<FedOutage> found;
        for (const FedOutage& outage : outages) {
            if (!outage.end || (outage.start <= to && *outage.end >= from)) {
                found.push_back(outage);
            }
        }
        return found;
    }
};

// Six decimals hide floating-point noise between two ways of summing, while "none" keeps a missing
// figure apart from zero.
QString Percent(std::optional<double> value) {
    return value ? QString::number(*value, 'f', 6) : QStringLiteral("none");
}

// Times are written in UTC so that two values for the same instant read alike whatever zone they
// carry. Three decimals absorb rounding differences in the means.
QString Describe(const ResponsePoint& p) {
    const auto number = [](std::optional<double> value) {
        return value ? QString::number(*value, 'f', 3) : QStringLiteral("-");
    };
    return QStringLiteral("%1 checks %2 failures %3 mean %4 min %5 max %6")
        .arg(p.at.toUTC().toString(Qt::ISODate))
        .arg(p.checks)
        .arg(p.failures)
        .arg(number(p.meanMs), number(p.minMs), number(p.maxMs));
}

// The length is passed in rather than worked out from start and end, so that the figure the source
// reports is itself compared.
QString Describe(qint64 start, std::optional<qint64> end, qint64 seconds, const QString& reason) {
    return QStringLiteral("%1 to %2, %3 s, %4")
        .arg(QDateTime::fromMSecsSinceEpoch(start).toUTC().toString(Qt::ISODate),
             end ? QDateTime::fromMSecsSinceEpoch(*end).toUTC().toString(Qt::ISODate)
                 : QStringLiteral("going on"))
        .arg(seconds)
        .arg(reason);
}

QStringList Described(const std::vector<ResponsePoint>& points) {
    QStringList lines;
    for (const ResponsePoint& point : points) {
        lines << Describe(point);
    }
    return lines;
}

// An invalid end time is how OutageRecord says that the outage goes on; it becomes an empty
// optional here to match FedOutage.
QStringList Described(const std::vector<OutageRecord>& outages) {
    QStringList lines;
    for (const OutageRecord& outage : outages) {
        lines << Describe(outage.start.toMSecsSinceEpoch(),
                          outage.end.isValid() ? std::optional(outage.end.toMSecsSinceEpoch())
                                               : std::nullopt,
                          outage.seconds, outage.firstReason);
    }
    return lines;
}

// Needs the moment of reading, because an outage still open is as long as the time from its start
// until now.
QStringList Described(const std::vector<FedOutage>& outages, qint64 now) {
    QStringList lines;
    for (const FedOutage& outage : outages) {
        lines << Describe(outage.start, outage.end,
                          (outage.end.value_or(now) - outage.start) / 1000, outage.reason);
    }
    return lines;
}

// Takes the first entry of that name, which is enough where names are unique, as in the month's
// file. Ids belong to the database, so tests look them up instead of assuming numbers.
std::optional<qint64> IdOf(const std::vector<HistoryEntry>& entries, const QString& name) {
    for (const HistoryEntry& entry : entries) {
        if (entry.name == name) {
            return entry.id;
        }
    }
    return std::nullopt;
}

// Hands rounds to the recorder, waiting now and then so that none is dropped from a full
// queue.
void Feed(HistoryRecorder& recorder, const std::vector<CheckRound>& rounds) {
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        recorder.record(rounds[i]);
        // Flushes after the 32nd round, the 64th and so on, so no more than 32 rounds are handed
        // over between flushes. This step has to stay within the number of rounds the recorder
        // lets wait.
        if (i % 32 == 31) {
            recorder.flush();
        }
    }
    // Covers the rounds after the last full batch; a list of ten rounds is flushed only here.
    // Callers may read the file once this returns.
    recorder.flush();
}

} // namespace

// Qt Test runs initTestCase before the other slots. Those only read the month's file and model, so
// each of them can also be run alone.
class HistoryTest final : public QObject {
    Q_OBJECT

    QTemporaryDir monthDir_;
    QString monthPath_;
    std::map<QString, FedEntry> fed_;
    // The last check's time: an hour's start, so that every span starts at an hour's start
    // too and the hourly summaries beyond the raw rows count exactly the span's checks.
    QDateTime end_;
    // Collects what the recorder says on both of its channels while the month is written.
    QStringList notices_;

private Q_SLOTS:
    // A month and two days of checks every two minutes: a steady server; a flapping one, down
    // ten minutes every six hours and five hours on one day that is older than the raw rows
    // at the end; a gateway down two hours on one day and going on down at the end.
    void initTestCase() {
        QVERIFY(monthDir_.isValid());
        monthPath_ = monthDir_.filePath(QStringLiteral("history.sqlite"));
        // A fixed offset of one hour has no summer time, and being a whole hour it keeps local
        // hours in step with the UTC hours the summaries use.
        end_ = QDateTime(QDate(2026, 12, 1), QTime(0, 0), QTimeZone(3600));
        // 32 days of 720 checks each, one every two minutes: 23,040 rounds.
        const int rounds = 32 * 720;
        // Counts back from the last round so that it falls exactly on end_. The distance is 23,039
        // × 120,000 = 2,764,680,000 ms, more than a 32-bit int holds, hence the qint64.
        const QDateTime start = end_.addMSecs(-qint64{rounds - 1} * 2 * kMinuteMs);
        // Whether each entry's previous check failed, which tells the first failure of an outage
        // from the following ones.
        std::map<QString, bool> down;
        int outageNumber = 0;
        const auto check = [&](EntryKind kind, int slot, const QString& name, const QDateTime& at,
                               bool up, qint64 responseMs) {
            QString reason;
            if (!up) {
                // Only the first failure gets a numbered reason, later ones say "timeout". An
                // outage read back with the wrong reason, or with that of another outage,
                // therefore shows up in the comparison.
                reason = down[name] ? QStringLiteral("timeout")
                                    : QStringLiteral("refused #%1").arg(++outageNumber);
            }
            // Has to follow the choice of reason, which still needs the state of the previous
            // check.
            down[name] = !up;
            const QString target = kind == EntryKind::Server
                                       ? QStringLiteral("https://example.test/") + name
                                       : QStringLiteral("10.0.0.9");
            CheckOutcome outcome =
                Check(kind, slot, name, target, at, up, up ? responseMs : -1, reason);
            // The model gets the same outcome that goes to the recorder, so the two cannot drift
            // apart.
            fed_[name].add(outcome);
            return outcome;
        };
        std::vector<CheckRound> fedRounds;
        for (int i = 0; i < rounds; ++i) {
            const QDateTime at = start.addMSecs(qint64{i} * 2 * kMinuteMs);
            // Five failing checks at the start of each 360-minute cycle, counted from the first
            // check. The long outage starts at round 2160, minute 4320, which is also the start of
            // a cycle, so the two merge into one outage of 150 checks.
            const bool flap = (i * 2) % 360 < 10 || (i >= 3 * 720 && i < 3 * 720 + 150);
            // Sixty checks make the two-hour outage. The last fifteen never see a recovery, so
            // that outage is open and has lasted 28 minutes at end_.
            const bool gateDown = (i >= 20 * 720 && i < 20 * 720 + 60) || i >= rounds - 15;
            // Elements of a braced list are evaluated left to right, so the outage numbers come
            // out the same in every run. The response times vary with i to give minimum, mean and
            // maximum different values.
            fedRounds.push_back(
                {check(EntryKind::Server, 0, QStringLiteral("Steady"), at, true, 100 + i % 7),
                 check(EntryKind::Server, 1, QStringLiteral("Flappy"), at, !flap, 200 + i % 13),
                 check(EntryKind::Gateway, 0, QStringLiteral("Gate"), at, !gateDown, 5 + i % 3)});
        }
        HistoryRecorder recorder(
            monthPath_, [this](const QString& line) { notices_ << line; },
            [this](const QString& line) { notices_ << line; });
        Feed(recorder, fedRounds);
        recorder.stop();
        // Dropped rounds are announced through these callbacks, so silence here shows that the
        // file was given everything the model holds.
        QCOMPARE(notices_, QStringList());
    }

    // Daily pruning left raw rows of the last fourteen days or so, summaries of every hour,
    // and the month's spans reach past the raw rows.
    void pruningLeftSummariesBeyondTheRawRows() {
        const qint64 endMs = end_.toMSecsSinceEpoch();
        // The raw rows may reach back a day more or less than fourteen, because pruning happens
        // daily and not at every round.
        const qint64 oldestRaw = QueryNumber(monthPath_, "SELECT min(at_ms) FROM checks");
        QVERIFY2(oldestRaw > endMs - 15 * kDayMs && oldestRaw < endMs - 13 * kDayMs,
                 qPrintable(QDateTime::fromMSecsSinceEpoch(oldestRaw).toString(Qt::ISODate)));
        const qint64 firstHour = QueryNumber(monthPath_, "SELECT min(hour) FROM hourly");
        // The hour column counts whole hours since the epoch, hence the multiplication.
        QCOMPARE(firstHour * kHourMs,
                 HistoryDatabase::HourFloor(
                     fed_[QStringLiteral("Steady")].checks.front().at.toMSecsSinceEpoch()));
        // 69,120 checks: the summaries cover the recent hours too, not only those whose raw rows
        // are gone, and count no check twice.
        QCOMPARE(QueryNumber(monthPath_, "SELECT sum(checks) FROM hourly"), qint64{3 * 32 * 720});
    }

    void entriesComeWebFirstBySlot() {
        SqliteHistorySource source(monthPath_);
        const std::vector<HistoryEntry> entries = source.entries();
        QCOMPARE(source.problem(), QString());
        QStringList seen;
        for (const HistoryEntry& entry : entries) {
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(KindName(entry.kind))
                        .arg(entry.slot)
                        .arg(entry.name, entry.target);
            QCOMPARE(entry.lastChecked, end_);
        }
        // Kind sorts before slot: the gateway in slot 0 comes after the web entry in slot 1.
        QCOMPARE(seen, QStringList({QStringLiteral("web 0 Steady https://example.test/Steady"),
                                    QStringLiteral("web 1 Flappy https://example.test/Flappy"),
                                    QStringLiteral("gateway 0 Gate 10.0.0.9")}));
    }

    void readsBackWhatWasFed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<HistorySpan>("span");
        QTest::addColumn<qint64>("bucketMs");
        for (const QString& name :
             {QStringLiteral("Steady"), QStringLiteral("Flappy"), QStringLiteral("Gate")}) {
            QTest::addRow("%s day", qPrintable(name)) << name << HistorySpan::Day << qint64{0};
            QTest::addRow("%s week", qPrintable(name))
                << name << HistorySpan::Week << SqliteHistorySource::kWeekBucketMs;
            QTest::addRow("%s month", qPrintable(name)) << name << HistorySpan::Month << kHourMs;
            // The year begins before the first check, so this row compares everything that was
            // fed.
            QTest::addRow("%s year", qPrintable(name)) << name << HistorySpan::Year << kHourMs;
        }
    }

    // Uptime of each span, every chart point and every outage, against what was fed in.
    void readsBackWhatWasFed() {
        QFETCH(QString, name);
        QFETCH(HistorySpan, span);
        QFETCH(qint64, bucketMs);
        const FedEntry& fed = fed_[name];
        const qint64 endMs = end_.toMSecsSinceEpoch();
        const qint64 fromMs = endMs - SpanSeconds(span) * 1000;

        SqliteHistorySource source(monthPath_);
        const std::optional<qint64> id = IdOf(source.entries(), name);
        QVERIFY(id);
        const EntryHistory history = source.load(*id, span, end_);
        QCOMPARE(source.problem(), QString());

        // The three uptimes are compared in every row, because load fills them whichever span was
        // asked for.
        QCOMPARE(Percent(history.uptime.day), Percent(fed.uptime(endMs - kDayMs, endMs)));
        // dayUptime is a separate way to the same figure and has to agree with load.
        QCOMPARE(Percent(source.dayUptime(*id, end_)), Percent(history.uptime.day));
        QCOMPARE(Percent(history.uptime.week), Percent(fed.uptime(endMs - 7 * kDayMs, endMs)));
        QCOMPARE(Percent(history.uptime.month), Percent(fed.uptime(endMs - 30 * kDayMs, endMs)));
        QCOMPARE(Described(history.points), Described(fed.points(fromMs, endMs, bucketMs)));
        QCOMPARE(Described(history.outages), Described(fed.outagesOver(fromMs, endMs), endMs));
    }

    // The flapping server's five-hour outage lies beyond the raw rows; its month counts it
    // from the hourly summaries, so the month is worse than the week.
    void monthCountsTheOutageBeyondTheRawRows() {
        SqliteHistorySource source(monthPath_);
        const std::optional<qint64> flappy = IdOf(source.entries(), QStringLiteral("Flappy"));
        QVERIFY(flappy);
        const EntryHistory history = source.load(*flappy, HistorySpan::Month, end_);
        QVERIFY(history.uptime.month && history.uptime.week);
        // In the week 140 of 5,041 checks failed, about 97.2 percent up; in the month 745 of
        // 21,601, about 96.6. The margin of 0.3 lies well inside that gap, which would vanish if
        // the long outage were not counted.
        QVERIFY2(*history.uptime.month < *history.uptime.week - 0.3,
                 qPrintable(
                     QStringLiteral("%1 %2").arg(*history.uptime.month).arg(*history.uptime.week)));
        const auto longest = std::max_element(
            history.outages.begin(), history.outages.end(),
            [](const OutageRecord& a, const OutageRecord& b) { return a.seconds < b.seconds; });
        // max_element returns the end iterator for an empty list, so this must come before longest
        // is used.
        QVERIFY(longest != history.outages.end());
        QCOMPARE(longest->seconds, qint64{150 * 2 * 60});
    }

    // A removal moves the entries after it up a slot, and a new entry takes the last one:
    // each keeps its own checks, and the removed one keeps its past.
    void slotsMovedByARemovalKeepHistoriesApart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        const QDateTime start(QDate(2026, 12, 14), QTime(9, 0), QTimeZone(3600));
        std::vector<CheckRound> rounds;
        for (int i = 0; i < 10; ++i) {
            const QDateTime at = start.addSecs(i * 50);
            const QString c = QStringLiteral("Shop");
            // Mail leaves after five rounds, Shop moves from slot 2 to 1 and Wiki takes slot 2.
            // Shop answers in 30 ms before the move and 31 after, so its line shows both halves
            // joined in order.
            if (i < 5) {
                rounds.push_back(
                    {WebCheck(0, QStringLiteral("Home"), at, true, 10),
                     WebCheck(1, QStringLiteral("Mail"), at, false, -1, QStringLiteral("refused")),
                     WebCheck(2, c, at, true, 30)});
            } else {
                rounds.push_back({WebCheck(0, QStringLiteral("Home"), at, true, 10),
                                  WebCheck(1, c, at, true, 31),
                                  WebCheck(2, QStringLiteral("Wiki"), at, true, 40)});
            }
        }
        {
            // The inner scope ends the recorder before the file is read.
            HistoryRecorder recorder(path, {}, {});
            Feed(recorder, rounds);
        }
        SqliteHistorySource source(path);
        const std::vector<HistoryEntry> entries = source.entries();
        QStringList seen;
        for (const HistoryEntry& entry : entries) {
            const EntryHistory history =
                source.load(entry.id, HistorySpan::Day, start.addSecs(3600));
            QStringList responses;
            for (const ResponsePoint& point : history.points) {
                responses << (point.meanMs ? QString::number(*point.meanMs) : QStringLiteral("-"));
            }
            seen << QStringLiteral("%1 slot %2: %3 (%4 outages)")
                        .arg(entry.name)
                        .arg(entry.slot)
                        .arg(responses.join(u' '))
                        .arg(history.outages.size());
        }
        // Mail keeps the slot it last had and so shares slot 1 with Shop. Nothing was checked
        // after its removal, so its five failures stay one outage.
        QCOMPARE(seen, QStringList({QStringLiteral("Home slot 0: 10 10 10 10 10 10 10 10 10 10 (0 "
                                                   "outages)"),
                                    QStringLiteral("Shop slot 1: 30 30 30 30 30 31 31 31 31 31 (0 "
                                                   "outages)"),
                                    QStringLiteral("Mail slot 1: - - - - - (1 outages)"),
                                    QStringLiteral("Wiki slot 2: 40 40 40 40 40 (0 outages)")}));
    }

    void clockSetBack_data() {
        QTest::addColumn<int>("nowMinutes");
        QTest::addColumn<int>("checksCounted");
        QTest::addColumn<double>("uptime");
        // One length per outage, the web entry's first, as entries() lists web entries before
        // gateways.
        QTest::addColumn<QList<qint64>>("outageSeconds");
        // Minutes from 10:00, when the first check was made.
        QTest::newRow("now among the checks after the setback")
            << -57 << 2 << 50.0 << QList<qint64>{0, 0};
        // At 10:10 all four web checks count, two of them good. The gateway's outage has run since
        // 10:02, which makes 480 seconds.
        QTest::newRow("now after every check") << 10 << 4 << 50.0 << QList<qint64>{0, 480};
    }

    // Checks at 10:00 and 10:02, then the clock set back an hour. Uptime counts the checks
    // whose own time lies in the span and never shows more than all of them; an outage that
    // ended before it started by the clock, or that started after now, lasted no time.
    void clockSetBack() {
        QFETCH(int, nowMinutes);
        QFETCH(int, checksCounted);
        QFETCH(double, uptime);
        QFETCH(QList<qint64>, outageSeconds);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        const QDateTime ten(QDate(2026, 12, 14), QTime(10, 0), QTimeZone(3600));
        const QString reason = QStringLiteral("refused");
        const auto gate = [](const QDateTime& at, bool up) {
            return Check(EntryKind::Gateway, 1, QStringLiteral("Gate"), QStringLiteral("gw"), at,
                         up, up ? 5 : -1, up ? QString() : QStringLiteral("no answer"));
        };
        {
            HistoryRecorder recorder(path, {}, {});
            // The web entry fails at 10:02 and recovers at 09:02 by the clock. The gateway has no
            // check in the fourth round, so its outage stays open.
            Feed(recorder,
                 {{WebCheck(0, QStringLiteral("Web"), ten, true, 100), gate(ten, true)},
                  {WebCheck(0, QStringLiteral("Web"), ten.addSecs(120), false, -1, reason),
                   gate(ten.addSecs(120), false)},
                  {WebCheck(0, QStringLiteral("Web"), ten.addSecs(-3600), false, -1, reason),
                   gate(ten.addSecs(-3600), false)},
                  {WebCheck(0, QStringLiteral("Web"), ten.addSecs(-3480), true, 90)}});
        }
        // With -57 this is 09:03: only the web checks of 09:00 and 09:02 lie in the day, one
        // failed and one good, hence 50 percent. The gateway's outage starts at 10:02, after now,
        // and counts as 0 seconds.
        const QDateTime now = ten.addSecs(nowMinutes * 60);
        SqliteHistorySource source(path);
        QList<qint64> seconds;
        for (const HistoryEntry& entry : source.entries()) {
            const EntryHistory history = source.load(entry.id, HistorySpan::Day, now);
            if (entry.kind == EntryKind::Server) {
                QCOMPARE(history.uptime.day, std::optional<double>(uptime));
                // A day's chart has one point per check, so the number of points is the number of
                // checks counted.
                QCOMPARE(int(history.points.size()), checksCounted);
            }
            QVERIFY(history.uptime.day.value_or(0) <= 100.0);
            for (const OutageRecord& outage : history.outages) {
                QVERIFY(outage.seconds >= 0);
                seconds << outage.seconds;
            }
        }
        QCOMPARE(seconds, outageSeconds);

        // The export keeps the order the checks happened in.
        QBuffer csv;
        QVERIFY(csv.open(QIODevice::WriteOnly));
        QVERIFY(ExportHistoryCsv(path, csv, {}, {}).ok());
        QStringList times;
        // Skips the header line. The empty piece after the last line break falls to the filter
        // below, as do the gateway's rows.
        for (const QByteArray& line : csv.data().split('\n').mid(1)) {
            if (line.contains(",web,")) {
                times << QString::fromUtf8(line.left(line.indexOf(',')));
            }
        }
        QCOMPARE(times, QStringList({QStringLiteral("2026-12-14T10:00:00+01:00"),
                                     QStringLiteral("2026-12-14T10:02:00+01:00"),
                                     QStringLiteral("2026-12-14T09:00:00+01:00"),
                                     QStringLiteral("2026-12-14T09:02:00+01:00")}));
    }

    // An acknowledged failure marks its outage with when and why, once; a file of the earlier
    // layout, without those columns, gains them and keeps what it held.
    void acknowledgedOutagesKeepWhenAndWhy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        const QDateTime start(QDate(2026, 12, 14), QTime(9, 0));
        {
            // This store must be closed before the table is altered below; the outage it leaves
            // behind is still open.
            HistoryStore store(path);
            QVERIFY(!store.record({WebCheck(0, QStringLiteral("Blog"), start, false, -1,
                                            QStringLiteral("refused"))}));
        }
        {
            SqliteDatabase db;
            db.open(path, SqliteDatabase::Access::ReadWriteCreate);
            // Takes the file back to layout 1 by dropping both columns and setting the version to
            // match, with the open outage still in it.
            db.execute("ALTER TABLE outages DROP COLUMN ack_ms; ALTER TABLE outages DROP COLUMN "
                       "ack_reason; PRAGMA user_version = 1");
        }
        HistoryStore store(path);
        // Continues the outage recorded before the layout changed. It carries no reason, so the
        // "refused" expected below can only come from the first failure.
        CheckOutcome acknowledged = WebCheck(0, QStringLiteral("Blog"), start.addSecs(50), false);
        acknowledged.acknowledgedAt = start.addSecs(20);
        acknowledged.acknowledgedWhy = QStringLiteral("power work");
        QVERIFY(!store.record({acknowledged}));
        // A second acknowledgement of the same outage, with a later time and another reason; the
        // first one has to stand.
        acknowledged.at = start.addSecs(100);
        acknowledged.acknowledgedAt = start.addSecs(90);
        acknowledged.acknowledgedWhy = QStringLiteral("later");
        QVERIFY(!store.record({acknowledged}));
        QCOMPARE(QueryNumber(path, "PRAGMA user_version"), qint64{2});

        SqliteHistorySource source(path);
        const EntryHistory history =
            source.load(source.entries().at(0).id, HistorySpan::Day, start.addSecs(120));
        QCOMPARE(history.outages.size(), std::size_t{1});
        QCOMPARE(history.outages[0].firstReason, QStringLiteral("refused"));
        QCOMPARE(history.outages[0].acknowledged, start.addSecs(20));
        QCOMPARE(history.outages[0].acknowledgedWhy, QStringLiteral("power work"));
    }

    // The writer's memory does not grow with the file: a week of rounds of sixteen checks a
    // minute costs SQLite no more memory than the first hours did.
    void writerMemoryStaysFlat() {
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(!store.open());
        QDateTime at(QDate(2026, 11, 2), QTime(0, 0), QTimeZone(3600));
        // Captures the clock by reference, so the second call goes on where the first stopped.
        const auto record = [&](int minutes) {
            for (int minute = 0; minute < minutes; ++minute) {
                CheckRound round;
                for (int slot = 0; slot < 16; ++slot) {
                    // Each entry is up three minutes and down two, shifted by its slot, so outages
                    // keep opening and closing throughout the run.
                    const bool up = (minute + slot) % 5 < 3;
                    const EntryKind kind = slot < 8 ? EntryKind::Server : EntryKind::Gateway;
                    const QString name = QStringLiteral("E%1").arg(slot);
                    round.push_back(Check(kind, slot % 8, name, QStringLiteral("http://") + name,
                                          at, up, up ? 3 : -1,
                                          up ? QString() : QStringLiteral("refused")));
                }
                QVERIFY(!store.record(round));
                at = at.addSecs(60);
            }
        };
        record(3 * 60);
        // SQLite counts memory for the whole process, so no other database may be opened or closed
        // between the two readings. The first three hours let caches fill before the baseline is
        // taken.
        const qint64 early = sqlite3_memory_used();
        record(7 * 24 * 60);
        // The week adds 10,080 rounds of 16 checks, 161,280 in all, so keeping even one byte per
        // check would go far past the 16 kB allowed.
        QVERIFY2(sqlite3_memory_used() - early < 16 * 1024,
                 qPrintable(QStringLiteral("%1 kB after three hours, %2 kB after a week")
                                .arg(early / 1024)
                                .arg(sqlite3_memory_used() / 1024)));
    }

    // No file yet: the window is told so, and reads nothing.
    void missingDatabaseIsAProblemNotAFailure() {
        QTemporaryDir dir;
        SqliteHistorySource source(dir.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(source.entries().empty());
        // Read after entries(), the call that meets the absent file.
        QVERIFY2(source.problem().contains(QStringLiteral("no history has been recorded yet")),
                 qPrintable(source.problem()));
        QVERIFY(source.load(1, HistorySpan::Day, QDateTime::currentDateTime()).points.empty());
        // Reading must not create the file as a side effect.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("history.sqlite"))));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
