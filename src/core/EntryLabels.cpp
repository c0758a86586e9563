/*
 * Copies the stored entry names onto the labels of the web server and gateway windows and makes
 * those labels visible. It only ever shows labels: those at or beyond the count are left as they
 * were.
 */
#include "core/EntryLabels.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "gateway/FrmGateWay.h"
#include "web/frmMain.h"

#include <QLabel>

namespace tarvik {

void LoadEntryLabels(Program& program) {
    SettingsStore& store = program.store();
    const int servers = ReadCount(GetMonSetting(store, MonKey::NoOfServers));
    // The slot number picks both the key and the label, so a count of 2 reads MName0 and MName1
    // into labels 0 and 1.
    for (int slot = 0; slot < servers; ++slot) {
        QLabel* label = program.mainWindow().lblServer[slot];
        label->setText(GetMonSetting(store, SlotKey(ServerField::MName, slot)));
        label->setVisible(true);
    }
    const int gateways = ReadCount(GetMonSetting(store, MonKey::NoOfGateWays));
    for (int slot = 0; slot < gateways; ++slot) {
        QLabel* label = program.gateWayWindow().lblGateWay[slot];
        label->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot)));
        label->setVisible(true);
    }
}

} // namespace tarvik
