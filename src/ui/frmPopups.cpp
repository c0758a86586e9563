/*
 * Builds three popup menus with their items and submenus in one constructor, then sets up an end
 * timer. Small helpers create each piece and give it an object name equal to its member's name, so
 * that it can be found by name as well as through the member. The form owns the top menus and,
 * through them, everything below. Speech is the one item given a handler here, which keeps the
 * shared speech flag in step with its tick.
 */
#include "ui/frmPopups.h"

#include "core/SharedState.h"
#include "core/Timers.h"

namespace tarvik {
namespace {

constexpr int kEndDelayMs = 3000;

QMenu* makeMenu(QWidget* owner, const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(name);
    return menu;
}

QAction* addItem(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// A submenu shows in its parent through an action of its own, so both get the name: a search for a
// QMenu or for a QAction finds it.
QMenu* addSubmenu(QMenu* menu, const QString& name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    return sub;
}

} // namespace

frmPopups::frmPopups(SharedState& state) {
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

    mnuQuitMain = makeMenu(this, QStringLiteral("mnuQuitMain"), QStringLiteral("SysTray"));
    mnuQuit = addItem(mnuQuitMain, QStringLiteral("mnuQuit"), QStringLiteral("Quit Application"));
    mnuSpeak = addItem(mnuQuitMain, QStringLiteral("mnuSpeak"), QStringLiteral("Speech"));
    mnuSpeak->setCheckable(true);
    // The tick is taken from the state before the handler is connected, so building the menu
    // writes nothing back.
    mnuSpeak->setChecked(state.speechOn);
    // The signal also comes when code changes the tick, so the flag follows that too. The state is
    // captured by reference and must outlive the form, whose end drops the connection.
    connect(mnuSpeak, &QAction::toggled, this, [&state](bool on) { state.speechOn = on; });
    mnuShowLog = addItem(mnuQuitMain, QStringLiteral("mnuShowLog"), QStringLiteral("..Show Log"));
    mnuToggle = addSubmenu(mnuQuitMain, QStringLiteral("mnuToggle"), QStringLiteral("Toggle"));
    mnuShowGate = addItem(mnuToggle, QStringLiteral("mnuShowGate"), QStringLiteral("Show Gateway"));
    mnuShowWeb = addItem(mnuToggle, QStringLiteral("mnuShowWeb"), QStringLiteral("Show Web"));
    mnuShowpollers =
        addItem(mnuToggle, QStringLiteral("mnuShowpollers"), QStringLiteral("Show Pollers"));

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

    DeclareTimer(tmrEnd, QStringLiteral("tmrEnd"), kEndDelayMs);
    // As a child of the form, the timer turns up in searches of it, as the menus do.
    tmrEnd.setParent(this);
}

} // namespace tarvik
