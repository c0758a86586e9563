// Must not compile: the base library cannot see the monitoring library above it.
#include "monitor/WebMonitor.h"
