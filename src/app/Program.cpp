/*
 * Owns the platform, the monitoring and the windows, and is what the windows use to reach one
 * another. Windows are built on first request and then kept, so asking for one can create it.
 * Editors are the exception in that they can be unloaded and built again. Startup loads the main
 * window and then starts the metrics.
 */
#include "app/Program.h"

#include "app/HistoryFile.h"
#include "commands/AlarmReset.h"
#include "commands/EntryLabels.h"
#include "commands/frmPopups.h"
#include "editors/frmNewServer.h"
#include "editors/frmNewgateWay.h"
#include "gateway/FrmGateWay.h"
#include "historyview/HistoryWindow.h"
#include "monitor/EntryList.h"
#include "settings/SettingsWindow.h"
#include "ui/FrmExit.h"
#include "ui/TrayPictures.h"
#include "web/frmMain.h"

namespace tarvik {

// The members refer to platform_, not to the parameter, which is empty after the move. The tray is
// dereferenced here, so the platform must have one; the headless set does not.
Program::Program(Platform platform)
    : platform_(std::move(platform)),
      monitoring_(platform_), trayPictures_{RestingTrayPicture(), AlertTrayPicture()},
      trayStartPicture_(RestingTrayPicture()), trayFlasher_(*platform_.tray, trayPictures_) {}

// The windows go first, editors before the windows they reach: they use the platform and
// each other while they close. The gateway window flashes the main window's tray pictures.
Program::~Program() {
    settings_.reset();
    // The window goes before historySource_, which it was given by reference.
    history_.reset();
    for (auto& editor : editors_) {
        editor.reset();
    }
    gateWay_.reset();
    main_.reset();
    popups_.reset();
    exit_.reset();
}

bool Program::startUp() {
    // When the main window's Load fails, the metrics are not started and the caller is told not to
    // enter the event loop.
    if (!mainWindow().Load()) {
        return false;
    }
    monitoring_.startMetrics();
    return true;
}

frmMain& Program::mainWindow() {
    if (!main_) {
        // Load is not called here, unlike for the gateway window and the editors; startUp does
        // that and needs its result.
        main_ = std::make_unique<frmMain>(*this);
    }
    return *main_;
}

FrmGateWay& Program::gateWayWindow() {
    if (!gateWay_) {
        // Set before Load runs: Load reaches the window again through LoadEntryLabels.
        gateWay_ = std::make_unique<FrmGateWay>(*this);
        gateWay_->Load();
    }
    return *gateWay_;
}

frmPopups& Program::popups() {
    if (!popups_) {
        popups_ = std::make_unique<frmPopups>(*this);
    }
    return *popups_;
}

FrmExit& Program::exitSplash() {
    if (!exit_) {
        exit_ = std::make_unique<FrmExit>();
    }
    return *exit_;
}

EntryEditor& Program::editor(EntryKind kind) {
    // A reference to the slot, so the new editor is already in place when Load runs and a request
    // for it from there finds the same one.
    auto& editor = editors_[index(kind)];
    if (!editor) {
        if (kind == EntryKind::Server) {
            editor = std::make_unique<frmNewServer>(*this);
        } else {
            editor = std::make_unique<frmNewgateWay>(*this);
        }
        editor->Load();
    }
    return *editor;
}

bool Program::editorLoaded(EntryKind kind) const {
    // Looks without creating, which editor() would not do.
    return editors_[index(kind)] != nullptr;
}

// The editor is unloaded from its own handlers, so it is deleted once they have returned.
void Program::unloadEditor(EntryEditor& editor) {
    auto& held = editors_[index(editor.kind())];
    // An editor that is no longer the held one is left alone. Releasing empties the slot at once,
    // so editorLoaded() turns false and the next request builds a new editor while the old one
    // awaits deletion by the event loop.
    if (held.get() == &editor) {
        held.release()->deleteLater();
    }
}

QMenu& Program::trayMenu() {
    return popups().trayMenu();
}

QMenu& Program::entryMenu(EntryKind kind, int slot) {
    return popups().entryMenu(kind, slot);
}

void Program::layEntryLabels() {
    LoadEntryLabels(*this);
    // Tells the endpoint that the entries may have changed, after the labels have been laid anew.
    monitoring_.metrics().entriesChanged();
}

void Program::showEditor(EntryKind kind) {
    ShowEditor(*this, kind);
}

void Program::resetAlarms(EntryKind pressedOn) {
    ResetAlarms(*this, pressedOn);
}

frmNewServer& Program::serverEditor() {
    // The cast holds because editor() builds exactly this type for the Server kind; the two must
    // be changed together.
    return static_cast<frmNewServer&>(editor(EntryKind::Server));
}

frmNewgateWay& Program::gatewayEditor() {
    return static_cast<frmNewgateWay&>(editor(EntryKind::Gateway));
}

HistoryWindow& Program::historyWindow() {
    if (!history_) {
        // Made before the window, which receives a reference to it.
        historySource_ = std::make_unique<SqliteHistorySource>(platform_.historyFile);
        history_ = std::make_unique<HistoryWindow>(
            *historySource_,
            [file = platform_.historyFile](const QString& path, const QDateTime& since,
                                           const QDateTime& until) {
                return ExportHistoryFile(file, path, since, until);
            });
        history_->setObjectName(QStringLiteral("frmHistory"));
    }
    return *history_;
}

void Program::showHistory() {
    historyWindow().bringToFront();
}

SettingsWindow& Program::settingsWindow() {
    if (!settings_) {
        // Gives the window a way to apply saved metrics settings at once and to get back the
        // reason when the endpoint cannot listen.
        settings_ = std::make_unique<SettingsWindow>(store(),
                                                     [this] { return monitoring_.startMetrics(); });
    }
    return *settings_;
}

// What the operator has typed in an open window is kept: only a window that opens reads the
// store.
void Program::showSettings() {
    SettingsWindow& window = settingsWindow();
    if (!window.isVisible()) {
        window.load();
    }
    window.bringToFront();
}

void Program::showHistory(EntryKind kind, int slot) {
    // Name and target are read from the store at each call, so the history opens for what the slot
    // holds now.
    const EntryList entries(store(), kind);
    const EntryFields fields = FieldsOf(kind);
    historyWindow().showEntryOf(kind, entries.value(slot, fields.target),
                                entries.value(slot, fields.name));
}

} // namespace tarvik
