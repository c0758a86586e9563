#pragma once

#include <QtGlobal>

namespace tarvik {

// What the socket library tells at start-up. wVersion holds the major version of the
// interface it will use in its low byte and the minor version in its high byte.
struct SocketStartupData {
    quint16 wVersion = 0;
    qint16 iMaxSockets = 0;
};

// The socket library, started before and cleaned up after each use.
class SocketLibrary {
public:
    virtual ~SocketLibrary() = default;
    // Starts the library asking for an interface version (major in the low byte). Returns 0
    // and fills data on success, otherwise an error code.
    virtual int startup(quint16 requestedVersion, SocketStartupData& data) = 0;
    // Returns 0 on success, otherwise a non-zero value.
    virtual int cleanup() = 0;
};

} // namespace tarvik
