#pragma once

#include "ui/Shell.h"

namespace tarvik {

// Quit Application, up to the timer that ends the process: after the operator confirms, the
// closing splash shows, a web fetch under way is cancelled and both monitor windows unload
// (the main window storing its place). False when the operator cancelled; nothing changed.
bool BeginExit(Shell& shell);

} // namespace tarvik
