// Recognition languages of the page-image reader: only installed ones are offered, and a block
// that asks for another (or for a name that is no language) fails its page with a message while
// the other pages are read.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

using ReadingTesting::CLocked;

// Looks for the data file on disk, independently of the language database, so the tests can adapt
// their expectations to what the machine has. A code such as "deu" stands for one file in the
// Tesseract 5 data directory.
bool TrainedDataInstalled(const std::string& code)
{
    struct stat info;
    return ::stat(("/usr/share/tesseract-ocr/5/tessdata/" + code + ".traineddata").c_str(), &info) == 0;
}

class ReadingLanguages : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingLanguages, OnlyLanguagesWithInstalledDataAreOffered)
{
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    ILanguages* languages = database->Languages();
    EXPECT_GE(languages->Find(L"English"), 0);
    // A combined name lists the data of each of its parts, since it can be offered only when all
    // of them are present.
    struct CCase {
        const wchar_t* name;
        std::vector<std::string> codes;
    } cases[] = {{L"German", {"deu"}},        {L"French", {"fra"}}, {L"Japanese+English", {"jpn", "eng"}},
                 {L"ChinesePRC+English", {"chi_sim", "eng"}}, {L"Russian", {"rus"}}};
    for (const CCase& c : cases) {
        // With "eng" installed and "jpn" not, Japanese+English ends up false, and the lookup must
        // then give a negative index.
        bool installed = true;
        for (const std::string& code : c.codes)
            installed = installed && TrainedDataInstalled(code);
        EXPECT_EQ(installed, languages->Find(c.name) >= 0) << EngineTesting::Utf8Of(c.name);
    }
    // Nothing offered lacks its data.
    const std::vector<std::pair<std::wstring, std::string>> known = {
        {L"German", "deu"}, {L"Spanish", "spa"}, {L"Italian", "ita"}, {L"Greek", "ell"}, {L"Japanese", "jpn"}};
    // Checked one way only: a language whose data is present is passed over here, while one
    // without data must not be found.
    for (const auto& [name, code] : known)
        if (!TrainedDataInstalled(code)) {
            EXPECT_LT(languages->Find(name.c_str()), 0) << code;
        }
}

TEST_F(ReadingLanguages, ABlockAskingForALanguageWithoutDataFailsItsPageOnly)
{
    // The failing cases need a language that is really absent, so the test is skipped where Greek
    // is installed. This also keeps a null pointer from reaching the std::string in the table
    // below.
    const char* missing = TrainedDataInstalled("ell") ? nullptr : "Greek";
    if (!missing)
        GTEST_SKIP() << "Greek data is installed here";
    // Only plain "English" is to be read. One missing language fails the whole list
    // "English;Greek", and "eng" fails although its data may exist, because it is a data code and
    // not a language name.
    struct CCase {
        std::string language;  // the block's language text
        bool reads;
    } cases[] = {{"English", true}, {missing, false}, {"English;Greek", false}, {"../../tessdata/eng", false},
                 {"eng", false}, {"Klingon", false}};
    CBatchPagesArray pages;
    // The seed is the same for every case, so all pages carry the same text and this one string
    // serves for the comparison at the end.
    std::string words;
    for (const CCase& c : cases) {
        PageGenerator::CPage generated;
        generated.Width = 900;
        generated.Height = 300;
        PageGenerator::CText text;
        text.Left = 60;
        text.Top = 60;
        text.Width = 780;
        text.Text = words = PageGenerator::SampleWords(40, 8);
        generated.Texts.push_back(text);
        PObj::CPtr<IBatchPage> page = AddPage(generated, "language" + std::to_string(pages.Size()));
        {
            // The lock covers just the layout edit; the scope ends before the recognition run
            // starts.
            CLocked locked(batch, page);
            PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
            PObj::CPtr<IBlock> block = support->CreateBlock(Engine::BT_Text);
            CRegionRects rects;
            // The region encloses the text, which starts at 60,60 and may reach 840 across, with a
            // margin of 20 pixels on the left, top and right.
            rects.Add(PObj::CRect(40, 40, 860, 260));
            block->SetRegion(rects);
            PObj::CheckCast<ITextBlock>(block.Ptr())->SetLanguage(ReadingTesting::WideOf(c.language));
            IBlocks* root = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
            root->Insert(block, 0);
        }
        pages.Add(page);
    }
    PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(0);
    const uint32_t result = Run(operation, pages, *callbacks);
    // Both flags are expected together: some pages failed, yet the one that was read still calls
    // for synthesis. Equality also rules out any further flag.
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_NotAllPagesProcessed | Engine::PPR_DocumentSynthesysNeeded), result);
    // Pages were added in the order of the cases, so one index serves both.
    for (int i = 0; i < pages.Size(); i++) {
        const CCase& c = cases[i];
        SCOPED_TRACE(c.language);
        EXPECT_EQ(c.reads, pages[i]->IsRecognized());
        EXPECT_EQ(c.reads, pages[i]->GetErrorText().IsEmpty());
        if (c.reads) {
            CLocked locked(batch, pages[i]);
            EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(words),
                                                  PageGenerator::WordsOf(ReadingTesting::PageText(pages[i]))),
                      0.95);
            continue;
        }
        const std::string error = EngineTesting::Utf8Of(pages[i]->GetErrorText());
        EXPECT_NE(std::string::npos, error.find("is not installed")) << error;
        bool told = false;
        // The message must be an error and carry this page's number; one sent for another failed
        // page does not count.
        for (const auto& message : callbacks->messages)
            told = told || (message.Page == pages[i]->GetNumber() && message.Severity == Engine::WS_Error);
        EXPECT_TRUE(told);
    }
}

}  // namespace
