/*
 * Writes settings for eight servers and eight gateways into a test program and maps a ChromeWindow
 * value to that program's window, so that one test body can run on several windows; the settings
 * go in before startUp(), and showing the window is left to the test.
 */
#pragma once

#include "app/Program.h"
#include "core/EntryKeys.h"
#include "editors/frmNewServer.h"
#include "editors/frmNewgateWay.h"
#include "gateway/FrmGateWay.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QMetaType>
#include <QWidget>

namespace tarvik::test {

// The four windows that a person drags, each opened on a program whose grids are full.
enum class ChromeWindow { Main, Gateway, ServerEditor, GatewayEditor };

inline void FillBothGrids(TestProgram& program) {
    program.setMon(MonKey::NoOfServers, QStringLiteral("8"));
    program.setMon(MonKey::NoOfGateWays, QStringLiteral("8"));
    // Slots count from 0, so the eight entries are Web0 to Web7 and Gate0 to Gate7.
    for (int slot = 0; slot < 8; ++slot) {
        const QString n = QString::number(slot);
        program.setMon(SlotKey(ServerField::MName, slot), QStringLiteral("Web") + n);
        program.setMon(SlotKey(GatewayField::GateWayName, slot), QStringLiteral("Gate") + n);
        // Probes of the loaded gateway window stay on this machine.
        program.setMon(SlotKey(GatewayField::GateWayIP, slot), QStringLiteral("127.0.0.1"));
        program.setMon(SlotKey(GatewayField::GateWayPort, slot), QStringLiteral("9"));
    }
}

inline QWidget& Open(TestProgram& program, ChromeWindow which) {
    switch (which) {
    case ChromeWindow::Main:
        return program->mainWindow();
    case ChromeWindow::Gateway:
        return program->gateWayWindow();
    case ChromeWindow::ServerEditor:
        return program->serverEditor();
    case ChromeWindow::GatewayEditor:
        return program->gatewayEditor();
    }
    Q_UNREACHABLE();
}

} // namespace tarvik::test

// Lets test tables hold the enum as a column; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(tarvik::test::ChromeWindow)
