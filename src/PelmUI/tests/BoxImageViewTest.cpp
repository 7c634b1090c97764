// The block image view on a real engine layout: presentations, activation shared through the sync
// object, hit search, numbering, drawing and deletion with undo.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSCursor.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "Wemu/Cursors.h"
#include "Wemu/Events.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PageInWindow.h"
#include "PelmUITestImages.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

// Records what the view tells its clients, one line per call.
class Recorder final : public IBoxImageViewNotification {
public:
    explicit Recorder(std::function<std::string(const IBlock*)> name) : name(std::move(name)) {}
    void NotifyImageOnActivateBlock(IBoxImageView*, const IBlock* block, const ITableCell*) override
    {
        events.push_back("activate " + name(block));
    }
    void NotifyImageOnBlocksChanged(IBoxImageView*) override { events.push_back("blocks"); }
    void NotifyImageOnActiveBlockChanged(IBoxImageView*, const IBlock* block) override
    {
        events.push_back("changed " + name(block));
    }
    int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
    std::function<std::string(const IBlock*)> name;
    std::vector<std::string> events;
};

// A locked page of 400 x 300 pixels at 72 dpi (shown at ratio 1) with the blocks
//   A text, B picture with F text inside it, C container holding D text, T table, H hidden text;
// and two block views on one sync object.
class BoxImageViewTest : public PelmUITesting::CPageInWindow {
protected:
    void SetUp() override
    {
        MakePage(PelmUITesting::BlankImage(400, 300, 72));
        AttachUndo();
        IBlock* root = layout->GetBlock();
        A = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(20, 20, 120, 80));
        B = EngineTesting::AddBlock(root, Engine::BT_Picture, CRect(150, 20, 300, 150));
        F = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(160, 40, 200, 80));
        C = EngineTesting::AddBlock(root, Engine::BT_Container, CRect(20, 160, 200, 280));
        D = EngineTesting::AddBlock(C, Engine::BT_Text, CRect(30, 170, 100, 220));
        T = EngineTesting::AddBlock(root, Engine::BT_Table, CRect(220, 170, 380, 280));
        H = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(310, 20, 380, 60));
        PObj::CheckCast<IBinaryAttributes>(H)->SetAttribute(IBlock::F_HiddenText, true);
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
        MakeWindow(2);
        for (int i = 0; i < 2; i++) {
            view[i] = std::make_unique<CBoxImageView>();
            scroll[i]->setDocumentView(view[i]->GetNSView());
            view[i]->SetImageDocument(page->GetImage());
            view[i]->SetBoxImageViewSync(sync);
            sinks[i] = std::make_unique<Recorder>([this](const IBlock* b) { return Name(b); });
            static_cast<INotifySource<IBoxImageViewNotification>*>(view[i].get())->Advise(sinks[i].get(), 0);
        }
    }
    void Attach(int i) { view[i]->SetLayout(layout, new CBoxPresentations(view[i].get(), layout)); }
    void TearDown() override
    {
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
        NSEvent::setCurrentModifierFlags(0);
        WEMU::SetCurrentFlags(0);
        for (int i = 0; i < 2; i++) {
            if (!view[i])
                continue;
            static_cast<INotifySource<IBoxImageViewNotification>*>(view[i].get())->Unadvise(sinks[i].get());
            view[i]->ReleaseLayout();
            view[i].reset();
        }
        ReleasePage();
    }
    std::string Name(const IBlock* block) const
    {
        const std::pair<const IBlock*, const char*> names[] = {{A, "A"}, {B, "B"}, {F, "F"}, {C, "C"},
                                                               {D, "D"}, {T, "T"}, {H, "H"}};
        for (auto& [b, n] : names)
            if (b == block)
                return n;
        return block ? "?" : "null";
    }
    std::string Active(int i) const
    {
        PObj::CArray<IBlock*> blocks;
        view[i]->GetSelectedBlocks(blocks);
        std::string s;
        for (int k = 0; k < blocks.Size(); k++)
            s += Name(blocks[k]);
        return s;
    }
    // Real events through the application and the window, at a client point of a view.
    void Send(int i, NSEventType type, int x, int y, NSUInteger flags = 0)
    {
        const NSPoint at = view[i]->GetNSView()->convertPointToView(NSMakePoint(x, y), nullptr);
        NSApp->sendEvent(NSEvent::mouseEventWithType(type, at, flags, -1, window->windowNumber(), nullptr, 0, 1, 0));
    }
    void Enter(int i)
    {
        const NSPoint at = view[i]->GetNSView()->convertPointToView(NSMakePoint(1, 1), nullptr);
        view[i]->ProcessEvent(NSEvent::mouseEventWithType(NSMouseEntered, at, 0, -1, window->windowNumber(), nullptr, 0, 1, 0), true);
    }
    void Post(int i, NSEventType type, int x, int y, NSUInteger flags = 0)
    {
        const NSPoint at = view[i]->GetNSView()->convertPointToView(NSMakePoint(x, y), nullptr);
        NSApp->postEvent(NSEvent::mouseEventWithType(type, at, flags, -1, window->windowNumber(), nullptr, 0, 1, 0), false);
    }
    // The press tracks the mouse: the drag and the release wait in the queue.
    void Drag(int i, CPoint from, CPoint to, NSUInteger flags = 0)
    {
        Enter(i);
        Send(i, NSMouseMoved, from.x, from.y, flags);
        Post(i, NSLeftMouseDragged, (from.x + to.x) / 2, (from.y + to.y) / 2, flags);
        Post(i, NSLeftMouseDragged, to.x, to.y, flags);
        Post(i, NSLeftMouseUp, to.x, to.y, flags);
        Send(i, NSLeftMouseDown, from.x, from.y, flags);
    }
    // A press, drags along the path and the release at its end.
    void DragPath(int i, const std::vector<CPoint>& path, NSUInteger flags = 0)
    {
        Enter(i);
        Send(i, NSMouseMoved, path[0].x, path[0].y, flags);
        for (size_t k = 1; k < path.size(); k++)
            Post(i, NSLeftMouseDragged, path[k].x, path[k].y, flags);
        Post(i, NSLeftMouseUp, path.back().x, path.back().y, flags);
        Send(i, NSLeftMouseDown, path[0].x, path[0].y, flags);
    }
    // A key event to the window's first responder (Mac key codes: 49 Space, 121 Page Down, 53 Escape).
    void Key(NSEventType type, unsigned short code, bool repeat = false, NSUInteger flags = 0)
    {
        NSApp->sendEvent(NSEvent::keyEventWithType(type, NSZeroPoint, flags, -1, window->windowNumber(), nullptr,
                                                   nullptr, nullptr, repeat, code));
    }
    void Click(int i, CPoint at, NSUInteger flags = 0)
    {
        Enter(i);
        Send(i, NSMouseMoved, at.x, at.y, flags);
        Send(i, NSLeftMouseDown, at.x, at.y, flags);
        Send(i, NSLeftMouseUp, at.x, at.y, flags);
    }
    static CRect Outer(const IBlock* block)
    {
        CRegionRects rects;
        block->GetRegion(rects);
        CRect outer = rects.IsEmpty() ? CRect() : CRect(rects[0]);
        for (int k = 1; k < rects.Size(); k++)
            outer |= rects[k];
        return outer;
    }
    void Tools(unsigned mask)
    {
        for (int i = 0; i < 2; i++)
            view[i]->SetToolsSet(mask);
        view[0]->SelectDefaultTool();
    }
    CGPixelRGBA Pixel(int x, int y) const { return CGBitmapContextGetPixel(window->backingContext(), x, y); }
    void Draw(const char* name)
    {
        window->display();
        ASSERT_TRUE(CGBitmapContextWritePNG(window->backingContext(), (::testing::TempDir() + name).c_str()));
    }

    IBlock *A, *B, *F, *C, *D, *T, *H;
    PObj::CPtr<IBoxImageViewSync> sync;
    std::unique_ptr<CBoxImageView> view[2];
    std::unique_ptr<Recorder> sinks[2];
};

TEST_F(BoxImageViewTest, AttachingLeavesTheFirstBlockActiveInEveryView)
{
    Attach(0);
    EXPECT_EQ(Active(0), "A");
    ASSERT_FALSE(sinks[0]->events.empty());
    EXPECT_EQ(sinks[0]->events.back(), "activate null");
    EXPECT_EQ(sinks[0]->Count("activate A"), 1);
    Attach(1);
    EXPECT_EQ(Active(1), "A");
    EXPECT_EQ(sinks[1]->events.back(), "activate null");
    // Hidden blocks and containers have no visible presentation.
    EXPECT_EQ(view[0]->Presentations().Size(), 5);
    EXPECT_EQ(view[0]->Presentations().HiddenCount(), 3);  // the root, C and H
    EXPECT_EQ(view[0]->FindPresentation(H), nullptr);
    EXPECT_EQ(view[0]->FindPresentation(C), nullptr);

    // A second attachment without a release is refused; after one it works.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { view[0]->SetLayout(layout, nullptr); }));
    view[0]->ReleaseLayout();
    EXPECT_FALSE(view[0]->HasPresentations());
    Attach(0);
    EXPECT_EQ(Active(0), "A");
}

TEST_F(BoxImageViewTest, LeaveOneActiveTellsThisViewOnceAndTheOtherViewEachChange)
{
    Attach(0);
    Attach(1);
    PObj::CArray<const IBlock*> three;
    three.Add(A);
    three.Add(B);
    three.Add(T);
    view[0]->SetSelectedBlocks(three);
    EXPECT_EQ(Active(1), "ABT");
    sinks[0]->events.clear();
    sinks[1]->events.clear();
    view[0]->LeaveOneActive(view[0]->FindPresentation(B));
    EXPECT_EQ(sinks[0]->events, std::vector<std::string>{"activate B"});
    EXPECT_EQ(sinks[1]->events, (std::vector<std::string>{"changed A", "changed T"}));
    EXPECT_EQ(Active(0), "B");
    EXPECT_EQ(Active(1), "B");

    sinks[1]->events.clear();
    view[0]->LeaveOneActive(view[0]->FindPresentation(D));
    EXPECT_EQ(sinks[1]->events, (std::vector<std::string>{"activate D", "changed B"}));

    // An empty selection deactivates every block; a block of no presentation changes nothing.
    PObj::CArray<const IBlock*> none;
    none.Add(H);
    view[1]->SetSelectedBlocks(none);
    EXPECT_EQ(Active(0), "");
    EXPECT_FALSE(view[0]->HasSelectedBlocks());
}

TEST_F(BoxImageViewTest, FindBestPresentationRules)
{
    Attach(0);
    struct Case {
        CPoint point;
        const char* expected;
    } cases[] = {
        {{180, 60}, "F"},    // inside B and F, on neither border: the smaller
        {{160, 60}, "F"},    // on F's border, inside B
        {{150, 100}, "B"},   // on B's border only
        {{151, 100}, "B"},   // B's border within its tolerance
        {{60, 50}, "A"},     // inside A alone
        {{50, 190}, "D"},    // inside D, which lies in the hidden container
        {{10, 10}, "null"},  // nothing
        {{330, 40}, "null"}, // inside the hidden text block H, which is never hit
    };
    for (const Case& c : cases) {
        CBoxPresentation* found = view[0]->FindBestPresentation(c.point);
        EXPECT_EQ(Name(found ? found->GetBlock() : nullptr), c.expected) << c.point.x << "," << c.point.y;
    }

    // With F active, a point on F's border within tolerance is F's even where B's border is exact.
    CBoxRectList rects;
    rects.Add(CRect(150, 40, 200, 80));
    view[0]->FindPresentation(F)->SetBlockRegion(rects);
    view[0]->LeaveOneActive(view[0]->FindPresentation(F));
    EXPECT_EQ(Name(view[0]->FindBestPresentation(CPoint(151, 100))->GetBlock()), "B");
    EXPECT_EQ(Name(view[0]->FindBestPresentation(CPoint(150, 60))->GetBlock()), "F");
    EXPECT_EQ(Name(view[0]->FindBestPresentation(CPoint(151, 60))->GetBlock()), "F");
    view[0]->LeaveOneActive(view[0]->FindPresentation(B));
    EXPECT_EQ(Name(view[0]->FindBestPresentation(CPoint(151, 60))->GetBlock()), "B");
}

TEST_F(BoxImageViewTest, NumbersSkipHiddenBlocksAndFollowTheAttribute)
{
    Attach(0);
    EXPECT_EQ(view[0]->NumberedBlocksCount(), 5);
    EXPECT_EQ(view[0]->GetBlockNumber(A), 0);
    EXPECT_EQ(view[0]->GetBlockNumber(D), 3);
    EXPECT_EQ(view[0]->GetBlockNumber(H), -1);
    EXPECT_EQ(view[0]->BlockByNumber(4), T);
    PObj::CheckCast<IBinaryAttributes>(H)->SetAttribute(IBlock::F_HiddenText, false);
    EXPECT_EQ(view[0]->Presentations().FindPresentationIndex(view[0]->FindPresentation(H)), 5);
    EXPECT_EQ(view[0]->NumberedBlocksCount(), 6);
    EXPECT_EQ(view[0]->GetBlockNumber(H), 5);
}

TEST_F(BoxImageViewTest, IntersectionsCountOnlyMoreThanNineTenths)
{
    Attach(0);
    IBlock* root = layout->GetBlock();
    IBlock* P = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(20, 200, 120, 300));
    IBlock* Q = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(20, 200, 120, 290));
    IBlock* R = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(20, 200, 120, 291));
    IBlock* S = EngineTesting::AddBlock(root, Engine::BT_Separator, CRect(20, 200, 120, 300));
    auto covering = [&](IBlock* block) {
        PObj::CArray<CBoxPresentation*> found;
        view[0]->FindIntersectingPresentations(view[0]->FindPresentation(block), found);
        std::string s;
        for (int i = 0; i < found.Size(); i++)
            s += found[i]->GetBlock() == P ? "P" : found[i]->GetBlock() == Q ? "Q" : found[i]->GetBlock() == R ? "R" : "?";
        return s;
    };
    EXPECT_EQ(covering(Q), "R");   // P is covered exactly 9/10 by Q; S is a separator
    EXPECT_EQ(covering(R), "QP");  // from the last to the first
    EXPECT_EQ(covering(P), "RQ");
    (void)S;
}

TEST_F(BoxImageViewTest, TypedRectsParentContainerTopLevelAndTipTexts)
{
    Attach(0);
    const CBoxPresentations& list = view[0]->Presentations();
    const struct {
        Engine::TBlockType type;
        CRect start, expected;
    } cases[] = {
        {Engine::BT_Text, CRect(), CRect(20, 20, 200, 220)},  // A, F and D (inside C); H is hidden
        {Engine::BT_Picture, CRect(), CRect(150, 20, 300, 150)},      // B alone
        {Engine::BT_Table, CRect(0, 0, 10, 10), CRect(0, 0, 380, 280)},  // the starting value takes part
        {Engine::BT_Barcode, CRect(), CRect()},                       // none of that type
    };
    for (const auto& c : cases) {
        CRect rect = c.start;
        list.GetTypedBlocksRect(c.type, rect);
        EXPECT_EQ(rect, c.expected) << int(c.type);
    }
    EXPECT_EQ(view[0]->FindPresentation(D)->GetParentContainer(), list.Container());
    EXPECT_FALSE(CBoxPresentations::isTopLevelPresentation(view[0]->FindPresentation(A)));
    EXPECT_TRUE(view[0]->FindPresentation(A)->GetTipTextAtPoint(CPoint(30, 30)).IsEmpty());
    EXPECT_TRUE(list.GetTipTextAtPoint(CPoint(30, 30)).IsEmpty());
}

TEST_F(BoxImageViewTest, DrawsFillsFramesAndNumbersInTheSettingsColours)
{
    Attach(0);
    view[0]->SetNeedDrawNumbers(true);
    Draw("box-image-view.png");
    // A is active: frame 62/157/62, two pixels wide, with 7 x 7 squares at its vertices.
    const CGPixelRGBA frame = Pixel(20, 50);
    EXPECT_EQ(frame.red, 62);
    EXPECT_EQ(frame.green, 157);
    EXPECT_EQ(frame.blue, 62);
    EXPECT_EQ(Pixel(19, 50).green, 157);
    EXPECT_NE(Pixel(18, 50).green, 157);
    EXPECT_EQ(Pixel(17, 17).green, 157) << "vertex square";
    // B is inactive: a one-pixel frame of 245/0/255.
    EXPECT_EQ(Pixel(150, 100).red, 245);
    EXPECT_EQ(Pixel(150, 100).blue, 255);
    EXPECT_NE(Pixel(149, 100).red, 245);
    // Fills are blended over the white page.
    const CGPixelRGBA fillA = Pixel(100, 70);
    EXPECT_LT(fillA.red, 255);
    EXPECT_GT(fillA.green, fillA.red);
    const CGPixelRGBA fillB = Pixel(250, 120);
    EXPECT_LT(fillB.green, 255);
    EXPECT_GT(fillB.red, fillB.green);
    // The container is neither filled nor framed; D inside it is.
    EXPECT_EQ(Pixel(150, 250).red, 255);
    EXPECT_EQ(Pixel(150, 250).green, 255);
    EXPECT_EQ(Pixel(20, 200).green, 255);
    EXPECT_LT(Pixel(50, 200).red, 255);
    // The number of B ("2") lies at its top-left corner, black text within the number area.
    const CRect area = view[0]->FindPresentation(B)->NumberRect();
    EXPECT_EQ(area.left, 150);
    EXPECT_EQ(area.top, 20);
    EXPECT_GT(area.Width(), 4);
    EXPECT_GT(area.Height(), 3);
    bool dark = false;
    for (int y = area.top + 3; y < area.bottom; y++)
        for (int x = area.left + 4; x < area.right; x++)
            dark = dark || (Pixel(x, y).red < 80 && Pixel(x, y).green < 80);
    EXPECT_TRUE(dark);
}

TEST_F(BoxImageViewTest, BlocksWithoutARegionAreNeitherDrawnNorHit)
{
    IBlock* root = layout->GetBlock();
    IBlock* broken = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(330, 200, 360, 230));
    CRegionRects apart;
    apart.Add(CRect(330, 200, 340, 210));
    apart.Add(CRect(350, 220, 360, 230));
    broken->SetRegion(apart);
    IBlock* empty = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(0, 0, 0, 0));
    Attach(0);
    CBoxPresentation* presentation = view[0]->FindPresentation(broken);
    ASSERT_NE(presentation, nullptr);
    EXPECT_TRUE(presentation->BoxRegion().IsEmpty());
    EXPECT_EQ(view[0]->FindBestPresentation(CPoint(335, 205))->GetBlock(), T);
    ASSERT_NE(view[0]->FindPresentation(empty), nullptr);
    EXPECT_EQ(view[0]->FindPresentation(empty)->BoxRegion().GetPointType(CPoint(0, 0), PObj::CSize(3, 3)), RPT_None);
    Draw("box-image-view-broken.png");
    EXPECT_EQ(Pixel(150, 100).red, 245) << "the rest of the page shows";
    // A valid region set later replaces the empty one.
    CRegionRects whole;
    whole.Add(CRect(330, 200, 360, 230));
    broken->SetRegion(whole);
    EXPECT_EQ(presentation->BoxRegion().GetOuterRect(), CRect(330, 200, 360, 230));
}

TEST_F(BoxImageViewTest, DeletingSelectedBlocksIsOneUndoStep)
{
    Attach(0);
    Attach(1);
    PObj::CArray<const IBlock*> two;
    two.Add(A);
    two.Add(D);
    view[0]->SetSelectedBlocks(two);
    view[0]->DeleteSelectedBlocks();
    EXPECT_EQ(view[0]->FindPresentation(A), nullptr);
    EXPECT_EQ(view[1]->FindPresentation(D), nullptr);
    EXPECT_EQ(view[0]->Presentations().Size(), 3);
    EXPECT_EQ(view[0]->GetBlockNumber(B), 0);
    EXPECT_FALSE(sync->IsActiveBlock(A));
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_EQ(view[0]->Presentations().Size(), 5);
    EXPECT_EQ(view[1]->GetBlockNumber(A), 0);
    EXPECT_EQ(view[1]->GetBlockNumber(D), 3);
    // The blocks come back active, in both views, and only they.
    EXPECT_EQ(Active(0), "AD");
    EXPECT_EQ(Active(1), "AD");
    // Redone and undone again: the same.
    undo->Redo();
    EXPECT_EQ(view[0]->FindPresentation(A), nullptr);
    undo->Undo();
    EXPECT_EQ(Active(0), "AD");
}

TEST_F(BoxImageViewTest, MouseFlagsAndKeysMakeTheKeyFlags)
{
    struct Case {
        unsigned mouse;
        uint64_t keys;
        unsigned expected;
    } cases[] = {
        {0x1, 0, KF_LButton},
        {0x2, 0, KF_RButton},
        {0x10, 0, KF_MButton},
        {0x4, 0, KF_Shift},
        {0x8, 0, KF_Control},
        {0, NSShiftKeyMask, KF_Shift},
        {0, NSControlKeyMask, KF_Control},
        {0, NSAlternateKeyMask, KF_Alt},
        {0, NSCommandKeyMask, KF_Command},
        {0x1 | 0x4, NSAlternateKeyMask | NSCommandKeyMask, KF_LButton | KF_Shift | KF_Alt | KF_Command},
    };
    for (const Case& c : cases) {
        WEMU::SetCurrentFlags(c.keys);
        EXPECT_EQ(CBoxImageView::mouseFlagsToKF(c.mouse), c.expected) << c.mouse << " " << c.keys;
    }
    WEMU::SetCurrentFlags(NSShiftKeyMask | NSCommandKeyMask);
    EXPECT_EQ(GetKeyFlags(), KF_Shift) << "no Command in the modifier word of keys";
}

TEST_F(BoxImageViewTest, ToolSetFromMaskAndSharedToolChoice)
{
    Attach(0);
    Attach(1);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view[0]->SetToolsSet(0x400000); })) << "rows 23 to 32 make no tool";
    EXPECT_EQ(view[0]->Tools().ToolCount(), 0);
    Tools(0x4000 | 0x20 | 0x10);
    // Table order: move (row 6), delete (row 7), hand (row 16).
    ASSERT_EQ(view[0]->Tools().ToolCount(), 3);
    EXPECT_EQ(view[0]->Tools().ToolIdAt(0), 5);
    EXPECT_EQ(view[0]->Tools().ToolIdAt(1), 6);
    EXPECT_EQ(view[0]->Tools().ToolIdAt(2), 15);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 5);
    EXPECT_EQ(view[1]->GetCurrentToolId(), 5);
    view[1]->SelectTool(15);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 15);
    EXPECT_EQ(sync->GetActiveTool(), 15);
    // The same mask again keeps the tool objects; dropping the current tool selects the default.
    CBoxEditorTool* hand = view[0]->Tools().GetTool(15);
    view[0]->SetToolsSet(0x4000 | 0x20 | 0x10);
    EXPECT_EQ(view[0]->Tools().GetTool(15), hand);
    view[0]->SetToolsSet(0x20 | 0x10);
    EXPECT_FALSE(view[0]->Tools().HasTool(15));
    EXPECT_EQ(view[0]->GetCurrentToolId(), 5);
}

TEST_F(BoxImageViewTest, ClicksSelectInBothViewsAndTheRightButtonToo)
{
    Attach(0);
    Attach(1);
    Tools(0x10);
    Click(0, CPoint(250, 120));
    EXPECT_EQ(Active(0), "B");
    EXPECT_EQ(Active(1), "B");
    Click(1, CPoint(60, 50), NSShiftKeyMask);
    EXPECT_EQ(Active(0), "AB");
    Click(0, CPoint(10, 10));
    EXPECT_EQ(Active(1), "") << "a plain click on empty image clears the selection";
    // Right button: inactive → alone; active → unchanged; empty → none.
    view[0]->SelectAllBlocks();
    Send(0, NSRightMouseDown, 60, 50);
    EXPECT_EQ(Active(0), "ABFDT");
    view[0]->SetSelection(A, nullptr);
    Send(0, NSRightMouseDown, 250, 120);
    EXPECT_EQ(Active(0), "B");
    Send(0, NSRightMouseDown, 10, 10);
    EXPECT_EQ(Active(0), "");
}

TEST_F(BoxImageViewTest, MoveIsOneUndoStepAndStopsAtTheImageBorder)
{
    Attach(0);
    Attach(1);
    Tools(0x10);
    undo->BeginGroup();
    undo->EndGroup();
    Drag(0, CPoint(60, 50), CPoint(90, 70));
    EXPECT_EQ(Outer(A), CRect(50, 40, 150, 100));
    EXPECT_EQ(view[1]->FindPresentation(A)->BoxRegion().GetOuterRect(), CRect(50, 40, 150, 100));
    EXPECT_EQ(Active(1), "A");
    undo->Undo();
    EXPECT_EQ(Outer(A), CRect(20, 20, 120, 80));
    // Towards the left border: the block stops with its left edge on it.
    Drag(0, CPoint(60, 50), CPoint(-100, 60));
    EXPECT_EQ(Outer(A), CRect(0, 30, 100, 90));
}

TEST_F(BoxImageViewTest, ResizeKeepsTheLastShapeThatFitsAndCleansUpCoveredBlocks)
{
    IBlock* root = layout->GetBlock();
    IBlock* K = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(125, 30, 145, 50));
    IBlock* P = EngineTesting::AddBlock(root, Engine::BT_Picture, CRect(122, 60, 132, 70));
    IBlock* Q = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(60, 60, 70, 70));  // covered before
    PObj::CheckCast<IBlock>(P)->SetLayer(Engine::BLT_Background);
    Attach(0);
    Tools(0x10);
    // To x = 143 K is covered exactly nine tenths: it stays.
    Drag(0, CPoint(120, 50), CPoint(143, 50));
    EXPECT_EQ(Outer(A), CRect(20, 20, 143, 80));
    EXPECT_NE(view[0]->FindPresentation(K), nullptr);
    undo->Undo();
    EXPECT_EQ(Outer(A), CRect(20, 20, 120, 80));
    // To x = 144 it is covered 95 %: deleted with the resize, in one undo step; the background
    // picture under the text stays.
    Drag(0, CPoint(120, 50), CPoint(144, 50));
    EXPECT_EQ(Outer(A), CRect(20, 20, 144, 80));
    EXPECT_EQ(view[0]->FindPresentation(K), nullptr);
    EXPECT_NE(view[0]->FindPresentation(P), nullptr);
    EXPECT_NE(view[0]->FindPresentation(Q), nullptr);
    undo->Undo();
    EXPECT_NE(view[0]->FindPresentation(K), nullptr);
    EXPECT_EQ(Outer(A), CRect(20, 20, 120, 80));
    // Beyond the image the edge stops at its border.
    Drag(0, CPoint(300, 100), CPoint(500, 100));
    EXPECT_EQ(Outer(B), CRect(150, 20, 400, 150));
    // On the image's right edge a resize can begin, a plain drag cannot.
    EXPECT_TRUE(CResizeOperation(view[0].get(), CPoint(400, 100), 0, PObj::CSize(0, 0)).CanBegin());
    EXPECT_FALSE(CMoveOperation(view[0].get(), CPoint(400, 100), 0, PObj::CSize(0, 0)).CanBegin());
    EXPECT_TRUE(CMoveOperation(view[0].get(), CPoint(399, 100), 0, PObj::CSize(0, 0)).CanBegin());
}

TEST_F(BoxImageViewTest, DeleteToolActsAtThePress)
{
    Attach(0);
    Tools(0x20);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 6);
    Enter(0);
    Send(0, NSMouseMoved, 250, 120);
    EXPECT_EQ(Active(0), "B");
    // The release waits in the queue: the block is gone before it is taken.
    view[0]->Tools().OnLButtonDown(KF_LButton, CPoint(250, 120));
    EXPECT_EQ(view[0]->FindPresentation(B), nullptr) << "deleted at the press";
    view[0]->Tools().OnLButtonUp(0, CPoint(250, 120));
    undo->Undo();
    EXPECT_NE(view[0]->FindPresentation(B), nullptr);
}

TEST_F(BoxImageViewTest, DeleteAllActiveLeavesTheNeighbourActive)
{
    IBlock* root = layout->GetBlock();
    std::vector<IBlock*> five;
    for (int k = 0; k < 5; k++)
        five.push_back(EngineTesting::AddBlock(root, Engine::BT_Text, CRect(10 + 70 * k, 285, 60 + 70 * k, 298)));
    Attach(0);
    auto select = [&](std::initializer_list<int> indices) {
        PObj::CArray<const IBlock*> blocks;
        for (int k : indices)
            blocks.Add(five[k]);
        view[0]->SetSelectedBlocks(blocks);
    };
    const int first = view[0]->Presentations().FindPresentationIndex(view[0]->FindPresentation(five[0]));
    select({2, 3});
    view[0]->DeleteAllActive();
    EXPECT_EQ(Active(0), "?");
    EXPECT_EQ(view[0]->Presentations().FindPresentationIndex(view[0]->GetOneActive()), first + 2);
    EXPECT_EQ(view[0]->GetOneActive()->GetBlock(), five[4]);
    undo->Undo();
    select({3, 4});
    view[0]->DeleteAllActive();
    EXPECT_EQ(view[0]->GetOneActive()->GetBlock(), five[2]);
}

TEST_F(BoxImageViewTest, ASecondPressCancelsTheDragAndTheNextGestureWorks)
{
    Attach(0);
    Tools(0x10);
    CBoxEditorTools& tools = view[0]->Tools();
    tools.OnMouseMove(0, CPoint(60, 50));
    tools.OnLButtonDown(KF_LButton, CPoint(60, 50));
    tools.OnMouseMove(KF_LButton, CPoint(61, 51));
    EXPECT_TRUE(view[0]->HasActiveToolOperation()) << "a move of one pixel keeps the click";
    tools.OnMouseMove(KF_LButton, CPoint(70, 60));
    ASSERT_TRUE(view[0]->HasActiveToolOperation());
    ASSERT_EQ(tools.GetCurrentTool()->Activity(), CBoxEditorTool::TA_Drag);
    tools.OnLButtonDown(KF_LButton, CPoint(70, 60));
    EXPECT_FALSE(view[0]->HasActiveToolOperation());
    tools.OnLButtonUp(0, CPoint(70, 60));
    EXPECT_EQ(Outer(A), CRect(20, 20, 120, 80));
    // A move in click state without the left button cancels the click.
    tools.OnLButtonDown(KF_LButton, CPoint(60, 50));
    ASSERT_TRUE(view[0]->HasActiveToolOperation());
    tools.OnMouseMove(0, CPoint(60, 50));
    EXPECT_FALSE(view[0]->HasActiveToolOperation());
    tools.OnLButtonUp(0, CPoint(60, 50));
    Drag(0, CPoint(60, 50), CPoint(70, 50));
    EXPECT_EQ(Outer(A), CRect(30, 20, 130, 80));
    EXPECT_EQ(tools.CurrentCursorName(), PObj::CUnicodeString(L"IDC_PU_MOVEMODECURSOR"))
        << "ready for the next press over the moved block";
}

TEST_F(BoxImageViewTest, TheTextToolDrawsBlocksOfAtLeastSevenPixels)
{
    Attach(0);
    Tools(0x4002);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 2) << "the text tool is the default";
    const int before = view[0]->Presentations().Size();
    Drag(0, CPoint(330, 100), CPoint(336, 106));
    EXPECT_EQ(view[0]->Presentations().Size(), before) << "6 x 6 creates nothing";
    Drag(0, CPoint(330, 100), CPoint(337, 107));
    ASSERT_EQ(view[0]->Presentations().Size(), before + 1);
    CBoxPresentation* created = view[0]->Presentations().Item(before);
    EXPECT_EQ(created->GetBlockType(), Engine::BT_Text);
    EXPECT_EQ(created->BoxRegion().GetOuterRect(), CRect(330, 100, 337, 107));
    EXPECT_TRUE(created->IsActive());
    undo->Undo();
    EXPECT_EQ(view[0]->Presentations().Size(), before);
    // Inside a text block no text block may be drawn: the press selected A, and so it stays.
    view[0]->SetSelection(B, nullptr);
    Drag(0, CPoint(40, 30), CPoint(80, 70));
    EXPECT_EQ(view[0]->Presentations().Size(), before);
    EXPECT_EQ(Active(0), "A");
    // Over the selected block the tool offers to move it, and a drag there moves it as one undo
    // step; the next drag from outside the selected blocks draws again.
    EXPECT_EQ(view[0]->Tools().CurrentCursorName(), PObj::CUnicodeString(L"IDC_PU_MOVEMODECURSOR"));
    const CRect at = Outer(A);
    Drag(0, CPoint(60, 50), CPoint(90, 70));
    EXPECT_EQ(Outer(A), CRect(at.left + 30, at.top + 20, at.right + 30, at.bottom + 20));
    EXPECT_EQ(view[0]->Presentations().Size(), before);
    EXPECT_EQ(Active(0), "A");
    undo->Undo();
    EXPECT_EQ(Outer(A), at);
    Drag(0, CPoint(330, 100), CPoint(350, 120));
    EXPECT_EQ(view[0]->Presentations().Size(), before + 1);
}

TEST_F(BoxImageViewTest, CombineModesKeysAndNesting)
{
    Attach(0);
    struct KeyCase {
        unsigned keys;
        int mode;
    } keys[] = {{KF_Shift, 9},          {KF_Shift | KF_Control, 0},   {KF_Shift | KF_Alt, 10},
                {KF_Control | KF_Alt, 1}, {KF_Shift | KF_Control | KF_Alt, 3}, {0, 7}, {KF_Control, 7}, {KF_Alt, 7}};
    for (const KeyCase& c : keys)
        EXPECT_EQ(CCombineOperation::modeFromKeys(c.keys), c.mode) << c.keys;
    struct NestCase {
        int outer, inner;
        bool allowed;
    } nesting[] = {{0, 1, true},  {0, 0, false}, {3, 1, true},  {3, 0, false}, {1, 0, true},  {1, 3, true},
                   {1, 1, false}, {5, 3, true},  {6, 0, true},  {4, 1, false}, {2, 1, false}};
    for (const NestCase& c : nesting)
        EXPECT_EQ(CCombineOperation::canCreateCreateDragOperation(c.outer, c.inner), c.allowed) << c.outer << c.inner;
    // Shift during a creation makes an add; its release a selection, not the creation again.
    CCombineOperation create(view[0].get(), CPoint(330, 200), Engine::BT_Text, 1);
    EXPECT_EQ(create.Mode(), 0);
    EXPECT_EQ(create.ConvertOnKeysChange(KF_Shift | KF_Control), nullptr) << "the same mode";
    std::unique_ptr<CDragOperation> add(create.ConvertOnKeysChange(KF_Shift));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(static_cast<CCombineOperation*>(add.get())->Mode(), 9);
    std::unique_ptr<CDragOperation> select(add->ConvertOnKeysChange(0));
    EXPECT_EQ(static_cast<CCombineOperation*>(select.get())->Mode(), 7);
}

// Shift pressed in the middle of drawing a text block turns the drawing into an addition to the
// block it touches, whether the press comes alone or only with the next move; no block is made.
TEST_F(BoxImageViewTest, ShiftPressedDuringADrawingMakesItAnAddition)
{
    Attach(0);
    Tools(0x4002);
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "Shift alone" : "Shift with the move");
        const int before = view[0]->Presentations().Size();
        NSEvent::setCurrentModifierFlags(0);
        WEMU::SetCurrentFlags(0);
        Enter(0);
        Send(0, NSMouseMoved, 140, 70);
        Post(0, NSLeftMouseDragged, 130, 55);
        if (alone) {
            Post(0, NSLeftMouseDragged, 110, 30);
            NSApp->postEvent(NSEvent::eventWithType(NSFlagsChanged, window, NSShiftKeyMask), false);
        } else {
            Post(0, NSLeftMouseDragged, 110, 30, NSShiftKeyMask);
        }
        Post(0, NSLeftMouseUp, 110, 30, NSShiftKeyMask);
        Send(0, NSLeftMouseDown, 140, 70);
        EXPECT_EQ(Outer(A), CRect(20, 20, 140, 80));
        EXPECT_EQ(view[0]->Presentations().Size(), before) << "no block drawn";
        undo->Undo();
        ASSERT_EQ(Outer(A), CRect(20, 20, 120, 80));
    }
    NSEvent::setCurrentModifierFlags(0);
    WEMU::SetCurrentFlags(0);
}

// Without one active table the arrow keys go to the base view, with Shift too: it scrolls, and
// no block moves, whichever blocks are active.
TEST_F(BoxImageViewTest, ArrowKeysScrollTheViewAndLeaveTheBlocksWhereTheyAre)
{
    Attach(0);
    Tools(0x10);
    ASSERT_TRUE(window->makeFirstResponder(view[0]->GetNSView()));
    const IBlock* all[] = {A, B, F, C, D, T, H};
    std::vector<CRect> before;
    for (const IBlock* b : all)
        before.push_back(Outer(b));
    const struct {
        std::vector<const IBlock*> active;
        unsigned short code;  // Mac key codes: 123 left, 124 right, 125 down, 126 up
        NSUInteger flags;
        int dx, dy;  // the sign of the scroll
    } cases[] = {{{A}, 124, 0, 1, 0},           {{A}, 125, NSShiftKeyMask, 0, 1}, {{A, D}, 123, 0, -1, 0},
                 {{A, D}, 126, NSShiftKeyMask, 0, -1}, {{}, 125, 0, 0, 1},           {{}, 123, NSShiftKeyMask, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active.size() << " active, key " << c.code << (c.flags ? " with Shift" : ""));
        for (const IBlock* b : all)
            sync->SetActiveBlock(b, false);
        for (const IBlock* b : c.active)
            sync->SetActiveBlock(b, true);
        view[0]->ZoomRect(CRect(150, 110, 250, 185));
        const CRect shown = view[0]->GetVisibleImageRect();
        Key(NSKeyDown, c.code, false, c.flags);
        Key(NSKeyUp, c.code, false, c.flags);
        const CRect now = view[0]->GetVisibleImageRect();
        // (a pixel either way is the rounding of the conversions)
        const auto way = [](int from, int to) { return to < from - 1 ? -1 : to > from + 1 ? 1 : 0; };
        EXPECT_EQ(way(shown.left, now.left), c.dx) << "scrolled from " << shown.left << " to " << now.left;
        EXPECT_EQ(way(shown.top, now.top), c.dy) << "scrolled from " << shown.top << " to " << now.top;
        for (size_t k = 0; k < std::size(all); k++)
            EXPECT_EQ(Outer(all[k]), before[k]) << Name(all[k]) << " moved";
    }
    WEMU::SetCurrentFlags(0);
}

TEST_F(BoxImageViewTest, CutsAndAddsThatMakeNoBlockShapeChangeNothing)
{
    Attach(0);
    Tools(0x4002);
    // Shift+Alt across the middle of A would leave two pieces: nothing changes.
    WEMU::SetCurrentFlags(NSShiftKeyMask | NSAlternateKeyMask);
    NSEvent::setCurrentModifierFlags(NSShiftKeyMask | NSAlternateKeyMask);
    Drag(0, CPoint(10, 45), CPoint(130, 55), NSShiftKeyMask | NSAlternateKeyMask);
    EXPECT_EQ(Outer(A), CRect(20, 20, 120, 80));
    CRegionRects rects;
    A->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 1);
    EXPECT_FALSE(undo->CanRedo());
    // A corner cut works and is one undo step.
    Drag(0, CPoint(100, 60), CPoint(130, 90), NSShiftKeyMask | NSAlternateKeyMask);
    A->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 2);
    undo->Undo();
    A->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 1);
    // Shift adds the rectangle to the block it touches.
    WEMU::SetCurrentFlags(NSShiftKeyMask);
    NSEvent::setCurrentModifierFlags(NSShiftKeyMask);
    Drag(0, CPoint(110, 30), CPoint(140, 70), NSShiftKeyMask);
    EXPECT_EQ(Outer(A), CRect(20, 20, 140, 80));
}

TEST_F(BoxImageViewTest, AMovedBlockGrowsItsContainer)
{
    Attach(0);
    Tools(0x10);
    view[0]->SetSelection(D, nullptr);
    Drag(0, CPoint(50, 190), CPoint(200, 190));
    EXPECT_EQ(Outer(D), CRect(180, 170, 250, 220));
    EXPECT_EQ(Outer(C), CRect(20, 160, 250, 280));
    undo->Undo();
    EXPECT_EQ(Outer(C), CRect(20, 160, 200, 280));
    EXPECT_EQ(Outer(D), CRect(30, 170, 100, 220));
}

TEST_F(BoxImageViewTest, ATextBlockMadeATableTakesTheBoundsAndStaysSelected)
{
    // A text block of two rows becomes a table of its bounding rectangle, in one undo step.
    CRegionRects stairs;
    stairs.Add(CRect(20, 20, 120, 50));
    stairs.Add(CRect(20, 50, 150, 80));
    A->SetRegion(stairs);
    Attach(0);
    Attach(1);
    PObj::CArray<const IBlock*> both;
    both.Add(A);
    both.Add(F);
    view[0]->SetSelectedBlocks(both);
    sinks[0]->events.clear();
    view[0]->SetSelectedBlocksType(Engine::BT_Table);
    EXPECT_EQ(sinks[0]->Count("blocks"), 1);
    PObj::CArray<IBlock*> selected;
    view[1]->GetSelectedBlocks(selected);
    ASSERT_EQ(selected.Size(), 2);
    EXPECT_EQ(selected[0]->GetType(), Engine::BT_Table);
    EXPECT_EQ(Outer(selected[0]), CRect(20, 20, 150, 80));
    CRegionRects rects;
    selected[0]->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 1);
    EXPECT_EQ(selected[1]->GetType(), Engine::BT_Table);
    undo->Undo();
    EXPECT_EQ(A->GetLayout(), layout.Ptr());
    EXPECT_NE(view[0]->FindPresentation(A), nullptr);
    EXPECT_EQ(view[0]->FindPresentation(A)->GetBlockType(), Engine::BT_Text);
    EXPECT_EQ(Active(0), "AF") << "the blocks of the type undone are active again";

    // Orientation changes the text blocks and skips the picture.
    PObj::CArray<const IBlock*> mixed;
    mixed.Add(B);
    mixed.Add(D);
    view[0]->SetSelectedBlocks(mixed);
    view[0]->SetSelectedBlocksOrientation(2);
    EXPECT_EQ(PObj::CheckCast<ITextBlock>(D)->GetOrientation(), 2);
    undo->Undo();
    EXPECT_EQ(PObj::CheckCast<ITextBlock>(D)->GetOrientation(), 0);
    // The renumbering mode draws numbers.
    EXPECT_FALSE(view[0]->NeedDrawNumbers());
    view[0]->PrepareRenumber();
    EXPECT_TRUE(view[0]->NeedDrawNumbers());
}

// A tool that prepares only the default operations of the tool base.
class DefaultsOnlyTool : public CBoxEditorTool {
public:
    using CBoxEditorTool::CBoxEditorTool;

protected:
    void CreateOperations(const CPoint& point, unsigned keys, CClickOperation*& click, CDragOperation*& drag) override
    {
        CreateDefaultOperations(point, keys, click, drag);
    }
};

std::string KindOf(const CClickOperation* op)
{
    if (!op)
        return "-";
    if (dynamic_cast<const CDivideOperation*>(op))
        return "divide";
    if (dynamic_cast<const CShowCursorOperation*>(op))
        return "show";
    if (dynamic_cast<const CCutActivateOperation*>(op))
        return "cut-activate";
    if (dynamic_cast<const CActivateOperation*>(op))
        return "activate";
    if (dynamic_cast<const CDeleteOperation*>(op))
        return "delete";
    if (dynamic_cast<const CRenumberOperation*>(op))
        return "renumber";
    return "?";
}

std::string KindOf(const CDragOperation* op)
{
    if (!op)
        return "-";
    if (dynamic_cast<const CResizeOperation*>(op))
        return "resize";
    if (dynamic_cast<const CScrollOperation*>(op))
        return "scroll";
    if (dynamic_cast<const CMoveOperation*>(op))
        return "move";
    if (dynamic_cast<const CDragDeleteOperation*>(op))
        return "drag-delete";
    if (dynamic_cast<const CSelectOperation*>(op))
        return "select";
    if (dynamic_cast<const CPartChangeOperation*>(op))
        return "part-change";
    if (dynamic_cast<const CCombineOperation*>(op))
        return "combine";
    return "?";
}

std::wstring Wide(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

TEST_F(BoxImageViewTest, DefaultOperationsByKeysAndPlace)
{
    Attach(0);
    const CPoint empty(10, 10), border(120, 50), corner(120, 80), inside(60, 50);
    const std::wstring arrow = CBoxEditorTools::DefaultCursor;
    struct Case {
        unsigned keys;
        CPoint at;
        bool activeA;
        const char* click;
        const char* drag;
        std::wstring cursor;
        bool autoScroll;
    } cases[] = {
        {0, empty, false, "-", "-", arrow, true},
        {0, border, false, "-", "resize", L"IDC_PU_WECURSOR", true},
        {0, corner, false, "-", "resize", L"IDC_PU_NWSECURSOR", true},
        {0, inside, false, "-", "-", arrow, true},
        {KF_Space, empty, false, "show", "scroll", L"IDC_PU_HANDCURSOR", false},
        {KF_Space, border, false, "show", "scroll", L"IDC_PU_HANDCURSOR", false},  // the scroll, not the resize
        {KF_Space | KF_Shift, border, false, "-", "resize", L"IDC_PU_WECURSOR", true},
        {KF_Command, empty, true, "activate", "move", L"IDC_PU_MOVEMODECURSOR", true},
        {KF_Command, inside, true, "activate", "move", L"IDC_PU_MOVEMODECURSOR", true},
        {KF_Command, empty, false, "activate", "-", arrow, true},
        {KF_Shift | KF_Control, border, false, "divide", "resize", L"IDC_PU_CROSSCURSOR", true},
        {KF_Shift | KF_Control, corner, false, "show", "resize", L"IDC_PU_CROSSSTOPCURSOR", true},
        {KF_Shift | KF_Control, inside, false, "show", "-", L"IDC_PU_CROSSSTOPCURSOR", true},
        {KF_Shift | KF_Control, empty, false, "-", "-", arrow, true},
    };
    DefaultsOnlyTool tool(view[0].get());
    for (const Case& c : cases) {
        if (c.activeA)
            view[0]->SetSelection(A, nullptr);
        else
            view[0]->DeactivateAll();
        tool.MouseMove(c.at, c.keys);
        const std::string label = std::to_string(c.keys) + " at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y);
        EXPECT_EQ(KindOf(tool.GetClickOperation()), c.click) << label;
        EXPECT_EQ(KindOf(tool.GetDragOperation()), c.drag) << label;
        EXPECT_EQ(Wide(tool.GetCursor()), c.cursor) << label;
        EXPECT_EQ(tool.IsAutoScrollEnabled(), c.autoScroll) << label;
    }
}

TEST_F(BoxImageViewTest, StickyAxesHoldUntilPassedAndTheImageBoundsTheDrag)
{
    Attach(0);
    CDragOperation drag(view[0].get(), CPoint(100, 100), 0, PObj::CSize(5, 0));
    {
        // A conversion made while x is still held keeps holding it.
        CDragOperation converted(drag, KF_Shift);
        converted.DragTo(CPoint(104, 120));
        EXPECT_EQ(converted.CurrentPoint(), CPoint(100, 120));
        EXPECT_EQ(converted.GetKeyFlags(), KF_Shift);
    }
    const struct {
        CPoint to, expected;
    } steps[] = {
        {{105, 130}, {100, 130}},  // 5 pixels: held
        {{95, 131}, {100, 131}},
        {{106, 131}, {106, 131}},  // 6 pixels: free for the rest of the drag
        {{101, 132}, {101, 132}},
        {{500, 400}, {400, 300}},  // clamped to the image, right and bottom edges included
        {{-5, -7}, {0, 0}},
    };
    for (const auto& step : steps) {
        drag.DragTo(step.to);
        EXPECT_EQ(drag.CurrentPoint(), step.expected) << step.to.x << "," << step.to.y;
    }
    CDragOperation converted(drag, 0);
    EXPECT_EQ(converted.InitialPoint(), CPoint(100, 100));
    EXPECT_EQ(converted.CurrentPoint(), CPoint(0, 0));
    converted.DragTo(CPoint(102, 100));
    EXPECT_EQ(converted.CurrentPoint(), CPoint(102, 100)) << "the freed axis stays free";
}

TEST_F(BoxImageViewTest, ToolChoiceFallsBackToTheFirstEnabledTool)
{
    // Without a layout the move tool and the delete tool are disabled; the hand is not.
    Tools(0x4000 | 0x20 | 0x10);
    CBoxEditorTools& tools = view[0]->Tools();
    EXPECT_FALSE(tools.IsToolEnable(5));
    EXPECT_FALSE(tools.IsToolEnable(6));
    EXPECT_EQ(tools.SelectTool(5), 15);
    EXPECT_EQ(tools.SelectTool(0), 0);
    EXPECT_FALSE(tools.HasActiveTool());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { tools.SelectTool(7); })) << "not in the set";
    // A name with the default cursor's text is the arrow, whatever string object carries it.
    const std::wstring copy = CBoxEditorTools::DefaultCursor;
    tools.SetCursor(L"IDC_PU_HANDCURSOR");
    tools.SetCursor(copy.c_str());
    EXPECT_EQ(tools.CurrentCursorName(), PObj::CUnicodeString(CBoxEditorTools::DefaultCursor));
    // Ids 23 to 32 make no tool and are never enabled.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view[0]->SetToolsSet(0x400000 | 0x4000); }));
    EXPECT_FALSE(view[0]->IsToolEnable(23));
}

TEST_F(BoxImageViewTest, NamedCursorsComeFromTheResourcesCachedByNameObjectAndText)
{
    // Every cursor the operations and tools name has its picture among the resources.
    const wchar_t* const names[] = {
#define PELM_BOX_CURSOR(name, picture, x, y) L## #name,
#include "Tools/BoxCursorList.h"
#undef PELM_BOX_CURSOR
    };
    for (const wchar_t* name : names) {
        WEMU::CCursor cursor;
        EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { cursor.LoadCursorW(name); })) << PObj::WideToUtf8(name, static_cast<int>(std::wcslen(name))).Ptr();
        EXPECT_NE(cursor.Handle(), nullptr);
    }
    // The text editor's cursors are among them too.
    {
        const CPelmUIGDIStorage storage;
        for (int i = 0; i < CPelmUIGDIStorage::C_Count; i++) {
            const wchar_t* name = CPelmUIGDIStorage::CursorName(static_cast<CPelmUIGDIStorage::TCursor>(i));
            EXPECT_NE(storage.Cursor(static_cast<CPelmUIGDIStorage::TCursor>(i)), nullptr)
                << PObj::WideToUtf8(name, static_cast<int>(std::wcslen(name))).Ptr();
        }
    }
    CBoxEditorTools& tools = view[0]->Tools();
    ASSERT_EQ(tools.CachedCursorCount(), 0);
    wchar_t reused[64];
    std::wcscpy(reused, L"IDC_PU_HANDCURSOR");
    tools.SetCursor(reused);
    NSCursor* hand = NSCursor::currentCursor();
    tools.SetCursor(reused);
    EXPECT_EQ(tools.CachedCursorCount(), 1);
    // Another string object with the same text is another entry; a freed and reused string with
    // another text brings its own cursor, not the one cached under the same address.
    const std::wstring same = L"IDC_PU_HANDCURSOR";
    tools.SetCursor(same.c_str());
    EXPECT_EQ(tools.CachedCursorCount(), 2);
    std::wcscpy(reused, L"IDC_PU_FISTCURSOR");
    tools.SetCursor(reused);
    EXPECT_EQ(tools.CachedCursorCount(), 3);
    EXPECT_NE(NSCursor::currentCursor(), hand);
    EXPECT_EQ(tools.CurrentCursorName(), PObj::CUnicodeString(L"IDC_PU_FISTCURSOR"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { tools.SetCursor(L"IDC_PU_NOSUCHCURSOR"); }));
    tools.SetCursor(nullptr);
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
}

TEST_F(BoxImageViewTest, CombineCursorsFollowTheModeAndWhetherTheReleaseCanFinish)
{
    Attach(0);
    const CPoint empty(330, 100), inText(60, 50);
    struct Case {
        Engine::TBlockType type;
        int layer;
        std::wstring ready, stopped;
    } cases[] = {
        {Engine::BT_Text, 1, L"IDC_PU_BLOCKTEXTCURSOR", L"IDC_PU_BLOCKTEXTSTOPCURSOR"},
        {Engine::BT_Table, 1, L"IDC_PU_BLOCKTABLECURSOR", L"IDC_PU_BLOCKTABLESTOPCURSOR"},
        {Engine::BT_Barcode, 1, L"IDC_PU_BLOCKBARCODECURSOR", L"IDC_PU_BLOCKBARCODESTOPCURSOR"},
        {Engine::BT_AnalysisArea, 1, L"IDC_PU_BLOCKREADCURSOR", L"IDC_PU_BLOCKREADSTOPCURSOR"},
    };
    for (const Case& c : cases) {
        CCombineOperation over(view[0].get(), empty, c.type, c.layer);
        over.Begin();
        EXPECT_EQ(Wide(over.GetCursor()), c.ready) << c.type;
        // Inside a text block only a picture may be drawn.
        CCombineOperation inside(view[0].get(), inText, c.type, c.layer);
        EXPECT_EQ(Wide(inside.GetCursor()), c.ready) << "not begun yet: " << c.type;
        inside.Begin();
        EXPECT_EQ(Wide(inside.GetCursor()), c.stopped) << c.type;
    }
    CCombineOperation picture(view[0].get(), inText, Engine::BT_Picture, 0);
    picture.Begin();
    EXPECT_EQ(Wide(picture.GetCursor()), L"IDC_PU_BLOCKPICTURECURSOR") << "a background picture inside text";
    // Add and cut show their mode cursor once begun, whether or not they can finish.
    const struct {
        unsigned keys;
        std::wstring before, begun;
    } parts[] = {{KF_Shift, L"IDC_PU_ADDBLOCKPARTCURSOR", L"IDC_PU_ADDBLOCKPARTMODECURSOR"},
                 {KF_Shift | KF_Alt, L"IDC_PU_CUTBLOCKPARTCURSOR", L"IDC_PU_CUTBLOCKPARTMODECURSOR"}};
    for (const auto& c : parts) {
        CCombineOperation operation(view[0].get(), CPoint(300, 200), c.keys);
        EXPECT_EQ(Wide(operation.GetCursor()), c.before);
        operation.Begin();
        EXPECT_FALSE(operation.CanFinish()) << "over a table";
        EXPECT_EQ(Wide(operation.GetCursor()), c.begun);
    }
    EXPECT_EQ(Wide(CCombineOperation(view[0].get(), empty, 0).GetCursor()), std::wstring(CBoxEditorTools::DefaultCursor));
}

TEST_F(BoxImageViewTest, IdleSelectionAndDestructionWorkAsAViewShould)
{
    Attach(0);
    Attach(1);
    Tools(0x4002);
    // The idle update goes to the tool and reports nothing.
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { view[0]->OnIdleUpdate(); }));
    // Selecting a block brings it into view.
    view[0]->ZoomRect(CRect(0, 0, 100, 75));
    ASSERT_TRUE((view[0]->GetVisibleImageRect() & CRect(220, 170, 380, 280)).IsRectEmpty());
    view[0]->SetSelection(T, nullptr);
    EXPECT_FALSE((view[0]->GetVisibleImageRect() & CRect(220, 170, 380, 280)).IsRectEmpty());
    EXPECT_EQ(Active(1), "T");
    // A view destroyed with its layout attached leaves no presentation listening to the blocks.
    static_cast<INotifySource<IBoxImageViewNotification>*>(view[1].get())->Unadvise(sinks[1].get());
    scroll[1]->setDocumentView(nullptr);
    view[1].reset();
    CRegionRects moved;
    moved.Add(CRect(30, 30, 130, 90));
    A->SetRegion(moved);
    view[0]->SetSelection(B, nullptr);
    view[0]->DeleteSelectedBlocks();
    EXPECT_EQ(view[0]->FindPresentation(B), nullptr);
    EXPECT_EQ(view[0]->FindPresentation(A)->BoxRegion().GetOuterRect(), CRect(30, 30, 130, 90));
}

TEST_F(BoxImageViewTest, AnInternalErrorInAHandlerEndsTheGestureAndTheNextEventIsServed)
{
    Attach(0);
    Enter(0);
    Send(0, NSMouseMoved, 250, 120);
    Tools(0x80000);
    ASSERT_EQ(view[0]->GetCurrentToolId(), 20);
    // The split-block tool reports an internal error over empty image; the handler takes it.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Send(0, NSMouseMoved, 5, 5); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Send(0, NSLeftMouseDown, 5, 5); }));
    EXPECT_FALSE(view[0]->HasActiveToolOperation());
    Send(0, NSLeftMouseUp, 5, 5);
    // The next gestures work: a click selects B, a drag on the active block moves it.
    view[0]->DeactivateAll();
    Click(0, CPoint(250, 120));
    EXPECT_EQ(Active(0), "B");
    Drag(0, CPoint(250, 120), CPoint(260, 125));
    EXPECT_EQ(Outer(B), CRect(160, 25, 310, 155));
}

TEST_F(BoxImageViewTest, PartChangeAddsToTheFirstTypeTouchedAndCutsTheBlocksActiveAtThePress)
{
    Attach(0);
    Attach(1);
    Tools(0x40 | 0x80);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 7) << "the add tool comes first";
    // Pressed on picture B, touching it alone first, then the text block F too: only B grows.
    DragPath(0, {CPoint(280, 60), CPoint(230, 65), CPoint(140, 70)});
    EXPECT_EQ(Outer(B), CRect(140, 20, 300, 150));
    EXPECT_NE(view[0]->FindPresentation(F), nullptr);
    EXPECT_EQ(Outer(F), CRect(160, 40, 200, 80));
    undo->Undo();
    EXPECT_EQ(Outer(B), CRect(150, 20, 300, 150));

    view[0]->SelectTool(8);
    EXPECT_EQ(view[1]->GetCurrentToolId(), 8);
    // F active at the press: the drag over B and F leaves B alone (not wholly inside) and deletes F,
    // which the rectangle covers, in one undo step.
    view[0]->SetSelection(F, nullptr);
    DragPath(0, {CPoint(155, 35), CPoint(180, 60), CPoint(205, 85)});
    EXPECT_EQ(view[0]->FindPresentation(F), nullptr);
    EXPECT_EQ(Outer(B), CRect(150, 20, 300, 150));
    undo->Undo();
    ASSERT_NE(view[0]->FindPresentation(F), nullptr);
    // With nothing active the first block touched becomes the target: A loses its corner.
    view[0]->DeactivateAll();
    DragPath(0, {CPoint(130, 90), CPoint(110, 70), CPoint(100, 60)});
    CRegionRects rects;
    A->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 2);
    EXPECT_EQ(Outer(A), CRect(20, 20, 120, 80));
    EXPECT_EQ(Active(1), "A");
    undo->Undo();
    A->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 1);
    // A click without movement changes nothing; tables are never cut.
    Click(0, CPoint(60, 50));
    DragPath(0, {CPoint(210, 160), CPoint(250, 200), CPoint(260, 210)});
    EXPECT_EQ(Outer(T), CRect(220, 170, 380, 280));
    T->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 1);
    A->GetRegion(rects);
    EXPECT_EQ(rects.Size(), 1);
}

TEST_F(BoxImageViewTest, DeleteToolDragDeletesTheBlocksWhollyInside)
{
    Attach(0);
    Tools(0x20);
    const int before = view[0]->Presentations().Size();
    // From empty image over A wholly and B partly: A goes, B stays.
    DragPath(0, {CPoint(5, 5), CPoint(100, 90), CPoint(160, 95)});
    EXPECT_EQ(view[0]->FindPresentation(A), nullptr);
    EXPECT_NE(view[0]->FindPresentation(B), nullptr);
    EXPECT_EQ(view[0]->Presentations().Size(), before - 1);
    undo->Undo();
    EXPECT_NE(view[0]->FindPresentation(A), nullptr);
    // The operation's own cursor shows while it runs.
    CDragDeleteOperation operation(view[0].get(), CPoint(5, 5), 0);
    EXPECT_EQ(Wide(operation.GetCursor()), L"IDC_PU_DRAGDELETECURSOR");
}

TEST_F(BoxImageViewTest, RenumberingFollowsTheClicksAndEndsWithTheDefaultTool)
{
    // Three numbered blocks A, B, X.
    IBlock* root = layout->GetBlock();
    PObj::CArray<int> gone;
    for (int k = 2; k <= 5; k++)
        gone.Add(k);
    PObj::CheckCast<IContainerBlock>(root)->GetBlocks()->DeleteAt(gone);
    IBlock* X = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(250, 180, 350, 250));
    Attach(0);
    ASSERT_EQ(view[0]->NumberedBlocksCount(), 3);
    Tools(0x10 | 0x800);
    view[0]->SelectTool(12);
    EXPECT_TRUE(view[0]->NeedDrawNumbers());
    const CPoint a(70, 50), b(225, 85), x(300, 215);
    Click(0, x);
    Click(0, a);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 12);
    Click(0, b);
    EXPECT_EQ(view[0]->GetBlockNumber(X), 0);
    EXPECT_EQ(view[0]->GetBlockNumber(A), 1);
    EXPECT_EQ(view[0]->GetBlockNumber(B), 2);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 5) << "the numbers went round: the default tool";
    undo->Undo();
    EXPECT_EQ(view[0]->GetBlockNumber(X), 2);
    EXPECT_EQ(view[0]->GetBlockNumber(A), 0);

    // Alt on the block numbered 2 (B): the next click gives number 3.
    view[0]->SelectTool(12);
    auto* tool = static_cast<CBoxRenumberTool*>(view[0]->Tools().GetTool(12));
    // A prepared Alt click that is dropped leaves the numbers as they were.
    tool->MouseMove(b, KF_Alt);
    tool->MouseMove(CPoint(5, 5), 0);
    EXPECT_EQ(tool->StartNumber(), 0);
    EXPECT_EQ(tool->NextNumber(), 0);
    Click(0, b, NSAlternateKeyMask);
    EXPECT_EQ(tool->StartNumber(), 1);
    EXPECT_EQ(tool->NextNumber(), 2);
    Click(0, a);
    EXPECT_EQ(view[0]->GetBlockNumber(A), 2);
    EXPECT_EQ(view[0]->GetBlockNumber(B), 0);
    EXPECT_EQ(view[0]->GetCurrentToolId(), 12);
}

TEST_F(BoxImageViewTest, SplitBlockToolMovesOrReshapesOnlyTheActiveBlock)
{
    Attach(0);
    Tools(0x80000);
    CBoxEditorTool* tool = view[0]->Tools().GetTool(20);
    ASSERT_NE(tool, nullptr);
    const struct {
        CPoint at;
        bool activeA;
        const char* click;
        const char* drag;
    } cases[] = {
        {{60, 50}, false, "activate", "-"},
        {{60, 50}, true, "activate", "move"},
        {{120, 50}, true, "activate", "resize"},
    };
    for (const auto& c : cases) {
        if (c.activeA)
            view[0]->SetSelection(A, nullptr);
        else
            view[0]->SetSelection(B, nullptr);
        tool->MouseMove(c.at, 0);
        EXPECT_EQ(KindOf(tool->GetClickOperation()), c.click) << c.at.x << " " << c.activeA;
        EXPECT_EQ(KindOf(tool->GetDragOperation()), c.drag) << c.at.x << " " << c.activeA;
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { tool->MouseMove(CPoint(5, 5), 0); })) << "no block there";
}

TEST_F(BoxImageViewTest, SpaceScrollsUntilItsReleaseAndPageKeysWaitForTheDrag)
{
    Attach(0);
    Tools(0x4002);
    window->makeFirstResponder(view[0]->GetNSView());
    CBoxEditorTools& tools = view[0]->Tools();
    const PObj::CUnicodeString hand(L"IDC_PU_HANDCURSOR"), text(L"IDC_PU_BLOCKTEXTCURSOR");
    Enter(0);
    Send(0, NSMouseMoved, 330, 100);
    EXPECT_EQ(tools.CurrentCursorName(), text);
    // A new view ignores Space until it has seen a release.
    Key(NSKeyDown, 49);
    EXPECT_EQ(tools.CurrentCursorName(), text);
    Key(NSKeyUp, 49);
    Key(NSKeyDown, 49);
    EXPECT_EQ(tools.CurrentCursorName(), hand);
    // An auto-repeated Space does not start the hand again.
    tools.GetCurrentTool()->MouseMove(CPoint(330, 100), 0);
    tools.SetCursor();
    Key(NSKeyDown, 49, true);
    EXPECT_EQ(tools.CurrentCursorName(), text);
    // A drag while Space is held scrolls instead of drawing a block.
    const int before = view[0]->Presentations().Size();
    Send(0, NSMouseMoved, 330, 100);
    EXPECT_EQ(tools.CurrentCursorName(), hand);
    Drag(0, CPoint(330, 100), CPoint(380, 150));
    EXPECT_EQ(view[0]->Presentations().Size(), before);
    Key(NSKeyUp, 49);
    EXPECT_EQ(tools.CurrentCursorName(), text);

    // Page Down during a drag is swallowed; without one it scrolls.
    view[0]->ZoomRect(CRect(0, 0, 100, 75));
    const CRect top = view[0]->GetVisibleImageRect();
    tools.OnMouseMove(0, CPoint(top.left + 10, top.top + 10));
    tools.OnLButtonDown(KF_LButton, CPoint(top.left + 10, top.top + 10));
    tools.OnMouseMove(KF_LButton, CPoint(top.left + 20, top.top + 20));
    ASSERT_TRUE(view[0]->HasActiveToolOperation());
    Key(NSKeyDown, 121);
    Key(NSKeyUp, 121);
    EXPECT_EQ(view[0]->GetVisibleImageRect(), top);
    Key(NSKeyDown, 53);  // Escape cancels the drag
    EXPECT_FALSE(view[0]->HasActiveToolOperation());
    Key(NSKeyDown, 121);
    EXPECT_GT(view[0]->GetVisibleImageRect().top, top.top);
}

TEST_F(BoxImageViewTest, AltKeysRecordThePressPointAndConvertTheDrag)
{
    Attach(0);
    Tools(0x4002);
    Enter(0);
    Send(0, NSMouseMoved, 330, 100);
    EXPECT_EQ(view[0]->AltPressPoint(), NullPoint);
    // The window layer delivers no system keys: the handlers are called as it would.
    WEMU::SetCurrentFlags(NSAlternateKeyMask);
    view[0]->OnSysKeyDown(18, 1, 0);
    EXPECT_EQ(view[0]->AltPressPoint(), CPoint(330, 100));
    Send(0, NSMouseMoved, 340, 110, NSAlternateKeyMask);
    view[0]->OnSysKeyDown(18, 1, 0x4000);
    EXPECT_EQ(view[0]->AltPressPoint(), CPoint(330, 100)) << "a repeat keeps the point";
    // Shift+Alt during a text-block drag turns it into a cut.
    CBoxEditorTools& tools = view[0]->Tools();
    WEMU::SetCurrentFlags(0);
    tools.OnMouseMove(0, CPoint(330, 100));
    tools.OnLButtonDown(KF_LButton, CPoint(330, 100));
    tools.OnMouseMove(KF_LButton, CPoint(350, 120));
    WEMU::SetCurrentFlags(NSShiftKeyMask | NSAlternateKeyMask);
    view[0]->OnSysKeyDown(18, 1, 0);
    auto* combine = dynamic_cast<CCombineOperation*>(tools.GetCurrentTool()->GetDragOperation());
    ASSERT_NE(combine, nullptr);
    EXPECT_EQ(combine->Mode(), 10);
    WEMU::SetCurrentFlags(0);
    view[0]->OnSysKeyUp(18, 1, 0);
    // The repaint after the cancel replays the hover; it meets no half-cancelled drag.
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { tools.CancelToolOperation(); }));
    EXPECT_FALSE(view[0]->HasActiveToolOperation());
}

TEST_F(BoxImageViewTest, AutoScrollRepeatsTheDragStepAndWhatThisPlatformLacksReports)
{
    Attach(0);
    Tools(0x4002);
    // Without an operation the view does not scroll by itself.
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { view[0]->DoAutoHScroll(1); }));
    Enter(0);
    Send(0, NSMouseMoved, 330, 100);
    CBoxEditorTools& tools = view[0]->Tools();
    tools.OnLButtonDown(KF_LButton, CPoint(330, 100));
    tools.OnMouseMove(KF_LButton, CPoint(350, 120));
    // The mouse is at (380, 150) now: the drag follows it before the (missing) scroll of the base view.
    Send(0, NSMouseMoved, 380, 150, 0);
    tools.OnMouseMove(KF_LButton, CPoint(350, 120));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view[0]->DoAutoVScroll(1); }));
    EXPECT_EQ(tools.GetCurrentTool()->GetDragOperation()->CurrentPoint(), CPoint(380, 150));
    tools.CancelToolOperation();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { view[0]->ZoomToSelectedBlocks(); },
             [&] { view[0]->CopyToClipboard(); },
             [&] { EXPECT_FALSE(view[0]->CanCopyToClipboard()); },
             [&] { view[0]->SetBlockDialogPane(Engine::BT_Text, Engine::BLT_Main, nullptr); },
         })
        EXPECT_TRUE(PObjTesting::RaisesInternalError(call));
}

TEST(BoxImageViewSync, TellsOnlyChangesAndCleansSilently)
{
    struct Sink : IBoxImageViewSyncNotify {
        void NotifyBlockActivityChanged(const IBlock*) override { blocks++; }
        void NotifyActiveToolChanged() override { tools++; }
        int blocks = 0, tools = 0;
    } sink;
    PObj::CPtr<IBoxImageViewSync> sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
    PObj::CheckCast<INotifySource<IBoxImageViewSyncNotify>>(sync)->Advise(&sink, 0);
    const IBlock* a = reinterpret_cast<const IBlock*>(0x1000);
    const IBlock* b = reinterpret_cast<const IBlock*>(0x2000);
    sync->SetActiveBlock(a, true);
    sync->SetActiveBlock(a, true);
    sync->SetActiveBlock(b, false);
    EXPECT_EQ(sink.blocks, 1);
    sync->SetActiveBlock(b, true);
    sync->Clean();
    EXPECT_FALSE(sync->IsActiveBlock(a));
    EXPECT_FALSE(sync->IsActiveBlock(b));
    EXPECT_EQ(sink.blocks, 2);
    sync->SetActiveTool(15);
    sync->SetActiveTool(15);
    EXPECT_EQ(sink.tools, 1);
    EXPECT_EQ(sync->GetActiveTool(), 15);
    PObj::CheckCast<INotifySource<IBoxImageViewSyncNotify>>(sync)->Unadvise(&sink);
}

}  // namespace
