#include "core/NumberText.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace tarvik {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Only exact halves take the first branch: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
// round(1.75) = 4.
double roundHalfEven(double value) {
    return value - std::floor(value) == 0.5 ? 2.0 * std::round(value / 2.0) : std::round(value);
}

} // namespace

double LeadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    const qsizetype digitsStart = i;
    while (i < n && isDigit(text[i])) {
        ++i;
    }
    bool anyDigit = i > digitsStart;
    if (i < n && text[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
        anyDigit = anyDigit || i > fractionStart;
    }
    if (!anyDigit) {
        return 0.0;
    }
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        const qsizetype exponentStart = j;
        while (j < n && isDigit(text[j])) {
            ++j;
        }
        // An exponent without digits is left out, so "2e+" reads as 2.
        if (j > exponentStart) {
            end = j;
        }
    }
    const double value = text.mid(start, end - start).toString().toDouble();
    // A number too large for a double, such as "1e999", counts as 0.
    return std::isfinite(value) ? value : 0.0;
}

int ReadCount(QStringView text) {
    const double value = roundHalfEven(LeadingNumber(text));
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(kMaxEntries)));
}

// Subtracting before rounding matters on halves: "2.5" gives 1.5 and so slot 2, three slots, while
// ReadCount() gives 2. A count of 0 gives -1, and a loop up to it visits nothing.
int LastSlot(QStringView countText) {
    const double value = roundHalfEven(LeadingNumber(countText) - 1.0);
    return static_cast<int>(std::clamp(value, -1.0, static_cast<double>(kMaxEntries - 1)));
}

qint16 RoundToInt16(double value) {
    // NaN compares false with both bounds, so clamping would pass it through to the cast.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<qint16>(std::clamp(roundHalfEven(value), -32768.0, 32767.0));
}

} // namespace tarvik
