/*
 * Runs one ping in three steps: start the sockets, send the echo, clean up. The caller carries the
 * address and the reply from step to step, as PingHost does.
 */
#include "core/ping/PingHost.h"

#include "core/ping/DottedAddress.h"
#include "core/ping/SocketStartup.h"

namespace tarvik {

qint32 BeginPing(const PingServices& services, const QString& host) {
    const qint32 address = DottedToAddress(host);
    StartSockets(services.sockets, services.dialogs);
    return address;
}

int SendPingEcho(IcmpEcho& echo, qint32 address, EchoReply& reply) {
    return echo.SendEcho(address, kEchoData, kEchoTimeoutMs, reply);
}

// A reply after 12 ms gives 12; no reply with status 11010 gives -11010.
qint32 EndPing(const PingServices& services, int replies, const EchoReply& reply) {
    // Negated without overflow, whatever the status.
    const qint32 result = replies != 0
                              ? reply.RoundTripTime
                              : static_cast<qint32>(0U - static_cast<quint32>(reply.Status));
    // The result is already fixed here, so a failed clean-up shows its message without changing
    // it.
    StopSockets(services.sockets, services.dialogs);
    return result;
}

qint32 PingHost(const PingServices& services, const QString& host, EchoReply& reply) {
    const qint32 address = BeginPing(services, host);
    const int replies = SendPingEcho(services.echo, address, reply);
    return EndPing(services, replies, reply);
}

} // namespace tarvik
