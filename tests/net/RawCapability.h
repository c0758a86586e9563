#pragma once

#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvik::test {

// Whether this process may open an ICMP socket of the type (SOCK_DGRAM or SOCK_RAW).
inline bool MayOpenIcmpSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// Takes CAP_NET_RAW out of the calling thread's effective set for its lifetime, so the thread
// is as unprivileged for raw sockets as an ordinary user; programs it starts are not affected.
class WithoutRawSockets final {
public:
    WithoutRawSockets() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[CAP_NET_RAW / 32].effective &= ~(1U << (CAP_NET_RAW % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutRawSockets() {
        if (active_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutRawSockets(const WithoutRawSockets&) = delete;
    WithoutRawSockets& operator=(const WithoutRawSockets&) = delete;

    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

} // namespace tarvik::test
