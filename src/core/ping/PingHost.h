#pragma once

#include "core/platform/Dialogs.h"
#include "core/platform/IcmpEcho.h"
#include "core/platform/SocketLibrary.h"

#include <QString>

namespace tarvik {

// What one ping reaches of the outside world.
struct PingServices {
    IcmpEcho& echo;
    SocketLibrary& sockets;
    Dialogs& dialogs;
};

// The request of every ping: these 9 bytes, answered within 5 seconds.
inline constexpr QByteArrayView kEchoData{"Echo This", 9};
inline constexpr int kEchoTimeoutMs = 5000;

// Pings a host given in dotted form (no name is looked up; other text pings address 0) and
// fills reply in place. Starts the socket library before and cleans it up after, sending the
// echo whatever the start-up said. Blocks for up to 5 seconds without yielding. Returns the
// round-trip time when a reply came, otherwise the status negated.
qint32 PingHost(const PingServices& services, const QString& host, EchoReply& reply);

// PingHost in its three steps, for a caller that must not wait for the echo: the first and
// the last run on the caller's thread, since they may show a message; the echo alone may
// run on another thread.
// Converts the host text to the address pinged and starts the socket library.
qint32 BeginPing(const PingServices& services, const QString& host);
// Sends the echo and waits for it; gives the number of replies stored.
int SendPingEcho(IcmpEcho& echo, qint32 address, EchoReply& reply);
// Cleans the socket library up and gives PingHost's result for the echo.
qint32 EndPing(const PingServices& services, int replies, const EchoReply& reply);

} // namespace tarvik
