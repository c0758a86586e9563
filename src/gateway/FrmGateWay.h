#pragma once

#include "gateway/GatewayLayout.h"
#include "monitor/GatewayMonitor.h"
#include "ui/EntryGrid.h"
#include "ui/MonitorWindow.h"

class QLabel;

namespace tarvik {

class Shell;

// The gateway monitor window. It owns the gateway monitor, whose work starts when the window
// loads and goes on whether the window shows or not, and paints what the monitor reports.
class FrmGateWay final : public MonitorWindow {
    Q_OBJECT
public:
    explicit FrmGateWay(Shell& shell);

    // Places the window where the main window last was, reads the gateway count, shows the
    // gateway labels and starts the monitor.
    void Load();
    // Stops the window's work: its timers and its socket.
    void Unload();

    // Handlers of the window's events; the controls' signals and filters call them.
    void lblGateWay_Click(int index);
    void lblGateWay_MouseDown(int index, int button);
    void Image4_Click(); // Hide

    GatewayMonitor& monitor() { return monitor_; }
    EntryGrid& grid() override { return grid_; }

private:
    void connectControls();
    void placeFromSettings();
    StatusPanel::Rows statusRows();

    GatewayMonitor& monitor_;
    QLabel* lblScroll_;
    EntryGrid grid_;
    GatewayWindowControls ui_;
};

} // namespace tarvik
