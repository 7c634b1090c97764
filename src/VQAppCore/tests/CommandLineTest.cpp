// The command line as a user types it: each line runs the probe program, which parses its own
// process command line the way the application does, and its answers are compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PObj/CommandLine.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/Strings.h"
#include "CommandLineTesting.h"
#include "VQAppCore/CommandLineInfo.h"

// Checks command-line parsing along two paths. Most cases start a probe program with an argument
// vector, read its standard output through a pipe and compare the name=value lines; the last two
// tests call CCommandLineParser in this process. CheckCases links the tables to the probe: it
// fills in the test folder, runs the probe once per row and compares just the answers the row
// lists. The folder and the PELM_CMDLINE_DIR variable must be in place before a probe starts,
// because the child inherits the environment and some rows name files and folders that exist.
extern char** environ;

namespace {

// The converted text is a temporary, so its characters are copied into the returned std::string
// before it goes away. A zero character inside the text would end the result there.
std::string utf8Of(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

using CommandLineTesting::EncodeOutValue;

class CommandLineProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pelm-cmdline-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        // Blanks and a non-ASCII letter in the names make a loss in quoting or in UTF-8 conversion
        // visible as a path that no longer matches.
        std::filesystem::create_directories(folder + "/Scans und Bilder é");
        std::filesystem::create_directories(folder + "/doc folder");
        std::ofstream(folder + "/Scans und Bilder é/Seite 1 ü.png") << "x";
        // Set in this process because Probe passes environ on to the child, which is where the
        // reference gets expanded.
        setenv("PELM_CMDLINE_DIR", folder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("PELM_CMDLINE_DIR");
        std::filesystem::remove_all(folder);
    }

public:
    // "$D" in a text stands for the test folder.
    std::string Expand(std::string text) const
    {
        // Each search starts again at the front, so the loop ends only because the folder path
        // itself holds no "$D".
        for (size_t at; (at = text.find("$D")) != std::string::npos;)
            text.replace(at, 2, folder);
        return text;
    }

    // Runs the probe with the arguments as they are (no shell) and answers its "name=value" lines.
    std::map<std::string, std::string> Probe(const std::vector<std::string>& arguments)
    {
        PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
        // The probe is looked for beside the test's own module. The name is appended without a
        // separator, so the directory has to end with one.
        std::string program = utf8Of(dir) + "VQAppCoreCommandLineProbe";
        std::vector<std::string> texts{program};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of texts, so texts must not grow or change from here
        // until the child has been spawned.
        for (std::string& text : texts)
            argv.push_back(text.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        int fds[2];
        EXPECT_EQ(0, pipe(fds));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe; its standard error stays
        // that of the test.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end before reading. While any write end is open, read
        // waits for more instead of returning 0, and the loop below would not end.
        close(fds[1]);
        std::string output;
        char chunk[512];
        ssize_t n;
        // The output is drained before waitpid. In the other order, a child that fills the pipe
        // would block on writing while the parent waits for it to exit.
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
            output.append(chunk, static_cast<size_t>(n));
        close(fds[0]);
        EXPECT_EQ(0, spawned);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        std::map<std::string, std::string> answers;
        size_t start = 0;
        // Only text closed by a line feed counts as a line; an unfinished tail is dropped.
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = output.substr(start, end - start);
            // The first equals sign splits the line, so a value may hold further ones: "save=a=b"
            // gives the name "save" and the value "a=b". Lines without one are skipped, and a
            // repeated name keeps its last value.
            size_t equals = line.find('=');
            if (equals != std::string::npos)
                answers[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return answers;
    }

    std::string folder;
};

struct CCommandLineCase {
    // Without the program name, which Probe puts in front. "$D" may be used here and in the
    // expected values.
    std::vector<std::string> arguments;
    // "name=value" answers the probe must give; others are not looked at.
    std::vector<std::string> expected;
};

// A free function, which is why Expand and Probe are public in the fixture. A wrong value is
// reported and the checks go on, but a missing name leaves this function through ASSERT_TRUE, and
// the remaining rows are not run.
void CheckCases(CommandLineProbeTest& test, const std::vector<CCommandLineCase>& cases)
{
    for (const CCommandLineCase& c : cases) {
        std::vector<std::string> arguments;
        std::string shown;
        for (const std::string& argument : c.arguments) {
            arguments.push_back(test.Expand(argument));
            // The failure text shows the argument as the table has it, before "$D" is replaced, so
            // a row can be found by searching for it.
            shown += " [" + argument + "]";
        }
        std::map<std::string, std::string> answers = test.Probe(arguments);
        for (const std::string& expected : c.expected) {
            size_t equals = expected.find('=');
            std::string name = expected.substr(0, equals);
            // Must come before the lookup below: operator[] would insert an empty text for an
            // absent name, and an expectation such as "save=" would then pass without an answer.
            ASSERT_TRUE(answers.count(name)) << name << " missing for" << shown;
            EXPECT_EQ(test.Expand(expected.substr(equals + 1)), answers[name]) << name << " for" << shown;
        }
    }
}

// Each row is a process of its own, so the order of the rows does not matter. Values are compared
// as whole texts, including the blank that follows each mode name in "modes=open ".
TEST_F(CommandLineProbeTest, StartModesAndTheirValues)
{
    const std::string image = "$D/Scans und Bilder é/Seite 1 ü.png";
    CheckCases(*this, {
        // No arguments: a plain start.
        {{}, {"flags=0x1", "valid=1", "modes=simple ", "arguments=0", "startmenu=0"}},
        // Service mode, and "Install" with another argument.
        {{"-Install"}, {"valid=1", "modes=install "}},
        {{"-deinstall"}, {"valid=1", "modes=deinstall "}},
        {{"-Install", "x"}, {"valid=0", "modes="}},
        {{"-Install", "-Deinstall"}, {"valid=0"}},
        // Automation: switches without flags do not disturb it.
        {{"-Automation", "-lang", "German", "-untitled"}, {"valid=1", "modes=automation ", "langs=German"}},
        {{"-Automation", "-scan"}, {"valid=0"}},
        // Two images sent to Word.
        {{"/tmp/a.png", "/tmp/b.png", "-send", "MSWord"},
         {"flags=0x91", "valid=1", "modes=open ", "kind=1", "send=1", "files=/tmp/a.png|/tmp/b.png"}},
        // Mail in lower case.
        {{image, "-send", "mail"}, {"flags=0x111", "valid=1", "kind=2", "send=-1", "files=" + image}},
        // Unknown send name; unlisted "out" extension; send wins over out.
        {{image, "-send", "Fax"}, {"valid=0", "send=-1"}},
        {{image, "-send", "msexcel"}, {"valid=1", "send=2"}},
        {{image, "-out", EncodeOutValue("/tmp/r.xyz")}, {"valid=0", "save=/tmp/r.xyz", "format=-1"}},
        {{image, "-send", "MSWord", "-out", EncodeOutValue("/tmp/r.xyz")}, {"valid=1", "kind=1"}},
        {{image, "-send", "Mail", "-out", EncodeOutValue("/tmp/r.DOCX")}, {"valid=1", "kind=0", "format=3"}},
        // A folder as the only leading argument opens it as a document; "file" beside it is too much.
        {{"$D/doc folder"}, {"flags=0x201", "valid=1", "modes=batch ", "batch=$D/doc folder", "kind=3"}},
        {{"$D/doc folder", "-file", image}, {"valid=0"}},
        // "batch" without a value.
        {{"-batch"}, {"flags=0x201", "valid=0", "batch="}},
        {{"-batch", "$D/doc folder", "-untitled"}, {"valid=1", "modes=batch ", "untitled=1"}},
        // Scanning.
        {{"-scan"}, {"valid=1", "modes=scan ", "scanner="}},
        {{"-scan", "My Scanner é", "-lang", "French"}, {"valid=1", "scanner=My Scanner é", "langs=French"}},
        {{"-scan", "-file", image}, {"valid=0"}},
        // Languages up to the next switch, then a file.
        {{"-lang", "English", "Russian", "-file", image},
         {"valid=1", "modes=open ", "langs=English|Russian", "files=" + image}},
        {{"-lang", "English", "", "German", "-file", image}, {"langs=English"}},
        {{"-lang", "A", "-file", image, "-lang", "B", "C"}, {"langs=A|B|C", "files=" + image}},
        // A lone minus sign is a value; a minus sign with more is not.
        {{"-file", "-", "-x"}, {"files=-"}},
        // Self-test: "-1" is no value.
        {{"-Test", "tests.xml", "report.xml", "-1"}, {"flags=0x801", "modes=test ", "test=tests.xml|report.xml|0"}},
        {{"-Test", "tests.xml", "report.xml", "12"}, {"test=tests.xml|report.xml|12"}},
        {{"-Test", "tests.xml"}, {"modes=badtest "}},
        {{"x.png", "-Test", "a", "b"}, {"modes=open "}},
        // Link execution.
        {{"$D/a <ui> <uiname>.lnk", "-lnk"}, {"flags=0x411", "valid=1", "link=$D/a 3 French.lnk|open"}},
        {{"/tmp/x.lnk", "-LNK:print"}, {"link=/tmp/x.lnk|print"}},
        {{"/tmp/x.lnk", "/tmp/y.lnk", "-lnk"}, {"flags=0x11", "modes=open "}},
        // Options file.
        {{image, "-optionsFile", "$D/o.xml"}, {"valid=1", "options=$D/o.xml"}},
        // Start-menu switches only count on an invalid command line.
        {{"-StartOpenConvert"}, {"valid=0", "startmenu=4"}},
        {{"-ScanImages", "-StartMenuScanToPdf"}, {"startmenu=3"}},
        {{image, "-StartOpenConvert"}, {"valid=1", "startmenu=0"}},
        // Unknown switches alone make nothing valid.
        {{"-whatever"}, {"valid=0", "modes=", "startmenu=0"}},
    });
}

// Two kinds of reference meet here: "$D" is replaced by the test before the child starts, while
// "%...%" reaches the program untouched. In the first row the leading argument therefore matches
// "$D/...", but the same reference after "-file" comes back letter by letter, as does a variable
// that is not set.
TEST_F(CommandLineProbeTest, EnvironmentReferencesExpandOnlyInLeadingArguments)
{
    CheckCases(*this, {
        {{"%PELM_CMDLINE_DIR%/Scans und Bilder é/Seite 1 ü.png", "-file", "%PELM_CMDLINE_DIR%/b.png"},
         {"valid=1", "files=$D/Scans und Bilder é/Seite 1 ü.png|%PELM_CMDLINE_DIR%/b.png"}},
        {{"%PELM_CMDLINE_DIR%/doc folder"}, {"modes=batch ", "batch=$D/doc folder"}},
        {{"%PELM_NOT_SET_ANYWHERE%/a.png"}, {"files=%PELM_NOT_SET_ANYWHERE%/a.png"}},
    });
}

TEST_F(CommandLineProbeTest, OutputNameIsDecoded)
{
    const std::string image = "/tmp/a.png";
    const std::string names[] = {"$D/Ergebnis mit Leerzeichen ü.docx", "/tmp/100% \"sicher\".pdf", "/tmp/日本語.rtf",
                                 "/tmp/tab\there.txt"};
    for (const std::string& name : names) {
        // The folder has to be filled in before coding, since CheckCases could replace "$D" only
        // in the coded text and not in the name inside it.
        std::string full = Expand(name);
        CheckCases(*this, {{{image, "-out", EncodeOutValue(full)}, {"valid=1", "kind=0", "save=" + full}}});
    }
    // With "-out" given twice the first value counts, so the second, uncoded one leaves both the
    // name and the format alone.
    CheckCases(*this, {
        {{image, "-out", EncodeOutValue("/tmp/a.pdf"), "-out", "/tmp/plain.pdf"}, {"save=/tmp/a.pdf", "format=6"}},
        // An "out" at the end has no value.
        {{image, "-out"}, {"flags=0x51", "save=", "valid=0"}},
    });
}

// Parsing without a process: the calls out of order.
TEST(CommandLineParser, CallsOutOfOrderAreInternalErrors)
{
    CCommandLineParser fresh;
    // Internal errors are thrown as pointers, so they are caught as such and released with Delete.
    // An exception of another type passes through and fails the test.
    auto throws = [](auto call) {
        try {
            call();
        } catch (PObj::CInternalError* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(throws([&] { fresh.IsValid(); }));
    EXPECT_TRUE(throws([&] { fresh.HasAnySwitches(); }));
    CCommandLineParser parser;
    parser.DoParse(L"prog /tmp/a.png -lang German");
    EXPECT_TRUE(parser.IsValid());
    EXPECT_TRUE(parser.HasAnySwitches());
    // The key was typed as "-lang", so this also shows that keys are found in any case. An absent
    // key, as in the next check, is an error and not an empty text.
    EXPECT_EQ(PObj::CUnicodeString(L"German"), parser.GetFirstKeyValue(L"LANG"));
    EXPECT_TRUE(throws([&] { parser.GetFirstKeyValue(L"out"); }));
    // A parser takes one command line in its life; that is why each further line in these tests
    // gets a new object.
    EXPECT_TRUE(throws([&] { parser.DoParse(L"prog"); }));
    EXPECT_TRUE(throws([&] { parser.IsInstallServiceMode(); }));
    PObj::CUnicodeString path, verb, tests, report;
    EXPECT_TRUE(throws([&] { parser.GetShellExecuteParams(path, verb, 0); }));
    EXPECT_TRUE(throws([&] { parser.GetTestExecuteParams(tests, report); }));
    CCommandLineParser service;
    service.DoParse(L"prog -Install");
    // The reverse of the check on the file-opening line above: a service command line refuses
    // questions about opening, exporting and images.
    EXPECT_TRUE(throws([&] { service.IsOpenProcessMode(); }));
    EXPECT_TRUE(throws([&] { service.GetExportPagesType(); }));
    std::vector<PObj::CUnicodeString> images;
    EXPECT_TRUE(throws([&] { service.GetImages(images); }));

    // A language code without an English name.
    CCommandLineParser link;
    link.DoParse(L"prog \"/tmp/<uiname>.lnk\" -lnk");
    EXPECT_TRUE(throws([&] { link.GetShellExecuteParams(path, verb, 12); }));
    EXPECT_TRUE(throws([&] { link.GetShellExecuteParams(path, verb, 70); }));
    // Code 69 has a name and fills "<uiname>" with THAI, while 12 and 70 have none. The same
    // object is used after two failed calls, so those must leave it able to answer.
    link.GetShellExecuteParams(path, verb, 69);
    EXPECT_EQ(PObj::CUnicodeString(L"/tmp/THAI.lnk"), path);
    EXPECT_EQ(PObj::CUnicodeString(L"English"), CCommandLineParser::GetEnglishLanguageCodeName(0));
}

// The export format of every listed extension, in any case.
TEST(CommandLineParser, ExportFormatsOfTheOutputExtension)
{
    // -1 stands for no format: an unlisted extension, no extension, or a dot that belongs to a
    // folder, as in "d.pdf/a", where the file name is just "a".
    const struct {
        const wchar_t* name;
        int format;
    } cases[] = {{L"a.doc", 1},   {L"a.ODT", 21},  {L"a.docx", 3},  {L"a.rtf", 0},  {L"a.pdf", 6},  {L"a.html", 14},
                 {L"a.Htm", 14},  {L"a.txt", 8},   {L"a.xls", 4},   {L"a.xlsx", 5}, {L"a.pptx", 17}, {L"a.csv", 11},
                 {L"a.fb2", 22},  {L"a.epub", 23}, {L"a.djvu", 24}, {L"a.xps", 25}, {L"a.ppt", -1},  {L"a", -1},
                 {L"d.pdf/a", -1}};
    for (const auto& c : cases) {
        CCommandLineParser parser;
        // This overload takes arguments already split, so no quoting is involved; the first one is
        // still the program.
        std::vector<PObj::CUnicodeString> arguments{L"prog", L"-out", c.name};
        parser.DoParse(arguments);
        EXPECT_EQ(c.format, static_cast<int>(parser.GetExportFormat())) << utf8Of(c.name);
    }
    CCommandLineParser none;
    none.DoParse(L"prog");
    EXPECT_EQ(-1, static_cast<int>(none.GetExportFormat()));
}

}  // namespace
