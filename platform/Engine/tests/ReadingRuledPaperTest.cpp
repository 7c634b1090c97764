// Prose printed on ruled notebook paper (light blue rules crossing the letters, a red margin
// line), read through the recognition operation: the engine reads nearly all its words in order,
// and never fewer than the tesseract program reads from the same file; pages without such rules
// keep their coloured rules and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ImageOperations.h"
#include "ExportFixture.h"
#include "ProsePages.h"
#include "ReadingTesting.h"
#include "TurnedPages.h"

namespace {

using ReadingTesting::CLocked;

// Dark pixels (below half grey) of an 8- or 32-bit image.
int DarkPixels(Pix* pix)
{
    Pix* grey = pixGetDepth(pix) == 32 ? pixConvertRGBToLuminance(pix) : pixClone(pix);
    Pix* dark = pixThresholdToBinary(grey, 128);
    l_int32 count = 0;
    pixCountPixels(dark, &count, nullptr);
    pixDestroy(&dark);
    pixDestroy(&grey);
    return count;
}

// Blue lines across the whole page at the rows given.
Pix* WithBlueLines(Pix* drawn, const std::vector<int>& rows)
{
    Pix* lined = pixCopy(nullptr, drawn);
    for (int y : rows)
        pixRenderLineArb(lined, 0, y, pixGetWidth(lined) - 1, y, 3, 120, 165, 235);
    return lined;
}

// The rules of ruled paper go and the ink crossing them stays; a page without them, a table's few
// coloured rules, lines at no one pitch and a grey page are left alone.
TEST(PaperRules, TheRulesOfRuledPaperGoAndOtherLinesStay)
{
    PageGenerator::CPage page = PageGenerator::ProsePage(31, 2480, 3508, 11);
    Pix* drawn = PageGenerator::Render(page);
    ASSERT_NE(nullptr, drawn);
    Pix* ruled = PageGenerator::OnRuledPaper(drawn);
    ASSERT_NE(nullptr, ruled);
    const int width = pixGetWidth(drawn), dpi = pixGetXRes(drawn) > 0 ? pixGetXRes(drawn) : 300;
    EngineImpl::CPixelsPtr unruled = EngineImpl::WithoutPaperRules(ruled);
    ASSERT_TRUE(unruled);
    ASSERT_EQ(8, pixGetDepth(unruled->Get()));
    // The first rule beyond the text's right edge, and the margin line above the text: white now.
    l_uint32 value = 0;
    pixGetPixel(unruled->Get(), width - 20, dpi + 1, &value);
    EXPECT_GE(value, 250u);
    pixGetPixel(unruled->Get(), dpi, dpi / 2, &value);
    EXPECT_GE(value, 250u);
    // The ink as it was drawn, within a twentieth.
    const int ink = DarkPixels(drawn);
    EXPECT_NEAR(ink, DarkPixels(unruled->Get()), ink / 20);

    std::vector<int> table, uneven;
    for (int i = 0; i < 6; i++)
        table.push_back(600 + 120 * i);
    for (int i = 0, y = 300; i < 14; i++, y += i % 2 ? 60 : 170)
        uneven.push_back(y);
    Pix* tableLines = WithBlueLines(drawn, table);
    Pix* unevenLines = WithBlueLines(drawn, uneven);
    Pix* grey = pixConvertRGBToLuminance(ruled);
    const struct {
        const char* Name;
        Pix* Page;
    } kept[] = {{"no rules", drawn}, {"a table's six rules", tableLines}, {"lines at no one pitch", unevenLines},
                {"a grey page", grey}};
    for (const auto& c : kept)
        EXPECT_FALSE(EngineImpl::WithoutPaperRules(c.Page)) << c.Name;
    pixDestroy(&grey);
    pixDestroy(&unevenLines);
    pixDestroy(&tableLines);
    pixDestroy(&ruled);
    pixDestroy(&drawn);
}

class ReadingRuledPaper : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingRuledPaper, ProseOnRuledPaperReadsAsWellAsItLooksAndNoWorseThanTesseract)
{
    // Two A4 pages of prose at 300 dpi, at 11 and 12 points.
    std::vector<PageGenerator::CPage> pages = {PageGenerator::ProsePage(32, 2480, 3508, 11),
                                               PageGenerator::ProsePage(33, 2480, 3508, 12)};
    std::vector<std::vector<std::string>> expected;
    std::vector<std::string> files;
    std::vector<double> theirs;
    for (size_t i = 0; i < pages.size(); i++) {
        expected.push_back(PageGenerator::WordsOfPage(pages[i]));
        Pix* drawn = PageGenerator::Render(pages[i]);
        ASSERT_NE(nullptr, drawn);
        Pix* ruled = PageGenerator::OnRuledPaper(drawn);
        pixDestroy(&drawn);
        ASSERT_NE(nullptr, ruled);
        const std::string file = root + "/ruled" + std::to_string(i) + ".png";
        ASSERT_EQ(0, pixWrite(file.c_str(), ruled, IFF_PNG));
        pixDestroy(&ruled);
        files.push_back(file);
        const std::string base = root + "/tesseract" + std::to_string(i);
        ASSERT_EQ(0, EngineTesting::RunTool({"tesseract", file, base}));
        theirs.push_back(100 * PageGenerator::WordAccuracy(expected[i], PageGenerator::WordsOf(EngineTesting::FileBytes(base + ".txt"))));
    }
    for (const uint32_t preprocess : {0u, static_cast<uint32_t>(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages)}) {
        SCOPED_TRACE(preprocess ? "enhanced" : "as they come");
        batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages,
                                                                    false);
        if (preprocess)
            batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(preprocess, true);
        CBatchPagesArray added;
        for (const std::string& file : files)
            added.Add(AddFile(file));
        ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(added));
        for (size_t i = 0; i < pages.size(); i++) {
            SCOPED_TRACE("page " + std::to_string(i));
            CLocked locked(batch, added[static_cast<int>(i)]);
            const std::string text = ReadingTesting::PageText(added[static_cast<int>(i)]);
            const double ours = 100 * PageGenerator::WordAccuracy(expected[i], PageGenerator::WordsOf(text));
            EXPECT_GE(ours, 95.0) << "tesseract: " << theirs[i] << " %\n" << text;
            EXPECT_GE(ours, theirs[i]) << text;
        }
        batch->GetPages()->DeletePages(added);
    }
}

}  // namespace
