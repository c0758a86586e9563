// Must not compile: the metrics endpoint cannot see the windows above it.
#include "ui/Banner.h"
