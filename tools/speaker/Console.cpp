#include "Console.h"

#include <cstdio>

namespace tarvik {
namespace {

// Text from the settings file may hold line breaks; each report stays one line.
QString oneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            line += c;
        }
    }
    return line;
}

void write(std::FILE* stream, const QString& line) {
    std::fputs((oneLine(line) + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

void PrintLine(const QString& line) {
    write(stdout, line);
}

void PrintError(const QString& message) {
    write(stderr, QStringLiteral("tarvik-speaker: ") + message);
}

} // namespace tarvik
