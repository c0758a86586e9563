#pragma once

#include <QPoint>
#include <QRect>

namespace tarvik {

// Window places and sizes are given in twips, 1440 to the inch, converted with the logical
// resolution of the primary screen (96 dots per inch where there is no screen).
double LogicalDpi();
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);
QRect TwipsRect(double left, double top, double width, double height);

} // namespace tarvik
