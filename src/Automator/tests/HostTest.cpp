// The action host as a user runs it: a real process with a parameters file and input files, against
// the scripted application on the private bus; its command-line errors and its interrupt.
#include <gtest/gtest.h>

#include <filesystem>

#include "ActionTesting.h"
#include "MacResKit/MacResKit.h"

using namespace ActionTesting;

namespace {

// The folder and name go into the XML as they are, without escaping, so neither may hold
// characters such as & or <. The file name is fixed, so two calls with the same folder write to
// the same path. The merge flag is set in every file made here.
std::string Parameters(const std::string& folder, const std::string& out, const std::string& name)
{
    const std::string path = folder + "/parameters.plist";
    WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>AVQKeySavePath</key><string>" + out + "</string>"
                    "<key>AVQKeySaveFileName</key><string>" + name + "</string>"
                    "<key>AVQMergeFiles</key><true/></dict></plist>\n");
    return path;
}

// Collects what the host may have left in the private temporary folder. The error_code overload
// turns a folder that does not exist into an end iterator, which gives an empty list instead of an
// exception.
std::vector<std::string> InputLists()
{
    std::vector<std::string> lists;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(AVQPrivateTemporaryFolder(), error))
        if (entry.path().extension() == ".plist")
            lists.push_back(entry.path().string());
    return lists;
}

}  // namespace

TEST(ActionHost, RunsTheDocxActionToTheOutputFolder)
{
    ScriptedPelmark& application = Application();
    ScriptedPelmarkScript script;
    script.busyAnswers = 1;
    script.outputs = {{"book.docx", "PK exported"}};
    application.setScript(script);
    application.clearCalls();
    application.clearOutputFolder();
    const std::string folder = NewFolder("host");
    const std::string out = NewFolder("host-out");
    const std::string pages = NewFolder("host-pages");
    WriteFile(pages + "/page1.png", "1");
    WriteFile(pages + "/page2.png", "2");
    // The words after the program are positional: the verb, the action's name, the parameters
    // file, then one or more input files.
    const ProgramRun run = RunProgram({BinFolder() + "/PelmActionHost", "run", "DocxOutAction", Parameters(folder, out, "book"),
                                       pages + "/page1.png", pages + "/page2.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Standard output must hold the path of the result and nothing else, so that a caller can read
    // it. Progress goes to the error stream, which is searched below.
    EXPECT_EQ(run.out, out + "/book.docx\n");
    EXPECT_EQ(ReadFile(out + "/book.docx"), "PK exported");
    EXPECT_NE(run.err.find("progress: 42"), std::string::npos) << run.err;
    // The record holds text, so the number is compared as a string. It is the same format number
    // that the docx module reports in PanelsTest.cpp.
    EXPECT_EQ(application.exportRecord()["exportFormat"], "40619");
    EXPECT_EQ(application.openedFiles().size(), 3u);
    EXPECT_TRUE(InputLists().empty()) << "no input-file list is left behind";
}

// Input files named relative to the folder the host runs in reach Pelmark, which opens them in a
// folder of its own, as whole paths.
TEST(ActionHost, RelativeInputNamesAreTakenFromTheCurrentFolder)
{
    ScriptedPelmark& application = Application();
    ScriptedPelmarkScript script;
    script.outputs = {{"book.docx", "PK exported"}};
    application.setScript(script);
    application.clearCalls();
    application.clearOutputFolder();
    const std::string folder = NewFolder("host-relative");
    const std::string out = NewFolder("host-relative-out");
    const std::string pages = NewFolder("host-relative-pages");
    std::filesystem::create_directories(pages + "/scans");
    WriteFile(pages + "/scans/page1.png", "1");
    WriteFile(pages + "/page2.png", "2");
    // env -C changes the folder in the child only, so the test process keeps its own. The paths of
    // the host and of the parameters file must therefore not depend on the current folder.
    const ProgramRun run = RunProgram({"/usr/bin/env", "-C", pages, BinFolder() + "/PelmActionHost", "run", "DocxOutAction",
                                       Parameters(folder, out, "book"), "scans/page1.png", "./page2.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "/book.docx\n");
    // The leading "./" has to be gone: "./page2.png" is looked for as the pages folder followed by
    // "/page2.png". The search is for a substring, so the order of the pages is not checked.
    for (const std::string& page : {pages + "/scans/page1.png", pages + "/page2.png"})
        EXPECT_NE(application.listText().find(page), std::string::npos) << page << "\n" << application.listText();
}

TEST(ActionHost, WithoutTheApplicationNothingIsWritten)
{
    const std::string folder = NewFolder("host-alone");
    const std::string out = NewFolder("host-alone-out");
    // An empty bus address leaves the child without the scripted application. The page named here
    // is never created, yet the run is expected to end with the application's error and status 1,
    // not with the command-line status 2.
    const ProgramRun run = RunProgram({BinFolder() + "/PelmActionHost", "run", "DocxOutAction", Parameters(folder, out, "book"),
                                       folder + "/page.png"},
                                      {{"DBUS_SESSION_BUS_ADDRESS", ""}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The comparison covers the whole error stream, so a progress line before the message would
    // fail the test.
    EXPECT_EQ(run.err, MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR->utf8() + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST(ActionHost, WrongCommandLinesEndWithStatusTwo)
{
    const std::string folder = NewFolder("host-bad");
    // This list is well formed but its root is an array, while the parameters have to be a
    // dictionary. The next one ends before its elements are closed.
    WriteFile(folder + "/array.plist", "<plist version=\"1.0\"><array/></plist>");
    WriteFile(folder + "/broken.plist", "<plist><dict><key>a</key>");
    const std::string host = BinFolder() + "/PelmActionHost";
    // Some rows are wrong in more than one way, for example an action name with a path in it
    // beside the array file. That is why the loop checks the status and that some message came,
    // not which message.
    const std::vector<std::vector<std::string>> lines = {
        {host},
        {host, "run", "DocxOutAction", folder + "/missing.plist"},
        {host, "run", "../DocxOutAction", folder + "/array.plist", "a.png"},
        {host, "run", "/tmp/libDocxOutAction.so", folder + "/array.plist", "a.png"},
        {host, "run", "DocxOutAction", folder + "/missing.plist", "a.png"},
        {host, "run", "DocxOutAction", folder + "/array.plist", "a.png"},
        {host, "run", "DocxOutAction", folder + "/broken.plist", "a.png"},
        {host, "print", "DocxOutAction", folder + "/array.plist"},
    };
    for (const auto& line : lines) {
        // Only the bare host line has fewer than four words; it gets a fixed label, because
        // line[3] does not exist there.
        SCOPED_TRACE(line.size() > 3 ? line[2] + " " + line[3] : std::string("short"));
        const ProgramRun run = RunProgram(line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(ActionHost, AnInterruptStopsTheRun)
{
    ScriptedPelmark& application = Application();
    ScriptedPelmarkScript script;
    // The run must still be under way when the interrupt comes, so the document must not open in
    // the meantime.
    script.refusedOpens = -1;
    application.setScript(script);
    application.clearCalls();
    const std::string folder = NewFolder("host-stop");
    const std::string out = NewFolder("host-stop-out");
    // The empty braces add no environment variables and are there to reach the last argument,
    // which no other test here passes.
    const ProgramRun run = RunProgram({BinFolder() + "/PelmActionHost", "run", "DocxOutAction", Parameters(folder, out, "book"),
                                       folder + "/page.png"},
                                      {}, 1500);
    // 130 is the shell convention for a process ended by an interrupt: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(MSG_COMMON_CANCEL->utf8()), std::string::npos);
    // A local copy, so that begin() and end() below belong to the same container.
    const auto calls = application.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CloseDocument"), calls.end()) << "stop closes the document";
    EXPECT_TRUE(InputLists().empty());
}
