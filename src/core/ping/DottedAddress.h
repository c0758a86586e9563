#pragma once

#include <QString>

namespace tarvik {

// The address value of a dotted IPv4 text, as an echo takes it: the first part in the lowest
// byte and the fourth in the highest, so the value is negative when the fourth part is 128 or
// more. Each part keeps its lowest eight bits: 1.2.3.300 is 1.2.3.44. Text that is not four
// parts, or that has a part that is not a whole decimal number in the 32-bit range (blanks
// around it are let pass, as a typed address often has one at its end), gives 0.
qint32 DottedToAddress(const QString& text);

} // namespace tarvik
