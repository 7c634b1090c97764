// The blocks a page keeps: a text block goes for a barcode only when the barcode covers its lines
// and it holds no real word; a table block without rules or aligned cell gaps is text; the words
// of a block that went (noise) come back as a text block of their own, a picture read through
// leaves none; a picture block fits its picture; a lone line is aligned by the column around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ReadingLayout.h"

namespace {

using EngineTesseract::CLayoutBlock;
using EngineImpl::CReaderBlock;

struct CWordAt {
    const char* Text;
    int Left, Top, Right, Bottom;
    float Confidence;
};

// A found block of one line of the words, read with the page.
CLayoutBlock Found(EngineTesseract::TLayoutKind kind, const EngineTesseract::CBox& box, const std::vector<CWordAt>& words)
{
    CLayoutBlock block;
    block.Kind = kind;
    block.Box = box;
    block.Read = !words.empty();
    if (words.empty())
        return block;
    block.Text.emplace_back();
    block.Text.back().Lines.emplace_back();
    for (const CWordAt& at : words) {
        EngineTesseract::CWord word;
        word.Confidence = at.Confidence;
        const std::string text = at.Text;
        const int step = (at.Right - at.Left) / static_cast<int>(text.size());
        for (size_t i = 0; i < text.size(); i++) {
            const int left = at.Left + step * static_cast<int>(i);
            word.Symbols.push_back({text.substr(i, 1), {left, at.Top, left + step, at.Bottom}, at.Confidence});
        }
        block.Text.back().Lines.back().Words.push_back(word);
    }
    return block;
}

// The kept blocks of the type, containers opened.
std::vector<CReaderBlock> OfType(const std::vector<CReaderBlock>& blocks, Engine::TBlockType type)
{
    std::vector<CReaderBlock> kept;
    for (const CReaderBlock& block : blocks) {
        if (block.Type == type)
            kept.push_back(block);
        for (const CReaderBlock& inner : OfType(block.Children, type))
            kept.push_back(inner);
    }
    return kept;
}

class LayoutKeepsText : public ::testing::Test {
protected:
    void SetUp() override
    {
        pix = pixCreate(1240, 1754, 8);
        pixSetAllArbitrary(pix, 255);
        pixSetResolution(pix, 300, 300);
    }
    void TearDown() override { pixDestroy(&pix); }
    Pix* pix = nullptr;
};

TEST_F(LayoutKeepsText, ABarcodeTakesOnlyTheLinesItCoversThatHoldNoRealWord)
{
    struct CCase {
        const char* what;
        CLayoutBlock block;
        size_t textBlocks;
    };
    const EngineTesseract::CBox under{150, 310, 460, 345};
    const CCase cases[] = {
        {"its printed digits", Found(EngineTesseract::LK_Text, under, {{"4006381333931", 150, 310, 460, 345, 92}}), 0},
        {"its bars read as strokes", Found(EngineTesseract::LK_Text, {140, 120, 480, 290}, {{"lIlIllI", 140, 150, 480, 260, 80}}), 0},
        {"a word set close under it", Found(EngineTesseract::LK_Text, under, {{"Invoice", 150, 310, 300, 345, 93}}), 1},
        {"a line running on beside it",
         Found(EngineTesseract::LK_Text, {150, 310, 1100, 345}, {{"88", 150, 310, 200, 345, 90}, {"and", 220, 310, 1100, 345, 40}}), 1},
        {"a block it does not reach", Found(EngineTesseract::LK_Text, {150, 700, 1100, 760}, {}), 1},
    };
    for (const CCase& c : cases) {
        CReaderBlock barcode;
        barcode.Type = Engine::BT_Barcode;
        barcode.Rect = PObj::CRect(150, 120, 460, 300);
        std::vector<CLayoutBlock> found{c.block};
        std::vector<CReaderBlock> blocks;
        EngineImpl::ArrangeLayout(pix, found, 0, {barcode}, blocks);
        EXPECT_EQ(c.textBlocks, OfType(blocks, Engine::BT_Text).size()) << c.what;
        EXPECT_EQ(1u, OfType(blocks, Engine::BT_Barcode).size()) << c.what;
        // Nothing of it is added back as lost words.
        EXPECT_EQ(1u, found.size()) << c.what;
    }
}

TEST_F(LayoutKeepsText, ATableNeedsRulesOrAlignedCellGaps)
{
    // A ruled grid of three by three on the left; nothing on the right.
    for (int i = 0; i <= 3; i++) {
        pixRasterop(pix, 100, 100 + 100 * i, 600, 3, PIX_CLR, nullptr, 0, 0);
        pixRasterop(pix, 100 + 200 * i, 100, 3, 300, PIX_CLR, nullptr, 0, 0);
    }
    // Below it, words (strokes like letters') in three columns of three rows with clear gaps
    // between them; lower, a numbered list: a narrow column of numbers beside lines of text.
    auto word = [this](int left, int top, int width) {
        for (int x = left; x + 4 <= left + width; x += 9)
            pixRasterop(pix, x, top, 4, 30, PIX_CLR, nullptr, 0, 0);
    };
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            word(110 + 310 * column, 610 + 100 * row, 140);
    for (int line = 0; line < 6; line++) {
        word(110, 1110 + 60 * line, 25);
        word(200, 1110 + 60 * line, 700 + 20 * (line % 3));
    }
    struct CCase {
        const char* what;
        EngineTesseract::CBox box;
        Engine::TBlockType type;
    } cases[] = {
        {"ruled", {95, 95, 705, 405}, Engine::BT_Table},
        {"plain paper", {750, 95, 1200, 405}, Engine::BT_Text},
        {"cells parted by aligned gaps", {95, 595, 1000, 855}, Engine::BT_Table},
        {"a numbered list", {95, 1095, 1000, 1460}, Engine::BT_Text},
    };
    for (const CCase& c : cases) {
        std::vector<CLayoutBlock> found{Found(EngineTesseract::LK_Table, c.box, {})};
        std::vector<CReaderBlock> blocks;
        EngineImpl::ArrangeLayout(pix, found, 0, {}, blocks);
        ASSERT_EQ(1u, blocks.size()) << c.what;
        EXPECT_EQ(c.type, blocks[0].Type) << c.what;
        if (c.type == Engine::BT_Text) {
            EXPECT_EQ(PObj::CRect(c.box.Left, c.box.Top, c.box.Right, c.box.Bottom), blocks[0].Rect) << c.what;
        }
    }
}

TEST_F(LayoutKeepsText, WordsOfABlockThatWentComeBackAsATextBlock)
{
    std::vector<CLayoutBlock> found{
        Found(EngineTesseract::LK_Text, {100, 100, 1100, 160}, {{"Kept", 100, 100, 300, 160, 95}}),
        Found(EngineTesseract::LK_Noise, {100, 400, 900, 460}, {{"small", 100, 400, 300, 460, 90}, {"print", 320, 400, 500, 460, 90}}),
        Found(EngineTesseract::LK_Noise, {100, 600, 140, 620}, {}),
    };
    size_t blocksBefore = 0, wordsBefore = 0, blocksAfter = 0, wordsAfter = 0;
    EngineImpl::PageCheckCounts(blocksBefore, wordsBefore);
    std::vector<CReaderBlock> blocks;
    EngineImpl::ArrangeLayout(pix, found, 0, {}, blocks);
    EngineImpl::PageCheckCounts(blocksAfter, wordsAfter);
    EXPECT_EQ(1u, blocksAfter - blocksBefore);
    EXPECT_EQ(2u, wordsAfter - wordsBefore);
    const std::vector<CReaderBlock> texts = OfType(blocks, Engine::BT_Text);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(PObj::CRect(100, 100, 1100, 160), texts[0].Rect);
    EXPECT_EQ(PObj::CRect(100, 400, 500, 460), texts[1].Rect);
    // The added block is a found block, read, with its words: it is read like the others.
    ASSERT_EQ(4u, found.size());
    EXPECT_TRUE(found[3].Read);
    EXPECT_EQ(100, found[3].Box.Left);
    EXPECT_EQ(500, found[3].Box.Right);
    ASSERT_EQ(1u, found[3].Text.size());
    EXPECT_EQ(2u, found[3].Text[0].Lines[0].Words.size());
}

// A picture the reader read through gives a word of a blank as large as the picture: no text
// block comes of it, while the words of a caption it read inside the picture come back as one.
TEST_F(LayoutKeepsText, APictureReadThroughGivesNoTextBlockButItsCaptionComesBack)
{
    const EngineTesseract::CBox picture{300, 500, 900, 900};
    struct CCase {
        const char* what;
        std::vector<CWordAt> words;
        std::vector<PObj::CRect> texts;
    } cases[] = {
        {"a blank as large as the picture", {{" ", 300, 500, 900, 900, 95}}, {}},
        {"a caption beside the blank",
         {{" ", 300, 500, 900, 840, 95}, {"Figure", 320, 850, 476, 890, 91}, {"one", 500, 850, 599, 890, 90}},
         {{320, 850, 599, 890}}},
    };
    for (const CCase& c : cases) {
        std::vector<CLayoutBlock> found{
            Found(EngineTesseract::LK_Text, {100, 100, 1100, 160}, {{"Kept", 100, 100, 300, 160, 95}}),
            Found(EngineTesseract::LK_Image, picture, c.words),
        };
        std::vector<CReaderBlock> blocks;
        EngineImpl::ArrangeLayout(pix, found, 0, {}, blocks);
        EXPECT_EQ(1u, OfType(blocks, Engine::BT_Picture).size()) << c.what;
        std::vector<PObj::CRect> added;
        for (const CReaderBlock& text : OfType(blocks, Engine::BT_Text))
            if (text.Rect != PObj::CRect(100, 100, 1100, 160))
                added.push_back(text.Rect);
        EXPECT_EQ(c.texts, added) << c.what;
        EXPECT_EQ(2 + c.texts.size(), found.size()) << c.what;
    }
}

// A paragraph of a single line takes its alignment from the paragraphs near it that share some of
// its width: centred in its column or over the columns under it, set right at their right edge;
// flush left, indented, as wide as the column or far from any other text it stays as read.
TEST(LoneLines, TakeTheirAlignmentFromTheColumnAroundThem)
{
    // A paragraph of lines 40 pixels high, as a found block read.
    auto paragraph = [](const std::vector<EngineTesseract::CBox>& lines, EngineTesseract::TJustification read) {
        CLayoutBlock block;
        block.Read = true;
        block.Box = lines.front();
        block.Text.emplace_back();
        block.Text.back().Justification = read;
        for (const EngineTesseract::CBox& box : lines) {
            block.Box = {std::min(block.Box.Left, box.Left), std::min(block.Box.Top, box.Top),
                         std::max(block.Box.Right, box.Right), std::max(block.Box.Bottom, box.Bottom)};
            EngineTesseract::CWord word;
            word.Confidence = 90;
            word.Symbols.push_back({"w", box, 90});
            block.Text.back().Lines.emplace_back();
            block.Text.back().Lines.back().Words.push_back(word);
        }
        return block;
    };
    using CParagraphs = std::vector<std::vector<EngineTesseract::CBox>>;
    const CParagraphs column{{{100, 300, 1100, 340}, {100, 350, 1100, 390}, {100, 400, 700, 440}}};
    const CParagraphs columns{{{100, 300, 560, 340}, {100, 350, 560, 390}}, {{640, 300, 1100, 340}, {640, 350, 1100, 390}}};
    struct CCase {
        const char* what;
        EngineTesseract::CBox line;
        const CParagraphs& around;
        EngineTesseract::TJustification made;
    } cases[] = {
        {"centred over the column", {420, 200, 780, 240}, column, EngineTesseract::J_Centre},
        {"centred within a line's height", {440, 200, 800, 240}, column, EngineTesseract::J_Centre},
        {"centred over two columns", {350, 200, 850, 240}, columns, EngineTesseract::J_Centre},
        {"centred under the column", {420, 460, 780, 500}, column, EngineTesseract::J_Centre},
        {"set right", {700, 200, 1100, 240}, column, EngineTesseract::J_Right},
        {"set right over the right column", {800, 200, 1098, 240}, columns, EngineTesseract::J_Right},
        {"flush left", {100, 200, 500, 240}, column, EngineTesseract::J_Left},
        {"indented", {180, 200, 700, 240}, column, EngineTesseract::J_Left},
        {"nearly as wide as the column", {120, 200, 1080, 240}, column, EngineTesseract::J_Left},
        {"off centre", {300, 200, 700, 240}, column, EngineTesseract::J_Left},
        {"far above the column", {420, 10, 780, 50}, column, EngineTesseract::J_Left},
    };
    for (const CCase& c : cases) {
        std::vector<CLayoutBlock> found{paragraph({c.line}, EngineTesseract::J_Left)};
        for (const auto& lines : c.around)
            found.push_back(paragraph(lines, EngineTesseract::J_Unknown));
        EngineImpl::AlignLoneLines(found);
        EXPECT_EQ(c.made, found[0].Text[0].Justification) << c.what;
        for (size_t i = 1; i < found.size(); i++)
            EXPECT_EQ(EngineTesseract::J_Unknown, found[i].Text[0].Justification) << c.what;
    }
}

// The box of a picture found with a margin of paper around it is the picture's; a box without such
// a margin, or one whose ink is a speck, stays as found. Paper is white or a light grey; the
// picture has a pale edge.
TEST(PictureBlocks, FitTheirPictureOnPlainPaper)
{
    struct {
        const char* what;
        PObj::CRect found;
        PObj::CRect fitted;
    } cases[] = {
        {"a margin on every side", {180, 250, 720, 680}, {200, 300, 700, 600}},
        {"a margin above only", {200, 262, 700, 600}, {200, 300, 700, 600}},
        {"the picture's own box", {200, 300, 700, 600}, {200, 300, 700, 600}},
        {"inside the picture", {300, 350, 600, 550}, {300, 350, 600, 550}},
        {"mostly paper around the speck", {50, 700, 900, 980}, {50, 700, 900, 980}},
        {"reaching past the page", {150, 250, 1200, 700}, {200, 300, 700, 600}},
    };
    for (const l_uint32 paper : {0xffffff00u, 0xf2f2f200u}) {
        Pix* pix = pixCreate(1000, 1000, 32);
        ASSERT_NE(nullptr, pix);
        pixSetAllArbitrary(pix, paper);
        // The picture: a pale band at its top over darker shades, and a speck far from it.
        Box* picture = boxCreate(200, 300, 500, 300);
        pixSetInRectArbitrary(pix, picture, 0x40608000u);
        boxDestroy(&picture);
        Box* pale = boxCreate(200, 300, 500, 20);
        pixSetInRectArbitrary(pix, pale, 0xd8e0e800u);
        boxDestroy(&pale);
        Box* speck = boxCreate(440, 820, 30, 30);
        pixSetInRectArbitrary(pix, speck, 0x20202000u);
        boxDestroy(&speck);
        for (const auto& c : cases) {
            const PObj::CRect made = EngineImpl::FittedPicture(pix, c.found);
            EXPECT_EQ(c.fitted, made) << c.what << " on paper " << std::hex << paper << ": " << std::dec << made.left << ","
                                      << made.top << "-" << made.right << "," << made.bottom;
        }
        pixDestroy(&pix);
    }
}

}  // namespace
