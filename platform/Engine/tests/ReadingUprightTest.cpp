// Pages scanned turned or askew read as upright, level pages do: with orientation detection and
// image enhancement on, recognition sets the page image itself upright and level before its layout
// is found, so the words come in reading order and the exported PDF shows the page upright.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ImageOperations.h"
#include "Engine/PageEditing.h"
#include "ExportFixture.h"
#include "Image/ImagePix.h"
#include "PageGenerator.h"
#include "Prose.h"
#include "ReadingTesting.h"
#include "TurnedPages.h"

namespace {

using ReadingTesting::CLocked;

struct CTurnCase {
    const char* Name;
    int QuarterTurns;  // clockwise
    double Degrees;    // clockwise
    size_t Passage;
};

// Each page a passage of its own.
const CTurnCase TurnCases[] = {
    {"upright", 0, 0, 0},        {"turned 90", 1, 0, 1},     {"turned 180", 2, 0, 2},    {"turned 270", 3, 0, 3},
    {"skewed +1", 0, 1.0, 4},    {"skewed -1", 0, -1.0, 5},  {"skewed +3", 0, 3.0, 6},   {"skewed -3", 0, -3.0, 7},
    {"skewed +6", 0, 6.0, 8},    {"skewed -6", 0, -6.0, 9},  {"turned 270, skewed -2", 3, -2.0, 30},
};

// How far the image's lines are turned clockwise, as the engine measures it (99 when it cannot).
double SkewOf(Pix* pix)
{
    float degrees = 0;
    return EngineImpl::MeasureSkew(pix, degrees) ? degrees : 99.0;
}

TEST(PageSkew, IsMeasuredWithinAThirdOfADegree)
{
    for (double degrees : {-6.0, -3.0, -1.0, -0.5, 0.0, 0.5, 1.0, 3.0, 6.0}) {
        SCOPED_TRACE(degrees);
        PageGenerator::CPage page = PageGenerator::ProsePage(10 + static_cast<size_t>(degrees + 6));
        Pix* upright = PageGenerator::Render(page);
        ASSERT_TRUE(upright);
        Pix* skewed = PageGenerator::Turned(upright, 0, degrees);
        ASSERT_TRUE(skewed);
        EXPECT_NEAR(degrees, SkewOf(skewed), 0.3);
        pixDestroy(&skewed);
        pixDestroy(&upright);
    }
}

TEST(PageSkew, AnImageWithoutLinesHasNone)
{
    Pix* blank = pixCreate(800, 600, 8);
    pixSetAllArbitrary(blank, 255);
    float degrees = 5;
    EXPECT_FALSE(EngineImpl::MeasureSkew(blank, degrees));
    EXPECT_EQ(0.0f, degrees);
    pixDestroy(&blank);
}

TEST(PageOrientation, TheTurnThatSetsTheTextUprightIsFound)
{
    // Level pages are told by their ascenders; pages skewed by 6 degrees mostly by the reader's
    // orientation data, which the ascenders leave them to.
    const TOrientationCorrection corrections[] = {OC_None, OC_Counterclockwise, OC_UpsideDown, OC_Clockwise};
    for (double degrees : {0.0, 6.0})
        for (int turns = 0; turns < 4; turns++) {
            SCOPED_TRACE(std::to_string(turns) + " quarter turns, " + std::to_string(degrees) + " degrees");
            PageGenerator::CPage page = PageGenerator::ProsePage(13 + static_cast<size_t>(turns));
            Pix* upright = PageGenerator::Render(page);
            ASSERT_TRUE(upright);
            Pix* turned = PageGenerator::Turned(upright, turns, degrees);
            EXPECT_EQ(corrections[turns], EngineImpl::DetectOrientation(turned));
            // Told as the preparation for reading tells it: a page whose skew is measured has its
            // lines across it (upright or upside down; a page turned by a quarter has none), and
            // its ascenders are counted only up and down where they decide.
            float skew = 0;
            const bool across = EngineImpl::MeasureSkew(turned, skew);
            if (degrees == 0) {
                EXPECT_EQ(turns % 2 == 0, across);
            }
            EXPECT_EQ(corrections[turns], EngineImpl::DetectOrientation(turned, across));
            pixDestroy(&turned);
            pixDestroy(&upright);
        }
}

class ReadingUpright : public ReadingTesting::CReadingFixture {
protected:
    void SetUp() override
    {
        CReadingFixture::SetUp();
        batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages,
                                                                    true);
    }
    // Adds each case's page, turned and skewed as it says; expected gets the words of each.
    void AddCases(CBatchPagesArray& pages, std::vector<std::vector<std::string>>& expected)
    {
        for (const CTurnCase& c : TurnCases) {
            PageGenerator::CPage page = PageGenerator::ProsePage(c.Passage);
            expected.push_back(PageGenerator::WordsOfPage(page));
            Pix* upright = PageGenerator::Render(page);
            EXPECT_TRUE(upright);
            Pix* turned = PageGenerator::Turned(upright, c.QuarterTurns, c.Degrees);
            pages.Add(AddImage(turned, std::string("page") + std::to_string(pages.Size())));
            pixDestroy(&turned);
            pixDestroy(&upright);
        }
    }
    Pix* PixOfPage(IBatchPage* page)
    {
        CLocked locked(batch, page);
        return Image::PixFromImage(page->GetImage()->GetImage());
    }
};

TEST_F(ReadingUpright, TurnedAndSkewedPagesReadUprightAndExportUprightToPdf)
{
    std::vector<std::vector<std::string>> expected;
    CBatchPagesArray pages;
    AddCases(pages, expected);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));
    for (int i = 0; i < pages.Size(); i++) {
        const CTurnCase& c = TurnCases[i];
        SCOPED_TRACE(c.Name);
        IBatchPage* page = pages[i];
        Pix* pix = PixOfPage(page);
        ASSERT_TRUE(pix);
        // Upright: portrait as the page was set, the text level.
        EXPECT_LT(pixGetWidth(pix), pixGetHeight(pix));
        // Level: too little skew left to measure, or at most a third of a degree.
        const double residual = SkewOf(pix);
        EXPECT_TRUE(residual == 99.0 || std::fabs(residual) <= 0.3) << residual;
        pixDestroy(&pix);
        const CBatchPagePreprocessingInfo info = page->GetPreprocessingInfo();
        EXPECT_EQ(c.QuarterTurns != 0, info.OrientationCorrected);
        EXPECT_EQ((4 - c.QuarterTurns) % 4 * 90, info.Rotation);
        CLocked locked(batch, page);
        const double accuracy =
            PageGenerator::WordAccuracy(expected[i], PageGenerator::WordsOf(ReadingTesting::PageText(page)));
        EXPECT_GE(accuracy, 0.98) << ReadingTesting::PageText(page);
    }

    // The PDF: each page's image upright, its text in reading order.
    batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
    const std::string target = root + "/pages.pdf";
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages,
                                               ReadingTesting::WideOf(target), nullptr, nullptr));
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfimages", "-list", target}, root + "/images.txt"));
    std::istringstream list(EngineTesting::FileBytes(root + "/images.txt"));
    std::string line;
    std::vector<bool> portrait(static_cast<size_t>(pages.Size()), false), seen(static_cast<size_t>(pages.Size()), false);
    const std::regex row(R"(^\s*(\d+)\s+\d+\s+\w+\s+(\d+)\s+(\d+)\s)");
    while (std::getline(list, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        const size_t at = std::stoul(m[1].str()) - 1;
        if (at < seen.size() && !seen[at]) {
            seen[at] = true;
            portrait[at] = std::stoi(m[2].str()) < std::stoi(m[3].str());
        }
    }
    for (int i = 0; i < pages.Size(); i++) {
        SCOPED_TRACE(TurnCases[i].Name);
        EXPECT_TRUE(seen[static_cast<size_t>(i)]);
        EXPECT_TRUE(portrait[static_cast<size_t>(i)]);
        const std::string number = std::to_string(i + 1);
        const std::string text = root + "/page" + number + ".txt";
        ASSERT_EQ(0, EngineTesting::RunTool({"pdftotext", "-raw", "-f", number, "-l", number, target, text}));
        EXPECT_GE(PageGenerator::WordAccuracy(expected[static_cast<size_t>(i)],
                                              PageGenerator::WordsOf(EngineTesting::FileBytes(text))),
                  0.98);
    }
}

TEST_F(ReadingUpright, TheTurnIsUndoneWithTheReading)
{
    PageGenerator::CPage generated = PageGenerator::ProsePage(11);
    Pix* upright = PageGenerator::Render(generated);
    ASSERT_TRUE(upright);
    Pix* turned = PageGenerator::Turned(upright, 1, 0);
    PObj::CPtr<IBatchPage> page = AddImage(turned, "turned");
    pixDestroy(&turned);
    pixDestroy(&upright);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    EXPECT_EQ(270, page->GetPreprocessingInfo().Rotation);
    CLocked locked(batch, page);
    ASSERT_TRUE(stack->CanUndo());
    while (stack->CanUndo())
        stack->Undo();
    {
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        EXPECT_GT(image->GetWidth(), image->GetHeight());
        EXPECT_FALSE(page->HasBlocks());
    }
    EXPECT_FALSE(page->GetPreprocessingInfo().OrientationCorrected);
    EXPECT_EQ(0, page->GetPreprocessingInfo().Rotation);
    stack->Redo();
    EXPECT_TRUE(page->GetPreprocessingInfo().OrientationCorrected);
    EXPECT_LT(page->GetImage()->GetImage()->GetWidth(), page->GetImage()->GetImage()->GetHeight());
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
}

// The page levelled by the reading keeps every pixel's colour, in its own file: a page of greys
// as grey, also when it came as colour all in greys (each grey is the colour it stands for, in a
// third of the bytes); a page with any colour as colour.
TEST_F(ReadingUpright, ALevelledPageKeepsItsColours)
{
    struct CColourCase {
        const char* Name;
        bool GreyFile;  // the page came as a grey file, not colour
        bool Tinted;    // a red band across the top
        bool KeptGrey;  // the levelled page's file and pixels are grey
    } cases[] = {{"grey", true, false, true}, {"colour of greys", false, false, true}, {"colour", false, true, false}};
    CBatchPagesArray pages;
    for (const CColourCase& c : cases) {
        PageGenerator::CPage generated = PageGenerator::ProsePage(13);
        Pix* upright = PageGenerator::Render(generated);
        ASSERT_TRUE(upright);
        if (c.Tinted) {
            Box* band = boxCreate(0, 0, pixGetWidth(upright), 60);
            pixSetInRectArbitrary(upright, band, 0xE0202000);
            boxDestroy(&band);
        }
        Pix* skewed = PageGenerator::Turned(upright, 0, 2.0);
        pixDestroy(&upright);
        if (c.GreyFile) {
            Pix* grey = pixConvertRGBToLuminance(skewed);
            pixDestroy(&skewed);
            skewed = grey;
        }
        pages.Add(AddImage(skewed, std::string("colours") + std::to_string(pages.Size())));
        pixDestroy(&skewed);
    }
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));
    for (int i = 0; i < pages.Size(); i++) {
        const CColourCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        Pix* pix = PixOfPage(pages[i]);
        ASSERT_TRUE(pix);
        EXPECT_TRUE(std::fabs(SkewOf(pix)) <= 0.3);  // levelled
        EXPECT_EQ(c.KeptGrey ? 8 : 32, pixGetDepth(pix));
        if (c.Tinted) {
            l_int32 red = 0, green = 0, blue = 0;
            pixGetRGBPixel(pix, pixGetWidth(pix) / 2, 30, &red, &green, &blue);
            EXPECT_GT(red, green + 100);  // the band is still red
        }
        pixDestroy(&pix);
        {
            CLocked locked(batch, pages[i]);
            EXPECT_EQ(c.KeptGrey ? Image::IIF_Gray : Image::IIF_Color,
                      pages[i]->GetImage()->GetImage()->GetInternalFormat());
        }
        const auto* file = dynamic_cast<const IBatchPageImageFile*>(pages[i].Ptr());
        ASSERT_TRUE(file);
        const std::string bytes = EngineTesting::FileBytes(EngineTesting::Utf8Of(file->GetImageFilePath()));
        // The PNG header's colour type: 0 grey, 2 colour.
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(c.KeptGrey ? 0 : 2, bytes[25]);
    }
}

TEST_F(ReadingUpright, WithBothOptionsOffThePageStaysAsScanned)
{
    batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages,
                                                                false);
    PageGenerator::CPage generated = PageGenerator::ProsePage(12);
    Pix* upright = PageGenerator::Render(generated);
    ASSERT_TRUE(upright);
    Pix* skewed = PageGenerator::Turned(upright, 0, 3.0);
    const int width = pixGetWidth(skewed), height = pixGetHeight(skewed);
    PObj::CPtr<IBatchPage> page = AddImage(skewed, "skewed");
    pixDestroy(&skewed);
    pixDestroy(&upright);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    Pix* pix = PixOfPage(page);
    ASSERT_TRUE(pix);
    EXPECT_EQ(width, pixGetWidth(pix));
    EXPECT_EQ(height, pixGetHeight(pix));
    EXPECT_NEAR(3.0, SkewOf(pix), 0.3);
    pixDestroy(&pix);
    EXPECT_FALSE(page->GetPreprocessingInfo().OrientationCorrected);
}

}  // namespace
