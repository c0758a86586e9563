#include "commands/AlarmReset.h"

#include "gateway/FrmGateWay.h"
#include "ui/Shell.h"
#include "ui/WindowStyle.h"
#include "ui/platform/TrayIcon.h"
#include "web/frmMain.h"

namespace tarvik {

void ResetAlarms(Shell& shell) {
    frmMain& main = shell.mainWindow();
    main.monitor().alarm().silence();
    FrmGateWay& gateway = shell.gateWayWindow();
    gateway.monitor().alarm().silence();
    shell.tray().setTrayicon(&main.imgIcon()[0]);
    main.grid().paintAll(kLabelBlack);
    gateway.grid().paintAll(kLabelBlack);
}

} // namespace tarvik
