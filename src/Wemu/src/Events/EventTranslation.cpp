// Event translation: the Cocoa events of a window's view become calls of its Windows-style handlers;
// moves, drags, entries, exits and modifier changes are delivered inside a synchronous repaint.
// Also the process-wide key state behind GetKeyState.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSCursor.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSWindow.h"
#include "Wemu/Events.h"
#include "../Window/WindowInternals.h"

using namespace WemuWindow;

namespace {

uint16_t currentKey = 0;
uint64_t currentFlags = 0;

constexpr unsigned short SpaceKey = 49;
constexpr unsigned short TabKey = 48;
constexpr unsigned short F6Key = 97;
// Left mouse up, left mouse dragged and flags changed (a modifier pressed or released mid-drag).
constexpr NSEventMask TrackingMask = 68 | NSFlagsChangedMask;
// Mouse moved and flags changed.
constexpr NSEventMask HoverMask = 0x1020;
constexpr NSInteger HoverTrackingNumber = 0x7FFFFFFFFFFFFFFF;

const PObjExt::CEnumConversionPair<int, int> keyMacToWinTable[] = {
    {36, 13},   {114, 47},  {117, 46},  {48, 9},    {116, 33},  {121, 34},  {63, 91},   {58, 18},   {53, 27},
    {123, 37},  {124, 39},  {126, 38},  {125, 40},  {49, 32},   {51, 46},   {56, 16},   {57, 20},   {59, 17},
    {60, 161},  {61, 165},  {62, 163},  {122, 112}, {120, 113}, {99, 114},  {118, 115}, {96, 116},  {97, 117},
    {98, 118},  {100, 119}, {101, 120}, {109, 121}, {103, 122}, {111, 123}, {105, 124}, {107, 125}, {113, 126},
    {106, 127}, {64, 128},  {79, 129},  {80, 130},  {90, 131},
};
static_assert(sizeof(keyMacToWinTable) / sizeof(keyMacToWinTable[0]) == 41);

const PObjExt::CEnumConvertor<int, int> keyMacToWin(keyMacToWinTable,
                                                    sizeof(keyMacToWinTable) / sizeof(keyMacToWinTable[0]));

// The keys of a PC keyboard that the table above reads as a Mac keyboard's: the key above Return
// (code 51) is Backspace and deletes backwards, as Delete (117) deletes forwards; Home (115) and
// End (119) go to the line's start and end (with Ctrl to the text's). These come first.
const PObjExt::CEnumConversionPair<int, int> pcKeysTable[] = {{51, 8}, {115, 36}, {119, 35}};

const PObjExt::CEnumConvertor<int, int> pcKeys(pcKeysTable, sizeof(pcKeysTable) / sizeof(pcKeysTable[0]));

}  // namespace

// --- key state ----------------------------------------------------------------------------------------

short GetKeyState(int virtualKey)
{
    const uint64_t flags = WEMU::GetCurrentFlags();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT:
        down = flags & NSShiftKeyMask;
        break;
    case VK_CONTROL:
        down = flags & NSControlKeyMask;
        break;
    case VK_MENU:
        down = flags & NSAlternateKeyMask;
        break;
    case VK_RWIN:
        down = flags & NSCommandKeyMask;
        break;
    case VK_SPACE:
        down = WEMU::GetCurrentKey() == SpaceKey;
        break;
    default:
        break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

namespace WEMU {

void SetCurrentKey(uint16_t keyCode)
{
    currentKey = keyCode;
}

uint16_t GetCurrentKey()
{
    return currentKey;
}

void SetCurrentFlags(uint64_t flags)
{
    currentFlags = flags;
}

uint64_t GetCurrentFlags()
{
    return currentFlags;
}

const PObjExt::CEnumConvertor<int, int>& keyMacToWinConvertor()
{
    return keyMacToWin;
}

// --- translation ------------------------------------------------------------------------------------

void CWindow::ProcessEvent(NSEvent* event, bool hoverReplayAllowed)
{
    replaySuppressed = !hoverReplayAllowed;
    if (!event)
        return;
    DrawingGuard([&] { translate(event); });
}

void CWindow::translate(NSEvent* given)
{
    NSRef<NSEvent> event = NSRef<NSEvent>::retain(given);
    if (given->type() == NSFlagsChanged) {
        // A modifier change repeats the last move or drag with the new flags.
        if (!lastEvent || (lastEvent->type() != NSMouseMoved && lastEvent->type() != NSLeftMouseDragged))
            return;
        event = lastEvent;
    } else {
        lastEvent = event;
    }
    const NSPoint inView = view ? view->convertPointFromView(event->locationInWindow(), nullptr) : NSZeroPoint;
    const PObj::CPoint point = TruncatedPoint(inView);
    UINT flags = getWinFlags(given);
    switch (event->type()) {
    case NSLeftMouseDown: {
        postedEvent = nullptr;
        const PObj::CPoint visible = TruncatedPoint(GetCGVisibleRect().origin);
        dragAnchor = TruncatedPoint(event->locationInWindow());
        dragAnchor.Offset(visible.x, -visible.y);
        OnLButtonDown(flags | MK_LBUTTON, point);
        break;
    }
    case NSLeftMouseUp:
        OnLButtonUp(flags, point);
        if (event->clickCount() == 2)
            OnLButtonDblClk(flags, point);
        break;
    case NSRightMouseDown:
        OnRButtonDown(flags | MK_RBUTTON, point);
        break;
    case NSRightMouseUp:
        OnRButtonUp(flags, point);
        break;
    case NSLeftMouseDragged:
        flags |= MK_LBUTTON;
        [[fallthrough]];
    case NSMouseMoved:
        if (mouseInside || GetCapture() == Handle())
            OnMouseMove(flags, point);
        break;
    case NSMouseEntered:
        OnMouseEnter();
        break;
    case NSMouseExited:
        OnMouseLeave();
        break;
    case NSKeyDown: {
        processKeyCode(event);
        OnKeyDown(lastKeyCode, repeatCount, flags);
        // Then what the key typed, one character at a time; the function keys' private-use codes
        // type nothing. With Ctrl held (a PC keyboard's Ctrl arrives as Command) a letter types its
        // control character and any other key nothing, as on a PC; with Option too (AltGr) the
        // character is typed.
        NSString* typed = nullptr;
        try {
            typed = event->characters();
        } catch (const NSException&) {
            typed = nullptr;
        }
        const NSUInteger modifiers = event->modifierFlags();
        const bool control = (modifiers & (NSCommandKeyMask | NSControlKeyMask)) != 0 && (modifiers & NSAlternateKeyMask) == 0;
        for (NSUInteger i = 0; typed && i < typed->length(); i++) {
            unichar c = typed->characterAtIndex(i);
            if (c >= 0xF700 && c <= 0xF8FF)
                continue;
            if (control) {
                if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
                    continue;
                c = static_cast<unichar>(c & 0x1F);
            }
            OnChar(c, static_cast<UINT>(std::max(1, repeatCount)), flags);
        }
        break;
    }
    case NSKeyUp:
        processKeyCode(event);
        OnKeyUp(lastKeyCode, repeatCount, flags);
        OnMouseMove(flags, point);
        break;
    case NSScrollWheel: {
        const CGFloat lines = std::floor(event->deltaY());
        lastWheelDelta = static_cast<int32_t>(lines);
        // Command and the wheel zoom as Control and the wheel do (Ctrl+wheel on a Linux keyboard).
        if (event->modifierFlags() & NSCommandKeyMask)
            flags |= MK_CONTROL;
        OnMouseWheel(flags, static_cast<short>(lines), point);
        lastWheelDelta = static_cast<int32_t>(event->deltaY());
        OnMouseMove(flags, point);
        break;
    }
    case NSEventTypeMagnify:
        OnMouseWheel(flags | MK_CONTROL, static_cast<short>(std::floor(event->magnification() / 10.0)), point);
        break;
    default:
        break;
    }
}

UINT CWindow::getWinFlags(NSEvent* event)
{
    const NSUInteger modifiers = event->modifierFlags();
    SetCurrentFlags(modifiers);
    return ((modifiers & NSShiftKeyMask) ? MK_SHIFT : 0) + ((modifiers & NSControlKeyMask) ? MK_CONTROL : 0);
}

void CWindow::processKeyCode(NSEvent* event)
{
    int code = 0;
    bool repeat = false;
    try {
        code = event->keyCode();
        repeat = event->isARepeat();
    } catch (const NSException&) {
        Log("Error processKeyCode can't work with non key Events:%s", event->description()->UTF8String());
        return;
    }
    if (pcKeys.CanConvert(code)) {
        code = pcKeys.Convert(code);
    } else if (keyMacToWin.CanConvert(code)) {
        code = keyMacToWin.Convert(code);
    } else {
        PObj::DebugTrace(L"Error processKeyCode can't work with non key Events:%i", code);
        lastKeyCode = 0;
        return;
    }
    // A fresh press counts 1; each auto-repeat of the same key adds 2.
    repeatCount = (repeat && code == lastKeyCode) ? repeatCount + 1 : 0;
    ++repeatCount;
    lastKeyCode = code;
}

void CWindow::PostEvent(NSEvent* event)
{
    const uint64_t state = NSEvent::currentModifierFlags() & NSDeviceIndependentModifierFlagsMask;
    if (event->type() == NSFlagsChanged && state == lastModifierState)
        return;
    lastModifierState = state;
    postedEvent = NSRef<NSEvent>::retain(event);
    if (view)
        view->display();  // the paint delivers the event after OnPaint
    postedEvent = nullptr;
}

void CWindow::OnMouseEnter()
{
    NSCursor::currentCursor()->push();
    mouseInside = true;
}

void CWindow::OnMouseLeave()
{
    NSCursor::pop();
    mouseInside = false;
}

void CWindow::PreprocessEvent(bool need)
{
    if (view)
        view->needPreprocessEvent(need);
}

void CWindow::addHandlingEvents()
{
    if (!view) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (eventMonitor)
        NSEvent::removeMonitor(eventMonitor);
    eventMonitor = NSEvent::addLocalMonitorForEventsMatchingMask(NSRightMouseDownMask, [this](NSEvent* event) {
        ProcessEvent(event, true);
        return event;
    });
}

void CWindow::removeHandlingEvents()
{
    if (!eventMonitor) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSEvent::removeMonitor(eventMonitor);
    eventMonitor = nullptr;
}

int CWindow::GetWheelScrollLines() const
{
    return std::abs(120 * lastWheelDelta);
}

}  // namespace WEMU

namespace {

// Periodic events while the mouse button is down in a view on a display (headless, the loop ends
// once no event can come any more); a loop inside another one's drag (which already has them)
// leaves them to it.
class CPeriodicEvents {
public:
    CPeriodicEvents()
    {
        if (!NSCurrentDisplay())
            return;
        try {
            NSEvent::startPeriodicEventsAfterDelay(0.1, 0.05);
            started = true;
        } catch (const NSException&) {
        }
    }
    ~CPeriodicEvents()
    {
        if (started)
            NSEvent::stopPeriodicEvents();
    }
    CPeriodicEvents(const CPeriodicEvents&) = delete;
    CPeriodicEvents& operator=(const CPeriodicEvents&) = delete;

private:
    bool started = false;
};

}  // namespace

// --- the view's event methods ---------------------------------------------------------------------------

void CView::mouseDown(NSEvent* down)
{
    WEMU::CWindow* w = userData();
    if (!w)
        return;
    const NSRef<CView> hold = NSRef<CView>::retain(this);
    // The press itself is part of the tracking: a paint while the window handles it (a click that
    // changes the selection paints more than once) replays no hover move, whose missing button
    // would end the press before its drag began.
    const bool left = down->type() == NSLeftMouseDown;
    if (left)
        w->DeprecatedAnimate(true);
    w->ProcessEvent(down, false);
    NSPoint panStart = down->locationInWindow();
    if (!left)
        return;
    const CPeriodicEvents ticks;
    NSRef<NSEvent> current = NSRef<NSEvent>::retain(down);
    NSRef<NSEvent> lastMouse = current;
    while (current->type() != NSLeftMouseUp) {
        NSWindow* cocoaWindow = window();
        NSRef<NSEvent> next = cocoaWindow ? cocoaWindow->nextEventMatchingMask(TrackingMask | NSPeriodicMask) : nullptr;
        w = userData();
        if (!next || !w)
            break;  // nothing could bring the release any more
        if (next->type() == NSPeriodic) {
            // The mouse held still at or past the edge: the view scrolls on, and the drag follows
            // the image under the mouse.
            if (!noAutoScroll && lastMouse->type() == NSLeftMouseDragged && WEMU::GetCurrentKey() != SpaceKey &&
                autoscroll(lastMouse)) {
                w->PostEvent(lastMouse);
                if (NSGraphicsContext* graphics = NSGraphicsContext::currentContext())
                    graphics->flushGraphics();
            }
            continue;
        }
        current = next;
        if (current->type() != NSFlagsChanged)
            lastMouse = current;
        // The events taken here bypass the application's dispatch: the held keys follow them.
        NSEvent::setCurrentModifierFlags(current->modifierFlags());
        const NSPoint location = current->locationInWindow();
        if (WEMU::GetCurrentKey() == SpaceKey) {
            // Space held: the view pans with the hand instead.
            const NSRect visible = visibleRect();
            scrollPoint(NSMakePoint(visible.origin.x + panStart.x - location.x,
                                    visible.origin.y - (panStart.y - location.y)));
            panStart = location;
        } else {
            w->PostEvent(current);
        }
        if (!noAutoScroll && current->type() != NSFlagsChanged)
            autoscroll(current);
        mouseInMyRect(current);
        if (NSGraphicsContext* graphics = NSGraphicsContext::currentContext())
            graphics->flushGraphics();
    }
    if (w)
        w->DeprecatedAnimate(false);
    if (current->type() == NSLeftMouseUp)
        mouseUp(current);
    display();
}

// The window that takes the view's mouse events: the one holding the capture, if any.
static WEMU::CWindow* mouseTarget(CView* view)
{
    if (HWND captured = GetCapture())
        return WEMU::CWindow::FromHandle(captured);
    return view->userData();
}

void CView::mouseUp(NSEvent* event)
{
    if (WEMU::CWindow* w = mouseTarget(this))
        w->ProcessEvent(event, true);
    NSView::mouseUp(event);
}

void CView::rightMouseDown(NSEvent* event)
{
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(event, true);
    NSView::rightMouseDown(event);
}

void CView::rightMouseUp(NSEvent* event)
{
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(event, true);
    NSView::rightMouseUp(event);
}

void CView::mouseMoved(NSEvent* event)
{
    // A window capturing the mouse from another view takes the move at once.
    WEMU::CWindow* w = mouseTarget(this);
    if (w != nullptr && w != userData())
        w->ProcessEvent(event, true);
    else if (w != nullptr)
        w->PostEvent(event);
    NSView::mouseMoved(event);
}

void CView::mouseEntered(NSEvent* event)
{
    if (WEMU::CWindow* w = userData())
        w->PostEvent(event);
    NSView::mouseEntered(event);
}

void CView::mouseExited(NSEvent* event)
{
    if (WEMU::CWindow* w = userData())
        w->PostEvent(event);
    NSView::mouseExited(event);
}

void CView::keyDown(NSEvent* event)
{
    const unsigned short code = event->keyCode();
    // F6 steps to the next pane (Shift+F6 back) wherever the keyboard is.
    if (code == F6Key) {
        NSView::keyDown(event);
        return;
    }
    if (code == TabKey) {
        WEMU::CWindow* w = userData();
        const bool control = (event->modifierFlags() & (NSControlKeyMask | NSCommandKeyMask)) != 0;
        const bool shift = (event->modifierFlags() & NSShiftKeyMask) != 0;
        if (!w || !(shift ? w->WantsBackTabKey() : w->WantsTabKey()) || control) {
            NSView::keyDown(event);  // on to the next view of the key-view loop
            return;
        }
        WEMU::SetCurrentKey(code);
        w->ProcessEvent(event, true);
        return;
    }
    WEMU::SetCurrentKey(code);
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(event, true);
    if (!keepFromSuper && canTranslateKey(code))
        NSView::keyDown(event);
}

void CView::keyUp(NSEvent* event)
{
    WEMU::SetCurrentKey(0);
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(event, true);
    if (!keepFromSuper || event->keyCode() == TabKey)
        NSView::keyUp(event);
}

void CView::flagsChanged(NSEvent* event)
{
    const NSUInteger flags = event->modifierFlags();
    // Only a newly pressed modifier counts; releases are dropped.
    if ((flags & ~modifiers) == 0)
        return;
    modifiers = flags;
    if (WEMU::CWindow* w = userData())
        w->PostEvent(event);
    if (!keepFromSuper)
        NSView::flagsChanged(event);
}

void CView::scrollWheel(NSEvent* event)
{
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(event, true);
    // Control (or Command) and the wheel zoom; they never scroll the enclosing scroll view.
    if (!(event->modifierFlags() & (NSControlKeyMask | NSCommandKeyMask)))
        NSView::scrollWheel(event);
}

void CView::magnifyWithEvent(NSEvent* event)
{
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(event, true);
    NSView::magnifyWithEvent(event);
}

bool CView::becomeFirstResponder()
{
    if (WEMU::CWindow* w = userData())
        DrawingGuard([&] { w->OnSetFocus(nullptr); });
    return true;
}

bool CView::resignFirstResponder()
{
    if (WEMU::CWindow* w = userData())
        DrawingGuard([&] { w->OnKillFocus(nullptr); });
    return true;
}

bool CView::canTranslateKey(unsigned short keyCode) const
{
    return keyCode == TabKey;
}

// --- hover tracking while not the first responder ---

void CView::needPreprocessEvent(bool need)
{
    const NSRef<CView> hold = NSRef<CView>::retain(this);
    if (preprocessMonitor) {
        NSObject* previous = preprocessMonitor;
        preprocessMonitor = nullptr;
        NSEvent::removeMonitor(previous);
    }
    if (need) {
        // The monitor holds the view until it is removed.
        NSRef<CView> self = hold;
        preprocessMonitor = NSEvent::addLocalMonitorForEventsMatchingMask(HoverMask, [self](NSEvent* event) {
            self->inPreprocessEvent(event);
            return event;
        });
    }
}

void CView::inPreprocessEvent(NSEvent* event)
{
    if (event->type() == NSMouseMoved)
        preprocessMoveEvent(event);
    if (mouseInView && !(window() && window()->firstResponder() == this))
        preprocessEvent(event);
}

void CView::preprocessMoveEvent(NSEvent* event)
{
    const bool changed = mouseInView ? tryExit(event) : tryEnter(event);
    if (!changed)
        return;
    NSRef<NSEvent> crossing = NSEvent::enterExitEventWithType(
        mouseInView ? NSMouseEntered : NSMouseExited, event->locationInWindow(), event->modifierFlags(),
        event->timestamp(), event->windowNumber(), NSGraphicsContext::currentContext(), event->eventNumber(),
        HoverTrackingNumber, nullptr);
    preprocessEvent(crossing);
}

bool CView::tryEnter(NSEvent* event)
{
    if (mouseInView || !tryCastEventToMyView(event))
        return false;
    setInView(true);
    return true;
}

bool CView::tryExit(NSEvent* event)
{
    if (!mouseInView || tryCastEventToMyView(event))
        return false;
    setInView(false);
    return true;
}

bool CView::tryCastEventToMyView(NSEvent* event)
{
    NSWindow* w = window();
    return w && w->contentView() && w->contentView()->hitTest(event->locationInWindow()) == this;
}

void CView::preprocessEvent(NSEvent* event)
{
    keepFromSuper = true;
    switch (event->type()) {
    case NSMouseMoved:
        mouseMoved(event);
        break;
    case NSMouseEntered:
        mouseEntered(event);
        break;
    case NSMouseExited:
        mouseExited(event);
        break;
    case NSFlagsChanged:
        flagsChanged(event);
        break;
    default:
        break;
    }
    keepFromSuper = false;
}

bool CView::mouseInMyRect(NSEvent* event)
{
    NSScrollView* scroll = enclosingScrollView();
    NSClipView* clip = scroll ? scroll->contentView() : nullptr;
    if (!clip)
        return false;
    return NSPointInRect(clip->convertPointFromView(event->locationInWindow(), nullptr), clip->frame());
}

NSRef<NSEvent> CView::getMouseMovedEvent()
{
    NSWindow* w = window();
    const NSPoint location = w ? w->mouseLocationOutsideOfEventStream() : NSEvent::mouseLocation();
    return NSEvent::mouseEventWithType(NSMouseMoved, location, NSEvent::currentModifierFlags(), NSCurrentClock().now(),
                                       w ? w->windowNumber() : 0, NSGraphicsContext::currentContext(), 0, 0, 0);
}

void CView::sendMouseMovedEventToCWindow()
{
    if (WEMU::CWindow* w = userData())
        w->ProcessEvent(getMouseMovedEvent(), false);
}
