#pragma once

#include "core/platform/IcmpEcho.h"

#include <QString>

namespace tarvik {

// The ways an echo can leave on Linux, in the order tried.
enum class IcmpPath {
    Automatic,   // the first of the three below that this process may use
    Datagram,    // an ICMP datagram socket: allowed by net.ipv4.ping_group_range
    Raw,         // a raw socket: needs CAP_NET_RAW
    PingProgram, // the system's ping, which carries its own privilege
};

// ICMP echo without privileges of its own. The address 0 is never sent and gives
// IpStatus::BadDestination; when no path can send at all, the echo gives
// IpStatus::GeneralFailure.
class LinuxIcmpEcho final : public IcmpEcho {
public:
    explicit LinuxIcmpEcho(IcmpPath path = IcmpPath::Automatic,
                           QString pingProgram = QStringLiteral("ping"));

    int SendEcho(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply) override;

    // The path the last echo left by; Automatic when it did not leave.
    IcmpPath usedPath() const { return used_; }

private:
    IcmpPath path_;
    QString pingProgram_;
    IcmpPath used_ = IcmpPath::Automatic;
};

} // namespace tarvik
