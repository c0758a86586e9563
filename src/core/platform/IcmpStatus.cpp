#include "core/platform/IcmpStatus.h"

#include "core/platform/IcmpEcho.h"

#include <cerrno>

namespace tarvik {
namespace {

// ICMP message types and the destination-unreachable codes this maps.
constexpr int kDestUnreachable = 3;
constexpr int kSourceQuench = 4;
constexpr int kTimeExceeded = 11;
constexpr int kParameterProblem = 12;

qint32 unreachableStatus(int code) {
    switch (code) {
    case 0:  // network unreachable
    case 6:  // network unknown
    case 9:  // network administratively prohibited
    case 11: // network unreachable for the type of service
        return IpStatus::DestNetUnreachable;
    case 2:
        return IpStatus::DestProtUnreachable;
    case 3:
        return IpStatus::DestPortUnreachable;
    case 4: // fragmentation needed but not allowed
        return IpStatus::PacketTooBig;
    default: // the host itself, or a filter or route on the way to it
        return IpStatus::DestHostUnreachable;
    }
}

} // namespace

qint32 IcmpErrorStatus(int type, int code) {
    switch (type) {
    case kDestUnreachable:
        return unreachableStatus(code);
    case kSourceQuench:
        return IpStatus::SourceQuench;
    case kTimeExceeded:
        return code == 0 ? IpStatus::TtlExpiredTransit : IpStatus::TtlExpiredReassem;
    case kParameterProblem:
        return IpStatus::ParamProblem;
    default:
        return 0;
    }
}

qint32 SendErrorStatus(int error) {
    switch (error) {
    case ENETUNREACH:
        return IpStatus::DestNetUnreachable;
    case EHOSTUNREACH:
        return IpStatus::DestHostUnreachable;
    case EMSGSIZE:
        return IpStatus::PacketTooBig;
    default:
        return IpStatus::GeneralFailure;
    }
}

} // namespace tarvik
