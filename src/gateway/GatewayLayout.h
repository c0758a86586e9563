#pragma once

#include "ui/MonitorLayout.h"

class QLabel;
class QWidget;

namespace tarvik {

// The gateway window's controls below its banner and grid.
struct GatewayWindowControls {
    // The status panel of the selected gateway.
    QLabel* lblMName;
    QLabel* lblIP;
    QLabel* lblChecked;
    QLabel* lblLastFail;
    QLabel* lblDownTime;
    QLabel* lblCurrentTime;
    QLabel* lblNextCheck;
    // The blank row under the down time: what the operator said of the entry.
    QLabel* Label1;
    PingPanel ping;
    ButtonBar buttons;
};

// Builds the gateway window's status panel, ping panel and picture buttons, with the frames
// under them and the row lines over them.
GatewayWindowControls LayOutGatewayWindow(QWidget& window);

} // namespace tarvik
