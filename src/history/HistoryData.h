#pragma once

#include "monitor/CheckOutcome.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tarvik {

// The spans the history window shows.
enum class HistorySpan { Day, Week, Month, Year };

constexpr qint64 SpanSeconds(HistorySpan span) {
    switch (span) {
    case HistorySpan::Day:
        return 24 * 3600;
    case HistorySpan::Week:
        return 7 * 24 * 3600;
    case HistorySpan::Month:
        return 30 * 24 * 3600;
    case HistorySpan::Year:
        return 365 * 24 * 3600;
    }
    return 0;
}

// An entry the history holds checks of.
struct HistoryEntry {
    qint64 id = 0;
    EntryKind kind = EntryKind::Server;
    QString target;
    QString name;
    // The slot of its latest check, and that check's time.
    int slot = 0;
    QDateTime lastChecked;
};

// Percentages of checks that succeeded over the last 24 hours, 7 days and 30 days; empty
// where the span holds no check.
struct UptimeFigures {
    std::optional<double> day;
    std::optional<double> week;
    std::optional<double> month;
};

// One point of the response-time chart: a single check, or a summary of the checks of a
// bucket (an hour, for long spans). The response figures are of the successful checks and
// empty when none succeeded.
struct ResponsePoint {
    QDateTime at;
    std::optional<double> meanMs;
    std::optional<double> minMs;
    std::optional<double> maxMs;
    int checks = 0;
    int failures = 0;
};

// A run of failed checks: from the first failure to the first success after it.
struct OutageRecord {
    QDateTime start;
    // Invalid while the outage goes on.
    QDateTime end;
    // Never negative, also when the clock was set back during the outage.
    qint64 seconds = 0;
    QString firstReason;
    // When and why the operator acknowledged it; invalid and empty when nobody did.
    QDateTime acknowledged;
    QString acknowledgedWhy;
};

// What the history window shows of one entry over one span.
struct EntryHistory {
    UptimeFigures uptime;
    std::vector<ResponsePoint> points;
    // Outages that overlap the span, oldest first.
    std::vector<OutageRecord> outages;
};

} // namespace tarvik
