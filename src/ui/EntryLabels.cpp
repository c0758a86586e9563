/*
 * Fills both grids from the stored settings: it works out the last slot of each kind, then
 * captions and shows the label of every slot up to and including it. Labels beyond that are left
 * as they are, not hidden.
 */
#include "ui/EntryLabels.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "gateway/FrmGateWay.h"
#include "ui/Shell.h"
#include "web/frmMain.h"

namespace tarvik {

void LoadEntryLabels(Shell& shell) {
    SettingsStore& store = shell.services().store;
    const int lastServer = LastSlot(GetMonSetting(store, MonKey::NoOfServers));
    for (int slot = 0; slot <= lastServer; ++slot) {
        shell.mainWindow().grid().show(slot,
                                       GetMonSetting(store, SlotKey(ServerField::MName, slot)));
    }
    const int lastGateway = LastSlot(GetMonSetting(store, MonKey::NoOfGateWays));
    for (int slot = 0; slot <= lastGateway; ++slot) {
        shell.gateWayWindow().grid().show(
            slot, GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot)));
    }
}

} // namespace tarvik
