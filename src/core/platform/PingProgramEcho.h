#pragma once

#include "core/platform/IcmpEcho.h"

#include <QByteArray>
#include <QString>

namespace tarvik {

// One echo through the system's ping program (iputils), for a process that may open no ICMP
// socket of its own: the program holds the privilege it needs, so this one needs none.
// Returns -1 when the program cannot be started or cannot carry the data (ping carries at
// most 15 bytes unchanged); otherwise as IcmpEcho::SendEcho. The whole call, the program's
// start included, ends within timeoutMs: a program still running then is killed and the echo
// has timed out. Callable from any QThread, one echo per call: it shares nothing between
// calls and waits without an event loop.
int EchoThroughPingProgram(const QString& program, qint32 address, QByteArrayView data,
                           int timeoutMs, EchoReply& reply);

// What one "ping -n -c 1" printed in the C locale, read into the record, all but the round-trip
// time. Returns 1 when it saw a reply.
int ReadPingOutput(const QByteArray& standardOutput, const QByteArray& standardError,
                   EchoReply& reply);

} // namespace tarvik
