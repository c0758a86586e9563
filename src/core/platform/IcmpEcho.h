#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace tarvik {

// IP status codes of an echo: 0 is success, the failures count up from 11001.
namespace IpStatus {
inline constexpr qint32 Success = 0;
inline constexpr qint32 DestNetUnreachable = 11002;
inline constexpr qint32 DestHostUnreachable = 11003;
inline constexpr qint32 DestProtUnreachable = 11004;
inline constexpr qint32 DestPortUnreachable = 11005;
inline constexpr qint32 PacketTooBig = 11009;
inline constexpr qint32 ReqTimedOut = 11010;
inline constexpr qint32 TtlExpiredTransit = 11013;
inline constexpr qint32 TtlExpiredReassem = 11014;
inline constexpr qint32 ParamProblem = 11015;
inline constexpr qint32 SourceQuench = 11016;
inline constexpr qint32 BadDestination = 11018;
inline constexpr qint32 GeneralFailure = 11050;
} // namespace IpStatus

// What one echo brings back. Addresses are 32-bit values whose lowest byte is the first part
// of the dotted form, so that their bytes in memory on a little-endian machine are in network
// order. The caller owns the record: an echo writes Status always, Address when a host
// answered (the target, or the router that reported an error), and the round-trip time and
// the echoed data only for a reply; everything else keeps what the caller put there.
struct EchoReply {
    qint32 Address = 0;
    qint32 Status = 0;
    qint32 RoundTripTime = 0; // milliseconds
    qint16 DataSize = 0;
    QByteArray Data;
};

// One ICMP echo request to an IPv4 address.
class IcmpEcho {
public:
    virtual ~IcmpEcho() = default;
    // Sends one echo request carrying data and blocks until its reply or an error report
    // about it arrives, or timeoutMs pass. Returns the number of replies stored: 1 for an
    // echo reply, 0 otherwise, with the reason in reply.Status.
    virtual int SendEcho(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply) = 0;
};

} // namespace tarvik
