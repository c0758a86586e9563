// Must not compile: the window pieces cannot see the commands above them.
#include "commands/frmPopups.h"
