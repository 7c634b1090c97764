// Drag destinations: views that take drops of registered pasteboard types, and the window that
// finds the destination under a drag; drag sources: views that drag a pasteboard's contents out.
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSWindow.h"

// Runs drags in both directions and the cursor rectangles of views. For an incoming drag the
// window finds the view under the pointer, remembers it in dragDestination between calls and sends
// it entered, updated, exited or the drop sequence as that view changes. For an outgoing one a
// view hands its pasteboard to the display and then posts the mouse release. Cursor rectangles are
// kept per view and rebuilt when updateCursorAt finds them marked invalid.
NS_IMPLEMENT_CLASS(NSDraggingInfo, NSObject)

NSDraggingInfo::NSDraggingInfo(NSPasteboard* pasteboard, NSWindow* window, NSPoint location, NSDragOperation sourceMask)
    : pasteboard(pasteboard), window(window), location(location), sourceMask(sourceMask)
{
    if (pasteboard)
        pasteboard->retain();
}

NSDraggingInfo::~NSDraggingInfo()
{
    if (pasteboard)
        pasteboard->release();
}

void NSView::registerForDraggedTypes(const NSArray* types)
{
    // Adds to what is registered already, comparing by content, so registering a type twice keeps
    // one entry. Null arrays and objects that are no strings add nothing.
    for (NSUInteger i = 0; types && i < types->count(); ++i)
        if (auto* type = dynamic_cast<NSString*>(types->objectAtIndex(i))) {
            bool known = false;
            for (const NSRef<NSString>& held : draggedTypes)
                known = known || held->isEqualToString(type);
            if (!known)
                draggedTypes.push_back(NSString::stringWithString(type));
        }
}

void NSView::unregisterDraggedTypes()
{
    draggedTypes.clear();
}

NSRef<NSArray> NSView::registeredDraggedTypes() const
{
    NSRef<NSMutableArray> all = NSMutableArray::array();
    for (const NSRef<NSString>& type : draggedTypes)
        all->addObject(type.get());
    return all;
}

namespace {

// The deepest view at the location (base coordinates) that registered a type the pasteboard holds.
NSView* Destination(NSView* content, NSDraggingInfo* info)
{
    NSPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    if (!content || !pasteboard)
        return nullptr;
    NSRef<NSArray> held = pasteboard->types();
    // The walk starts at the view hit and goes up through its superviews: with an unregistered
    // label inside a registered box, the box is found.
    for (NSView* view = content->hitTest(info->draggingLocation()); view; view = view->superview()) {
        NSRef<NSArray> wanted = view->registeredDraggedTypes();
        for (NSUInteger i = 0; i < wanted->count(); ++i)
            if (held->containsObject(wanted->objectAtIndex(i)))
                return view;
    }
    return nullptr;
}

}  // namespace

NSDragOperation NSWindow::dragMoved(NSDraggingInfo* info)
{
    // The reference keeps the view alive through the calls below, which may take it out of the
    // window.
    NSRef<NSView> destination = NSRef<NSView>::retain(Destination(content.get(), info));
    if (destination != dragDestination) {
        // The old view hears of its exit before the new one is entered. The member is cleared
        // first, so a call back into the window from draggingExited does not send the exit again.
        if (NSRef<NSView> left = dragDestination) {
            dragDestination = nullptr;
            left->draggingExited(info);
        }
        dragDestination = destination;
        dragOperation = destination ? destination->draggingEntered(info) : NSDragOperationNone;
    } else if (destination) {
        dragOperation = destination->draggingUpdated(info);
    }
    return dragOperation;
}

void NSWindow::dragExited(NSDraggingInfo* info)
{
    NSRef<NSView> left = dragDestination;
    dragDestination = nullptr;
    dragOperation = NSDragOperationNone;
    if (left)
        left->draggingExited(info);
}

bool NSWindow::dragDropped(NSDraggingInfo* info)
{
    // One more move settles the destination at the point of the drop, so a view not yet entered
    // gets draggingEntered before it is asked to take anything.
    const NSDragOperation operation = dragMoved(info);
    NSRef<NSView> destination = dragDestination;
    dragDestination = nullptr;
    dragOperation = NSDragOperationNone;
    if (!destination)
        return false;
    if (operation == NSDragOperationNone) {
        destination->draggingExited(info);  // a drop nobody takes ends as a drag that left
        return false;
    }
    // A refusal in either step ends the drop without draggingExited; concludeDragOperation follows
    // only when both agree.
    if (!destination->prepareForDragOperation(info) || !destination->performDragOperation(info))
        return false;
    destination->concludeDragOperation(info);
    return true;
}

// --- drag sources --------------------------------------------------------------------------------

namespace {

std::function<NSDragOperation(NSView*, NSPasteboard*, NSDragOperation)>& DragRunner()
{
    static std::function<NSDragOperation(NSView*, NSPasteboard*, NSDragOperation)> runner;
    return runner;
}

// What the pasteboard holds, as the display takes it (text as UTF-8).
NSDisplayBackend::PasteboardItems ItemsOf(NSPasteboard* pasteboard)
{
    NSDisplayBackend::PasteboardItems items;
    NSRef<NSArray> types = pasteboard->types();
    for (NSUInteger i = 0; i < types->count(); ++i)
        if (auto* type = dynamic_cast<NSString*>(types->objectAtIndex(i)))
            if (NSRef<NSData> data = pasteboard->dataForType(type))
                items.emplace_back(type->utf8(), data->byteVector());
    return items;
}

}  // namespace

void NSSetDragRunnerForTesting(std::function<NSDragOperation(NSView*, NSPasteboard*, NSDragOperation)> runner)
{
    DragRunner() = std::move(runner);
}

NSDragOperation NSView::dragPasteboard(NSPasteboard* pasteboard, NSPoint point, NSDragOperation mask)
{
    if (!pasteboard || mask == NSDragOperationNone)
        return NSDragOperationNone;
    const NSRef<NSView> hold = NSRef<NSView>::retain(this);
    // Comes before the look at window and display, so a runner set for tests needs neither.
    if (DragRunner())
        return DragRunner()(this, pasteboard, mask);
    NSWindow* shown = window();
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display || !shown)
        return NSDragOperationNone;
    const NSPoint base = convertPointToView(point, nullptr);
    // The mask is applied to the answer, so the caller sees no operation it did not allow: with a
    // mask of 1, an answer of 16 becomes 0.
    const NSDragOperation done = display->runDrag(shown, ItemsOf(pasteboard), mask, base) & mask;
    // The drag took the button's release: the window hears it, so that a tracking loop ends.
    NSRef<NSEvent> up = NSEvent::mouseEventWithType(NSLeftMouseUp, base, 0, 0, shown->windowNumber(), nullptr, 0, 1, 0);
    NSApp->postEvent(up.get(), false);
    return done;
}

// --- cursor rectangles ---------------------------------------------------------------------------

void NSView::addCursorRect(NSRect rect, NSCursor* cursor)
{
    if (cursor && !CGRectIsEmpty(rect))
        cursorRectList.push_back(CursorRect{rect, NSRef<NSCursor>::retain(cursor)});
}

void NSView::removeCursorRect(NSRect rect, NSCursor* cursor)
{
    std::erase_if(cursorRectList, [&](const CursorRect& each) {
        return each.cursor.get() == cursor && CGRectEqualToRect(each.rect, rect);
    });
}

void NSView::discardCursorRects()
{
    cursorRectList.clear();
}

namespace {

void ResetCursorRects(NSView* view, bool discardOnly)
{
    // Emptied before resetCursorRects, which adds to the list. Below a hidden view the lists are
    // only emptied, so nothing hidden keeps a rectangle.
    view->discardCursorRects();
    if (!discardOnly && !view->isHidden())
        view->resetCursorRects();
    for (const NSRef<NSView>& child : view->subviews())
        ResetCursorRects(child.get(), discardOnly || view->isHidden());
}

// The cursor of the last rectangle (deepest, latest added) holding the location, or null.
NSCursor* CursorAt(NSView* view, NSPoint location)
{
    if (view->isHidden())
        return nullptr;
    NSCursor* found = nullptr;
    const NSRect visible = view->visibleRect();
    // Later finds replace earlier ones, and children come after their parent: where a child's
    // rectangle lies over the parent's, the child's cursor wins. Rectangles are cut to the visible
    // part and compared in base coordinates.
    for (const NSView::CursorRect& each : view->cursorRects()) {
        const NSRect shown = view->convertRectToView(CGRectIntersection(each.rect, visible), nullptr);
        if (!CGRectIsEmpty(shown) && CGRectContainsPoint(shown, location))
            found = each.cursor.get();
    }
    for (const NSRef<NSView>& child : view->subviews())
        if (NSCursor* inner = CursorAt(child.get(), location))
            found = inner;
    return found;
}

}  // namespace

void NSWindow::invalidateCursorRectsForView(NSView*)
{
    cursorRectsValid = false;
}

void NSWindow::discardCursorRects()
{
    if (content)
        ResetCursorRects(content.get(), true);
    cursorRectsValid = false;
}

NSCursor* NSWindow::updateCursorAt(NSPoint location)
{
    if (!content || !cursorRectsEnabled)
        return nullptr;
    if (!cursorRectsValid) {
        // Set before the rebuilding, so that an invalidation made by a view's resetCursorRects
        // survives and leads to another one at the next call.
        cursorRectsValid = true;
        ResetCursorRects(content.get(), false);
    }
    NSRef<NSCursor> inside = NSRef<NSCursor>::retain(CursorAt(content.get(), location));
    // A cursor is set only when it changes, and the arrow once on leaving the last rectangle;
    // elsewhere the cursor is left alone.
    if (inside && inside != rectCursor)
        inside->set();
    else if (!inside && rectCursor)
        NSCursor::arrowCursor()->set();
    rectCursor = inside;
    return inside.get();
}
