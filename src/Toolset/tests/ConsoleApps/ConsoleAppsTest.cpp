// Console tools run as processes: the common switches, logo, help, errors and exit codes of a tool
// and of a tool made of applets, its command line and its settings.
#include <fstream>
#include <iterator>

#include "ToolRunner.h"

namespace {

using ToolRunner::ToolRun;

// Runs two console tools as processes and compares their exit codes and complete output with
// tables. RunCases does this for whole tables; tests that need several runs or a partial
// comparison call Run themselves. Files that a test writes, and the settings the tools store, lie
// in the fixture's folder. The common help text here ends without a line break, so each help text
// built from it adds its own ending.
const std::string commonHelp =
    "  -Help, -?            Shows this help\r\n"
    "  -UiLanguage:code     Sets the interface language\r\n"
    "  -NoLogo              Does not show the logo\r\n"
    "  @file                Reads further arguments from the file";

struct ToolCase {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
};

class ConsoleToolTest : public ToolRunner::ToolTest {
protected:
    // Every row is a process of its own. The checks do not stop the loop, and the joined arguments
    // in the message tell which row failed.
    void RunCases(const std::string& tool, const std::vector<ToolCase>& cases)
    {
        for (const ToolCase& c : cases) {
            const ToolRun run = Run(tool, c.args);
            EXPECT_EQ(c.exitCode, run.exitCode) << ToolRunner::Joined(c.args);
            EXPECT_EQ(c.output, run.output) << ToolRunner::Joined(c.args);
        }
    }
};

TEST_F(ConsoleToolTest, CommonSwitchesLogoHelpAndExitCodes)
{
    const std::string logo = "\r\nConsole app tool 2.5\r\n\r\n";
    const std::string help = "Usage: ConsoleAppTool [switches]\r\n\r\nSwitches:\r\n" + commonHelp + "\r\n\r\n";
    // Switches may be shortened only where the tool allows it: "/pr" works because Print is
    // matched with "Pr" as its shortest form, while "-NoLog" is refused. The logo ends with a
    // blank line; without it, help and errors start with one of their own. "-Print:never" leaves
    // no trace because the tool only stores it during analysis and prints it in Run.
    RunCases("ConsoleAppTool",
             {
                 {{}, 0, logo},
                 {{"-Print:one"}, 0, logo + "one\r\n"},
                 {{"-nologo", "/pr:two"}, 0, "two\r\n"},  // whole name in any case; abbreviated switch
                 {{"-NoLogo", "-Exit:3"}, 3, ""},
                 {{"-NoLogo", "-UiLanguage:2"}, 0, ""},
                 {{"-help", "-Print:never"}, -1, logo + help},
                 {{"-nologo", "-help"}, -1, "\r\n" + help},
                 {{"-nologo", "/?"}, -1, "\r\n" + help},
                 {{"-UiLanguage:abc"}, -1, logo + "abc is not a valid interface language code.\r\n\r\n"},
                 {{"-nologo", "-UiLanguage:9999"}, -1, "\r\n9999 is not a valid interface language code.\r\n\r\n"},
                 {{"-nologo", "extra"}, -1, "\r\nThe argument extra is invalid.\r\n\r\n"},
                 {{"-nologo", "-NoLog"}, -1, "\r\nThe argument -NoLog is invalid.\r\n\r\n"},
                 // Finishing runs after an error too.
                 {{"-nologo", "-Trace", "-x:a:b"}, -1, "\r\nThe argument -x:a:b is invalid.\r\n\r\ndone\r\n"},
                 // Messages of the object library are written as lines; nobody answers, so the default
                 // button (the second, Cancel) is the answer.
                 {{"-nologo", "-Ask:Go on?"}, 0, "Go on?\r\nanswer 2\r\n"},
             });
}

TEST_F(ConsoleToolTest, EachProcessArgumentStaysOneArgument)
{
    // Texts that are easily damaged when arguments are joined into one command line and split
    // again: spaces, quotes, backslashes at the end and nothing at all. "@x" must not be taken for
    // a response file, since the argument it stands in begins with "-Print:".
    const std::vector<std::string> texts = {"two words", "say \"hi\"", "C:\\dir\\", "\\\"", "", "\"\"\"", "@x"};
    std::vector<std::string> args{"-nologo"};
    std::string expected;
    for (const std::string& text : texts) {
        args.push_back("-Print:" + text);
        // The empty text still gives a line, so seven arguments make seven lines.
        expected += text + "\r\n";
    }
    const ToolRun run = Run("ConsoleAppTool", args);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(expected, run.output);
}

TEST_F(ConsoleToolTest, ResponseFilesHoldArguments)
{
    // UTF-16 after its mark, read whatever the system's code page is.
    std::string utf16 = "\xFF\xFE";
    // Each unit is written low byte first: U+00E9 becomes the bytes E9 00.
    for (char16_t unit : std::u16string(u"-Print:inner\r\n-Print:caf\u00E9")) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    const std::string inner = WriteFile("inner.rsp", utf16);
    // Arguments are separated by the space or the line break, and the quotes keep "-Print:two
    // words" together. The nested file is read at the place where it is named, which is why its
    // lines come out between "two words" and "last".
    const std::string outer = WriteFile("outer.rsp", "-Print:first \"-Print:two words\"\n@" + inner);
    // The path is worked out before the file exists, because the file's content has to name it.
    const std::string self = (folder / "self.rsp").string();
    WriteFile("self.rsp", "-Print:never @" + self);
    // Only one @ is taken off. What remains of "@@" and the path begins with @ again, but is
    // treated as an ordinary argument and refused, not read as a file.
    RunCases("ConsoleAppTool",
             {
                 {{"-nologo", "@" + outer, "-Print:last"}, 0,
                  "first\r\ntwo words\r\ninner\r\ncaf\xC3\xA9\r\nlast\r\n"},
                 {{"-nologo", "@@" + outer}, -1, "\r\nThe argument @" + outer + " is invalid.\r\n\r\n"},
                 // The command line is read before any switch is looked at: the logo is shown.
                 {{"-nologo", "@" + self}, -1,
                  "\r\nConsole app tool 2.5\r\n\r\nThe response file " + self +
                      " names itself, directly or through other response files.\r\n\r\n"},
             });

    // The added "x" makes the name of a file that was not written. Only that name is looked for in
    // the message, so its wording is left open. Nothing is printed for "-Print:never", although it
    // comes before the bad argument.
    const ToolRun missing = Run("ConsoleAppTool", {"-nologo", "-Print:never", "@" + outer + "x"});
    EXPECT_EQ(-1, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.output.find("outer.rspx")) << missing.output;
    EXPECT_EQ(std::string::npos, missing.output.find("never"));
}

TEST_F(ConsoleToolTest, SettingsLieBelowTheToolsSection)
{
    // The tool carries out its steps in the order of the arguments. Recall comes before Remember
    // here and so still finds the default, "(nothing)".
    ToolRun run = Run("ConsoleAppTool", {"-nologo", "-Section", "-Recall", "-Remember:kept value"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("Software\\Zarvo\\ConsoleAppTool\\12.00\r\n(nothing)\r\n", run.output);

    // A second process can know the value only from the settings store, so this shows that it was
    // saved.
    run = Run("ConsoleAppTool", {"-nologo", "-Recall"});
    EXPECT_EQ("kept value\r\n", run.output);

    std::ifstream store(folder / "config" / "Pelmark" / "UserSettings.ini", std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function.
    const std::string stored((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, stored.find("Software\\Zarvo\\ConsoleAppTool\\12.00\\Memory")) << stored;
    EXPECT_NE(std::string::npos, stored.find("kept value")) << stored;
}

// --- a tool of applets ----------------------------------------------------------------------------

TEST_F(ConsoleToolTest, AppletsTakeTheArgumentsAfterTheirName)
{
    // Unlike the help text of the other tool's test, this one includes the blank line at its
    // start, as the rows that use it all suppress the logo.
    const std::string toolHelp =
        "\r\nUsage: ConsoleAppletTool [switches] command [command arguments]\r\n\r\nSwitches:\r\n" + commonHelp +
        "\r\n\r\n";
    // This logo ends without a blank line; the one seen below it belongs to the message or help
    // that follows. The architecture depends on the build and is therefore asked for.
    const std::string logo = "\r\nConsoleAppletTool - Pelmark ConsoleAppletTool\r\nVersion 12.0.100.501 (" +
                             ToolRunner::Architecture() + ")\r\nCopyright (C) Zarvo\r\n";
    const std::string convertHelp = "\r\nUsage: ConsoleAppletTool convert [-x] [-To:format]\r\n" + commonHelp + "\r\n\r\n";
    // The place of a switch decides who answers it: "-help convert" shows the tool's help,
    // "convert -help" the applet's. NoLogo works in both places, as the applet passes it on. With
    // an unknown command only the name is reported, not the switch after it.
    RunCases("ConsoleAppletTool",
             {
                 // The logo comes from the tool's version record.
                 {{}, -1, logo + "\r\nNo command is given on the command line.\r\n\r\n"},
                 {{"-nologo", "-Verbose"}, -1, "\r\nNo command is given on the command line.\r\n\r\n"},
                 {{"-nologo", "convert", "-x"}, 0, "x seen\r\nconvert to text\r\n"},
                 {{"convert", "-NOLOGO", "-t:pdf"}, 0, "convert to pdf\r\n"},
                 // Switches after the name go to the applet, which hands on what it does not know.
                 {{"-nologo", "convert", "-verbose", "-To:rtf"}, 0, "verbose\r\nconvert to rtf\r\n"},
                 {{"-nologo", "count", "a", "b", "c"}, 3, "3 words\r\n"},
                 {{"-nologo", "COUNT"}, 0, "0 words\r\n"},
                 {{"-nologo", "convert", "count"}, -1, "\r\nThe argument count is invalid.\r\n\r\n"},
                 {{"-nologo", "bogus", "-x"}, -1, "\r\nbogus is not a command of this tool.\r\n\r\n"},
                 {{"-nologo", "-help", "convert"}, -1, toolHelp},
                 {{"-nologo", "count", "-?"}, -1, toolHelp},  // an applet's help is the tool's by default
                 {{"-nologo", "convert", "-help"}, -1, convertHelp},
                 {{"convert", "-help"}, -1, logo + convertHelp},
             });
}

}  // namespace
