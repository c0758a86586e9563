#include "app/ApplicationSetup.h"
#include "app/Program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tarvik::ConfigureApplication();
    tarvik::Program program(tarvik::MakeLinuxPlatform());
    if (!program.startUp()) {
        return 0;
    }
    return QApplication::exec();
}
