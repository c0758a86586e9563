#pragma once

#include "core/platform/Dialogs.h"
#include "core/platform/SocketLibrary.h"

namespace tarvik {

// The byte helpers of the start-up check, on 16-bit signed values: the high byte is the value
// divided by 256 with the quotient truncated toward zero, so -1 gives 0, not 255.
int HighByteOf(qint16 value);
int LowByteOf(qint16 value);

// Starts the socket library asking for interface 1.1. A library that does not answer, that
// offers an older interface or no socket is reported in a message box, and gives false; in the
// last two cases the library is left started, for the clean-up to balance.
bool StartSockets(SocketLibrary& library, Dialogs& dialogs);

// Cleans the socket library up; a failure is reported with its value and gives false.
bool StopSockets(SocketLibrary& library, Dialogs& dialogs);

} // namespace tarvik
