/*
 * Builds the popup menus once and ties their items to the command functions. The constructor
 * creates the actions first, since connectCommands needs them to exist. One menu serves every
 * entry of its kind, so entryMenu fits its texts to a slot before handing it out, while the
 * commands read the selected slot from the shared state. Quitting takes two steps: mnuQuit_Click
 * starts tmrEnd once BeginExit agrees, and tmrEnd_Timer ends the process.
 */
#include "commands/frmPopups.h"

#include "commands/EntryHandling.h"
#include "commands/EntryRemoval.h"
#include "commands/ExitSequence.h"
#include "commands/MenuCommands.h"
#include "commands/RemoteShutdown.h"
#include "core/SharedState.h"
#include "core/Timers.h"
#include "gateway/FrmGateWay.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"
#include "ui/FrmExit.h"
#include "ui/Shell.h"
#include "web/frmMain.h"

namespace tarvik {
namespace {

// The owner becomes the menu's parent, so Qt deletes the menu with it and findChildren in
// tmrEnd_Timer can reach it.
QMenu* makeMenu(QWidget* owner, const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(name);
    return menu;
}

// The menu owns the action it creates, so the returned pointer is good for as long as the menu
// lives.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QMenu* addSubmenu(QMenu* menu, const QString& name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(name);
    // A submenu is a menu and also an item of its parent menu. Both objects carry the name, so a
    // search by name succeeds for a QMenu and for a QAction.
    sub->menuAction()->setObjectName(name);
    return sub;
}

} // namespace

frmPopups::frmPopups(Shell& shell) : shell_(shell) {
    SharedState& state = shell.services().state;
    setObjectName(QStringLiteral("frmPopups"));

    mnuMain = makeMenu(this, QStringLiteral("mnuMain"), QStringLiteral("MainWeb"));
    mnuPing = addItem(mnuMain, QStringLiteral("mnuPing"), QStringLiteral("Ping Server"));
    mnuRemserv = addItem(mnuMain, QStringLiteral("mnuRemserv"), QStringLiteral("Remove Server"));
    mnuEdit =
        addItem(mnuMain, QStringLiteral("mnuEdit"), QStringLiteral("Edit Server Properties.."));
    mnuOpenWeb = addItem(mnuMain, QStringLiteral("mnuOpenWeb"), QStringLiteral("Open Web Page"));
    mnuCritical = addSubmenu(mnuMain, QStringLiteral("mnuCritical"), QStringLiteral("Critical"));
    mnuReboot = addItem(mnuCritical, QStringLiteral("mnuReboot"), QStringLiteral("Reboot Server"));
    mnuDead = addItem(mnuCritical, QStringLiteral("mnuDead"), QStringLiteral("Dead Server"));
    mnuServerHistory =
        addItem(mnuMain, QStringLiteral("mnuServerHistory"), QStringLiteral("History..."));
    mnuServerPause =
        addItem(mnuMain, QStringLiteral("mnuServerPause"), QStringLiteral("Pause Checks"));
    mnuServerAck =
        addItem(mnuMain, QStringLiteral("mnuServerAck"), QStringLiteral("Acknowledge..."));

    mnuQuitMain = makeMenu(this, QStringLiteral("mnuQuitMain"), QStringLiteral("SysTray"));
    mnuQuit = addItem(mnuQuitMain, QStringLiteral("mnuQuit"), QStringLiteral("Quit Application"));
    mnuSpeak = addItem(mnuQuitMain, QStringLiteral("mnuSpeak"), QStringLiteral("Speech"));
    mnuSpeak->setCheckable(true);
    // Ticked before the handler is connected, so taking over the present setting does not run the
    // handler.
    mnuSpeak->setChecked(state.speechOn);
    // The lambda keeps a reference to the shared state, which must outlive the action. Program
    // sees to that by declaring monitoring_ before popups_, so the state is destroyed later.
    connect(mnuSpeak, &QAction::toggled, this, [&state](bool on) { state.speechOn = on; });
    mnuShowLog = addItem(mnuQuitMain, QStringLiteral("mnuShowLog"), QStringLiteral("..Show Log"));
    mnuToggle = addSubmenu(mnuQuitMain, QStringLiteral("mnuToggle"), QStringLiteral("Toggle"));
    mnuShowGate = addItem(mnuToggle, QStringLiteral("mnuShowGate"), QStringLiteral("Show Gateway"));
    mnuShowWeb = addItem(mnuToggle, QStringLiteral("mnuShowWeb"), QStringLiteral("Show Web"));
    mnuShowpollers =
        addItem(mnuToggle, QStringLiteral("mnuShowpollers"), QStringLiteral("Show Pollers"));
    mnuHistory = addItem(mnuQuitMain, QStringLiteral("mnuHistory"), QStringLiteral("History..."));
    mnuSettings =
        addItem(mnuQuitMain, QStringLiteral("mnuSettings"), QStringLiteral("Settings..."));

    // The gateway menu has actions of its own, so entryMenu can change the texts of one kind
    // without touching the other. It has no item for opening a web page.
    mnuGateMain = makeMenu(this, QStringLiteral("mnuGateMain"), QStringLiteral("MainGateWay"));
    mnuGatePing =
        addItem(mnuGateMain, QStringLiteral("mnuGatePing"), QStringLiteral("Ping Server"));
    mnuRemGate =
        addItem(mnuGateMain, QStringLiteral("mnuRemGate"), QStringLiteral("Remove Server"));
    mnuEditGate = addItem(mnuGateMain, QStringLiteral("mnuEditGate"),
                          QStringLiteral("Edit Server Properties"));
    mnuCriticalGate =
        addSubmenu(mnuGateMain, QStringLiteral("mnuCriticalGate"), QStringLiteral("Critical"));
    mnuGateReBoot =
        addItem(mnuCriticalGate, QStringLiteral("mnuGateReBoot"), QStringLiteral("Re Boot Server"));
    mnuGateDie =
        addItem(mnuCriticalGate, QStringLiteral("mnuGateDie"), QStringLiteral("dead Server"));
    mnuGateHistory =
        addItem(mnuGateMain, QStringLiteral("mnuGateHistory"), QStringLiteral("History..."));
    mnuGatePause =
        addItem(mnuGateMain, QStringLiteral("mnuGatePause"), QStringLiteral("Pause Checks"));
    mnuGateAck =
        addItem(mnuGateMain, QStringLiteral("mnuGateAck"), QStringLiteral("Acknowledge..."));

    DeclareTimer(tmrEnd, QStringLiteral("tmrEnd"), kEndDelayMs);
    // Being a member, the timer is destroyed, and so leaves the child list, before the base class
    // deletes its children.
    tmrEnd.setParent(this);
    connectCommands();
}

// Windows are reached through the shell when an item is chosen, so building the menus does not
// load the gateway window. Each connection has this object as its context and ends with it.
void frmPopups::connectCommands() {
    // Capturing this local by reference binds to the Shell it refers to, so the lambdas stay valid
    // after the function returns.
    Shell& shell = shell_;
    connect(mnuPing, &QAction::triggered, this,
            [&shell] { shell.mainWindow().pingSelectedEntry(); });
    connect(mnuGatePing, &QAction::triggered, this,
            [&shell] { shell.gateWayWindow().pingSelectedEntry(); });
    connect(mnuReboot, &QAction::triggered, this,
            [&shell] { CriticalCommand(shell, EntryKind::Server, CriticalItem::Reboot); });
    connect(mnuDead, &QAction::triggered, this,
            [&shell] { CriticalCommand(shell, EntryKind::Server, CriticalItem::Halt); });
    connect(mnuGateReBoot, &QAction::triggered, this,
            [&shell] { CriticalCommand(shell, EntryKind::Gateway, CriticalItem::Reboot); });
    connect(mnuGateDie, &QAction::triggered, this,
            [&shell] { CriticalCommand(shell, EntryKind::Gateway, CriticalItem::Halt); });
    connect(mnuRemserv, &QAction::triggered, this,
            [&shell] { RemoveEntry(shell, EntryKind::Server); });
    connect(mnuEdit, &QAction::triggered, this, [&shell] { EditEntry(shell, EntryKind::Server); });
    connect(mnuOpenWeb, &QAction::triggered, this, [&shell] { OpenWebPage(shell); });
    // Quit goes to a method of this class because it has to start tmrEnd after the command.
    connect(mnuQuit, &QAction::triggered, this, &frmPopups::mnuQuit_Click);
    connect(mnuShowLog, &QAction::triggered, this, [&shell] { ShowLog(shell); });
    connect(mnuShowGate, &QAction::triggered, this, [&shell] { ShowGateway(shell); });
    connect(mnuShowWeb, &QAction::triggered, this, [&shell] { ShowWeb(shell); });
    connect(mnuShowpollers, &QAction::triggered, this, [&shell] { ShowPollers(shell); });
    connect(mnuRemGate, &QAction::triggered, this,
            [&shell] { RemoveEntry(shell, EntryKind::Gateway); });
    connect(mnuEditGate, &QAction::triggered, this,
            [&shell] { EditEntry(shell, EntryKind::Gateway); });
    connect(mnuHistory, &QAction::triggered, this, [&shell] { shell.showHistory(); });
    connect(mnuSettings, &QAction::triggered, this, [&shell] { shell.showSettings(); });
    connect(mnuServerHistory, &QAction::triggered, this,
            [&shell] { ShowEntryHistory(shell, EntryKind::Server); });
    connect(mnuGateHistory, &QAction::triggered, this,
            [&shell] { ShowEntryHistory(shell, EntryKind::Gateway); });
    connect(mnuServerPause, &QAction::triggered, this,
            [&shell] { TogglePause(shell, EntryKind::Server); });
    connect(mnuGatePause, &QAction::triggered, this,
            [&shell] { TogglePause(shell, EntryKind::Gateway); });
    connect(mnuServerAck, &QAction::triggered, this,
            [&shell] { AcknowledgeEntry(shell, EntryKind::Server); });
    connect(mnuGateAck, &QAction::triggered, this,
            [&shell] { AcknowledgeEntry(shell, EntryKind::Gateway); });
    connect(&tmrEnd, &QTimer::timeout, this, &frmPopups::tmrEnd_Timer);
}

// Call this each time a menu is about to open, because the texts hold only for the slot given
// last. If slot 2 is paused, the pause item reads "Resume Checks" until a call for a slot that is
// not. The slot indexes blnRebootPending directly, so it must lie within it.
QMenu& frmPopups::entryMenu(EntryKind kind, int slot) {
    const bool server = kind == EntryKind::Server;
    // Follows the flag CriticalCommand tests, so the item reads "Abort Reboot" exactly when
    // choosing it would send the abort.
    const QString caption = shell_.services().state.blnRebootPending[slot]
                                ? QStringLiteral("Abort Reboot")
                                : QStringLiteral("Reboot Server");
    (server ? mnuReboot : mnuGateReBoot)->setText(caption);
    // The same object TogglePause and AcknowledgeEntry change, so their effect shows at the next
    // call. Acknowledge is enabled only for a failing entry; AcknowledgeEntry tests that again, as
    // the entry may answer while the menu is open.
    const AlarmHandling& handling =
        server ? shell_.webMonitor().handling() : shell_.gatewayMonitor().handling();
    (server ? mnuServerPause : mnuGatePause)
        ->setText(handling.paused(slot) ? QStringLiteral("Resume Checks")
                                        : QStringLiteral("Pause Checks"));
    (server ? mnuServerAck : mnuGateAck)->setEnabled(handling.failing(slot));
    return server ? *mnuMain : *mnuGateMain;
}

// When the operator cancels, the timer stays off and the program runs on. Otherwise the monitor
// windows have been told to unload by now, and control returns to the event loop until the timer
// fires.
void frmPopups::mnuQuit_Click() {
    if (BeginExit(shell_)) {
        EnableTimer(tmrEnd);
    }
}

// The windows stay in memory until the process ends: a handler of theirs may still be on the
// stack below this one, waiting in a yield.
void frmPopups::tmrEnd_Timer() {
    // Turned off first, so a further tick cannot run this again should a call below let events
    // through.
    DisableTimer(tmrEnd);
    shell_.exitSplash().stopDots();
    // The search goes through the whole tree, so the Critical and Toggle submenus are closed along
    // with the menus that hold them.
    for (QMenu* menu : findChildren<QMenu*>()) {
        menu->close();
    }
    shell_.endProcess();
}

} // namespace tarvik
