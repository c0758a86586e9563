#pragma once

#include <QString>
#include <array>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QWidget;

namespace tarvik {

// Pieces both monitor windows are laid out with, places in twips.
namespace MonitorLayout {
inline constexpr double kCaptionLeft = 120;
inline constexpr double kCaptionWidth = 1215;
inline constexpr double kValueLeft = 1320;
inline constexpr double kValueWidth = 2655;
inline constexpr double kRowHeight = 255;
inline constexpr double kPanelInnerWidth = 3855;
} // namespace MonitorLayout

// A black panel label with yellow text in the panels' small font.
QLabel* PanelLabel(QWidget& parent, const QString& name, double left, double top, double width,
                   double height, const QString& text = QString());

// The status panel's title label: the selected entry's name, large and centred.
QLabel* PanelTitle(QWidget& parent);

// The bar under the ping panel: the four picture buttons with their tooltips and, between
// the second and the third, the box for an address to ping.
struct ButtonBar {
    QLabel* Image1; // Add New Server
    QLabel* Image2; // Reset Alarms
    QLabel* Image3; // Manual Ping
    QLabel* Image4; // Hide
    QLineEdit* txtPingThis;
};
ButtonBar LayOutButtonBar(QWidget& window);

// The ping panel's value labels.
struct PingPanel {
    QLabel* lblPingStatus;
    QLabel* lblBytesSent;
    QLabel* lblBytesRecieved;
    QLabel* lblTimeMS;
    QLabel* lblPStats2;
};

// Where the two windows' ping panels differ: the status row's height, the three figure rows
// and their captions.
struct PingPanelPlaces {
    double statusHeight;
    std::array<double, 3> rowTops;
    double captionWidth;
    double valueLeft;
    std::array<const char*, 3> captions; // bytes sent, bytes received, time
};
PingPanel LayOutPingPanel(QWidget& window, const PingPanelPlaces& places);

// The rounded frames around the banner, the grid, the status panel, the ping panel and the
// button bar, drawn under the controls.
void DrawMonitorFrames(QWidget& window, double gridHeight);

// The status panel's row lines, drawn over the controls: magenta between the detail rows,
// green around the two time rows that start at timeTop.
void DrawStatusLines(QWidget& window, std::initializer_list<double> detailLines, double timeTop);

} // namespace tarvik
