// Two block views of one page, side by side on a real X server: a drag with the real pointer draws a
// text block, a click selects a block in both views, and the screen shows what the views draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "WindowOnScreen.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUITestImages.h"
#include "ReadPage.h"
#include "Toolset/Interfaces/UndoImpl.h"

using namespace DisplayTesting;
using PObj::CPoint;
using PObj::CRect;

namespace {

constexpr int Left = 120, Top = 80, Width = 640, Height = 340, Half = 320;

class BlockDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DisplayConnected());
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        page->GetImage()->ReplaceImage(PelmUITesting::BlankImage(300, 300, 72));
        layout = page->GetLayout();
        undo = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(undo);
        A = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Text, CRect(20, 20, 120, 80));
        B = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Picture, CRect(150, 100, 250, 200));
        Show(page);
    }
    // The window of two block views over the page, on one sync object.
    void Show(IBatchPage* shown, bool wholePage = false)
    {
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
        PObj::CPtr<ILayout> pageLayout = shown->GetLayout();
        window = MakeWindowAt(Left, Top, Width, Height, "Blocks");
        for (int i = 0; i < 2; i++) {
            scroll[i] = NSMake<NSScrollView>(NSMakeRect(Half * i, 0, Half, Height));
            window->contentView()->addSubview(scroll[i]);
            view[i] = std::make_unique<CBoxImageView>();
            scroll[i]->setDocumentView(view[i]->GetNSView());
            view[i]->SetImageDocument(shown->GetImage());
            view[i]->SetBoxImageViewSync(sync);
            view[i]->SetLayout(pageLayout, new CBoxPresentations(view[i].get(), pageLayout));
            view[i]->SetToolsSet(0x4012);
            // Zoomed before the window shows: the clip view does not paint where a shrunk page was.
            if (wholePage)
                view[i]->ZoomRect(view[i]->GetImageRect());
        }
        view[0]->SelectDefaultTool();
        window->makeKeyAndOrderFront();
        Pump(1.2);
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; i++) {
            if (view[i])
                view[i]->ReleaseLayout();
            view[i].reset();
        }
        PutAway(window.get());
        if (page) {
            PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
            batch->GetPages()->UnlockPage(page);
        }
    }
    // The screen pixel (from the top left) of an image point of a view.
    std::pair<std::string, std::string> OnScreen(int i, CPoint image) const
    {
        view[i]->ImageToClient(image);
        return OnScreenClient(i, image);
    }
    // The screen pixel (from the top left) of a client point of a view.
    std::pair<std::string, std::string> OnScreenClient(int i, CPoint client) const
    {
        return ScreenPointOf(window.get(), view[i]->GetNSView(), NSMakePoint(client.x, client.y));
    }
    std::string Active(int i) const
    {
        PObj::CArray<IBlock*> blocks;
        view[i]->GetSelectedBlocks(blocks);
        std::string s;
        for (int k = 0; k < blocks.Size(); k++)
            s += blocks[k] == A ? "A" : blocks[k] == B ? "B" : "N";
        return s;
    }
    // The screen equals a fresh headless render of the window: no trace of the drag's feedback is
    // left, and both views were repainted where their blocks changed. With documentsOnly, only the
    // views' pages are compared: the clip views do not paint around a page smaller than they are, so
    // what shows there is whatever the window held before.
    void ExpectScreenShowsTheWindow(const char* name, int tolerance = 4, bool documentsOnly = false)
    {
        std::vector<CRect> areas;
        if (documentsOnly)
            for (int i = 0; i < 2; i++)
                areas.push_back(ShownPart(window.get(), view[i]->GetNSView()));
        ExpectScreenShowsWindow(window.get(), Left, Top, name, areas, tolerance);
    }

    NSAutoreleasePool pool;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<ILayout> layout;
    PObj::CPtr<IUndoStack> undo;
    IBlock *A = nullptr, *B = nullptr;
    PObj::CPtr<IBoxImageViewSync> sync;
    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll[2];
    std::unique_ptr<CBoxImageView> view[2];
};

TEST_F(BlockDisplay, ARealDragDrawsABlockAndARealClickSelectsInBothViews)
{
    ASSERT_EQ(view[1]->GetCurrentToolId(), 2) << "the text tool, shared through the sync object";
    ExpectScreenShowsTheWindow("blocks-start.png");
    const int before = view[0]->Presentations().Size();

    // Press, drag and release with the real pointer over empty image of the left view.
    const auto from = OnScreen(0, CPoint(40, 150));
    const auto middle = OnScreen(0, CPoint(80, 190));
    const auto to = OnScreen(0, CPoint(110, 230));
    Xdotool({"mousemove", from.first, from.second, "mousedown", "1", "mousemove", middle.first, middle.second,
             "mousemove", to.first, to.second, "mouseup", "1"});
    ASSERT_TRUE(PumpUntil([&] { return view[1]->Presentations().Size() == before + 1; }, 5));
    CBoxPresentation* created = view[1]->Presentations().Item(before);
    EXPECT_EQ(created->GetBlockType(), Engine::BT_Text);
    EXPECT_EQ(created->BoxRegion().GetOuterRect(), CRect(40, 150, 110, 230));
    EXPECT_EQ(Active(0), "N");
    EXPECT_EQ(Active(1), "N");
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-drawn.png");

    // A click on A in the right view selects it in both.
    const auto a = OnScreen(1, CPoint(70, 50));
    Xdotool({"mousemove", a.first, a.second, "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return Active(0) == "A"; }, 5)) << Active(0);
    EXPECT_EQ(Active(1), "A");
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-selected.png");

    // Undo on the page's stack takes the drawn block away in both views and from the screen.
    undo->Undo();
    EXPECT_EQ(view[0]->Presentations().Size(), before);
    EXPECT_EQ(view[1]->Presentations().Size(), before);
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-undone.png");
}

TEST_F(BlockDisplay, ARealMoveOffsetsTheBlockByTheDragInBothViews)
{
    view[1]->SelectTool(5);
    ASSERT_EQ(view[0]->GetCurrentToolId(), 5);
    view[0]->SetSelection(A, nullptr);
    Pump(0.3);
    const auto from = OnScreen(1, CPoint(70, 50));
    const auto middle = OnScreen(1, CPoint(85, 60));
    const auto to = OnScreen(1, CPoint(100, 70));
    Xdotool({"mousemove", from.first, from.second, "mousedown", "1", "mousemove", middle.first, middle.second,
             "mousemove", to.first, to.second, "mouseup", "1"});
    ASSERT_TRUE(PumpUntil([&] { return view[0]->FindPresentation(A)->BoxRegion().GetOuterRect().left == 50; }, 5));
    CRegionRects rects;
    A->GetRegion(rects);
    ASSERT_EQ(rects.Size(), 1);
    EXPECT_EQ(CRect(rects[0]), CRect(50, 40, 150, 100));
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-moved.png");
    undo->Undo();
    A->GetRegion(rects);
    EXPECT_EQ(CRect(rects[0]), CRect(20, 20, 120, 80));
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-move-undone.png");

    // A deletion and its undo, with no pointer involved, reach the screen of both views.
    view[0]->SetSelection(B, nullptr);
    view[0]->DeleteSelectedBlocks();
    ASSERT_EQ(view[1]->FindPresentation(B), nullptr);
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-deleted.png");
    undo->Undo();
    ASSERT_NE(view[1]->FindPresentation(B), nullptr);
    Pump(0.5);
    ExpectScreenShowsTheWindow("blocks-restored.png");
}

// The page generated and read by the engine with Tesseract, in the two views, the whole page in sight.
class ReadPageDisplay : public BlockDisplay {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DisplayConnected());
        read = BlockViewTesting::ReadGeneratedPage();
        ASSERT_NE(read, nullptr) << "the page was not read";
        read->Edit();
        Show(read->Page(), true);
    }
    void TearDown() override
    {
        BlockDisplay::TearDown();
        if (read)
            read->EndEdit();
        read.reset();
    }
    std::unique_ptr<BlockViewTesting::CReadPage> read;
};

TEST_F(ReadPageDisplay, ABlockOfTheReadPageIsSelectedMovedAndRestoredWithTheRealPointer)
{
    CBoxPresentations& shown = view[0]->Presentations();
    ASSERT_GE(shown.Size(), 3) << "two columns, a table and a picture";
    for (int i = 0; i < shown.Size(); i++)
        EXPECT_TRUE(!shown.Item(i)->BoxRegion().IsEmpty() && shown.Item(i)->BoxRegion().IsValid()) << i;
    // The page picture is resampled at the zoom: a few levels apart between two renders.
    ExpectScreenShowsTheWindow("read-start.png", 10, true);

    // A real click on the picture block in the left view selects it in both.
    CBoxPresentation* target = nullptr;
    for (int i = 0; i < shown.Size(); i++)
        if (shown.Item(i)->GetBlock()->GetType() == Engine::BT_Picture)
            target = shown.Item(i);
    ASSERT_NE(target, nullptr) << "the page's picture is a block";
    IBlock* block = target->GetBlock();
    const CRect outer = target->BoxRegion().GetOuterRect();
    const CPoint centre((outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2);
    ASSERT_EQ(view[0]->FindBestPresentation(centre), target);
    view[0]->SelectTool(5);
    const auto at = OnScreen(0, centre);
    Xdotool({"mousemove", at.first, at.second, "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return sync->IsActiveBlock(block); }, 5));
    EXPECT_TRUE(view[1]->FindPresentation(block)->IsActive());

    // A real press, drag and release in the right view moves it by the drag in image pixels.
    CRegionRects original;
    block->GetRegion(original);
    CPoint from(centre), to(centre);
    view[1]->ImageToClient(from);
    to = CPoint(from.x - 12, from.y - 9);
    CPoint a(from), b(to);
    view[1]->ClientToImage(a);
    view[1]->ClientToImage(b);
    const auto start = OnScreenClient(1, from);
    const auto middle = OnScreenClient(1, CPoint(from.x - 6, from.y - 4));
    const auto finish = OnScreenClient(1, to);
    Xdotool({"mousemove", start.first, start.second, "mousedown", "1", "mousemove", middle.first, middle.second,
             "mousemove", finish.first, finish.second, "mouseup", "1"});
    CRegionRects moved;
    ASSERT_TRUE(PumpUntil([&] {
        block->GetRegion(moved);
        return moved.Size() == original.Size() && moved.Size() > 0 && !(CRect(moved[0]) == CRect(original[0]));
    }, 5));
    for (int i = 0; i < moved.Size(); i++) {
        CRect expected(original[i]);
        expected.OffsetRect(b.x - a.x, b.y - a.y);
        EXPECT_EQ(CRect(moved[i]), expected) << i;
    }
    EXPECT_EQ(view[0]->FindPresentation(block)->BoxRegion().GetOuterRect(),
              view[1]->FindPresentation(block)->BoxRegion().GetOuterRect());
    Pump(0.8);
    ExpectScreenShowsTheWindow("read-moved.png", 10, true);

    // Undo on the page's stack puts it back, on the screen too.
    PObj::CheckCast<IUndoable>(read->Page())->GetUndoStack()->Undo();
    CRegionRects restored;
    block->GetRegion(restored);
    ASSERT_EQ(restored.Size(), original.Size());
    for (int i = 0; i < restored.Size(); i++)
        EXPECT_EQ(CRect(restored[i]), CRect(original[i]));
    Pump(0.8);
    ExpectScreenShowsTheWindow("read-restored.png", 10, true);
}

}  // namespace
