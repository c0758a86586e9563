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
    // The menu of an entry kind, its reboot item captioned for a slot whose reboot is
    // pending or not.
    QMenu& entryMenu(EntryKind kind, bool rebootPending);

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

    QTimer tmrEnd;
};

} // namespace tarvik
