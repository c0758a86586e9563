/*
 * Carries out menu items that open an editor, a web page, the log, a monitor window or a history.
 * Those that act on an entry take its slot from the shared state, so the selection must be set
 * before they run. Programs go through the launcher, and a failed start is shown with the
 * launcher's own error text. A window switch records the new window with setFrmCurrent, which is
 * how ShowWeb knows what to hide.
 */
#include "commands/MenuCommands.h"

#include "core/AppTitle.h"
#include "core/CommandLines.h"
#include "core/EntryKeys.h"
#include "editors/EntryEditor.h"
#include "gateway/FrmGateWay.h"
#include "monitor/EntryList.h"
#include "web/frmMain.h"

namespace tarvik {
namespace {

void tellProblem(Shell& shell, const QString& description) {
    shell.services().dialogs.message(description, DialogButtons::Ok, DialogIcon::Exclamation,
                                     ApplicationTitle());
}

// Showing a window that is already visible would leave it behind others, so it is also raised and
// activated.
void showOnTop(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void EditEntry(Shell& shell, EntryKind kind) {
    // Set before the call, because ShowEditor is told the kind but not that an existing entry is
    // meant.
    shell.services().state.blnEditMode = true;
    ShowEditor(shell, kind);
}

void OpenWebPage(Shell& shell) {
    const Services& services = shell.services();
    const QString url = EntryList(services.store, EntryKind::Server)
                            .value(services.state.intServClicked, ServerField::URL);
    const LaunchResult result =
        services.launcher.start(OpenWebPageCommand(url), LaunchWindow::Minimized);
    if (!result.started) {
        tellProblem(shell, result.error);
    }
}

void ShowLog(Shell& shell) {
    const Services& services = shell.services();
    const QString file = services.log.todaysFile();
    if (file.isEmpty()) {
        services.dialogs.message(QStringLiteral("No logs found"), DialogButtons::Ok,
                                 DialogIcon::Exclamation, ApplicationTitle());
        return;
    }
    const LaunchResult result = services.launcher.start(ShowLogCommand(file), LaunchWindow::Normal);
    if (!result.started) {
        tellProblem(shell, result.error);
    }
}

// The position is stored before the gateway window is first reached, so a gateway window
// that loads here opens where the main window stood.
void ShowGateway(Shell& shell) {
    frmMain& main = shell.mainWindow();
    main.hide();
    main.storePosition();
    FrmGateWay& gateWay = shell.gateWayWindow();
    shell.setFrmCurrent(&gateWay);
    showOnTop(gateWay);
}

void ShowWeb(Shell& shell) {
    // With no current window nothing is hidden; when the main window is the current one, it is
    // hidden and shown again.
    if (QWidget* current = shell.frmCurrent()) {
        current->hide();
    }
    frmMain& main = shell.mainWindow();
    shell.setFrmCurrent(&main);
    showOnTop(main);
}

void ShowPollers(Shell& shell) {
    shell.services().dialogs.message(QStringLiteral("Pollers not supported in this beta version"),
                                     DialogButtons::Ok, DialogIcon::None, ApplicationTitle());
}

void ShowEntryHistory(Shell& shell, EntryKind kind) {
    const SharedState& state = shell.services().state;
    const int slot = kind == EntryKind::Server ? state.intServClicked : state.intGateClicked;
    shell.showHistory(kind, slot);
}

} // namespace tarvik
