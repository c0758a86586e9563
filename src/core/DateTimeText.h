#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvik {

// The one text form of a stored date-time: local time to the second, "/" between the parts
// of the date. Every writer and reader of a stored time goes through these two functions.
QString DateTimeText(const QDateTime& moment);
std::optional<QDateTime> ParseDateTimeText(const QString& text);

// The moment with its milliseconds cut off: stored times carry none, so differences with
// them are counted from the clock's whole second.
QDateTime WholeSecond(const QDateTime& moment);

// Whole seconds from `from` to `to`, held to the signed 32-bit range.
qint32 WholeSecondsBetween(const QDateTime& from, const QDateTime& to);

} // namespace tarvik
