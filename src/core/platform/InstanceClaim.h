#pragma once

#include "core/platform/Dialogs.h"
#include "core/platform/SingleInstance.h"

namespace tarvik {

// Claims the user's one running instance for a monitor about to start, in either mode. False
// when it must not start; the operator has been told through dialogs (and, when the claim
// cannot be made at all, on standard error too).
bool ClaimOneInstance(SingleInstance& instance, Dialogs& dialogs);

} // namespace tarvik
