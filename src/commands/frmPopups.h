#pragma once

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace tarvik {

class Shell;
enum class EntryKind;

// Never shown: it owns the entry menus, the tray menu and the exit timer, and runs the
// commands of their items. The Speech item's check mark shows the speech switch of the
// shared state.
class frmPopups final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEndDelayMs = 3000;

    explicit frmPopups(Shell& shell);

    // The tray menu, which the main window pops and hands to the tray.
    QMenu& trayMenu() { return *mnuQuitMain; }
    // The menu of an entry kind for the entry in a slot: its reboot item captioned for a
    // reboot pending or not, its pause item for checks paused or not, Acknowledge... enabled
    // while the entry is failing.
    QMenu& entryMenu(EntryKind kind, int slot);

    // Quit Application, and the end of the process three seconds after it.
    void mnuQuit_Click();
    void tmrEnd_Timer();

private:
    void connectCommands();

    Shell& shell_;

    // The web server menu ("MainWeb").
    QMenu* mnuMain;
    QAction* mnuPing;
    QAction* mnuRemserv;
    QAction* mnuEdit;
    QAction* mnuOpenWeb;
    QMenu* mnuCritical;
    QAction* mnuReboot;
    QAction* mnuDead;
    QAction* mnuServerHistory;
    QAction* mnuServerPause;
    QAction* mnuServerAck;

    // The tray menu ("SysTray").
    QMenu* mnuQuitMain;
    QAction* mnuQuit;
    QAction* mnuSpeak; // the speech switch: as stored at start, changed for the session only
    QAction* mnuShowLog;
    QMenu* mnuToggle;
    QAction* mnuShowGate;
    QAction* mnuShowWeb;
    QAction* mnuShowpollers;
    QAction* mnuHistory;
    QAction* mnuSettings;

    // The gateway menu ("MainGateWay").
    QMenu* mnuGateMain;
    QAction* mnuGatePing;
    QAction* mnuRemGate;
    QAction* mnuEditGate;
    QMenu* mnuCriticalGate;
    QAction* mnuGateReBoot;
    QAction* mnuGateDie;
    QAction* mnuGateHistory;
    QAction* mnuGatePause;
    QAction* mnuGateAck;

    QTimer tmrEnd;
};

} // namespace tarvik
