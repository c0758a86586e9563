#pragma once

#include <QPoint>
#include <QRect>

namespace tarvik {

// Window places and sizes are given in twips, 1440 to the inch, converted with the logical
// resolution of the primary screen (96 dots per inch where there is no screen). Every
// conversion between twips and pixels goes through these functions; the forms that take a
// resolution are what the others use.
double LogicalDpi();

double TwipsToPixelsF(double twips, double dpi);
int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(double pixels, double dpi);

double TwipsToPixelsF(double twips);
int TwipsToPixels(double twips);
double PixelsToTwips(double pixels);
QRect TwipsRect(double left, double top, double width, double height);

} // namespace tarvik
