// Cursors and the cursor stack.
#include <mutex>
#include <vector>

#include "Cocoa/NSCursor.h"
#include "Cocoa/NSDisplay.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(NSCursor, NSObject)

namespace {

struct CursorState {
    std::mutex mutex;
    std::vector<NSCursor*> stack;  // retained
    NSCursor* current = nullptr;   // retained
    int hidden = 0;
};

CursorState& State()
{
    static CursorState* state = [] {
        auto* made = new CursorState;  // lives as long as the process
        NSCursor* arrow = NSCursor::arrowCursor();
        made->stack.push_back(static_cast<NSCursor*>(arrow->retain()));
        made->current = static_cast<NSCursor*>(arrow->retain());
        return made;
    }();
    return *state;
}

void MakeCurrent(CursorState& state, NSCursor* cursor)
{
    cursor->retain();
    if (state.current)
        state.current->release();
    state.current = cursor;
}

}  // namespace

NSCursor::NSCursor(NSObject* image, NSPoint hotSpot) : cursorImage(NSRef<NSObject>::retain(image)), spot(hotSpot) {}

NSCursor* NSCursor::standard(const char* name)
{
    auto* cursor = new NSCursor;  // the standard cursors live as long as the process
    cursor->name = name;
    return cursor;
}

NSCursor* NSCursor::arrowCursor()
{
    static NSCursor* cursor = standard("arrowCursor");
    return cursor;
}

NSCursor* NSCursor::IBeamCursor()
{
    static NSCursor* cursor = standard("IBeamCursor");
    return cursor;
}

NSCursor* NSCursor::pointingHandCursor()
{
    static NSCursor* cursor = standard("pointingHandCursor");
    return cursor;
}

NSCursor* NSCursor::crosshairCursor()
{
    static NSCursor* cursor = standard("crosshairCursor");
    return cursor;
}

NSCursor* NSCursor::resizeLeftRightCursor()
{
    static NSCursor* cursor = standard("resizeLeftRightCursor");
    return cursor;
}

NSCursor* NSCursor::resizeUpDownCursor()
{
    static NSCursor* cursor = standard("resizeUpDownCursor");
    return cursor;
}

NSCursor* NSCursor::openHandCursor()
{
    static NSCursor* cursor = standard("openHandCursor");
    return cursor;
}

NSCursor* NSCursor::closedHandCursor()
{
    static NSCursor* cursor = standard("closedHandCursor");
    return cursor;
}

NSRef<NSString> NSCursor::description() const
{
    return *name ? NSStr(name) : NSObject::description();
}

// Shows the current cursor on the display, if one is connected (outside the state's lock).
static void ShowCurrent()
{
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display)
        return;
    NSRef<NSCursor> shown;
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.hidden == 0)
            shown = NSRef<NSCursor>::retain(state.current);
    }
    display->cursorChanged(shown.get());
}

NSCursor* NSCursor::currentCursor()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.current;
}

void NSCursor::set()
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        MakeCurrent(state, this);
    }
    ShowCurrent();
}

void NSCursor::push()
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        retain();
        state.stack.push_back(this);
        MakeCurrent(state, this);
    }
    ShowCurrent();
}

void NSCursor::pop()
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stack.size() <= 1)
            return;
        NSCursor* top = state.stack.back();
        state.stack.pop_back();
        MakeCurrent(state, state.stack.back());
        top->release();
    }
    ShowCurrent();
}

NSUInteger NSCursor::stackDepth()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.stack.size();
}

void NSCursor::hide()
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.hidden;
    }
    ShowCurrent();
}

void NSCursor::unhide()
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.hidden > 0)
            --state.hidden;
    }
    ShowCurrent();
}

bool NSCursor::isHidden()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.hidden > 0;
}
