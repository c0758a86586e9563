#pragma once

#include "history/HistoryData.h"

#include <QString>
#include <optional>

namespace tarvik {

// A share of successful checks to two decimals, "99.95 %", cut rather than rounded so that
// a span with a failure never reads "100.00 %"; a dash where the span holds no check.
QString UptimeText(std::optional<double> percent);

// An outage's length in its two largest units: "45 s", "3 min 20 s", "2 h 05 min",
// "3 d 4 h".
QString OutageDurationText(qint64 seconds);

// Where an outage ends: its time, or "ongoing" while it goes on.
// The outage's first reason, and when and why it was acknowledged if it was.
QString OutageReasonText(const OutageRecord& outage);
QString OutageEndText(const OutageRecord& outage);

// How the entry selector names an entry: its name, its target and its kind.
QString EntryLabel(const HistoryEntry& entry);

// The span's name on its button and in headings: "24 hours", "7 days", ...
QString SpanName(HistorySpan span);
// The span as the end of a phrase: "the last 24 hours", ..., "the last year".
QString LastSpanText(HistorySpan span);

} // namespace tarvik
