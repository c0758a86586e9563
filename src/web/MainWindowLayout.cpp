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
    PanelLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4800, kPanelInnerWidth, kRowHeight);
    c.lblCurrentTime = statusRow(w, QStringLiteral("Label10"), QStringLiteral("    Current Time"),
                                 QStringLiteral("lblCurrentTime"), 5040);
    c.lblNextcheck = statusRow(w, QStringLiteral("Label11"), QStringLiteral("    Next Scan"),
                               QStringLiteral("lblNextcheck"), 5280);
    PanelLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5520, kPanelInnerWidth, kRowHeight);
}

PingPanel layOutPingPanel(QWidget& w) {
    constexpr double left = 4320;
    constexpr double width = 4815;
    constexpr double captionWidth = 1335;
    constexpr double valueLeft = left + captionWidth;
    constexpr double valueWidth = 1095;

    PingPanel p{};
    p.lblPingStatus = PanelLabel(w, QStringLiteral("lblPingStatus"), left, 3120, width, 495);
    p.lblPingStatus->setWordWrap(true);
    PanelLabel(w, QStringLiteral("Label12"), left, 3720, captionWidth, kRowHeight,
               QStringLiteral("Bytes Sent"));
    p.lblBytesSent =
        PanelLabel(w, QStringLiteral("lblBytesSent"), valueLeft, 3720, valueWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label7"), left, 3960, captionWidth, kRowHeight,
               QStringLiteral("Bytes Recieved"));
    p.lblBytesRecieved =
        PanelLabel(w, QStringLiteral("lblBytesRecieved"), valueLeft, 3960, valueWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label9"), left, 4200, captionWidth, kRowHeight,
               QStringLiteral("Time in m/s"));
    p.lblTimeMS =
        PanelLabel(w, QStringLiteral("lblTimeMS"), valueLeft, 4200, valueWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    p.lblPStats2 = PanelLabel(w, QStringLiteral("lblPStats2"), left, 4560, width, kRowHeight);
    return p;
}

} // namespace

MainWindowControls LayOutMainWindow(QWidget& window) {
    MainWindowControls controls{};
    DrawMonitorFrames(window, 1890);
    layOutStatusPanel(window, controls);
    controls.ping = layOutPingPanel(window);
    controls.buttons = LayOutButtonBar(window);
    DrawStatusLines(window, {3600.0, 3840.0, 4080.0, 4320.0, 4560.0, 4815.0}, 5040);
    return controls;
}

} // namespace tarvik
