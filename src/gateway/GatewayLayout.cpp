#include "gateway/GatewayLayout.h"

#include "ui/MonitorLayout.h"
#include "ui/WindowStyle.h"

#include <QLabel>

namespace tarvik {
namespace {

using namespace MonitorLayout;

void layOutStatusPanel(QWidget& w, GatewayWindowControls& c) {
    c.lblMName = PanelTitle(w);

    struct Row {
        const char* captionName;
        const char* captionText;
        QLabel** value;
        const char* valueName;
        double top;
    };
    const Row rows[] = {
        {"Label2", "    IP Address", &c.lblIP, "lblIP", 3600},
        {"Label4", "    Last Checked", &c.lblChecked, "lblChecked", 3840},
        {"Label6", "    Last Failed", &c.lblLastFail, "lblLastFail", 4080},
        {"Label8", "    Down Time", &c.lblDownTime, "lblDownTime", 4320},
        {"Label10", "    Current Time", &c.lblCurrentTime, "lblCurrentTime", 4800},
        {"Label11", "    Next Scan", &c.lblNextCheck, "lblNextCheck", 5040},
    };
    for (const Row& row : rows) {
        PanelLabel(w, QString::fromLatin1(row.captionName), kCaptionLeft, row.top, kCaptionWidth,
                   kRowHeight, QString::fromLatin1(row.captionText));
        *row.value = PanelLabel(w, QString::fromLatin1(row.valueName), kValueLeft, row.top,
                                kValueWidth, kRowHeight);
    }
    PanelLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4560, kPanelInnerWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5280, kPanelInnerWidth, 495);
}

PingPanel layOutPingPanel(QWidget& w) {
    constexpr double left = 4320;
    constexpr double width = 4815;
    constexpr double valueLeft = 5640;
    constexpr double valueWidth = 1095;

    PingPanel p{};
    p.lblPingStatus = PanelLabel(w, QStringLiteral("lblPingStatus"), left, 3120, width, 255);
    PanelLabel(w, QStringLiteral("Label12"), left, 3480, kCaptionWidth, kRowHeight,
                           QStringLiteral("  Bytes Sent"));
    p.lblBytesSent =
        PanelLabel(w, QStringLiteral("lblBytesSent"), valueLeft, 3480, valueWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label7"), left, 3840, kCaptionWidth, kRowHeight,
                          QStringLiteral("  Bytes Recieved"));
    p.lblBytesRecieved =
        PanelLabel(w, QStringLiteral("lblBytesRecieved"), valueLeft, 3840, valueWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label9"), left, 4200, kCaptionWidth, kRowHeight,
                          QStringLiteral("  Time in m/s"));
    p.lblTimeMS =
        PanelLabel(w, QStringLiteral("lblTimeMS"), valueLeft, 4200, valueWidth, kRowHeight);
    PanelLabel(w, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    p.lblPStats2 = PanelLabel(w, QStringLiteral("lblPStats2"), left, 4560, width, kRowHeight);
    return p;
}

} // namespace

GatewayWindowControls LayOutGatewayWindow(QWidget& window) {
    GatewayWindowControls controls{};
    DrawMonitorFrames(window, 1815);
    layOutStatusPanel(window, controls);
    controls.ping = layOutPingPanel(window);
    controls.buttons = LayOutButtonBar(window);
    DrawStatusLines(window, {3600.0, 3840.0, 4080.0, 4320.0, 4575.0}, 4800);
    return controls;
}

} // namespace tarvik
