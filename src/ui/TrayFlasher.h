#pragma once

#include <QIcon>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

namespace tarvik {

class TrayIcon;

// Flashes the tray icon for both alarms. Each flash tick puts up whichever of the two
// pictures is not showing, told by identity. Two alarms flashing at once would switch the
// icon twice a second, which looks like no flashing at all, so a tick within a second of the
// other alarm's switch is left out: the icon alternates once a second whenever either flashes.
class TrayFlasher final {
public:
    enum Source { WebAlarm = 0, GatewayAlarm = 1 };
    using MonotonicMs = std::function<qint64()>;

    // pictures[0] is the resting picture, pictures[1] the one the alarms flash to.
    TrayFlasher(TrayIcon& tray, const std::array<QIcon, 2>& pictures, MonotonicMs clock = {});

    void flash(Source source);

private:
    static constexpr qint64 kSwitchGapMs = 900;

    TrayIcon& tray_;
    const std::array<QIcon, 2>& pictures_;
    MonotonicMs clock_;
    std::array<std::optional<qint64>, 2> lastSwitch_;
};

} // namespace tarvik
