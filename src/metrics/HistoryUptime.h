#pragma once

#include "history/HistorySource.h"
#include "metrics/MetricsState.h"

#include <QDateTime>
#include <QMutex>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace tarvik {

// The 24-hour uptime of an entry, asked from the server's thread; empty when unknown.
using UptimeLookup =
    std::function<std::optional<double>(const EntryMetrics& entry, const QDateTime& now)>;

// Reads the 24-hour uptime from a history source of its own. A wall screen asks every few
// seconds, so each figure is kept for a minute before the history is read again.
class HistoryUptime final {
public:
    static constexpr qint64 kKeepMs = 60 * 1000;

    explicit HistoryUptime(HistorySource& source) : source_(source) {}

    std::optional<double> day(const EntryMetrics& entry, const QDateTime& now);
    UptimeLookup lookup() {
        return [this](const EntryMetrics& entry, const QDateTime& now) { return day(entry, now); };
    }

private:
    struct Kept {
        QDateTime read;
        std::optional<double> uptime;
    };

    QMutex mutex_;
    HistorySource& source_;
    std::map<std::tuple<EntryKind, QString, QString>, Kept> kept_;
};

} // namespace tarvik
