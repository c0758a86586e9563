/*
 * Builds each icon from an SVG picture in the program's Qt resources, anew at every call.
 */
#include "ui/TrayPictures.h"

namespace tarvik {

QIcon RestingTrayPicture() {
    return QIcon(QStringLiteral(":/pictures/tray-resting.svg"));
}

QIcon AlertTrayPicture() {
    return QIcon(QStringLiteral(":/pictures/tray-alert.svg"));
}

QIcon ProgramPicture() {
    return QIcon(QStringLiteral(":/pictures/program.svg"));
}

} // namespace tarvik
