// Pages of real prose of every kind users scan, read through the recognition operation and by a
// plain whole-page Tesseract read of the same image: the engine reads as many words in reading
// order as Tesseract alone (half a point less at most), keeps every paragraph's words in their
// order, and its blocks hold every word the whole-page read holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using PageGenerator::CProsePage;
using PageGenerator::TProseKind;
using ReadingTesting::CLocked;

// Two pages of each kind; no passage twice in the table.
std::vector<CProsePage>& Table()
{
    static std::vector<CProsePage> table = PageGenerator::ProsePageTable(PageGenerator::ProseKinds(), 2);
    return table;
}

// A test's name for the kind of page: its name's letters and digits.
std::string KindName(const ::testing::TestParamInfo<TProseKind>& info)
{
    std::string name;
    for (char c : std::string(PageGenerator::ProseKindName(info.param)))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// Tesseract's own read of the whole page, as its command line does it (automatic page layout).
std::vector<std::string> PlainRead(Pix* pix, int resolution)
{
    static std::unique_ptr<tesseract::TessBaseAPI> api = [] {
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        EXPECT_EQ(0, made->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY));
        made->SetVariable("debug_file", "/dev/null");
        return made;
    }();
    api->SetPageSegMode(tesseract::PSM_AUTO);
    api->SetImage(pix);
    api->SetSourceResolution(resolution);
    char* text = api->GetUTF8Text();
    std::vector<std::string> words = PageGenerator::WordsOf(text ? text : "");
    delete[] text;
    api->Clear();
    return words;
}

// How many of the expected words the read ones hold in order.
double InOrder(const std::vector<std::string>& expected, const std::vector<std::string>& read)
{
    return PageGenerator::WordAccuracy(expected, read) * static_cast<double>(expected.size());
}

class ReadingAccuracy : public ReadingTesting::CReadingFixture, public ::testing::WithParamInterface<TProseKind> {};

TEST_P(ReadingAccuracy, TheEngineReadsAsManyWordsInOrderAsTesseractAloneAndLosesNone)
{
    // A new document seeks barcodes: prose must not lose words to them.
    batch->GetOptions()->OCROptions()->SetAttribute(Engine::OOA_SeekBarcodes, true);
    std::vector<CProsePage*> pages;
    CBatchPagesArray added;
    std::vector<std::vector<std::string>> plain;
    for (CProsePage& page : Table())
        if (page.Kind == GetParam()) {
            Pix* pix = PageGenerator::RenderProsePage(page);
            ASSERT_NE(nullptr, pix);
            pages.push_back(&page);
            added.Add(AddImage(pix, "page" + std::to_string(added.Size())));
            plain.push_back(PlainRead(pix, page.Resolution));
            pixDestroy(&pix);
        }
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(added));

    double engineFound = 0, plainFound = 0, total = 0;
    for (size_t i = 0; i < pages.size(); i++) {
        const CProsePage& page = *pages[i];
        SCOPED_TRACE(page.Name);
        CLocked locked(batch, added[static_cast<int>(i)]);
        const std::string text = ReadingTesting::PageText(added[static_cast<int>(i)]);
        const std::vector<std::string> read = PageGenerator::WordsOf(text);
        const std::vector<std::string> expected = PageGenerator::ProseWords(page);
        engineFound += InOrder(expected, read);
        plainFound += InOrder(expected, plain[i]);
        total += static_cast<double>(expected.size());
        // Every paragraph's words in the order of the source, as Tesseract alone keeps them.
        for (const std::string& paragraph : page.Paragraphs) {
            const std::vector<std::string> words = PageGenerator::WordsOf(paragraph);
            EXPECT_GE(PageGenerator::WordAccuracy(words, read) + 0.02, PageGenerator::WordAccuracy(words, plain[i]))
                << paragraph << "\nread: " << text;
        }
        // The blocks hold every word of the whole-page read.
        std::map<std::string, int> held;
        for (const std::string& word : read)
            held[word]++;
        std::string lost;
        for (const std::string& word : plain[i])
            if (held[word]-- <= 0)
                lost += word + " ";
        EXPECT_TRUE(lost.empty()) << "lost: " << lost << "\nread: " << text;
        // No barcode on a page of prose.
        for (IBlock* block : ReadingTesting::BlocksOf(added[static_cast<int>(i)], Engine::BS_All))
            EXPECT_NE(Engine::BT_Barcode, block->GetType());
    }
    const double engine = 100 * engineFound / total, alone = 100 * plainFound / total;
    RecordProperty("engine", std::to_string(engine));
    RecordProperty("tesseract", std::to_string(alone));
    EXPECT_GE(engine, alone - 0.5) << "words in reading order: engine " << engine << " %, Tesseract alone " << alone
                                   << " %";
}

class ReadingShadedText : public ReadingTesting::CReadingFixture {};

// Text on a halftone box is what Tesseract's layout takes for a picture: the engine reads it as
// text all the same, and still reads the paragraph above it.
TEST_F(ReadingShadedText, APictureBlockWithLinesOfTextIsReadAsText)
{
    CProsePage page = PageGenerator::ProsePageTable({PageGenerator::PK_Plain}, 1)[0];
    ASSERT_EQ(2u, page.Layout.Texts.size());
    Pix* pix = PageGenerator::Render(page.Layout);
    ASSERT_NE(nullptr, pix);
    const PageGenerator::CText& boxed = page.Layout.Texts[1];
    PageGenerator::ShadeInHalftone(pix, boxed.Left - 40, boxed.Top - 25, boxed.Left + boxed.Width + 40, boxed.Bottom + 25);
    const std::vector<std::string> plain = PlainRead(pix, page.Resolution);
    PObj::CPtr<IBatchPage> added = AddImage(pix, "shaded");
    pixDestroy(&pix);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(added));
    CLocked locked(batch, added);
    const std::vector<std::string> read = PageGenerator::WordsOf(ReadingTesting::PageText(added));
    for (const std::string& paragraph : page.Paragraphs) {
        const std::vector<std::string> words = PageGenerator::WordsOf(paragraph);
        EXPECT_GE(PageGenerator::WordAccuracy(words, read), 0.9)
            << paragraph << "\nTesseract alone: " << PageGenerator::WordAccuracy(words, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadingAccuracy, ::testing::ValuesIn(PageGenerator::ProseKinds()), KindName);

}  // namespace

namespace {

using PageGenerator::CProsePage;
using ReadingTesting::CLocked;

class ReadingAgain : public ReadingTesting::CReadingFixture, public ::testing::WithParamInterface<PageGenerator::TProseKind> {};

// A page read again with the blocks its first read found reads no worse than that first read: as
// many of the page's words in their order, and its paragraphs as the first read parted them.
TEST_P(ReadingAgain, APageReadAgainWithItsBlocksReadsAsTheFirstRead)
{
    std::vector<CProsePage*> pages;
    CBatchPagesArray added;
    for (CProsePage& page : Table())
        if (page.Kind == GetParam()) {
            Pix* pix = PageGenerator::RenderProsePage(page);
            ASSERT_NE(nullptr, pix);
            pages.push_back(&page);
            added.Add(AddImage(pix, "page" + std::to_string(added.Size())));
            pixDestroy(&pix);
            break;
        }
    ASSERT_FALSE(pages.empty());
    Recognize(added);
    std::string first;
    {
        CLocked locked(batch, added[0]);
        first = ReadingTesting::PageText(added[0]);
    }
    // Read again as the window does: the text goes, the blocks stay and are read.
    batch->GetProcessor()->DeleteText(added, nullptr, nullptr);
    {
        CLocked locked(batch, added[0]);
        ASSERT_FALSE(ReadingTesting::BlocksOf(added[0], Engine::BS_All).empty());
    }
    Recognize(added);
    CLocked locked(batch, added[0]);
    const std::string again = ReadingTesting::PageText(added[0]);
    const std::vector<std::string> expected = PageGenerator::ProseWords(*pages[0]);
    EXPECT_GE(PageGenerator::WordAccuracy(expected, PageGenerator::WordsOf(again)),
              PageGenerator::WordAccuracy(expected, PageGenerator::WordsOf(first)))
        << "first: " << first << "\nagain: " << again;
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), std::count(again.begin(), again.end(), '\n'))
        << "first: " << first << "\nagain: " << again;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadingAgain, ::testing::ValuesIn(PageGenerator::ProseKinds()), KindName);

}  // namespace
