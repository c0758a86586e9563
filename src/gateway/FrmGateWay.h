#pragma once

#include "gateway/GatewayLayout.h"
#include "gateway/GatewayMonitor.h"
#include "ui/EntryGrid.h"
#include "ui/MonitorWindow.h"
#include "ui/StatusPanel.h"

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

    // Handlers of the window's events; the controls' signals and filters call them.
    void lblGateWay_Click(int index);
    void tmrUpdater_Timer() override;
    void Image1_Click(); // Add New Server
    void Image2_Click(); // Reset Alarms
    void Image4_Click(); // Hide

    GatewayMonitor& monitor() { return monitor_; }
    EntryGrid& grid() { return grid_; }

private:
    void connectControls();
    void placeFromSettings();
    StatusPanel::Rows statusRows();

    Shell& shell_;
    GatewayMonitor monitor_;
    QLabel* lblScroll_;
    EntryGrid grid_;
    GatewayWindowControls ui_;
    StatusPanel statusPanel_;
};

} // namespace tarvik
