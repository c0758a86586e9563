#pragma once

#include "app/CommandLine.h"

#include <QDateTime>
#include <QString>

namespace tarvik {

// Writes the history of every entry between since and until from the database to a CSV file
// at path. The file is replaced only when the whole export went well. Returns why it failed;
// empty on success.
QString ExportHistoryFile(const QString& database, const QString& path, const QDateTime& since,
                          const QDateTime& until);

// The export asked for on the command line, to its file or standard output; what went wrong
// goes to standard error. Returns the exit status: 0, or 1 when the export failed.
int RunHistoryExport(const QString& database, const HistoryExportRequest& request);

} // namespace tarvik
