/*
 * Builds the main window's lower part from fixed coordinates and hands back pointers to the
 * controls that are filled in later. The frames are drawn first, then the status panel, the ping
 * panel and the button bar are placed, and the dividing lines come last. The status rows and those
 * lines share positions that are written out separately in two places.
 */
#include "web/MainWindowLayout.h"

#include "ui/MonitorLayout.h"
#include "ui/WindowStyle.h"

#include <QLabel>

namespace tarvik {
namespace {

using namespace MonitorLayout;

// A caption on the left and an empty value beside it.
QLabel* statusRow(QWidget& parent, const QString& captionName, const QString& caption,
                  const QString& valueName, double top) {
    // Only the value's label is returned; the caption's text is settled here.
    PanelLabel(parent, captionName, kCaptionLeft, top, kCaptionWidth, kRowHeight, caption);
    return PanelLabel(parent, valueName, kValueLeft, top, kValueWidth, kRowHeight);
}

void layOutStatusPanel(QWidget& w, MainWindowControls& c) {
    c.lblMName = PanelTitle(w);

    c.lblIP = statusRow(w, QStringLiteral("Label2"), QStringLiteral("    IP Address"),
                        QStringLiteral("lblIP"), 3600);
    c.lblURL = statusRow(w, QStringLiteral("Label13"), QStringLiteral("    URL"),
                         QStringLiteral("lblURL"), 3840);
    c.lblLastCheck = statusRow(w, QStringLiteral("Label4"), QStringLiteral("    Last Checked "),
                               QStringLiteral("lblLastCheck"), 4080);
    c.lblFailed = statusRow(w, QStringLiteral("Label6"), QStringLiteral("    Last Failed"),
                            QStringLiteral("lblFailed"), 4320);
    c.lblDT = statusRow(w, QStringLiteral("Label8"), QStringLiteral("    Down Time"),
                        QStringLiteral("lblDT"), 4560);
    // A row without a caption takes the whole inner width. It keeps the 240 step of its
    // neighbours: 4560, 4800, 5040.
    c.Label1 =
        PanelLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4800, kPanelInnerWidth, kRowHeight);
    c.lblCurrentTime = statusRow(w, QStringLiteral("Label10"), QStringLiteral("    Current Time"),
                                 QStringLiteral("lblCurrentTime"), 5040);
    c.lblNextcheck = statusRow(w, QStringLiteral("Label11"), QStringLiteral("    Next Scan"),
                               QStringLiteral("lblNextcheck"), 5280);
    c.Label3 =
        PanelLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5520, kPanelInnerWidth, kRowHeight);
}

// The three places are 240 apart, as the status rows are, but lie 120 lower than the rows at 3600,
// 3840 and 4080.
const PingPanelPlaces kPingPanel{
    495, {3720, 3960, 4200}, 1335, 4320 + 1335, {"Bytes Sent", "Bytes Recieved", "Time in m/s"}};

} // namespace

MainWindowControls LayOutMainWindow(QWidget& window) {
    // Value-initialised, so the label pointers are null until layOutStatusPanel sets them.
    MainWindowControls controls{};
    DrawMonitorFrames(window, 1890);
    layOutStatusPanel(window, controls);
    controls.ping = LayOutPingPanel(window, kPingPanel);
    controls.buttons = LayOutButtonBar(window);
    // The first five values are the tops of the rows from IP Address to Down Time, 4815 is 15
    // below the top of Label1, and 5040 is the top of Current Time. A row moved in
    // layOutStatusPanel needs its value here changed too.
    DrawStatusLines(window, {3600.0, 3840.0, 4080.0, 4320.0, 4560.0, 4815.0}, 5040);
    return controls;
}

} // namespace tarvik
