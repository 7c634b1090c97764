// The overview and the zoom view over a real page: tools, processed rectangles drawn with the mask
// pen, the zoom frame, bringing rectangles into sight, the letter box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/OverView.h"
#include "PageInWindow.h"
#include "PelmUITestImages.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

// Collects the points the view reports, in the order they come, so that one comparison can check
// several calls.
class Clicks : public IBoxImageViewNotification {
public:
    void NotifyImageAfterClick(IBoxImageView*, const CPoint& point) override { points.push_back(point); }
    std::vector<CPoint> points;
};

// Runs the overview over a page with one text block, A. The page and the sync object are kept in
// the fixture, so a test can attach a second view to the same ones.
class OverViewTest : public PelmUITesting::CPageInWindow {
protected:
    void SetUp() override
    {
        MakePage(PelmUITesting::BlankImage(400, 300, 72));
        // The block is added before the undo stack is attached, so the first step a test undoes is
        // its own and not this one.
        A = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Text, CRect(20, 20, 120, 80));
        AttachUndo();
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
        MakeWindow();
        made = PObj::CreateObject<IOverView>(L"PelmUI.OverView");
        overview = dynamic_cast<COverView*>(made.Ptr());
        ASSERT_NE(overview, nullptr);
        scroll[0]->setDocumentView(overview->GetNSView());
        overview->SetPageLayout(page, sync);
    }
    void TearDown() override
    {
        // Events still waiting in the queue could otherwise reach a view that is about to go.
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
        overview->ReleasePageLayout();
        // The raw pointer is cleared before made lets go of the same object.
        overview = nullptr;
        made = nullptr;
        ReleasePage();
    }
    // Takes window coordinates, so image points must be converted first, and shows what the last
    // display drew.
    CGPixelRGBA Pixel(int x, int y) const { return CGBitmapContextGetPixel(window->backingContext(), x, y); }

    IBlock* A;
    PObj::CPtr<IBoxImageViewSync> sync;
    PObj::CPtr<IOverView> made;
    COverView* overview = nullptr;
};

TEST_F(OverViewTest, ToolsInTableOrder)
{
    // Ids 1 to 12, 15, 19, 20, 21 and 22, every one made, in the order of the tool table's rows.
    const std::vector<int> table = {1, 2, 3, 4, 21, 5, 6, 7, 8, 9, 10, 11, 12, 15, 19, 20, 22};
    // This local list hides the fixture's member of the same name inside the test.
    std::vector<int> made;
    for (int i = 0; i < overview->Tools().ToolCount(); i++)
        made.push_back(overview->Tools().ToolIdAt(i));
    EXPECT_EQ(made, table);
    EXPECT_TRUE(overview->Tools().HasActiveTool()) << "the attach selects the default tool";
}

TEST_F(OverViewTest, ProcessedRectanglesByKind)
{
    EXPECT_EQ(overview->KindColor(0), RGB(0, 127, 255)) << "the default recognition colours merged at 128";
    // The counts carry on from row to row. Kind 2 goes to a list of its own and leaves the current
    // kind at 0. Kind 1 differs from the current kind, so the two rectangles of kind 0 are dropped
    // and the count starts again at 1, while the second pass rectangle stays.
    struct Step {
        int kind;
        CRect rect;
        int processed, secondPass, current;
    } steps[] = {
        {0, CRect(200, 100, 240, 140), 1, 0, 0}, {0, CRect(250, 100, 290, 140), 2, 0, 0},
        {2, CRect(200, 200, 240, 240), 2, 1, 0}, {1, CRect(300, 100, 340, 140), 1, 1, 1},
    };
    for (const Step& s : steps) {
        made->ReportProcessRect(s.kind, s.rect);
        EXPECT_EQ(overview->ProcessedRects().Size(), s.processed) << s.kind;
        EXPECT_EQ(overview->SecondPassRects().Size(), s.secondPass) << s.kind;
        EXPECT_EQ(overview->CurrentKind(), s.current) << s.kind;
    }
    // Kinds 0 to 2 are accepted above; 3 must raise an internal error.
    EXPECT_INTERNAL_ERROR(made->ReportProcessRect(3, CRect(0, 0, 5, 5)));
    // Drawn with the mask pen over the white page.
    overview->Invalidate();
    window->display();
    ASSERT_TRUE(CGBitmapContextWritePNG(window->backingContext(), (::testing::TempDir() + "overview-processed.png").c_str()));
    CPoint inKind1(320, 120), inSecond(220, 220), gone(220, 120);
    // The loop goes over pointers so that the conversion changes the three named points and not
    // copies of them. Each is the middle of a reported rectangle: (300, 100, 340, 140) gives (320,
    // 120).
    for (CPoint* p : {&inKind1, &inSecond, &gone})
        overview->ImageToClient(*p);
    const uint32_t color1 = overview->KindColor(1), color2 = overview->KindColor(2);
    EXPECT_EQ(Pixel(inKind1.x, inKind1.y).red, GetRValue(color1));
    EXPECT_EQ(Pixel(inKind1.x, inKind1.y).blue, GetBValue(color1));
    EXPECT_EQ(Pixel(inSecond.x, inSecond.y).green, GetGValue(color2));
    EXPECT_EQ(Pixel(gone.x, gone.y).red, 255) << "the kind-0 rectangles went with the kind change";
    // The end of recognition empties both lists, the second pass included, and sets the current
    // kind back to -1.
    made->NotifyRecognitionEnd();
    EXPECT_EQ(overview->ProcessedRects().Size() + overview->SecondPassRects().Size(), 0);
    EXPECT_EQ(overview->CurrentKind(), -1);
}

TEST_F(OverViewTest, ZoomFrameAndBringingIntoSight)
{
    made->SetZoomFrame(CRect(300, 200, 500, 400));
    EXPECT_EQ(overview->ZoomFrame(), CRect(300, 200, 400, 300)) << "clipped to the page";
    PObj::CArray<CRect> strips;
    overview->ZoomFrameStrips(strips);
    ASSERT_EQ(strips.Size(), 4);
    // The strip along the top is 3 high, from y 199 to 202 around the frame's top at 200. It
    // reaches 1 past the left side at 300 and 2 past the right side at 400.
    EXPECT_EQ(strips[0], CRect(299, 199, 402, 202)) << "only the outline's strips are repainted";
    // With no part on the 400 x 300 page the frame becomes empty; the one set before is not kept.
    made->SetZoomFrame(CRect(500, 500, 600, 600));
    EXPECT_TRUE(overview->ZoomFrame().IsRectEmpty());
    Clicks told;
    static_cast<INotifySource<IBoxImageViewNotification>*>(overview)->Advise(&told, 0);
    made->SetZoomFrame(CRect(100, 100, 200, 200));
    // These calls report a centre and leave the frame alone. A rectangle inside the frame gives
    // the frame's own centre, (150, 150). For (250, 40, 270, 60) the 100 x 100 frame would shift
    // just far enough, to (170, 40), with its centre at (220, 90). The strict call takes the
    // centre of the rectangle itself, (20, 20).
    overview->SetZoomOnRect(CRect(120, 120, 130, 130));
    overview->SetZoomOnRect(CRect(250, 40, 270, 60));
    overview->SetZoomOnRectStrict(CRect(10, 10, 30, 30));
    EXPECT_EQ(told.points, (std::vector<CPoint>{CPoint(150, 150), CPoint(220, 90), CPoint(20, 20)}));
    EXPECT_EQ(overview->ZoomFrame(), CRect(100, 100, 200, 200)) << "the frame changes only when it is set";
    // The listener is local to the test, while the view lives until TearDown.
    static_cast<INotifySource<IBoxImageViewNotification>*>(overview)->Unadvise(&told);
}

TEST_F(OverViewTest, DeleteRemovesTheSelectedBlock)
{
    // In the overview and in the zoom view over the same page alike.
    PObj::CPtr<IZoomView> zoomMade = PObj::CreateObject<IZoomView>(L"PelmUI.ZoomView");
    auto* zoom = dynamic_cast<CZoomView*>(zoomMade.Ptr());
    ASSERT_NE(zoom, nullptr);
    // The same page and sync object as the overview, so a change made through one view has to show
    // in the other.
    zoom->SetPageLayout(page, sync);
    for (COverViewBase* view : {static_cast<COverViewBase*>(overview), static_cast<COverViewBase*>(zoom)}) {
        SCOPED_TRACE(view == zoom ? "zoom view" : "overview");
        PObj::CArray<const IBlock*> selected;
        selected.Add(A);
        view->SetSelectedBlocks(selected);
        view->OnKeyDown(46, 1, 0);
        EXPECT_EQ(overview->FindPresentation(A), nullptr);
        EXPECT_EQ(zoom->FindPresentation(A), nullptr);
        // Brings the block back under the same pointer, which the second round of the loop needs
        // for selecting it again.
        undo->Undo();
        EXPECT_NE(overview->FindPresentation(A), nullptr);
        EXPECT_NE(zoom->FindPresentation(A), nullptr);
    }
    // The zoom view gives up the page before its local pointer goes out of scope.
    zoom->ReleasePageLayout();
    overview->ReleasePageLayout();
    EXPECT_FALSE(overview->HasAnyPageLayout());
    overview->OnKeyDown(46, 1, 0);  // no image: nothing
    overview->SetPageLayout(page, sync);
    EXPECT_INTERNAL_ERROR(overview->SetPageLayout(page, sync)) << "a page is attached already";
}

// A zoom view whose visible part is set by the test and whose centring is recorded.
class RecordingZoomView : public CZoomView {
public:
    PObj::CRect GetVisibleImageRect() const override { return visible; }
    // Notes the point and reports success without scrolling, so the visible part stays as the test
    // set it and the calls do not affect each other.
    bool SetCenterPoint(const PObj::CPoint& point) override
    {
        centred.push_back(point);
        return true;
    }
    CRect visible;
    std::vector<CPoint> centred;
};

TEST(ZoomView, BringingIntoSightLetterBoxAndColourMode)
{
    // This test has no fixture, so it brings its own pool for Cocoa objects. Declared first, it
    // outlives the view.
    NSAutoreleasePool pool;
    PObj::CPtr<RecordingZoomView> zoom(new RecordingZoomView);
    zoom->visible = CRect(0, 0, 100, 100);
    // The visible part is 100 x 100. To show x up to 270 its centre must go to 270 - 50 = 220,
    // while y 40 to 60 is in sight already and stays at 50. The second rectangle is fully visible,
    // and the centre asked for is the present one, (50, 50).
    zoom->SetZoomOnRect(CRect(250, 40, 270, 60));
    zoom->SetZoomOnRect(CRect(20, 20, 40, 40));
    EXPECT_EQ(zoom->centred, (std::vector<CPoint>{CPoint(220, 50), CPoint(50, 50)}));
    EXPECT_FALSE(zoom->ShouldFillBlockInterior()) << "outlines only";
    zoom->SetSymbolRect(CRect(10, 10, 20, 20));
    EXPECT_EQ(zoom->LetterBox(), CRect(10, 10, 20, 20));
    zoom->SetSymbolRect(CRect(30, 30, 40, 40), CRect(0, 0, 100, 100), false);
    EXPECT_EQ(zoom->LetterBox(), CRect(30, 30, 40, 40));
    // Releasing clears the letter box even though no page was attached to this view.
    zoom->ReleasePageLayout();
    EXPECT_TRUE(zoom->LetterBox().IsRectEmpty());
    // With colour mode off the view asks only for its visible part.
    zoom->SetImage(PelmUITesting::BlankImage(50, 50, 72));
    // The change is made on a copy, and the view takes it on with SetSettings.
    PObj::CPtr<IImageViewSettings> settings = PObj::DuplicateObject<IImageViewSettings>(zoom->GetSettings().Ptr());
    settings->SetColorMode(false);
    zoom->SetSettings(settings);
    // The image is just 50 x 50, so the answer follows from the colour mode and not from the size;
    // turning the mode on again reverses it.
    EXPECT_TRUE(zoom->IsLargeImage());
    settings->SetColorMode(true);
    zoom->SetSettings(settings);
    EXPECT_FALSE(zoom->IsLargeImage());
    EXPECT_INTERNAL_ERROR(static_cast<IZoomView*>(zoom.Ptr())->SetSettings(nullptr));
}

}  // namespace
