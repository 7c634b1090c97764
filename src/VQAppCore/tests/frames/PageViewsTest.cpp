// The main frame's page views on a real document: the page mediator attaching the opened page to the
// overview, zoom view and image editor, error pages, clicks, the page list's command target, the page
// switcher and the redaction synchroniser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSNumber.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/Text.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "PelmUI/ChangingImageView.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "PelmUI/Scale.h"
#include "VQAppCore/DocumentStylesManagementHelper.h"
#include "VQAppCore/ImageEditorViewControllerDelegate.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/TAImageOperations.h"
#include "VQAppCore/PacketViewCmdTarget.h"
#include "VQAppCore/PageDelegate.h"
#include "VQAppCore/PageMediator.h"
#include "VQAppCore/PageSwitcher.h"
#include "VQAppCore/RedactionSynchronizer.h"
#include "VQAppCore/ViewLayoutWindows.h"
#include "PageViewsWindow.h"

namespace {

using PacketDocTesting::CPacketDocTest;
using Trace = std::vector<std::string>;

// The views as the library makes them, keeping the text they were asked to show.
template <typename View>
class CTextKeeping : public View {
public:
    // The text is recorded before it is handed on, so Shown has it even when the view's own method
    // raises an error. The qualified call runs the library's version; an unqualified one would
    // call this override again without end.
    void SetErrorLayout(const PObj::CUnicodeString& text) override
    {
        Shown = SettingsTesting::Narrow(text);
        View::SetErrorLayout(text);
    }
    // Keeps the last text asked for and is not emptied when a page is shown afterwards. A test
    // that wants to know whether the error is still on view has to ask HasAnyPageLayout as well.
    std::string Shown;
};

// The image editor takes its text through SetErrorText instead of SetErrorLayout, so the template
// above does not fit it and it needs a class of its own.
class CTextKeepingEditor : public CModifyImageView {
public:
    void SetErrorText(const PObj::CUnicodeString& text) override
    {
        Shown = SettingsTesting::Narrow(text);
        CModifyImageView::SetErrorText(text);
    }
    std::string Shown;
};

// The keys observers were told of, in order.
class CToldKeys : public NSObject {
public:
    // Only the key is kept; the object, the change and the context are dropped. One observer
    // placed on two objects could therefore not tell them apart.
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        told.push_back(keyPath->utf8());
    }
    std::vector<std::string> told;
};

// Gives each test a document of three equal pages and a main window controller whose view
// controllers can be inspected. The views come from the text keeping classes, which ErrorOf and
// EditorError rely on when they cast.
class PageViewsTest : public CPacketDocTest {
protected:
    void SetUp() override
    {
        CPacketDocTest::SetUp();
        PObj::CreateObject<IOverView>(L"PelmUI.OverView");  // the view library registers its views first
        // These three take the names over from the library's classes, so they have to come after
        // the line above, which makes the library register its own. The frame creates its views
        // when the first page opens, and by then the names must lead here.
        over = std::make_unique<PObj::CClassRegistrar<CTextKeeping<COverView>>>(L"PelmUI.OverView");
        zoom = std::make_unique<PObj::CClassRegistrar<CTextKeeping<CZoomView>>>(L"PelmUI.ZoomView");
        editor = std::make_unique<PObj::CClassRegistrar<CTextKeepingEditor>>(L"ModifyImageView");
        ui = NSMake<PageViewsTesting::CTestUIController>();
        // The global instances get a plain pointer while the fixture's reference owns the
        // controller; TearDown sets the pointer back to null so that it is not left behind for the
        // next test.
        CGlobalInstances::globalInstances()->setUiController(ui.get());
        document->CreateUntitledBatch(false);
        for (int i = 0; i < 3; i++) {
            EngineTesting::CPageFixture fixture;
            // A page is 6 by 8.4 inches: 1200 / 200 and 1680 / 200. The expected numbers of the
            // tests below come from these three values (the preview's 183 × 256, the crop in
            // thousandths of an inch, the click points around 600, 840), so they change together.
            fixture.Width = 1200;
            fixture.Height = 1680;
            fixture.Resolution = 200;
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        document->Batch()->GetPages()->Commit();
        frame.SetDocumentTitle(L"Letters");
    }
    void TearDown() override
    {
        // The base class takes the document and the frame down first, while the controller is
        // still registered; only then is the global pointer cleared.
        CPacketDocTest::TearDown();
        CGlobalInstances::globalInstances()->setUiController(nullptr);
    }
    CPageMediator* Mediator() const { return document->GetPageMediator(); }
    IChangingImageView* ImageEditor() const { return PObj::CheckCast<IChangingImageView>(frame.GetModifyImageView()); }
    bool ShowsPage(IOverViewBase* view) const { return view->HasAnyPageLayout(); }
    std::string ErrorOf(IOverViewBase* view) const
    {
        // The pointer cast gives null for a view of another class, and the zoom view is tried
        // next. That second cast is to a reference, so a view of neither class throws
        // std::bad_cast instead of passing for an empty text.
        if (auto* kept = dynamic_cast<CTextKeeping<COverView>*>(view))
            return kept->Shown;
        return dynamic_cast<CTextKeeping<CZoomView>&>(*view).Shown;
    }
    std::string EditorError() const { return dynamic_cast<CTextKeepingEditor&>(*frame.GetModifyImageView()).Shown; }
    // Removes the page's image from the document folder.
    void RemoveImageOf(int number)
    {
        // Finds the image by age: the pages were added one after another, so the oldest PNG file
        // belongs to page 1. Number 2 removes images[1].
        const std::string folder = SettingsTesting::Narrow(document->Batch()->GetPath());
        std::vector<std::filesystem::path> images;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/pages"))
            if (entry.path().extension() == ".png")
                images.push_back(entry.path());
        std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        // Protects the index below: with any other count of files nothing is removed. The
        // assertion leaves only this helper, and the calling test goes on.
        ASSERT_EQ(3u, images.size());
        std::filesystem::remove(images[number - 1]);
    }
    PageViewsTesting::CTestMainWindowController* Main() const { return ui->Main(); }
    // Renders the view alone on white: the count of its pixels darker than any background, that is
    // of what it painted as content or text.
    static size_t DarkPixelsOf(NSView* view)
    {
        // The view is painted into a bitmap of its own size, with no window or screen involved,
        // and the bitmap is then counted pixel by pixel.
        const NSSize size = view->bounds().size;
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // The 0 for the bytes per row lets CoreGraphics choose the row length, which may include
        // padding. The loop below therefore asks the context for it and does not assume 4 × width.
        CGContextRef port = CGBitmapContextCreate(nullptr, size.width, size.height, 8, 0, space,
                                                  kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        // A new bitmap is transparent black, so without the white fill each pixel the view leaves
        // unpainted would count as dark.
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, CGRectMake(0, 0, size.width, size.height));
        NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
        view->displayRectIgnoringOpacity(view->bounds(), context.get());
        const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(port));
        size_t dark = 0;
        for (size_t y = 0; y < CGBitmapContextGetHeight(port); y++)
            for (size_t x = 0; x < CGBitmapContextGetWidth(port); x++) {
                const unsigned char* pixel = bytes + y * CGBitmapContextGetBytesPerRow(port) + 4 * x;
                // The bytes of a pixel lie in the order blue, green, red, alpha. All three colours
                // have to be below 160: (150, 150, 150) counts, a pure red (0, 0, 255 in memory)
                // does not. The comparison adds 1 or 0.
                dark += pixel[0] < 160 && pixel[1] < 160 && pixel[2] < 160;
            }
        // The bytes belong to the context, so it is released only after the count.
        CGContextRelease(port);
        return dark;
    }

    // The registrars are members, not locals of SetUp, because the views are created later, inside
    // the tests.
    std::unique_ptr<PObj::CClassRegistrar<CTextKeeping<COverView>>> over;
    std::unique_ptr<PObj::CClassRegistrar<CTextKeeping<CZoomView>>> zoom;
    std::unique_ptr<PObj::CClassRegistrar<CTextKeepingEditor>> editor;
    NSRef<PageViewsTesting::CTestUIController> ui;
};

// Covers the first opening, which creates the views, and a second one, which reuses them. The
// mediator's trace is compared whole, so an extra, missing or swapped step fails the test.
TEST_F(PageViewsTest, ViewsFollowTheOpenedPageInTheirOrder)
{
    EXPECT_EQ(nullptr, frame.GetOverView()) << "no views before a page opens";
    document->OpenPage(Page(1), 2);
    ASSERT_NE(nullptr, frame.GetOverView());
    EXPECT_EQ((Trace{"attach overview", "attach editor", "attach zoom", "attach image"}), Mediator()->GetTrace())
        << "the views made on the first opening are advised in the frame's order";
    EXPECT_TRUE(ShowsPage(frame.GetOverView()) && ShowsPage(frame.GetZoomView()));
    EXPECT_TRUE(ImageEditor()->HasImageDocument());
    // The list counts from 0 while Page() counts from 1: page 1 is index 0, and page 2 below is
    // index 1.
    EXPECT_EQ(0, frame.GetBatchView()->GetHilightedPageIndex());
    // Sharing the bitmap cache with the image editor leaves the overview and the zoom view at the
    // zoom of the settings.
    EXPECT_EQ(ST_Whole, PObj::CheckCast<IImageView>(frame.GetOverView())->GetScale()->GetType());
    EXPECT_EQ(ST_Width, PObj::CheckCast<IImageView>(frame.GetZoomView())->GetScale()->GetType());

    // Without clearing, the trace would still begin with the four steps of the first opening.
    Mediator()->ClearTrace();
    document->OpenPage(Page(2), 2);
    // The order differs from the first opening: there the editor came second and the image last,
    // here the image comes second and the editor last. All four views are detached before the
    // first is attached again.
    EXPECT_EQ((Trace{"detach zoom", "detach overview", "detach image", "detach editor", "attach overview",
                     "attach image", "attach zoom", "attach editor"}),
              Mediator()->GetTrace());
    EXPECT_EQ(Page(2), Mediator()->GetCurrentOpenedPage());
    EXPECT_EQ(1, frame.GetBatchView()->GetHilightedPageIndex());
    EXPECT_EQ("Letters [2] - ", SettingsTesting::Narrow(frame.GetMainTitle()));
    // The native views went to the main window's view controllers once.
    EXPECT_EQ(frame.GetOverViewWindow()->GetNSView(), Main()->Controller("blocksEditorViewController")->Shown());
    EXPECT_EQ(frame.GetZoomViewWindow()->GetNSView(), Main()->Controller("zoomViewController")->Shown());
    EXPECT_EQ(frame.GetModifyImageViewWindow()->GetNSView(), Main()->Controller("imageEditorViewController")->Shown());
    // Still one change after two openings: the second page went into the same native view, and the
    // controller was not given a new one.
    EXPECT_EQ(1, Main()->Controller("zoomViewController")->Changes);

    // Attaching over an opened page, or a page that is not opened, are internal errors.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Mediator()->AttachPage(Page(2)); }));
    // The comma detaches page 2 first. The error then comes from page 3 not being the opened page,
    // not from a page that is still attached, which is the case of the line before.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Mediator()->DetachPage(), Mediator()->AttachPage(Page(3)); }));
}

TEST_F(PageViewsTest, APageObjectDescribesTheImageTheOverviewShows)
{
    {
        // The blocks are added under the page's lock, and the inner braces end that lock before
        // the page is described and opened.
        EngineTesting::CPageLocked locked(Page(2));
        IBlock* root = Page(2)->GetLayout()->GetBlock();
        EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 300, 200));
        EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(0, 300, 300, 600));
    }
    // The delegate is made for page 2 while no page is open, so the first half of the test sees it
    // with nothing to describe.
    NSRef<CPageDelegate> page = CPageDelegate::pageDelegateWithBatchPage(Page(2), nullptr);
    CToldKeys keys;
    for (const char* key : {"imageSize", "blocksCount", "preview"})
        page->addObserver(&keys, NSStr(key).get(), 0, nullptr);
    std::vector<std::string>& told = keys.told;

    // Nothing shown yet: no properties, no count.
    page->updateViewProperty();
    EXPECT_EQ(nullptr, page->imageSize());
    EXPECT_EQ(nullptr, page->imageResolution());
    EXPECT_EQ(nullptr, page->imageName());
    // The count is NSNotFound, not 0, which keeps "no page shown" apart from a shown page without
    // blocks.
    EXPECT_EQ(NSNotFound, page->blocksCount());
    EXPECT_NE(told.end(), std::find(told.begin(), told.end(), "preview"));

    document->OpenPage(Page(2), 2);
    // Drops what updateViewProperty announced, since the comparison further down expects exactly
    // three keys, in this order, from updateAllProperty alone.
    told.clear();
    page->updateAllProperty();
    ASSERT_NE(nullptr, page->imageSize());
    EXPECT_NE(std::string::npos, page->imageSize()->utf8().find("1200")) << page->imageSize()->utf8();
    EXPECT_NE(std::string::npos, page->imageSize()->utf8().find("1680")) << page->imageSize()->utf8();
    EXPECT_EQ("200", page->imageResolution()->utf8());
    ASSERT_NE(nullptr, page->imageColor());
    ASSERT_NE(nullptr, page->imageType());
    ASSERT_NE(nullptr, page->imageName());
    EXPECT_EQ(2, page->blocksCount());
    // The same count read by its key: it arrives boxed in an NSNumber, the way key-value coding
    // hands out plain integers.
    EXPECT_EQ(2, CastObjCType<NSNumber>(page->valueForKey(NSStr("blocksCount").get()).get())->integerValue());
    EXPECT_EQ((std::vector<std::string>{"imageSize", "blocksCount", "preview"}), told);

    // The preview is the page image scaled down to fit 256 pixels.
    const NSRef<NSImage> preview = page->preview();
    // The height is the longer side and sets the factor: 256 / 1680. The width becomes 1200 × 256
    // / 1680 = 182.86, rounded to 183.
    ASSERT_TRUE(preview);
    EXPECT_EQ(183, preview->size().width);
    EXPECT_EQ(256, preview->size().height);
    // The observer is declared after the page and so is destroyed before it. It has to be taken
    // off first, or the page would be left with a pointer to a dead observer.
    for (const char* key : {"imageSize", "blocksCount", "preview"})
        page->removeObserver(&keys, NSStr(key).get());
}

TEST_F(PageViewsTest, AMissingImageShowsItsTextInEveryViewAndTheNextPageOpens)
{
    // Opening page 1 first makes the views exist and show something, so the test also sees that
    // the failed page takes the earlier one off them.
    document->OpenPage(Page(1), 2);
    RemoveImageOf(2);
    Mediator()->ClearTrace();
    document->OpenPage(Page(2), 2);
    EXPECT_TRUE(Mediator()->IsErrorPage());
    EXPECT_EQ(Page(2), Mediator()->GetCurrentOpenedPage()) << "a page that is not deleted is held";
    // The document detaches once more when the page store fails to switch.
    EXPECT_EQ((Trace{"detach zoom", "detach overview", "detach image", "detach editor", "detach zoom",
                     "detach overview", "detach image", "error overview", "error image", "error zoom", "error editor"}),
              Mediator()->GetTrace());
    // The wording is not fixed here; what counts is that it is not empty and that all three views
    // were given the same text as the mediator reports.
    const std::string text = SettingsTesting::Narrow(Mediator()->GetErrorText());
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(ShowsPage(frame.GetOverView()) || ShowsPage(frame.GetZoomView()));
    EXPECT_FALSE(ImageEditor()->HasImageDocument());
    EXPECT_EQ(text, ErrorOf(frame.GetOverView()));
    EXPECT_EQ(text, ErrorOf(frame.GetZoomView()));
    EXPECT_EQ(text, EditorError());
    // The list moves its highlight to the page although its image could not be shown.
    EXPECT_EQ(1, frame.GetBatchView()->GetHilightedPageIndex());
    // The text is painted where the page was: a blank page's views paint no darker pixel.
    for (WEMU::CWindow* view : {frame.GetOverViewWindow(), frame.GetModifyImageViewWindow()})
        EXPECT_GT(DarkPixelsOf(view->GetNSView()), 200u) << (view == frame.GetOverViewWindow() ? "overview" : "image editor");

    // The error state must not outlast its page: the next good page clears it and fills the same
    // views again.
    document->OpenPage(Page(3), 2);
    EXPECT_FALSE(Mediator()->IsErrorPage());
    EXPECT_TRUE(ShowsPage(frame.GetOverView()) && ShowsPage(frame.GetZoomView()));
    EXPECT_EQ(Page(3), Mediator()->GetCurrentOpenedPage());
}

TEST_F(PageViewsTest, ADeletedErrorPageShowsTheEngineTextAndHoldsNothing)
{
    document->OpenPage(Page(1), 2);
    // The counted pointer keeps the page object alive after the document has dropped it, so the
    // test still holds a valid object once the page is deleted.
    PObj::CPtr<IBatchPage> second = Page(2);
    Mediator()->DetachPage();
    Mediator()->AttachErrorPage(second, L"cannot read");
    EXPECT_EQ(second.Ptr(), Mediator()->GetCurrentOpenedPage());
    CBatchPagesArray gone;
    gone.Add(second);
    // The test calls nothing on the mediator after this. The changed text, the empty current page
    // and the lost highlight all follow from the deletion itself, and "cannot read" is replaced.
    document->Batch()->GetPages()->DeletePages(gone);
    EXPECT_EQ(nullptr, Mediator()->GetCurrentOpenedPage());
    EXPECT_EQ("This page has been deleted.", SettingsTesting::Narrow(Mediator()->GetErrorText()));
    EXPECT_EQ("This page has been deleted.", ErrorOf(frame.GetOverView()));
    EXPECT_EQ("This page has been deleted.", ErrorOf(frame.GetZoomView()));
    // An index of -1 means that no page is highlighted.
    EXPECT_EQ(-1, frame.GetBatchView()->GetHilightedPageIndex());
}

// A zoom view that refuses every page.
class CRefusingZoomView : public CTextKeeping<CZoomView> {
public:
    // Fails at the moment the page is handed to the view. SetErrorLayout is still the inherited
    // one, so the view can show the text and ErrorOf can read it.
    void SetPageLayout(IBatchPage*, IBoxImageViewSync*) override
    {
        // The error below carries only the identifier; this gives it the text that the test
        // expects to find in the view.
        PObj::RegisterMessageText(L"ERR_TEST_ZOOM_REFUSES", L"The zoom view refuses the page.");
        PObj::GenerateCheck(PObj::CError(L"ERR_TEST_ZOOM_REFUSES"));
    }
};

TEST_F(PageViewsTest, AViewThatFailsShowsItsOwnTextWhileTheOthersShowThePage)
{
    // Has to stand before the first OpenPage, which creates the zoom view. Once the view exists it
    // is kept for later pages, and another class under the name would come too late.
    PObj::CClassRegistrar<CRefusingZoomView> refusing(L"PelmUI.ZoomView");
    document->OpenPage(Page(1), 2);
    // The order is that of a first opening, with "error zoom" in the place of "attach zoom". The
    // image after it is still attached, so one failing view does not stop the rest.
    EXPECT_EQ((Trace{"attach overview", "attach editor", "error zoom", "attach image"}), Mediator()->GetTrace());
    EXPECT_TRUE(ShowsPage(frame.GetOverView()));
    EXPECT_EQ("The zoom view refuses the page.", ErrorOf(frame.GetZoomView()));
    // One view in trouble does not make the page an error page; that state is for a page that
    // cannot be shown at all.
    EXPECT_FALSE(Mediator()->IsErrorPage());
    EXPECT_EQ(Page(1), Mediator()->GetCurrentOpenedPage());
}

TEST_F(PageViewsTest, ClicksInTheOverviewCentreTheZoomViewAlsoAfterReopening)
{
    document->OpenPage(Page(1), 2);
    IImageView* zoom = frame.GetZoomImageView();
    // Sends the notification straight to the sinks of the given view, without a mouse event, and
    // returns the middle of what the zoom view shows afterwards. The view passed in is also named
    // as the sender, and the outcome depends on it.
    auto clickAt = [&](IBoxImageView* view, PObj::CPoint point) {
        // The view tells its clients, as after a click of the user.
        static_cast<CNotifySourceImpl<INotifySource<IBoxImageViewNotification>>&>(dynamic_cast<CBoxImageView&>(*view))
            .ForEachSink([&](IBoxImageViewNotification* sink) { sink->NotifyImageAfterClick(view, point); });
        const PObj::CRect visible = zoom->GetVisibleImageRect();
        return PObj::CPoint((visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2);
    };
    // The second round runs after the page was closed and page 2 opened, and shows that the views
    // still hear each other then.
    for (int round = 0; round < 2; round++) {
        // The scale is changed on a duplicate and then set, so the view gets it through SetScale
        // and its own object is not altered behind its back.
        PObj::CPtr<IScale> actual = PObj::DuplicateObject<IScale>(zoom->GetScale());
        actual->SetScale(100);
        zoom->SetScale(actual);
        // The zoom view shows about 1,070 pixels of the image in each direction: points within 535
        // pixels of the image's edges cannot be centred.
        const int y = 840 + 60 * round;

        const PObj::CPoint centre = clickAt(frame.GetOverBoxImageView(), PObj::CPoint(600, y));
        EXPECT_NEAR(600, centre.x, 6) << round;
        EXPECT_NEAR(y, centre.y, 6) << round;
        // The overview's zoom frame marks the part the zoom view shows now.
        auto* over = dynamic_cast<COverView*>(frame.GetOverViewInterface());
        ASSERT_TRUE(over);
        // The visible rectangle may reach beyond the image, so it is cut to the image before it is
        // compared with the frame.
        EXPECT_EQ(zoom->GetVisibleImageRect() & PObj::CheckCast<IImageView>(over)->GetImageRect(), over->ZoomFrame())
            << round;
        EXPECT_FALSE(over->ZoomFrame().IsRectEmpty()) << round;
        const PObj::CPoint unchanged = clickAt(frame.GetZoomBoxImageView(), PObj::CPoint(20, 30));
        EXPECT_EQ(centre, unchanged) << "a click in the zoom view itself does not move it";
        // Closing and opening the page again keeps the views advised.
        document->CloseCurrentPage();
        // Closing detaches the views and takes the page off them, but the frame keeps the view
        // objects, which the next opening uses again.
        EXPECT_FALSE(frame.ArePageViewsAttached());
        EXPECT_FALSE(ShowsPage(frame.GetOverView()));
        document->OpenPage(Page(2), 2);
        EXPECT_TRUE(frame.ArePageViewsAttached());
        EXPECT_TRUE(ShowsPage(frame.GetOverView()) && ShowsPage(frame.GetZoomView()));
    }
}

TEST_F(PageViewsTest, SelectionTypesFollowThePageNumbers)
{
    // Seven more pages make ten, enough for full sets of odd and even numbers.
    for (int i = 0; i < 7; i++)
        EngineTesting::AddPage(document->Batch(), EngineTesting::CPageFixture());
    document->Batch()->GetPages()->Commit();
    document->OpenPage(Page(1), 2);
    CPacketViewCmdTarget* target = frame.GetBatchViewController();
    // Odd and even need the complete set: 1, 3, 5, 7, 9 is all odd, but with 10 in place of 9 it
    // is only "other". A single page counts as the current one when it is open (page 1 here) and
    // as one page otherwise (page 4).
    const struct {
        std::vector<int> selection;
        int type;
    } cases[] = {
        {{1, 3, 5, 7, 9}, PSK_AllOdd}, {{2, 4, 6, 8, 10}, PSK_AllEven}, {{1, 3, 5, 7, 10}, PSK_Other},
        {{}, PSK_None},                {{1}, PSK_CurrentPage},         {{4}, PSK_OnePage},
        {{1, 2}, PSK_Other},           {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, PSK_All},
    };
    for (const auto& c : cases) {
        CBatchPagesArray pages;
        for (int number : c.selection)
            pages.Add(Page(number));
        frame.GetBatchView()->SetSelection(pages);
        EXPECT_EQ(c.type, target->GetSelectionType()) << c.selection.size();
    }
}

// The list empties its selection itself when its document goes and when it comes back (as Save
// Document closes the document and opens its copy): the kind follows the selection as it is then.
TEST_F(PageViewsTest, SelectionTypesFollowASelectionTheListEmptiedItself)
{
    CPacketViewCmdTarget* target = frame.GetBatchViewController();
    CPacketWrapper* list = frame.GetBatchView();
    // Tried with one page and with two, which are different kinds of selection before the list
    // empties itself.
    for (std::vector<int> numbers : {std::vector<int>{2}, std::vector<int>{1, 3}}) {
        CBatchPagesArray pages;
        for (int number : numbers)
            pages.Add(Page(number));
        list->SetSelection(pages);
        // Makes sure there is a selection to lose; otherwise the two checks below would pass
        // without showing anything.
        ASSERT_NE(PSK_None, target->GetSelectionType());
        // The test does not call SetSelection here, so a kind remembered from the last call would
        // be out of date; the target has to answer from the list as it is.
        list->SetBatch(nullptr);
        EXPECT_EQ(PSK_None, target->GetSelectionType()) << numbers.size() << " pages, the document gone";
        list->SetBatch(document->Batch());
        EXPECT_EQ(PSK_None, target->GetSelectionType()) << numbers.size() << " pages, the document back";
    }
}

TEST_F(PageViewsTest, ThePageListOpensAndRenumbersPages)
{
    document->OpenPage(Page(1), 2);
    CPacketViewCmdTarget* target = frame.GetBatchViewController();
    CBatchPagesArray one;
    one.Add(Page(3));
    // Page 3 is selected while page 1 is open, so Return has nothing to do. Activating the same
    // selection below does open it.
    target->BatchPacketViewNotifyReturn(one);
    EXPECT_EQ(Page(1), document->GetCurrentPage()) << "Return opens only the current page";
    target->BatchPacketViewNotifyItemActivate(one);
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    CBatchPagesArray two;
    two.Add(Page(1));
    two.Add(Page(2));
    target->BatchPacketViewNotifyItemActivate(two);
    EXPECT_EQ(Page(3), document->GetCurrentPage()) << "several pages open nothing";

    // A refused number is a warning; the list stays.
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    // From here to the end of the test, messages go to the scripted boxes, which count the
    // warning.
    PObj::CMessageHandlerSwitcher switcher(&messages);
    target->BatchPacketViewNotifyNumberChanged(Page(2), 999999);
    EXPECT_EQ(1u, messages.warnings.size());
    EXPECT_EQ(3, frame.GetBatchView()->GetPagesCount());
}

TEST_F(PageViewsTest, ThePageSwitcherOpensByPosition)
{
    // The switcher works with positions from 0, not page numbers: position 2 is page 3, and -1
    // stands for no open page.
    IPageSwitcher* switcher = GetPacketPageSwitcher();
    EXPECT_EQ(-1, switcher->GetCurrentPage()) << "no page opened yet";
    EXPECT_EQ(3, switcher->GetPagesCount());
    switcher->OpenPage(2);
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    EXPECT_EQ(2, switcher->GetCurrentPage());
    // Clears the steps of the first opening, so the trace shows what the second call for the same
    // position does.
    frame.ClearTrace();
    switcher->OpenPage(2);
    EXPECT_EQ(Trace{"OpenPageViews 2"}, frame.GetTrace()) << "the current position opens its views again";
    EXPECT_EQ(Page(2), switcher->GetPageBySortIndex(1));
}

TEST_F(PageViewsTest, PageDownAtTheBottomOfTheOverviewOpensTheNextPage)
{
    document->OpenPage(Page(1), 2);
    constexpr UINT PageDown = 34, PageUp = 33;
    // The overview shows the whole page: it is at its bottom already.
    frame.GetOverViewWindow()->OnKeyDown(PageDown, 1, 0);
    EXPECT_EQ(Page(2), document->GetCurrentPage());
    EXPECT_EQ("Letters [2] - ", SettingsTesting::Narrow(frame.GetMainTitle()));
    EXPECT_TRUE(ShowsPage(frame.GetOverView()) && ShowsPage(frame.GetZoomView()));
    // The window is cooling down after the switch, yet the Page Up that follows at once is still
    // obeyed.
    EXPECT_TRUE(frame.GetOverViewLayoutWindow()->IsCoolingDown());
    // Page Up at the top goes back.
    frame.GetOverViewWindow()->OnKeyDown(PageUp, 1, 0);
    EXPECT_EQ(Page(1), document->GetCurrentPage());
}

// The image editor's delegate runs its actions on the document's current page.
TEST_F(PageViewsTest, TheImageEditorsActionsRunOnTheOpenDocument)
{
    document->OpenPage(Page(2), 2);
    auto* delegate =
        dynamic_cast<ImageEditorViewControllerDelegate*>(Main()->Controller("imageEditorViewController")->Delegate());
    ASSERT_NE(nullptr, delegate) << "the delegate went to the image editor's controller";
    // Refers to the newest recorded run, so it needs at least one and has to be called again after
    // each action. The size is asserted before its first use for that reason.
    auto last = [&]() -> const PacketDocTesting::CRecordedRun& { return factory.recording.Runs.back(); };

    // Pixels of the 200-dpi page become thousandths of an inch.
    frame.GetModifyImageView()->SetCropRect(PObj::CRect(100, 200, 700, 1000), false);
    delegate->applyCrop();
    ASSERT_EQ(1u, factory.recording.Runs.size());
    EXPECT_EQ(std::vector<int>{TAOT_CropPage}, last().Types());
    // static_cast does not check the class, which is why the operation's type is compared just
    // before.
    EXPECT_TRUE(static_cast<CTACropPage*>(last().Scenario->GetOperation(0))->GetSettings().cropRect ==
                PObj::CRect(500, 1000, 3500, 5000));
    EXPECT_EQ(std::vector<int>{2}, Numbers(last().Pages));

    delegate->setImageResolution(300);
    delegate->applyResize();
    EXPECT_EQ(std::vector<int>{TAOT_CorrectResolution}, last().Types());
    EXPECT_EQ(300, static_cast<CTACorrectResolution*>(last().Scenario->GetOperation(0))->GetSettings().resolution);

    delegate->setBrightness(-20);
    delegate->setContrast(35);
    delegate->applyGammaAdjustment();
    EXPECT_EQ(std::vector<int>{TAOT_CorrectBrightnessContrast}, last().Types());
    const auto& gamma = static_cast<CTACorrectBrightnessContrast*>(last().Scenario->GetOperation(0))->GetSettings();
    EXPECT_EQ(-20, gamma.brightness);
    EXPECT_EQ(35, gamma.contrast);
    EXPECT_EQ(0, delegate->brightness()) << "the sliders go back";
    // The run above set the sliders back to 0, so applying again finds no adjustment and must not
    // record another run.
    const size_t runs = factory.recording.Runs.size();
    delegate->applyGammaAdjustment();
    EXPECT_EQ(runs, factory.recording.Runs.size()) << "nothing to adjust";

    delegate->applyDeskewImage();
    EXPECT_EQ(std::vector<int>{TAOT_ProcessImages}, last().Types());
    // Deskewing has no operation class of its own here: it runs as general image processing, and
    // the setting names the kind.
    EXPECT_EQ(Engine::IO_Deskew, static_cast<CTAProcessImages*>(last().Scenario->GetOperation(0))->GetSettings().imageOperation);
    EXPECT_EQ(std::vector<int>{2}, Numbers(last().Pages));
}

TEST_F(PageViewsTest, TheStylesHelperWorksOnTheDocumentWithoutAnEditor)
{
    document->OpenPage(Page(1), 2);
    CDocumentStylesManagementHelper helper;
    EXPECT_EQ(document->Batch()->GetDocumentData(), helper.BatchDocumentData());
    helper.HighlightParagraphStyle(L"");
    uint32_t light = 0, dark = 0;
    // The colours are read from the shell's shared editor settings, not from the helper.
    GetShellSettings()->EditorViewSettings->GetParagraphStyleHighlightColors(light, dark);
    EXPECT_EQ(0x80FF80u, light);
    EXPECT_EQ(0x4A8D4Au, dark);
    EXPECT_EQ("", SettingsTesting::Narrow(helper.GetParagraphStyleIdInEditor())) << "the frame hosts no editor";
    // No module provides the styles navigator.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { helper.MoveToTheNextStyleEntry(L"style"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { helper.MoveToThePrevStyleEntry(L"style"); }));
    // Two styles of the document: the first replaced by the second goes.
    IGlobalStyleStorage* storage = document->Batch()->GetDocumentData()->GetGlobalStyleStorage();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    const IParagraphStyle* replaced = storage->AddStyle(L"Replaced", 0);
    const IParagraphStyle* kept = storage->AddStyle(L"Kept", 0);
    storage->AddFontStyle(replaced, L"Regular", params);
    storage->AddFontStyle(kept, L"Regular", params);
    // Counted after both styles were added, so the replacement has to bring the number down by
    // exactly one.
    const int count = storage->GetStylesCount();
    PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> styles;
    // The key is the style that goes and the value is the one that takes its place. The pointer to
    // the replaced style is not used after ReplaceStyles, which removes that style.
    styles.Add(replaced->GetId(), kept->GetId());
    helper.ReplaceStyles(styles);
    EXPECT_EQ(count - 1, storage->GetStylesCount());
    helper.RemoveAllStyles();
    EXPECT_EQ(nullptr, document->GetCurrentPage()) << "the current page closes first";
}

TEST_F(PageViewsTest, RedactionBringsTheRemberedToolBack)
{
    document->OpenPage(Page(1), 2);
    IBoxImageViewSync* sync = Mediator()->GetRedactionSynchronizer()->GetLayoutSync();
    IEditorViewSettings* editor = GetShellSettings()->EditorViewSettings;
    ASSERT_FALSE(editor->IsInRedactionMode());
    // Not redacting: nothing to reset, and a tool that is not the redaction tool is forgotten.
    CRedactionSynchronizer::ResetRedactionIfDisabled();
    sync->SetActiveTool(3);
    CRedactionSynchronizer::ReverseEditorRedactionMode();
    EXPECT_EQ(3, sync->GetActiveTool());

    // The setting changes first and the synchroniser then brings the tools into line with it.
    // Switching on puts tool 3 aside and selects the redaction tool; switching off below brings 3
    // back.
    editor->ReverseRedactionMode();
    CRedactionSynchronizer::ReverseEditorRedactionMode();
    EXPECT_EQ(CRedactionSynchronizer::RedactionTool, sync->GetActiveTool());
    // The tool was set through the synchroniser only; both box views have to have received it.
    EXPECT_EQ(CRedactionSynchronizer::RedactionTool, frame.GetOverBoxImageView()->GetCurrentToolId());
    EXPECT_EQ(CRedactionSynchronizer::RedactionTool, frame.GetZoomBoxImageView()->GetCurrentToolId());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { sync->SetActiveTool(3); }))
        << "another tool while redacting";
    // While redacting, choosing the redaction tool again is allowed; only a different tool raises
    // the error.
    sync->SetActiveTool(CRedactionSynchronizer::RedactionTool);
    editor->ReverseRedactionMode();
    CRedactionSynchronizer::ReverseEditorRedactionMode();
    EXPECT_EQ(3, sync->GetActiveTool());
    // Once the tool is given back nothing stays remembered, and 0 stands for that.
    EXPECT_EQ(0, CRedactionSynchronizer::RememberedTool());

    // A second synchroniser while one lives is an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CRedactionSynchronizer second; }));
}

}  // namespace
