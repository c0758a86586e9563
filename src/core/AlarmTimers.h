#pragma once

#include <QIcon>
#include <QTimer>
#include <array>

namespace tarvik {

class Beeper;
class TrayIcon;

// The three timers of an alarm: [0] the pause before a burst, [1] one beep a tick and five
// to a burst, [2] the tray icon flashing between the two pictures. The web alarm and the
// gateway alarm each have their own timers and beep count and share the tray icon.
class AlarmTimers final {
public:
    AlarmTimers(std::array<QTimer, 3>& timers, qint16& beepCount, Beeper& beeper, TrayIcon& tray,
                const std::array<QIcon, 2>& pictures);

    // The shared Timer handler of the three timers.
    void onTimer(int index);
    // Stops all three timers; the beep count keeps its value.
    void silence();

private:
    std::array<QTimer, 3>& timers_;
    qint16& beepCount_;
    Beeper& beeper_;
    TrayIcon& tray_;
    const std::array<QIcon, 2>& pictures_;
};

} // namespace tarvik
