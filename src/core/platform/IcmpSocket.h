#pragma once

#include "core/platform/IcmpEcho.h"

namespace tarvik {

// An ICMP socket that carries one echo at a time. A datagram socket needs no privilege where
// the system's ping group range admits the process; the kernel sets its echo identifier and
// hands it only its own replies, and error reports through the error queue. A raw socket
// needs CAP_NET_RAW and sees every ICMP message the host receives, so it picks out its own.
class IcmpSocket final {
public:
    enum class Kind { Datagram, Raw };

    explicit IcmpSocket(Kind kind);
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    // False when this process may not open a socket of its kind.
    bool isOpen() const { return fd_ >= 0; }

    // As IcmpEcho::SendEcho. Waits in poll(), so the thread sleeps until something arrives.
    int echo(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply);

private:
    struct Request;
    struct Outcome;

    Outcome takeReply(const Request& request);
    Outcome takeError(const Request& request);
    Outcome takeQueuedReport(const Request& request);

    Kind kind_;
    int fd_ = -1;
};

} // namespace tarvik
