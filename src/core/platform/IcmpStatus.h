#pragma once

#include <QtGlobal>

namespace tarvik {

// The IP status for an ICMP error message that reports on an echo request, by the message's
// type and code; 0 for a message that is not about the request's fate (a redirect).
qint32 IcmpErrorStatus(int type, int code);

// The IP status for a system error (errno) that kept an echo request from leaving.
qint32 SendErrorStatus(int error);

} // namespace tarvik
