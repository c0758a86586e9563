#pragma once

#include <QDateTime>
#include <QString>

namespace tarvik {

// The texts of the rows of a status panel that are worked out from stored times. Differences
// are counted in whole seconds of the clock, as the stored times carry no fraction.

// Time down since the stored outage start: minutes and seconds, "None" while there is no
// outage, "Unknown" when the stored text is not a date-time.
QString DownTimeText(const QString& downSince, const QDateTime& now);

// Seconds until the next check, due intervalSeconds after the stored last check; "Unknown"
// when the last check is not a date-time or the figure lies outside 0..intervalSeconds (the
// check is overdue, or the stored time lies in the future).
QString NextScanText(const QString& lastCheck, const QDateTime& now, int intervalSeconds);

// The clock's time of day, hours 00 to 23.
QString CurrentTimeText(const QDateTime& now);

// Whole days from now until a certificate expires, rounded down: negative once it has expired.
int CertificateDaysLeft(const QDateTime& expires, const QDateTime& now);

// "expires in N days", "expires in 1 day", or "has expired" once daysLeft is negative.
QString CertificateExpiryPhrase(int daysLeft);

// The certificate row: "    Certificate expires in N days" while the stored expiry is a
// date-time, empty otherwise.
QString CertificateText(const QString& expires, const QDateTime& now);

} // namespace tarvik
