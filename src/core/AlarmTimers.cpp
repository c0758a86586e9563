/*
 * Runs an alarm as a cycle of timers that start and stop one another. Timer 0 hands over to timers
 * 1 and 2, and timer 1 hands back to timer 0 after its fifth beep. Timer 2 is left running between
 * bursts, so the icon keeps flashing until silence() is called.
 */
#include "core/AlarmTimers.h"

#include "core/EventLoop.h"
#include "core/Timers.h"
#include "core/platform/Beeper.h"
#include "core/platform/TrayIcon.h"

namespace tarvik {

AlarmTimers::AlarmTimers(std::array<QTimer, 3>& timers, qint16& beepCount, Beeper& beeper,
                         TrayIcon& tray, const std::array<QIcon, 2>& pictures)
    : timers_(timers), beepCount_(beepCount), beeper_(beeper), tray_(tray), pictures_(pictures) {}

void AlarmTimers::onTimer(int index) {
    switch (index) {
    case 0:
        DisableTimer(timers_[0]);
        EnableTimer(timers_[1]);
        EnableTimer(timers_[2]);
        break;
    case 1:
        YieldToEventLoop();
        beeper_.beep();
        ++beepCount_;
        // The count is zeroed here so that the next burst starts from nothing.
        if (beepCount_ == 5) {
            beepCount_ = 0;
            DisableTimer(timers_[1]);
            EnableTimer(timers_[0]);
        }
        break;
    case 2:
        // Which picture shows is told by identity, not by look.
        tray_.setTrayicon(tray_.trayicon() == &pictures_[0] ? &pictures_[1] : &pictures_[0]);
        break;
    default:
        break;
    }
}

void AlarmTimers::silence() {
    for (QTimer& timer : timers_) {
        DisableTimer(timer);
    }
}

} // namespace tarvik
