// Must not compile: the base library cannot see the layers above it.
#include "web/frmMain.h"
