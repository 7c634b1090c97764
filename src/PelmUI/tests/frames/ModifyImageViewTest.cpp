// The image-editing view over a real page image: tool selection, the crop rectangle and the
// perspective points of its interface, the crop, perspective and split frames and their drags, the
// preview, and erasing followed by the frames' adjustment.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "ImageBytes.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ModifyImageView.h"
#include "PageInWindow.h"
#include "PelmUITestImages.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

// Stands in for the window that listens to the view: it keeps the last tool announced and how
// often a notice came.
class Completions : public IModifyImageViewNotification {
public:
    void NotifyToolActionComplete(TModifyImageTool tool) override { last = tool, count++; }
    int last = -1, count = 0;
};

// A modify view over a page of 1000 x 800 pixels at 72 dpi (ratio 1).
class ModifyImageViewTest : public PelmUITesting::CPageInWindow {
protected:
    // The view is created before it is given an image, so its frames first take their places when
    // SetImageDocument brings the page in; the tests of the default frames count on that order.
    void SetUp() override
    {
        MakePage(PelmUITesting::BlankImage(1000, 800, 72));
        AttachUndo();
        MakeWindow();
        view = PObj::CreateObject<IModifyImageView>(L"ModifyImageView");
        modify = dynamic_cast<CModifyImageView*>(view.Ptr());
        ASSERT_NE(modify, nullptr);
        scroll[0]->setDocumentView(modify->GetNSView());
        modify->SetImageDocument(page->GetImage());
    }
    // The raw pointer goes first because it points into the object that view holds, and the view
    // goes before the page whose image it shows.
    void TearDown() override
    {
        modify = nullptr;
        view = nullptr;
        ReleasePage();
    }
    // A press, two moves and a release through the view's tool set (image points).
    void Drag(CPoint from, CPoint to, unsigned keys = 0, CRect* during = nullptr)
    {
        CBoxEditorTools& tools = modify->Tools();
        tools.OnMouseMove(keys, from);
        tools.OnLButtonDown(keys | KF_LButton, from);
        // The stop at the halfway point matters where a drag is refused: the frame then keeps what
        // this move gave it. From y 300 to 171 the stop is at (300 + 171) / 2 = 235.
        tools.OnMouseMove(keys | KF_LButton, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        tools.OnMouseMove(keys | KF_LButton, to);
        // Read while the button is still down, so this is the cursor of the running drag and not
        // the one after the release.
        cursor = tools.CurrentCursorName();
        if (during)
            *during = view->GetCropRect();
        tools.OnLButtonUp(keys, to);
    }
    // The cursor is taken after the move and before the press, since the press may add or remove a
    // line and so change what lies under the pointer.
    void Click(CPoint at, unsigned keys = 0)
    {
        CBoxEditorTools& tools = modify->Tools();
        tools.OnMouseMove(keys, at);
        cursor = tools.CurrentCursorName();
        tools.OnLButtonDown(keys | KF_LButton, at);
        tools.OnLButtonUp(keys, at);
    }
    // The corners come back clockwise from the top left, so index 2 is the bottom right one and
    // index 3 the bottom left.
    std::vector<CPoint> Corners() const
    {
        CPoint p[4];
        view->GetPerspectivePoints(p[0], p[1], p[2], p[3]);
        return {p[0], p[1], p[2], p[3]};
    }
    // Copies the positions out, so that a result can be compared with a plain vector and stays as
    // it was when the lines change later.
    std::vector<int> Vertical() const
    {
        const PObj::CArray<int>& lines = modify->GetSplitPresentation().VerticalLines();
        return std::vector<int>(lines.GetPtr(), lines.GetPtr() + lines.Size());
    }

    // Holds the object; modify below is the same object seen as its class, for the members that
    // the interface does not offer, and is valid only as long as this pointer holds it.
    PObj::CPtr<IModifyImageView> view;
    CModifyImageView* modify = nullptr;
    // The cursor name that the last Drag or Click saw; a test that calls the tools directly must
    // ask them itself.
    PObj::CUnicodeString cursor;
};

TEST_F(ModifyImageViewTest, ANewViewAndItsToolSelection)
{
    EXPECT_EQ(view->GetSelectedModifyTool(), -1);
    EXPECT_EQ(view->GetBrightness(), 0);
    EXPECT_EQ(view->GetContract(), 0);
    EXPECT_TRUE(IsDefaultParams(view->GetCorrectLevelsParams()));
    // The mask 0x7B000 made its tools in table order.
    CBoxEditorTools& tools = modify->Tools();
    // The mask has six bits set: 12, 13, 15, 16, 17 and 18. The list below is not in ascending
    // order, 19 stands before 16, so the order has to come from the table.
    ASSERT_EQ(tools.ToolCount(), 6);
    const TBoxEditorToolId ids[] = {13, 14, 19, 16, 17, 18};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(tools.ToolIdAt(i), ids[i]);
    // Each tool shows its own frame and hides the others. Both split tools share one presentation,
    // while the erase tool and the hand show no frame at all.
    struct Case {
        TModifyImageTool tool;
        TBoxEditorToolId blockTool;
        bool crop, split, perspective;
    } cases[] = {
        {MIT_Crop, 14, true, false, false},         {MIT_SplitVertical, 16, false, true, false},
        {MIT_SplitHorizontal, 17, false, true, false}, {MIT_Erase, 13, false, false, false},
        {MIT_Perspective, 18, false, false, true},  {MIT_Hand, 19, false, false, false},
    };
    for (const Case& c : cases) {
        view->SelectModifyTool(c.tool);
        EXPECT_EQ(view->GetSelectedModifyTool(), c.tool);
        EXPECT_EQ(modify->GetCurrentToolId(), c.blockTool);
        EXPECT_EQ(modify->GetCropPresentation().IsVisible(), c.crop) << c.tool;
        EXPECT_EQ(modify->GetSplitPresentation().IsVisible(), c.split) << c.tool;
        EXPECT_EQ(modify->GetPerspectivePresentation().IsVisible(), c.perspective) << c.tool;
    }
    // A value outside the tools listed above must raise an internal error rather than be taken as
    // a selection.
    EXPECT_INTERNAL_ERROR(view->SelectModifyTool(static_cast<TModifyImageTool>(6)));
    // The image tools need the image-editing view.
    CBoxImageView plain;
    EXPECT_INTERNAL_ERROR(plain.SetToolsSet(0x2000));
}

TEST_F(ModifyImageViewTest, CropRectPlacement)
{
    // Integer division gives the margins: 1000 / 6 = 166 and 800 / 6 = 133, so the right side is
    // 1000 - 166 = 834 and the bottom 800 - 133 = 667.
    EXPECT_EQ(view->GetCropRect(), CRect(166, 133, 834, 667)) << "the default frame: a sixth in on every side";
    // With locate a rectangle over the edge keeps its size and is shifted in: 900 to 1100 becomes
    // 800 to 1000. Without it the part outside is cut off. One that is too wide, from -100 to
    // 1200, ends as the full width even with locate. The answer is true only for the rectangle
    // that was taken as asked.
    struct Case {
        CRect asked;
        bool locate;
        bool answer;
        CRect frame;
    } cases[] = {
        {CRect(900, 100, 1100, 300), true, false, CRect(800, 100, 1000, 300)},
        {CRect(900, 100, 1100, 300), false, false, CRect(900, 100, 1000, 300)},
        {CRect(100, 100, 300, 300), false, true, CRect(100, 100, 300, 300)},
        {CRect(-100, 0, 1200, 50), true, false, CRect(0, 0, 1000, 50)},
        {CRect(2000, 2000, 2100, 2100), false, false, CRect(0, 0, 1000, 50)},  // wholly outside: unchanged
    };
    // The rows must run in this order: the last one is refused and is checked against the frame
    // that the row before it left.
    for (const Case& c : cases) {
        EXPECT_EQ(view->SetCropRect(c.asked, c.locate), c.answer) << c.asked.left << " " << c.locate;
        EXPECT_EQ(view->GetCropRect(), c.frame) << c.asked.left << " " << c.locate;
    }
    // A frame outside a new image becomes that image's default frame.
    modify->GetCropPresentation().SetCurrentCropRect(CRect(700, 0, 800, 100));
    // The new image is 600 wide, so a frame from 700 to 800 has no part in it. The default is then
    // worked out again: 600 / 6 = 100 and 900 / 6 = 150 for the margins.
    page->GetImage()->ReplaceImage(PelmUITesting::BlankImage(600, 900, 72));
    EXPECT_EQ(view->GetCropRect(), CRect(100, 150, 500, 750));
}

TEST_F(ModifyImageViewTest, PerspectivePointsRoundTripInClockwiseOrder)
{
    // Made before the image came, the frame took the default of the image's arrival.
    EXPECT_EQ(Corners(), (std::vector<CPoint>{CPoint(166, 133), CPoint(834, 133), CPoint(834, 667), CPoint(166, 667)}));
    // A second presentation on the same view, built while the image is there. Its margins are 1000
    // / 10 = 100 and 800 / 10 = 80, unlike the sixth that the view's own frame took.
    const CPerspectivePresentation later(modify);
    EXPECT_EQ(later.GetPerspectivePoints().topLeft, CPoint(100, 80)) << "made over the image: a tenth in";
    EXPECT_EQ(later.GetPerspectivePoints().bottomRight, CPoint(900, 720));
    view->SetPerspectivePoints(CPoint(10, 10), CPoint(90, 10), CPoint(90, 80), CPoint(10, 80));
    EXPECT_EQ(Corners(), (std::vector<CPoint>{CPoint(10, 10), CPoint(90, 10), CPoint(90, 80), CPoint(10, 80)}));
    // The interface takes the bottom left corner as its fourth point, while the quad names its
    // corners. Reading the field by name shows that the two orders are not mixed up on the way in.
    const CQuad& stored = modify->GetPerspectivePresentation().GetPerspectivePoints();
    EXPECT_EQ(stored.bottomLeft, CPoint(10, 80)) << "kept in row order";
    // The frame at the whole old image halves with an image half the size.
    view->SetPerspectivePoints(CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 800), CPoint(0, 800));
    page->GetImage()->ReplaceImage(PelmUITesting::BlankImage(500, 400, 72));
    // Both axes are halved here, 1000 to 500 and 800 to 400, so a frame over the whole image still
    // covers the whole image.
    EXPECT_EQ(Corners(), (std::vector<CPoint>{CPoint(0, 0), CPoint(500, 0), CPoint(500, 400), CPoint(0, 400)}));
}

TEST_F(ModifyImageViewTest, CropDrags)
{
    view->SelectModifyTool(MIT_Crop);
    view->SetCropRect(CRect(200, 200, 600, 500), false);
    // Each row starts from the frame the row before it left. A resize puts the side at the pointer
    // itself, 200 to 150, without keeping the 10 pixels between the press and the side. A move
    // adds the distance dragged: (20, 30) turns (150, 200, 600, 500) into (170, 230, 620, 530).
    // The third row asks for 600 to the right but gets 380, where the right side meets 1000, and
    // the width stays 450.
    struct Case {
        const char* what;
        CPoint from, to;
        CRect frame;
    } cases[] = {
        {"10 inside the border resizes", CPoint(210, 300), CPoint(150, 300), CRect(150, 200, 600, 500)},
        {"20 inside moves", CPoint(300, 300), CPoint(320, 330), CRect(170, 230, 620, 530)},
        {"against the right edge the move stops", CPoint(300, 300), CPoint(900, 300), CRect(550, 230, 1000, 530)},
        {"20 outside creates", CPoint(100, 100), CPoint(131, 131), CRect(100, 100, 131, 131)},
        {"30 wide is refused", CPoint(20, 20), CPoint(50, 220), CRect(100, 100, 131, 131)},
    };
    // The last two rows mark the least size: 31 x 31 is accepted, while 30 wide is refused
    // although it is 200 high, and the frame made just before stays.
    for (const Case& c : cases) {
        Drag(c.from, c.to);
        EXPECT_EQ(view->GetCropRect(), c.frame) << c.what;
    }
    // A drag up and to the left reports the frame it would give while it runs.
    CRect during;
    // The press is at the bottom right corner of the new frame and the release at its top left, so
    // the sides must be put in order for the rectangle to have left below right: 640 to 700 and
    // 520 to 600.
    Drag(CPoint(700, 600), CPoint(640, 520), 0, &during);
    EXPECT_EQ(during, CRect(640, 520, 700, 600));
    EXPECT_EQ(view->GetCropRect(), CRect(640, 520, 700, 600)) << "after the drag: the frame";
    // Every mouse move of the crop tool is announced.
    Completions told;
    // The cast names which notification source of the view is meant. The listener is a local
    // object, so it has to be taken off again before the test ends, as the view lives until
    // TearDown.
    static_cast<INotifySource<IModifyImageViewNotification>*>(modify)->Advise(&told, 0);
    // This move goes to the view itself and not to its tool set as in Drag, so the drags above are
    // not part of the count.
    modify->OnMouseMove(0, CPoint(5, 5));
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.last, MIT_Crop);
    static_cast<INotifySource<IModifyImageViewNotification>*>(modify)->Unadvise(&told);
}

TEST_F(ModifyImageViewTest, CropResizeBeginsNearTheImageOnly)
{
    // The frame covers the whole image, so a press near one of its sides can also lie outside the
    // image, which is the case examined here.
    view->SetCropRect(CRect(0, 0, 1000, 800), false);
    // Past the left and the top edge, 5 pixels are already too many. Past the right edge 10 are
    // still accepted and 16 are not.
    struct Case {
        CPoint press;
        bool begins;
    } cases[] = {{CPoint(-5, 300), false}, {CPoint(300, -5), false}, {CPoint(1010, 300), true}, {CPoint(1016, 300), false}};
    // Each operation is a temporary that is asked and dropped without running, so the frame is the
    // same for all four presses.
    for (const Case& c : cases)
        EXPECT_EQ(CCropResizeOperation(modify, c.press, 0).CanBegin(), c.begins) << c.press.x << "," << c.press.y;
}

TEST_F(ModifyImageViewTest, PerspectiveDrags)
{
    view->SelectModifyTool(MIT_Perspective);
    view->SetPerspectivePoints(CPoint(100, 80), CPoint(900, 80), CPoint(900, 720), CPoint(100, 720));
    // Each row goes on from the corners of the one before. Here the distance from press to corner
    // is kept: pressed at (115, 95) and dragged by (20, 20), the corner (100, 80) goes to (120,
    // 100). A side takes both of its corners along: 40 down turns y 100 and 80 into 140 and 120.
    struct Case {
        const char* what;
        CPoint from, to;
        std::vector<CPoint> corners;
    } cases[] = {
        {"a corner beyond the right edge stops on it", CPoint(900, 80), CPoint(1100, 80),
         {CPoint(100, 80), CPoint(1000, 80), CPoint(900, 720), CPoint(100, 720)}},
        {"15 away still takes the corner", CPoint(115, 95), CPoint(135, 115),
         {CPoint(120, 100), CPoint(1000, 80), CPoint(900, 720), CPoint(100, 720)}},
        {"16 along the top side takes the side", CPoint(136, 99), CPoint(136, 139),
         {CPoint(120, 140), CPoint(1000, 120), CPoint(900, 720), CPoint(100, 720)}},
        {"folding is refused at the last valid point", CPoint(120, 140), CPoint(1200, 900),
         {CPoint(120, 140), CPoint(1000, 120), CPoint(900, 720), CPoint(100, 720)}},
        {"inside moves the whole frame", CPoint(500, 400), CPoint(480, 400),
         {CPoint(100, 140), CPoint(980, 120), CPoint(880, 720), CPoint(80, 720)}},
    };
    // In the folding row the halfway stop (660, 520) is already past the line between the two
    // neighbouring corners, (1000, 120) and (100, 720), so no point of that drag is valid and the
    // corner stays at (120, 140).
    for (const Case& c : cases) {
        Drag(c.from, c.to);
        EXPECT_EQ(Corners(), c.corners) << c.what;
    }
    // A box less than 72 high is refused: the bottom side stops at 72 below the top.
    view->SetPerspectivePoints(CPoint(100, 100), CPoint(500, 100), CPoint(500, 300), CPoint(100, 300));
    // The bottom side is taken, not a corner. The halfway stop at y 235 leaves a box 135 high and
    // is accepted; the end at 171 would leave 171 - 100 = 71 and is not.
    Drag(CPoint(300, 300), CPoint(300, 171));
    EXPECT_EQ(Corners()[2].y, 235) << "71 high is refused: the drag ends at its last accepted point";
    // Now 172 - 100 = 72, exactly the least height, which is still allowed.
    Drag(CPoint(300, 235), CPoint(300, 172));
    EXPECT_EQ(Corners()[2].y, 172);
    // Space and a drag outside the frame scroll; with Shift nothing.
    modify->Tools().OnMouseMove(KF_Space, CPoint(950, 750));
    // The point (950, 750) lies well outside the frame, whose bottom right corner is now at (500,
    // 172).
    EXPECT_EQ(modify->Tools().CurrentCursorName(), PObj::CUnicodeString(L"IDC_PU_HANDCURSOR"));
    modify->Tools().OnMouseMove(KF_Space | KF_Shift, CPoint(950, 750));
    EXPECT_EQ(modify->Tools().CurrentCursorName(), PObj::CUnicodeString(CBoxEditorTools::DefaultCursor));
}

TEST_F(ModifyImageViewTest, PerspectiveNetLines)
{
    view->SetPerspectivePoints(CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 100), CPoint(0, 100));
    PObj::CArray<CPoint> ends;
    int k = 0, m = 0;
    // The line ends are stored in pairs, so the line with index i starts at ends[2 * i]. With 20
    // steps across 1000 pixels the lines are 50 apart, which puts the start of the line after the
    // first at x 50.
    modify->GetPerspectivePresentation().NetLines(CRect(0, 0, 1000, 800), ends, k, m);
    EXPECT_EQ(k, 20);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(ends[2], CPoint(50, 0)) << "the second vertical net line";
}

TEST_F(ModifyImageViewTest, TheSplitToolPreviewsTheLineUnderThePointer)
{
    view->SelectModifyTool(MIT_SplitVertical);
    // The line preview belongs to the derived tool class, so the tool with id 16, the one behind
    // the vertical split, is cast to it.
    CBoxEditorToolExt* tool = dynamic_cast<CBoxEditorToolExt*>(modify->Tools().GetTool(16));
    ASSERT_NE(tool, nullptr);
    // The preview is a rectangle without thickness: left equals right for a vertical line, top
    // equals bottom for a horizontal one. At x 50 the pointer is closer to the edge than the 72
    // pixels of the stop zone, and the rectangle is empty.
    struct Case {
        const char* what;
        CPoint at;
        unsigned keys;
        CRect line;
    } cases[] = {
        {"a vertical line across the image", CPoint(400, 400), 0, CRect(400, 0, 400, 800)},
        {"Alt: a horizontal one", CPoint(450, 300), KF_Alt, CRect(0, 300, 1000, 300)},
        {"in the stop zone: none", CPoint(50, 400), 0, CRect()},
    };
    // The pointer is only moved and never pressed, so no line is added and the rows do not depend
    // on each other.
    for (const Case& c : cases) {
        modify->Tools().OnMouseMove(c.keys, c.at);
        EXPECT_EQ(tool->SeparatorLine(), c.line) << c.what;
    }
}

TEST_F(ModifyImageViewTest, SplitLines)
{
    CSplitPresentation& split = modify->GetSplitPresentation();
    EXPECT_EQ(split.stopZoneDistance(), 72) << "one inch at 72 dpi and ratio 1";
    PObj::CArray<CRect> parts;
    view->GetSplitRects(parts);
    // Without lines there is still one part, the whole image, and not an empty list.
    ASSERT_EQ(parts.Size(), 1);
    EXPECT_EQ(parts[0], CRect(0, 0, 1000, 800));
    view->SelectModifyTool(MIT_SplitVertical);
    // The lines build up from row to row. The stop zone of 72 holds for the image edge and for
    // lines alike: x 50 is 50 from the edge, and x 450 is 50 from the line at 400. With Alt the
    // same point is free, since a horizontal line at 300 has no neighbour that close. A click with
    // Command need not hit the line exactly: 701 takes the one at 700.
    struct Case {
        const char* what;
        CPoint at;
        unsigned keys;
        const wchar_t* cursor;
        std::vector<int> vertical;
        int horizontal;
    } cases[] = {
        {"in the left stop zone", CPoint(50, 400), 0, L"IDC_PU_VERTSEPSTOPCURSOR", {}, 0},
        {"a vertical line", CPoint(400, 400), 0, L"IDC_PU_VERTSEPCURSOR", {400}, 0},
        {"next to it: stopped", CPoint(450, 300), 0, L"IDC_PU_VERTSEPSTOPCURSOR", {400}, 0},
        {"with Alt: a horizontal line", CPoint(450, 300), KF_Alt, L"IDC_PU_HORZSEPCURSOR", {400}, 1},
        {"another vertical line", CPoint(700, 600), 0, L"IDC_PU_VERTSEPCURSOR", {400, 700}, 1},
        {"Command away from lines: nothing", CPoint(550, 500), KF_Command, L"IDC_PU_DELSEPSTOPCURSOR", {400, 700}, 1},
        {"Command on a line removes it", CPoint(701, 500), KF_Command, L"IDC_PU_DELSEPCURSOR", {400}, 1},
    };
    for (const Case& c : cases) {
        Click(c.at, c.keys);
        EXPECT_EQ(cursor, PObj::CUnicodeString(c.cursor)) << c.what;
        EXPECT_EQ(Vertical(), c.vertical) << c.what;
        EXPECT_EQ(split.HorizontalLines().Size(), c.horizontal) << c.what;
    }
    // Dragging a line next to another removes it; farther away it moves, the lines stay ascending.
    split.AddVertSeparator(800);
    // The dragged line passes the one at 400 and ends 200 away from it, so it stays; the list is
    // put in order again and reads 200, 400.
    Drag(CPoint(800, 500), CPoint(200, 500));
    EXPECT_EQ(Vertical(), (std::vector<int>{200, 400}));
    // Here the line ends 30 from the one at 200, inside the stop zone of 72. The cursor announces
    // the removal before the button is released.
    Drag(CPoint(400, 500), CPoint(230, 500));
    EXPECT_EQ(cursor, PObj::CUnicodeString(L"IDC_PU_DELSEPCURSOR"));
    EXPECT_EQ(Vertical(), (std::vector<int>{200}));
    // Six parts, numbered row by row.
    split.ResetSplitRects();
    split.AddVertSeparator(300);
    split.AddVertSeparator(600);
    split.AddHorzSeparator(500);
    view->GetSplitRects(parts);
    // Two vertical lines and one horizontal line give 3 columns and 2 rows. A part has the index
    // row * 3 + column, so parts[3] is the first one of the second row.
    ASSERT_EQ(parts.Size(), 6);
    EXPECT_EQ(parts[0], CRect(0, 0, 300, 500));
    EXPECT_EQ(parts[3], CRect(0, 500, 300, 800));
    // The number font: the stop zone over the digits of the part count.
    EXPECT_EQ(split.NumberFontSize(), 72);
    // Adds seven lines to the two at 300 and 600, which the loop leaves out as they exist already.
    // Nine lines make 10 columns, by 2 rows 20 parts, and 72 / 2 digits = 36.
    for (int x = 100; x <= 900; x += 100)
        if (x != 300 && x != 600)
            split.AddVertSeparator(x);
    EXPECT_EQ(split.NumberFontSize(), 36) << "20 parts: two digits";
    // parts still holds the six rectangles read before the loop, but setting them leaves no
    // vertical line behind.
    view->SetSplitRects(parts);
    EXPECT_TRUE(Vertical().empty());
}

// The frames as the window shows them (the view at ratio 1, image and client pixels alike).
CGPixelRGBA ShownPixel(CModifyImageView* view, NSWindow* window, CPoint at)
{
    // The point is a copy, so converting it in place leaves the caller's one alone. The pixel is
    // read from the window's backing context, so the window must have been displayed first.
    view->ImageToClient(at);
    return CGBitmapContextGetPixel(window->backingContext(), at.x, at.y);
}

TEST_F(ModifyImageViewTest, TheCropFrameAsDrawn)
{
    view->SetCropRect(CRect(40, 30, 300, 250), false);
    view->SelectModifyTool(MIT_Crop);
    modify->Invalidate();
    window->display();
    ASSERT_TRUE(CGBitmapContextWritePNG(window->backingContext(), (::testing::TempDir() + "crop-frame.png").c_str()));
    // The three looks that a point of the drawn frame can have; the points below lie at the
    // borders between them, where a shift by a pixel or two would show.
    enum Shade { White, Black, Dimmed };
    // Bars three pixels thick along the sides, 7 x 7 squares at the corners, white with a black outline
    // two pixels wide; outside the frame the page is dimmed with the crop colour (black) at alpha 160.
    struct Case {
        const char* what;
        CPoint at;
        Shade shade;
    } cases[] = {
        {"outside: dimmed", CPoint(10, 10), Dimmed},
        {"inside: the page", CPoint(170, 140), White},
        {"the top bar", CPoint(150, 30), White},
        {"its outline above", CPoint(150, 28), Black},
        {"its outline below", CPoint(150, 32), Black},
        {"the left bar", CPoint(40, 100), White},
        {"its outline outside", CPoint(38, 100), Black},
        {"the bottom right corner's square over the outlines", CPoint(302, 252), White},
        {"the top left corner's square", CPoint(38, 28), White},
        {"the square's outline", CPoint(36, 30), Black},
        {"beyond the square: dimmed", CPoint(34, 30), Dimmed},
    };
    // Across the left bar at x 40 the bar takes 39 to 41 and the outline 37 and 38. The corner
    // square takes 37 to 43, its outline 35 and 36, and x 34 is the first dimmed pixel.
    for (const Case& c : cases) {
        const CGPixelRGBA p = ShownPixel(modify, window.get(), c.at);
        switch (c.shade) {
        case White:
            // The least channel is tested for white and the greatest for black, so one check
            // covers all three channels.
            EXPECT_GE(static_cast<int>(std::min({p.red, p.green, p.blue})), 240) << c.what;
            break;
        case Black:
            EXPECT_LE(static_cast<int>(std::max({p.red, p.green, p.blue})), 40) << c.what;
            break;
        case Dimmed:
            // White under black at alpha 160 keeps (255 - 160) / 255 of its light, which is 95.
            // Equal red and blue show that the dimming adds no tint.
            EXPECT_NEAR(static_cast<int>(p.red), 95, 6) << c.what;
            EXPECT_EQ(p.red, p.blue) << c.what;
            break;
        }
    }
    // Hidden with another tool: the page is drawn as it is.
    view->SelectModifyTool(MIT_Erase);
    window->display();
    // These points were dimmed, black and white while the frame was shown; all of them must now
    // have the full white of the page.
    for (CPoint at : {CPoint(10, 10), CPoint(150, 28), CPoint(150, 30)})
        EXPECT_EQ(static_cast<int>(ShownPixel(modify, window.get(), at).red), 255) << at.x << "," << at.y;
}

// The bounding box of the pixels of the window within the area (client pixels) that show the numbers'
// blue over the white page: drawn with the transparent background mode, which halves the context's
// alpha, they are (127, 127, 255); the bars' split colour at alpha 160 gives (95, 95, 255).
CRect BluePixels(NSWindow* window, const CRect& area)
{
    CRect box;
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) {
            const CGPixelRGBA p = CGBitmapContextGetPixel(window->backingContext(), x, y);
            // The band of 5 on either side of 127 lets in small rounding differences but keeps out
            // the bars with 95 and the white page with 255.
            if (p.red >= 122 && p.red <= 132 && p.green == p.red && p.blue == 255)
                box = box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : box | CRect(x, y, x + 1, y + 1);
        }
    // Stays empty when no pixel matches, which the callers use to tell that no number is drawn.
    return box;
}

TEST_F(ModifyImageViewTest, TheSplitNumbersAreDrawnInBlueInTheMiddleOfTheirParts)
{
    CSplitPresentation& split = modify->GetSplitPresentation();
    view->SelectModifyTool(MIT_SplitVertical);
    const CRect shown(0, 0, 400, 300);
    window->display();
    EXPECT_TRUE(BluePixels(window.get(), shown).IsRectEmpty()) << "one part: no number";
    // Four parts: the first, (0, 0, 240, 180), is in sight; its number "1" at the full stop zone (72).
    split.AddVertSeparator(240);
    split.AddHorzSeparator(180);
    // Four parts still need one digit, so the font keeps the full 72.
    ASSERT_EQ(split.NumberFontSize(), 72);
    window->display();
    ASSERT_TRUE(CGBitmapContextWritePNG(window->backingContext(), (::testing::TempDir() + "split-numbers.png").c_str()));
    // The area ends 4 pixels before the lines at 240 and 180, so that neither the bars nor the
    // numbers of the other parts can stretch the box. The middle of the part is at (240 / 2, 180 /
    // 2) = (120, 90).
    const CRect one = BluePixels(window.get(), CRect(0, 0, 236, 176));
    ASSERT_FALSE(one.IsRectEmpty()) << "the number is drawn in blue";
    EXPECT_GE(one.Height(), 30) << "a number of the font's size";
    EXPECT_NEAR(one.CenterPoint().x, 120, 20) << "in the middle of its part";
    EXPECT_NEAR(one.CenterPoint().y, 90, 20) << "in the middle of its part";
    // Hidden with another tool: bars and numbers go.
    view->SelectModifyTool(MIT_Crop);
    window->display();
    EXPECT_TRUE(BluePixels(window.get(), CRect(0, 0, 236, 176)).IsRectEmpty());
}

TEST_F(ModifyImageViewTest, ThePreviewIsComputedOnlyOnChange)
{
    page->GetImage()->ReplaceImage(PelmUITesting::ColorImage(1000, 800, 72, 0x808080));
    view->SetBrightness(30);
    EXPECT_EQ(modify->PreviewCount(), 1);
    view->SetBrightness(30);
    EXPECT_EQ(modify->PreviewCount(), 1) << "the same value: nothing";
    view->SetBrightness(0);
    // Going back to 0 is a change like any other and counts once more, even though the result is
    // the document's own image.
    EXPECT_EQ(modify->PreviewCount(), 2);
    EXPECT_EQ(PelmUITesting::ImagePixels(modify->GetImage()), PelmUITesting::ImagePixels(page->GetImage()->GetImage()))
        << "neutral values show the document's image";
    // Black input at 10 lies above white at 5, a range turned round. Such values are neither the
    // default nor correct, and setting them raises an internal error.
    CAdjustLevelsParams bad;
    bad.InputBlack = 10;
    bad.InputWhite = 5;
    EXPECT_FALSE(IsDefaultParams(bad));
    EXPECT_FALSE(IsCorrectParams(bad));
    EXPECT_INTERNAL_ERROR(view->SetCorrectLevelsParams(bad));
    // A view that never got a document: the value is kept and can be read back, but there is no
    // image to compute a preview from.
    CModifyImageView empty;
    empty.SetBrightness(10);
    EXPECT_EQ(empty.GetBrightness(), 10);
    EXPECT_EQ(empty.PreviewCount(), 0) << "no document: only stored";
}

TEST_F(ModifyImageViewTest, AnEraseAdjustsTheFrames)
{
    page->GetImage()->ReplaceImage(PelmUITesting::MarkedImage(1000, 800, 72));
    view->SelectModifyTool(MIT_SplitVertical);
    // The line is added after the image was replaced and before the erase tool is chosen, so its
    // absence later comes from the steps after this check.
    Click(CPoint(400, 400));
    ASSERT_EQ(Vertical().size(), 1u);
    view->SelectModifyTool(MIT_Erase);
    // Taken after the split line was made, so that the comparison at the end covers the erase
    // alone.
    const std::vector<uint32_t> before = PelmUITesting::ImagePixels(page->GetImage()->GetImage());
    Drag(CPoint(240, 190), CPoint(300, 260));
    EXPECT_EQ(PelmUITesting::PixelAt(page->GetImage()->GetImage(), 245, 195), 0xFFFFFFu);
    EXPECT_TRUE(Vertical().empty()) << "the split lines go with the change";
    undo->Undo();
    EXPECT_EQ(PelmUITesting::ImagePixels(page->GetImage()->GetImage()), before);
}

}  // namespace
