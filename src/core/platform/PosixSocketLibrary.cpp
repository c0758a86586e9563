#include "core/platform/PosixSocketLibrary.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace tarvik {
namespace {

constexpr quint16 kVersion11 = 0x0101;

// Sockets are file descriptors, so the open-file limit is the count, held to the positive
// 16-bit range the record has room for.
qint16 socketCount() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<qint16>::max();
    }
    return static_cast<qint16>(
        std::clamp<rlim_t>(limit.rlim_cur, 1, std::numeric_limits<qint16>::max()));
}

} // namespace

// There is one interface, whatever version is asked for.
int PosixSocketLibrary::startup(quint16, SocketStartupData& data) {
    data.wVersion = kVersion11;
    data.iMaxSockets = socketCount();
    return 0;
}

int PosixSocketLibrary::cleanup() {
    return 0;
}

} // namespace tarvik
