#pragma once

#include <QtGlobal>
#include <optional>

namespace tarvik {

// Some trays report each click on the icon as one activation and never report a
// double-click. Two clicks within the desktop's double-click interval make one double-click.
class ClickPairing final {
public:
    // True when the click at atMs completes a double-click; the next click then starts anew.
    bool click(qint64 atMs, int intervalMs);
    // The tray reported a double-click itself: the next click starts anew.
    void reset() { first_.reset(); }

private:
    std::optional<qint64> first_;
};

} // namespace tarvik
