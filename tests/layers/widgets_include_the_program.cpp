// Must not compile: the widgets library cannot see the program object above it.
#include "app/Program.h"
