#pragma once

class QLabel;

namespace tarvik {

// The title banner of a monitor window, scrolling from left to right: 15 twips a tick, and
// back to its design left once its left edge has passed 9000 twips. The edge is kept in
// twips, so the banner keeps its speed and its round at any resolution.
class Banner final {
public:
    Banner(QLabel& label, double designLeft);

    void step();

private:
    QLabel& label_;
    double designLeft_;
    double left_;
};

} // namespace tarvik
