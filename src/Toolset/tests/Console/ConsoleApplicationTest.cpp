// The console application base: splitting and matching arguments, and a real tool's switches, logo,
// help, errors and exit codes.
#include "ConsoleTesting.h"
#include "PObjTesting.h"
#include "Toolset/Console/ConsoleApplication.h"

namespace {

using Console::CCommandLineArgument;

// Checks the argument splitter and matcher in this process, then a finished tool from outside. The
// first tests build CCommandLineArgument objects straight from wide text and compare the parts or
// the match result with tables. The later ones start ConsoleProbe through the ProbeTest fixture
// and compare its exit code and every byte of its output. The tables are walked with EXPECT
// checks, so one wrong row is reported and the following rows still run.
struct SplitCase {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* value;
};

TEST(CommandLineArgumentTest, SplitsSwitchesAndValues)
{
    // The value starts after the first colon that counts, and later colons belong to it: "/X:a:b"
    // gives "X" and "a:b". "-o:" and "-o" cannot be told apart by Name and Value, as the value is
    // empty in both; Text still differs.
    const SplitCase cases[] = {
        {L"/NoLogo", L"NoLogo", L""},
        {L"-nologo", L"nologo", L""},
        {L"/X:a:b", L"X", L"a:b"},
        {L"/:x", L":x", L""},              // the colon is looked for from the third character on
        {L"/Name=v", L"Name=v", L""},      // only ':' separates a value
        {L"-o:", L"o", L""},
        {L"/", L"", L"/"},                  // too short for a switch
        {L"plain.txt", L"", L"plain.txt"},
        {L"", L"", L""},
    };
    for (const SplitCase& c : cases) {
        CCommandLineArgument argument{PObj::CUnicodeString(c.text)};
        EXPECT_STREQ(c.text, argument.Text.Ptr());
        EXPECT_STREQ(c.name, argument.Name.Ptr()) << c.text;
        EXPECT_STREQ(c.value, argument.Value.Ptr()) << c.text;
    }
}

struct MatchCase {
    const wchar_t* name;
    const wchar_t* keyword;
    const wchar_t* shortest;
    bool matches;
};

TEST(CommandLineArgumentTest, MatchesKeywordsAndAbbreviations)
{
    // An empty shortest form demands the whole keyword. Otherwise the text must be a beginning of
    // the keyword and at least as long as the shortest form: with "Output" and "Ou", "Out" fits,
    // "o" is too short, and "Oux" is long enough but no beginning. Case does not matter.
    const MatchCase cases[] = {
        {L"help", L"Help", L"", true},      {L"HELP", L"Help", L"", true},
        {L"hel", L"Help", L"", false},      {L"helpme", L"Help", L"", false},
        {L"Out", L"Output", L"Ou", true},   {L"o", L"Output", L"Ou", false},
        {L"OUTPUT", L"Output", L"Ou", true}, {L"Outputs", L"Output", L"Ou", false},
        {L"Oux", L"Output", L"Ou", false},  {L"", L"Output", L"Ou", false},
    };
    for (const MatchCase& c : cases) {
        // The word is used as both name and value, so one row tests both matchers: "Out" becomes
        // "/Out:Out". The empty word becomes "/:", whose colon is the second character and so does
        // not separate a value.
        CCommandLineArgument argument{L"/" + PObj::CUnicodeString(c.name) + L":" + c.name};
        EXPECT_EQ(c.matches, argument.NameIs(c.keyword, c.shortest)) << c.name << " " << c.keyword;
        EXPECT_EQ(c.matches, argument.ValueIs(c.keyword, c.shortest)) << c.name;
    }
    CCommandLineArgument whole{PObj::CUnicodeString(L"/?")};
    // TextIs compares the argument with its switch sign, NameIs without it.
    EXPECT_TRUE(whole.TextIs(L"/?"));
    EXPECT_TRUE(whole.NameIs(L"?"));
}

TEST(CommandLineArgumentTest, BadKeywordsAreInternalErrors)
{
    CCommandLineArgument argument{PObj::CUnicodeString(L"/Out")};
    // Three misuses by the caller: an empty keyword, a shortest form longer than the keyword, and
    // one that is no beginning of it. The second raises the error although "/Out" equals the
    // keyword itself.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { argument.NameIs(L""); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { argument.NameIs(L"Out", L"Output"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { argument.NameIs(L"Output", L"In"); }));
}

TEST(MessageHandlerTest, DefaultAnswersFollowTheDefaultButton)
{
    // The last hex digit of the style chooses the set of buttons and the third from the right the
    // default one among them. 0x101 is OK/Cancel with the second button as default, so the answer
    // is 2, Cancel.
    const struct {
        UINT style;
        int answer;
    } cases[] = {
        {0x000, 1}, {0x001, 1}, {0x101, 2}, {0x002, 3}, {0x202, 5}, {0x003, 6}, {0x103, 7},
        {0x004, 6}, {0x104, 7}, {0x005, 4}, {0x006, 2}, {0x306, 2},  // no fourth button: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, PObj::CMessageHandler::GetDefaultReturnValue(c.style)) << std::hex << c.style;
}

// --- a real tool ------------------------------------------------------------------------------

const std::string logo = "\r\nConsole probe 1.0\r\n\r\n";

struct ToolCase {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
};

class ConsoleToolTest : public ConsoleTesting::ProbeTest {};

TEST_F(ConsoleToolTest, CommonSwitchesLogoAndExitCodes)
{
    const std::string help = "\r\nUsage: ConsoleProbe [/Print:text]\r\n/Help, /?\tShow help\r\n"
                             "/UiLanguage=languageid\tSets interface language\r\n/NoLogo\tDon't show program logo"
                             "\r\n\r\n";
    // Help counts as a failed run and ends with -1, and a /Print given beside it prints nothing.
    // Messages bring their own blank line before and after, whether or not the logo stands above
    // them.
    const ToolCase cases[] = {
        {{}, 0, logo},
        {{"/Print:one"}, 0, logo + "one\r\n"},
        {{"/NoLogo", "/Print:one"}, 0, "one\r\n"},
        {{"-nologo", "/pr:two"}, 0, "two\r\n"},
        {{"/NoLogo", "/Exit:3"}, 3, ""},
        {{"/NoLogo", "/UiLanguage:2"}, 0, ""},
        {{"/UiLanguage:9999"}, -1, logo + "\r\nThe argument 9999 specifies an invalid language code.\r\n\r\n"},
        {{"/NoLogo", "/UiLanguage:de"}, -1, "\r\nThe argument de specifies an invalid language code.\r\n\r\n"},
        {{"/Help", "/Print:never"}, -1, logo + help},
        {{"-?"}, -1, logo + help},
        {{"/NoLogo", "/X:a:b"}, -1, "\r\nThe argument /X:a:b is invalid.\r\n\r\n"},
        {{"/NoLogo", "stray"}, -1, "\r\nThe argument stray is invalid.\r\n\r\n"},
    };
    for (const ToolCase& c : cases) {
        // Each row is a new process, but all rows share the scratch folder of this one test.
        ConsoleTesting::ProbeRun run = Run(c.args);
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(c.exitCode, run.exitCode) << joined;
        EXPECT_EQ(c.output, run.output) << joined;
    }
}

TEST_F(ConsoleToolTest, SettingsLieBelowTheToolsSection)
{
    // The probe reads the section while it analyses its arguments, so the settings must be
    // initialised before that step.
    ConsoleTesting::ProbeRun run = Run({"/NoLogo", "/Section"});
    EXPECT_EQ(0, run.exitCode);
    // The tool's own section, below the major and minor numbers of its file version.
    EXPECT_EQ("Software\\Zarvo\\ConsoleProbe\\12.00\r\n", run.output);
}

}  // namespace
