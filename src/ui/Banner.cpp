#include "ui/Banner.h"

#include "ui/Twips.h"

#include <QLabel>
#include <cmath>

namespace tarvik {
namespace {

constexpr double kStepTwips = 15;
constexpr double kWrapTwips = 9000;

} // namespace

// The first tick whose left edge would lie past the wrap edge is the one that puts the
// banner back: 1009 ticks from -6120, 985 from -5760.
Banner::Banner(QLabel& label, double designLeft)
    : label_(label), designLeft_(designLeft),
      roundTicks_(static_cast<int>(std::floor((kWrapTwips - designLeft) / kStepTwips)) + 1) {}

void Banner::advance(qint64 ticks) {
    if (ticks <= 0) {
        return;
    }
    tick_ = static_cast<int>((tick_ + ticks % roundTicks_) % roundTicks_);
    label_.move(TwipsToPixels(designLeft_ + kStepTwips * tick_), label_.y());
}

} // namespace tarvik
