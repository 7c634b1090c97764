// Two block views of one page, side by side on a real X server: a drag with the real pointer draws a
// text block, a click selects a block in both views, and the screen shows what the views draw.
#include <gtest/gtest.h>

#include <memory>

#include "DisplayTesting.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUITestImages.h"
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
        std::string reason;
        ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        page->GetImage()->ReplaceImage(PelmUITesting::BlankImage(300, 300, 72));
        layout = page->GetLayout();
        undo = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(undo);
        A = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Text, CRect(20, 20, 120, 80));
        B = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Picture, CRect(150, 100, 250, 200));
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");

        const NSRect screen = NSScreen::mainScreen()->frame();
        window = NSMake<NSWindow>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                  NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->setTitle(NSStr("Blocks"));
        NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, Width, Height));
        window->setContentView(content);
        for (int i = 0; i < 2; i++) {
            scroll[i] = NSMake<NSScrollView>(NSMakeRect(Half * i, 0, Half, Height));
            content->addSubview(scroll[i]);
            view[i] = std::make_unique<CBoxImageView>();
            scroll[i]->setDocumentView(view[i]->GetNSView());
            view[i]->SetImageDocument(page->GetImage());
            view[i]->SetBoxImageViewSync(sync);
            view[i]->SetLayout(layout, new CBoxPresentations(view[i].get(), layout));
            view[i]->SetToolsSet(0x4012);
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
        if (window)
            window->orderOut();
        NSApp->setMainWindow(nullptr);
        Pump(0.2);
        if (page) {
            PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
            batch->GetPages()->UnlockPage(page);
        }
    }
    // The screen pixel (from the top left) of an image point of a view.
    std::pair<std::string, std::string> OnScreen(int i, CPoint image) const
    {
        view[i]->ImageToClient(image);
        const NSPoint inWindow = view[i]->GetNSView()->convertPointToView(NSMakePoint(image.x, image.y), nullptr);
        const NSPoint point = window->convertPointToScreen(inWindow);
        const double scale = NSScreen::mainScreen()->backingScaleFactor();
        const double height = NSScreen::mainScreen()->frame().size.height;
        return {std::to_string(std::lround(point.x * scale)), std::to_string(std::lround((height - point.y) * scale))};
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
    // The screen equals a fresh headless render of the window (saved as PNG and read back): no
    // trace of the drag's feedback is left, and both views were repainted where their blocks changed.
    void ExpectScreenShowsTheWindow(const char* name)
    {
        const double scale = window->backingScaleFactor();
        CGContextRef port = MakeWhiteContext(Width * scale, Height * scale);
        CGContextScaleCTM(port, scale, scale);
        NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
        window->contentView()->displayRectIgnoringOpacity(window->contentView()->bounds(), context);
        const std::string png = ::testing::TempDir() + name;
        ASSERT_TRUE(CGBitmapContextWritePNG(port, png.c_str()));
        CGContextRelease(port);
        const Picture screen = CaptureScreen(), drawn = FromPNG(png);
        const Difference difference = Compare(screen, Left * scale, Top * scale, drawn, 4);
        EXPECT_EQ(difference.share, 0) << name << ": largest difference " << difference.largest << " within "
                                       << Differing(screen, Left * scale, Top * scale, drawn);
    }
    // The window pixels (x0, y0, x1, y1) where the screen and the render differ by more than 4 levels.
    static std::string Differing(const Picture& screen, size_t left, size_t top, const Picture& drawn)
    {
        size_t x0 = drawn.width, y0 = drawn.height, x1 = 0, y1 = 0;
        for (size_t y = 0; y < drawn.height && top + y < screen.height; y++)
            for (size_t x = 0; x < drawn.width && left + x < screen.width; x++) {
                const uint32_t a = screen.at(left + x, top + y), b = drawn.at(x, y);
                for (int shift : {0, 8, 16})
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 4) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            }
        return std::to_string(x0) + "," + std::to_string(y0) + " - " + std::to_string(x1) + "," + std::to_string(y1);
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

}  // namespace
