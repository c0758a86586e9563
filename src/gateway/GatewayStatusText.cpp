/*
 * Works out the texts of the Down Time and Next Scan rows from stored date-times and a given
 * current time, without reading a clock or the store itself.
 */
#include "gateway/GatewayStatusText.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"

#include <limits>

namespace tarvik {

std::optional<QString> DownTimeText(const QString& downSince, const QDateTime& now) {
    if (downSince.isEmpty()) {
        return QStringLiteral("None");
    }
    const auto since = ParseDateTimeText(downSince);
    if (!since) {
        return std::nullopt;
    }
    return FormatMinSec(WholeSecondsBetween(*since, now));
}

QString NextScanText(const QString& lastSend, int intervalMs, const QDateTime& now) {
    const QString unknown = QStringLiteral("Unknown");
    const auto sent = ParseDateTimeText(lastSend);
    if (!sent) {
        return unknown;
    }
    const int interval = intervalMs / 1000;
    // A send at 12:00:00 with an interval of 60000 ms gives 15 at 12:00:45 and 60 at the moment of
    // sending, the highest figure shown.
    const qint64 seconds = now.secsTo(sent->addSecs(interval));
    if (seconds < 0 || seconds > interval || seconds > std::numeric_limits<qint16>::max()) {
        return unknown;
    }
    return QString::number(seconds);
}

} // namespace tarvik
