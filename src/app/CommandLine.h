#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// --export-history FILE [--since DATE] [--until DATE]: the history of the span as CSV, to
// FILE or, for "-", to standard output. Without a bound the span is open on that side.
struct HistoryExportRequest {
    QString file;
    QDateTime since;
    QDateTime until;
};

struct CommandLine {
    // --help or -h, and --version: said on standard output, and nothing else is done.
    bool help = false;
    bool version = false;
    std::optional<HistoryExportRequest> exportHistory;
    // --headless: monitoring without windows, tray or display.
    bool headless = false;
    // Why the command line cannot be followed; empty when it can.
    QString error;
};

// Reads the program's own options and passes over the windowing system's (-platform xcb,
// -display :1, -style=fusion, with one dash or two); any other option or argument is an error.
CommandLine ReadCommandLine(const QStringList& arguments);

// The text --help shows.
QString CommandLineHelp();

// A date (yyyy-MM-dd, local time: the start of the day, or with endOfDay the last moment of
// it) or an ISO 8601 date-time (local unless it names an offset). Invalid when it is neither.
QDateTime ReadDateArgument(const QString& text, bool endOfDay);

} // namespace tarvik
