/*
 * Sends a reboot, a halt or an abort to the selected entry's host and keeps a pending flag for the
 * slot. CriticalCommand looks at that flag first: when it is set the abort goes out, otherwise the
 * operator is asked, the command is sent and the flag is raised. SendShutdown returns nothing, so
 * the flag tells that a command was requested, not that the host obeyed.
 */
#include "commands/RemoteShutdown.h"

#include "core/AppTitle.h"
#include "core/CommandLines.h"
#include "core/EntryKeys.h"
#include "core/Notices.h"
#include "monitor/EntryList.h"

namespace tarvik {
namespace {

// Any answer other than Ok counts as a refusal.
bool confirmed(const Services& services, const QString& question) {
    return services.dialogs.message(question, DialogButtons::OkCancel, DialogIcon::None,
                                    ApplicationTitle()) == DialogAnswer::Ok;
}

const QString kRebootQuestion = QStringLiteral("Are you sure you want to reboot this server");
const QString kHaltQuestion = QStringLiteral("Are you sure you want to Die this server");
const QString kHaltWarning =
    QStringLiteral("WARNING!!! This server will not restart and will have to be cycled "
                   "manually\r\nAre you sure you wish to Die this server?");

} // namespace

// CriticalCommand passes shutDown and halt as true and false for a reboot, true and true for a
// halt, and false and false for an abort.
void SendShutdown(const Services& services, const QString& host, bool shutDown, bool halt) {
    const LaunchResult result = services.launcher.start(
        ShutdownCommand(services.programFolder, host, shutDown, halt), LaunchWindow::Normal);
    if (!result.started) {
        QString text = QStringLiteral("Error sending reboot to server");
        if (result.missing == kRemoteShutdownProgram) {
            text += QStringLiteral("\r\n\r\nReboot and halt need Samba's net: install the "
                                   "Debian package %1.")
                        .arg(kRemoteShutdownPackage);
        }
        services.dialogs.message(text, DialogButtons::Ok, DialogIcon::None, ApplicationTitle());
    }
}

// Only a web server's reboot and halt are logged, and only the web server's reboot item logs
// an abort; the gateway items speak alone.
void CriticalCommand(Shell& shell, EntryKind kind, CriticalItem item) {
    const Services& services = shell.services();
    const bool server = kind == EntryKind::Server;
    const int slot = server ? services.state.intServClicked : services.state.intGateClicked;
    const EntryList list(services.store, kind);
    // Host and name are read before any question, so the command goes to the entry that was
    // selected when the item was chosen.
    const QString host = list.address(slot);
    const QString name = list.name(slot);
    // A reference into the shared state: what is assigned below outlasts this call and decides the
    // caption entryMenu gives the reboot item.
    bool& pending = services.state.blnRebootPending[slot];

    if (pending) {
        SendShutdown(services, host, false, false);
        pending = false;
        if (server && item == CriticalItem::Reboot) {
            WriteLog(services, QStringLiteral("Abort Reboot ") + name);
        }
        return;
    }
    if (item == CriticalItem::Reboot) {
        if (!confirmed(services, kRebootQuestion)) {
            return;
        }
        SendShutdown(services, host, true, false);
        pending = true;
        Speak(services, QStringLiteral("Warning! Rebooting server ") + name);
        if (server) {
            WriteLog(services, QStringLiteral("Rebooting ") + name);
        }
        return;
    }
    // A web server's halt takes two confirmations and a gateway's takes one, since for a gateway
    // the left side is false at once. Cancelling the first question skips the second.
    if ((server && !confirmed(services, kHaltQuestion)) || !confirmed(services, kHaltWarning)) {
        return;
    }
    SendShutdown(services, host, true, true);
    pending = true;
    Speak(services, QStringLiteral("Warning! Killing server ") + name +
                        QStringLiteral(" This server will not restart"));
    if (server) {
        WriteLog(services, QStringLiteral("Dead Server ") + name +
                               QStringLiteral(" This server will not restart"));
    }
}

} // namespace tarvik
