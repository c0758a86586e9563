#pragma once

#include "ui/Shell.h"

namespace tarvik {

// The Reset Alarms button of either monitor window: silences the web and the gateway alarm,
// puts the resting picture back on the tray icon and turns every entry label black, those
// of the window whose button it was first. Stored outages, the log and the beep counts are
// left as they are. Loads the gateway window if it was not loaded yet.
void ResetAlarms(Shell& shell, EntryKind pressedOn);

} // namespace tarvik
