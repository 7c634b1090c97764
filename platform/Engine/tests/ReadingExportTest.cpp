// End to end: a generated page read by the page-image reader and exported as DOCX, PDF and EPUB;
// outside readers (LibreOffice, pdftotext, unzip) find the page's words in each file.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

using EngineTesting::FileBytes;
using EngineTesting::RunTool;
using EngineTesting::SplitWords;

class ReadingExport : public ReadingTesting::CReadingFixture {};

// The share of the expected words (counted with repeats) that the text holds.
double ShareOfWords(const std::vector<std::string>& expected, const std::string& text)
{
    // Each word found in the text can be used up only once, so repeats must be there as often as
    // expected. For expected "a a b" and text "a b" the counts are a=1, b=1; the second "a" finds
    // 0 left, which gives 2 hits of 3, a share of 0.67.
    std::map<std::string, int> found;
    for (const std::string& word : SplitWords(text))
        found[word]++;
    int hits = 0;
    for (const std::string& word : expected)
        if (found[word]-- > 0)
            hits++;
    // With no expected words the share is 0, so the caller's threshold fails instead of passing on
    // an empty sample or dividing by zero.
    return expected.empty() ? 0 : static_cast<double>(hits) / static_cast<double>(expected.size());
}

TEST_F(ReadingExport, AReadPageExportsToDocxPdfAndEpubWithItsWords)
{
    PageGenerator::CPage page;
    PageGenerator::CText text;
    text.Left = 110;
    text.Width = 1020;
    text.Points = 12;
    text.Top = 120;
    text.Text = PageGenerator::SampleWords(3, 45);
    page.Texts.push_back(text);
    // The same text object is reused: left edge, width and size carry over to the second block.
    text.Top = 900;
    text.Text = PageGenerator::SampleWords(4, 45);
    page.Texts.push_back(text);
    std::vector<std::string> expected = SplitWords(page.Texts[0].Text);
    for (const std::string& word : SplitWords(page.Texts[1].Text))
        expected.push_back(word);

    PObj::CPtr<IBatchPage> added = AddPage(page, "scan");
    ASSERT_TRUE(added);
    CBatchPagesArray pages;
    pages.Add(added);
    // Only the two lowest bits of the result must be clear; other bits may be set here.
    ASSERT_EQ(0u, Recognize(pages) & 3u);
    batch->GetProcessor()->SynthesizeDocument(pages, nullptr);

    struct {
        Engine::TBatchExportFormat format;
        const char* extension;
    } cases[] = {{Engine::BEF_DOCX, "docx"}, {Engine::BEF_PDF, "pdf"}, {Engine::BEF_EPUB, "epub"}};
    for (const auto& c : cases) {
        const std::string target = root + "/page." + c.extension;
        ASSERT_EQ(0u, batch->GetExporter()->Export(c.format, Engine::FEM_SingleFile, pages,
                                                   ReadingTesting::WideOf(target), nullptr, nullptr))
            << c.extension;
        std::string extracted;
        if (c.format == Engine::BEF_PDF) {
            ASSERT_EQ(0, RunTool({"pdftotext", target, root + "/pdf.txt"}));
            extracted = FileBytes(root + "/pdf.txt");
        } else if (c.format == Engine::BEF_DOCX) {
            // A profile under the test's own root keeps the converter apart from the user's
            // running LibreOffice and its settings. The output takes the source's base name, so
            // page.docx becomes docx/page.txt.
            ASSERT_EQ(0, RunTool({"soffice", "--headless", "--norestore", "--nologo",
                                  "-env:UserInstallation=file://" + root + "/profile", "--convert-to",
                                  "txt:Text (encoded):UTF8", "--outdir", root + "/docx", target},
                                 root + "/soffice.log"))
                << FileBytes(root + "/soffice.log");
            extracted = FileBytes(root + "/docx/page.txt");
        } else {
            // The matching members go to standard output one after another. Each tag then becomes
            // a space, so that "<p>one</p><p>two</p>" gives two words and not "onetwo".
            ASSERT_EQ(0, RunTool({"unzip", "-p", target, "*.xhtml"}, root + "/epub.xhtml"));
            extracted = std::regex_replace(FileBytes(root + "/epub.xhtml"), std::regex("<[^>]*>"), " ");
        }
        EXPECT_GE(ShareOfWords(expected, extracted), 0.95) << c.extension << ":\n" << extracted;
    }
}

}  // namespace
