// Must not compile: the commands cannot see the program object above them.
#include "app/Program.h"
