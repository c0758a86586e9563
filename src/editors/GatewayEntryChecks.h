#pragma once

#include <QString>

namespace tarvik {

// Whether the whole text reads as a finite number (blanks around it allowed): 80, -1, 70000
// and 1.5 do; 80a, empty text and letters do not. No range is asked for.
bool ReadsAsNumber(const QString& text);

// Whether the fields of a new gateway may be stored: all three non-empty (blanks count as
// text), the port a number and the address holding a "." somewhere.
bool GatewayAddAcceptable(const QString& name, const QString& address, const QString& port);

// Whether the fields of an edited gateway may be stored: all three non-empty.
bool GatewayEditAcceptable(const QString& name, const QString& address, const QString& port);

} // namespace tarvik
