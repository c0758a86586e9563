#include "core/platform/IcmpSocket.h"

#include "core/platform/IcmpStatus.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ICMP header: type, code, checksum, then identifier and sequence number of an echo.
constexpr qsizetype kIcmpHeader = 8;
constexpr qsizetype kIdOffset = 4;
constexpr qsizetype kSequenceOffset = 6;
constexpr quint8 kEchoReply = ICMP_ECHOREPLY;
constexpr quint8 kEchoRequest = ICMP_ECHO;

// IPv4 header fields that raw sockets deliver and ICMP errors quote.
constexpr qsizetype kIpMinimumHeader = 20;
constexpr qsizetype kIpProtocolOffset = 9;
constexpr qsizetype kIpSourceOffset = 12;
constexpr qsizetype kIpDestinationOffset = 16;
constexpr quint8 kProtocolIcmp = IPPROTO_ICMP;

// Room for the echoed data in the reply record.
constexpr qsizetype kReplyDataArea = 250;
constexpr int kReceiveBuffer = 65536;

quint8 byteAt(QByteArrayView packet, qsizetype offset) {
    return static_cast<quint8>(packet[offset]);
}

quint16 wordAt(QByteArrayView packet, qsizetype offset) {
    return qFromBigEndian<quint16>(packet.data() + offset);
}

// Our addresses hold the first dotted part in their lowest byte: stored little-endian, their
// bytes are in network order.
qint32 addressAt(const void* networkBytes) {
    return static_cast<qint32>(qFromLittleEndian<quint32>(networkBytes));
}

sockaddr_in socketAddress(qint32 address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    qToLittleEndian(static_cast<quint32>(address), &to.sin_addr.s_addr);
    return to;
}

quint16 internetChecksum(QByteArrayView packet) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < packet.size(); i += 2) {
        const quint32 high = byteAt(packet, i);
        const quint32 low = i + 1 < packet.size() ? byteAt(packet, i + 1) : 0;
        sum += high << 8 | low;
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<quint16>(~sum);
}

// The ICMP message an IPv4 packet carries; empty when the packet is too short for one.
QByteArrayView icmpIn(QByteArrayView ip) {
    if (ip.size() < kIpMinimumHeader) {
        return {};
    }
    const qsizetype header = (byteAt(ip, 0) & 0x0f) * 4;
    if (header < kIpMinimumHeader || ip.size() < header + kIcmpHeader) {
        return {};
    }
    return ip.sliced(header);
}

int remainingMs(SteadyClock::time_point deadline) {
    const auto left = deadline - SteadyClock::now();
    return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

} // namespace

struct IcmpSocket::Request {
    qint32 address;
    quint16 id;
    quint16 sequence;
    QByteArrayView data;

    QByteArray packet() const {
        QByteArray packet(kIcmpHeader, '\0');
        packet[0] = static_cast<char>(kEchoRequest);
        qToBigEndian(id, packet.data() + kIdOffset);
        qToBigEndian(sequence, packet.data() + kSequenceOffset);
        packet.append(data);
        qToBigEndian(internetChecksum(packet), packet.data() + 2);
        return packet;
    }

    // An echo reply to this request; a datagram socket's kernel has set and checked the id.
    bool answeredBy(QByteArrayView icmp, bool checkId) const {
        return icmp.size() >= kIcmpHeader && byteAt(icmp, 0) == kEchoReply &&
               (!checkId || wordAt(icmp, kIdOffset) == id) &&
               wordAt(icmp, kSequenceOffset) == sequence && icmp.sliced(kIcmpHeader) == data;
    }

    // The IPv4 packet quoted in an ICMP error report is this request.
    bool quotedIn(QByteArrayView ip) const {
        const QByteArrayView icmp = icmpIn(ip);
        return !icmp.isEmpty() && byteAt(ip, kIpProtocolOffset) == kProtocolIcmp &&
               addressAt(ip.data() + kIpDestinationOffset) == address &&
               byteAt(icmp, 0) == kEchoRequest && wordAt(icmp, kIdOffset) == id &&
               wordAt(icmp, kSequenceOffset) == sequence;
    }
};

struct IcmpSocket::Outcome {
    enum class Kind { Nothing, Reply, Error } kind = Kind::Nothing;
    qint32 from = 0;
    qint32 status = 0;
    QByteArray data;
};

IcmpSocket::IcmpSocket(Kind kind) : kind_(kind) {
    const int type = kind == Kind::Datagram ? SOCK_DGRAM : SOCK_RAW;
    fd_ = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd_ < 0) {
        return;
    }
    if (kind == Kind::Datagram) {
        // Error reports about our requests come through the error queue only when asked for.
        const int on = 1;
        ::setsockopt(fd_, SOL_IP, IP_RECVERR, &on, sizeof on);
    } else {
        // Only replies and error reports: a raw socket would also see every request the host
        // sends or answers.
        icmp_filter filter{};
        filter.data =
            ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) | (1U << ICMP_SOURCE_QUENCH) |
              (1U << ICMP_TIME_EXCEEDED) | (1U << ICMP_PARAMETERPROB));
        ::setsockopt(fd_, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
}

IcmpSocket::~IcmpSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int IcmpSocket::echo(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply) {
    QRandomGenerator& random = *QRandomGenerator::global();
    const Request request{address, static_cast<quint16>(random.bounded(0x10000)),
                          static_cast<quint16>(random.bounded(0x10000)), data};
    const QByteArray packet = request.packet();
    const sockaddr_in to = socketAddress(address);

    const auto sent = SteadyClock::now();
    while (::sendto(fd_, packet.constData(), static_cast<size_t>(packet.size()), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        if (errno != EINTR) {
            reply.Status = SendErrorStatus(errno);
            return 0;
        }
    }

    // Replies to other requests may arrive first; they are passed over until the deadline.
    const auto deadline = sent + milliseconds(timeoutMs);
    for (int wait = remainingMs(deadline); wait > 0; wait = remainingMs(deadline)) {
        pollfd ready{fd_, POLLIN, 0};
        const int events = ::poll(&ready, 1, wait);
        if (events < 0 && errno != EINTR) {
            reply.Status = IpStatus::GeneralFailure;
            return 0;
        }
        if (events <= 0) {
            continue;
        }
        Outcome outcome;
        if (ready.revents & POLLERR) {
            outcome = takeError(request);
        }
        if (outcome.kind == Outcome::Kind::Nothing && (ready.revents & POLLIN)) {
            outcome = takeReply(request);
        }
        switch (outcome.kind) {
        case Outcome::Kind::Nothing:
            break;
        case Outcome::Kind::Reply:
            reply.Address = outcome.from;
            reply.Status = IpStatus::Success;
            reply.RoundTripTime = static_cast<qint32>(
                std::chrono::duration_cast<milliseconds>(SteadyClock::now() - sent).count());
            reply.DataSize = static_cast<qint16>(outcome.data.size());
            reply.Data = outcome.data.left(kReplyDataArea);
            return 1;
        case Outcome::Kind::Error:
            reply.Address = outcome.from;
            reply.Status = outcome.status;
            return 0;
        }
    }
    reply.Status = IpStatus::ReqTimedOut;
    return 0;
}

IcmpSocket::Outcome IcmpSocket::takeReply(const Request& request) {
    QByteArray buffer(kReceiveBuffer, Qt::Uninitialized);
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t size = ::recvfrom(fd_, buffer.data(), static_cast<size_t>(buffer.size()),
                                    MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size <= 0) {
        return {};
    }
    buffer.truncate(size);
    if (kind_ == Kind::Datagram) {
        if (!request.answeredBy(buffer, false)) {
            return {};
        }
        return {Outcome::Kind::Reply, addressAt(&from.sin_addr.s_addr), 0,
                buffer.sliced(kIcmpHeader)};
    }

    // A raw socket delivers the whole IPv4 packet.
    const QByteArrayView ip(buffer);
    const QByteArrayView icmp = icmpIn(ip);
    if (icmp.isEmpty()) {
        return {};
    }
    const qint32 source = addressAt(ip.data() + kIpSourceOffset);
    if (request.answeredBy(icmp, true)) {
        return {Outcome::Kind::Reply, source, 0, icmp.sliced(kIcmpHeader).toByteArray()};
    }
    const qint32 status = IcmpErrorStatus(byteAt(icmp, 0), byteAt(icmp, 1));
    if (status != 0 && request.quotedIn(icmp.sliced(kIcmpHeader))) {
        return {Outcome::Kind::Error, source, status, {}};
    }
    return {};
}

IcmpSocket::Outcome IcmpSocket::takeError(const Request& request) {
    const Outcome outcome = kind_ == Kind::Datagram ? takeQueuedReport(request) : Outcome{};
    // A pending socket error would keep poll() waking at once. A raw socket's reports come as
    // packets; this is all the error side tells it.
    int pending = 0;
    socklen_t pendingSize = sizeof pending;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &pendingSize);
    return outcome;
}

IcmpSocket::Outcome IcmpSocket::takeQueuedReport(const Request& request) {
    // The report carries the ICMP header of the request it is about; the kernel names the
    // host that sent it.
    char quoted[512];
    iovec part{quoted, sizeof quoted};
    alignas(cmsghdr) char control[512];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size < kIcmpHeader) {
        return {};
    }
    const QByteArrayView header(quoted, size);
    if (byteAt(header, 0) != kEchoRequest || wordAt(header, kSequenceOffset) != request.sequence) {
        return {};
    }
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != SOL_IP || item->cmsg_type != IP_RECVERR) {
            continue;
        }
        const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(item));
        const qint32 status = IcmpErrorStatus(error->ee_type, error->ee_code);
        if (error->ee_origin != SO_EE_ORIGIN_ICMP || status == 0) {
            continue;
        }
        const auto* reporter = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(error));
        const qint32 from =
            reporter->sin_family == AF_INET ? addressAt(&reporter->sin_addr.s_addr) : 0;
        return {Outcome::Kind::Error, from, status, {}};
    }
    return {};
}

} // namespace tarvik
