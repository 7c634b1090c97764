// A page with a ruled table, generated and read by the engine with Tesseract, shown by a block view:
// a real press, drag and release on an inner line of the read table moves the engine's line, a click
// with the add tool adds one, and undo on the page's stack gives the grid back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Layout.h"
#include "PObj/Ptr.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/TablePresentation.h"
#include "ReadPage.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

std::vector<int> Lines(ITableSeparators* lines)
{
    std::vector<int> positions;
    for (int k = 0; k < lines->Count(); k++)
        positions.push_back(lines->Item(k)->GetPosition());
    return positions;
}

TEST(TableEndToEnd, ALineOfAReadTableIsMovedAddedAndRestoredWithRealEvents)
{
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    std::unique_ptr<BlockViewTesting::CReadPage> read = BlockViewTesting::ReadGeneratedPage();
    ASSERT_NE(read, nullptr) << "the page was not read";
    IBatchPage* page = read->Page();
    read->Batch()->GetPages()->LockPage(page);
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(PObj::CreateObject<IUndoStack>(L"UndoStack"));
    IUndoStack* undo = PObj::CheckCast<IUndoable>(page)->GetUndoStack();

    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 900, 700), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->orderFront();
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 900, 700));
    window->setContentView(scroll);
    auto view = std::make_unique<CBoxImageView>();
    scroll->setDocumentView(view->GetNSView());
    view->SetImageDocument(page->GetImage());
    PObj::CPtr<ILayout> layout = page->GetLayout();
    view->SetLayout(layout, new CBoxPresentations(view.get(), layout));
    view->SetToolsSet(0x10 | 0x100);
    view->SelectTool(5);
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.5));

    // The read table, shown by a table presentation, with at least one inner line.
    CTableBoxPresentation* shown = nullptr;
    for (int i = 0; i < view->Presentations().Size() && !shown; i++)
        shown = AsTable(view->Presentations().Item(i));
    ASSERT_NE(shown, nullptr) << "the engine found no table";
    ITableBlock* table = shown->GetTableBlock();
    const std::vector<int> columns = Lines(table->VSeparators());
    const std::vector<int> rows = Lines(table->HSeparators());
    ASSERT_GE(columns.size(), 3u) << "a ruled table of several columns";
    const CRect outer = shown->BoxRegion().GetOuterRect();
    view->ShowImageRect(outer);

    auto mouse = [&](NSEventType type, CPoint image) {
        view->ImageToClient(image);
        const NSPoint at = view->GetNSView()->convertPointToView(NSMakePoint(image.x, image.y), nullptr);
        return NSEvent::mouseEventWithType(type, at, 0, -1, window->windowNumber(), nullptr, 0, 1, 0);
    };
    // The press tracks the mouse: the drag and the release wait in the queue.
    const int line = 1;
    const int y = (rows[0] + rows[1]) / 2;
    const int target = (columns[line] + columns[line + 1]) / 2;
    ASSERT_GE(columns[line + 1] - target, 8) << "room to move the line";
    const CPoint from(columns[line], y), to(target, y);
    NSApp->sendEvent(mouse(NSMouseMoved, CPoint(from.x + 1, y)));
    NSApp->sendEvent(mouse(NSMouseMoved, from));
    NSApp->postEvent(mouse(NSLeftMouseDragged, CPoint((from.x + to.x) / 2, y)), false);
    NSApp->postEvent(mouse(NSLeftMouseDragged, to), false);
    NSApp->postEvent(mouse(NSLeftMouseUp, to), false);
    NSApp->sendEvent(mouse(NSLeftMouseDown, from));
    std::vector<int> moved = Lines(table->VSeparators());
    ASSERT_EQ(moved.size(), columns.size());
    CPoint landed(to);
    view->ImageToClient(landed);
    view->ClientToImage(landed);
    EXPECT_NEAR(moved[line], landed.x, 1) << "the engine's line follows the pointer";
    EXPECT_NE(moved[line], columns[line]);

    // The add tool: a click in the first cell adds a line there.
    view->SelectTool(9);
    const CPoint add((columns[0] + columns[1]) / 2, y);
    NSApp->sendEvent(mouse(NSMouseMoved, CPoint(add.x + 1, y)));
    NSApp->sendEvent(mouse(NSMouseMoved, add));
    NSApp->sendEvent(mouse(NSLeftMouseDown, add));
    NSApp->sendEvent(mouse(NSLeftMouseUp, add));
    EXPECT_EQ(Lines(table->VSeparators()).size(), columns.size() + 1);

    // Undo, step by step, gives the read grid back.
    undo->Undo();
    EXPECT_EQ(Lines(table->VSeparators()), moved);
    undo->Undo();
    EXPECT_EQ(Lines(table->VSeparators()), columns);
    EXPECT_EQ(Lines(table->HSeparators()), rows);

    view->ReleaseLayout();
    view.reset();
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.2));
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(nullptr);
    read->Batch()->GetPages()->UnlockPage(page);
}

}  // namespace
