// A page with a ruled table, generated and read by the engine with Tesseract, in a main block view,
// an overview and a zoom view on one sync object, on a real X server: a click of the real pointer on a
// cell in the overview activates the table in all three views and shows its cell selection in each,
// the Delete key removes the table and undo brings it back; then on the image-editing view of the
// page a real erase drag paints the area and undo restores the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "Engine/Layout.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverView.h"
#include "PelmUI/TablePresentation.h"
#include "ReadPage.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "WindowOnScreen.h"

using namespace DisplayTesting;
using PObj::CPoint;
using PObj::CRect;

namespace {

constexpr int Left = 100, Top = 60, Width = 960, Height = 520, Third = 320;

CTableBoxPresentation* TableOf(CBoxImageView* view)
{
    for (int i = 0; i < view->Presentations().Size(); i++)
        if (CTableBoxPresentation* table = AsTable(view->Presentations().Item(i)))
            return table;
    return nullptr;
}

// How many pixels of the screen area differ between two captures by more than a few levels.
int Changed(const Picture& before, const Picture& after, const CRect& area)
{
    int count = 0;
    const int height = static_cast<int>(before.height), width = static_cast<int>(before.width);
    for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(static_cast<int>(area.bottom), height); y++)
        for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(static_cast<int>(area.right), width); x++) {
            const uint32_t a = before.at(x, y), b = after.at(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) {
                    count++;
                    break;
                }
        }
    return count;
}

class TableDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DisplayConnected());
        read = BlockViewTesting::ReadGeneratedPage();
        ASSERT_NE(read, nullptr) << "the page was not read";
        page = read->Page();
        undo = read->Edit();
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
        layout = page->GetLayout();

        window = MakeWindowAt(Left, Top, Width, Height, "Table");
        main = std::make_unique<CBoxImageView>();
        overviewObject = PObj::CreateObject<IOverView>(L"PelmUI.OverView");
        zoomObject = PObj::CreateObject<IZoomView>(L"PelmUI.ZoomView");
        overview = dynamic_cast<COverView*>(overviewObject.Ptr());
        zoom = dynamic_cast<CZoomView*>(zoomObject.Ptr());
        ASSERT_TRUE(overview && zoom);
        views[0] = main.get(), views[1] = overview, views[2] = zoom;
        for (int i = 0; i < 3; i++) {
            scroll[i] = NSMake<NSScrollView>(NSMakeRect(Third * i, 0, Third, Height));
            window->contentView()->addSubview(scroll[i]);
            scroll[i]->setDocumentView(views[i]->GetNSView());
        }
        // The main view attached to the page as the page views attach themselves.
        main->SetImageDocument(page->GetImage());
        main->SetBoxImageViewSync(sync);
        main->SetLayout(layout, new CBoxPresentations(main.get(), layout));
        main->SetToolsSet(OverViewToolsMask);
        main->SelectDefaultTool();
        overview->SetPageLayout(page, sync);
        zoom->SetPageLayout(page, sync);
        overview->SelectTool(5);
        // The whole page in sight in each, zoomed before the window shows.
        for (CBoxImageView* view : views)
            view->ZoomRect(view->GetImageRect());
        window->makeKeyAndOrderFront();
        Pump(1.2);
    }
    void TearDown() override
    {
        if (main)
            main->ReleaseLayout();
        if (overview)
            overview->ReleasePageLayout();
        if (zoom)
            zoom->ReleasePageLayout();
        if (modify)
            modify->SetImageDocument(nullptr);
        PutAway(window.get());
        main.reset();
        if (read)
            read->EndEdit();
    }
    std::pair<std::string, std::string> OnScreen(CImageView* view, CPoint image) const
    {
        view->ImageToClient(image);
        return ScreenPointOf(window.get(), view->GetNSView(), NSMakePoint(image.x, image.y));
    }
    // An image rectangle of a view as screen pixels.
    CRect ScreenRect(CImageView* view, const CRect& image) const
    {
        const auto a = OnScreen(view, image.TopLeft()), b = OnScreen(view, image.BottomRight());
        CRect r(std::stoi(a.first), std::stoi(a.second), std::stoi(b.first), std::stoi(b.second));
        r.NormalizeRect();
        return r;
    }
    void ExpectScreenShowsTheViews(const char* name)
    {
        std::vector<CRect> areas;
        for (int i = 0; i < 3; i++)
            if (views[i])
                areas.push_back(ShownPart(window.get(), views[i]->GetNSView()));
        // The page picture is resampled at the zoom: a few levels apart between two renders.
        ExpectScreenShowsWindow(window.get(), Left, Top, name, areas, 10);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<BlockViewTesting::CReadPage> read;
    IBatchPage* page = nullptr;
    IUndoStack* undo = nullptr;
    PObj::CPtr<IBoxImageViewSync> sync;
    PObj::CPtr<ILayout> layout;
    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll[3];
    std::unique_ptr<CBoxImageView> main;
    PObj::CPtr<IOverView> overviewObject;
    PObj::CPtr<IZoomView> zoomObject;
    PObj::CPtr<IModifyImageView> modifyObject;
    COverView* overview = nullptr;
    CZoomView* zoom = nullptr;
    CModifyImageView* modify = nullptr;
    CBoxImageView* views[3] = {};
};

TEST_F(TableDisplay, ARealClickSelectsACellInEveryViewDeleteAndUndoReachThemAllAndAnEraseIsUndone)
{
    CTableBoxPresentation* shown = TableOf(overview);
    ASSERT_NE(shown, nullptr) << "the engine found no table";
    IBlock* table = shown->GetBlock();
    ASSERT_GE(shown->NumberOfVertLines(), 3);
    ExpectScreenShowsTheViews("table-start.png");
    const Picture before = CaptureScreen();

    // A real click in the second cell of the first row of the overview.
    const CRect cell(shown->GetIndepVertLine(1), shown->GetIndepHorizLine(0), shown->GetIndepVertLine(2),
                     shown->GetIndepHorizLine(1));
    const auto at = OnScreen(overview, cell.CenterPoint());
    Xdotool({"mousemove", at.first, at.second, "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return sync->IsActiveBlock(table); }, 5));
    Pump(0.5);
    const Picture selected = CaptureScreen();
    for (CBoxImageView* view : views) {
        CTableBoxPresentation* t = TableOf(view);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsActive());
        EXPECT_EQ(t->GetSelectionRect(), CRect(1, 0, 2, 1)) << "one selection, shown by every view";
        EXPECT_GT(Changed(before, selected, ScreenRect(view, cell)), 0) << "the selected cell is drawn anew";
    }
    ExpectScreenShowsTheViews("table-selected.png");

    // The Delete key, with the pointer over the overview: the table leaves the layout and every view.
    window->makeFirstResponder(overview->GetNSView());
    Xdotool({"key", "Delete"});
    ASSERT_TRUE(PumpUntil([&] { return overview->FindPresentation(table) == nullptr; }, 5));
    for (CBoxImageView* view : views)
        EXPECT_EQ(view->FindPresentation(table), nullptr);
    CBlocksArray left;
    layout->GetBlock()->CollectBlocks(Engine::BS_Shown, left);
    EXPECT_LT(left.Find(table), 0) << "gone from the layout";
    Pump(0.5);
    ExpectScreenShowsTheViews("table-deleted.png");
    undo->Undo();
    for (CBoxImageView* view : views)
        EXPECT_NE(view->FindPresentation(table), nullptr);
    Pump(0.5);
    ExpectScreenShowsTheViews("table-restored.png");

    // The image-editing view of the page in place of the main view.
    main->ReleaseLayout();
    overview->ReleasePageLayout();
    zoom->ReleasePageLayout();
    main.reset();
    modifyObject = PObj::CreateObject<IModifyImageView>(L"ModifyImageView");
    modify = dynamic_cast<CModifyImageView*>(modifyObject.Ptr());
    ASSERT_NE(modify, nullptr);
    views[0] = modify;
    scroll[0]->setDocumentView(modify->GetNSView());
    modify->SetImageDocument(page->GetImage());
    modify->SelectModifyTool(MIT_Erase);
    modify->ZoomRect(modify->GetImageRect());
    Pump(0.8);
    const PObj::CPtr<const Image::IImage> original = page->GetImage()->GetImage();
    const Picture unerased = CaptureScreen();

    // A real drag over the first text block: its words are painted over with the paper's colour.
    const CRect area = BlockViewTesting::FirstTextArea(layout);
    ASSERT_FALSE(area.IsRectEmpty());
    const auto from = OnScreen(modify, area.TopLeft());
    const auto middle = OnScreen(modify, area.CenterPoint());
    const auto to = OnScreen(modify, area.BottomRight());
    Xdotool({"mousemove", from.first, from.second, "mousedown", "1", "mousemove", middle.first, middle.second,
             "mousemove", to.first, to.second, "mouseup", "1"});
    ASSERT_TRUE(PumpUntil([&] { return page->GetImage()->GetImage().Ptr() != original.Ptr(); }, 5))
        << "the erase changed the image";
    Pump(0.5);
    EXPECT_GT(Changed(unerased, CaptureScreen(), ScreenRect(modify, area)), 0) << "the erased words are gone";
    ExpectScreenShowsTheViews("table-erased.png");
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_EQ(page->GetImage()->GetImage().Ptr(), original.Ptr()) << "undo gives the image back";
    Pump(0.5);
    EXPECT_EQ(Changed(unerased, CaptureScreen(), ScreenRect(modify, area)), 0) << "the words are back";
}

}  // namespace
