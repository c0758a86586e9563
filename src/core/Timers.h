#pragma once

#include <QTimer>

namespace tarvik {

// Gives a timer its interval; it starts when its window loads if enabledAtLoad.
inline void DeclareTimer(QTimer& timer, int intervalMs) {
    timer.setInterval(intervalMs);
    timer.setSingleShot(false);
}

// Enabling a timer that already runs leaves its count alone.
inline void EnableTimer(QTimer& timer) {
    if (!timer.isActive()) {
        timer.start();
    }
}

inline void DisableTimer(QTimer& timer) {
    timer.stop();
}

// A new interval starts a new count when the timer runs.
inline void SetTimerInterval(QTimer& timer, int intervalMs) {
    timer.setInterval(intervalMs);
    if (timer.isActive()) {
        timer.start();
    }
}

} // namespace tarvik
