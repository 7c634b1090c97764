// Console output: line breaks made uniform, and the encoding chosen by where standard output goes
// (terminal, new file, file with data, pipe), seen from a real tool.
#include <set>

#include "PObjTesting.h"
#include "ToolRunner.h"
#include "Toolset/ConsoleApps/Console.h"

namespace {

using ToolRunner::Output;
using ToolRunner::ToolRun;

// Tests the line break conversion directly in this process, then the bytes that ConsoleAppTool
// sends to each kind of output. The conversion depends only on whether the target is a terminal,
// the encoding also on whether a file is new. The process tests cover both together, and further
// the single mark, a closed output and printing from several threads.
TEST(ConsoleNewlinesTest, EveryBreakBecomesCrLf)
{
    // In "a\r\r\nb\n\r" the first CR stands alone, CR LF is one break, and LF CR is two. A file
    // thus gets four breaks, while a terminal keeps both lone CRs as they are.
    const struct {
        const wchar_t* text;
        const wchar_t* file;     // written to anything but a terminal
        const wchar_t* console;  // written to a terminal
    } cases[] = {
        {L"", L"", L""},
        {L"plain", L"plain", L"plain"},
        {L"a\nb", L"a\r\nb", L"a\r\nb"},
        {L"a\r\nb", L"a\r\nb", L"a\r\nb"},
        {L"a\rb", L"a\r\nb", L"a\rb"},
        {L"a\n\nb", L"a\r\n\r\nb", L"a\r\n\r\nb"},
        {L"a\r\r\nb\n\r", L"a\r\n\r\nb\r\n\r\n", L"a\r\r\nb\r\n\r"},
        {L"\va\fb\u2028c\u2029", L"\r\na\r\nb\r\nc\r\n", L"\r\na\r\nb\r\nc\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.file, CConsole::preprocessNewlines(c.text, false).Ptr()) << c.text;
        EXPECT_STREQ(c.console, CConsole::preprocessNewlines(c.text, true).Ptr()) << c.text;
    }
}

TEST(ConsoleNewlinesTest, NullFormatIsAnInternalError)
{
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { TheConsole.Printf(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { TheConsole.PrintfLine(nullptr); }));
}

// The UTF-16 little-endian bytes of a text.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes;
    // A character beyond U+FFFF arrives as two units: U+1F600 is D83D DE00 and gives the bytes 3D
    // D8 00 DE.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

class ConsoleOutputTest : public ToolRunner::ToolTest {};

TEST_F(ConsoleOutputTest, EncodingFollowsTheKindOfOutput)
{
    // One text with a lone CR, two LFs in a row, a paragraph separator and a character beyond U+FFFF.
    const std::string text = "h\xC3\xA9\rx\n\ny\xE2\x80\xA9\xF0\x9F\x98\x80";
    // The last line break is not part of the text; the tool adds it after each printed line.
    const std::string utf8File = "h\xC3\xA9\r\nx\r\n\r\ny\r\n\xF0\x9F\x98\x80\r\n";
    const struct {
        Output output;
        std::string expected;
    } cases[] = {
        {Output::NewFile, "\xFF\xFE" + Utf16Le(u"h\u00E9\r\nx\r\n\r\ny\r\n\U0001F600\r\n")},
        {Output::FileWithData, "old\n" + utf8File},
        {Output::Pipe, utf8File},
        {Output::Terminal, "h\xC3\xA9\rx\r\n\r\ny\r\n\xF0\x9F\x98\x80\r\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run("ConsoleAppTool", {"-nologo", "-Print:" + text}, c.output);
        EXPECT_EQ(0, run.exitCode) << static_cast<int>(c.output);
        EXPECT_EQ(c.expected, run.output) << static_cast<int>(c.output);
    }
}

TEST_F(ConsoleOutputTest, ANewFileGetsOneMarkAndAllTheOutput)
{
    // The logo and the two lines are separate writes, yet the mark may stand only at the start of
    // the file.
    const ToolRun run = Run("ConsoleAppTool", {"-Print:one", "-Print:two"}, Output::NewFile);
    EXPECT_EQ("\xFF\xFE" + Utf16Le(u"\r\nConsole app tool 2.5\r\n\r\none\r\ntwo\r\n"), run.output);
}

TEST_F(ConsoleOutputTest, ClosedOutputEndsTheToolWithAnError)
{
    // The failed output decides the exit code: -1 replaces the 5 that the switch asked for.
    const ToolRun run = Run("ConsoleAppTool", {"-Print:lost", "-Exit:5"}, Output::Closed);
    EXPECT_EQ(-1, run.exitCode);
    EXPECT_EQ("", run.output);
}

TEST_F(ConsoleOutputTest, LinesFromSeveralThreadsStayWhole)
{
    const ToolRun run = Run("ConsoleAppTool", {"-nologo", "-Threads:4"});
    EXPECT_EQ(0, run.exitCode);
    std::set<std::string> lines;
    size_t start = 0;
    // Each step skips the two characters of the break, so start equals the size of the output only
    // if nothing follows the last break.
    for (size_t end; (end = run.output.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.insert(run.output.substr(start, end - start));
    EXPECT_EQ(run.output.size(), start) << "the output ends with a whole line";
    // Four threads with 200 different lines each make 800. The set drops repeated lines, so a line
    // printed twice in place of another would lower the count.
    EXPECT_EQ(800u, lines.size());
    for (int t = 0; t < 4; t++) {
        // The step of 199 visits just the first and the last line of each thread, 0 and 199.
        for (int line = 0; line < 200; line += 199)
            EXPECT_EQ(1u, lines.count("thread " + std::to_string(t) + " line " + std::to_string(line)));
    }
}

}  // namespace
