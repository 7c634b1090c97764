// The recognition backing module as the engine loads it: the languages it calls installed are
// those Tesseract itself offers, and a reader told to stop reads nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <limits.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "../tesseract/TesseractBacking.h"
#include "PageGenerator.h"

namespace {

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    const std::string self(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return self.substr(0, self.rfind('/') + 1);
}

const EngineTesseract::CBacking* Backing()
{
    void* module = ::dlopen((ProgramFolder() + "libEngineTesseract.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(nullptr, module) << ::dlerror();
    using TEntry = const EngineTesseract::CBacking* (*)();
    auto entry = module ? reinterpret_cast<TEntry>(::dlsym(module, "PelmTesseractBacking")) : nullptr;
    EXPECT_NE(nullptr, entry);
    return entry ? entry() : nullptr;
}

TEST(ReadingBacking, InstalledLanguagesAreThoseTesseractLists)
{
    const EngineTesseract::CBacking* backing = Backing();
    ASSERT_NE(nullptr, backing);
    std::vector<std::string> listed;
    backing->InstalledLanguages(listed);

    tesseract::TessBaseAPI api;
    ASSERT_EQ(0, api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY));
    std::vector<std::string> expected;
    api.GetAvailableLanguagesAsVector(&expected);
    api.End();
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(expected, listed);
}

// The words of the blocks the layout read.
std::string WordsRead(const std::vector<EngineTesseract::CLayoutBlock>& blocks)
{
    std::string words;
    for (const EngineTesseract::CLayoutBlock& block : blocks)
        for (const EngineTesseract::CParagraph& paragraph : block.Text)
            for (const EngineTesseract::CLine& line : paragraph.Lines)
                for (const EngineTesseract::CWord& word : line.Words) {
                    words += words.empty() ? "" : " ";
                    for (const EngineTesseract::CSymbol& symbol : word.Symbols)
                        words += symbol.Utf8;
                }
    return words;
}

// A reader whose stop flag is set reads nothing (a cancelled run's read ends at once); one whose
// flag is clear, or taken away again, reads the page. The same reader serves every step, as a
// reader does in the engine's pool.
TEST(ReadingBacking, AReaderToldToStopReadsNothingMore)
{
    const EngineTesseract::CBacking* backing = Backing();
    ASSERT_NE(nullptr, backing);
    PageGenerator::CPage page;
    page.Width = 1240;
    page.Height = 600;
    PageGenerator::CText text;
    text.Left = 80;
    text.Top = 80;
    text.Width = 1000;
    text.Points = 16;
    text.Text = "Morning light falls on the river and the harbour";
    page.Texts.push_back(text);
    Pix* pix = PageGenerator::Render(page);
    ASSERT_NE(nullptr, pix);
    std::unique_ptr<EngineTesseract::IReader> reader(backing->CreateReader());
    ASSERT_TRUE(reader->Init("eng"));

    std::atomic<bool> stop{false};
    const struct {
        const char* Step;
        const std::atomic<bool>* Flag;
        bool Set;
        bool Reads;
    } steps[] = {
        {"no flag", nullptr, false, true},
        {"a flag not set", &stop, false, true},
        {"a flag set", &stop, true, false},
        {"the flag taken away", nullptr, true, true},
    };
    for (const auto& step : steps) {
        stop = step.Set;
        reader->StopWhen(step.Flag);
        reader->Forget();  // read afresh, not from what the last step found
        std::vector<EngineTesseract::CLayoutBlock> blocks;
        reader->Layout(pix, 300, nullptr, true, false, blocks);
        const std::string words = WordsRead(blocks);
        if (step.Reads)
            EXPECT_NE(std::string::npos, words.find("harbour")) << step.Step << ": " << words;
        else
            EXPECT_EQ("", words) << step.Step;
    }
    reader->StopWhen(nullptr);
    pixDestroy(&pix);
}

}  // namespace
