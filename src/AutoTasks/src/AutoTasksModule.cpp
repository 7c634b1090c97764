// Entry points of the task automation library: everything it sets up at load time (class
// registrations, message constants, the XML name table) is done by static initialisers.
#include "PObj/ModuleStartup.h"

void InitializeModule() {}

void DeinitializeModule() {}
