/*
 * Walks the server list and then the gateway list, setting each slot's caption before showHandling
 * marks how its alarm is handled.
 */
#include "commands/EntryLabels.h"

#include "gateway/FrmGateWay.h"
#include "monitor/EntryList.h"
#include "ui/Shell.h"
#include "web/frmMain.h"

namespace tarvik {

void LoadEntryLabels(Shell& shell) {
    SettingsStore& store = shell.services().store;
    const EntryList servers(store, EntryKind::Server);
    // The last slot is included: a last slot of 2 shows slots 0, 1 and 2.
    for (int slot = 0, last = servers.lastSlot(); slot <= last; ++slot) {
        shell.mainWindow().grid().show(slot, servers.name(slot));
        shell.mainWindow().showHandling(slot);
    }
    const EntryList gateways(store, EntryKind::Gateway);
    for (int slot = 0, last = gateways.lastSlot(); slot <= last; ++slot) {
        shell.gateWayWindow().grid().show(slot, gateways.name(slot));
        shell.gateWayWindow().showHandling(slot);
    }
}

} // namespace tarvik
