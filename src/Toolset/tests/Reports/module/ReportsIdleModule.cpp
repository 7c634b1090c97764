// A library that no test loads: proof that a refused item loads nothing.
#include "PObj/ModuleStartup.h"
