// Message loops in slices, modal states nesting and unwinding, and window timers, on the virtual clock.
#include "Wemu/MessageLoop.h"
#include "WindowTesting.h"

using namespace WindowTesting;

namespace {

class Loop : public WindowFixture {
protected:
    void TearDown() override
    {
        if (monitor)
            NSEvent::removeMonitor(monitor);
        WindowFixture::TearDown();
    }
    // Counts the app-kit-defined events the application dispatches.
    void CountDispatches()
    {
        monitor = NSEvent::addLocalMonitorForEventsMatchingMask(NSAppKitDefinedMask, [this](NSEvent* e) {
            ++dispatched;
            return e;
        });
    }
    void Post() { NSApp->postEvent(NSEvent::otherEventWithType(NSAppKitDefined, nullptr, 0, 0, 0), false); }
    NSRef<NSWindow> MakeWindow() const
    {
        NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask, NSBackingStoreBuffered, false);
        w->orderFront();
        return w;
    }
    void RunFor(NSTimeInterval seconds) { NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds)); }

    NSObject* monitor = nullptr;
    int dispatched = 0;
};

// Goes on for a number of slices.
class CountedLoop : public CMessageLoop {
public:
    explicit CountedLoop(int slices) : left(slices) {}
    BOOL Continue() override { return --left > 0; }
    int left;
};

struct ProcedureCall {
    HWND window;
    UINT message;
    UINT_PTR id;
    DWORD interval;
};
std::vector<ProcedureCall> procedureCalls;
void Procedure(HWND window, UINT message, UINT_PTR id, DWORD interval)
{
    procedureCalls.push_back({window, message, id, interval});
}


TEST_F(Loop, PumpsTheMainLoopInSlicesOfAtMostATenthOfASecond)
{
    CountDispatches();
    EXPECT_FALSE(CMessageLoop::isVQLoop());
    CMessageLoop plain;
    EXPECT_TRUE(CMessageLoop::isVQLoop());

    // No event: the slice waits 0.1 s and goes on.
    NSTimeInterval start = clock.now();
    EXPECT_TRUE(plain.PumpMessage());
    EXPECT_NEAR(clock.now() - start, 0.1, 1e-9);
    // Timers of the loop fire inside the slice.
    int ticks = 0;
    NSRef<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(0.03, true, [&](NSTimer*) { ++ticks; });
    start = clock.now();
    EXPECT_TRUE(plain.PumpMessage());
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(clock.now() - start, 0.1, 1e-9);
    timer->invalidate();
    // An event ends the slice at once.
    Post();
    start = clock.now();
    EXPECT_TRUE(plain.PumpMessage());
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(clock.now(), start);
    // The static pump dispatches what is queued and waits for nothing.
    Post();
    Post();
    EXPECT_TRUE(CMessageLoop::PumpMessages());
    EXPECT_EQ(dispatched, 3);
    EXPECT_EQ(clock.now(), start);

    // A derived loop tests its condition after every slice.
    {
        CountedLoop counted(5);
        EXPECT_EQ(CMessageLoop::myLoopCounter, 2);
        start = clock.now();
        counted.DoMessageLoop();
        EXPECT_EQ(counted.left, 0);
        EXPECT_NEAR(clock.now() - start, 0.5, 1e-9);
    }
    EXPECT_EQ(CMessageLoop::myLoopCounter, 1);
}

TEST_F(Loop, ModalStatesNestPumpTheTopSessionAndUnwindInOrder)
{
    NSRef<NSWindow> lower = MakeWindow(), upper = MakeWindow();
    NSModalSession first = CModalState::CreateModalState(lower, nullptr);
    NSModalSession second = CModalState::CreateModalState(upper, nullptr);
    ASSERT_NE(CModalState::GetCurrentModalState(), nullptr);
    EXPECT_EQ(CModalState::GetCurrentModalState()->GetModalSession(), second);
    EXPECT_EQ(NSApp->modalWindow(), upper.get());

    // One slice: a step of the top session, then the loop in the modal-panel mode waits for a timer
    // of that mode, however far off.
    int ticks = 0;
    NSRef<NSTimer> timer = NSTimer::timerWithTimeInterval(2.5, false, [&](NSTimer*) { ++ticks; });
    NSRunLoop::mainRunLoop()->addTimer(timer, NSRunLoopCommonModes);
    CMessageLoop loop;
    const NSTimeInterval start = clock.now();
    EXPECT_TRUE(loop.PumpMessage());
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(clock.now() - start, 2.5, 1e-9);
    EXPECT_TRUE(CMessageLoop::PumpMessages());

    // Only the top state can be removed.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CModalState::RemoveModalState(first); }));
    EXPECT_EQ(CModalState::GetCurrentModalState()->GetModalSession(), second);
    CModalState::RemoveModalState(second);
    EXPECT_EQ(CModalState::GetCurrentModalState()->GetModalSession(), first);
    EXPECT_EQ(NSApp->modalWindow(), lower.get());

    // The session of a closed window stops: the loops say so.
    lower->close();
    EXPECT_FALSE(loop.PumpMessage());
    EXPECT_FALSE(CMessageLoop::PumpMessages());
    CModalState::RemoveModalState(first);
    EXPECT_EQ(CModalState::GetCurrentModalState(), nullptr);
    EXPECT_EQ(NSApp->modalSessionCount(), 0u);
}

TEST_F(Loop, StatesBeginFromSessionsWindowsAndViews)
{
    // A session given by the caller stays the caller's.
    NSRef<NSWindow> own = MakeWindow();
    NSModalSession session = NSApp->beginModalSessionForWindow(own);
    {
        CModalState state;
        state.Begin(session);
        EXPECT_EQ(CModalState::GetCurrentModalState(), &state);
        state.End();
        EXPECT_EQ(CModalState::GetCurrentModalState(), nullptr);
        EXPECT_EQ(NSApp->modalSessionCount(), 1u);
    }
    NSApp->endModalSession(session);

    // A view in a window begins a session for that window; a view in none, for a new empty window.
    {
        CModalState state;
        state.Begin(window->Handle(), nullptr);
        EXPECT_EQ(NSApp->modalWindow(), cocoa.get());
        RecordingWindow loose;
        CModalState inner;
        inner.Begin(loose.Handle(), nullptr);
        NSWindow* made = NSApp->modalWindow();
        ASSERT_NE(made, cocoa.get());
        EXPECT_EQ(made->frame(), NSZeroRect);
        EXPECT_EQ(made->styleMask(), NSBorderlessWindowMask);
        // Ending the lower one first is an internal error; it ends all the same and leaves the stack
        // without it.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { state.End(); }));
        EXPECT_EQ(state.GetModalSession(), nullptr);
        EXPECT_EQ(CModalState::GetCurrentModalState(), &inner);
        EXPECT_EQ(inner.GetPrevious(), nullptr);
        EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { inner.End(); }));
        EXPECT_EQ(CModalState::GetCurrentModalState(), nullptr);
    }
    EXPECT_EQ(NSApp->modalSessionCount(), 0u);
}

TEST_F(Loop, ModalMessageLoopRunsUntilItsWindowIsHidden)
{
    NSRef<NSWindow> dialog = MakeWindow();
    {
        CModalMessageLoop modal(dialog.get());
        ASSERT_NE(modal.GetModalSession(), nullptr);
        NSWindow* raw = dialog.get();
        dispatch_async(dispatch_get_main_queue(), [raw] { raw->close(); });
        modal.DoMessageLoop();
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(NSApp->modalSessionCount(), 0u);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CModalMessageLoop notAWindow(window->Handle()); }));
}

TEST_F(Loop, WindowTimersFireReplaceByIdAndStop)
{
    window->SetTimer(2, 200, nullptr);
    RunFor(1.05);
    EXPECT_EQ(window->Only("OnTimer").size(), 5u);
    // The same id again replaces the timer.
    window->log.clear();
    window->SetTimer(2, 300, nullptr);
    EXPECT_EQ(window->TimerCount(), 1);
    RunFor(0.95);
    EXPECT_EQ(window->Only("OnTimer"), (std::vector<std::string>(3, "OnTimer 2")));
    window->KillTimer(99);
    EXPECT_EQ(window->TimerCount(), 1);
    window->KillTimer(2);
    EXPECT_EQ(window->TimerCount(), 0);

    // The base handler makes a one-shot of a timer.
    window->log.clear();
    window->baseTimer = true;
    window->SetTimer(4, 100, nullptr);
    RunFor(1.0);
    EXPECT_EQ(window->Only("OnTimer"), std::vector<std::string>{"OnTimer 4"});
    EXPECT_EQ(window->TimerCount(), 0);

    // A procedure gets the handle, the timer message, the id and the interval; the handler does not.
    procedureCalls.clear();
    window->log.clear();
    window->SetTimer(7, 250, &Procedure);
    RunFor(0.6);
    ASSERT_EQ(procedureCalls.size(), 2u);
    EXPECT_EQ(procedureCalls[0].window, window->Handle());
    EXPECT_EQ(procedureCalls[0].message, WM_TIMER);
    EXPECT_EQ(procedureCalls[0].id, 7u);
    EXPECT_EQ(procedureCalls[0].interval, 250u);
    EXPECT_TRUE(window->Only("OnTimer").empty());

    // Timers keep firing while a modal session is pumped.
    NSRef<NSWindow> dialog = MakeWindow();
    NSModalSession session = CModalState::CreateModalState(dialog, nullptr);
    CMessageLoop loop;
    EXPECT_TRUE(loop.PumpMessage());
    EXPECT_EQ(procedureCalls.size(), 3u);
    CModalState::RemoveModalState(session);
}

TEST_F(Loop, CaptureIsHeldUntilReleasedTrackingMessagesAndFocusAreAccepted)
{
    window->SetCapture();
    EXPECT_EQ(GetCapture(), window->Handle());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    window->TrackMouseEvent(2, 400);
    EXPECT_EQ(window->SetFocus(), window.get());
    EXPECT_TRUE(window->PostMessageW(WM_TIMER, 1, 2));
    EXPECT_TRUE(window->Only("OnTimer").empty());
}

}  // namespace
