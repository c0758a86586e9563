#pragma once

#include <QIcon>

namespace tarvik {

// The tray's two pictures, drawn at whatever size the tray asks for: a monitor with a calm
// green trace on a blue screen at rest, and a red screen with a warning mark that the alarms
// flash to.
QIcon RestingTrayPicture();
QIcon AlertTrayPicture();

// The program's own picture, for its windows and the desktop.
QIcon ProgramPicture();

} // namespace tarvik
