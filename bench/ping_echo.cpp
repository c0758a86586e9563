// The manual ping's round trip: the monitor's own echo, PingHost with the program's echo
// service (LinuxIcmpEcho) and socket library, timed around each call on the calling thread,
// as many times as asked, one echo after the other. Loopback addresses only.
//
// Usage: ping_echo ADDRESS COUNT [automatic|datagram|raw|program]
// Prints one line per echo: "echo WALL_US ROUND_TRIP_MS STATUS PATH", where WALL_US is the
// whole call in microseconds, ROUND_TRIP_MS what the echo reported (whole milliseconds) and
// PATH the way the echo left by; then "messages N" for the messages PingHost would have shown.
#include "core/ping/PingHost.h"
#include "core/platform/LinuxIcmpEcho.h"
#include "core/platform/PosixSocketLibrary.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace tarvik;

namespace {

// Counts what the ping would have shown: a successful echo shows nothing.
class CountingDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& /*text*/, DialogButtons /*buttons*/, DialogIcon /*icon*/,
                         const QString& /*title*/) override {
        ++shown;
        return DialogAnswer::Ok;
    }
    int shown = 0;
};

std::optional<IcmpPath> PathNamed(const QString& name) {
    if (name == QLatin1String("automatic")) {
        return IcmpPath::Automatic;
    }
    if (name == QLatin1String("datagram")) {
        return IcmpPath::Datagram;
    }
    if (name == QLatin1String("raw")) {
        return IcmpPath::Raw;
    }
    if (name == QLatin1String("program")) {
        return IcmpPath::PingProgram;
    }
    return std::nullopt;
}

const char* PathName(IcmpPath path) {
    switch (path) {
    case IcmpPath::Datagram:
        return "datagram";
    case IcmpPath::Raw:
        return "raw";
    case IcmpPath::PingProgram:
        return "program";
    case IcmpPath::Automatic:
        break;
    }
    return "none";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool counted = false;
    const int count = arguments.value(2).toInt(&counted);
    const std::optional<IcmpPath> path = PathNamed(arguments.value(3, QStringLiteral("automatic")));
    const QHostAddress address(arguments.value(1));
    if (arguments.size() < 3 || !counted || count < 1 || !path || !address.isLoopback() ||
        address.protocol() != QAbstractSocket::IPv4Protocol) {
        std::fprintf(stderr, "usage: ping_echo LOOPBACK-ADDRESS COUNT "
                             "[automatic|datagram|raw|program]\n");
        return 2;
    }

    LinuxIcmpEcho echo(*path);
    PosixSocketLibrary sockets;
    CountingDialogs dialogs;
    const PingServices services{echo, sockets, dialogs};
    const QString host = address.toString();
    for (int n = 0; n < count; ++n) {
        EchoReply reply;
        const auto start = std::chrono::steady_clock::now();
        const qint32 result = PingHost(services, host, reply);
        const auto took = std::chrono::steady_clock::now() - start;
        std::printf("echo %.1f %d %d %s\n", std::chrono::duration<double, std::micro>(took).count(),
                    result >= 0 ? result : -1, reply.Status, PathName(echo.usedPath()));
    }
    std::printf("messages %d\n", dialogs.shown);
    return 0;
}
