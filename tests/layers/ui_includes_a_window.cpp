// Must not compile: the window pieces cannot see the windows above them.
#include "web/frmMain.h"
