#pragma once

#include <QString>

namespace tarvik {

// One line on standard output, written at once: what the speaker does. Control characters
// are written as escapes, so a line is always one line.
void PrintLine(const QString& line);

// One line on standard error, after the program's name: what went wrong. Escaped likewise.
void PrintError(const QString& message);

} // namespace tarvik
