#pragma once

#include "core/platform/SocketLibrary.h"

namespace tarvik {

// POSIX sockets need no start-up: this reports interface 1.1 and as many sockets as the
// process may hold open files, and a clean-up that always succeeds.
class PosixSocketLibrary final : public SocketLibrary {
public:
    int startup(quint16 requestedVersion, SocketStartupData& data) override;
    int cleanup() override;
};

} // namespace tarvik
