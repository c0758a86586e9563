#include "app/CommandLine.h"

namespace tarvik {

QDateTime ReadDateArgument(const QString& text, bool endOfDay) {
    const QString trimmed = text.trimmed();
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    if (day.isValid() && trimmed.size() == 10) {
        return endOfDay ? day.endOfDay() : day.startOfDay();
    }
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    return moment.isValid() ? moment : QDateTime();
}

CommandLine ReadCommandLine(const QStringList& arguments) {
    CommandLine read;
    HistoryExportRequest request;
    bool exporting = false;
    bool bounded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--headless")) {
            read.headless = true;
            continue;
        }
        const bool known = option == QLatin1String("--export-history") ||
                           option == QLatin1String("--since") || option == QLatin1String("--until");
        if (!known) {
            continue;
        }
        if (i + 1 >= arguments.size()) {
            read.error = option + QStringLiteral(" needs a value");
            return read;
        }
        const QString value = arguments.at(++i);
        if (option == QLatin1String("--export-history")) {
            exporting = true;
            request.file = value;
            continue;
        }
        const bool until = option == QLatin1String("--until");
        const QDateTime moment = ReadDateArgument(value, until);
        if (!moment.isValid()) {
            read.error = QStringLiteral("%1 %2: not a date (yyyy-MM-dd) or an ISO 8601 date-time")
                             .arg(option, value);
            return read;
        }
        (until ? request.until : request.since) = moment;
        bounded = true;
    }
    if (exporting && read.headless) {
        read.error = QStringLiteral("--headless and --export-history go separately");
    } else if (bounded && !exporting) {
        read.error = QStringLiteral("--since and --until go with --export-history FILE");
    } else if (exporting && request.file.isEmpty()) {
        read.error = QStringLiteral("--export-history needs a file name, or - for standard output");
    } else if (exporting && request.since.isValid() && request.until.isValid() &&
               request.until < request.since) {
        read.error = QStringLiteral("--until is before --since");
    } else if (exporting) {
        read.exportHistory = request;
    }
    return read;
}

} // namespace tarvik
