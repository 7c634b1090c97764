// Image operations: their XML forms, the parameter filler's geometry and messages, and runs on the
// engine.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "AutoTasks/ImageOperations.h"
#include "AutoTasksTesting.h"
#include "PObj/Object.h"

namespace {

using namespace AutoTasksTesting;

const std::string splitOther = "page message The image has been split with other rectangles. 1 0";
const std::string splitNothing = "page message The image has not been split. 1 0";
const std::string autoNothing = "page message The automatic split feature has not found any book pages to split. "
                                "Please split the pages manually. 1 0";
const std::string cropOther = "page message The image has been cropped with another rectangle. 1 0";
const std::string cropEmpty =
    "page message The crop rectangle for this image is empty. The image has not been cropped. 1 0";
const std::string cornersOut = "page message Some of the vertexes of the quadrangle are outside the image borders. "
                               "The trapezoid distortion has not been corrected. 1 0";

std::string rectText(const PObj::CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(ImageOperations, ProcessImageNamesItsOperationByTheTable)
{
    PObj::CPtr<TA::IProcessImageOperation> operation =
        PObj::CreateObject<TA::IProcessImageOperation>(L"AutoTasks.ProcessImageOperation");
    EXPECT_EQ(operation->Settings().imageOperation, Engine::IO_RotateClockwise);
    operation->Settings().imageOperation = Engine::IO_StraightenPhotoTextLines;
    EXPECT_EQ(SettingsXml(operation), "<taSettings imageOperation=\"straightenTextLines\" runInParallel=\"0\"/>");
    for (const wchar_t* text : {L"<taSettings imageOperation='straightenTextLines'/>",
                                L"<taSettings imageOperation='STRAIGHTENTEXTLINES'/>"}) {
        operation->Settings().imageOperation = Engine::IO_Deskew;
        ReadSettings(operation, text);
        EXPECT_EQ(operation->Settings().imageOperation, Engine::IO_StraightenTextLines);
    }
    std::string name;
    EXPECT_EQ(CheckErrorOf([&] { ReadSettings(operation, L"<taSettings imageOperation='spin'/>"); }, &name),
              "ERR_XML_BAD_VALUE");
    EXPECT_EQ(name, "imageOperation");
    EXPECT_EQ(operation->Settings().imageOperation, Engine::IO_StraightenTextLines);
    operation->Settings().imageOperation = Engine::IO_DiscardToBlackAndWhite;
    PObj::CInternalError* e = InternalErrorOf([&] { SettingsXml(operation); });
    ASSERT_NE(e, nullptr);
    e->Delete();
}

TEST(ImageOperations, SettingsOfTheOtherOperationsInXml)
{
    PObj::CPtr<TA::ICropOperation> crop = PObj::CreateObject<TA::ICropOperation>(L"AutoTasks.CropOperation");
    crop->Settings().cropRect = PObj::CRect(1, 2, 300, 400);
    crop->Settings().runInParallel = true;
    EXPECT_EQ(SettingsXml(crop), "<taSettings cropRect=\"1 2 300 400\"/>");
    PObj::CPtr<TA::ICropOperation> readCrop = PObj::CreateObject<TA::ICropOperation>(L"AutoTasks.CropOperation");
    EXPECT_EQ(ReadSettings(readCrop, L"<taSettings cropRect='5 6 7 8' runInParallel='1'/>"),
              "<taSettings runInParallel=\"1\"/>");
    EXPECT_FALSE(readCrop->Settings().runInParallel);
    EXPECT_EQ(rectText(readCrop->Settings().cropRect), "5,6,7,8");

    PObj::CPtr<TA::ISplitOperation> split = PObj::CreateObject<TA::ISplitOperation>(L"AutoTasks.SplitOperation");
    EXPECT_TRUE(split->Settings().autoDetectSplitRects);
    EXPECT_EQ(SettingsXml(split), "<taSettings autoDetectSplitRects=\"1\" runInParallel=\"0\"><splitRects/></taSettings>");
    EXPECT_EQ(ReadSettings(split, L"<taSettings autoDetectSplitRects='0'><splitRects><splitRect rect='0 0 10 20'/>"
                                  L"<other/><splitRect rect='10 0 20 20'/></splitRects><keep/></taSettings>"),
              "<taSettings><keep/></taSettings>");
    EXPECT_FALSE(split->Settings().autoDetectSplitRects);
    ASSERT_EQ(split->Settings().splitRects.Size(), 2);
    EXPECT_EQ(rectText(split->Settings().splitRects[1]), "10,0,20,20");
    EXPECT_EQ(SettingsXml(split), "<taSettings autoDetectSplitRects=\"0\" runInParallel=\"0\"><splitRects>"
                                  "<splitRect rect=\"0 0 10 20\"/><splitRect rect=\"10 0 20 20\"/></splitRects></taSettings>");
    // Without "splitRects" the rectangles stay.
    ReadSettings(split, L"<taSettings/>");
    EXPECT_EQ(split->Settings().splitRects.Size(), 2);

    PObj::CPtr<TA::IAdjustLevelsOperation> levels =
        PObj::CreateObject<TA::IAdjustLevelsOperation>(L"AutoTasks.AdjustLevelsOperation");
    EXPECT_EQ(SettingsXml(levels), "<taSettings inputBlackPoint=\"0\" inputWhitePoint=\"255\" mediumPoint=\"0.5\" "
                                   "outputBlackPoint=\"0\" outputWhitePoint=\"255\" runInParallel=\"0\"/>");
    PObj::CPtr<TA::ICorrectPerspectiveOperation> perspective =
        PObj::CreateObject<TA::ICorrectPerspectiveOperation>(L"AutoTasks.CorrectPerspectiveOperation");
    ReadSettings(perspective, L"<taSettings topRight='10 -2'/>");
    EXPECT_EQ(perspective->Settings().topRight.x, 10);
    EXPECT_EQ(perspective->Settings().topRight.y, -2);
    PObj::CPtr<TA::ICorrectResolutionOperation> resolution =
        PObj::CreateObject<TA::ICorrectResolutionOperation>(L"PelmIU.TA.CorrectResolutionOperation");
    EXPECT_EQ(SettingsXml(resolution), "<taSettings resolution=\"0\" runInParallel=\"0\"/>");
    PObj::CPtr<TA::IRotatePagesOperation> rotate =
        PObj::CreateObject<TA::IRotatePagesOperation>(L"AutoTasks.RotatePagesOperation");
    EXPECT_EQ(SettingsXml(rotate), "<taSettings runInParallel=\"0\"/>");
}

// A filler over one page of 2000 x 3000 pixels at 300 dpi, which records the page messages.
class Filler : public ::testing::Test {
protected:
    Filler() : batch(EngineTesting::CreateMemoryBatch()), callbacks(new CRecordingCallbacks)
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 2000;
        fixture.Height = 3000;
        fixture.Resolution = 300;
        page = EngineTesting::AddPage(batch, fixture);
        lock = std::make_unique<EngineTesting::CPageLocked>(page);
        filler = PObj::CreateObject<TA::IProcessImageParamsFiller>(L"PelmUI.TA.ProcessImageParamsFiller");
        filler->SetProcessingCallback(callbacks);
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    std::unique_ptr<EngineTesting::CPageLocked> lock;
    PObj::CPtr<CRecordingCallbacks> callbacks;
    PObj::CPtr<TA::IProcessImageParamsFiller> filler;
};

TEST_F(Filler, ManualSplitRectanglesInPixelsClippedAndStretched)
{
    const struct {
        std::vector<PObj::CRect> rects;  // thousandths of an inch
        bool answer;
        std::vector<std::string> expected;
        std::string message;
    } cases[] = {
        // The two halves: the right one takes the rest of the width, both keep the full height.
        {{{0, 0, 3333, 10000}, {3333, 0, 6666, 10000}}, true, {"0,0,999,3000", "999,0,2000,3000"}, ""},
        // One outside the image is dropped, the others split.
        {{{0, 0, 3333, 5000}, {7000, 0, 9000, 5000}, {3333, 0, 6666, 5000}},
         true,
         {"0,0,999,3000", "999,0,2000,3000"},
         splitOther},
        // Only one left: nothing is split.
        {{{0, 0, 3333, 5000}, {7000, 0, 9000, 5000}}, false, {"0,0,2000,3000"}, splitNothing},
        // Values whose product leaves 32 bits are held to the range and then clipped.
        {{{0, 0, 3333, INT_MAX}, {3333, INT_MIN, INT_MAX, INT_MAX}}, true, {"0,0,999,3000", "999,0,2000,3000"}, ""},
    };
    for (const auto& c : cases) {
        TA::CSplitOperationSettings settings;
        settings.autoDetectSplitRects = false;
        for (const PObj::CRect& rect : c.rects)
            settings.splitRects.Add(rect);
        filler->SetSettings(settings);
        callbacks->log.clear();
        PObj::CArray<PObj::CRect> rects;
        bool flag = true;
        EXPECT_EQ(filler->FillSplitRects(page, rects, flag), c.answer);
        EXPECT_FALSE(flag);
        std::vector<std::string> got;
        for (int i = 0; i < rects.Size(); i++)
            got.push_back(rectText(rects[i]));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(callbacks->log, c.message.empty() ? std::vector<std::string>() : std::vector<std::string>{c.message});
    }

    // Fewer than two manual rectangles is a fault of the settings.
    TA::CSplitOperationSettings one;
    one.autoDetectSplitRects = false;
    one.splitRects.Add(PObj::CRect(0, 0, 10, 10));
    filler->SetSettings(one);
    PObj::CArray<PObj::CRect> rects;
    bool flag = false;
    PObj::CInternalError* e = InternalErrorOf([&] { filler->FillSplitRects(page, rects, flag); });
    ASSERT_NE(e, nullptr);
    e->Delete();
}

TEST_F(Filler, AutomaticSplitOnABlankPageFindsNothing)
{
    filler->SetSettings(TA::CSplitOperationSettings());
    PObj::CArray<PObj::CRect> rects;
    bool flag = true;
    EXPECT_FALSE(filler->FillSplitRects(page, rects, flag));
    EXPECT_LE(rects.Size(), 1);
    EXPECT_EQ(callbacks->log, std::vector<std::string>{autoNothing});
}

TEST_F(Filler, CropRectangleInPixelsClippedToTheImage)
{
    const struct {
        PObj::CRect rect;
        bool answer;
        std::string expected;
        std::vector<std::string> messages;
    } cases[] = {
        {{1000, 1000, 2000, 3000}, true, "300,300,600,900", {}},
        {{0, 0, 0, 0}, false, "0,0,0,0", {cropEmpty}},
        {{-1000, 5000, 100000, 100000}, true, "0,1500,2000,3000", {cropOther}},
        {{20000, 20000, 30000, 30000}, false, "0,0,0,0", {cropEmpty}},
        // 2,000,000,000 thousandths of an inch wrap a 32-bit product; held to the range, they clip.
        {{0, 0, 2000000000, 2000000000}, true, "0,0,2000,3000", {cropOther}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true, "0,0,2000,3000", {cropOther}},
    };
    for (const auto& c : cases) {
        TA::CCropOperationSettings settings;
        settings.cropRect = c.rect;
        filler->SetSettings(settings);
        callbacks->log.clear();
        PObj::CRect rect(9, 9, 9, 9);
        EXPECT_EQ(filler->FillCropRect(page, rect), c.answer) << c.expected;
        EXPECT_EQ(rectText(rect), c.expected);
        EXPECT_EQ(callbacks->log, c.messages) << c.expected;
    }
    EXPECT_EQ(TA::CProcessImageParamsFiller::ToPixels(-3333, 300), -999) << "truncated toward zero";
}

TEST_F(Filler, PerspectiveCornersMustLieInTheImage)
{
    const struct {
        std::vector<PObj::CPoint> corners;
        bool answer;
    } cases[] = {
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
        {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, false},
        {{{10, 10}, {2000, 20}, {1900, 2900}, {30, 2950}}, true},
        {{{10, 10}, {2001, 20}, {1900, 2900}, {30, 2950}}, false},
        {{{-1, 10}, {1000, 20}, {1900, 2900}, {30, 2950}}, false},
    };
    for (const auto& c : cases) {
        TA::CCorrectPerspectiveOperationSettings settings;
        settings.topLeft = c.corners[0];
        settings.topRight = c.corners[1];
        settings.bottomRight = c.corners[2];
        settings.bottomLeft = c.corners[3];
        filler->SetSettings(settings);
        callbacks->log.clear();
        PObj::CPoint points[4];
        EXPECT_EQ(filler->FillPerspectivePoints(page, points[0], points[1], points[2], points[3]), c.answer)
            << c.corners[1].x;
        for (int i = 0; i < 4; i++)
            EXPECT_TRUE(points[i] == c.corners[static_cast<size_t>(i)]) << "the points are handed on unchanged";
        EXPECT_EQ(callbacks->log, c.answer ? std::vector<std::string>() : std::vector<std::string>{cornersOut});
    }
}

TEST_F(Filler, TheOtherParametersAndRotation)
{
    TA::CCorrectResolutionOperationSettings resolution;
    resolution.resolution = 400;
    filler->SetSettings(resolution);
    int value = 0;
    EXPECT_TRUE(filler->FillResolution(page, value));
    EXPECT_EQ(value, 400);
    TA::CCorrectBrightnessContrastOperationSettings brightness;
    brightness.brightness = -10;
    brightness.contrast = 20;
    filler->SetSettings(brightness);
    int b = 0, c = 0;
    filler->FillBrightnessContrastParams(page, b, c);
    EXPECT_EQ(b, -10);
    EXPECT_EQ(c, 20);
    TA::CAdjustLevelsOperationSettings levels;
    levels.levels.Gamma = 0.7;
    filler->SetSettings(levels);
    CAdjustLevelsParams params;
    filler->FillAdjustLevelsParams(page, params);
    EXPECT_EQ(params.Gamma, 0.7);
    EXPECT_EQ(params.InputWhite, 255);

    PObj::CPtr<IBatchPage> other = EngineTesting::AddPage(batch);
    PObj::CArray<PObj::CPtr<const IBatchPage>> pages;
    PObj::CArray<TOrientationCorrection> orientations;
    pages.Add(PObj::CPtr<const IBatchPage>(page.Ptr()));
    orientations.Add(OC_UpsideDown);
    filler->SetSettings(pages, orientations);
    TOrientationCorrection rotation = OC_None;
    EXPECT_TRUE(filler->FillRotateParams(page, rotation));
    EXPECT_EQ(rotation, OC_UpsideDown);
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { filler->FillRotateParams(other, rotation); },
             [&] {
                 orientations.Add(OC_Clockwise);
                 filler->SetSettings(pages, orientations);
             },
             [&] {
                 PObj::CRect rect;
                 filler->FillCropRect(nullptr, rect);
             }}) {
        PObj::CInternalError* e = InternalErrorOf(action);
        ASSERT_NE(e, nullptr);
        e->Delete();
    }
}

TEST(ImageOperationsOnEngine, CropAndRotationChangeThePageImages)
{
    CPagesBatch pages;
    PObj::CPtr<IBatchPage> page = pages.AddPage("page", "");
    PObj::CPtr<CTestContext> context(new CTestContext(pages.batch));
    context->SetPages(pages.pages);

    PObj::CPtr<TA::ICropOperation> crop = PObj::CreateObject<TA::ICropOperation>(L"AutoTasks.CropOperation");
    crop->Settings().cropRect = PObj::CRect(0, 0, 1000, 2000);  // 300 x 600 pixels at 300 dpi
    RunToEnd(crop, context);
    EXPECT_EQ(crop->GetProcessResult(), 0u);
    {
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<Image::IUndoableImageDocument> image = page->GetImage();
        EXPECT_EQ(image->GetImage()->GetWidth(), 300);
        EXPECT_EQ(image->GetImage()->GetHeight(), 600);
    }

    // A crop that leaves nothing of the image leaves the page, with the filler's message.
    crop->Settings().cropRect = PObj::CRect(50000, 50000, 60000, 60000);
    context->callbacks->log.clear();
    RunToEnd(crop, context);
    const auto& log = context->callbacks->log;
    EXPECT_NE(std::find(log.begin(), log.end(), cropEmpty), log.end());

    // Rotation: each page by its own orientation, asked of the filler.
    PObj::CPtr<TA::IRotatePagesOperation> rotate =
        PObj::CreateObject<TA::IRotatePagesOperation>(L"AutoTasks.RotatePagesOperation");
    rotate->Settings().pages.Add(PObj::CPtr<const IBatchPage>(page.Ptr()));
    rotate->Settings().orientations.Add(OC_Clockwise);
    RunToEnd(rotate, context);
    EXPECT_EQ(rotate->GetProcessResult(), 0u);
    {
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<Image::IUndoableImageDocument> image = page->GetImage();
        EXPECT_EQ(image->GetImage()->GetWidth(), 600);
        EXPECT_EQ(image->GetImage()->GetHeight(), 300);
    }

    // Without pages: the operation's check error before anything is made.
    context->SetPages(CBatchPagesArray());
    PObj::CPtr<TA::IAdjustLevelsOperation> levels =
        PObj::CreateObject<TA::IAdjustLevelsOperation>(L"AutoTasks.AdjustLevelsOperation");
    EXPECT_EQ(CheckErrorOf([&] { levels->Execute(0, context); }), "ERR_TA_PROCESS_IMAGE_NO_PAGES");
    EXPECT_FALSE(levels->IsRunning());
}

}  // namespace
