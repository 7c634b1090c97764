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
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverView.h"
#include "PelmUI/TablePresentation.h"
#include "Cocoa/NSString.h"
#include "Image/ImageLibrary.h"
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

// The page is read once for the suite.
class TableEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { read = BlockViewTesting::ReadGeneratedPage().release(); }
    static void TearDownTestSuite()
    {
        delete read;
        read = nullptr;
    }
    void SetUp() override { ASSERT_NE(read, nullptr) << "the page was not read"; }
    static BlockViewTesting::CReadPage* read;
};

BlockViewTesting::CReadPage* TableEndToEnd::read = nullptr;

TEST_F(TableEndToEnd, ALineOfAReadTableIsMovedAddedAndRestoredWithRealEvents)
{
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    IBatchPage* page = read->Page();
    IUndoStack* undo = read->Edit();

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
    read->EndEdit();
}

CTableBoxPresentation* TableOf(CBoxImageView* view)
{
    for (int i = 0; i < view->Presentations().Size(); i++)
        if (CTableBoxPresentation* t = AsTable(view->Presentations().Item(i)))
            return t;
    return nullptr;
}

// A main block view, an overview and a zoom view over the read page on one sync object, side by side
// in one window; then the image-editing view of the page.
TEST_F(TableEndToEnd, ThreeViewsShareTheTableAndDeleteAndUndoReachThemAll)
{
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    IBatchPage* page = read->Page();
    IUndoStack* undo = read->Edit();
    PObj::CPtr<IBoxImageViewSync> sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");

    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 960, 500), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->orderFront();
    NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 960, 500));
    window->setContentView(content);
    NSRef<NSScrollView> scroll[3];
    auto main = std::make_unique<CBoxImageView>();
    PObj::CPtr<IOverView> overviewObject = PObj::CreateObject<IOverView>(L"PelmUI.OverView");
    PObj::CPtr<IZoomView> zoomObject = PObj::CreateObject<IZoomView>(L"PelmUI.ZoomView");
    COverView* overview = dynamic_cast<COverView*>(overviewObject.Ptr());
    CZoomView* zoom = dynamic_cast<CZoomView*>(zoomObject.Ptr());
    ASSERT_TRUE(overview && zoom);
    CBoxImageView* views[3] = {main.get(), overview, zoom};
    for (int i = 0; i < 3; i++) {
        scroll[i] = NSMake<NSScrollView>(NSMakeRect(320 * i, 0, 320, 500));
        content->addSubview(scroll[i]);
        scroll[i]->setDocumentView(views[i]->GetNSView());
    }
    // The main view as the first part's views are attached; the page views attach themselves.
    main->SetImageDocument(page->GetImage());
    main->SetBoxImageViewSync(sync);
    PObj::CPtr<ILayout> layout = page->GetLayout();
    main->SetLayout(layout, new CBoxPresentations(main.get(), layout));
    // The views of one page carry the same tools (rows not built in this library report an error).
    try {
        main->SetToolsSet(OverViewToolsMask);
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    overview->SetPageLayout(page, sync);
    zoom->SetPageLayout(page, sync);
    overview->SelectTool(5);
    overview->ZoomRect(overview->GetImageRect());
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.5));

    CTableBoxPresentation* shown = TableOf(overview);
    ASSERT_NE(shown, nullptr) << "the engine found no table";
    IBlock* table = shown->GetBlock();
    ASSERT_GE(shown->NumberOfVertLines(), 3);
    // A real click in the second cell of the first row in the overview.
    CPoint cell((shown->GetIndepVertLine(1) + shown->GetIndepVertLine(2)) / 2,
                (shown->GetIndepHorizLine(0) + shown->GetIndepHorizLine(1)) / 2);
    overview->ImageToClient(cell);
    auto mouse = [&](NSEventType type, const CPoint& client) {
        const NSPoint at = overview->GetNSView()->convertPointToView(NSMakePoint(client.x, client.y), nullptr);
        return NSEvent::mouseEventWithType(type, at, 0, -1, window->windowNumber(), nullptr, 0, 1, 0);
    };
    NSApp->sendEvent(mouse(NSMouseMoved, CPoint(cell.x + 1, cell.y)));
    NSApp->sendEvent(mouse(NSMouseMoved, cell));
    NSApp->sendEvent(mouse(NSLeftMouseDown, cell));
    NSApp->sendEvent(mouse(NSLeftMouseUp, cell));
    EXPECT_TRUE(sync->IsActiveBlock(table));
    for (CBoxImageView* view : views) {
        CTableBoxPresentation* t = TableOf(view);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsActive());
        EXPECT_EQ(t->GetSelectionRect(), CRect(1, 0, 2, 1)) << "one selection, shown by every view";
    }
    // Delete in the overview: the block leaves the layout and every view; undo brings it back.
    window->makeFirstResponder(overview->GetNSView());
    NSRef<NSString> none = NSString::stringWithUTF8String("");
    const NSPoint at = overview->GetNSView()->convertPointToView(NSMakePoint(cell.x, cell.y), nullptr);
    NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, at, 0, 0, window->windowNumber(), nullptr, none, none, false, 117));
    for (CBoxImageView* view : views)
        EXPECT_EQ(view->FindPresentation(table), nullptr);
    CBlocksArray left;
    layout->GetBlock()->CollectBlocks(Engine::BS_Shown, left);
    EXPECT_LT(left.Find(table), 0) << "gone from the layout";
    undo->Undo();
    for (CBoxImageView* view : views)
        EXPECT_NE(view->FindPresentation(table), nullptr);

    // The image-editing view of the page: a real erase drag paints the area, undo restores it.
    main->ReleaseLayout();
    overview->ReleasePageLayout();
    zoom->ReleasePageLayout();
    PObj::CPtr<IModifyImageView> modifyObject = PObj::CreateObject<IModifyImageView>(L"ModifyImageView");
    CModifyImageView* modify = dynamic_cast<CModifyImageView*>(modifyObject.Ptr());
    scroll[0]->setDocumentView(modify->GetNSView());
    modify->SetImageDocument(page->GetImage());
    modify->SelectModifyTool(MIT_Erase);
    modify->ZoomRect(modify->GetImageRect());
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.5));
    const PObj::CPtr<const Image::IImage> before = page->GetImage()->GetImage();
    // Over the first text block: its words are painted over.
    const CRect area = BlockViewTesting::FirstTextArea(layout);
    ASSERT_FALSE(area.IsRectEmpty());
    CPoint from(area.TopLeft()), to(area.BottomRight());
    modify->ImageToClient(from);
    modify->ImageToClient(to);
    auto press = [&](NSEventType type, const CPoint& client) {
        const NSPoint p = modify->GetNSView()->convertPointToView(NSMakePoint(client.x, client.y), nullptr);
        return NSEvent::mouseEventWithType(type, p, 0, -1, window->windowNumber(), nullptr, 0, 1, 0);
    };
    NSApp->sendEvent(press(NSMouseMoved, CPoint(from.x + 1, from.y)));
    NSApp->sendEvent(press(NSMouseMoved, from));
    NSApp->postEvent(press(NSLeftMouseDragged, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)), false);
    NSApp->postEvent(press(NSLeftMouseDragged, to), false);
    NSApp->postEvent(press(NSLeftMouseUp, to), false);
    NSApp->sendEvent(press(NSLeftMouseDown, from));
    EXPECT_NE(page->GetImage()->GetImage().Ptr(), before.Ptr()) << "the erase changed the image";
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_EQ(page->GetImage()->GetImage().Ptr(), before.Ptr()) << "undo gives the image back";

    modify->SetImageDocument(nullptr);
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.2));
    read->EndEdit();
}

}  // namespace
