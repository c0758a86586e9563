#pragma once

#include "history/HistoryData.h"

#include <QString>
#include <optional>

namespace tarvik {

// Where the history window reads from. Its calls take time (a year of data is read) and are
// made off the event loop, one at a time.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    // Every entry the history holds, web servers first, each kind by slot of its latest check.
    virtual std::vector<HistoryEntry> entries() = 0;
    // One entry over the span that ends at now; the uptime figures end at now too.
    virtual EntryHistory load(qint64 entryId, HistorySpan span, const QDateTime& now) = 0;
    // The uptime of the 24 hours that end at now alone, as load gives it.
    virtual std::optional<double> dayUptime(qint64 entryId, const QDateTime& now) {
        return load(entryId, HistorySpan::Day, now).uptime.day;
    }
    // Why the last call found nothing to read (no database yet, unreadable, ...); empty when
    // it went well.
    virtual QString problem() const = 0;
};

} // namespace tarvik
