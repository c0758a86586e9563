/*
 * Takes both monitor windows out of their alarm display: it disables the alert timers of each,
 * gives the tray the main window's first image, and paints the server and gateway labels black,
 * whatever colour they had.
 */
#include "ui/AlarmReset.h"

#include "core/Program.h"
#include "core/Timers.h"
#include "gateway/FrmGateWay.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>

namespace tarvik {

void ResetAlarms(Program& program) {
    frmMain& main = program.mainWindow();
    for (QTimer& timer : main.tmrAlert) {
        DisableTimer(timer);
    }
    FrmGateWay& gateway = program.gateWayWindow();
    for (QTimer& timer : gateway.tmrAlert2) {
        DisableTimer(timer);
    }
    program.tray().setTrayicon(&main.imgIcon[0]);
    for (QLabel* label : main.lblServer) {
        SetBackground(*label, kLabelBlack);
    }
    for (QLabel* label : gateway.lblGateWay) {
        SetBackground(*label, kLabelBlack);
    }
}

} // namespace tarvik
