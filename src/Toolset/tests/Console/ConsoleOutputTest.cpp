// Console output of a real tool: UTF-16 files with their mark, 8-bit text to pipes and to files that
// already hold data, carriage return + line feed line ends.
#include "ConsoleTesting.h"

namespace {

using ConsoleTesting::Output;

// The UTF-16 little-endian bytes of an ASCII or BMP text given as UTF-16.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

class SmartPrintfTest : public ConsoleTesting::ProbeTest {};

TEST_F(SmartPrintfTest, NewFileGetsTheMarkAndUtf16Text)
{
    ConsoleTesting::ProbeRun run = Run({"/NoLogo", "/Print:h\xC3\xA9llo w\xC3\xB6rld"}, Output::NewFile);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("\xFF\xFE" + Utf16Le(u"h\u00E9llo w\u00F6rld\r\n"), run.output);
}

TEST_F(SmartPrintfTest, PipeGetsEightBitText)
{
    ConsoleTesting::ProbeRun run = Run({"/NoLogo", "/Print:h\xC3\xA9llo", "/Print:second"}, Output::Pipe);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("h\xC3\xA9llo\r\nsecond\r\n", run.output);
}

TEST_F(SmartPrintfTest, FileThatHoldsDataGetsEightBitTextAppended)
{
    ConsoleTesting::ProbeRun run = Run({"/NoLogo", "/Print:more"}, Output::FileWithData);
    EXPECT_EQ("old\nmore\r\n", run.output);
}

TEST_F(SmartPrintfTest, LineFeedsAfterCarriageReturnsStayAlone)
{
    // The probe prints each text followed by a line feed; a text ending in CR keeps one CR.
    ConsoleTesting::ProbeRun run = Run({"/NoLogo", "/Print:a\r"}, Output::Pipe);
    EXPECT_EQ("a\r\n", run.output);
}

}  // namespace
