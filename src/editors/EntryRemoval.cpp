#include "editors/EntryRemoval.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "ui/EntryLabels.h"
#include "web/frmMain.h"

#include <array>

namespace tarvik {
namespace {

// What removal needs of an entry kind: its keys in the order they move, the key naming the
// entry, its stored count and the count and selection held in memory.
struct RemovalKeys {
    const std::array<QString, 6>& fields;
    const QString& nameField;
    const QString& countKey;
    qint16& count;
    int selected;
};

RemovalKeys KeysOf(Shell& shell, EntryKind kind) {
    SharedState& state = shell.services().state;
    if (kind == EntryKind::Server) {
        return {ServerField::All, ServerField::MName, MonKey::NoOfServers, state.intServerCount,
                shell.mainWindow().intServClicked()};
    }
    return {GatewayField::All, GatewayField::GateWayName, MonKey::NoOfGateWays, state.intGateCount,
            state.intGateClicked};
}

} // namespace

void RemoveEntry(Shell& shell, EntryKind kind) {
    const Services& services = shell.services();
    if (services.dialogs.message(QStringLiteral("Are you sure you want to remove this server?"),
                                 DialogButtons::OkCancel, DialogIcon::None,
                                 QStringLiteral("Confirm Remove")) != DialogAnswer::Ok) {
        return;
    }
    const RemovalKeys keys = KeysOf(shell, kind);
    SettingsStore& store = services.store;
    const int removed = keys.selected;
    const int last = keys.count - 1;
    // A selection past the list (the store's count was changed behind the program's back)
    // names no entry: lowering the count would drop the last entry instead.
    if (removed < 0 || removed > last) {
        return;
    }
    const QString name = GetMonSetting(store, SlotKey(keys.nameField, removed));
    for (int slot = removed; slot <= last; ++slot) {
        for (const QString& field : keys.fields) {
            // The slot past the list holds no entry; whatever a hand-edited store keeps
            // there is not moved in.
            const QString value =
                slot < last ? GetMonSetting(store, SlotKey(field, slot + 1)) : QString();
            SaveMonSetting(store, SlotKey(field, slot), value);
        }
    }
    --keys.count;
    SaveMonSetting(store, keys.countKey, QString::number(keys.count));
    LoadEntryLabels(shell);
    Speak(services, QStringLiteral("Server ") + name +
                        QStringLiteral(" has been removed from the server list"));
}

} // namespace tarvik
