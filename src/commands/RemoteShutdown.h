#pragma once

#include "ui/Shell.h"

namespace tarvik {

// Runs the remote shutdown tool once for a host, without waiting for it: a reboot, a halt, or
// (shutDown false) the abort of either. A tool that cannot be started is told to the operator;
// the caller goes on either way.
void SendShutdown(const Services& services, const QString& host, bool shutDown, bool halt);

// The Critical items of the entry menus, on the selected entry of their kind. While a reboot or
// halt of the slot is pending, either item sends the abort instead, without asking.
enum class CriticalItem { Reboot, Halt };
void CriticalCommand(Shell& shell, EntryKind kind, CriticalItem item);

} // namespace tarvik
