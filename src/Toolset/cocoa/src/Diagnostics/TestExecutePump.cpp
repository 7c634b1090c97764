#include "Toolset/Diagnostics/TestExecutePump.h"

#include "Cocoa/NSApplication.h"

namespace DebugTools {

void CTestExecuteCallback_pumpInternal()
{
    NSAutoreleasePool pool;
    NSApplication* app = NSApp;
    // No date: one pass of the run loop per question, no waiting.
    while (NSRef<NSEvent> event = app->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        app->sendEvent(event);
}

}  // namespace DebugTools
