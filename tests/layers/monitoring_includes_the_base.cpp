// Compiles: a layer sees the layers below it. Keeps the refusals next to it honest.
#include "core/Services.h"
#include "monitor/WebMonitor.h"
