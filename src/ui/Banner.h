#pragma once

#include <QtGlobal>

class QLabel;

namespace tarvik {

// The title banner of a monitor window, scrolling from left to right: 15 twips a tick, and
// back to its design left on the tick that takes its left edge past 9000 twips. Its place is
// a function of the ticks since the window loaded, so a hidden window need not tick: when it
// shows, the banner is advanced by the ticks it would have made. The edge is kept in twips,
// so the banner keeps its speed and its round at any resolution.
class Banner final {
public:
    Banner(QLabel& label, double designLeft);

    void step() { advance(1); }
    void advance(qint64 ticks);
    // Ticks from the design left back to it.
    int roundTicks() const { return roundTicks_; }

private:
    QLabel& label_;
    double designLeft_;
    int roundTicks_;
    int tick_ = 0;
};

} // namespace tarvik
