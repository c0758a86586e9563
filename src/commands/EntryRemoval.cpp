#include "commands/EntryRemoval.h"

#include "commands/EntryLabels.h"
#include "core/Notices.h"
#include "monitor/EntryList.h"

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
    const auto name = list.remove(server ? state.intServClicked : state.intGateClicked, count);
    if (!name) {
        return;
    }
    --count;
    LoadEntryLabels(shell);
    Speak(services, QStringLiteral("Server ") + *name +
                        QStringLiteral(" has been removed from the server list"));
}

} // namespace tarvik
