// What the diagnostics test library offers: its own view of the process's diagnostics.
#pragma once

namespace DebugTools {
class IApplicationDebug;
}

extern "C" {
// The application-debug object as this library's toolset finds it.
typedef DebugTools::IApplicationDebug* (*TModuleGetAppDebug)();
// Writes the text as a record of the main log through this library's main formatter.
typedef void (*TModuleWriteMainLog)(const wchar_t* text);
// Adds a callback to the process's at-exit list through this library's lookup; false without a list.
typedef bool (*TModuleAddAtExit)(void (*callback)(void*), void* data);
}
