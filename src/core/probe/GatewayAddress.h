#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

namespace tarvik {

// The UDP port a stored port text names: the whole text read as a number (blanks around it
// allowed), to the nearest whole number, 1 to 65535. Nothing for any other text.
std::optional<quint16> ProbePort(const QString& text);

// The address a stored gateway address holds when it is a literal IPv4 or IPv6 address
// (blanks around it allowed); nothing otherwise.
std::optional<QHostAddress> LiteralAddress(const QString& text);

// Whether the text can be a host name worth looking up: letters, digits and inner hyphens in
// dot-separated labels, and a last label that is not all digits (such a name is a mistyped
// address).
bool CouldBeHostName(const QString& text);

} // namespace tarvik
