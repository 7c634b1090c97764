// The image operations on real pages of the document: each changes its page, counts itself in the
// statistics, keeps its settings through the scenario's XML form, and a cancelled run counts
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PObjTesting.h"
#include "TAOperationsTesting.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TAImageOperations.h"

namespace {

using TAOperationsTesting::CTAOperationsTest;

// Adds a reader for the image operation counters to the shared operations fixture, which supplies
// the document, the context and the recorded run that the tests below work on.
class TAImageOperationsTest : public CTAOperationsTest {
protected:
    // Looks the value up without inserting it, so an operation that has not been counted yet reads
    // as 0. The tests compare the number before and after a run instead of expecting an absolute
    // one, because the statistics object is reached through a global getter and may already hold
    // counts.
    int ImageModifications(int value) const
    {
        const std::map<int, int>& counts = GetShellStatistic()->other.GetImageOperations();
        auto found = counts.find(value);
        return found == counts.end() ? 0 : found->second;
    }
};

// One operation of each kind with settings that change a 300 x 200 page at 300 dpi.
struct CImageCase {
    const char* name;
    // Returns a new operation with its settings applied. The caller owns the raw pointer, and the
    // tests put it straight into a unique_ptr.
    std::function<CTAOperation*()> make;
    // The key under which the run is counted. Rotation is counted under the engine's own operation
    // value, the other kinds under the literal numbers given in the table.
    int statisticsValue;
    std::vector<int> geometry;  // width, height, resolution after the run; empty: unchanged
    int pagesAfter;
};

// Builds a fresh table on each call, and the operations themselves are made later, when make is
// called. The crop case has to stay first, because the cancelled-run test takes element 0 and
// watches key 15.
std::vector<CImageCase> ImageCases()
{
    return {
        {"crop",
         [] {
             CTACropPage* operation = new CTACropPage();
             CTACropPageSettings settings;
             // The rectangle is not in pixels: 500 x 400 comes out as 150 x 120 on a page 300
             // pixels wide, so one unit is 0.3 pixel, a thousandth of the page width, in both
             // directions.
             settings.cropRect = PObj::CRect(0, 0, 500, 400);
             operation->SetSettings(settings);
             return operation;
         },
         15, {150, 120, 300}, 1},
        {"resolution",
         [] {
             CTACorrectResolution* operation = new CTACorrectResolution();
             CTACorrectResolutionSettings settings;
             // Halving 300 dpi to 150 halves the pixel size too, so 300 x 200 becomes 150 x 100.
             settings.resolution = 150;
             operation->SetSettings(settings);
             return operation;
         },
         14, {150, 100, 150}, 1},
        {"rotation",
         [] {
             CTAProcessImages* operation = new CTAProcessImages();
             CTAProcessImagesSettings settings;
             // A quarter turn swaps width and height and leaves the resolution at 300.
             settings.imageOperation = Engine::IO_RotateClockwise;
             operation->SetSettings(settings);
             return operation;
         },
         Engine::IO_RotateClockwise, {200, 300, 300}, 1},
        {"split",
         [] {
             CTASplitPage* operation = new CTASplitPage();
             CTASplitPageSettings settings;
             // Two halves side by side in thousandths of the page width: each is 500 units or 150
             // pixels wide, and 667 units cover the height, since 667 * 0.3 is about 200.
             settings.splitRects = {PObj::CRect(0, 0, 500, 667), PObj::CRect(500, 0, 1000, 667)};
             settings.autoDetectSplitRects = false;
             operation->SetSettings(settings);
             return operation;
         },
         16, {}, 2},
        {"perspective",
         [] {
             CTACorrectPerspective* operation = new CTACorrectPerspective();
             CTACorrectPerspectiveSettings settings;
             // The corners form an uneven quadrilateral: the top edge falls from 20 to 30 and the
             // left edge runs from 20 to 10, so there is a distortion to correct.
             settings.topLeft = PObj::CPoint(20, 20);
             settings.topRight = PObj::CPoint(250, 30);
             settings.bottomRight = PObj::CPoint(260, 180);
             settings.bottomLeft = PObj::CPoint(10, 170);
             operation->SetSettings(settings);
             return operation;
         },
         13, {}, 1},
        {"brightness",
         [] {
             CTACorrectBrightnessContrast* operation = new CTACorrectBrightnessContrast();
             CTACorrectBrightnessContrastSettings settings;
             settings.brightness = -60;
             settings.contrast = 30;
             operation->SetSettings(settings);
             return operation;
         },
         17, {}, 1},
        {"levels",
         [] {
             CTAAdjustLevels* operation = new CTAAdjustLevels();
             CTAAdjustLevelsSettings settings;
             // Three settings differ from what the constructor gives; the remaining ones stay at
             // their defaults.
             settings.inputBlackPoint = 40;
             settings.outputWhitePoint = 120;
             settings.mediumPoint = 0.8;
             operation->SetSettings(settings);
             return operation;
         },
         18, {}, 1},
    };
}

TEST_F(TAImageOperationsTest, EachOperationChangesItsPageAndCountsItselfOnce)
{
    for (const CImageCase& c : ImageCases()) {
        SCOPED_TRACE(c.name);
        CreatePages(1);
        PObj::CPtr<IBatchPage> page = Page(1);
        // The encoded page is kept by value, so it can still be compared after the operation has
        // changed or replaced the page.
        const std::vector<unsigned char> before = Png(page);
        const int counted = ImageModifications(c.statisticsValue);
        std::unique_ptr<CTAOperation> operation(c.make());
        EXPECT_TRUE(operation->Execute(0, context));
        EXPECT_FALSE(operation->IsInExecute());
        EXPECT_FALSE(operation->IsPageLockedForProcessing(page));
        EXPECT_EQ(counted + 1, ImageModifications(c.statisticsValue));
        EXPECT_EQ(c.pagesAfter, document->Batch()->GetPages()->GetCount());
        // The page is fetched again by number, so the checks see what now stands first in the
        // document and not the object held from before the run.
        PObj::CPtr<IBatchPage> first = Page(1);
        // An empty geometry skips the comparison. For those cases the changed image and the page
        // count are what is checked.
        if (!c.geometry.empty()) {
            EXPECT_EQ(c.geometry, Geometry(first));
        }
        EXPECT_NE(before, Png(first));
        // The run's progress went through the operation's callback from 0 to 100.
        ASSERT_FALSE(run->percentages.empty());
        // The assertion before this one leaves the test when no percentage was recorded, because
        // front() and back() need a non-empty list.
        EXPECT_EQ(0, run->percentages.front());
        EXPECT_EQ(100, run->percentages.back());
        EXPECT_EQ(run->starts, run->ends);
        // The recorder is shared by the cases of the loop. Without clearing it, the next case
        // would find the 0 of this run at the front and could not tell whether its own run began
        // there.
        run->percentages.clear();
        // Each case starts from its own one-page document, so the two pages left by the split do
        // not reach the case after it.
        document->CloseBatch(false);
    }
}

TEST_F(TAImageOperationsTest, ACancelledRunCountsNothingAndStillFinishes)
{
    CreatePages(1);
    ui->SetCancelled(0x10);
    const int counted = ImageModifications(15);
    std::unique_ptr<CTAOperation> crop(ImageCases()[0].make());
    // Execute answers true for a cancelled run as well, so its result does not tell a caller that
    // the work was done; the unchanged counter does.
    EXPECT_TRUE(crop->Execute(0, context));
    EXPECT_EQ(counted, ImageModifications(15));
}

TEST_F(TAImageOperationsTest, WrongStepsNoPagesAndForeignLibraryOperationsFail)
{
    CreatePages(1);
    CTACropPage crop;
    // The operation has a single step, number 0, and asking for step 1 is an internal error even
    // though the context still holds a page.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { crop.Execute(1, context); }));
    CBatchPagesArray none;
    // Replaces the context's pages with an empty list, so the next Execute passes the step check
    // and fails on the pages.
    context->SetPages(none);
    // The library's check error passes unchanged and leaves the operation idle.
    EXPECT_EQ(L"ERR_TA_PROCESS_IMAGE_NO_PAGES", PObjTesting::CheckErrorOf([&] { crop.Execute(0, context); }));
    EXPECT_FALSE(crop.IsInExecute());
    // The failed run must also leave the context with the callback it had before, otherwise later
    // progress would go to the wrong object.
    EXPECT_EQ(context->ProcessingCallback(), run.Ptr());
    // The pages being processed exist during a run; asking an idle operation for them is an
    // internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        CBatchPagesArray pages;
        crop.GetProcessingPages(pages);
    }));
    // A split operation of the library is handed to the crop operation, which must refuse a
    // library object of another kind. The last check passes no object at all, in reading mode.
    PObj::CPtr<TA::IOperation> split = PObj::CreateObject<TA::IOperation>(L"AutoTasks.SplitOperation");
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { crop.DoDataExchangeWithTa(split, nullptr, IXMLDDXObject::modeWrite); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { crop.DoDataExchangeWithTa(nullptr, nullptr, IXMLDDXObject::modeRead); }));
}

TEST_F(TAImageOperationsTest, CommentsCountTheProcessedPagesOfTheRun)
{
    CTACropPage crop;
    CTABatchCallbacksState state;
    EXPECT_EQ(L"Processing images...", PObjTesting::W(crop.GetAction()));
    // A freshly made state has no progress to report, and the comment is then empty instead of
    // naming 0 of 0 images.
    EXPECT_EQ(L"", PObjTesting::W(crop.GetProcessComments(state)));
    state.process.processed = 3;
    state.process.total = 5;
    EXPECT_EQ(L"Processed 3 of 5 images", PObjTesting::W(crop.GetProcessComments(state)));
}

TEST(TAImageOperationsXmlTest, SettingsSurviveTheScenariosXmlForm)
{
    for (const CImageCase& c : ImageCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTAOperation> operation(c.make());
        std::string xml;
        std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(operation.get(), &xml);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(operation->GetType(), read->GetType());
        // Both write the same scenario again.
        std::string again;
        // The operation returned by the second trip is dropped; its XML is what matters. A setting
        // changed while reading shows as a difference, but one that is never written would be
        // missing from both texts and go unnoticed.
        TAOperationsTesting::RoundTrip(read.get(), &again);
        EXPECT_EQ(xml, again);
    }
}

TEST(TAImageOperationsXmlTest, TheLevelsAttributesWinOverTheLibrarySettingsWhenPresent)
{
    CTAAdjustLevels levels;
    CTAAdjustLevelsSettings settings;
    settings.inputBlackPoint = 10;
    settings.mediumPoint = 0.75;
    settings.runInParallel = false;
    levels.SetSettings(settings);
    std::string xml;
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&levels, &xml);
    // The search is case-sensitive, so these two checks find two separate records of the same
    // value. The spelling with the capital letter is the attribute that is read from the separate
    // element further down.
    EXPECT_NE(std::string::npos, xml.find("inputBlackPoint=\"10\"")) << xml;
    EXPECT_NE(std::string::npos, xml.find("InputBlackPoint=\"10\"")) << xml;
    // The cast to a reference throws if another kind of operation was read. The settings are
    // referred to inside the operation, so they are valid as long as read lives.
    const CTAAdjustLevelsSettings& back = dynamic_cast<CTAAdjustLevels&>(*read).GetSettings();
    EXPECT_EQ(10, back.inputBlackPoint);
    EXPECT_DOUBLE_EQ(0.75, back.mediumPoint);
    EXPECT_FALSE(back.runInParallel);

    // An element with one attribute: that one wins, the others come from the library settings.
    PObj::CPtr<TA::IAdjustLevelsOperation> library =
        PObj::CreateObject<TA::IAdjustLevelsOperation>(L"AutoTasks.AdjustLevelsOperation");
    library->Settings().levels.InputBlack = 5;
    library->Settings().levels.OutputWhite = 200;
    XML::CXmlDocument document;
    XML::CXmlElement ui = document.SetRootElement(L"root");
    // The library says 5 for input black and the attribute says 33, so 33 must win. Output white
    // has no attribute, so the library's 200 must come through.
    ui.SetAttribute(L"InputBlackPoint", L"33");
    CTAAdjustLevels fromXml;
    fromXml.DoDataExchangeWithTa(library, ui.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(33, fromXml.GetSettings().inputBlackPoint);
    EXPECT_EQ(200, fromXml.GetSettings().outputWhitePoint);
}

}  // namespace
