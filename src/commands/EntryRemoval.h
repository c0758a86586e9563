#pragma once

#include "ui/Shell.h"

namespace tarvik {

// Remove Server, of the web server menu or of the gateway menu: after the operator confirms,
// removes the selected entry of that kind. Every later entry moves down one slot with all
// six of its keys, the count drops by one, the vacated last slot's keys are left empty, the
// grids are refreshed and the removal is spoken. Nothing yields while the list is rewritten.
void RemoveEntry(Shell& shell, EntryKind kind);

} // namespace tarvik
