// The base image view's geometry: ratios and their limits, fit modes, conversions, scrolling by keys,
// the wheel, and bad images and settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSScreen.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSException.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/ImageView.h"
#include "Wemu/Events.h"
#include "PelmUITestImages.h"
#include "PelmUITesting.h"

namespace {

using PelmUITesting::BlankImage;

// An image from outside the image library that claims no resolution.
class ZeroResolutionImage : public Image::IImage {
public:
    int GetWidth() const override { return 100; }
    int GetHeight() const override { return 100; }
    // The resolution becomes the divisor when the view works out its real-size ratio, so setting
    // this image ends in ERR_DIVIDE_ZERO.
    int GetXResolution() const override { return 0; }
    int GetYResolution() const override { return 0; }
    Image::TImageInternalFormat GetInternalFormat() const override { return Image::TImageInternalFormat(); }
};

// Records the view's notifications as lines.
class ViewRecordingSink : public IImageViewNotification {
public:
    void NotifyImageChanged(IImageView*) override { log.push_back("changed"); }
    void NotifyZoomIn(IImageView*) override { log.push_back("in"); }
    void NotifyZoomOut(IImageView*) override { log.push_back("out"); }
    void NotifyZoomChanged(IImageView*) override { log.push_back("zoom"); }
    // Direction and value are logged as plain numbers: Page Up at the top gives "bump 2 0", Page
    // Down at the bottom "bump 3 0".
    void NotifyScrollBump(IImageView*, uint32_t direction, int32_t value) override
    {
        log.push_back("bump " + std::to_string(direction) + " " + std::to_string(value));
    }
    std::vector<std::string> log;
};

// Lets a test put the ratio where no zoom can.
class TestImageView : public CImageView {
public:
    // Writes the field directly, so no limit is applied, the frame is not resized and no sink is
    // told.
    void ForceRatio(const PObj::rational& r) { ratio = r; }
};

// A view in a scroll view of the given size, in a Cocoa window.
class ImageViewFixture : public ::testing::Test {
protected:
    // Must come first in a test, as view is null until then. The window and the scroll view are in
    // place before the image view joins them, because its ratios depend on the screen and its fits
    // on the visible size. The sink subscribes last.
    void Show(int width, int height)
    {
        cocoa = NSMake<NSWindow>(NSMakeRect(0, 0, width, height), NSTitledWindowMask, NSBackingStoreBuffered, false);
        cocoa->orderFront();
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, width, height));
        cocoa->setContentView(scroll);
        view = std::make_unique<TestImageView>();
        scroll->setDocumentView(view->GetNSView());
        static_cast<INotifySource<IImageViewNotification>*>(view.get())->Advise(&sink, 0);
    }
    // Sends a whole new settings object in which the border alone differs from the defaults, so
    // settings given to the view earlier are replaced.
    void SetBorder(int cx, int cy)
    {
        PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
        settings->SetBitmapBorderSize(PObj::CSize(cx, cy));
        view->SetSettings(settings);
    }
    void TearDown() override
    {
        // The view is null if a test did not get as far as Show. Otherwise the sink must leave
        // before the view is destroyed.
        if (view)
            static_cast<INotifySource<IImageViewNotification>*>(view.get())->Unadvise(&sink);
        view.reset();
        // The key flags and the screen's backing scale belong to the process, not to the fixture,
        // and would carry over into the next test.
        WEMU::SetCurrentFlags(0);
        NSScreen::mainScreen()->setBackingScaleFactor(1.0);
    }
    // The client rectangle's corner moves as the view scrolls, so it serves as the scroll position
    // in view coordinates.
    PObj::CPoint VisibleOrigin() const { return view->GetClientRect().TopLeft(); }
    // The size of the whole scaled picture, not of its visible part: an image 1000 wide at 72 dpi
    // gives 1000 in a window of 400.
    CGSize Frame() const { return view->GetCGClientRect().size; }

    // Members are destroyed in reverse order, so the clock and the autorelease pool outlast the
    // Cocoa objects declared after them. The sink would go before the view, which is why TearDown
    // detaches it and destroys the view explicitly.
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    NSRef<NSWindow> cocoa;
    NSRef<NSScrollView> scroll;
    std::unique_ptr<TestImageView> view;
    ViewRecordingSink sink;
};

TEST(ViewRatioTest, RoundingAndRange)
{
    using namespace PelmUI::Ratio;
    // Halves of a rational go up, towards plus infinity: 5/2 gives 3 but -5/2 gives -2. A negative
    // denominator makes no difference.
    EXPECT_EQ(3, PelmUI::Ratio::Round(Make(5, 2)));
    EXPECT_EQ(-2, PelmUI::Ratio::Round(Make(-5, 2)));
    EXPECT_EQ(-2, PelmUI::Ratio::Round(Make(5, -2)));
    EXPECT_EQ(2, PelmUI::Ratio::Round(Make(7, 4)));
    // The overload for floating-point numbers takes halves away from zero instead, so -2.5 gives
    // -3 where the rational -5/2 gives -2. The two cannot be swapped for negative values.
    EXPECT_EQ(3, Round(2.5));
    EXPECT_EQ(-3, Round(-2.5));
    EXPECT_EQ(-2, Round(-2.4));
    // Reduced only when out of range.
    const PObj::rational unreduced = Multiply(Make(50, 100), Make(72, 300));
    // 50 × 72 over 100 × 300 fits as it stands and is kept, although 3/25 would be equal. Code
    // that reads the parts must not expect lowest terms.
    EXPECT_EQ(3600, unreduced.numerator);
    EXPECT_EQ(30000, unreduced.denominator);
    // The numerator is too large for 32 bits, but dividing both parts by 3 brings it into range.
    const PObj::rational reduced = Make(3000000000LL, 3);
    EXPECT_EQ(1000000000, reduced.numerator);
    EXPECT_EQ(1, reduced.denominator);
    EXPECT_EQ(L"ERR_DIVIDE_ZERO", PObjTesting::CheckErrorOf([] { Make(1, 0); }));
    // 0/5 is a valid ratio in itself; it fails only as a divisor.
    EXPECT_EQ(L"ERR_DIVIDE_ZERO", PObjTesting::CheckErrorOf([] { Divide(Make(1, 2), Make(0, 5)); }));
    // 2^32 + 1 over 1 has no common factor to remove. It has to raise an error, since cutting it
    // to 32 bits would leave 1.
    EXPECT_EQ(L"ERR_RATIONAL_OVERFLOW", PObjTesting::CheckErrorOf([] { Make(4294967297LL, 1); }));
}

TEST_F(ImageViewFixture, PageAtThreeHundredDpiOnASeventyTwoDpiScreen)
{
    Show(1000, 800);
    SetBorder(10, 10);
    view->SetImage(BlankImage(2480, 3508, 300));
    // 72 screen dots over 300 image dots, which is 0.24 screen points per pixel.
    EXPECT_TRUE(view->GetRealSizeRatio() == PObj::rational(6, 25));
    // Both limits are ratios divided by 0.24 and rounded to whole percent: 8.4 becomes 8 and
    // 3861.7 becomes 3862. The rounded numbers can therefore lie just outside the range, and 8 %
    // is refused below.
    EXPECT_EQ(8, view->GetMinScale());
    EXPECT_EQ(3862, view->GetMaxScale());
    // 100 % is real size: the frame of an A4 page in points.
    EXPECT_EQ(100, view->GetScaleValue());
    // 2480 × 0.24 = 595.2 and 3508 × 0.24 = 841.92, each rounded to the nearest point.
    EXPECT_EQ(595, Frame().width);
    EXPECT_EQ(842, Frame().height);

    // The border of 10 is taken off on both sides before fitting. Width: 980 / 595.2 = 1.646, so
    // 165. Height: 780 / 841.92 = 0.926, so 93, and the whole page takes the smaller of the two.
    // Pixel to pixel is 1 / 0.24, so 417.
    struct Case {
        TScaleType type;
        int value;
    } cases[] = {{ST_Width, 165}, {ST_Whole, 93}, {ST_Height, 93}, {ST_PixelToPixel, 417}};
    for (const Case& c : cases) {
        view->SetScale(PelmUI::CreateScale(c.type));
        EXPECT_EQ(c.value, view->GetScaleValue()) << c.type;
        EXPECT_TRUE(view->IsScaleAvailable(PelmUI::CreateScale(c.type)));
    }
    // The minimum ratio is 50 / 2480 (8.4 %), the maximum 32512 / 3508 (3861.7 %).
    EXPECT_TRUE(view->IsScaleAvailable(PelmUI::CreateScale(ST_Normal, 9)));
    EXPECT_FALSE(view->IsScaleAvailable(PelmUI::CreateScale(ST_Normal, 8)));
    EXPECT_TRUE(view->IsScaleAvailable(PelmUI::CreateScale(ST_Normal, 3861)));
    EXPECT_FALSE(view->IsScaleAvailable(PelmUI::CreateScale(ST_Normal, 3900)));
    // Here the lower limit is applied and the upper is not: 2 comes back as 8, while 5000 is
    // returned as it is.
    EXPECT_EQ(8, view->CalcScaleValue(PelmUI::CreateScale(ST_Normal, 2)));
    EXPECT_EQ(5000, view->CalcScaleValue(PelmUI::CreateScale(ST_Normal, 5000)));

    // 1000 % counts as 800 % when the ratio is derived again, and the scale learns the value applied.
    view->SetScale(PelmUI::CreateScale(ST_Normal, 1000));
    // 2480 × 0.24 × 10: setting the scale directly applies the full 1000 %. The cap of 800 comes
    // in with the resolution change below.
    EXPECT_EQ(5952, Frame().width);
    // Cleared so that the count below covers only what the resolution change sends, which must be
    // a single zoom notification.
    sink.log.clear();
    view->ResolutionDidChange();
    EXPECT_EQ(800, view->GetScale()->GetValue());
    EXPECT_EQ(1, std::count(sink.log.begin(), sink.log.end(), "zoom"));
    EXPECT_EQ(4762, Frame().width);  // 2480 × 0.24 × 8
}

TEST_F(ImageViewFixture, BackingScaleAndDeviceResolution)
{
    Show(400, 300);
    view->SetImage(BlankImage(1000, 1000, 144));
    // 72 / 144 with a backing scale of 1. Doubling the backing scale halves the ratio to 1/4.
    EXPECT_TRUE(view->GetRealSizeRatio() == PObj::rational(1, 2));
    NSScreen::mainScreen()->setBackingScaleFactor(2.0);
    EXPECT_TRUE(view->GetRealSizeRatio() == PObj::rational(1, 4));
    NSScreen::mainScreen()->setBackingScaleFactor(1.0);
    cocoa->setDeviceDescription(
        NSDictionary::dictionaryWithObject(NSValue::valueWithSize(NSMakeSize(144, 120)).get(), NSDeviceResolution).get());
    // The device resolution is 144 wide and 120 high, and the height is the one that counts: the
    // width would give a ratio of 1.
    EXPECT_TRUE(view->GetRealSizeRatio() == PObj::rational(120, 144));
    // A string in place of the size value. This surfaces as a Cocoa exception and not as one of
    // the library's check errors, so the test catches it by hand.
    cocoa->setDeviceDescription(NSDictionary::dictionaryWithObject(NSStr("x").get(), NSDeviceResolution).get());
    try {
        view->GetRealSizeRatio();
        // Reached only if nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no cast exception";
    } catch (const NSException& e) {
        EXPECT_EQ("Cast exception", e.name()->utf8());
        EXPECT_EQ("wrong cast", e.reason()->utf8());
    }
}

TEST_F(ImageViewFixture, ConversionsTruncateFirst)
{
    Show(400, 300);
    view->SetImage(BlankImage(1000, 1000, 72));
    view->SetScale(PelmUI::CreateScale(ST_Normal, 50));
    PObj::CPoint p(3, 5);
    view->ImageToBitmap(p);
    // At one half, (3, 5) becomes (1.5, 2.5), and integer coordinates drop the fraction.
    EXPECT_EQ(PObj::CPoint(1, 2), p);
    // The input loses its fraction before it is scaled: 3.9 counts as 3 and gives 1.5, not 1.95.
    // The result keeps its fraction.
    CGPoint c = CGPointMake(3.9, 5.2);
    view->ImageToBitmap(c);
    EXPECT_DOUBLE_EQ(1.5, c.x);
    EXPECT_DOUBLE_EQ(2.5, c.y);
    PObj::CRect r(3, 5, 11, 9);
    view->ImageToBitmap(r);
    // The right and bottom edges are cut down as well: 11 gives 5 and 9 gives 4.
    EXPECT_EQ(PObj::CRect(1, 2, 5, 4), r);

    view->SetScale(PelmUI::CreateScale(ST_Normal, 200));
    // The same order holds in the other direction: 7.9 counts as 7, and 7 / 2 = 3.5.
    c = CGPointMake(7.9, 3.2);
    view->ClientToImage(c);
    EXPECT_DOUBLE_EQ(3.5, c.x);
    EXPECT_DOUBLE_EQ(1.5, c.y);

    // Dividing by the ratio is impossible here; the conversion has to give the origin and not
    // raise an error.
    view->ForceRatio(PObj::rational(0, 1));
    c = CGPointMake(40, 50);
    view->BitmapToImage(c);
    EXPECT_DOUBLE_EQ(0, c.x);
    EXPECT_DOUBLE_EQ(0, c.y);
}

TEST_F(ImageViewFixture, KeysScrollAndBumpAtTheEnds)
{
    Show(400, 300);
    // Without a border the scroll range is exactly the image less the window: 1000 - 400 = 600
    // across and 1000 - 300 = 700 down.
    SetBorder(0, 0);
    view->SetImage(BlankImage(1000, 1000, 72));
    ASSERT_EQ(1000, Frame().width);
    // The rows form one walk: each starts where the row before left the view, so they cannot be
    // reordered or removed singly. Page Down goes 300, 600, then 700, where only 100 is left, and
    // the next one bumps. Up at the top stays silent, as bumps come from the paging keys here.
    struct Case {
        unsigned key;
        bool shift;
        PObj::CPoint origin;
        const char* bump;
    } cases[] = {
        {33, false, {0, 0}, "bump 2 0"},  // Page Up at the top
        {38, false, {0, 0}, nullptr},     // Up at the top: nothing
        {40, false, {0, 300}, nullptr},   // Down by the container height
        {34, false, {0, 600}, nullptr},   // Page Down by the visible height
        {34, false, {0, 700}, nullptr},   // the last part
        {34, false, {0, 700}, "bump 3 0"},
        {36, false, {0, 0}, nullptr},     // Home
        {35, false, {0, 700}, nullptr},   // End
        {39, false, {400, 700}, nullptr}, // Right by the container width
        {37, false, {0, 700}, nullptr},   // Left
        {34, true, {400, 700}, nullptr},  // Shift+Page Down goes right
        {33, true, {0, 700}, nullptr},    // Shift+Page Up goes left
        {65, false, {0, 700}, nullptr},   // other keys do nothing
    };
    for (const Case& c : cases) {
        sink.log.clear();
        // The view takes the Shift state from these process-wide flags and not from the arguments
        // of OnKeyDown, so they are set before each key, and cleared again for rows without Shift.
        WEMU::SetCurrentFlags(c.shift ? static_cast<uint64_t>(NSShiftKeyMask) : 0u);
        view->OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(c.origin, VisibleOrigin()) << c.key << (c.shift ? " shift" : "");
        // A null bump means that the log must be empty, not that it goes unchecked.
        EXPECT_EQ(c.bump ? std::vector<std::string>{c.bump} : std::vector<std::string>{}, sink.log) << c.key;
    }
}

TEST_F(ImageViewFixture, WheelWithControlOnlyNotifies)
{
    Show(400, 300);
    view->OnMouseWheel(MK_CONTROL, 120, PObj::CPoint(1, 1));  // no image: nothing
    view->SetImage(BlankImage(1000, 1000, 72));
    sink.log.clear();
    // A negative turn asks to zoom out, a positive one to zoom in. The third turn, without
    // Control, must add nothing to the log.
    view->OnMouseWheel(MK_CONTROL, -120, PObj::CPoint(1, 1));
    view->OnMouseWheel(MK_CONTROL, 120, PObj::CPoint(1, 1));
    view->OnMouseWheel(0, 120, PObj::CPoint(1, 1));
    EXPECT_EQ((std::vector<std::string>{"out", "in"}), sink.log);
    // The view only passes the wish on and keeps its scale; whoever listens has to set the new
    // one.
    EXPECT_EQ(100, view->GetScaleValue());
}

TEST_F(ImageViewFixture, SettingsAreCopiedAndBadInputIsRefused)
{
    Show(400, 300);
    PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    settings->SetDraftMode(true);
    view->SetSettings(settings);
    // Changes the caller's object after it was handed over. The view still reports draft mode, so
    // it works on a copy, and later changes need another SetSettings.
    settings->SetDraftMode(false);
    EXPECT_TRUE(view->GetSettings()->IsDraftMode());
    // Null is refused before anything is replaced, so the earlier settings remain in force.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->SetSettings(nullptr); }));
    EXPECT_TRUE(view->GetSettings()->IsDraftMode());

    // HasImage is the question to ask first: the calls below raise an internal error while there
    // is no image.
    EXPECT_FALSE(view->HasImage());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->GetImage(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->ScrollToImagePosition(SVM_TopLeft); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->SetAdditionalScrollVector(PObj::CSize(1, 1), true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->DoAutoHScroll(0); }));
    // An image without a resolution cannot be zoomed: a check error, not a crash.
    PObj::CPtr<Image::IImage> broken = new ZeroResolutionImage;
    EXPECT_EQ(L"ERR_DIVIDE_ZERO", PObjTesting::CheckErrorOf([&] { view->SetImage(broken); }));
    // A usable image is accepted after the refused one, so the failure does not leave the view
    // stuck.
    view->SetImage(BlankImage(1000, 1000, 72));
    // Left and right are both 5, so the rectangle has no width to fit and is refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->ZoomRect(PObj::CRect(5, 5, 5, 9)); }));
}

TEST_F(ImageViewFixture, DamagedSettingsArchivesLeaveTheViewItsOwnSettings)
{
    Show(400, 300);
    PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    settings->SetDraftMode(true);
    view->SetSettings(settings);
    PelmUITesting::Bytes stored = PelmUITesting::StoreObject(settings);
    PelmUITesting::Bytes newer = stored;
    newer[0] = 0x04;  // version 4
    // The load fails on the test's own settings object. The view holds a copy, so whatever the
    // failed load does to that object does not reach it.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", PelmUITesting::LoadError(settings, newer));
    EXPECT_TRUE(view->GetSettings()->IsDraftMode());
    // No border was set in this test, so 2 by 2 is the default.
    EXPECT_EQ(PObj::CSize(2, 2), view->GetSettings()->GetBitmapBorderSize());
}

TEST_F(ImageViewFixture, CentringAndShowingRectangles)
{
    Show(400, 300);
    SetBorder(0, 0);
    view->SetImage(BlankImage(1000, 1000, 72));
    // Fully visible: no scrolling.
    EXPECT_FALSE(view->ShowImageRect(PObj::CRect(10, 10, 50, 50)));
    // Sticking out only horizontally: only x moves.
    EXPECT_TRUE(view->ShowImageRect(PObj::CRect(500, 10, 600, 50)));
    // The rectangle's middle is 550, and half the window's width less gives 350. Vertically it was
    // already in view, so y stays 0.
    EXPECT_EQ(PObj::CPoint(350, 0), VisibleOrigin());
    // The top-left corner centres as far as the frame allows.
    view->SetCenterPoint(PObj::CPoint(0, 0));
    // Centring on the corner would need an origin of (-200, -150), which is held at the frame's
    // edge.
    EXPECT_EQ(PObj::CPoint(0, 0), VisibleOrigin());
    view->SetCenterPoint(PObj::CPoint(500, 500));
    // Half the window is taken off the point: 500 - 200 and 500 - 150.
    EXPECT_EQ(PObj::CPoint(300, 350), VisibleOrigin());
    EXPECT_EQ(PObj::CRect(300, 350, 700, 650), view->GetVisibleImageRect());
    // Zooming into a rectangle fits it into the visible part.
    view->ZoomRect(PObj::CRect(0, 0, 200, 150));
    // 200 by 150 goes exactly twice into 400 by 300, and at 72 dpi a ratio of 2 is 200 %.
    EXPECT_EQ(200, view->GetScaleValue());
}


TEST(LargePictureTest, ThresholdsByMemory)
{
    // Sixty-four bits wide, since 8192 × MiB is 2^33 and would overflow a 32-bit product.
    const uint64_t MiB = 1024 * 1024;
    // The rows bracket the limits from both sides. A side above 29260 is large whatever the
    // memory. Otherwise the bytes count, three per pixel in colour and one in grey: with 64 MiB,
    // 1900 × 1700 × 3 = 9.69 million is large and 1700 × 1800 × 3 = 9.18 million is not, and the
    // first size in grey is only 3.23 million.
    struct Case {
        int cx, cy;
        bool gray;
        uint64_t memory;
        bool large;
    } cases[] = {
        {29261, 10, true, 8192 * MiB, true},   {29260, 10, true, 8192 * MiB, false},
        {10, 29261, false, 8192 * MiB, true},  {1900, 1700, false, 64 * MiB, true},
        {1700, 1800, false, 64 * MiB, false},  {1900, 1700, true, 64 * MiB, false},
        {1500, 1400, false, 32 * MiB, true},   {1400, 1400, false, 32 * MiB, false},
        {1400, 1000, false, 32 * MiB, false},  {2500, 2500, false, 128 * MiB, false},
        {2600, 2500, false, 128 * MiB, true},  {3500, 3500, false, 4096 * MiB, false},
        {3600, 3500, false, 4096 * MiB, true}, {3500, 3500, false, 16384 * MiB, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.large, PelmUI::IsLargePicture(PObj::CSize(c.cx, c.cy), c.gray, c.memory))
            << c.cx << "x" << c.cy << " " << c.memory / MiB;
}

TEST_F(ImageViewFixture, LargeImagesByTheirPictureSize)
{
    Show(400, 300);
    PObj::CPtr<IImageViewSettings> colour = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    colour->SetScaleToGray(false);
    view->SetSettings(colour);
    view->SetImage(BlankImage(2000, 2000, 72));
    EXPECT_FALSE(view->IsLargeImage());  // 12 MB in colour
    // The scaled picture counts, not the image: 6000 × 6000 × 3 bytes, nine times as much as at
    // 100 %.
    view->SetScale(PelmUI::CreateScale(ST_Normal, 300));
    EXPECT_TRUE(view->IsLargeImage());  // 108 MB
    PObj::CPtr<IImageViewSettings> gray = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    gray->SetScaleToGray(true);
    view->SetSettings(gray);
    // New settings leave the scale alone, so the grey check below is made on the same 6000 by 6000
    // picture, now at one byte per pixel.
    EXPECT_EQ(300, view->GetScaleValue());
    EXPECT_FALSE(view->IsLargeImage());  // 36 MB in grey
    // Few bytes, but one side is just over the limit of 29260, which is enough by itself.
    view->SetImage(BlankImage(29261, 10, 72));
    EXPECT_TRUE(view->IsLargeImage());
}

TEST(ImageViewSwitchTest, BlendingFollowsTheDebugSwitch)
{
    CImageView view;
    PObj::CPtr<CPelmUIDebugOptions> options = CPelmUIDebugOptions::GetInstance();
    // GetInstance hands out shared options, and the view created before the change still follows
    // it, so the switch is read at the time of the call. Setting it back to false below also
    // leaves it off for later tests.
    options->SetAttribute(CPelmUIDebugOptions::DisableBlending, true);
    EXPECT_FALSE(view.IsHighColorWindow());
    options->SetAttribute(CPelmUIDebugOptions::DisableBlending, false);
    EXPECT_TRUE(view.IsHighColorWindow());
    // Without an image there is no picture size to judge, so the question itself is an error and
    // not a plain false.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view.IsLargeImage(); }));
}

}  // namespace
