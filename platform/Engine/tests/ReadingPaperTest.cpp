// Pages that come off a book or a notebook: a book page photographed from above, its lines
// bending into the spine, and prose written on ruled notebook paper. The engine reads nearly all
// their words in order, never fewer than the tesseract program reads from the same file, and
// finds the bend and the rules only where they are.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ImageOperations.h"
#include "../src/ReadingPaper.h"
#include "ExportFixture.h"
#include "PaperPages.h"
#include "ProsePages.h"
#include "ReadingTesting.h"
#include "TurnedPages.h"

namespace {

using PageGenerator::CProsePage;
using ReadingTesting::CLocked;

enum TPaper { P_Bent, P_BentPhoto, P_Ruled, P_RuledJpeg, P_RuledAskew };

// The drawn page as the paper makes it (the caller destroys it).
Pix* OnPaper(Pix* drawn, TPaper paper, int lineHeight)
{
    switch (paper) {
    case P_Bent:
        return PageGenerator::CylinderWarped(drawn, lineHeight);
    case P_BentPhoto: {
        Pix* bent = PageGenerator::CylinderWarped(drawn, lineHeight);
        Pix* photo = bent ? PageGenerator::Photographed(bent, {0.35, true, 0.0, 60}, 7) : nullptr;
        pixDestroy(&bent);
        return photo;
    }
    case P_Ruled:
    case P_RuledJpeg:
        return PageGenerator::OnRuledPaper(drawn, PageGenerator::CRuling());
    case P_RuledAskew: {
        Pix* ruled = PageGenerator::OnRuledPaper(drawn, PageGenerator::CRuling());
        Pix* askew = ruled ? PageGenerator::Turned(ruled, 0, -0.7) : nullptr;
        pixDestroy(&ruled);
        return askew;
    }
    }
    return nullptr;
}

// The copy of a page the reader reads: a photograph lit evenly.
EngineImpl::CPixelsPtr ReadCopy(Pix* pix)
{
    EngineImpl::CPixelsPtr even = EngineImpl::EvenlyLit(pix);
    return even ? even : std::make_shared<EngineImpl::CPixels>(pixClone(pix));
}

// The 32-bit page with its black ink in the colour (0xRRGGBB00), its grey edges between.
Pix* InkedIn(Pix* drawn, l_uint32 colour)
{
    Pix* inked = pixCopy(nullptr, drawn);
    l_int32 r = 0, g = 0, b = 0;
    extractRGBValues(colour, &r, &g, &b);
    for (int y = 0; y < pixGetHeight(inked); y++) {
        l_uint32* line = pixGetData(inked) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(inked);
        for (int x = 0; x < pixGetWidth(inked); x++) {
            const int paper = static_cast<int>(line[x] >> 24);  // red, as much as green and blue
            auto mixed = [paper](int ink) { return (paper * 255 + (255 - paper) * ink) / 255; };
            composeRGBPixel(mixed(r), mixed(g), mixed(b), &line[x]);
        }
    }
    return inked;
}

// A line of the prose pages, in pixels.
constexpr int LineHeight = 50;

TEST(PaperFinds, TheBendAndTheRulesAreFoundOnlyWhereTheyAre)
{
    std::vector<CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain, PageGenerator::PK_TwoColumns}, 1);
    for (CProsePage& page : table) {
        SCOPED_TRACE(page.Name);
        Pix* drawn = PageGenerator::Render(page.Layout);
        ASSERT_NE(nullptr, drawn);
        // Flat pages: clean, in grey, skewed by two degrees, photographed with a tilt; a page with a
        // colour picture and a blue heading rule of its own is no ruled paper.
        Pix* grey = pixConvertRGBToLuminance(drawn);
        Pix* skewed = PageGenerator::Turned(drawn, 0, 2.0);
        Pix* photo = PageGenerator::Photographed(drawn, {0.5, true, 0.8, 55}, 3);
        Pix* pictured = pixCopy(nullptr, drawn);
        Box* picture = boxCreate(200, 300, 600, 400);
        pixSetInRectArbitrary(pictured, picture, 0x3070C000);
        boxDestroy(&picture);
        Box* rule = boxCreate(70, 40, 1100, 4);
        pixSetInRectArbitrary(pictured, rule, 0x2050D000);
        boxDestroy(&rule);
        // Nor is one with a few blue rules of its own across it, unevenly apart (underlined lines).
        Pix* underlined = pixCopy(nullptr, drawn);
        for (const int y : {300, 420, 610, 900, 1000, 1350}) {
            Box* line = boxCreate(70, y, 1100, 3);
            pixSetInRectArbitrary(underlined, line, 0x8CB4E600);
            boxDestroy(&line);
        }
        for (Pix* flat : {drawn, grey, skewed, photo, pictured, underlined}) {
            ASSERT_NE(nullptr, flat);
            EXPECT_FALSE(EngineImpl::LinesBend(ReadCopy(flat)->Get()));
            EXPECT_FALSE(EngineImpl::WithoutColouredRules(flat));
        }
        for (const TPaper paper : {P_Bent, P_BentPhoto}) {
            Pix* bent = OnPaper(drawn, paper, LineHeight);
            ASSERT_NE(nullptr, bent);
            EXPECT_TRUE(EngineImpl::LinesBend(ReadCopy(bent)->Get())) << paper;
            EXPECT_FALSE(EngineImpl::WithoutColouredRules(bent)) << paper;
            pixDestroy(&bent);
        }
        // Ruled paper scanned askew (its rules slanting): the rules are found all the same.
        Pix* askew = OnPaper(drawn, P_RuledAskew, LineHeight);
        ASSERT_NE(nullptr, askew);
        EXPECT_TRUE(EngineImpl::WithoutColouredRules(askew));
        pixDestroy(&askew);
        // Ruled paper: the rules go, the ink stays where it was.
        Pix* ruled = OnPaper(drawn, P_Ruled, LineHeight);
        ASSERT_NE(nullptr, ruled);
        EXPECT_FALSE(EngineImpl::LinesBend(ruled));
        const EngineImpl::CPixelsPtr clean = EngineImpl::WithoutColouredRules(ruled);
        ASSERT_TRUE(clean);
        ASSERT_EQ(pixGetWidth(ruled), pixGetWidth(clean->Get()));
        ASSERT_EQ(pixGetHeight(ruled), pixGetHeight(clean->Get()));
        Pix* cleanGrey = pixGetDepth(clean->Get()) == 8 ? pixClone(clean->Get()) : pixConvertRGBToLuminance(clean->Get());
        Pix* inkDrawn = pixThresholdToBinary(grey, 200);  // rules and letters' edges alike
        Pix* inkLeft = pixThresholdToBinary(cleanGrey, 200);
        Pix* ruledGrey = pixConvertRGBToLuminance(ruled);
        Pix* inkRuled = pixThresholdToBinary(ruledGrey, 200);
        l_int32 drawnInk = 0, leftInk = 0, ruledInk = 0, kept = 0;
        pixCountPixels(inkDrawn, &drawnInk, nullptr);
        pixCountPixels(inkLeft, &leftInk, nullptr);
        pixCountPixels(inkRuled, &ruledInk, nullptr);
        Pix* both = pixAnd(nullptr, inkDrawn, inkLeft);
        pixCountPixels(both, &kept, nullptr);
        EXPECT_GT(ruledInk, drawnInk * 6 / 5);  // the rules are a good part of the dark
        EXPECT_GE(kept, drawnInk * 97 / 100);   // the letters stay, where they crossed the rules too
        EXPECT_LE(leftInk, drawnInk * 103 / 100);
        for (Pix* made : {both, inkRuled, ruledGrey, inkLeft, inkDrawn, cleanGrey, ruled})
            pixDestroy(&made);
        // Written in ink of the rules' own colour, the rules stay (they cannot be told from the
        // letters); in a dark blue of another shade, they go.
        struct CInk {
            l_uint32 Colour;
            bool RulesGo;
        };
        for (const CInk& ink : {CInk{0x38485C00, false}, CInk{0x1E328C00, true}}) {
            Pix* inked = InkedIn(drawn, ink.Colour);
            Pix* onRules = OnPaper(inked, P_Ruled, LineHeight);
            ASSERT_NE(nullptr, onRules);
            EXPECT_EQ(ink.RulesGo, EngineImpl::WithoutColouredRules(onRules) != nullptr) << std::hex << ink.Colour;
            pixDestroy(&onRules);
            pixDestroy(&inked);
        }
        for (Pix* flat : {underlined, pictured, photo, skewed, grey, drawn})
            pixDestroy(&flat);
    }
    // A magazine's page: a heading over two columns, a picture under them or on the margin.
    for (const PageGenerator::THeadedPicture place : {PageGenerator::HP_UnderText, PageGenerator::HP_OnBottomMargin}) {
        PageGenerator::CPage layout = PageGenerator::HeadedColumnsPage(place);
        Pix* magazine = PageGenerator::Render(layout);
        ASSERT_NE(nullptr, magazine);
        EXPECT_FALSE(EngineImpl::LinesBend(magazine)) << place;
        EXPECT_FALSE(EngineImpl::WithoutColouredRules(magazine)) << place;
        pixDestroy(&magazine);
    }
}

class ReadingPaper : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingPaper, BentAndRuledPagesReadAsWellAsFlatOnesAndNoWorseThanTesseract)
{
    struct CCase {
        const char* Name;
        PageGenerator::TProseKind Kind;
        TPaper Paper;
        bool Jpeg;
    };
    const CCase cases[] = {
        {"a book page bent into its spine", PageGenerator::PK_Plain, P_Bent, false},
        {"two columns bent into the spine", PageGenerator::PK_TwoColumns, P_Bent, false},
        {"a photographed book page bent into its spine", PageGenerator::PK_Plain, P_BentPhoto, true},
        {"ruled paper", PageGenerator::PK_Plain, P_Ruled, false},
        {"two columns on ruled paper as a JPEG", PageGenerator::PK_TwoColumns, P_RuledJpeg, true},
        {"a notebook page scanned askew as a JPEG", PageGenerator::PK_Plain, P_RuledAskew, true},
    };
    std::vector<CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain, PageGenerator::PK_TwoColumns}, 4);
    std::vector<CProsePage> pages;
    size_t plainAt = 0, columnsAt = 4;
    for (const CCase& c : cases)
        pages.push_back(table[c.Kind == PageGenerator::PK_Plain ? plainAt++ : columnsAt++]);

    // Each page as a file, and what the tesseract program reads from it.
    std::vector<std::string> files;
    std::vector<double> theirs;
    for (size_t i = 0; i < pages.size(); i++) {
        Pix* drawn = PageGenerator::Render(pages[i].Layout);
        ASSERT_NE(nullptr, drawn);
        Pix* made = OnPaper(drawn, cases[i].Paper, LineHeight);
        pixDestroy(&drawn);
        ASSERT_NE(nullptr, made);
        const std::string file = root + "/page" + std::to_string(i) + (cases[i].Jpeg ? ".jpg" : ".png");
        ASSERT_EQ(0, pixWrite(file.c_str(), made, cases[i].Jpeg ? IFF_JFIF_JPEG : IFF_PNG));
        pixDestroy(&made);
        files.push_back(file);
        theirs.push_back(ReadingTesting::TesseractAccuracy(file, root + "/tesseract" + std::to_string(i),
                                                           PageGenerator::ProseWords(pages[i])));
        ASSERT_GE(theirs.back(), 0.0);
    }

    // Read as they come, and with orientation detection and image enhancement on: a bent page is
    // flattened with the enhancement (it changes the page's image), and read as it came without,
    // as the tesseract program reads it.
    for (const uint32_t preprocess : {0u, static_cast<uint32_t>(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages)}) {
        SCOPED_TRACE(preprocess ? "enhanced" : "as they come");
        ReadingTesting::SetUprightAndEnhanced(batch, preprocess != 0);
        std::vector<size_t> read;
        CBatchPagesArray added;
        for (size_t i = 0; i < files.size(); i++)
            if (preprocess || (cases[i].Paper != P_Bent && cases[i].Paper != P_BentPhoto)) {
                read.push_back(i);
                added.Add(AddFile(files[i]));
            }
        ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(added));
        for (size_t at = 0; at < read.size(); at++) {
            const size_t i = read[at];
            SCOPED_TRACE(cases[i].Name);
            IBatchPage* page = added[static_cast<int>(at)];
            CLocked locked(batch, page);
            ReadingTesting::ExpectReadsAsWellAsTesseract(page, PageGenerator::ProseWords(pages[i]), theirs[i]);
            // Ruled paper keeps its own image, rules and all: only the reading leaves them out. A
            // photographed page stays in colour, flattened.
            if (cases[i].Paper != P_Bent) {
                EXPECT_EQ(Image::IIF_Color, page->GetImage()->GetImage()->GetInternalFormat());
            }
        }
        batch->GetPages()->DeletePages(added);
    }
}

}  // namespace
