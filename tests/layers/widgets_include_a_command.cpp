// Must not compile: the windows cannot see the commands above them; they ask the
// program for them.
#include "commands/AlarmReset.h"
