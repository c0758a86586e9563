#pragma once

#include "metrics/MetricsState.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <vector>

namespace tarvik {

// One entry on the status page: its state and its share of successful checks over the last
// 24 hours (empty when the history holds none).
struct StatusRow {
    EntryMetrics entry;
    std::optional<double> uptimeDay;
};

// A page for a wall screen: it reloads itself every ten seconds, or, with scripts, refreshes
// its table from /status.json without a reload. It loads nothing from elsewhere.
QByteArray StatusHtml(const std::vector<StatusRow>& rows, const MetricsSnapshot& snapshot,
                      const QDateTime& now);
// The same figures for scripts.
QByteArray StatusJson(const std::vector<StatusRow>& rows, const MetricsSnapshot& snapshot,
                      const QDateTime& now);

} // namespace tarvik
