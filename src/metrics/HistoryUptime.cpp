/*
 * Answers an entry's 24-hour uptime from figures kept by kind, target and name, and reads the
 * history only when the kept one is too old. One mutex is held throughout, so the calls take turns
 * at the source.
 */
#include "metrics/HistoryUptime.h"

#include <QMutexLocker>

namespace tarvik {

std::optional<double> HistoryUptime::day(const EntryMetrics& entry, const QDateTime& now) {
    const QMutexLocker lock(&mutex_);
    const auto key = std::make_tuple(entry.kind, entry.target, entry.name);
    const auto found = kept_.find(key);
    // A negative age, after the clock was set back, also leads to a fresh read.
    if (found != kept_.end() && found->second.read.isValid() &&
        found->second.read.msecsTo(now) >= 0 && found->second.read.msecsTo(now) < kKeepMs)
        return found->second.uptime;
    // An entry the history does not know is kept as empty, which spares repeated searches too.
    Kept fresh{now, std::nullopt};
    for (const HistoryEntry& known : source_.entries()) {
        if (known.kind == entry.kind && known.target == entry.target && known.name == entry.name) {
            fresh.uptime = source_.dayUptime(known.id, now);
            break;
        }
    }
    // Entries renamed or removed meanwhile are not asked for again.
    std::erase_if(kept_, [&](const auto& item) {
        return !item.second.read.isValid() || qAbs(item.second.read.msecsTo(now)) >= kKeepMs;
    });
    kept_[key] = fresh;
    return fresh.uptime;
}

} // namespace tarvik
