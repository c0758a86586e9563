// The monitor as build/bin/tarvik starts it, with both monitor windows then shown at once.
// An operator never sees both (Show Gateway hides the main window), but scripts/bench --idle
// runs this beside the hidden monitor to show what painting the two scrolling banners costs.
#include "app/ApplicationSetup.h"
#include "app/Program.h"
#include "gateway/FrmGateWay.h"
#include "web/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tarvik::ConfigureApplication();
    tarvik::Program program(tarvik::MakeLinuxPlatform());
    if (!program.startUp()) {
        return 0;
    }
    program.mainWindow().show();
    program.gateWayWindow().show();
    return QApplication::exec();
}
