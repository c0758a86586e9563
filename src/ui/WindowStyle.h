#pragma once

#include "ui/Fonts.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace tarvik {

inline const QColor kWindowColour(128, 128, 255);
inline const QColor kLabelBlack(0, 0, 0);
inline const QColor kLabelYellow(255, 255, 0);
inline const QColor kFailedRed(255, 0, 0);
// An entry whose checks are paused.
inline const QColor kPausedGrey(112, 112, 112);

// A borderless window of the program without a taskbar button, in the monitors' blue, named
// and sized in twips.
void StyleBorderlessWindow(QWidget& window, const QString& name, double widthTwips,
                           double heightTwips);

void SetBackground(QWidget& widget, const QColor& colour);
QColor Background(const QWidget& widget);

// A tooltip that shows the text as it stands: tooltips take text that looks like markup for
// markup, so such text is escaped and marked as markup. Line breaks stay line breaks.
QString PlainToolTip(const QString& text);

// A label placed in twips, with the given colours.
void PlaceLabel(QLabel& label, const QString& name, double left, double top, double width,
                double height, const QColor& background, const QColor& text);
QLabel* PlaceLabel(QWidget& parent, const QString& name, double left, double top, double width,
                   double height, const QColor& background, const QColor& text);

// The title banner of a monitor window: transparent, yellow, 615 twips high.
QLabel* PlaceBanner(QWidget& parent, const QString& text, double left, double top, double width);

} // namespace tarvik
