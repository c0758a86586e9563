/*
 * Works out the panel's texts from stored date-times and a moment passed in by the caller, so
 * nothing here reads a clock. Stored text that cannot be parsed gives "Unknown" or an empty row.
 */
#include "core/PanelText.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"

namespace tarvik {
QString DownTimeText(const QString& downSince, const QDateTime& now) {
    // Tested before parsing, so that no outage is told apart from a damaged start time.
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
    // Due time minus now: with a check at 10:00:00 and an interval of 60, 10:00:45 gives 15,
    // 10:01:01 gives -1 and 09:59:50 gives 70, the last two outside the range.
    const qint32 seconds = WholeSecondsBetween(WholeSecond(now), checked->addSecs(intervalSeconds));
    if (seconds < 0 || seconds > intervalSeconds) {
        return QStringLiteral("Unknown");
    }
    return QString::number(seconds);
}

QString CurrentTimeText(const QDateTime& now) {
    return now.toString(QStringLiteral("HH:mm:ss"));
}

int CertificateDaysLeft(const QDateTime& expires, const QDateTime& now) {
    constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
    const qint64 seconds = WholeSecond(now).secsTo(expires);
    // Rounded down, also before zero: an hour past the expiry is day -1, not day 0.
    return static_cast<int>(seconds >= 0 ? seconds / kSecondsPerDay
                                         : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay));
}

// Day 0 is the last day before expiry and reads "expires in 0 days".
QString CertificateExpiryPhrase(int daysLeft) {
    if (daysLeft < 0) {
        return QStringLiteral("has expired");
    }
    return daysLeft == 1 ? QStringLiteral("expires in 1 day")
                         : QStringLiteral("expires in %1 days").arg(daysLeft);
}

QString CertificateText(const QString& expires, const QDateTime& now) {
    const auto moment = ParseDateTimeText(expires);
    if (!moment) {
        return {};
    }
    return QStringLiteral("    Certificate ") +
           CertificateExpiryPhrase(CertificateDaysLeft(*moment, now));
}

} // namespace tarvik
