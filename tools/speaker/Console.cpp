/*
 * Both printers share one helper that escapes the text, adds the newline and flushes, so a line
 * reaches even a pipe at once.
 */
#include "Console.h"

#include "OneLine.h"
#include "SpeakerOptions.h"

#include <cstdio>

namespace tarvik {
namespace {

void write(std::FILE* stream, const QString& line) {
    std::fputs((OneLine(line) + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

void PrintLine(const QString& line) {
    write(stdout, line);
}

void PrintError(const QString& message) {
    write(stderr, kSpeakerName + QStringLiteral(": ") + message);
}

} // namespace tarvik
