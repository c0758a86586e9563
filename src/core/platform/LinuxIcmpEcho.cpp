/*
 * Sends each echo by the first path that is allowed and usable, searching afresh on every call
 * with a socket that lives for that one echo.
 */
#include "core/platform/LinuxIcmpEcho.h"

#include "core/platform/IcmpSocket.h"
#include "core/platform/PingProgramEcho.h"

namespace tarvik {

LinuxIcmpEcho::LinuxIcmpEcho(IcmpPath path, QString pingProgram)
    : path_(path), pingProgram_(std::move(pingProgram)) {}

int LinuxIcmpEcho::SendEcho(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply) {
    used_ = IcmpPath::Automatic;
    if (address == 0) {
        reply.Status = IpStatus::BadDestination;
        return 0;
    }
    // A fixed path has no fallback: with path_ at Raw and no privilege for it, the echo ends in
    // GeneralFailure.
    const auto tries = [this](IcmpPath path) {
        return path_ == IcmpPath::Automatic || path_ == path;
    };
    for (const auto& [path, kind] : {std::pair{IcmpPath::Datagram, IcmpSocket::Kind::Datagram},
                                     std::pair{IcmpPath::Raw, IcmpSocket::Kind::Raw}}) {
        if (!tries(path)) {
            continue;
        }
        IcmpSocket socket(kind);
        if (socket.isOpen()) {
            used_ = path;
            // An open socket settles the choice: even 0 replies go straight back, and no later
            // path is tried.
            return socket.echo(address, data, timeoutMs, reply);
        }
    }
    if (tries(IcmpPath::PingProgram)) {
        const int replies = EchoThroughPingProgram(pingProgram_, address, data, timeoutMs, reply);
        // 0 is an answer and is returned; only a negative count falls through to GeneralFailure.
        if (replies >= 0) {
            used_ = IcmpPath::PingProgram;
            return replies;
        }
    }
    reply.Status = IpStatus::GeneralFailure;
    return 0;
}

} // namespace tarvik
