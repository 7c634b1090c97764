// The look of the text read from a page: each paragraph's size from its letters, its weight from
// its strokes, its face (serif or sans) from its letters' feet and its alignment from its lines'
// edges, kept by the formatted exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "PageGenerator.h"
#include "Prose.h"
#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using ReadingTesting::CLocked;

// The size (points), weight and alignment of the first paragraph of the block.
struct CLook {
    double Points = 0;
    bool Bold = false;
    int Alignment = -1;
    int Family = IFontFormatting::FamilyNotTold;
    std::string Text;
};

// The look of a paragraph by its first character's parameters.
CLook LookOfParagraph(IAbstractTextParagraph* paragraph)
{
    CLook look;
    look.Alignment = paragraph->GetParagraphParams()->GetAlignment();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->GetParams(0, params);
    look.Points = params->GetFontFormatting()->GetSize(3) / 20.0;
    look.Bold = params->GetFontFormatting()->IsBold();
    look.Family = params->GetFontFormatting()->GetFamily();
    look.Text = EngineTesting::Utf8Of(paragraph->GetText());
    return look;
}

// Calls the function with every paragraph read, of every text block of the page.
template <typename F>
void EachParagraph(IBatchPage* page, F&& take)
{
    for (IBlock* block : ReadingTesting::BlocksOf(page, Engine::BS_AllTextBlocks)) {
        DocumentProcessing::CBlockId id;
        id.CreateFromString(block->GetId());
        const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
        IText* text = texts && texts->Size() ? (*texts)[0]->GetAsText() : nullptr;
        for (int p = 0; text && p < text->GetParagraphsCount(); p++)
            take(text->GetParagraph(p));
    }
}

// The look of every paragraph read.
std::vector<CLook> LooksOfPage(IBatchPage* page)
{
    std::vector<CLook> read;
    EachParagraph(page, [&](IAbstractTextParagraph* paragraph) { read.push_back(LookOfParagraph(paragraph)); });
    return read;
}

CLook LookOfBlock(IBatchPage* page, IBlock* block)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
    IText* text = texts && texts->Size() ? (*texts)[0]->GetAsText() : nullptr;
    if (!text || text->GetParagraphsCount() == 0)
        return CLook();
    return LookOfParagraph(text->GetParagraph(0));
}

class ReadingLook : public ReadingTesting::CReadingFixture {
protected:
    // The texts set one under another on a page 2480 pixels wide, read; the look of every paragraph.
    std::vector<CLook> ReadTexts(std::vector<PageGenerator::CText>& texts, int height, const std::string& name)
    {
        PageGenerator::CPage page;
        page.Width = 2480, page.Height = height;
        int top = 150;
        for (PageGenerator::CText& text : texts) {
            text.Left = 150, text.Top = top;
            page.Texts.push_back(text);
            top += PageGenerator::HeightOf(text) + 250;
        }
        PObj::CPtr<IBatchPage> added = AddPage(page, name);
        if (!added)
            return {};
        EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(added));
        CLocked locked(batch, added);
        return LooksOfPage(added);
    }
};

TEST_F(ReadingLook, ParagraphsKeepTheirSizeWeightAndAlignment)
{
    // A 16-point bold heading centred over two columns of 11-point justified paragraphs (its one
    // line centred by the columns' edges), and a 9-point paragraph set flush left under them.
    PageGenerator::CPage page = PageGenerator::HeadedColumnsPage();
    PObj::CPtr<IBatchPage> added = AddPage(page, "look");
    ASSERT_TRUE(added);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(added));
    std::optional<CLocked> locked(std::in_place, batch, added);
    // Each block by the text it starts with.
    struct CWanted {
        std::string Start;
        double Points;
        bool Bold;
        int Alignment;  // -1: any
    } wanted[] = {
        {"Notes from", 16, true, 1},
        {PageGenerator::ProsePassage(5).substr(0, 12), 11, false, 3},
        {PageGenerator::ProsePassage(7).substr(0, 12), 11, false, 3},
        {PageGenerator::ProsePassage(12).substr(0, 12), 9, false, 0},
    };
    std::vector<CLook> looks;
    PObj::CRect heading;
    for (IBlock* block : ReadingTesting::BlocksOf(added, Engine::BS_AllTextBlocks))
        if (block->GetType() == Engine::BT_Text) {
            looks.push_back(LookOfBlock(added, block));
            if (looks.back().Text.rfind("Notes from", 0) == 0)
                heading = ReadingTesting::BoundsOfBlock(block);
        }
    for (const CWanted& w : wanted) {
        SCOPED_TRACE(w.Start);
        const CLook* found = nullptr;
        for (const CLook& look : looks)
            if (!found && look.Text.rfind(w.Start, 0) == 0)
                found = &look;
        ASSERT_NE(nullptr, found);
        EXPECT_NEAR(w.Points, found->Points, 1.0);
        EXPECT_EQ(w.Bold, found->Bold);
        if (w.Alignment >= 0) {
            EXPECT_EQ(w.Alignment, found->Alignment);
        }
    }

    // The formatted exports write them: DOCX sizes in half points, bold, justification and the
    // centred heading.
    batch->GetOptions()->ExportOptions()->RTFExportOptions()->SetPageFormat(0);
    CBatchPagesArray pages;
    pages.Add(added);
    const std::string docx = root + "/look.docx";
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_DOCX, Engine::FEM_SingleFile, pages,
                                               ReadingTesting::WideOf(docx), nullptr, nullptr));
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", docx, "word/document.xml"}, root + "/document.xml"));
    const std::string document = EngineTesting::FileBytes(root + "/document.xml");
    EXPECT_NE(std::string::npos, document.find("<w:b/>")) << document.substr(0, 2000);
    EXPECT_NE(std::string::npos, document.find("w:jc w:val=\"both\""));
    EXPECT_NE(std::string::npos, document.find("<w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/>"));
    bool heading16 = false, body11 = false;
    for (const char* size : {"<w:sz w:val=\"31\"/>", "<w:sz w:val=\"32\"/>", "<w:sz w:val=\"33\"/>"})
        heading16 = heading16 || document.find(size) != std::string::npos;
    for (const char* size : {"<w:sz w:val=\"21\"/>", "<w:sz w:val=\"22\"/>", "<w:sz w:val=\"23\"/>"})
        body11 = body11 || document.find(size) != std::string::npos;
    EXPECT_TRUE(heading16) << document.substr(0, 3000);
    EXPECT_TRUE(body11);

    // A block drawn over the heading alone reads it centred still, by the columns around it.
    locked.reset();
    ASSERT_FALSE(heading.IsRectEmpty());
    ASSERT_EQ(0u, batch->GetProcessor()->DeleteLayout(pages, nullptr, nullptr));
    {
        CLocked drawing(batch, added);
        EngineTesting::AddBlock(added->GetLayout()->GetBlock(), Engine::BT_Text, heading);
    }
    RecognizePage(added);
    CLocked read(batch, added);
    const std::vector<IBlock*> blocks = ReadingTesting::BlocksOf(added, Engine::BS_AllTextBlocks);
    ASSERT_EQ(1u, blocks.size());
    const CLook drawn = LookOfBlock(added, blocks[0]);
    EXPECT_EQ(0u, drawn.Text.rfind("Notes from", 0)) << drawn.Text;
    EXPECT_EQ(1, drawn.Alignment);
}

// Lines of short letters take their size from the x-height: the size they were set at, within the
// half point a pixel more or less makes, though the reader takes some small letters for capitals.
TEST_F(ReadingLook, LinesOfShortLettersKeepTheirSize)
{
    struct CLine {
        double Points;
        std::string Text;
    } lines[] = {
        {11, "we swam across a narrow river on warm summer evenings"},
        {12, "once more our canoe was carried over rocks"},
        {16, "an eager swan came near us"},
    };
    std::vector<PageGenerator::CText> texts;
    for (const CLine& line : lines) {
        PageGenerator::CText text;
        text.Text = line.Text;
        text.Points = line.Points;
        texts.push_back(text);
    }
    const std::vector<CLook> read = ReadTexts(texts, 1400, "short");
    for (const CLine& line : lines) {
        SCOPED_TRACE(line.Text);
        // Found by its last words (a lone letter may be read as a capital).
        const std::string end = line.Text.substr(line.Text.rfind(' ', line.Text.rfind(' ') - 1) + 1);
        const CLook* found = nullptr;
        for (const CLook& look : read)
            if (!found && look.Text.find(end) != std::string::npos)
                found = &look;
        ASSERT_NE(nullptr, found) << (read.empty() ? "nothing read" : read[0].Text);
        EXPECT_NEAR(line.Points, found->Points, 0.5) << found->Text;
    }
}

// The kind of face of each paragraph: serif where the letters stand on feet, sans where their
// stems end plain, monospaced where they keep a pitch, in regular and bold type and at a small and
// an ordinary size.
TEST_F(ReadingLook, ParagraphsKeepWhetherTheirFaceIsSerifSansOrMonospaced)
{
    const struct {
        const char* font;
        double points;
        int family;
    } cases[] = {
        {"DejaVu Serif", 11, IFontFormatting::FamilySerif},
        {"DejaVu Sans", 11, IFontFormatting::FamilySans},
        {"DejaVu Serif Bold", 14, IFontFormatting::FamilySerif},
        {"DejaVu Sans Bold", 14, IFontFormatting::FamilySans},
        {"DejaVu Serif", 9, IFontFormatting::FamilySerif},
        {"DejaVu Sans", 9, IFontFormatting::FamilySans},
        {"DejaVu Sans Mono", 11, IFontFormatting::FamilyMonospace},
        {"DejaVu Sans Mono Bold", 14, IFontFormatting::FamilyMonospace},
    };
    std::vector<PageGenerator::CText> texts;
    for (size_t i = 0; i < std::size(cases); i++) {
        PageGenerator::CText text;
        text.Width = 2100;
        text.Text = PageGenerator::SampleWords(static_cast<unsigned>(40 + i), 24);
        text.Font = cases[i].font;
        text.Points = cases[i].points;
        texts.push_back(text);
    }
    const std::vector<CLook> read = ReadTexts(texts, 3000, "faces");
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].font + std::string(" ") + std::to_string(cases[i].points));
        // Found by its second to fifth words (the first may be read with a letter wrong).
        const std::vector<std::string> words = PageGenerator::WordsOf(texts[i].Text);
        const std::string key = words[1] + " " + words[2] + " " + words[3] + " " + words[4];
        const CLook* found = nullptr;
        for (const CLook& look : read)
            if (!found && look.Text.find(key) != std::string::npos)
                found = &look;
        ASSERT_NE(nullptr, found) << (read.empty() ? "nothing read" : read[0].Text);
        EXPECT_EQ(cases[i].family, found->Family) << found->Text;
    }
}

// A page set in one proportional face: every paragraph read shows in a face of that kind, also the
// short ones (a heading, a label of one or two words) whose few letters cannot tell it themselves,
// and none in a monospaced face (the editor's default, which the page does not use).
TEST_F(ReadingLook, ShortParagraphsTakeTheFaceOfTheirPage)
{
    for (const auto& [font, family] : {std::pair{"DejaVu Serif", static_cast<int>(IFontFormatting::FamilySerif)},
                                        std::pair{"DejaVu Sans", static_cast<int>(IFontFormatting::FamilySans)}}) {
        SCOPED_TRACE(font);
        std::vector<PageGenerator::CText> texts;
        for (const auto& [words, points] : {std::pair{"Harbour Survey", 16.0}, std::pair{"Notes", 11.0},
                                            std::pair{"", 11.0}, std::pair{"Total 42", 11.0}, std::pair{"", 11.0}}) {
            PageGenerator::CText text;
            text.Width = 2100;
            text.Text = *words ? std::string(words) : PageGenerator::SampleWords(static_cast<unsigned>(70 + texts.size()), 30);
            text.Font = font;
            text.Points = points;
            texts.push_back(text);
        }
        const std::vector<CLook> read = ReadTexts(texts, 2200, "page-face");
        ASSERT_GE(read.size(), texts.size());
        for (const CLook& look : read)
            EXPECT_EQ(family, look.Family) << look.Text;
    }
}

}  // namespace

namespace {

class ReadingParagraphSpace : public ReadingTesting::CReadingFixture {};

// The space above each paragraph of the blocks of the page, by the text it starts with.
std::vector<std::pair<std::string, int>> SpacesOf(IBatchPage* page)
{
    std::vector<std::pair<std::string, int>> spaces;
    EachParagraph(page, [&](IAbstractTextParagraph* paragraph) {
        spaces.emplace_back(EngineTesting::Utf8Of(paragraph->GetText()), paragraph->GetParagraphParams()->GetSpaceBefore());
    });
    return spaces;
}

// The blank the page leaves between two paragraphs of a column (70 pixels at 300 dpi beyond the
// lines' own pitch, 336 twips): the formatted export writes it above the second paragraph, and
// where the two paragraphs are one block (the user drew one block over the column) recognition
// measures it and keeps it with the second, as it keeps a blank line inside a passage; a paragraph
// with no blank above it gets no space.
TEST_F(ReadingParagraphSpace, TheSpaceBetweenParagraphsIsMeasuredAndExported)
{
    PageGenerator::CPage page = PageGenerator::HeadedColumnsPage();
    PObj::CPtr<IBatchPage> added = AddPage(page, "spaced");
    ASSERT_TRUE(added);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(added));
    const int blank = 70 * 1440 / 300;
    const std::string first = PageGenerator::ProsePassage(5).substr(0, 14), second = PageGenerator::ProsePassage(6).substr(0, 14);

    // The formatted export of the page as read.
    batch->GetOptions()->ExportOptions()->RTFExportOptions()->SetPageFormat(Engine::RPF_Formatted);
    CBatchPagesArray pages;
    pages.Add(added);
    const std::string docx = root + "/spaced.docx";
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_DOCX, Engine::FEM_SingleFile, pages,
                                               ReadingTesting::WideOf(docx), nullptr, nullptr));
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", docx, "word/document.xml"}, root + "/document.xml"));
    const std::string document = EngineTesting::FileBytes(root + "/document.xml");
    for (const std::string& s : {second, PageGenerator::ProsePassage(8).substr(0, 14)}) {
        SCOPED_TRACE(s);
        const size_t at = document.find(s.substr(0, 8));
        ASSERT_NE(std::string::npos, at) << document.substr(0, 3000);
        // The paragraph it starts in: the last "<w:p>" or "<w:p " before it.
        size_t opened = std::string::npos;
        for (const char* tag : {"<w:p>", "<w:p "})
            if (const size_t found = document.rfind(tag, at); found != std::string::npos)
                opened = opened == std::string::npos ? found : std::max(opened, found);
        ASSERT_NE(std::string::npos, opened);
        const std::string head = document.substr(opened, at - opened);
        const size_t before = head.find("w:before=\"");
        ASSERT_NE(std::string::npos, before) << head;
        EXPECT_NEAR(blank, std::atoi(head.c_str() + before + 10), blank * 0.35) << head;
    }

    // One block drawn over the left column's two paragraphs, read again.
    PObj::CRect column;
    {
        CLocked locked(batch, added);
        for (IBlock* block : ReadingTesting::BlocksOf(added, Engine::BS_AllTextBlocks)) {
            const std::string text = ReadingTesting::TextOfBlock(added, block);
            if (text.rfind(first, 0) == 0 || text.rfind(second, 0) == 0) {
                const PObj::CRect bounds = ReadingTesting::BoundsOfBlock(block);
                column = column.IsRectEmpty() ? bounds
                                              : PObj::CRect(std::min(column.left, bounds.left), std::min(column.top, bounds.top),
                                                            std::max(column.right, bounds.right), std::max(column.bottom, bounds.bottom));
            }
        }
    }
    ASSERT_FALSE(column.IsRectEmpty());
    ASSERT_EQ(0u, batch->GetProcessor()->DeleteLayout(pages, nullptr, nullptr));
    {
        CLocked locked(batch, added);
        EngineTesting::AddBlock(added->GetLayout()->GetBlock(), Engine::BT_Text, column);
    }
    RecognizePage(added);
    CLocked locked(batch, added);
    const std::vector<std::pair<std::string, int>> spaces = SpacesOf(added);
    ASSERT_GE(spaces.size(), 2u);
    EXPECT_EQ(0u, spaces[0].first.rfind(first, 0)) << spaces[0].first.substr(0, 30);
    // A passage's own blank line (an empty line of 11 points, about 260 twips) parts two of its
    // paragraphs too.
    std::vector<std::string> afterBlankLine;
    for (size_t passage : {5, 6}) {
        const std::string& text = PageGenerator::ProsePassage(passage);
        for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2))
            afterBlankLine.push_back(text.substr(at + 2, 14));
    }
    bool found = false;
    for (const auto& [text, space] : spaces) {
        const std::string& paragraph = text;  // a lambda captures no structured binding in clang 14
        const bool blankLine = std::any_of(afterBlankLine.begin(), afterBlankLine.end(),
                                           [&](const std::string& start) { return paragraph.rfind(start, 0) == 0; });
        if (text.rfind(second, 0) == 0) {
            found = true;
            EXPECT_NEAR(blank, space, blank * 0.35);
        } else if (blankLine) {
            EXPECT_NEAR(260, space, 100) << text.substr(0, 30);
        } else {
            EXPECT_EQ(0, space) << "a paragraph with no blank above it: " << text.substr(0, 30);
        }
    }
    EXPECT_TRUE(found) << "no paragraph starts with " << second;
}

}  // namespace
