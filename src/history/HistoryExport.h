#pragma once

#include <QDateTime>
#include <QString>

class QIODevice;

namespace tarvik {

struct HistoryExportResult {
    qint64 checkRows = 0;
    qint64 hourRows = 0;
    // Why the export stopped; empty when it is complete.
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// The header of an export: one row per check ("check") and one per hour of summaries
// ("hour"); the columns a period has no value for stay empty.
inline constexpr char kHistoryCsvHeader[] =
    "time,period,kind,slot,name,target,up,response_ms,reason,checks,failures,min_ms,mean_ms,"
    "max_ms";

// Writes the history from since to until (an invalid time leaves that end open) as CSV
// (RFC 4180: CRLF line ends; a field holding a comma, a quote, CR or LF is quoted, quotes
// doubled) into out, from one snapshot of the database: a writer goes on meanwhile. Rows
// come in the order of time: the hours older than the raw rows from their summaries, then
// every check in the order the checks happened. Times are ISO 8601 with the UTC offset the
// check was made at (2026-12-14T18:35:42+01:00); an hour row's with its first check's offset.
// A name, target or reason starting with = + - @ (which spreadsheets run as a formula) gets
// a leading apostrophe.
HistoryExportResult ExportHistoryCsv(const QString& databasePath, QIODevice& out,
                                     const QDateTime& since, const QDateTime& until);

} // namespace tarvik
