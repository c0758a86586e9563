#pragma once

#include <QIcon>

namespace tarvik {

// The tray's two pictures, drawn at the sizes trays ask for: a calm blue monitor at rest,
// and a red one with a warning mark that the alarms flash to.
QIcon RestingTrayPicture();
QIcon AlertTrayPicture();

} // namespace tarvik
