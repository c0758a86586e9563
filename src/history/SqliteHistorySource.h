#pragma once

#include "history/HistorySource.h"
#include "history/Sqlite.h"

#include <QString>
#include <sys/types.h>

namespace tarvik {

// Reads the history database through a read-only connection of its own. Each call reads one
// snapshot of the file, so a writer committing meanwhile neither waits for it nor tears what
// it reads. A file replaced since the last call (moved aside when damaged) is opened anew.
//
// Uptime counts checks: raw rows where they reach, hourly summaries before them. Chart
// points: every check for a day, ten-minute buckets of checks for a week, hours beyond; each
// bucket's point stands at its start.
class SqliteHistorySource final : public HistorySource {
public:
    static constexpr qint64 kWeekBucketMs = 10 * 60 * 1000;

    explicit SqliteHistorySource(QString path);

    std::vector<HistoryEntry> entries() override;
    EntryHistory load(qint64 entryId, HistorySpan span, const QDateTime& now) override;
    // Counts the day's checks and nothing else: no points, outages or longer spans.
    std::optional<double> dayUptime(qint64 entryId, const QDateTime& now) override;
    QString problem() const override { return problem_; }

private:
    // Opens the file when it is not open or was replaced; false, with the problem, when it
    // cannot be read.
    bool ready();
    void failed(const SqliteError& error);

    QString path_;
    SqliteDatabase db_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QString problem_;
};

} // namespace tarvik
