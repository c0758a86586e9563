/*
 * Writes the history as CSV through ExportHistoryCsv, either to a named file or to standard
 * output. Both ways reduce to one problem text, which RunHistoryExport turns into an exit status
 * and a line on standard error.
 */
#include "app/HistoryFile.h"

#include "history/HistoryExport.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace tarvik {

QString ExportHistoryFile(const QString& database, const QString& path, const QDateTime& since,
                          const QDateTime& until) {
    // QSaveFile writes to a temporary file and puts it in place of path at commit, so a failed
    // export leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    const HistoryExportResult result = ExportHistoryCsv(database, file, since, until);
    if (!result.ok()) {
        file.cancelWriting();
        return result.problem;
    }
    if (!file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return {};
}

int RunHistoryExport(const QString& database, const HistoryExportRequest& request) {
    QString problem;
    if (request.file == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            problem = out.errorString();
        } else {
            problem = ExportHistoryCsv(database, out, request.since, request.until).problem;
            // Output may still sit in a buffer, so a full disk can first show at the flush.
            if (problem.isEmpty() && !out.flush()) {
                problem = out.errorString();
            }
        }
    } else {
        problem = ExportHistoryFile(database, request.file, request.since, request.until);
    }
    if (problem.isEmpty()) {
        return 0;
    }
    std::fprintf(stderr, "tarvik: export: %s\n", qPrintable(problem));
    return 1;
}

} // namespace tarvik
