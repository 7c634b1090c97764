// The scroll position and the viewport of a page of real rendered paragraphs.
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Wemu/Window.h"

namespace ScrollViewportTesting {

using EditorTesting::RaisesInternalError;

// Counts the scroll system's notifications.
class CScrollRecorder : public IScrollSystemNotification {
public:
    void NotifyBeforeUpdate() override { Before++; }
    void NotifyRenderScroll(const PObj::CPoint&) override {}
    void NotifyVisibleScroll(const PObj::CPoint& shift) override { LastShift = shift; }
    void NotifyAfterUpdate(const PObj::CSize&) override { After++; }
    int Before = 0, After = 0;
    PObj::CPoint LastShift;
};

// A page of many short paragraphs at 100 % in a windowless screen of 400 x 300 pixels.
class Scrolling : public EditorTesting::EditorFixture {
protected:
    void ShowLines(int count, int width = 4000)
    {
        std::vector<std::wstring> lines;
        for (int i = 0; i < count; i++)
            lines.push_back(L"Line number " + std::to_wstring(i) + L" of the page.");
        system->ScaleSystem()->SetScale(9600);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 400, 300));
        Show(lines, width);
        scroll = system->ScrollSystem();
        scroll->SetScreenPosition(PObj::CPoint(0, 0));
    }
    int Y() const { return scroll->ScreenPosition().y; }
    // A step from a place of the screen and where it ends.
    struct CStep {
        const char* Name;
        int From;
        std::function<void()> Move;
        int Expected;
    };
    void ExpectSteps(const std::vector<CStep>& steps)
    {
        for (const CStep& step : steps) {
            scroll->SetScreenPosition(PObj::CPoint(0, step.From));
            ASSERT_EQ(step.From, Y()) << step.Name;
            step.Move();
            scroll->Update();
            EXPECT_EQ(step.Expected, Y()) << step.Name;
        }
    }
    // The laid-out lines in visible units, from the top.
    std::vector<PObj::CRect> Lines() const
    {
        std::vector<PObj::CRect> lines;
        for (int p = 0; p < Root()->ChildrenCount(); p++)
            for (int i = 0; i < P(p)->GetLinesCount(); i++)
                lines.push_back(system->ScaleSystem()->RenderToVisible(P(p)->GetLine(i)->GetRect()));
        return lines;
    }
    CScrollSystemX* scroll = nullptr;
};

TEST_F(Scrolling, ContentShorterThanTheScreenNeverMoves)
{
    settings->SetFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure, false);  // the page is the text
    system->SetRenderingPageSize(PObj::CSize(3000, 1000));
    ShowLines(2);
    const PObj::CRect bound = scroll->GetBoundRect();
    ASSERT_LT(bound.Height(), 300);
    for (unsigned code : {0u, 1u, 2u, 3u, 6u, 7u}) {
        EXPECT_FALSE(scroll->CanVScroll(code, 0)) << code;
        scroll->OnVScroll(code, 0);
        scroll->Update();
        EXPECT_EQ(bound.top, Y()) << code;
    }
}

TEST_F(Scrolling, LineAndPageStepsSnapToTheEdgesOfTheLaidOutLines)
{
    ShowLines(120);
    const std::vector<PObj::CRect> lines = Lines();
    ASSERT_GT(lines.size(), 100u);
    const int height = lines[50].Height();
    ASSERT_GT(height, 5);
    ASSERT_LT(height, 60);  // several lines in each fifth of the screen
    // Starting places that cut a line at the screen's bottom and top edges.
    const int cutBottom = lines[40].bottom - height / 2 - 300, cutTop = lines[40].top + height / 2;
    ExpectSteps({
        {"line down shows the cut line whole", cutBottom, [&] { scroll->VScrollLineDown(); }, lines[40].bottom - 300},
        {"line down with a line bottom 10 below", lines[40].bottom - 310, [&] { scroll->VScrollLineDown(); }, lines[40].bottom - 300},
        {"line up shows the cut line whole", cutTop, [&] { scroll->VScrollLineUp(); }, lines[40].top},
        {"line up when a line starts just above", lines[40].top + 2, [&] { scroll->VScrollLineUp(); }, lines[40].top},
        // The last line wholly shown moves to the top; the first wholly shown goes to the bottom.
        {"page down", cutBottom, [&] { scroll->VScrollPageDown(); }, lines[39].bottom},
        {"page up", cutTop, [&] { scroll->VScrollPageUp(); }, lines[41].top - 300},
    });
}

TEST_F(Scrolling, StepsWithoutALineEdgeInTheirBandMoveByTheirShareOfTheScreen)
{
    ShowLines(60);
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 400, 50));  // a fifth is 10
    const std::vector<PObj::CRect> lines = Lines();
    ASSERT_GT(lines[20].Height(), 12);  // no two edges of a kind within a fifth
    const int k = 20;
    ExpectSteps({
        {"line down: a fifth", lines[k].bottom - 50, [&] { scroll->VScrollLineDown(); }, lines[k].bottom - 50 + 10},
        {"line up: a fifth", lines[k].top + 1, [&] { scroll->VScrollLineUp(); }, lines[k].top + 1 - 10},
        {"page down: four fifths", lines[k].bottom + 11 - 50, [&] { scroll->VScrollPageDown(); }, lines[k].bottom + 11 - 50 + 40},
        {"page up: four fifths", lines[k].top - 11, [&] { scroll->VScrollPageUp(); }, lines[k].top - 11 - 40},
    });
}

TEST_F(Scrolling, StepsWheelAndThumbMoveByTheirShareOfTheScreen)
{
    ShowLines(120);
    ASSERT_GT(scroll->GetBoundRect().Height(), 2000);
    const int top = scroll->GetBoundRect().top;  // the tree's active border widens the range
    struct CRow {
        const char* Name;
        std::function<void()> Move;
        int Expected;  // from y = 600
    };
    const CRow rows[] = {
        {"a wheel notch down: a tenth", [&] { scroll->VMouseScroll(-120); }, 630},
        {"a wheel notch up", [&] { scroll->VMouseScroll(120); }, 570},
        {"half a notch down", [&] { scroll->VMouseScroll(-60); }, 615},
        {"thumb at 100", [&] { scroll->VScrollTo(100); }, top + 100},
        {"top", [&] { scroll->ScrollTopLeft(); }, top},
    };
    for (const CRow& row : rows) {
        scroll->SetScreenPosition(PObj::CPoint(0, 600));
        row.Move();
        scroll->Update();
        EXPECT_EQ(row.Expected, Y()) << row.Name;
    }
    // The bottom: the last screen of the range; the thumb cannot go past it.
    scroll->ScrollBottomRight();
    scroll->Update();
    const PObj::CRect bound = scroll->GetBoundRect();
    EXPECT_EQ(bound.bottom - 300, Y());
    EXPECT_FALSE(scroll->CanVScroll(CScrollSystemX::SB_LineDown, 0));
    EXPECT_TRUE(scroll->CanVScroll(CScrollSystemX::SB_LineUp, 0));
    EXPECT_TRUE(RaisesInternalError([&] { scroll->VScrollTo(bound.Height() - 300 + 1); }));
    EXPECT_TRUE(RaisesInternalError([&] { scroll->VScrollTo(-1); }));
    // The scroll bars: range, page and position.
    const CViewportSystem::CScrollData& bar = system->ViewportSystem()->ScrollData(1);
    EXPECT_EQ(bound.Height(), bar.Range);
    EXPECT_EQ(301, bar.Page);
    EXPECT_EQ(Y() - bound.top, bar.Position);
}

TEST_F(Scrolling, AnUpdateWithNothingChangedSendsNoNotification)
{
    ShowLines(60);
    CScrollRecorder recorder;
    scroll->Advise(&recorder, 0);
    scroll->Update();
    EXPECT_EQ(0, recorder.Before);
    scroll->VMouseScroll(-120);
    scroll->Update();
    EXPECT_EQ(1, recorder.Before);
    EXPECT_EQ(1, recorder.After);
    EXPECT_EQ(PObj::CPoint(0, -30), recorder.LastShift);
    // A wheel notch up at the top moves nothing and tells nobody.
    scroll->ScrollTopLeft();
    scroll->Update();
    const int before = recorder.Before;
    scroll->VMouseScroll(120);
    scroll->Update();
    EXPECT_EQ(before, recorder.Before);
    scroll->Unadvise(&recorder);
}

TEST(ScrollPlacement, RectanglesArePlacedByTheirFlags)
{
    const PObj::CRect screen(0, 0, 400, 300);
    struct CRow {
        const char* Name;
        PObj::CRect Rect;
        unsigned Flags;
        PObj::CRect Expected;
    };
    const CRow rows[] = {
        // 50 past the right edge: aligned right, then in by a quarter of the free width (250 / 4).
        {"sticking out right", PObj::CRect(300, 100, 450, 120), 4, PObj::CRect(188, 100, 338, 120)},
        {"sticking out left", PObj::CRect(-30, 100, 70, 120), 4, PObj::CRect(75, 100, 175, 120)},
        {"inside stays", PObj::CRect(50, 100, 150, 120), 4, PObj::CRect(50, 100, 150, 120)},
        // Into view at the top: centred horizontally, its top at the screen's.
        {"into view at the top", PObj::CRect(50, 100, 150, 120), 71, PObj::CRect(150, 0, 250, 20)},
        {"below, no margin", PObj::CRect(10, 350, 60, 380), 0, PObj::CRect(10, 270, 60, 300)},
        {"below, vertical margin", PObj::CRect(10, 350, 60, 380), 8, PObj::CRect(10, 203, 60, 233)},
    };
    for (const CRow& row : rows)
        EXPECT_EQ(row.Expected, CScrollSystemX::PlaceRect(row.Rect, screen, row.Flags)) << row.Name;
    EXPECT_TRUE(RaisesInternalError([&] { CScrollSystemX::PlaceRect(PObj::CRect(500, 0, 600, 10), screen, 16 | 32); }));
}

TEST_F(Scrolling, AZoomKeepsThePagePointAtTheTopLeft)
{
    ShowLines(120);
    scroll->SetScreenPosition(PObj::CPoint(0, 700));
    {
        CScrollShiftSaver saver(system.get());
        system->ScaleSystem()->SetScale(19200);
    }
    EXPECT_NEAR(1400, Y(), 1);
    EXPECT_LE(Y(), 1400);
    EXPECT_TRUE(RaisesInternalError([] { CScrollShiftSaver saver(nullptr); }));
}

// --- viewport with a window ---------------------------------------------------------------------------

class Viewport : public EditorTesting::EditorFixture {
protected:
    void Open(int width, int height, bool keepLayout)
    {
        settings->SetFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure, keepLayout);
        system->StaticConfig().SetUpLeftIndent(PObj::CSize(20, 10));
        window.SetCGClientSize(CGSizeMake(width, height));
        viewport = system->ViewportSystem();
        viewport->Create(system.get(), &window, 0);
    }
    void TearDown() override
    {
        viewport->Delete();
        EditorFixture::TearDown();
    }
    WEMU::CWindow window;
    CViewportSystem* viewport = nullptr;
};

TEST_F(Viewport, TheScreenAreaLiesPastTheIndentUnlessThePageLayoutIsKept)
{
    struct CRow {
        const char* Name;
        int Width, Height;
        bool Keep;
        PObj::CRect Screen;
    };
    const CRow rows[] = {
        {"margin field", 300, 200, false, PObj::CRect(20, 10, 300, 200)},
        {"page layout kept", 300, 200, true, PObj::CRect(0, 0, 300, 200)},
        {"window smaller than the indent", 15, 8, false, PObj::CRect(15, 8, 15, 8)},
    };
    for (const CRow& row : rows) {
        settings->SetFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure, row.Keep);
        system->StaticConfig().SetUpLeftIndent(PObj::CSize(20, 10));
        window.SetCGClientSize(CGSizeMake(row.Width, row.Height));
        if (!viewport) {
            viewport = system->ViewportSystem();
            viewport->Create(system.get(), &window, 0);
        }
        viewport->Update();
        EXPECT_EQ(row.Screen, viewport->GetWindowScreenRect()) << row.Name;
        viewport->TakeInvalidated();
        viewport->InvalidateRect(PObj::CRect(0, 0, 5, 5));
        EXPECT_EQ(row.Screen.IsRectEmpty(), viewport->TakeInvalidated().IsRectEmpty()) << row.Name;
    }
    EXPECT_TRUE(RaisesInternalError([&] { viewport->Create(system.get(), &window, 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { viewport->InvalidateRect(PObj::CRect(10, 10, 5, 20)); }));
    EXPECT_TRUE(RaisesInternalError([&] { viewport->SetScreenOffsetAndSize(PObj::CPoint(), PObj::CSize(10, 10)); }));
}

TEST_F(Viewport, InvalidationAndConversionsFollowTheScrollPosition)
{
    Open(300, 200, false);
    Show({L"A paragraph."});
    viewport->TakeInvalidated();
    viewport->InvalidateRect(PObj::CRect(400, 400, 450, 450));  // wholly outside
    EXPECT_TRUE(viewport->TakeInvalidated().IsRectEmpty());
    viewport->InvalidateRect(PObj::CRect(-5, 0, 30, 40));
    EXPECT_EQ(PObj::CRect(20, 10, 50, 50), viewport->TakeInvalidated());
    EXPECT_EQ(PObj::CPoint(10, 5), viewport->WindowToView(PObj::CPoint(30, 15)));
    EXPECT_EQ(PObj::CPoint(30, 15), viewport->ViewToWindow(PObj::CPoint(10, 5)));
}

TEST_F(Viewport, TheCaretBindingPointFollowsAScrollWhileBindingIsOn)
{
    Open(300, 200, false);
    Show({L"A paragraph."});
    CEditorRange& range = Range();
    range.SetCaretBindingMask(3);
    range.SetCaretBindingPoint(PObj::CPoint(50, 100));
    range.SetCaretBindingMask(0);
    viewport->NotifyVisibleScroll(PObj::CPoint(0, -30));
    EXPECT_EQ(PObj::CPoint(50, 70), range.GetCaretBindingPoint());
    EXPECT_EQ(0u, range.GetCaretBindingMask());
    system->ScrollSystem()->SetEnableScrollBinding(false);
    viewport->NotifyVisibleScroll(PObj::CPoint(0, -30));
    EXPECT_EQ(PObj::CPoint(50, 70), range.GetCaretBindingPoint());
    system->ScrollSystem()->SetEnableScrollBinding(true);
}

TEST_F(Viewport, LosingTheFocusRepaintsTheHighlightOnlyWhenTheViewBecomesInactive)
{
    Open(300, 200, false);
    Show({L"A paragraph."});
    system->ScaleSystem()->SetScale(9600);
    Range().GetRangeRegion()->SetRect(PObj::CRect(150, 150, 1500, 600));  // 10..100 x 10..40 pixels
    struct CRow {
        const char* Name;
        bool FocusFirst;
        int Satellites;
        int Mode;
        bool Repaints;
    };
    const CRow rows[] = {
        {"active, a satellite open", true, 1, CViewportSystem::EAM_Unfocused, false},
        {"active, no satellite", true, 0, CViewportSystem::EAM_Inactive, true},
        {"inactive stays inactive", false, 0, CViewportSystem::EAM_Inactive, false},
    };
    for (const CRow& row : rows) {
        if (row.FocusFirst)
            viewport->OnSetFocus(0);
        viewport->TakeInvalidated();
        viewport->OnKillFocus(row.Satellites);
        EXPECT_EQ(row.Mode, viewport->GetActivityMode()) << row.Name;
        const PObj::CRect repainted = viewport->TakeInvalidated();
        EXPECT_EQ(row.Repaints, !repainted.IsRectEmpty()) << row.Name;
        if (row.Repaints) {
            EXPECT_EQ(PObj::CRect(30, 20, 120, 50), repainted) << row.Name;
        }
    }
}

}  // namespace ScrollViewportTesting

namespace ScrollViewportTesting {

// The paint of a page of text at 25 % in a window of 320 x 240 pixels with a margin field of 20 x 10.
class ViewportPaint : public Viewport {
protected:
    uint32_t Sys(int index) const
    {
        const uint32_t c = GetSysColor(index);  // 0x00BBGGRR
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    uint32_t Rgb(uint32_t c) const { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
};

TEST_F(ViewportPaint, PageFrameShadowMarginAndTextInTheSettingsColours)
{
    settings->SetBackgroundColor(0xF0F0F0);
    Open(320, 240, false);
    system->SetRenderingPageSize(PObj::CSize(4000, 3000));
    system->SetPageLayout(page->GetLayout(), nullptr, nullptr);  // the page has blocks: no full-screen message
    Show({L"A paragraph of the page shown at a quarter of its size."}, 4000);
    PObj::CPtr<IScale> quarter = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    quarter->SetScale(25);  // 24 pixels per inch
    settings->SetScale(quarter);
    system->UpdateControllers(false);
    // The page lies past the margin field (20, 10) and the page border (5, 5).
    const PObj::CRect page = viewport->GetWindowPageRect();
    ASSERT_EQ(PObj::CPoint(25, 15), page.TopLeft());
    ASSERT_NEAR(4000 / 60, page.Width(), 1);
    EditorTesting::CCanvas canvas(320, 240);
    viewport->OnPaint(canvas.Context());
    int32_t surround = 0, frame = 0, shadow = 0, spare = 0;
    settings->GetFrameColors(surround, frame, shadow, spare);
    struct CRow {
        const char* Name;
        int X, Y;
        uint32_t Expected;
    };
    const CRow rows[] = {
        {"margin field", 5, 5, Rgb(0xF0F0F0)},
        {"surround", 22, 200, Sys(surround)},
        {"frame", page.left - 1, page.top + 2, Sys(frame)},
        {"shadow", page.right + 1, page.bottom, Sys(shadow)},
    };
    for (const CRow& row : rows)
        EXPECT_EQ(row.Expected, canvas.At(row.X, row.Y)) << row.Name;
    EXPECT_TRUE(canvas.HasInk(page));
    EXPECT_FALSE(viewport->IsPainting());
}

TEST_F(ViewportPaint, AMessageOnlyViewShowsTheMessageCentredOverTheBackground)
{
    Open(320, 240, false);
    settings->SetEditorMode(EVM_Message);
    settings->SetEditorMessage(L"No page is open");
    text = EngineTesting::AddText(page, block, {L"Text."});
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    EditorTesting::CCanvas canvas(320, 240);
    viewport->OnPaint(canvas.Context());
    const uint32_t background = Rgb(settings->GetBackgroundColor());
    EXPECT_EQ(background, canvas.At(30, 30));
    // Grey text round the middle of the screen area, nothing near its corners.
    bool ink = false;
    for (int y = 110; y < 145 && !ink; y++)
        for (int x = 100; x < 240 && !ink; x++)
            ink = canvas.At(x, y) != background;
    EXPECT_TRUE(ink);
    EXPECT_EQ(background, canvas.At(25, 235));
}

// A message shows no page, so a fit has nothing to fit: whatever the zoom kind, the message is
// painted at the screen's size (once a fit over the one-twip stand-in page made its font some
// hundred thousand pixels high, too large to draw) and its text fills a line of a few pixels.
TEST_F(ViewportPaint, AMessageIsPaintedAtTheScreensSizeUnderEveryFit)
{
    Open(320, 240, true);
    settings->SetEditorMode(EVM_Message);
    settings->SetEditorMessage(L"This page is being read.");
    text = EngineTesting::AddText(page, block, {L"Text."});
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    const uint32_t background = Rgb(settings->GetBackgroundColor());
    for (TScaleType type : {ST_Width, ST_Height, ST_Whole}) {
        settings->SetScale(PelmUI::CreateScale(type));
        system->UpdateControllers(false);
        EXPECT_EQ(100, system->ScaleSystem()->GetScalePercentage()) << type;
        EditorTesting::CCanvas canvas(320, 240);
        viewport->OnPaint(canvas.Context());
        int top = 240, bottom = -1, left = 320, right = -1;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                if (canvas.At(x, y) != background) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "no message drawn, fit " << type;
        // 10 points at 96 pixels an inch: a line of some 13 pixels round the middle.
        EXPECT_LE(bottom - top + 1, 20) << type;
        EXPECT_GE(bottom - top + 1, 8) << type;
        EXPECT_NEAR(120, (top + bottom) / 2, 12) << type;
        EXPECT_NEAR(160, (left + right) / 2, 12) << type;
        EXPECT_GT(right - left, 80) << type;
    }
    // A percentage is the user's zoom: the message follows it.
    settings->SetScale(PelmUI::CreateScale(ST_Normal, 200));
    system->UpdateControllers(false);
    EXPECT_EQ(200, system->ScaleSystem()->GetScalePercentage());
}

}  // namespace ScrollViewportTesting

namespace ScrollViewportTesting {

class SelectionUpdate : public EditorTesting::EditorFixture {};

TEST_F(SelectionUpdate, TheFirstCaretAndTheUpdateOfAChangedRange)
{
    // Kept page layout: no caret at all.
    Show({L"First paragraph.", L"Second one."});
    EXPECT_FALSE(Range().IsSet());
    EXPECT_TRUE(system->SelectionSystem()->UpdateRange(false));  // the first update draws it
    EXPECT_FALSE(Range().IsSet());
    EXPECT_FALSE(system->SelectionSystem()->UpdateRange(false));
    system->Delete();
    // A text shown without the page layout keeps its range; a placed caret is drawn once.
    settings->SetFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure, false);
    Show({L"First paragraph.", L"Second one."});
    CSelectionSystem* selection = system->SelectionSystem();
    Place(P(1), 3);
    EXPECT_TRUE(selection->NeedToUpdateRange());
    EXPECT_TRUE(selection->UpdateRange(false));
    EXPECT_FALSE(selection->NeedToUpdateRange());
    EXPECT_FALSE(selection->UpdateRange(false));
    EXPECT_EQ(Range(), selection->LastRange());
    // Position 0 of the root and of its first paragraph: one place, an empty range.
    Range().SetLocation(P(0), 0, true, 3);
    Range().SetLocation(Root(), 0, false, 3);
    selection->UpdateRange(false);
    EXPECT_TRUE(Range().IsEmpty());
}

TEST_F(SelectionUpdate, TheRedactionRectangleStaysInsideTheVisibleAreaAndTheTree)
{
    Show({L"First paragraph."});
    system->ScaleSystem()->SetScale(9600);  // 15 twips a pixel
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 200, 100));
    CSelectionSystem* selection = system->SelectionSystem();
    const PObj::CRect tree = Root()->GetRenderedRect();
    PObj::CRect bound(0, 0, 3000, 1500);
    bound.UnionRect(bound, tree);
    selection->SetRedactionRangeStart(PObj::CPoint(50000, 40000));
    selection->SetRedactionRangeEnd(PObj::CPoint(-100, -200));
    EXPECT_EQ(PObj::CRect(std::max(0, static_cast<int>(bound.left)), std::max(0, static_cast<int>(bound.top)), bound.right, bound.bottom),
              selection->GetRedactionRange());
    system->ViewportSystem()->TakeInvalidated();
    EXPECT_TRUE(selection->NeedToUpdateRedactionRange());
    selection->UpdateRedactionRange();
    EXPECT_FALSE(selection->NeedToUpdateRedactionRange());
    EXPECT_FALSE(system->ViewportSystem()->TakeInvalidated().IsRectEmpty());
}

}  // namespace ScrollViewportTesting

namespace ScrollViewportTesting {

TEST_F(Viewport, TheCursorFollowsTheSelectionTheMarginAndTheRedactionMode)
{
    Open(300, 200, false);
    PObj::CPtr<IScale> hundred = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    hundred->SetScale(100);
    settings->SetScale(hundred);
    Show({L"A paragraph of text."});
    Range().SetLocation(P(0), 0, true, 3);
    Range().SetLocation(P(0), 5, false, 3);
    system->UpdateControllers(false);
    const HCURSOR arrow = viewport->GetDefaultCursor();  // the arrow outside redaction mode
    const HCURSOR selectLine = PelmUIGDIStorage().Cursor(CPelmUIGDIStorage::C_SelectLine);
    // Inside the selection: the middle of its region in window coordinates.
    const PObj::CRect selected =
        viewport->ViewToWindow(system->ScaleSystem()->RenderToVisible(Range().GetRangeRegion()->GetBoundingRect()));
    ASSERT_FALSE(selected.IsRectEmpty());
    EXPECT_EQ(viewport->GetDefaultCursor(), viewport->ChooseCursor(selected.CenterPoint()));
    EXPECT_EQ(selectLine, viewport->ChooseCursor(PObj::CPoint(5, 50)));
    EXPECT_EQ(arrow, viewport->ChooseCursor(PObj::CPoint(100, 5)));  // the strip above the screen area
    settings->ReverseRedactionMode();
    EXPECT_EQ(arrow, viewport->ChooseCursor(PObj::CPoint(5, 50)));
    settings->ReverseRedactionMode();
}

}  // namespace ScrollViewportTesting

namespace ScrollViewportTesting {

// The paint shows the selection highlight while the view is active and none while it is inactive,
// as the selection display (which repaints changes only while active) leaves it: a partial paint
// then matches a whole one.
TEST_F(ViewportPaint, TheSelectionIsHighlightedOnlyWhileTheViewIsActive)
{
    Open(320, 240, false);
    system->SetRenderingPageSize(PObj::CSize(4000, 3000));
    system->SetPageLayout(page->GetLayout(), nullptr, nullptr);
    Show({L"A paragraph of the page shown at its size."}, 4000);
    PObj::CPtr<IScale> normal = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    normal->SetScale(100);
    settings->SetScale(normal);
    system->UpdateControllers(false);
    auto paint = [&](bool active, bool selected) {
        if (active)
            viewport->OnSetFocus(0);
        else
            viewport->OnKillFocus(0);
        Place(P(0), 2);
        if (selected)
            Range().SetLocation(P(0), 11, false, 3);
        Range().Invalidate();
        system->UpdateControllers(false);
        auto canvas = std::make_unique<EditorTesting::CCanvas>(320, 240);
        viewport->OnPaint(canvas->Context());
        return canvas;
    };
    const PObj::CRect word = viewport->ViewToWindow(system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(P(0)->GetLine(0), 2, 9)));
    auto differing = [&](const EditorTesting::CCanvas& a, const EditorTesting::CCanvas& b) {
        int count = 0;
        for (int y = word.top; y < word.bottom; y++)
            for (int x = word.left + 1; x < word.right; x++)  // the caret stands at the left edge
                count += a.At(x, y) != b.At(x, y) ? 1 : 0;
        return count;
    };
    const auto plain = paint(false, false), inactive = paint(false, true), active = paint(true, true);
    EXPECT_EQ(0, differing(*plain, *inactive));
    EXPECT_GT(differing(*plain, *active), word.Width() * word.Height() / 2);
}

}  // namespace ScrollViewportTesting
