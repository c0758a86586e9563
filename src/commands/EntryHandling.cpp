/*
 * Both commands take the slot from the shared state and change the AlarmHandling of that kind's
 * monitor. AcknowledgeEntry leaves it untouched when the entry is not failing, the prompt is
 * cancelled or the cleaned reason is empty. TogglePause flips the slot's pause and asks nothing.
 */
#include "commands/EntryHandling.h"

#include "core/AppTitle.h"
#include "monitor/EntryList.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"
#include "ui/platform/TrayIcon.h"

namespace tarvik {
namespace {

int SelectedSlot(Shell& shell, EntryKind kind) {
    const SharedState& state = shell.services().state;
    return kind == EntryKind::Server ? state.intServClicked : state.intGateClicked;
}

AlarmHandling& HandlingOf(Shell& shell, EntryKind kind) {
    return kind == EntryKind::Server ? shell.webMonitor().handling()
                                     : shell.gatewayMonitor().handling();
}

} // namespace

void AcknowledgeEntry(Shell& shell, EntryKind kind) {
    // Taken before the prompt, so a selection made while it is open cannot redirect the
    // acknowledgement.
    const int slot = SelectedSlot(shell, kind);
    AlarmHandling& handling = HandlingOf(shell, kind);
    if (!handling.failing(slot)) {
        return;
    }
    const QString name = EntryList(shell.services().store, kind).name(slot);
    const std::optional<QString> reason = shell.services().dialogs.askText(
        QStringLiteral("Why is the failure of %1 acknowledged?").arg(name),
        AlarmHandling::kMostReasonChars, ApplicationTitle());
    if (!reason) {
        return;
    }
    if (AlarmHandling::CleanReason(*reason).isEmpty()) {
        shell.services().dialogs.message(
            QStringLiteral("A failure is acknowledged with a reason: nothing was changed."),
            DialogButtons::Ok, DialogIcon::Exclamation, ApplicationTitle());
        return;
    }
    handling.acknowledge(slot, *reason);
    // Both monitors share the one icon: with a gateway alarm still sounding, acknowledging a
    // server leaves the picture as it is.
    if (!shell.webMonitor().alarm().sounding() && !shell.gatewayMonitor().alarm().sounding()) {
        shell.tray().setTrayicon(&shell.trayPictures()[0]);
    }
}

void TogglePause(Shell& shell, EntryKind kind) {
    const int slot = SelectedSlot(shell, kind);
    AlarmHandling& handling = HandlingOf(shell, kind);
    handling.setPaused(slot, !handling.paused(slot));
}

} // namespace tarvik
