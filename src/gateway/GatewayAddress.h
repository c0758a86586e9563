#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

namespace tarvik {

// The UDP port a stored port text names: the whole text read as a number (blanks around it
// allowed), to the nearest whole number, 1 to 65535. Nothing for any other text.
std::optional<quint16> ProbePort(const QString& text);

// The address a stored gateway address names: a literal IPv4 or IPv6 address, else a host
// name looked up (an IPv4 answer preferred). Text that cannot be a host name is not looked
// up. Nothing when no address is found.
std::optional<QHostAddress> ResolveGatewayAddress(const QString& text);

} // namespace tarvik
