#pragma once

#include <QTimer>

namespace tarvik {

// Gives a timer its interval. Timers keep to the millisecond: Qt's default lets timers of
// 20 seconds and more fire up to 5 % early or late, which would bend the alarm timelines.
inline void DeclareTimer(QTimer& timer, int intervalMs) {
    timer.setInterval(intervalMs);
    timer.setSingleShot(false);
    timer.setTimerType(Qt::PreciseTimer);
}

// The same for a timer that tests and diagnostics find by its name.
inline void DeclareTimer(QTimer& timer, const QString& name, int intervalMs) {
    timer.setObjectName(name);
    DeclareTimer(timer, intervalMs);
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
