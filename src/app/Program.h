#pragma once

#include "app/Monitoring.h"
#include "app/Platform.h"
#include "history/SqliteHistorySource.h"
#include "ui/Shell.h"
#include "ui/TrayFlasher.h"

#include <array>
#include <memory>

namespace tarvik {

class HistoryWindow;
class SettingsWindow;
class frmNewServer;
class frmNewgateWay;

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

    Services& services() override { return monitoring_.services(); }
    WebMonitor& webMonitor() override { return monitoring_.web(); }
    GatewayMonitor& gatewayMonitor() override { return monitoring_.gateways(); }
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
    QMenu& entryMenu(EntryKind kind, int slot) override;
    void layEntryLabels() override;
    void showEditor(EntryKind kind) override;
    void resetAlarms(EntryKind pressedOn) override;
    void showHistory() override;
    void showHistory(EntryKind kind, int slot) override;
    void showSettings() override;

    Clock& clock() { return *platform_.clock; }
    SettingsStore& store() { return *platform_.store; }
    Dialogs& dialogs() { return *platform_.dialogs; }
    SharedState& state() { return monitoring_.services().state; }
    frmNewServer& serverEditor();
    frmNewgateWay& gatewayEditor();
    HistoryWindow& historyWindow();
    SettingsWindow& settingsWindow();
    HistoryRecorder& historyRecorder() { return monitoring_.recorder(); }
    MetricsEndpoint& metrics() { return monitoring_.metrics(); }

private:
    static std::size_t index(EntryKind kind) { return static_cast<std::size_t>(kind); }

    Platform platform_;
    // Before the windows, which watch the monitors while they close.
    Monitoring monitoring_;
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
    std::unique_ptr<SettingsWindow> settings_;
};

} // namespace tarvik
