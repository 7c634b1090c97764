// End to end: pages of prose read with Tesseract and exported as PDF with the page image and its
// text layer. pdftotext finds the recognised words in the same order in its own reading order and
// in the document's order, and places each word on the box where it was recognised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "ExportFixture.h"
#include "Prose.h"
#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using EngineTesting::FileBytes;
using EngineTesting::RunTool;

// A word and its box, in points from the page's top left corner.
struct CWordBox {
    std::string Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The recognised words of the page's text blocks in the document's order, each with the union of
// its characters' boxes.
std::vector<CWordBox> RecognisedWords(IBatchPage* page, double pointsPerPixel)
{
    std::vector<CWordBox> words;
    for (IBlock* block : ReadingTesting::BlocksOf(page, 0x02 | 0x80)) {
        DocumentProcessing::CBlockId id;
        id.CreateFromString(block->GetId());
        const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
        for (int t = 0; texts && t < texts->Size(); t++) {
            IText* text = (*texts)[t]->GetAsText();
            for (int p = 0; text && p < text->GetParagraphsCount(); p++) {
                IAbstractTextParagraph* paragraph = text->GetParagraph(p);
                bool open = false;
                for (int c = 0; c < paragraph->GetLength(); c++) {
                    const wchar_t ch = paragraph->GetChar(c);
                    if (ch <= L' ' || ch == 0xA0 || ch == 0x2028 || ch == 0x2029) {
                        open = false;
                        continue;
                    }
                    PObj::CPtr<IRecognizedCharParams> recognised = paragraph->GetRecognizedParams(c);
                    const PObj::CRect box = recognised ? recognised->GetRect() : PObj::CRect(0, 0, 0, 0);
                    if (!open) {
                        words.push_back({"", box.left * pointsPerPixel, box.top * pointsPerPixel,
                                         box.right * pointsPerPixel, box.bottom * pointsPerPixel});
                        open = true;
                    }
                    CWordBox& word = words.back();
                    const wchar_t one[2] = {ch, 0};
                    word.Text += EngineTesting::Utf8Of(PObj::CUnicodeString(one));
                    word.Left = std::min(word.Left, box.left * pointsPerPixel);
                    word.Top = std::min(word.Top, box.top * pointsPerPixel);
                    word.Right = std::max(word.Right, box.right * pointsPerPixel);
                    word.Bottom = std::max(word.Bottom, box.bottom * pointsPerPixel);
                }
            }
        }
    }
    return words;
}

std::string Unescaped(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::string(from).size(), to);
    return text;
}

// The words of pdftotext's box listing, in its reading order.
std::vector<CWordBox> BoxListing(const std::string& html)
{
    std::vector<CWordBox> words;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({Unescaped(m[5]), std::atof(m[1].str().c_str()), std::atof(m[2].str().c_str()),
                         std::atof(m[3].str().c_str()), std::atof(m[4].str().c_str())});
    }
    return words;
}

std::vector<std::string> TextsOf(const std::vector<CWordBox>& words)
{
    std::vector<std::string> texts;
    for (const CWordBox& word : words)
        texts.push_back(word.Text);
    return texts;
}

// The pairs (a, b) of indexes of a longest common subsequence of the two word lists.
std::vector<std::pair<size_t, size_t>> Matched(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::vector<int>> length(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            length[i][j] = a[i] == b[j] ? length[i + 1][j + 1] + 1 : std::max(length[i + 1][j], length[i][j + 1]);
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] == b[j]) {
            pairs.emplace_back(i++, j++);
        } else if (length[i + 1][j] >= length[i][j + 1]) {
            i++;
        } else {
            j++;
        }
    }
    return pairs;
}

class ReadingPdfLayer : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingPdfLayer, PdftotextReadsTheRecognisedWordsInOrderAndOnTheirBoxes)
{
    // The table's pages, and two columns of passages the table does not set. On two columns whose
    // paragraph gaps come near each other pdftotext's own layout analysis reads the page band by
    // band whatever the document holds (a text layer that lies on the words cannot change that):
    // there its raw order, the document's, must be the reading order, and its geometric output
    // must hold every word.
    struct CCase {
        std::string Name;
        Pix* Image = nullptr;
        int Resolution = PageGenerator::Dpi;
        bool GeometricOrder = true;
    };
    std::vector<CCase> cases;
    std::vector<PageGenerator::CProsePage> table = PageGenerator::ProsePageTable(
        {PageGenerator::PK_Plain, PageGenerator::PK_TwoColumns, PageGenerator::PK_Headings}, 1);
    for (PageGenerator::CProsePage& page : table)
        cases.push_back({page.Name, PageGenerator::RenderProsePage(page), page.Resolution,
                         page.Kind != PageGenerator::PK_TwoColumns});
    PageGenerator::CPage columns;
    columns.Width = 2480;
    columns.Height = 3508;
    for (int c = 0; c < 2; c++) {
        PageGenerator::CText column;
        column.Left = 200 + c * 1100;
        column.Top = 200;
        column.Width = 980;
        column.Font = "DejaVu Sans";
        column.Points = 10;
        const size_t first = PageGenerator::ProsePassages().size() - 1 - 3 * static_cast<size_t>(c);
        column.Text = PageGenerator::ProsePassage(first) + "\n\n" + PageGenerator::ProsePassage(first - 1) +
                      (c == 0 ? "\n\n" + PageGenerator::ProsePassage(first - 2) : std::string());
        columns.Texts.push_back(column);
    }
    cases.push_back({"two columns, other passages", PageGenerator::Render(columns), PageGenerator::Dpi, false});
    for (CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(nullptr, c.Image);
        PObj::CPtr<IBatchPage> page = AddImage(c.Image, "page");
        pixDestroy(&c.Image);
        ASSERT_TRUE(page);
        CBatchPagesArray pages;
        pages.Add(page);
        ASSERT_EQ(0u, Recognize(pages) & 3u);
        batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
        std::vector<CWordBox> recognised;
        {
            ReadingTesting::CLocked locked(batch, page);
            recognised = RecognisedWords(page, 72.0 / c.Resolution);
        }
        ASSERT_GT(recognised.size(), 100u);

        batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetMode(Engine::PEM_TextUnderImage);
        const std::string pdf = root + "/page.pdf";
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages,
                                                   ReadingTesting::WideOf(pdf), nullptr, nullptr));
        ASSERT_EQ(0, RunTool({"pdftotext", pdf, root + "/geometric.txt"}));
        ASSERT_EQ(0, RunTool({"pdftotext", "-raw", pdf, root + "/raw.txt"}));
        ASSERT_EQ(0, RunTool({"pdftotext", "-bbox", pdf, root + "/boxes.html"}));
        const std::vector<std::string> read = TextsOf(recognised);
        const std::vector<std::string> geometric = PageGenerator::WordsOf(FileBytes(root + "/geometric.txt"));
        const std::vector<std::string> raw = PageGenerator::WordsOf(FileBytes(root + "/raw.txt"));
        const double geometricShare = PageGenerator::WordAccuracy(read, geometric);
        const double rawShare = PageGenerator::WordAccuracy(read, raw);
        EXPECT_GE(rawShare, 0.99) << FileBytes(root + "/raw.txt");
        EXPECT_LE(geometric.size(), read.size() + read.size() / 100);
        if (c.GeometricOrder) {
            EXPECT_GE(geometricShare, 0.99) << FileBytes(root + "/geometric.txt");
            EXPECT_NEAR(geometricShare, rawShare, 0.01);
        } else {
            // Every word is there.
            std::vector<std::string> sortedRead = read, sortedGeometric = geometric;
            std::sort(sortedRead.begin(), sortedRead.end());
            std::sort(sortedGeometric.begin(), sortedGeometric.end());
            EXPECT_GE(PageGenerator::WordAccuracy(sortedRead, sortedGeometric), 0.99);
        }

        // Each word of the listing lies on its recognised box: across it to a point, and up and
        // down within a third of its own height (the listing gives every word of a line the
        // line's height) with the recognised box's middle inside.
        std::vector<CWordBox> listed = BoxListing(FileBytes(root + "/boxes.html"));
        // Each word with its namesake at the same place: both lists by word, then line, then left.
        std::vector<CWordBox> want = recognised;
        for (std::vector<CWordBox>* list : {&want, &listed})
            std::sort(list->begin(), list->end(), [](const CWordBox& a, const CWordBox& b) {
                const long lineA = std::lround((a.Top + a.Bottom) / 24), lineB = std::lround((b.Top + b.Bottom) / 24);
                return std::tie(a.Text, lineA, a.Left) < std::tie(b.Text, lineB, b.Left);
            });
        const auto pairs = Matched(TextsOf(want), TextsOf(listed));
        EXPECT_GE(pairs.size(), read.size() * 99 / 100);
        size_t placed = 0;
        std::string misplaced;
        for (const auto& [r, l] : pairs) {
            const CWordBox& wanted = want[r];
            const CWordBox& got = listed[l];
            const double slack = (got.Bottom - got.Top) / 3;
            const double middle = (wanted.Top + wanted.Bottom) / 2;
            const bool inside = got.Left >= wanted.Left - 1 && got.Right <= wanted.Right + 1 &&
                                std::abs(got.Left - wanted.Left) <= 1 && std::abs(got.Right - wanted.Right) <= 1 &&
                                got.Top >= wanted.Top - slack && got.Bottom <= wanted.Bottom + slack &&
                                middle >= got.Top && middle <= got.Bottom;
            if (inside)
                placed++;
            else if (misplaced.size() < 2000)
                misplaced += wanted.Text + " [" + std::to_string(wanted.Left) + " " + std::to_string(wanted.Top) + " " +
                             std::to_string(wanted.Right) + " " + std::to_string(wanted.Bottom) + "] listed [" +
                             std::to_string(got.Left) + " " + std::to_string(got.Top) + " " +
                             std::to_string(got.Right) + " " + std::to_string(got.Bottom) + "]\n";
        }
        EXPECT_GE(placed, pairs.size() * 99 / 100) << misplaced;
        batch->GetPages()->DeletePages(pages);
    }
}

}  // namespace
