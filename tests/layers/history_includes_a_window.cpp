// Must not compile: the history of checks cannot see the windows above it.
#include "ui/Banner.h"
