#pragma once

#include "ui/MonitorLayout.h"

class QLabel;
class QWidget;

namespace tarvik {

// The main window's controls below its banner and grid.
struct MainWindowControls {
    // The status panel of the selected server.
    QLabel* lblMName;
    QLabel* lblIP;
    QLabel* lblURL;
    QLabel* lblLastCheck;
    QLabel* lblFailed;
    QLabel* lblDT;
    QLabel* lblCurrentTime;
    QLabel* lblNextcheck;
    // The blank row under the down time: what the operator said of the entry.
    QLabel* Label1;
    // The blank row below the panel, which tells when an HTTPS server's certificate expires.
    QLabel* Label3;
    PingPanel ping;
    ButtonBar buttons;
};

// Places the main window's controls below its banner and grid: the status panel with its
// captions, the ping panel, the picture buttons with the address box between them, and the
// frames and lines around and between them.
MainWindowControls LayOutMainWindow(QWidget& window);

} // namespace tarvik
