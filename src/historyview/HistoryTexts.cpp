/*
 * Turns history values into the words the window shows: uptime shares, outage lengths, ends and
 * reasons, entry labels and span names. The functions keep no state between calls and leave the
 * form of dates to DateTimeText. An unset percentage or an invalid end time gets a text of its own
 * instead of an error.
 */
#include "historyview/HistoryTexts.h"

#include "core/DateTimeText.h"

#include <cmath>

namespace tarvik {

QString UptimeText(std::optional<double> percent) {
    if (!percent) {
        return QStringLiteral("\u2013");
    }
    // Scaling by 100 before the floor keeps two decimals: 99.999 becomes 9999.9, then 9999, then
    // 99.99.
    const double cut = std::floor(std::clamp(*percent, 0.0, 100.0) * 100.0) / 100.0;
    return QString::number(cut, 'f', 2) + QStringLiteral(" %");
}

QString OutageDurationText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 days = seconds / 86400;
    // Each unit is taken from what the larger one leaves: 7500 seconds give 2 hours and 5 minutes,
    // shown as "2 h 05 min".
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (days > 0) {
        return QStringLiteral("%1 d %2 h").arg(days).arg(hours);
    }
    if (hours > 0) {
        return QStringLiteral("%1 h %2 min").arg(hours).arg(twoDigits(minutes));
    }
    if (minutes > 0) {
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(twoDigits(rest));
    }
    return QStringLiteral("%1 s").arg(rest);
}

QString OutageReasonText(const OutageRecord& outage) {
    if (!outage.acknowledged.isValid()) {
        return outage.firstReason;
    }
    const QString acknowledged =
        QStringLiteral("acknowledged %1: %2")
            .arg(DateTimeText(outage.acknowledged), outage.acknowledgedWhy);
    return outage.firstReason.isEmpty() ? acknowledged
                                        : outage.firstReason + QStringLiteral("; ") + acknowledged;
}

QString OutageEndText(const OutageRecord& outage) {
    return outage.end.isValid() ? DateTimeText(outage.end) : QStringLiteral("ongoing");
}

QString EntryLabel(const HistoryEntry& entry) {
    const QString kind = KindName(entry.kind);
    if (entry.name.isEmpty()) {
        return QStringLiteral("%1 (%2)").arg(entry.target, kind);
    }
    // One arg call with all three texts fills the places in a single pass, so a "%2" inside a name
    // stays as it is.
    return QStringLiteral("%1 \u2014 %2 (%3)").arg(entry.name, entry.target, kind);
}

QString SpanName(HistorySpan span) {
    switch (span) {
    case HistorySpan::Day:
        return QStringLiteral("24 hours");
    case HistorySpan::Week:
        return QStringLiteral("7 days");
    case HistorySpan::Month:
        return QStringLiteral("30 days");
    case HistorySpan::Year:
        return QStringLiteral("1 year");
    }
    return {};
}

QString LastSpanText(HistorySpan span) {
    return span == HistorySpan::Year ? QStringLiteral("the last year")
                                     : QStringLiteral("the last ") + SpanName(span);
}

} // namespace tarvik
