#pragma once

#include <QStringView>

namespace tarvik {

// Slots of each entry kind: eight web servers and eight gateways at most.
inline constexpr int kMaxEntries = 8;

// The number a text begins with: blanks skipped, an optional sign, digits, an optional
// fraction and exponent. Text that does not begin with a number gives 0; what follows the
// number is ignored.
double LeadingNumber(QStringView text);

// A stored count of entries: the leading number to the nearest whole number (ties to even),
// held to 0..8, the number of slots there are.
int ReadCount(QStringView text);

// The last slot a loop over a stored count visits: the leading number minus one, then to the
// nearest whole number (ties to even), held to -1..7. "3.5" gives 2, so three slots.
int LastSlot(QStringView countText);

// The nearest whole number, ties to even, held to the 16-bit signed range; NaN gives 0.
qint16 RoundToInt16(double value);

} // namespace tarvik
