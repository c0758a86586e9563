#pragma once

#include "ui/Shell.h"

namespace tarvik {

// The entry menus' alarm-handling commands, on the selected entry of a kind.

// Acknowledge...: asks why, then the entry's failure keeps no alarm going until it answers
// again. Where no alarm is left sounding, the tray icon rests.
void AcknowledgeEntry(Shell& shell, EntryKind kind);
// Pause Checks / Resume Checks.
void TogglePause(Shell& shell, EntryKind kind);

} // namespace tarvik
