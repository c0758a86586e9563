/*
 * Builds the controls of the gateway window and hands their pointers back in one struct. The order
 * of the calls matters: the frames come first so that they lie under the controls, and the row
 * lines last so that they lie over them.
 */
#include "gateway/GatewayLayout.h"

#include "ui/MonitorLayout.h"
#include "ui/WindowStyle.h"

#include <QLabel>

namespace tarvik {
namespace {

using namespace MonitorLayout;

void layOutStatusPanel(QWidget& w, GatewayWindowControls& c) {
    c.lblMName = PanelTitle(w);

    // The value field points at a member of the controls struct, so the loop below can store each
    // new label where the window will look for it.
    struct Row {
        const char* captionName;
        const char* captionText;
        QLabel** value;
        const char* valueName;
        double top;
    };
    // Rows stand 240 apart, except that 4560, between Down Time and Current Time, is left free for
    // Label1.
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
    c.Label1 =
        PanelLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4560, kPanelInnerWidth, kRowHeight);
    // Starts 240 below the Next Scan row. Its pointer is not kept in the struct.
    PanelLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5280, kPanelInnerWidth, 495);
}

const PingPanelPlaces kPingPanel{255,
                                 {3480, 3840, 4200},
                                 kCaptionWidth,
                                 5640,
                                 {"  Bytes Sent", "  Bytes Recieved", "  Time in m/s"}};

} // namespace

GatewayWindowControls LayOutGatewayWindow(QWidget& window) {
    // The empty braces make every pointer null until the steps below fill it in.
    GatewayWindowControls controls{};
    DrawMonitorFrames(window, 1815);
    layOutStatusPanel(window, controls);
    controls.ping = LayOutPingPanel(window, kPingPanel);
    controls.buttons = LayOutButtonBar(window);
    DrawStatusLines(window, {3600.0, 3840.0, 4080.0, 4320.0, 4575.0}, 4800);
    return controls;
}

} // namespace tarvik
