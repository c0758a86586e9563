#include "ui/Banner.h"

#include "ui/Twips.h"

#include <QLabel>

namespace tarvik {
namespace {

constexpr double kStepTwips = 15;
constexpr double kWrapTwips = 9000;

} // namespace

Banner::Banner(QLabel& label, double designLeft)
    : label_(label), designLeft_(designLeft), left_(designLeft) {}

// Forty ticks a second run in all, also while the windows are hidden: a tick only moves the
// label, which lays nothing else out, and a hidden window paints nothing.
void Banner::step() {
    left_ += kStepTwips;
    if (left_ > kWrapTwips) {
        left_ = designLeft_;
    }
    label_.move(TwipsToPixels(left_), label_.y());
}

} // namespace tarvik
