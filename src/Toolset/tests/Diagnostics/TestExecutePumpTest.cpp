#include <gtest/gtest.h>

#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWindow.h"
#include "Toolset/Diagnostics/TestExecutePump.h"

namespace {

class RecordingWindow : public NSWindow {
public:
    void sendEvent(NSEvent* event) override { received.push_back(event->type()); }
    std::vector<NSEventType> received;
};

}  // namespace

TEST(TestExecutePump, SendsEveryPendingEventWithoutWaiting)
{
    VirtualClock clock{100.0};
    NSAutoreleasePool pool;
    NSRef<RecordingWindow> window = NSMake<RecordingWindow>();
    for (NSEventType type : {NSKeyDown, NSKeyUp, NSLeftMouseDown})
        NSApp->postEvent(NSEvent::eventWithType(type, window), false);

    DebugTools::CTestExecuteCallback_pumpInternal();
    EXPECT_EQ((std::vector<NSEventType>{NSKeyDown, NSKeyUp, NSLeftMouseDown}),
              window->received);
    EXPECT_EQ(nullptr, NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true).get());

    DebugTools::CTestExecuteCallback_pumpInternal();  // nothing pending: returns at once
    EXPECT_EQ(3u, window->received.size());
    EXPECT_EQ(100.0, clock.now());
}
