// The Cocoa image editor's delegate over a real image-editing view: units in inches and thousandths
// of an inch, resolution and size, the crop frame, the tool table and the right-to-left split order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BlockEditingFixture.h"
#include "Cocoa/NSNumber.h"
#include "PelmUITestImages.h"
#include "VQAppCore/ImageEditorViewControllerDelegate.h"
#include "PObjTesting.h"

namespace {

using namespace BlockEditingTesting;
using PObj::CRect;

// Answers the image-editing host's questions from three plain fields, so a test changes the host's
// answer by assigning a field. Both pointers are borrowed: the fixture owns the page and the
// document and must keep them alive while this host is registered.
class CImageHost : public IImageEditingHost {
public:
    CPacketDoc* PacketDocument() const override { return nullptr; }
    IBatchPage* CurrentPage() const override { return page; }
    NSObject* DocumentDelegate() const override { return documentObject; }
    bool ValidateFreeSpace() override { return true; }
    void BeginFreeSpaceValidate() override {}
    void EndFreeSpaceValidate() override {}
    bool IsRightToLeftOrder() const override { return rightToLeft; }
    IBatchPage* page = nullptr;
    NSObject* documentObject = nullptr;
    bool rightToLeft = false;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

TEST(ImageEditorUnits, PixelsToThousandthsOfAnInch)
{
    // Pixels times 1000 divided by the resolution: 150 * 1000 / 300 = 500, half an inch.
    EXPECT_EQ(millimetreToMinches(150, 300), 500);
    // The exact values are 4133.33 and 11693.33, so the fraction is lost in whole thousandths.
    EXPECT_EQ(millimetreToMinches(CRect(0, 0, 1240, 3508), 300), CRect(0, 0, 4133, 11693));
    EXPECT_EQ(millimetreToMinches(PObj::CPoint(72, 36), 72), PObj::CPoint(1000, 500));
    // The far edges are added up before the fraction is cut: 1.9 + 3.5 = 5.4 gives 5 and 2.2 + 4.9
    // = 7.1 gives 7. Cutting origin and width first would give 1 + 3 = 4 for the right edge.
    EXPECT_EQ(CRectFromCGRect(CGRectMake(1.9, 2.2, 3.5, 4.9)), CRect(1, 2, 5, 7));
    // A CRect holds edges and a CGRect holds a size, so the height comes from 70 - 20.
    CGRect back = CGRectFromCRect(CRect(10, 20, 40, 70));
    EXPECT_EQ(back.origin.x, 10);
    EXPECT_EQ(back.size.height, 50);
}

// A page of 2480 x 3508 pixels at 300 dpi in an image-editing view.
class ImageEditorDelegateTest : public PelmUITesting::CPageInWindow {
protected:
    // The order matters: the page exists before the host points to it, the host is registered
    // before the view and the bridge may ask for it, and the view has its image before the bridge
    // takes the view.
    void SetUp() override
    {
        MakePage(PelmUITesting::BlankImage(2480, 3508, 300));
        AttachUndo();
        host.page = page.Ptr();
        host.documentObject = document.get();
        SetImageEditingHost(&host);
        view = PObj::CreateObject<IModifyImageView>(L"ModifyImageView");
        PObj::CheckCast<CModifyImageView>(view.Ptr())->SetImageDocument(page->GetImage());
        bridge = std::make_unique<CImageEditorViewControllerDelegate>();
        bridge->SetImageView(PObj::CheckCast<IImageView>(view.Ptr()));
        delegate = bridge->GetDelegate();
    }
    // Undoes SetUp backwards. The bridge goes before the view it was given, and the host is
    // unregistered before the page it points to is released.
    void TearDown() override
    {
        bridge.reset();
        view = nullptr;
        SetImageEditingHost(nullptr);
        ReleasePage();
    }
    CImageHost host;
    // The strings are the selectors this document answers and logs. Their spelling has to match
    // what the delegate sends, because a test below compares the log letter by letter.
    NSRef<CRecorder> document = NSMake<CRecorder>(std::vector<std::string>{"cleanDocumentMessage", "uddateSelectedPages"});
    PObj::CPtr<IModifyImageView> view;
    std::unique_ptr<CImageEditorViewControllerDelegate> bridge;
    ImageEditorViewControllerDelegate* delegate = nullptr;
};

TEST_F(ImageEditorDelegateTest, SizesAndResolutions)
{
    EXPECT_EQ(delegate->imageResolution(), 300);
    // Inches from pixels at the page's own resolution: 2480 / 300 = 8.2667 and 3508 / 300 =
    // 11.6933.
    CGSize basic = delegate->basicImageSize();
    EXPECT_NEAR(basic.width, 8.2667, 1e-4);
    EXPECT_NEAR(basic.height, 11.6933, 1e-4);

    NSRef<CRecorder> observer = NSMake<CRecorder>();
    observer->Observe(delegate, {"imageResolution", "imageSize"});
    // Here the two sides disagree: 2480 / 4.1333 is about 600 and 3508 / 11.6933 about 300. The
    // expected answer is the lower one, the height's.
    delegate->setImageSize(CGSizeMake(4.1333, 11.6933));
    EXPECT_NEAR(delegate->imageResolution(), 300, 0.01);
    // Twice the basic size on both sides, so both give the same answer: 2480 / 16.5333 = 150 and
    // 3508 / 23.3867 = 150.
    delegate->setImageSize(CGSizeMake(16.5333, 23.3867));
    EXPECT_NEAR(delegate->imageResolution(), 150, 0.01);
    EXPECT_NEAR(delegate->imageSize().width, 16.5333, 1e-9) << "the resolution that follows keeps the size";
    // Each accepted size reports the resolution once, even the first, which left it at about 300.
    // The size itself is not reported.
    EXPECT_EQ(observer->log, (std::vector<std::string>{"imageResolution", "imageResolution"}));

    // Sizes without area or not numbers: refused, the resolution and size stay.
    for (CGSize bad : {CGSizeMake(0, 11), CGSizeMake(8, 0), CGSizeMake(-1, 5), CGSizeMake(NaN, 5), CGSizeMake(5, Inf)}) {
        EXPECT_INTERNAL_ERROR(delegate->setImageSize(bad));
        EXPECT_NEAR(delegate->imageResolution(), 150, 0.01);
        EXPECT_NEAR(delegate->imageSize().width, 16.5333, 1e-9);
    }
    observer->log.clear();
    // Setting the resolution directly drops the size set before: it reads 0 again, and only that
    // change of size is reported.
    delegate->setImageResolution(200);
    EXPECT_EQ(delegate->imageSize().width, 0);
    EXPECT_EQ(observer->log, std::vector<std::string>{"imageSize"});
    EXPECT_INTERNAL_ERROR(delegate->setImageResolution(NaN));
    EXPECT_EQ(delegate->imageResolution(), 200);
    observer->Forget(delegate, {"imageResolution", "imageSize"});
}

TEST_F(ImageEditorDelegateTest, ResolutionValidationOutsideTheCropTool)
{
    // Accepted resolutions run from 50 to 3200. A finite value outside goes to the nearer limit,
    // while NaN and infinity both become 50, so infinity does not end up at the upper limit.
    const struct {
        double proposed, answer;
    } cases[] = {{20, 50}, {5000, 3200}, {72, 72}, {NaN, 50}, {Inf, 50}};
    NSRef<NSString> key = NSStr("imageResolution");
    for (const auto& c : cases) {
        NSRef<NSObject> value = NSNumber::numberWithDouble(c.proposed);
        // The value is passed in and replaced in place. The answer is true even when the value had
        // to be corrected, so the caller has to read it back.
        EXPECT_TRUE(delegate->validateValue(value, key.get()));
        EXPECT_EQ(NSDynamicCast<NSNumber>(value)->doubleValue(), c.answer) << c.proposed;
    }
}

TEST_F(ImageEditorDelegateTest, ToolTableAndCropFrame)
{
    // Tools 0, 4 and 9 share the hand. Tool 5 gives the vertical split, which goes with split
    // direction 1 checked after the loop.
    const struct {
        int tool;
        TModifyImageTool modify;
    } cases[] = {{0, MIT_Hand}, {4, MIT_Hand}, {9, MIT_Hand}, {5, MIT_SplitVertical}, {10, MIT_Erase}, {6, MIT_Crop}};
    for (const auto& c : cases) {
        delegate->selectTool(c.tool);
        EXPECT_EQ(view->GetSelectedModifyTool(), c.modify) << c.tool;
    }
    EXPECT_EQ(delegate->splitDirection(), 1);
    // The direction setter also selects the matching split tool in the view, although crop was
    // selected last. Crop therefore has to be chosen again before the crop checks.
    delegate->setSplitDirection(0);
    EXPECT_EQ(view->GetSelectedModifyTool(), MIT_SplitHorizontal);
    delegate->selectTool(6);

    NSRef<CRecorder> observer = NSMake<CRecorder>();
    observer->Observe(delegate, {"imageResolution", "cropFrameWidth"});
    // The frame is given in inches and reaches the view in pixels at 300 dpi: left 1 * 300 = 300,
    // top 2 * 300 = 600, right (1 + 3) * 300 = 1200, bottom (2 + 4) * 300 = 1800.
    delegate->setCropRect(CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(view->GetCropRect(), CRect(300, 600, 1200, 1800));
    EXPECT_NEAR(delegate->cropFrameWidth(), 3, 1e-9);
    // A width of 0 in the crop tool becomes the least width the view takes.
    NSRef<NSObject> width = NSNumber::numberWithDouble(0);
    // Validation in the crop tool also moves the view's own frame: afterwards the corrected value
    // equals the frame width the delegate reports, and that is no longer 3.
    EXPECT_TRUE(delegate->validateValue(width, NSStr("cropFrameWidth").get()));
    EXPECT_NEAR(NSDynamicCast<NSNumber>(width)->doubleValue(), delegate->cropFrameWidth(), 1e-9);
    EXPECT_LT(delegate->cropFrameWidth(), 3);
    NSRef<NSObject> text = NSStr("wide");
    EXPECT_INTERNAL_ERROR(delegate->validateValue(text, NSStr("cropFrameHeight").get()));
    EXPECT_INTERNAL_ERROR(delegate->setCropRect(CGRectMake(NaN, 0, 1, 1)));

    observer->log.clear();
    EXPECT_INTERNAL_ERROR(delegate->selectTool(11));
    EXPECT_TRUE(observer->log.empty()) << "no synchronisation after a refused tool";
    // Selecting the tool may report changes of its own, so the log is cleared after it and holds
    // just what the completed action reports.
    delegate->selectTool(6);
    observer->log.clear();
    bridge->NotifyToolActionComplete(MIT_Crop);
    EXPECT_EQ(observer->log, (std::vector<std::string>{"cropFrameWidth", "imageResolution"}));
    observer->Forget(delegate, {"imageResolution", "cropFrameWidth"});
}

TEST_F(ImageEditorDelegateTest, BrightnessContrastAndSeparators)
{
    delegate->applyGammaAdjustment();  // both 0: nothing, not even the document
    EXPECT_TRUE(document->log.empty());
    delegate->setBrightness(12.9);
    delegate->setContrast(-7.6);
    // Fractions are cut toward zero: 12.9 gives 12 and -7.6 gives -7, where rounding would give 13
    // and -8.
    EXPECT_EQ(view->GetBrightness(), 12);
    EXPECT_EQ(view->GetContract(), -7);
    // Each setter tells the document once. The other selector it answers, cleanDocumentMessage, is
    // not sent.
    EXPECT_EQ(document->log, (std::vector<std::string>{"uddateSelectedPages", "uddateSelectedPages"}));
    EXPECT_INTERNAL_ERROR(delegate->setBrightness(NaN));
    delegate->resetGammaAdjustment();
    EXPECT_EQ(view->GetBrightness(), 0);
    EXPECT_EQ(view->GetContract(), 0);
    // The bridge already holds a view, so giving it one again is refused, even the same one.
    EXPECT_INTERNAL_ERROR(bridge->SetImageView(PObj::CheckCast<IImageView>(view.Ptr())));
}

TEST_F(ImageEditorDelegateTest, RightToLeftOrderSwapsTwoHalves)
{
    const CRect left(0, 0, 4133, 11693), right(4133, 0, 8267, 11693);
    // The swap needs all three conditions: right-to-left order, exactly two rectangles, and
    // different left edges. Each later row breaks one of them.
    const struct {
        bool rightToLeft;
        std::vector<CRect> rects;
        bool swapped;
    } cases[] = {
        {true, {left, right}, true},
        {false, {left, right}, false},
        {true, {left, CRect(0, 5000, 4133, 11693)}, false},  // same left edge
        {true, {left, right, right}, false},
    };
    for (const auto& c : cases) {
        host.rightToLeft = c.rightToLeft;
        PObj::CArray<CRect> rects;
        for (const CRect& r : c.rects)
            rects.Add(r);
        correctRightToLeftRects(rects);
        // Comparing the first rectangle is enough to see a swap, since it would then be the one
        // that was second.
        EXPECT_EQ(rects[0], c.swapped ? c.rects[1] : c.rects[0]);
    }
}

}  // namespace
