// Compiles: a layer sees the layers below it. Keeps the two refusals next to it honest.
#include "core/Services.h"
#include "web/frmMain.h"
