#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvik {

// The Down Time row: "None" for an empty outage start, else the minutes and seconds since it.
// Nothing when the stored start is not a date-time.
std::optional<QString> DownTimeText(const QString& downSince, const QDateTime& now);

// The Next Scan row: whole seconds from now until the next probe, due intervalMs after the
// stored last send. "Unknown" when the last send is not a date-time, when the probe is
// overdue, when the figure exceeds the interval (a send time in the future) or when it does
// not fit 16 bits.
QString NextScanText(const QString& lastSend, int intervalMs, const QDateTime& now);

} // namespace tarvik
