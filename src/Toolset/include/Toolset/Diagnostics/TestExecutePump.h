// Serving the user interface while a test executor waits: a module linking the Cocoa part of the
// toolset may call this on the main thread.
#pragma once

namespace DebugTools {

// Takes every pending event and sends it to the application until none is pending; never waits.
void CTestExecuteCallback_pumpInternal();

}  // namespace DebugTools
