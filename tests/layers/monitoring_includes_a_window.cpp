// Must not compile: the monitoring library cannot see the windows above it.
#include "ui/Banner.h"
