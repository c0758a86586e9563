#include "core/PanelText.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"

namespace tarvik {
QString DownTimeText(const QString& downSince, const QDateTime& now) {
    if (downSince.isEmpty()) {
        return QStringLiteral("None");
    }
    const auto since = ParseDateTimeText(downSince);
    if (!since) {
        return QStringLiteral("Unknown");
    }
    return FormatMinSec(WholeSecondsBetween(*since, WholeSecond(now)));
}

QString NextScanText(const QString& lastCheck, const QDateTime& now, int intervalSeconds) {
    const auto checked = ParseDateTimeText(lastCheck);
    if (!checked) {
        return QStringLiteral("Unknown");
    }
    const qint32 seconds = WholeSecondsBetween(WholeSecond(now), checked->addSecs(intervalSeconds));
    if (seconds < 0 || seconds > intervalSeconds) {
        return QStringLiteral("Unknown");
    }
    return QString::number(seconds);
}

QString CurrentTimeText(const QDateTime& now) {
    return now.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace tarvik
