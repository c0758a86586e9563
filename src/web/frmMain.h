#pragma once

#include "monitor/WebMonitor.h"
#include "ui/EntryGrid.h"
#include "ui/MonitorWindow.h"
#include "web/MainWindowLayout.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;

namespace tarvik {

class Shell;

// The web server monitor and start-up window. It owns the tray icon's pictures and events,
// the web monitor and the status panel; it paints what the monitor reports.
class frmMain final : public MonitorWindow {
    Q_OBJECT
public:
    explicit frmMain(Shell& shell);

    // The start-up of the program. False when it must end at once: another instance runs,
    // or none can be told apart; the operator has been told.
    bool Load();
    // Stores the window's place for the gateway window and stops the window's work.
    void Unload();
    // Stores the window's place, in twips, for the gateway window to open at.
    void storePosition();

    // Handlers of the window's events; the controls' signals and filters call them.
    void lblServer_Click(int index);
    void lblServer_MouseDown(int index, int button);
    void lblServer_MouseMove(int index);
    void tmrHide_Timer();
    void tmrTrayWait_Timer();
    // The desktop's tray went away or came back.
    void cSysTray1_AvailableChanged(bool available);
    void Image4_Click(); // Hide
    void cSysTray1_MouseDown(int button);
    void cSysTray1_MouseDblClick(int button);

    // The selected web server slot: 0 until a label is clicked.
    qint16 intServClicked() const { return shell_.services().state.intServClicked; }

    WebMonitor& monitor() { return monitor_; }
    EntryGrid& grid() override { return grid_; }
    // The tray icon's resting picture and the one it flashes to.
    const std::array<QIcon, 2>& imgIcon() const { return shell_.trayPictures(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void connectControls();
    StatusPanel::Rows statusRows();

    WebMonitor& monitor_;
    QLabel* lblScroll_;
    EntryGrid grid_;
    MainWindowControls ui_;
    QTimer tmrHide_;
    // Runs while the desktop has no tray, from start-up or from when the tray went away,
    // until the window shows instead.
    QTimer tmrTrayWait_;
    // The window shows because there is no tray, not because the operator asked for it: a
    // tray that comes back puts it away again.
    bool shownForNoTray_ = false;
};

} // namespace tarvik
