#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace tarvik {

double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

int TwipsToPixels(double twips) {
    // Far beyond any screen, but inside int, whatever a stored place says.
    constexpr double kLimit = 1.0e8;
    return static_cast<int>(
        std::lround(std::clamp(twips, -kLimit, kLimit) * LogicalDpi() / 1440.0));
}

double PixelsToTwips(int pixels) {
    return pixels * 1440.0 / LogicalDpi();
}

QRect TwipsRect(double left, double top, double width, double height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace tarvik
