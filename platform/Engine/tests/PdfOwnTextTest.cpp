// PDF files whose pages have text of their own (made by LibreOffice) added, read and exported:
// such a page keeps its text and its content, byte for byte in poppler's reading, with its fonts;
// a scanned page of the same file is read; the standard error says once per file which pages kept
// their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/AddImages.h"
#include "ExportFixture.h"
#include "Prose.h"
#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using EngineTesting::FileBytes;
using EngineTesting::RunTool;

TEST(KeptPagesText, NamesThePagesOnceInOneLine)
{
    const struct {
        std::vector<int> Pages;
        const char* Text;
    } cases[] = {
        {{2}, "page 2 has text of its own; kept"},
        {{1, 3}, "pages 1 and 3 have text of their own; kept"},
        {{1, 2, 5}, "pages 1, 2 and 5 have text of their own; kept"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Text, EngineImpl::KeptPagesText(c.Pages));
}

class PdfOwnText : public ReadingTesting::CReadingFixture {
protected:
    // Converts the files to PDF in one LibreOffice run with a profile and home of its own.
    void ConvertToPdf(const std::vector<std::string>& files)
    {
        std::vector<std::string> command = {"env",      "HOME=" + root + "/home", "soffice", "--headless",
                                            "--norestore", "--nologo", "-env:UserInstallation=file://" + root + "/profile",
                                            "--convert-to", "pdf",     "--outdir", root};
        command.insert(command.end(), files.begin(), files.end());
        ASSERT_EQ(0, RunTool(command, root + "/soffice.log")) << FileBytes(root + "/soffice.log");
    }
    std::string Text(const std::string& pdf, int page = 0)
    {
        std::vector<std::string> command = {"pdftotext", "-enc", "UTF-8"};
        if (page > 0)
            command.insert(command.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
        command.insert(command.end(), {pdf, root + "/text.txt"});
        EXPECT_EQ(0, RunTool(command)) << pdf;
        return FileBytes(root + "/text.txt");
    }
    // The font names pdffonts lists, sorted, and whether every one is embedded.
    std::vector<std::string> Fonts(const std::string& pdf, bool& allEmbedded)
    {
        EXPECT_EQ(0, RunTool({"pdffonts", pdf}, root + "/fonts.txt"));
        const std::string listing = FileBytes(root + "/fonts.txt");
        std::vector<std::string> names;
        allEmbedded = true;
        const size_t column = listing.find("emb");
        size_t line = listing.find('\n', listing.find('\n') + 1);
        while (line != std::string::npos && line + 1 < listing.size()) {
            const size_t end = listing.find('\n', line + 1);
            const std::string row = listing.substr(line + 1, end - line - 1);
            names.push_back(row.substr(0, row.find(' ')));
            allEmbedded = allEmbedded && row.size() > column + 3 && row.compare(column, 3, "yes") == 0;
            line = end;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void AddPdf(const std::string& pdf, std::string& told, CBatchPagesArray& added)
    {
        testing::internal::CaptureStderr();
        PObj::CArray<PObj::CUnicodeString> paths;
        paths.Add(ReadingTesting::WideOf(pdf));
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        told = testing::internal::GetCapturedStderr();
    }
    std::string Export(Engine::TBatchExportFormat format, const CBatchPagesArray& pages, const std::string& name)
    {
        const std::string path = root + "/" + name;
        EXPECT_EQ(0u, batch->GetExporter()->Export(format, Engine::FEM_SingleFile, pages, ReadingTesting::WideOf(path),
                                                   nullptr, nullptr));
        return path;
    }
};

TEST_F(PdfOwnText, APageWithTextKeepsItAndItsContentAndAScannedPageIsRead)
{
    batch->GetOptions()->ExportOptions()->TextExportOptions()->SetEncoding(65001);
    // A letter of two paragraphs typed in a word processor, and a page of prose as a scan.
    {
        std::ofstream letter(root + "/letter.txt");
        letter << PageGenerator::ProsePassage(3) << "\n\n" << PageGenerator::ProsePassage(4) << "\n";
    }
    std::vector<PageGenerator::CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain}, 1);
    Pix* scan = PageGenerator::RenderProsePage(table[0]);
    ASSERT_NE(nullptr, scan);
    ASSERT_TRUE(PageGenerator::WritePng(scan, root + "/scan.png"));
    pixDestroy(&scan);
    ConvertToPdf({root + "/letter.txt", root + "/scan.png"});
    const std::string letter = root + "/letter.pdf", mixed = root + "/mixed.pdf";
    ASSERT_EQ(0, RunTool({"qpdf", "--empty", "--pages", letter, root + "/scan.pdf", "--", mixed}));
    const std::string original = Text(letter);
    ASSERT_GT(PageGenerator::WordsOf(original).size(), 60u) << original;
    bool embedded = false;
    const std::vector<std::string> fonts = Fonts(letter, embedded);
    ASSERT_FALSE(fonts.empty());

    // The text PDF alone: its one page keeps its text.
    std::string told;
    CBatchPagesArray pages;
    AddPdf(letter, told, pages);
    ASSERT_EQ(1, pages.Size());
    EXPECT_EQ(letter + ": page 1 has text of its own; kept\n", told);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));
    EXPECT_EQ(PageGenerator::WordsOf(original), PageGenerator::WordsOf(FileBytes(Export(Engine::BEF_TXT, pages, "letter-out.txt"))));
    for (const Engine::TBatchExportFormat format : {Engine::BEF_PDF, Engine::BEF_PDFA}) {
        SCOPED_TRACE(format == Engine::BEF_PDF ? "PDF" : "PDF/A");
        const std::string pdf = Export(format, pages, "letter-out.pdf");
        EXPECT_EQ(original, Text(pdf));
        bool ours = false;
        EXPECT_EQ(fonts, Fonts(pdf, ours));
        EXPECT_EQ(embedded, ours);
        EXPECT_LE(FileBytes(pdf).size(), 2 * FileBytes(letter).size());
    }
    // Saved as a page image, it is its image.
    {
        const std::string saved = root + "/saved.pdf";
        ASSERT_EQ(0u, batch->GetExporter()->SaveImages(Engine::SISF_Pdf, pages, ReadingTesting::WideOf(saved), 0, nullptr));
        ASSERT_EQ(0, RunTool({"pdfimages", "-list", saved}, root + "/images.txt"));
        EXPECT_NE(std::string::npos, FileBytes(root + "/images.txt").find(" image ")) << FileBytes(root + "/images.txt");
    }
    // Once its image changes (turned upside down here), the page is a page image like any other:
    // the export shows that image, no longer the content it came with.
    {
        PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
        PObj::CPtr<IBatchOperation> turn = batch->GetProcessor()->CreateImageOperation(Engine::IO_RotateUpsideDown, nullptr);
        Run(turn, pages, *callbacks);
        const std::string pdf = Export(Engine::BEF_PDF, pages, "turned-out.pdf");
        ASSERT_EQ(0, RunTool({"pdfimages", "-list", pdf}, root + "/images.txt"));
        EXPECT_NE(std::string::npos, FileBytes(root + "/images.txt").find(" image ")) << FileBytes(root + "/images.txt");
        bool all = false;
        EXPECT_NE(fonts, Fonts(pdf, all));
    }
    batch->GetPages()->DeletePages(pages);

    // The text page and the scanned page in one file: the first kept, the second read.
    pages.DeleteAll();
    AddPdf(mixed, told, pages);
    ASSERT_EQ(2, pages.Size());
    EXPECT_EQ(mixed + ": page 1 has text of its own; kept\n", told);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));
    batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetOutline(1);
    const std::string pdf = Export(Engine::BEF_PDF, pages, "mixed-out.pdf");
    EXPECT_EQ(original, Text(pdf, 1));
    // The outline's entries lead to both pages, the kept one too.
    ASSERT_EQ(0, RunTool({"qpdf", "--json=2", "--json-key=outlines", pdf}, root + "/outlines.json"));
    const std::string outlines = FileBytes(root + "/outlines.json");
    EXPECT_NE(std::string::npos, outlines.find("\"destpageposfrom1\": 1")) << outlines;
    EXPECT_NE(std::string::npos, outlines.find("\"destpageposfrom1\": 2")) << outlines;
    const std::vector<std::string> expected = PageGenerator::ProseWords(table[0]);
    EXPECT_GE(PageGenerator::WordAccuracy(expected, PageGenerator::WordsOf(Text(pdf, 2))), 0.95) << Text(pdf, 2);
    CBatchPagesArray second;
    second.Add(pages[1]);
    EXPECT_GE(PageGenerator::WordAccuracy(expected, PageGenerator::WordsOf(FileBytes(Export(Engine::BEF_TXT, second, "scan.txt")))),
              0.95);
}

}  // namespace
