// Painting of the image view end to end (the picture manager makes the pictures, the window is drawn
// into its backing store) and the picture manager's timer, order and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "CoreGraphics/CGImage.h"
#include "Engine/Session.h"
#include "EngineTesting.h"
#include "Image/ImageLibrary.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ImageManager.h"
#include "PelmUI/ImageView.h"
#include "Wemu/Gdi.h"
#include "PelmUITestImages.h"

namespace {

// A view that can be told to want no picture.
class PaintingTestView : public CImageView {
public:
    bool FillGetPictureParams(CGetPictureParams& params, bool& large) override
    {
        if (refuse)
            return false;
        return CImageView::FillGetPictureParams(params, large);
    }
    using CImageView::SetError;
    bool refuse = false;
};

class ImageViewPainting : public ::testing::Test {
protected:
    void Show(int width, int height, bool refuse = false)
    {
        cocoa = NSMake<NSWindow>(NSMakeRect(0, 0, width, height), NSTitledWindowMask, NSBackingStoreBuffered, false);
        cocoa->orderFront();
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, width, height));
        cocoa->setContentView(scroll);
        view = std::make_unique<PaintingTestView>();
        view->refuse = refuse;
        scroll->setDocumentView(view->GetNSView());
    }
    void SetDraft()
    {
        PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
        settings->SetDraftMode(true);
        view->SetSettings(settings);
    }
    // The window drawn, then "b" (black), "w" (white) or the hex of the pixel (row 0 at the top).
    std::string Pixel(int x, int y)
    {
        const CGPixelRGBA p = CGBitmapContextGetPixel(cocoa->backingContext(), x, y);
        if (p.red == 0 && p.green == 0 && p.blue == 0)
            return "b";
        if (p.red == 255 && p.green == 255 && p.blue == 255)
            return "w";
        char text[16];
        snprintf(text, sizeof text, "%02x%02x%02x", p.red, p.green, p.blue);
        return text;
    }
    void Draw()
    {
        cocoa->display();
        const std::string png = ::testing::TempDir() + "pelmui-painting.png";
        ASSERT_TRUE(CGBitmapContextWritePNG(cocoa->backingContext(), png.c_str()));
    }
    void RunMs(double ms) { NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + ms / 1000.0)); }
    void TearDown() override
    {
        view.reset();
        RunMs(200);
    }

    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    NSRef<NSWindow> cocoa;
    NSRef<NSScrollView> scroll;
    std::unique_ptr<PaintingTestView> view;
};

TEST_F(ImageViewPainting, ShowsThePageUprightAtItsZoomAndTheRightPartAfterScrolling)
{
    Show(300, 200);
    // 144 dpi on 72: 100 % is ratio 1/2, a picture of 600 x 200.
    view->SetImage(PelmUITesting::MarkedImage(1200, 400, 144));
    ASSERT_NE(view->Picture(), nullptr);
    EXPECT_EQ(600, view->Picture()->size().width);
    EXPECT_EQ(200, view->Picture()->size().height);
    Draw();
    // The top-left mark is 150 x 50 at this zoom; the right mark starts at x 525, y 100.
    EXPECT_EQ("b", Pixel(10, 10));
    EXPECT_EQ("b", Pixel(140, 45));
    EXPECT_EQ("w", Pixel(160, 10));
    EXPECT_EQ("w", Pixel(10, 60));
    EXPECT_EQ("w", Pixel(10, 190));
    EXPECT_EQ("w", Pixel(290, 190));

    view->Scroll(PObj::CPoint(300, 0));
    Draw();
    EXPECT_EQ("b", Pixel(290, 190));  // image x 1180, y 380
    EXPECT_EQ("w", Pixel(290, 90));
    EXPECT_EQ("w", Pixel(10, 10));
}

TEST_F(ImageViewPainting, ZoomShowsTheOldPictureAtOnceAndTheNextPassBringsOneOfTheNewSize)
{
    Show(300, 200);
    view->SetImage(PelmUITesting::MarkedImage(1200, 400, 144));
    view->SetScale(PelmUI::CreateScale(ST_Normal, 50));
    ASSERT_NE(view->Picture(), nullptr);
    EXPECT_EQ(300, view->Picture()->size().width) << "shown at the new size at once";
    EXPECT_EQ(600u, CGImageGetWidth(view->Picture()->CGImage()));
    Draw();
    RunMs(100);
    EXPECT_EQ(300u, CGImageGetWidth(view->Picture()->CGImage()));
    EXPECT_EQ(100u, CGImageGetHeight(view->Picture()->CGImage()));
    Draw();
    EXPECT_EQ("b", Pixel(70, 20));
    EXPECT_EQ("w", Pixel(80, 20));
}

// While a page's picture is on its way, what the view showed of that page stays; what it showed of
// another page, or before it had one, gives way to the background.
TEST_F(ImageViewPainting, WithoutAPictureThePageShownStaysAndAnotherPageShowsTheBackground)
{
    Show(200, 100, true);
    // Without an image: the system colour of the first frame colour.
    Draw();
    EXPECT_EQ("f0f0f0", Pixel(50, 50));  // the button face of the light palette
    CGContextRef backing = cocoa->backingContext();
    const auto paintRed = [&] {
        CGContextSetRGBFillColor(backing, 1, 0, 0, 1);
        CGContextFillRect(backing, CGRectMake(0, 0, 200, 100));
    };
    // The first page: nothing of it has been shown.
    paintRed();
    const PObj::CPtr<const Image::IImage> page = PelmUITesting::MarkedImage(400, 200, 72);
    view->SetImage(page);
    EXPECT_EQ(nullptr, view->Picture());
    Draw();
    EXPECT_EQ("f0f0f0", Pixel(5, 5));
    EXPECT_EQ("f0f0f0", Pixel(150, 80));

    // Its picture came and went: the page is drawn again, what it showed stays meanwhile.
    view->refuse = false;
    view->SetImage(page);
    ASSERT_NE(nullptr, view->Picture());
    view->refuse = true;
    view->SetImage(page);
    EXPECT_EQ(nullptr, view->Picture());
    paintRed();  // stands for the page's last picture
    Draw();
    EXPECT_EQ("ff0000", Pixel(5, 5));
    EXPECT_EQ("ff0000", Pixel(150, 80));

    // Another page.
    view->SetImage(PelmUITesting::MarkedImage(400, 200, 72));
    Draw();
    EXPECT_EQ("f0f0f0", Pixel(5, 5));
    EXPECT_EQ("f0f0f0", Pixel(150, 80));
}

TEST_F(ImageViewPainting, AViewThatShowsOrPaintsNothingTakesItsPictureOnceItIsPainted)
{
    // A collapsed pane (the view's scroll view hidden, without height), and a disabled view (it paints
    // nothing): no picture is made for them; shown, or enabled, and painted, the view orders its
    // picture and the manager's next pass brings it.
    for (const bool collapsed : {true, false}) {
        SCOPED_TRACE(collapsed ? "collapsed" : "disabled");
        Show(300, 200);
        if (collapsed) {
            scroll->setHidden(true);
            scroll->setFrameSize(NSMakeSize(300, 0));
        } else {
            view->EnableWindow(false);
        }
        view->SetImage(PelmUITesting::MarkedImage(1200, 400, 144));
        EXPECT_EQ(nullptr, view->Picture());
        RunMs(500);
        EXPECT_EQ(nullptr, view->Picture());
        if (collapsed) {
            scroll->setHidden(false);
            scroll->setFrameSize(NSMakeSize(300, 200));
        } else {
            view->EnableWindow(true);
        }
        Draw();
        RunMs(500);
        ASSERT_NE(nullptr, view->Picture());
        EXPECT_EQ(600, view->Picture()->size().width);
        Draw();
        EXPECT_EQ("b", Pixel(10, 10));
        EXPECT_EQ("w", Pixel(160, 10));
        view.reset();
        RunMs(200);
    }
}

TEST_F(ImageViewPainting, AnErrorTextIsPaintedOnItsBackgroundUntilANewImage)
{
    Show(200, 100);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->SetErrorMessage(PObj::CUnicodeString()); }));
    view->SetErrorMessage(L"The page cannot be shown.");
    CGContextRef backing = cocoa->backingContext();
    CGContextSetRGBFillColor(backing, 1, 0, 0, 1);
    CGContextFillRect(backing, CGRectMake(0, 0, 200, 100));
    // The paint covers the whole view with the background and writes the text on it.
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { Draw(); }));
    const std::string background = Pixel(2, 2);
    EXPECT_NE("ff0000", background);
    int textPixels = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++) {
            const std::string pixel = Pixel(x, y);
            EXPECT_NE("ff0000", pixel) << x << "," << y;
            if (pixel != background)
                textPixels++;
        }
    EXPECT_GT(textPixels, 50);
    // A new image ends the error state.
    view->SetImage(PelmUITesting::MarkedImage(400, 200, 72));
    Draw();
    EXPECT_EQ("b", Pixel(10, 10));
}

TEST_F(ImageViewPainting, DraftModeAsksForTheVisibleRegionGrownByTheRoundedRatio)
{
    Show(300, 200);
    SetDraft();
    // 72 dpi: ratio 1, a margin of one pixel.
    view->SetImage(PelmUITesting::MarkedImage(1600, 600, 72));
    ASSERT_NE(view->Picture(), nullptr);
    EXPECT_EQ(PObj::CRect(0, 0, 301, 201), view->PictureRect());
    EXPECT_EQ(301, view->Picture()->size().width);
    EXPECT_EQ(201, view->Picture()->size().height);
    Draw();
    EXPECT_EQ("b", Pixel(10, 10));
    EXPECT_EQ("w", Pixel(10, 190));

    // Scrolled: the paint orders a reload, and the pass 100 ms later brings the new region.
    view->Scroll(PObj::CPoint(1300, 400));
    Draw();
    RunMs(100);
    EXPECT_EQ(PObj::CRect(1299, 399, 1600, 600), view->PictureRect());
    Draw();
    EXPECT_EQ("b", Pixel(290, 190));  // image (1590, 590): the right mark
    EXPECT_EQ("w", Pixel(50, 10));    // image (1350, 410)
}

TEST_F(ImageViewPainting, LargeImageAtTheMostZoomRendersOnlyWhatIsShown)
{
    Show(300, 200);
    const PObj::CPtr<Image::IImage> page = PelmUITesting::MarkedImage(30000, 20000, 300);
    // In colour even the first picture (7200 x 4800 at 100 %) is beyond the byte budget.
    PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    settings->SetScaleToGray(false);
    view->SetSettings(settings);
    view->SetImage(page);
    EXPECT_TRUE(view->IsLargeImage());
    // At the most zoom the stretched page is beyond the image library's pixel limit: large, not an error.
    view->SetScale(PelmUI::CreateScale(ST_Normal, view->GetMaxScale()));
    EXPECT_TRUE(view->IsLargeImage());
    view->Scroll(PObj::CPoint(0, 0));
    Draw();
    RunMs(100);
    ASSERT_NE(view->Picture(), nullptr);
    // Ratio 32512/30000: the visible 300 x 200 grown by one, about 277 x 185 image pixels.
    EXPECT_LE(view->Picture()->size().width, 302);
    EXPECT_LE(view->Picture()->size().height, 202);
    EXPECT_EQ(0, view->PictureRect().left);
    EXPECT_LT(view->PictureRect().right, 300);
    // The whole-image bitmap was never made.
    ASSERT_NE(ImageManager().Find(page), nullptr);
    EXPECT_EQ(nullptr, ImageManager().Find(page)->ImageBitmap());
    Draw();
    EXPECT_EQ("b", Pixel(10, 10));
}

TEST_F(ImageViewPainting, ProducerErrorsFallBackToTheWholePageAndRepeatsAreReported)
{
    Show(300, 200, true);
    view->SetImage(PelmUITesting::MarkedImage(1200, 400, 144));
    ASSERT_EQ(nullptr, view->Picture());
    EXPECT_FALSE(view->SetError(L"no memory"));
    EXPECT_EQ(ST_Whole, view->GetScale()->GetType());
    view->SetScale(PelmUI::CreateScale(ST_Normal, 100));
    EXPECT_TRUE(view->SetError(L"no memory"));
    EXPECT_EQ(ST_Whole, view->GetScale()->GetType());
    EXPECT_FALSE(view->SetError(L"other"));
    // An error text is only for a view without an image; it is kept all the same.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->SetErrorMessage(L"bad page"); }));
}

TEST_F(ImageViewPainting, BitmapDataRestoresScalePositionAndPicture)
{
    Show(300, 200);
    view->SetImage(PelmUITesting::MarkedImage(1200, 400, 144));
    view->Scroll(PObj::CPoint(200, 0));
    const PObj::CPtr<const PObj::IObject> saved = view->GetBitmapDataObject();
    view->SetScale(PelmUI::CreateScale(ST_Normal, 50));
    view->Scroll(PObj::CPoint(0, 0));
    view->SetBitmapDataObject(saved);
    EXPECT_EQ(100, view->GetScaleValue());
    ASSERT_NE(nullptr, view->Picture());
    EXPECT_EQ(600u, CGImageGetWidth(view->Picture()->CGImage()));
    EXPECT_EQ(200, view->GetClientRect().left);
    Draw();
    EXPECT_EQ("w", Pixel(10, 10));  // image x 420: right of the top-left mark
    const PObj::CPtr<IScale> other = PelmUI::CreateScale(ST_Normal, 100);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->SetBitmapDataObject(other); }));
}

TEST_F(ImageViewPainting, NullPicturesAndTilesAreInternalErrorsAndChangeNothingMore)
{
    Show(300, 200);
    view->SetImage(PelmUITesting::MarkedImage(1200, 400, 144));
    ASSERT_NE(nullptr, view->Picture());
    // A null picture: the old one is let go first, and the view waits for the next.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->PictureSink()->SetPicture(nullptr); }));
    EXPECT_EQ(nullptr, view->Picture());
    const PObj::CSize frame(static_cast<int>(view->GetCGScrollTotalSize().width),
                            static_cast<int>(view->GetCGScrollTotalSize().height));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { view->PictureCallback()->PictureCallbackPassBitmap(PObj::CRect(0, 0, 10, 10), nullptr); }));
    EXPECT_EQ(nullptr, view->Picture()) << "no blank picture made for a missing tile";
    EXPECT_EQ(frame, PObj::CSize(static_cast<int>(view->GetCGScrollTotalSize().width),
                                 static_cast<int>(view->GetCGScrollTotalSize().height)));
}

// A picture sink that records what the manager does with it.
class RecordingPictureSink : public IImageManagerPicture {
public:
    void CreateNewLoad() override {}
    int64_t GetCurrentLoad() const override { return 0; }
    bool IsNeedToLoadPicture() const override
    {
        log->push_back(this);
        return true;
    }
    void SetPictureLoading(bool) override {}
    bool IsPictureLoading() const override { return false; }
    bool IsCancelNextPicture() const override { return false; }
    void SetCancelNextPicture(bool) override {}
    dispatch_semaphore_s* DispatchSemaphore() const override { return nullptr; }
    void SetDispatchSemaphore(dispatch_semaphore_s*) override {}
    bool FillGetPictureParams(CGetPictureParams& params, bool&) override
    {
        PObj::CPtr<Image::IImageModification> modification =
            PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
        modification->SetScale(PObj::rational(1, 3));
        params.modification = modification.Ptr();
        params.flags = flags;
        return true;
    }
    void SetPicture(NSBITMAP* picture) override
    {
        sizes.push_back(PObj::CSize(static_cast<int>(CGImageGetWidth(picture->Ptr())),
                                    static_cast<int>(CGImageGetHeight(picture->Ptr()))));
    }
    bool SetError(const PObj::CUnicodeString&) override { return false; }

    std::vector<const IImageManagerPicture*>* log = nullptr;
    uint32_t flags = 0;
    std::vector<PObj::CSize> sizes;
};

class PictureManager : public ::testing::Test {
protected:
    void RunMs(double ms) { NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + ms / 1000.0)); }
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    std::vector<const IImageManagerPicture*> log;
};

TEST_F(PictureManager, OrdersWithinAnIntervalGiveOnePassServingViewsInAddressOrder)
{
    const PObj::CPtr<Image::IImage> page = PelmUITesting::BlankImage(1000, 700, 300);
    RecordingPictureSink sinks[3];
    for (RecordingPictureSink& sink : sinks)
        sink.log = &log;
    for (int i = 2; i >= 0; i--)
        ImageManager().Attach(page, &sinks[i]);
    for (int i = 0; i < 10; i++) {
        ImageManager().OrderReload();
        RunMs(9);
    }
    EXPECT_TRUE(log.empty()) << "nothing before 100 ms";
    RunMs(10);
    ASSERT_EQ(3u, log.size());
    EXPECT_TRUE(std::is_sorted(log.begin(), log.end()));
    EXPECT_EQ(sinks[0].sizes, std::vector<PObj::CSize>{PObj::CSize(333, 233)});
    RunMs(500);
    EXPECT_EQ(3u, log.size()) << "one pass";

    ASSERT_NE(ImageManager().Find(page), nullptr);
    EXPECT_NE(ImageManager().Find(page)->ImageBitmap(), nullptr);
    for (RecordingPictureSink& sink : sinks)
        ImageManager().Detach(page, &sink);
    EXPECT_EQ(ImageManager().Find(page), nullptr) << "the last view gone, the entry and its bitmap go";
}

TEST_F(PictureManager, FlagFourMakesThePictureWithoutHandingItOver)
{
    const PObj::CPtr<Image::IImage> page = PelmUITesting::BlankImage(1000, 700, 300);
    RecordingPictureSink sink;
    sink.log = &log;
    sink.flags = CGetPictureParams::F_DoNotPass;
    ImageManager().Attach(page, &sink);
    ImageManager().LoadPicture(page);
    EXPECT_EQ(1u, log.size());
    EXPECT_TRUE(sink.sizes.empty());
    EXPECT_TRUE(ImageManager().HasPicture(page, &sink));
    ImageManager().Detach(page, &sink);
    EXPECT_FALSE(ImageManager().HasPicture(page, &sink));
}

// Records the tiles handed to it.
class RecordingTileCallback : public Image::IGetPictureCallback {
public:
    void PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap) override
    {
        tiles.push_back(tile);
        if (bitmap)
            DeleteObject(bitmap);
    }
    std::vector<PObj::CRect> tiles;
};

TEST_F(PictureManager, AJobPassesTilesToTheViewUntilCancelledAndThenEndsTheProduction)
{
    const PObj::CPtr<Image::IImage> page = PelmUITesting::BlankImage(1000, 700, 300);
    RecordingPictureSink sink;
    RecordingTileCallback tiles;
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->SetScale(PObj::rational(1, 2));
    modification->RegionToClip()->SetRect(PObj::CRect(100, 100, 300, 200));
    CGetPictureParams params;
    params.modification = modification.Ptr();
    params.callback = &tiles;
    PObj::CPtr<Image::IPictureServices> services =
        PObj::CreateObject<Image::IPictureServices>(L"Image.PictureServices");

    PObj::CPtr<CImageToProcess> job(new CImageToProcess(&sink, params));
    EXPECT_EQ(&sink, job->GetView());
    EXPECT_TRUE(job->GetParams() == params);
    services->RenderPicture(page, modification, job);
    ASSERT_EQ(1u, tiles.tiles.size());
    EXPECT_EQ(PObj::CRect(0, 0, 100, 50), tiles.tiles[0]) << "the region at 1/2, relative to its corner";

    job->Cancel();
    EXPECT_TRUE(job->IsCancel());
    EXPECT_EQ(nullptr, job->GetView());
    bool ended = false;
    try {
        services->RenderPicture(page, modification, job);
    } catch (PObj::CUserException* e) {
        ended = true;
        e->Delete();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(1u, tiles.tiles.size()) << "no tile of a cancelled job reaches the view";

    // Without a callback of the view, a job frees what it is handed.
    CGetPictureParams quiet;
    quiet.modification = modification.Ptr();
    PObj::CPtr<CImageToProcess> alone(new CImageToProcess(&sink, quiet));
    services->RenderPicture(page, modification, alone);
    EXPECT_TRUE(sink.sizes.empty());
}

TEST_F(PictureManager, AQuickPictureLeavesTheSessionsWaitStateAlone)
{
    // The production runs in a long operation delayed by 500 ms: nobody asks for it after the delay
    // here, so the session's callback hears of no operation, and no wait cursor flickers per picture.
    EngineTesting::CUICallbackRecorder* recorder = new EngineTesting::CUICallbackRecorder;
    PObj::CPtr<IUICallback> callback(recorder);
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    PObj::CPtr<IUICallback> previous(session->GetUICallback());
    session->SetUICallback(callback.Ptr());
    const PObj::CPtr<Image::IImage> page = PelmUITesting::BlankImage(1000, 700, 300);
    RecordingPictureSink sink;
    sink.log = &log;
    ImageManager().Attach(page, &sink);
    ImageManager().LoadPicture(page);
    ImageManager().Detach(page, &sink);
    session->SetUICallback(previous.Ptr());
    EXPECT_EQ(std::vector<PObj::CSize>{PObj::CSize(333, 233)}, sink.sizes);
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_EQ(L"Loading the image...", PObjTesting::W(PObj::CMessage(L"MSG_QX_LOADING_IMAGE").Text()));
}

}  // namespace
