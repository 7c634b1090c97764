// Pages of prose read with Tesseract and exported as TXT and as PDF with the page image and its
// hidden text layer: every reader of the PDF splits the words exactly as the TXT export writes
// them (neither joined nor split), and every font the document uses is embedded.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using EngineTesting::FileBytes;
using EngineTesting::RunTool;

// The words of the text as a reader gives them: what lies between blanks and line ends.
std::vector<std::string> BlankSeparated(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i <= text.size(); i++) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c <= ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(c));
        }
    }
    // A byte-order mark is no word's part.
    if (!words.empty() && words.front().rfind("\xEF\xBB\xBF", 0) == 0)
        words.front().erase(0, 3);
    return words;
}

// The first words where the two lists part, for the failure message.
std::string FirstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got)
{
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        i++;
    std::ostringstream out;
    out << "at word " << i << " of " << want.size() << "/" << got.size() << ": want [";
    for (size_t j = i; j < want.size() && j < i + 6; j++)
        out << want[j] << " ";
    out << "] got [";
    for (size_t j = i; j < got.size() && j < i + 6; j++)
        out << got[j] << " ";
    out << "]";
    return out.str();
}

// The lines of pdffonts' table (after its two heading lines) whose "emb" column is not "yes".
std::vector<std::string> FontsNotEmbedded(const std::string& listing)
{
    std::vector<std::string> lines, bad;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const size_t column = lines.empty() ? std::string::npos : lines.front().find("emb");
    for (size_t i = 2; i < lines.size() && column != std::string::npos; i++)
        if (lines[i].size() < column + 3 || lines[i].compare(column, 3, "yes") != 0)
            bad.push_back(lines[i]);
    return bad;
}

class ReadingTextLayer : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingTextLayer, EveryReaderSplitsTheLayerIntoTheTextExportsWordsWithItsFontEmbedded)
{
    // Clean and spoiled pages, in one column and in two.
    std::vector<PageGenerator::CProsePage> table = PageGenerator::ProsePageTable(
        {PageGenerator::PK_Plain, PageGenerator::PK_TwoColumns, PageGenerator::PK_Headings, PageGenerator::PK_Noise,
         PageGenerator::PK_Jpeg40, PageGenerator::PK_Dpi200},
        1);
    CBatchPagesArray all;
    for (PageGenerator::CProsePage& prose : table) {
        Pix* image = PageGenerator::RenderProsePage(prose);
        ASSERT_NE(nullptr, image) << prose.Name;
        PObj::CPtr<IBatchPage> page = AddImage(image, "page" + std::to_string(all.Size()));
        pixDestroy(&image);
        ASSERT_TRUE(page);
        all.Add(page);
    }
    ASSERT_EQ(0u, Recognize(all) & 3u);
    batch->GetProcessor()->SynthesizeDocument(all, nullptr);
    batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetMode(Engine::PEM_TextUnderImage);
    batch->GetOptions()->ExportOptions()->PDFAExportOptions()->SetMode(Engine::PEM_TextUnderImage);
    batch->GetOptions()->ExportOptions()->TextExportOptions()->SetEncoding(65001);
    for (int p = 0; p < all.Size(); p++) {
        SCOPED_TRACE(table[static_cast<size_t>(p)].Name);
        CBatchPagesArray pages;
        pages.Add(all[p]);
        const std::string txt = root + "/page.txt";
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, pages,
                                                   ReadingTesting::WideOf(txt), nullptr, nullptr));
        const std::vector<std::string> want = BlankSeparated(FileBytes(txt));
        ASSERT_GT(want.size(), 100u);
        for (const Engine::TBatchExportFormat format : {Engine::BEF_PDF, Engine::BEF_PDFA}) {
            SCOPED_TRACE(format == Engine::BEF_PDF ? "PDF" : "PDF/A");
            const std::string pdf = root + "/page.pdf";
            ASSERT_EQ(0u, batch->GetExporter()->Export(format, Engine::FEM_SingleFile, pages,
                                                       ReadingTesting::WideOf(pdf), nullptr, nullptr));
            ASSERT_EQ(0, RunTool({"pdftotext", "-raw", "-enc", "UTF-8", pdf, root + "/raw.txt"}));
            ASSERT_EQ(0, RunTool({"pdftotext", "-enc", "UTF-8", pdf, root + "/geometric.txt"}));
            // The document's order is the export's: word for word.
            const std::vector<std::string> raw = BlankSeparated(FileBytes(root + "/raw.txt"));
            EXPECT_EQ(want, raw) << FirstDifference(want, raw);
            // Its own layout analysis may read the columns in another order, but not other words.
            std::vector<std::string> geometric = BlankSeparated(FileBytes(root + "/geometric.txt"));
            std::vector<std::string> sortedWant = want;
            std::sort(sortedWant.begin(), sortedWant.end());
            std::sort(geometric.begin(), geometric.end());
            EXPECT_EQ(sortedWant, geometric) << FirstDifference(sortedWant, geometric);

            ASSERT_EQ(0, RunTool({"pdffonts", pdf}, root + "/fonts.txt"));
            const std::string fonts = FileBytes(root + "/fonts.txt");
            EXPECT_NE(std::string::npos, fonts.find("DejaVu")) << fonts;
            EXPECT_TRUE(FontsNotEmbedded(fonts).empty()) << fonts;
        }
    }
}

}  // namespace
