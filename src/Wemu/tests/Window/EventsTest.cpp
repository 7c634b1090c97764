// Event translation: handlers, flag words and points; key codes and repeat counts; wheel and magnify;
// the key state; the left-button tracking loop; hover tracking.
#include "WindowTesting.h"

using namespace WindowTesting;

namespace {

using Events = WindowFixture;
using Lines = std::vector<std::string>;

constexpr NSUInteger Shift = NSShiftKeyMask, Control = NSControlKeyMask;

}  // namespace

TEST_F(Events, TranslatesEachEventTypeIntoItsHandlerFlagsAndPoint)
{
    window->OnMouseEnter();  // plain moves and drags need the mouse inside
    const NSInteger number = cocoa->windowNumber();
    struct Case {
        const char* what;
        std::function<NSRef<NSEvent>()> event;
        Lines expected;
    } cases[] = {
        {"left down adds the left button", [&] { return Mouse(NSLeftMouseDown, 10, 20, Shift); },
         {"OnLButtonDown 5 (10,20)"}},
        {"release of a double click", [&] { return Mouse(NSLeftMouseUp, 10, 20, Control, 2); },
         {"OnLButtonUp 8 (10,20)", "OnLButtonDblClk 8 (10,20)"}},
        {"right down adds the right button", [&] { return Mouse(NSRightMouseDown, 3, 4); }, {"OnRButtonDown 2 (3,4)"}},
        {"right up", [&] { return Mouse(NSRightMouseUp, 3, 4); }, {"OnRButtonUp 0 (3,4)"}},
        {"command and option never show", [&] { return Mouse(NSMouseMoved, 7, 8, NSCommandKeyMask | NSAlternateKeyMask); },
         {"OnMouseMove 0 (7,8)"}},
        {"a modifier change repeats the last move", [&] { return NSEvent::eventWithType(NSFlagsChanged, cocoa, Shift | Control); },
         {"OnMouseMove 12 (7,8)"}},
        {"drag adds the left button", [&] { return Mouse(NSLeftMouseDragged, 30, 40); }, {"OnMouseMove 1 (30,40)"}},
        {"a modifier change repeats the last drag", [&] { return NSEvent::eventWithType(NSFlagsChanged, cocoa, Shift); },
         {"OnMouseMove 5 (30,40)"}},
        {"key down", [&] { return Key(NSKeyDown, 36); }, {"OnKeyDown 13 1 0"}},
        {"after a key, a modifier change reaches nothing", [&] { return NSEvent::eventWithType(NSFlagsChanged, cocoa, Shift); },
         {}},
        {"key up, then a move at the key event's point", [&] { return Key(NSKeyUp, 36, false, Shift); },
         {"OnKeyUp 13 1 4", "OnMouseMove 4 (0,80)"}},
        {"wheel rounds down", [&] { return NSEvent::scrollWheelEvent(InWindow(5, 6), 0, number, 0, -0.5); },
         {"OnMouseWheel 0 -1 (5,6)", "OnMouseMove 0 (5,6)"}},
        {"magnify in is control-wheel 0", [&] { return NSEvent::magnifyEvent(InWindow(5, 6), 0, number, 0.05); },
         {"OnMouseWheel 8 0 (5,6)"}},
        {"magnify out is control-wheel -1", [&] { return NSEvent::magnifyEvent(InWindow(5, 6), Shift, number, -0.05); },
         {"OnMouseWheel 12 -1 (5,6)"}},
        {"right drag is dropped", [&] { return Mouse(NSRightMouseDragged, 1, 1); }, {}},
    };
    for (const Case& c : cases) {
        window->log.clear();
        window->ProcessEvent(c.event(), true);
        EXPECT_EQ(window->log, c.expected) << c.what;
    }
    EXPECT_EQ(window->GetWheelScrollLines(), 0) << "-0.5 truncates to 0 lines";

    // Points are the view's own: flipped and scrolled.
    window->Scroll(PObj::CPoint(20, 50));
    window->log.clear();
    window->ProcessEvent(Mouse(NSMouseMoved, 25, 70), true);
    EXPECT_EQ(window->log, Lines{"OnMouseMove 0 (25,70)"});
    // Entry and exit switch plain moves on and off.
    window->ProcessEvent(Mouse(NSMouseExited, 1, 1), true);
    EXPECT_FALSE(window->IsMouseInside());
    window->log.clear();
    window->ProcessEvent(Mouse(NSMouseMoved, 25, 70), true);
    EXPECT_TRUE(window->log.empty());
    window->ProcessEvent(Mouse(NSMouseEntered, 1, 1), true);
    EXPECT_TRUE(window->IsMouseInside());
    window->OnMouseLeave();
}

TEST_F(Events, KeysBecomeVirtualKeysWithRepeatCounts)
{
    cocoa->makeFirstResponder(window->GetNSView());
    struct Case {
        unsigned short mac;
        bool repeat;
        const char* expected;
    } cases[] = {
        {36, false, "OnKeyDown 13 1 0"},  // Return
        {36, true, "OnKeyDown 13 3 0"},   // each auto-repeat adds 2
        {36, true, "OnKeyDown 13 5 0"},
        {0, false, "OnKeyDown 0 5 0"},    // A has no virtual key; the count stays
        {51, false, "OnKeyDown 8 1 0"},   // a PC keyboard's Backspace deletes backwards
        {51, true, "OnKeyDown 8 3 0"},
        {117, true, "OnKeyDown 46 1 0"},  // Delete deletes forwards: another key, counted anew
        {115, false, "OnKeyDown 36 1 0"}, // Home
        {119, false, "OnKeyDown 35 1 0"}, // End
        {122, true, "OnKeyDown 112 1 0"}, // a repeat of another key starts anew
        {90, false, "OnKeyDown 131 1 0"}, // F20
        {61, false, "OnKeyDown 165 1 0"}, // right option
    };
    for (const Case& c : cases) {
        window->log.clear();
        NSApp->sendEvent(Key(NSKeyDown, c.mac, c.repeat));
        EXPECT_EQ(window->log, Lines{c.expected}) << c.mac;
        EXPECT_EQ(WEMU::GetCurrentKey(), c.mac);
    }
    NSApp->sendEvent(Key(NSKeyUp, 61));
    EXPECT_EQ(WEMU::GetCurrentKey(), 0);

    const auto& table = WEMU::keyMacToWinConvertor();
    const std::pair<int, int> pairs[] = {{114, 47}, {48, 9}, {116, 33}, {121, 34}, {63, 91}, {53, 27}, {123, 37},
                                         {124, 39}, {126, 38}, {125, 40}, {49, 32}, {56, 16}, {57, 20}, {59, 17},
                                         {60, 161}, {62, 163}, {99, 114}, {111, 123}, {64, 128}, {80, 130}};
    for (const auto& [mac, win] : pairs)
        EXPECT_EQ(table.Convert(mac), win) << mac;
    for (int letterOrCommand : {0, 1, 12, 55})
        EXPECT_FALSE(table.CanConvert(letterOrCommand)) << letterOrCommand;

    // A mouse event has no key code: it is logged and nothing changes.
    ::testing::internal::CaptureStderr();
    window->processKeyCode(Mouse(NSMouseMoved, 1, 1));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error processKeyCode can't work with non key Events:"),
              std::string::npos);
    EXPECT_EQ(window->LastKeyCode(), 165);
}

TEST_F(Events, KeyStateComesFromTheLastTranslatedEvent)
{
    struct Case {
        uint64_t flags;
        uint16_t key;
        int virtualKey;
        short expected;
    } cases[] = {
        {Shift, 0, VK_SHIFT, short(0x8000)},
        {Control, 0, VK_CONTROL, short(0x8000)},
        {NSAlternateKeyMask, 0, VK_MENU, short(0x8000)},
        {NSCommandKeyMask, 0, VK_RWIN, short(0x8000)},
        {NSCommandKeyMask, 0, VK_LWIN, 0},
        {Shift, 0, VK_CONTROL, 0},
        {0, 49, VK_SPACE, short(0x8000)},
        {0, 36, VK_SPACE, 0},
        {~0ull, 49, 'A', 0},
    };
    for (const Case& c : cases) {
        WEMU::SetCurrentFlags(c.flags);
        WEMU::SetCurrentKey(c.key);
        EXPECT_EQ(GetKeyState(c.virtualKey), c.expected) << c.virtualKey;
    }
    WEMU::SetCurrentFlags(Shift);
    EXPECT_EQ(int(GetKeyState(VK_SHIFT)), int(0xFFFF8000));

    // Holding Space, pressing and releasing another key reports Space up.
    cocoa->makeFirstResponder(window->GetNSView());
    NSApp->sendEvent(Key(NSKeyDown, 49));
    EXPECT_NE(GetKeyState(VK_SPACE), 0);
    NSApp->sendEvent(Key(NSKeyDown, 0));
    NSApp->sendEvent(Key(NSKeyUp, 0));
    EXPECT_EQ(GetKeyState(VK_SPACE), 0);
    // Reading the flags of an event sets them.
    window->ProcessEvent(Mouse(NSRightMouseUp, 1, 1, Control), true);
    EXPECT_NE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(Events, WheelScrollsTheScrollViewUnlessControlIsHeldAndMagnifyZooms)
{
    const NSInteger number = cocoa->windowNumber();
    NSApp->sendEvent(NSEvent::scrollWheelEvent(InWindow(5, 5), 0, number, 0, -3));
    EXPECT_EQ(window->GetVisibleRect().top, 30);
    EXPECT_EQ(window->GetWheelScrollLines(), 360);
    NSApp->sendEvent(NSEvent::scrollWheelEvent(InWindow(5, 35), Control, number, 0, -2));
    EXPECT_EQ(window->GetVisibleRect().top, 30) << "control and the wheel never scroll";
    NSApp->sendEvent(NSEvent::scrollWheelEvent(InWindow(5, 35), NSCommandKeyMask, number, 0, 1));
    EXPECT_EQ(window->GetVisibleRect().top, 30) << "command and the wheel zoom as control and the wheel do";
    NSApp->sendEvent(NSEvent::magnifyEvent(InWindow(5, 35), 0, number, 0.5));
    EXPECT_EQ(window->Only("OnMouseWheel"), (Lines{"OnMouseWheel 0 -3 (5,5)", "OnMouseWheel 8 -2 (5,35)",
                                                   "OnMouseWheel 8 1 (5,35)", "OnMouseWheel 8 0 (5,35)"}));
}

TEST_F(Events, TrackingLoopDeliversDragsAndReleaseInsideRepaints)
{
    window->GetNSView()->setInView(true);  // the mouse is over the view
    for (NSRef<NSEvent> e : {Mouse(NSLeftMouseDragged, 20, 30), Mouse(NSLeftMouseDragged, 30, 40),
                             Mouse(NSLeftMouseUp, 30, 40, 0, 2)})
        NSApp->postEvent(e, false);
    window->log.clear();
    NSApp->sendEvent(Mouse(NSLeftMouseDown, 10, 20));
    // The press makes the view the first responder: the window takes the focus first.
    EXPECT_EQ(window->log, (Lines{"OnSetFocus", "OnLButtonDown 1 (10,20)",
                                  "OnPaint", "OnMouseMove 1 (20,30)",
                                  "OnPaint", "OnMouseMove 1 (30,40)",
                                  "OnPaint", "OnLButtonUp 0 (30,40)", "OnLButtonDblClk 0 (30,40)",
                                  // the release again through mouseUp, then the closing repaint's hover replay
                                  "OnLButtonUp 0 (30,40)", "OnLButtonDblClk 0 (30,40)",
                                  "OnPaint", "OnMouseMove 0 (10,20)"}));
    EXPECT_EQ(NSApp->queuedEventCount(), 0u);
    window->GetNSView()->setInView(false);

    // The press dropped the replayed move; without a release the loop ends when nothing can come.
    window->log.clear();
    NSApp->sendEvent(Mouse(NSLeftMouseDown, 10, 20));
    EXPECT_EQ(window->log, (Lines{"OnLButtonDown 1 (10,20)", "OnPaint"}));
}

// A press whose handling paints more than once (a click that changes the selection paints the old
// and the new): none of those paints replays a hover move, which would reach the window as a move
// without the button between the press and its drag and end the press there.
TEST_F(Events, APressThatPaintsTwiceHearsNoMoveBeforeItsDrag)
{
    window->GetNSView()->setInView(true);
    window->pressHook = [](RecordingWindow& w) {
        w.Invalidate();
        w.Invalidate();
    };
    for (NSRef<NSEvent> e : {Mouse(NSLeftMouseDragged, 20, 30), Mouse(NSLeftMouseUp, 20, 30)})
        NSApp->postEvent(e, false);
    window->log.clear();
    NSApp->sendEvent(Mouse(NSLeftMouseDown, 10, 20));
    EXPECT_EQ(window->log, (Lines{"OnSetFocus", "OnLButtonDown 1 (10,20)", "OnPaint", "OnPaint",
                                  "OnPaint", "OnMouseMove 1 (20,30)",
                                  "OnPaint", "OnLButtonUp 0 (20,30)",
                                  "OnLButtonUp 0 (20,30)",
                                  "OnPaint", "OnMouseMove 0 (10,20)"}));
    window->GetNSView()->setInView(false);
}

TEST_F(Events, DraggingWithSpaceHeldPansTheView)
{
    window->Scroll(PObj::CPoint(0, 50));
    WEMU::SetCurrentKey(49);
    const NSPoint start = InWindow(10, 70);
    NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseDragged, NSMakePoint(start.x + 5, start.y - 20), 0, -1,
                                                 cocoa->windowNumber(), nullptr, 0, 0, 0),
                     false);
    NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, NSMakePoint(start.x + 5, start.y - 20), 0, -1,
                                                 cocoa->windowNumber(), nullptr, 0, 1, 0),
                     false);
    window->log.clear();
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, start, 0, -1, cocoa->windowNumber(), nullptr, 0, 1, 0));
    EXPECT_EQ(window->GetVisibleRect().TopLeft(), PObj::CPoint(0, 30)) << "the content follows the hand down";
    EXPECT_TRUE(window->Only("OnMouseMove").empty());
    EXPECT_EQ(window->Only("OnLButtonUp").size(), 1u);
}

TEST_F(Events, HoverTrackingDeliversEntryMovesModifiersAndExitWithoutFocus)
{
    cocoa->makeFirstResponder(nullptr);
    const NSUInteger cursors = NSCursor::stackDepth();
    window->PreprocessEvent(true);
    ASSERT_NE(window->GetNSView()->monitor(), nullptr);
    auto send = [&](NSEventType type, NSPoint at, NSUInteger flags) {
        NSEvent::setCurrentModifierFlags(flags);  // the keyboard as the event finds it
        NSApp->sendEvent(NSEvent::mouseEventWithType(type, at, flags, -1, cocoa->windowNumber(), nullptr, 0, 0, 0));
    };
    send(NSMouseMoved, InWindow(10, 20), 0);
    EXPECT_TRUE(window->GetNSView()->inView());
    EXPECT_EQ(NSCursor::stackDepth(), cursors + 2) << "one push from the flag, one from the entry event";
    send(NSFlagsChanged, NSZeroPoint, Shift);  // press
    send(NSFlagsChanged, NSZeroPoint, 0);      // release: dropped
    send(NSFlagsChanged, NSZeroPoint, Shift);  // press again: already recorded, dropped
    EXPECT_EQ(window->Only("OnMouseMove"), (Lines{"OnMouseMove 0 (10,20)", "OnMouseMove 4 (10,20)"}));

    send(NSMouseMoved, NSMakePoint(150, 40), 0);  // outside the Cocoa window's content
    EXPECT_FALSE(window->GetNSView()->inView());
    EXPECT_FALSE(window->IsMouseInside());
    EXPECT_EQ(NSCursor::stackDepth(), cursors);
    window->PreprocessEvent(false);
    EXPECT_EQ(window->GetNSView()->monitor(), nullptr);
    EXPECT_FALSE(window->GetNSView()->dontSendMessageToSuperView());
}

TEST_F(Events, RightPressesAnywhereReachTheHandlingMonitor)
{
    window->addHandlingEvents();
    NSRef<NSWindow> other = NSMake<NSWindow>(NSMakeRect(0, 0, 20, 20), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSRightMouseDown, NSMakePoint(5, 5), 0, -1, other->windowNumber(),
                                                 nullptr, 0, 1, 0));
    EXPECT_EQ(window->Only("OnRButtonDown").size(), 1u);
    window->removeHandlingEvents();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { window->removeHandlingEvents(); }));
}

TEST_F(Events, AKeyPressTypesItsCharactersAfterItsKeyDownAndFunctionKeysTypeNone)
{
    const NSInteger number = cocoa->windowNumber();
    const unichar typed[] = {u'a', u'\u00e9'};
    const unichar arrow = 0xF700, letterB = u'b', digit1 = u'1', at = u'@';
    struct Case {
        const char* what;
        NSRef<NSEvent> event;
        Lines expected;
    } cases[] = {
        {"two characters of one key", NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, 0, -1, number, nullptr,
                                                                NSString::stringWithCharacters(typed, 2), nullptr, false, 0),
         {"OnKeyDown 0 0 0", "OnChar 97 1 0", "OnChar 233 1 0"}},
        {"an arrow key", NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, 0, -1, number, nullptr,
                                                   NSString::stringWithCharacters(&arrow, 1), nullptr, false, 126),
         {"OnKeyDown 38 1 0"}},
        {"Ctrl with a letter types its control character", NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, NSCommandKeyMask, -1, number, nullptr,
                                                                NSString::stringWithCharacters(&letterB, 1), nullptr, false, 11),
         {"OnKeyDown 0 1 0", "OnChar 2 1 0"}},
        {"Ctrl with a digit types nothing", NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, NSControlKeyMask, -1, number, nullptr,
                                                                NSString::stringWithCharacters(&digit1, 1), nullptr, false, 18),
         {"OnKeyDown 0 1 8"}},
        {"Ctrl with Option (AltGr) types the character", NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, NSCommandKeyMask | NSAlternateKeyMask, -1, number, nullptr,
                                                                NSString::stringWithCharacters(&at, 1), nullptr, false, 12),
         {"OnKeyDown 0 1 0", "OnChar 64 1 0"}},
        {"a release types nothing", NSEvent::keyEventWithType(NSKeyUp, NSZeroPoint, 0, -1, number, nullptr,
                                                              NSString::stringWithCharacters(typed, 1), nullptr, false, 0),
         {"OnKeyUp 0 1 0"}},
    };
    for (const Case& c : cases) {
        window->log.clear();
        window->ProcessEvent(c.event, false);
        Lines keys;
        for (const std::string& line : window->log)
            if (line.rfind("OnKey", 0) == 0 || line.rfind("OnChar", 0) == 0)
                keys.push_back(line);
        EXPECT_EQ(c.expected, keys) << c.what;
    }
}

TEST_F(Events, FocusDestroyAndFontChangesReachTheWindow)
{
    window->SetFocus();
    EXPECT_EQ(Lines{"OnSetFocus"}, window->Only("On"));
    window->log.clear();
    cocoa->makeFirstResponder(nullptr);
    EXPECT_EQ(Lines{"OnKillFocus"}, window->Only("On"));
    window->log.clear();
    WEMU::CWindow::BroadcastFontChange();
    EXPECT_EQ(Lines{"OnFontChange"}, window->Only("On"));
    window->log.clear();
    window->DestroyWindow();
    window->DestroyWindow();  // once only
    EXPECT_EQ(Lines{"OnDestroy"}, window->Only("OnDestroy"));
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_EQ(nullptr, window->GetNSView()->superview());
}

TEST_F(Events, TheCapturingWindowGetsMovesOutsideItsViewUntilReleased)
{
    RecordingWindow other;
    window->OnMouseLeave();  // the mouse is not over the window
    window->SetCapture();
    EXPECT_EQ(window->Handle(), GetCapture());
    other.GetNSView()->mouseMoved(Mouse(NSMouseMoved, 7, 8));
    EXPECT_EQ(Lines{"OnMouseMove 0 (7,8)"}, window->Only("OnMouseMove"));
    EXPECT_TRUE(other.Only("OnMouseMove").empty());
    ReleaseCapture();
    EXPECT_EQ(nullptr, GetCapture());
    window->log.clear();
    window->ProcessEvent(Mouse(NSMouseMoved, 7, 8), false);
    EXPECT_TRUE(window->Only("OnMouseMove").empty());
}
