#pragma once

#include "history/Sqlite.h"

#include <QDateTime>
#include <QString>

namespace tarvik {

// The history database: where it lives, how long it keeps what, and how readers open it.
namespace HistoryDatabase {

// The layout of the tables, kept in PRAGMA user_version. 2: outages tell when and why they
// were acknowledged.
constexpr int kSchemaVersion = 2;

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;
// Every check is kept for this long; then only the summaries of its hour.
constexpr qint64 kRawKeptMs = 14 * kDayMs;
// Hourly summaries and outages are kept for this long.
constexpr qint64 kSummaryKeptMs = 730 * kDayMs;
// The most characters of a failure's reason a check keeps.
constexpr qsizetype kMostReasonChars = 1000;

// $XDG_STATE_HOME/Quorlin/history.sqlite, with the log's fallback rule: ~/.local/state when
// the variable is empty or not an absolute path.
QString standardPath();

// Opens the file read-only and checks that it holds history of this layout. Throws
// SqliteError, also for a file of another layout.
void openForReading(SqliteDatabase& db, const QString& path);

// The start of the hour a time falls in, and of the first hour that starts at or after it.
constexpr qint64 HourFloor(qint64 ms) {
    return (ms >= 0 ? ms / kHourMs : (ms - kHourMs + 1) / kHourMs) * kHourMs;
}
constexpr qint64 HourCeil(qint64 ms) {
    return HourFloor(ms) == ms ? ms : HourFloor(ms) + kHourMs;
}

// The start of the first hour from which on every check is there as a raw row; the hours
// before come from their summaries. The lowest time when nothing was pruned yet.
qint64 RawRowsStart(SqliteDatabase& db);

// A stored time in the local time zone.
QDateTime LocalTime(qint64 ms);

// Why a failed call did not work, as one phrase: "the disk is full", "the database is locked
// by another program", the system's or SQLite's own words.
QString Why(const SqliteError& error);

} // namespace HistoryDatabase
} // namespace tarvik
