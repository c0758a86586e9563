#pragma once

#include <QString>

namespace tarvik {

// The text with control characters and Unicode line breaks written as \uXXXX escapes, so that
// text from outside (a sentence, an argument) can neither break a line in two nor drive the
// terminal that shows it.
QString OneLine(const QString& text);

} // namespace tarvik
