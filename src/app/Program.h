#pragma once

#include "core/EventLog.h"
#include "core/Services.h"
#include "core/SharedState.h"
#include "core/platform/Beeper.h"
#include "core/platform/Clock.h"
#include "core/platform/Dialogs.h"
#include "core/platform/HttpFetcher.h"
#include "core/platform/IcmpEcho.h"
#include "core/platform/Launcher.h"
#include "core/platform/Notifier.h"
#include "core/platform/SettingsStore.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/SocketLibrary.h"
#include "history/HistoryRecorder.h"
#include "history/SqliteHistorySource.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"
#include "ui/Shell.h"
#include "ui/TrayFlasher.h"
#include "ui/platform/PopupMenus.h"
#include "ui/platform/TrayIcon.h"

#include <array>
#include <functional>
#include <memory>

namespace tarvik {

class HistoryWindow;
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
    std::unique_ptr<Launcher> launcher;
    std::unique_ptr<IcmpEcho> echo;
    std::unique_ptr<SocketLibrary> sockets;
    std::unique_ptr<Notifier> notifier;
    QString programFolder;
    LogFolders logFolders;
    // The database that keeps every check's outcome.
    QString historyFile;
    // Ends the process with exit status 0: leaves the event loop.
    std::function<void()> endProcess;
};

Platform MakeLinuxPlatform();

// The composition root: owns the platform, the state the windows share and the windows
// themselves. Each window is created and loaded the first time it is reached, and stays
// loaded; an editor is unloaded when it closes.
class Program final : public Shell {
public:
    explicit Program(Platform platform);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads the main window, which is the whole start-up. False when the program must end at
    // once (another instance runs); the operator has been told.
    bool startUp();

    Services& services() override { return services_; }
    WebMonitor& webMonitor() override { return webMonitor_; }
    GatewayMonitor& gatewayMonitor() override { return gatewayMonitor_; }
    TrayIcon& tray() override { return *platform_.tray; }
    PopupMenus& popupMenus() override { return *platform_.menus; }
    SingleInstance& singleInstance() override { return *platform_.singleInstance; }
    frmMain& mainWindow() override;
    FrmGateWay& gateWayWindow() override;
    bool gateWayLoaded() const override { return gateWay_ != nullptr; }
    frmPopups& popups() override;
    FrmExit& exitSplash() override;
    EntryEditor& editor(EntryKind kind) override;
    bool editorLoaded(EntryKind kind) const;
    void unloadEditor(EntryEditor& editor) override;
    QWidget* frmCurrent() const override { return frmCurrent_; }
    void setFrmCurrent(QWidget* window) override { frmCurrent_ = window; }
    void endProcess() override { platform_.endProcess(); }

    const std::array<QIcon, 2>& trayPictures() const override { return trayPictures_; }
    const QIcon& trayStartPicture() const override { return trayStartPicture_; }
    TrayFlasher& trayFlasher() override { return trayFlasher_; }
    QMenu& trayMenu() override;
    QMenu& entryMenu(EntryKind kind, bool rebootPending) override;
    void layEntryLabels() override;
    void showEditor(EntryKind kind) override;
    void resetAlarms(EntryKind pressedOn) override;
    void showHistory() override;
    void showHistory(EntryKind kind, int slot) override;

    Clock& clock() { return *platform_.clock; }
    SettingsStore& store() { return *platform_.store; }
    Dialogs& dialogs() { return *platform_.dialogs; }
    SharedState& state() { return state_; }
    frmNewServer& serverEditor();
    frmNewgateWay& gatewayEditor();
    HistoryWindow& historyWindow();
    HistoryRecorder& historyRecorder() { return recorder_; }

private:
    static std::size_t index(EntryKind kind) { return static_cast<std::size_t>(kind); }

    Platform platform_;
    EventLog eventLog_;
    SharedState state_;
    Services services_;
    // Before the monitors, whose rounds it records until they are gone.
    HistoryRecorder recorder_;
    // Before the windows, which watch them while they close.
    WebMonitor webMonitor_;
    GatewayMonitor gatewayMonitor_;
    QWidget* frmCurrent_ = nullptr;
    std::array<QIcon, 2> trayPictures_;
    // The picture the tray shows from start-up: it looks like the resting picture but is
    // another one, so the first flash puts the resting picture up and the flashing
    // alternates from there.
    QIcon trayStartPicture_;
    TrayFlasher trayFlasher_;
    std::unique_ptr<frmPopups> popups_;
    std::unique_ptr<FrmExit> exit_;
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<FrmGateWay> gateWay_;
    std::array<std::unique_ptr<EntryEditor>, 2> editors_;
    // The window reads the source until it is gone.
    std::unique_ptr<SqliteHistorySource> historySource_;
    std::unique_ptr<HistoryWindow> history_;
};

} // namespace tarvik
