#pragma once

#include "core/EventLog.h"
#include "core/platform/Beeper.h"
#include "core/platform/Clock.h"
#include "core/platform/Dialogs.h"
#include "core/platform/HttpFetcher.h"
#include "core/platform/PopupMenus.h"
#include "core/platform/SettingsStore.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/TrayIcon.h"

#include <QString>
#include <array>
#include <memory>

class QWidget;

namespace tarvik {

class frmMain;
class FrmGateWay;
class frmPopups;
class frmNewServer;
class frmNewgateWay;

// The operating system as the program sees it. The Linux set comes from MakeLinuxPlatform();
// tests fill it with doubles.
struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Beeper> beeper;
    std::unique_ptr<HttpFetcher> http;
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<PopupMenus> menus;
    LogFolders logFolders;
};

Platform MakeLinuxPlatform();

// Owns the platform, the state the windows share and the windows themselves. Each window is
// created and loaded the first time it is reached, and stays loaded.
class Program final {
public:
    explicit Program(Platform platform);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads the main window, which is the whole start-up. False when another instance runs:
    // the operator has been told and the program must end at once.
    bool startUp();

    Clock& clock() { return *platform_.clock; }
    SettingsStore& store() { return *platform_.store; }
    Dialogs& dialogs() { return *platform_.dialogs; }
    Beeper& beeper() { return *platform_.beeper; }
    HttpFetcher& http() { return *platform_.http; }
    SingleInstance& singleInstance() { return *platform_.singleInstance; }
    TrayIcon& tray() { return *platform_.tray; }
    PopupMenus& popupMenus() { return *platform_.menus; }
    EventLog& eventLog() { return eventLog_; }

    frmMain& mainWindow();
    FrmGateWay& gateWayWindow();
    frmPopups& popups();
    bool gateWayLoaded() const { return gateWay_ != nullptr; }
    bool popupsLoaded() const { return popups_ != nullptr; }
    // The server editor, created and loaded when reached while it is not open. Closing it
    // unloads it, so the next opening starts afresh.
    frmNewServer& serverEditor();
    bool serverEditorLoaded() const { return newServer_ != nullptr; }
    void unloadServerEditor(frmNewServer& editor);
    // The gateway editor, likewise.
    frmNewgateWay& gatewayEditor();
    bool gatewayEditorLoaded() const { return newGateWay_ != nullptr; }
    void unloadGatewayEditor(frmNewgateWay& editor);

    // The title of the program's message boxes.
    static QString title() { return QStringLiteral("Tarvik"); }

    // State shared by the windows.
    qint16 intServerCount = 0;
    qint16 intGateCount = 0;
    qint16 intGateClicked = 0;
    std::array<bool, 9> blnRebootPending{};
    bool blnEditMode = false;
    std::array<bool, 8> blnGateAnswered{};
    QWidget* frmCurrent = nullptr;

private:
    Platform platform_;
    EventLog eventLog_;
    std::unique_ptr<frmPopups> popups_;
    std::unique_ptr<FrmGateWay> gateWay_;
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<frmNewServer> newServer_;
    std::unique_ptr<frmNewgateWay> newGateWay_;
};

} // namespace tarvik
