// A page read by the engine, shown by two block views on one sync object side by side in one
// window: every block has a valid region, a click selects in both views, a move is one undo step on
// the page's stack, and what the window shows equals a fresh render of each state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Layout.h"
#include "PObj/Ptr.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "ReadPage.h"
#include "Wemu/Events.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

// A window of two block views over the page, on one sync object.
class CTwoViews {
public:
    CTwoViews(IBatchPage* page, IBoxImageViewSync* sync)
    {
        window = NSMake<NSWindow>(NSMakeRect(0, 0, 640, 460), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->orderFront();
        NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 640, 460));
        window->setContentView(content);
        PObj::CPtr<ILayout> layout = page->GetLayout();
        for (int i = 0; i < 2; i++) {
            scroll[i] = NSMake<NSScrollView>(NSMakeRect(320 * i, 0, 320, 460));
            content->addSubview(scroll[i]);
            view[i] = std::make_unique<CBoxImageView>();
            scroll[i]->setDocumentView(view[i]->GetNSView());
            view[i]->SetImageDocument(page->GetImage());
            view[i]->SetBoxImageViewSync(sync);
            view[i]->SetLayout(layout, new CBoxPresentations(view[i].get(), layout));
            view[i]->SetToolsSet(0x4000 | 0x10);
            // The whole page in sight.
            view[i]->ZoomRect(view[i]->GetImageRect());
        }
    }
    ~CTwoViews()
    {
        for (int i = 0; i < 2; i++) {
            view[i]->ReleaseLayout();
            view[i].reset();
        }
    }
    // What the window shows now; with full, the views are first drawn whole again.
    std::vector<unsigned char> Screenshot(bool full = false)
    {
        if (full)
            for (int i = 0; i < 2; i++)
                view[i]->Invalidate();
        window->display();
        CGContextRef context = window->backingContext();
        const auto* data = static_cast<const unsigned char*>(CGBitmapContextGetData(context));
        return std::vector<unsigned char>(data, data + CGBitmapContextGetBytesPerRow(context) * CGBitmapContextGetHeight(context));
    }
    NSPoint InWindow(int i, const CPoint& client) const
    {
        return view[i]->GetNSView()->convertPointToView(NSMakePoint(client.x, client.y), nullptr);
    }
    NSRef<NSEvent> Mouse(int i, NSEventType type, const CPoint& client) const
    {
        return NSEvent::mouseEventWithType(type, InWindow(i, client), 0, -1, window->windowNumber(), nullptr, 0, 1, 0);
    }

    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll[2];
    std::unique_ptr<CBoxImageView> view[2];
};

// The number of differing bytes of two screenshots of one size.
// The bytes that differ by more than 8 levels, within a rectangle of the window (pixels, rows from the top), when one is given.
size_t Differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                   const CRect& within = CRect(0, 0, 640, 460))
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (int y = std::max(0, static_cast<int>(within.top)); y < std::min(460, static_cast<int>(within.bottom)); y++)
        for (int x = std::max(0, static_cast<int>(within.left)); x < std::min(640, static_cast<int>(within.right)); x++)
            for (int k = 0; k < 4; k++) {
                const size_t i = static_cast<size_t>(y) * 640 * 4 + static_cast<size_t>(x) * 4 + k;
                // The page picture is made again at times: its resampling may differ by a level or two.
                count += std::abs(a[i] - b[i]) > 8;
            }
    return count;
}

class BlockViewEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { read = BlockViewTesting::ReadGeneratedPage().release(); }
    static void TearDownTestSuite()
    {
        delete read;
        read = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(read, nullptr) << "the page was not read";
        read->Batch()->GetPages()->LockPage(read->Page());
        auto* undoable = PObj::CheckCast<IUndoable>(read->Page());
        if (!undoable->GetUndoStack())
            undoable->AttachUndoStack(PObj::CreateObject<IUndoStack>(L"UndoStack"));
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
    }
    void TearDown() override
    {
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.2));
        if (read)
            read->Batch()->GetPages()->UnlockPage(read->Page());
    }

    // Lets the picture manager deliver the pictures at the views' zoom.
    void Settle() { NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.5)); }

    static BlockViewTesting::CReadPage* read;
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    PObj::CPtr<IBoxImageViewSync> sync;
};

BlockViewTesting::CReadPage* BlockViewEndToEnd::read = nullptr;

TEST_F(BlockViewEndToEnd, AReadPageIsSelectedMovedAndRestoredInBothViews)
{
    CTwoViews views(read->Page(), sync);
    Settle();
    CBoxPresentations& shown = views.view[0]->Presentations();
    ASSERT_GE(shown.Size(), 3) << "two columns, a table and a picture";
    for (int i = 0; i < shown.Size(); i++) {
        EXPECT_FALSE(shown.Item(i)->BoxRegion().IsEmpty()) << i;
        EXPECT_TRUE(shown.Item(i)->BoxRegion().IsValid()) << i;
    }
    const std::vector<unsigned char> before = views.Screenshot(true);

    // The picture block (not the one selected at attachment): a click in the left view selects it in both.
    CBoxPresentation* target = nullptr;
    for (int i = 0; i < shown.Size(); i++)
        if (shown.Item(i)->GetBlock()->GetType() == Engine::BT_Picture)
            target = shown.Item(i);
    ASSERT_NE(target, nullptr) << "the page's picture is a block";
    IBlock* block = target->GetBlock();
    const CRect outer = target->BoxRegion().GetOuterRect();
    CPoint inside((outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2);
    ASSERT_EQ(views.view[0]->FindBestPresentation(inside), target);
    views.view[0]->ImageToClient(inside);
    views.view[0]->SelectTool(5);
    EXPECT_EQ(views.view[1]->GetCurrentToolId(), 5);
    NSApp->sendEvent(views.Mouse(0, NSLeftMouseDown, inside));
    NSApp->sendEvent(views.Mouse(0, NSLeftMouseUp, inside));
    ASSERT_TRUE(sync->IsActiveBlock(block)) << inside.x << "," << inside.y << " visible "
                                            << views.view[0]->GetClientRect().right << "x"
                                            << views.view[0]->GetClientRect().bottom << " outer " << outer.left << ","
                                            << outer.top << " tool " << views.view[0]->GetCurrentToolId();
    EXPECT_TRUE(views.view[1]->FindPresentation(block)->IsActive());
    PObj::CArray<IBlock*> selected;
    views.view[1]->GetSelectedBlocks(selected);
    EXPECT_EQ(selected.Size(), 1);

    // A press, a drag and a release with the move tool in the right view.
    CRegionRects original;
    block->GetRegion(original);
    CPoint from((outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2);
    views.view[1]->ImageToClient(from);
    const CPoint to(from.x - 12, from.y - 9);
    NSApp->sendEvent(views.Mouse(1, NSMouseMoved, CPoint(from.x + 1, from.y)));
    NSApp->sendEvent(views.Mouse(1, NSMouseMoved, from));
    NSApp->postEvent(views.Mouse(1, NSLeftMouseDragged, CPoint(from.x - 6, from.y - 4)), false);
    NSApp->postEvent(views.Mouse(1, NSLeftMouseDragged, to), false);
    NSApp->postEvent(views.Mouse(1, NSLeftMouseUp, to), false);
    NSApp->sendEvent(views.Mouse(1, NSLeftMouseDown, from));
    CPoint a(from), b(to);
    views.view[1]->ClientToImage(a);
    views.view[1]->ClientToImage(b);
    CRegionRects moved;
    block->GetRegion(moved);
    ASSERT_EQ(moved.Size(), original.Size());
    for (int i = 0; i < moved.Size(); i++) {
        CRect expected(original[i]);
        expected.OffsetRect(b.x - a.x, b.y - a.y);
        EXPECT_EQ(moved[i], expected) << i;
    }
    EXPECT_NE(b.x - a.x, 0);
    EXPECT_EQ(views.view[0]->FindPresentation(block)->BoxRegion().GetOuterRect(),
              views.view[1]->FindPresentation(block)->BoxRegion().GetOuterRect());

    // What the window shows equals a fresh render of the state: no trace of the drag.
    Settle();
    // Where the block was and is now, in each view, as the window shows it after the drag.
    const std::vector<unsigned char> after = views.Screenshot();
    EXPECT_GT(Differences(after, before), 0u);
    CRect touched[2];
    for (int i = 0; i < 2; i++) {
        CRect area = outer;
        area |= views.view[i]->FindPresentation(block)->BoxRegion().GetOuterRect();
        views.view[i]->ImageToClient(area);
        area.InflateRect(8, 8);
        const NSPoint topLeft = views.InWindow(i, area.TopLeft());
        const NSPoint bottomRight = views.InWindow(i, area.BottomRight());
        touched[i] = CRect(static_cast<int>(topLeft.x), 460 - static_cast<int>(topLeft.y), static_cast<int>(bottomRight.x),
                           460 - static_cast<int>(bottomRight.y));
        touched[i].NormalizeRect();
    }
    CGBitmapContextWritePNG(views.window->backingContext(), (::testing::TempDir() + "block-views-moved.png").c_str());
    // The views drawn afresh: the blocks' presentations made again over the same picture.
    for (int i = 0; i < 2; i++) {
        views.view[i]->ReleaseLayout();
        PObj::CPtr<ILayout> layout = read->Page()->GetLayout();
        views.view[i]->SetLayout(layout, new CBoxPresentations(views.view[i].get(), layout));
    }
    PObj::CArray<const IBlock*> same;
    same.Add(block);
    views.view[0]->SetSelectedBlocks(same);
    const std::vector<unsigned char> fresh = views.Screenshot(true);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(Differences(fresh, after, touched[i]), 0u) << "no trace of the drag in view " << i;
    EXPECT_GT(Differences(fresh, before), 0u);

    // Undo on the page's stack restores the region and the picture.
    IUndoStack* stack = PObj::CheckCast<IUndoable>(read->Page())->GetUndoStack();
    ASSERT_NE(stack, nullptr);
    stack->Undo();
    CRegionRects restored;
    block->GetRegion(restored);
    ASSERT_EQ(restored.Size(), original.Size());
    for (int i = 0; i < restored.Size(); i++)
        EXPECT_EQ(restored[i], original[i]);
    PObj::CArray<const IBlock*> first;
    // The view's presentations of now: those 'shown' named went with the layout made again above.
    first.Add(views.view[0]->Presentations().Item(0)->GetBlock());
    views.view[0]->SetSelectedBlocks(first);
    const std::vector<unsigned char> undone = views.Screenshot(true);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(Differences(undone, before, touched[i]), 0u)
            << "the block back in place in view " << i;
}

}  // namespace
