#pragma once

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
};

// Appends one time-stamped line per event to the file of the day, opening and closing the
// file for every line. Control characters in the event text are written escaped, so an event
// is always exactly one line. Never fails to the caller: a line that no folder takes is
// reported once on standard error.
class EventLog final {
public:
    EventLog(const Clock& clock, LogFolders folders);

    void write(const QString& event);

    // The file name of a day: "dd MMM yyyy.txt", the month abbreviated in the system's language.
    static QString fileName(const QDate& day);
    // The folder that holds today's file: the program's folder unless it cannot be written.
    QString folder() const;
    // Today's file, in the program's folder or else in the fallback folder; empty when
    // neither holds one. Only an ordinary file counts.
    QString todaysFile() const;

private:
    bool append(const QString& folder, const QString& name, const QByteArray& line) const;

    const Clock& clock_;
    LogFolders folders_;
    bool reportedFailure_ = false;
    bool reportedFallback_ = false;
};

} // namespace tarvik
