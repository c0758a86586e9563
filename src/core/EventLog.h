#pragma once

#include "core/ProblemReport.h"
#include "core/platform/Clock.h"

#include <QString>

namespace tarvik {

// Where the day's log files go: the program's folder, else a fallback folder when the
// program's folder cannot be written.
struct LogFolders {
    QString primary;
    QString fallback;

    // The executable's folder and $XDG_STATE_HOME/Quorlin/logs (default ~/.local/state).
    static LogFolders standard();
    // An installed program's folder belongs to its package, so there only the state folder
    // is used, also for root, who could write into it; a program run from anywhere else (a
    // build tree) logs beside itself.
    static LogFolders forProgram(const QString& programFolder, const QString& stateHome);
    // Whether the folder is a program folder of the installed layout: <prefix>/lib/tarvik,
    // with <prefix>/bin/tarvik a link to its monitor.
    static bool isInstalledProgramFolder(const QString& programFolder);
};

// Appends one time-stamped line per event to the file of the day, opening and closing the
// file for every line. Control characters in the event text are written escaped, so an event
// is always exactly one line, and an event longer than kMostEventChars is cut in the middle,
// with a mark, so that no value from outside can make the log grow without bound. A line
// goes in whole or not at all. Only a regular file is written: a link or anything else in
// the place of the day's file counts as a file that cannot be written. Never fails to the
// caller: a line the program's folder does not take goes to the fallback folder, and a line
// that no folder takes is lost; each of these is reported once.
class EventLog final {
public:
    // The most characters of one event a line holds, the mark where it was cut included.
    static constexpr qsizetype kMostEventChars = 2000;

    EventLog(const Clock& clock, LogFolders folders,
             ProblemReport report = StandardErrorReport(QStringLiteral("log")));

    void write(const QString& event);

    // The event as a line holds it: escaped, and cut to kMostEventChars.
    static QString lineText(const QString& event);
    // The file name of a day: "dd MMM yyyy.txt", the month abbreviated in the system's language.
    static QString fileName(const QDate& day);
    // The folder that holds today's file: the program's folder unless it cannot be written.
    QString folder() const;
    // Today's file, in the program's folder or else in the fallback folder; empty when
    // neither holds one. Only a regular file counts, not a link to one.
    QString todaysFile() const;

private:
    // Empty when the whole line went in, else why nothing did.
    static QString append(const QString& folder, const QString& name, const QByteArray& line);

    const Clock& clock_;
    LogFolders folders_;
    ProblemReport report_;
    bool reportedFailure_ = false;
    bool reportedFallback_ = false;
};

} // namespace tarvik
