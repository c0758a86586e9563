#pragma once

#include "app/Program.h"
#include "commands/frmPopups.h"
#include "core/EntryKeys.h"
#include "support/Children.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QStringList>
#include <QTest>

namespace tarvik::test {

// Stores web servers (names, with every other key of the slot derived from the name) and
// gateways, then starts the program.
inline void StartWith(TestProgram& program, const QStringList& servers,
                      const QStringList& gateways = {}) {
    for (int slot = 0; slot < servers.size(); ++slot) {
        for (const QString& field : ServerField::All) {
            program.setMon(SlotKey(field, slot), field + u'-' + servers[slot]);
        }
        program.setMon(SlotKey(ServerField::MName, slot), servers[slot]);
    }
    for (int slot = 0; slot < gateways.size(); ++slot) {
        for (const QString& field : GatewayField::All) {
            program.setMon(SlotKey(field, slot), field + u'-' + gateways[slot]);
        }
        program.setMon(SlotKey(GatewayField::GateWayName, slot), gateways[slot]);
    }
    if (!servers.isEmpty()) {
        program.setMon(MonKey::NoOfServers, QString::number(servers.size()));
    }
    if (!gateways.isEmpty()) {
        program.setMon(MonKey::NoOfGateWays, QString::number(gateways.size()));
    }
    QVERIFY(program->startUp());
}

// An item of one of the program's menus, by its name.
inline QAction& MenuItem(TestProgram& program, const QString& name) {
    return Child<QAction>(program->popups(), name);
}

// A right-click on a grid label that chooses the named item of the menu it pops, as the
// operator chooses it; with no item the menu is dismissed.
inline void RightClick(TestProgram& program, QLabel* label, const QString& item = {}) {
    if (!item.isEmpty()) {
        program.menus->choices.push_back(&MenuItem(program, item));
    }
    QTest::mouseClick(label, Qt::RightButton);
}

} // namespace tarvik::test
