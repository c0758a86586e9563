#include "commands/AlarmReset.h"

#include "gateway/FrmGateWay.h"
#include "ui/WindowStyle.h"
#include "ui/platform/TrayIcon.h"
#include "web/frmMain.h"

namespace tarvik {

void ResetAlarms(Shell& shell, EntryKind pressedOn) {
    frmMain& main = shell.mainWindow();
    main.monitor().alarm().silence();
    FrmGateWay& gateway = shell.gateWayWindow();
    gateway.monitor().alarm().silence();
    shell.tray().setTrayicon(&main.imgIcon()[0]);
    EntryGrid& own = pressedOn == EntryKind::Server ? main.grid() : gateway.grid();
    EntryGrid& other = pressedOn == EntryKind::Server ? gateway.grid() : main.grid();
    own.paintAll(kLabelBlack);
    other.paintAll(kLabelBlack);
    // Paused entries stay grey: they are not in the alarm to be reset.
    main.showHandlingOfAll();
    gateway.showHandlingOfAll();
}

} // namespace tarvik
