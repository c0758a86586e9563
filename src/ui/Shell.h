#pragma once

#include "core/EntryKeys.h"
#include "core/Services.h"

#include <QIcon>
#include <array>

class QMenu;
class QWidget;

namespace tarvik {

class EntryEditor;
class GatewayMonitor;
class WebMonitor;
class FrmExit;
class FrmGateWay;
class PopupMenus;
class SingleInstance;
class TrayFlasher;
class TrayIcon;
class frmMain;
class frmPopups;

// What the windows reach of the program that owns them: the services and shared state, the
// desktop's tray and menus, and each other. A window is created and loaded the first time it
// is reached and stays loaded; an editor is unloaded when it closes. The program-wide
// commands live above the windows: a window asks for them here and the program runs them.
class Shell {
public:
    virtual ~Shell() = default;

    virtual Services& services() = 0;
    // The two halves of the monitoring, which the windows watch and paint.
    virtual WebMonitor& webMonitor() = 0;
    virtual GatewayMonitor& gatewayMonitor() = 0;
    virtual TrayIcon& tray() = 0;
    virtual PopupMenus& popupMenus() = 0;
    virtual SingleInstance& singleInstance() = 0;

    virtual frmMain& mainWindow() = 0;
    virtual FrmGateWay& gateWayWindow() = 0;
    virtual bool gateWayLoaded() const = 0;
    virtual frmPopups& popups() = 0;
    // The closing splash, loaded when the exit sequence first shows it.
    virtual FrmExit& exitSplash() = 0;

    // The editor of an entry kind, created and loaded when reached while it is not open.
    virtual EntryEditor& editor(EntryKind kind) = 0;
    // Called by an editor that closes: it is deleted once its handlers have returned.
    virtual void unloadEditor(EntryEditor& editor) = 0;

    // The monitor window that a double-click on the tray icon shows.
    virtual QWidget* frmCurrent() const = 0;
    virtual void setFrmCurrent(QWidget* window) = 0;

    // Ends the process with exit status 0 once the running handler returns.
    virtual void endProcess() = 0;

    // The tray icon's resting picture and the one the alarms flash to, the picture it shows
    // from start-up, and the flasher both alarms share.
    virtual const std::array<QIcon, 2>& trayPictures() const = 0;
    virtual const QIcon& trayStartPicture() const = 0;
    virtual TrayFlasher& trayFlasher() = 0;

    // Commands the windows start.
    virtual QMenu& trayMenu() = 0;
    // The entry menu of a kind, its items captioned and enabled for the entry in the slot.
    virtual QMenu& entryMenu(EntryKind kind, int slot) = 0;
    // Captions and shows the labels of the configured entries on both grids.
    virtual void layEntryLabels() = 0;
    virtual void showEditor(EntryKind kind) = 0;
    // Reset Alarms, pressed on the monitor window of a kind.
    virtual void resetAlarms(EntryKind pressedOn) = 0;
    // The history window, as it last stood, or on the entry of a kind in a slot.
    virtual void showHistory() = 0;
    virtual void showHistory(EntryKind kind, int slot) = 0;
    // The settings window, read from the store when it opens; raised when already open.
    virtual void showSettings() = 0;
};

} // namespace tarvik
