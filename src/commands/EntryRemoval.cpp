#include "commands/EntryRemoval.h"

#include "commands/EntryLabels.h"
#include "core/Notices.h"
#include "monitor/EntryList.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"

namespace tarvik {

void RemoveEntry(Shell& shell, EntryKind kind) {
    const Services& services = shell.services();
    if (services.dialogs.message(QStringLiteral("Are you sure you want to remove this server?"),
                                 DialogButtons::OkCancel, DialogIcon::None,
                                 QStringLiteral("Confirm Remove")) != DialogAnswer::Ok) {
        return;
    }
    SharedState& state = services.state;
    const bool server = kind == EntryKind::Server;
    qint16& count = server ? state.intServerCount : state.intGateCount;
    // A selection past the list (the store's count was changed behind the program's back)
    // names no entry: lowering the count would drop the last entry instead.
    EntryList list(services.store, kind);
    const int slot = server ? state.intServClicked : state.intGateClicked;
    const auto name = list.remove(slot, count);
    if (!name) {
        return;
    }
    (server ? shell.webMonitor().alarm() : shell.gatewayMonitor().alarm()).entryRemoved(slot);
    --count;
    LoadEntryLabels(shell);
    Speak(services, QStringLiteral("Server ") + *name +
                        QStringLiteral(" has been removed from the server list"));
}

} // namespace tarvik
