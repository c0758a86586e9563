#include "core/Program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setApplicationDisplayName(tarvik::Program::title());
    // The program lives in the tray: hiding or closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    tarvik::Program program(tarvik::MakeLinuxPlatform());
    if (!program.startUp()) {
        return 0;
    }
    return QApplication::exec();
}
