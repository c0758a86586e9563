/*
 * Starts and cleans up the socket library around a ping, telling the operator of each failure in a
 * message box. StartSockets checks the answer in order, first the start-up code, then the version,
 * then the socket count, and stops at the first that fails. BeginPing and EndPing ignore the
 * returned flags, so the boxes are the only sign of trouble there.
 */
#include "core/ping/SocketStartup.h"

#include "core/AppTitle.h"

namespace tarvik {
namespace {

// Interface 1.1: major version in the low byte, minor in the high byte.
constexpr quint16 kRequestedVersion = 257;
constexpr int kMinimumSockets = 1;

void tell(Dialogs& dialogs, const QString& text, DialogIcon icon) {
    dialogs.message(text, DialogButtons::Ok, icon, ApplicationTitle());
}

} // namespace

// Division comes before the mask: 257 gives 1, and -257 gives -1, which the mask turns into 255.
int HighByteOf(qint16 value) {
    return value / 256 & 255;
}

int LowByteOf(qint16 value) {
    return value & 255;
}

bool StartSockets(SocketLibrary& library, Dialogs& dialogs) {
    SocketStartupData data;
    if (library.startup(kRequestedVersion, data) != 0) {
        tell(dialogs,
             QStringLiteral("Windows Sockets For 32 bit Windows ") +
                 QStringLiteral("environments is not successfully responding."),
             DialogIcon::None);
        return false;
    }
    // The low byte is the major version, so a value of 1 means 1.0 and 257 means 1.1.
    const auto version = static_cast<qint16>(data.wVersion);
    const int major = LowByteOf(version);
    const int minor = HighByteOf(version);
    // Refuses 0.x and 1.0; 1.1 and anything from 2.0 up pass.
    if (major < 1 || (major == 1 && minor < 1)) {
        tell(dialogs,
             QStringLiteral("Windows Sockets Version %1.%2 is not supported by Windows ")
                     .arg(major)
                     .arg(minor) +
                 QStringLiteral("Sockets For 32 bit Windows environments."),
             DialogIcon::Exclamation);
        return false;
    }
    if (data.iMaxSockets >= kMinimumSockets) {
        return true;
    }
    tell(dialogs,
         QStringLiteral("This application requires a minimum of %1 supported sockets.")
             .arg(kMinimumSockets),
         DialogIcon::Exclamation);
    return false;
}

bool StopSockets(SocketLibrary& library, Dialogs& dialogs) {
    const int result = library.cleanup();
    if (result == 0) {
        return true;
    }
    // Shows the value cleanup returned, whatever nonzero number it is.
    tell(dialogs, QStringLiteral("Windows Sockets Error %1 occurred in Cleanup.").arg(result),
         DialogIcon::Exclamation);
    return false;
}

} // namespace tarvik
