/*
 * Holds the latest result and the running counts of each entry, found by kind and slot. Rounds add
 * to them, keepEntries then removes what no longer matches the stored list, and readers get a
 * copy. All of it goes through one mutex, because the monitors' side writes while the server's
 * thread reads.
 */
#include "metrics/MetricsState.h"

#include <QMutexLocker>

namespace tarvik {

void MetricsState::takeRound(const CheckRound& round) {
    const QMutexLocker lock(&mutex_);
    for (const CheckOutcome& outcome : round) {
        // Kept in UTC: a scrape turns each into seconds since the epoch, which for a local
        // time means a look at the time zone rules every time.
        const QDateTime at = outcome.at.toUTC();
        EntryMetrics& entry = entries_[{outcome.kind, outcome.slot}];
        // Another entry took the slot: its series start afresh rather than continue the old
        // one's counts.
        if (entry.checks > 0 && (entry.name != outcome.name || entry.target != outcome.target))
            entry = EntryMetrics{};
        // Read before the count goes up. The old entry.up is needed below as well, so both are
        // updated only after the since times.
        const bool first = entry.checks == 0;
        entry.kind = outcome.kind;
        entry.slot = outcome.slot;
        entry.name = outcome.name;
        entry.target = outcome.target;
        if (outcome.up) {
            // The time is set only on a change. Checks at 10:00 up, 10:01 down and 10:02 down
            // leave downSince at 10:01, upSince empty and failures at 2.
            if (first || !entry.up)
                entry.upSince = at;
            entry.downSince = {};
        } else {
            if (first || entry.up)
                entry.downSince = at;
            entry.upSince = {};
            ++entry.failures;
        }
        ++entry.checks;
        entry.up = outcome.up;
        entry.responseMs = outcome.responseMs;
        entry.lastCheck = at;
        entry.reason = outcome.reason;
    }
}

void MetricsState::setAlarm(EntryKind kind, bool sounding) {
    const QMutexLocker lock(&mutex_);
    (kind == EntryKind::Server ? webAlarm_ : gatewayAlarm_) = sounding;
}

void MetricsState::keepEntries(EntryKind kind, const std::vector<StoredEntry>& configured) {
    const QMutexLocker lock(&mutex_);
    std::erase_if(entries_, [&](const auto& item) {
        const auto& [key, entry] = item;
        if (key.first != kind)
            return false;
        // A negative slot turns into a huge number here and is dropped like any slot past the end
        // of the list.
        const auto slot = static_cast<size_t>(key.second);
        return slot >= configured.size() || configured[slot].name != entry.name ||
               configured[slot].target != entry.target;
    });
    // Every entry of this kind still here has a slot within the list, as the step above removed
    // the others; indexing before it could read past the end.
    for (auto& [key, entry] : entries_) {
        if (key.first == kind) {
            const StoredEntry& stored = configured[static_cast<size_t>(key.second)];
            entry.acknowledged = stored.acknowledged;
            entry.paused = stored.paused;
        }
    }
}

MetricsSnapshot MetricsState::snapshot() const {
    const QMutexLocker lock(&mutex_);
    // Copied under the lock, so a reader sees the state as it was between two updates and can take
    // its time with the result.
    MetricsSnapshot result;
    result.webAlarm = webAlarm_;
    result.gatewayAlarm = gatewayAlarm_;
    result.entries.reserve(entries_.size());
    for (const auto& item : entries_)
        result.entries.push_back(item.second);
    return result;
}

} // namespace tarvik
