#include "app/ApplicationSetup.h"

#include "ui/TrayPictures.h"

#include <QApplication>

namespace tarvik {

void ConfigureApplication() {
    // No display name: the platform would append it to every window title, and message boxes
    // must carry exactly the titles they are given.
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setDesktopFileName(QStringLiteral("tarvik"));
    QApplication::setWindowIcon(ProgramPicture());
    // The program lives in the tray: hiding or closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace tarvik
