#include "commands/ExitSequence.h"

#include "gateway/FrmGateWay.h"
#include "ui/FrmExit.h"
#include "web/frmMain.h"

namespace tarvik {

bool BeginExit(Shell& shell) {
    const Services& services = shell.services();
    if (services.dialogs.message(QStringLiteral("Are you sure you wish to exit ?"),
                                 DialogButtons::OkCancel, DialogIcon::None,
                                 QStringLiteral("Exit Confirm")) != DialogAnswer::Ok) {
        return false;
    }
    shell.exitSplash().show();
    services.http.cancel();
    shell.mainWindow().Unload();
    // A gateway window that was never loaded is not loaded only to be unloaded.
    if (shell.gateWayLoaded()) {
        shell.gateWayWindow().Unload();
    }
    return true;
}

} // namespace tarvik
