#include "core/ping/PingHost.h"

#include "core/ping/DottedAddress.h"
#include "core/ping/SocketStartup.h"

namespace tarvik {

qint32 PingHost(const PingServices& services, const QString& host, EchoReply& reply) {
    const qint32 address = DottedToAddress(host);
    StartSockets(services.sockets, services.dialogs);
    const int replies = services.echo.SendEcho(address, kEchoData, kEchoTimeoutMs, reply);
    // Negated without overflow, whatever the status.
    const qint32 result = replies != 0
                              ? reply.RoundTripTime
                              : static_cast<qint32>(0U - static_cast<quint32>(reply.Status));
    StopSockets(services.sockets, services.dialogs);
    return result;
}

} // namespace tarvik
