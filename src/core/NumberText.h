#pragma once

#include <QStringView>

namespace tarvik {

// The number a text begins with: blanks skipped, an optional sign, digits, an optional
// fraction and exponent. Text that does not begin with a number gives 0; what follows the
// number is ignored.
double LeadingNumber(QStringView text);

// A stored count of entries: the leading number to the nearest whole number (ties to even),
// held to 0..8, the number of slots there are.
int ReadCount(QStringView text);

// The nearest whole number, ties to even, held to the 16-bit signed range.
qint16 RoundToInt16(double value);

inline constexpr int kMaxEntries = 8;

} // namespace tarvik
