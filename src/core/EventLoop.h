#pragma once

#include <QCoreApplication>

namespace tarvik {

// Lets queued events (timer ticks, clicks, datagrams) run in the middle of a handler.
inline void YieldToEventLoop() {
    QCoreApplication::processEvents();
}

} // namespace tarvik
