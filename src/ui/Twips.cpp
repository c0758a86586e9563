#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace tarvik {
namespace {

constexpr double kTwipsPerInch = 1440.0;

} // namespace

// With high-DPI scaling the logical resolution stays at the platform's base (96), and Qt
// scales the pixels it names to the device, so a window keeps its size in inches.
double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

double TwipsToPixelsF(double twips, double dpi) {
    return twips * dpi / kTwipsPerInch;
}

int TwipsToPixels(double twips, double dpi) {
    // Far beyond any screen, but inside int, whatever a stored place says.
    constexpr double kLimit = 1.0e8;
    return static_cast<int>(std::lround(TwipsToPixelsF(std::clamp(twips, -kLimit, kLimit), dpi)));
}

double PixelsToTwips(double pixels, double dpi) {
    return pixels * kTwipsPerInch / dpi;
}

double TwipsToPixelsF(double twips) {
    return TwipsToPixelsF(twips, LogicalDpi());
}

int TwipsToPixels(double twips) {
    return TwipsToPixels(twips, LogicalDpi());
}

double PixelsToTwips(double pixels) {
    return PixelsToTwips(pixels, LogicalDpi());
}

QRect TwipsRect(double left, double top, double width, double height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace tarvik
