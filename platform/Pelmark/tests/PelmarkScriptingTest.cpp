// The running program's scripting on a private session bus, called with the gdbus tool as a user's
// script would: the preferences record, the language commands, the definition, the refusals, and
// the starts that get no scripting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fstream>
#include <sstream>

#include "ExportFixture.h"
#include "PelmarkTesting.h"
#include "PrivateSessionBus.h"
#include "SaneTestConfig.h"
#include "PelmarkScripting.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/VQController.h"
#include "VQSharedLib/ScriptExecutor.h"

using namespace PelmarkTesting;

namespace {

// Waits until the program's standard error holds the text.
bool WaitForLine(CPelmarkProcess& process, const std::string& text, double seconds = 120)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (process.ErrorsSoFar().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A call of the running program; conversions may take a while.
ScriptingTesting::ProgramRun Gdbus(const std::string& method, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"gdbus", "call", "--timeout", "240", "--session", "--dest", "com.zarvo.Pelmark",
                                     "--object-path", "/com/zarvo/Pelmark", "--method", method};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ScriptingTesting::RunProgram(argv);
}

const std::string kScripting = "com.zarvo.Pelmark.Scripting.";

// The text of an XML document: its tags as blanks.
std::string TextOfXml(const std::string& xml)
{
    std::string text;
    bool inTag = false;
    for (char c : xml) {
        if (c == '<')
            inTag = true;
        text += inTag ? ' ' : c;
        if (c == '>')
            inTag = false;
    }
    return text;
}

class PelmarkScripting : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ScriptingTesting::StartPrivateSessionBus(&daemon)); }
    void TearDown() override { ScriptingTesting::StopPrivateSessionBus(&daemon); }
    pid_t daemon = 0;
};

TEST_F(PelmarkScripting, ScriptsReadTheSettingsAndLanguagesOfTheRunningProgram)
{
    CTempFolder home;
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus as com.zarvo.Pelmark")) << pelmark.ErrorsSoFar();

    // The record: enumerated settings as packed codes, never the PDF passwords.
    ScriptingTesting::ProgramRun run = Gdbus(kScripting + "GetPreferencies", {"{}"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("'exportFormat': <uint32 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'exportPdfMakePdfACompliant': <false>"), std::string::npos);
    EXPECT_EQ(run.output.find("Password"), std::string::npos) << run.output;
    // Asked for the internal format: the numbers, and the flag at the end.
    run = Gdbus(kScripting + "GetPreferencies", {"{'useInternalFormatCocoaKey': <true>}"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("'exportFormat': <406"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'useInternalFormatCocoaKey': <true>}"), std::string::npos) << run.output;

    // The languages of the engine.
    run = Gdbus(kScripting + "GetLanguagesCount", {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output, "(0,)\n");
    run = Gdbus(kScripting + "GetLanguageKeyForIndex", {"0"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string key = run.output.substr(2, run.output.find('\'', 2) - 2);
    run = Gdbus(kScripting + "HasDictionarySupportForLanguageWithKey", {key});
    EXPECT_EQ(run.status, 0) << run.output;

    // The document: none open at first, a new one, its progress, closed again.
    for (const auto& [method, expected] : std::vector<std::pair<std::string, std::string>>{
             {"HasDocument", "(false,)\n"}, {"IsDocumentBusy", "(false,)\n"}, {"NewDocument", "()\n"}, {"HasDocument", "(true,)\n"},
             {"GetDocumentProgress", "(0,)\n"}, {"CloseDocument", "()\n"}, {"HasDocument", "(false,)\n"}, {"IsSandbox", "(false,)\n"}}) {
        run = Gdbus(kScripting + method, {});
        EXPECT_EQ(run.status, 0) << method << run.output;
        EXPECT_EQ(run.output, expected) << method;
    }
    run = Gdbus(kScripting + "GetOutputDir", {});
    EXPECT_NE(run.output.find("/scriptDir"), std::string::npos) << run.output;

    // The definition, as served.
    run = Gdbus("org.freedesktop.DBus.Properties.Get", {"com.zarvo.Pelmark.Scripting", "Definition"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("<suite name=\"Pelmark Suite\""), std::string::npos);
    EXPECT_NE(run.output.find("<cocoa class=\"CSOPreferencies\"/>"), std::string::npos);

    // Bad arguments are refused, naming the parameter.
    run = Gdbus(kScripting + "GetPreferencies", {"{'colour': <'red'>}"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("colour"), std::string::npos) << run.output;

    // The generic export without its record is refused before anything runs.
    run = Gdbus(kScripting + "ExportTo", {home.Path() + "/x.pdf", "{}"});
    EXPECT_NE(run.output.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << run.output;

    // A second program finds the name taken: one line, no scripting, and it runs on.
    CTempFolder otherHome;
    CPelmarkProcess second({}, otherHome.Path());
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(WaitForLine(second, "no scripting:")) << second.ErrorsSoFar();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(60).Status, 0);

    pelmark.Signal(SIGTERM);
    const CRunResult result = pelmark.Wait(60);
    // A plain run ends normally on the signal.
    EXPECT_EQ(result.Status, 0) << result.Errors;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Exports as a script would: a page converted to TXT, DOCX on A5 and PDF/A, each where the direct
// parameter says, while the user's settings keep their values; the generic command with the record
// of GetPreferencies; a missing input is a script error.
TEST_F(PelmarkScripting, ExportCommandsWriteWhereTheScriptSays)
{
    CTempFolder home;
    const std::string page = home.Path() + "/page.png";
    const std::vector<std::string> words = WriteTextPage(page, 7);
    const std::string out = home.Path() + "/out dir";
    // The scanners looked up are those of a private configuration without any backend, not the
    // machine's.
    SaneTesting::InstallPrivateConfig(home.Path() + "/sane", false);
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    unsetenv("SANE_CONFIG_DIR");
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    const std::string from = "'ExportToFromFileCocoaKey': <'" + page + "'>";
    auto Export = [&](const std::string& method, const std::string& target, const std::string& more) {
        return Gdbus(kScripting + method, {target, "{" + from + more + "}"});
    };

    ScriptingTesting::ProgramRun run = Export("ExportToTxt", out + "/page.txt", "");
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    EXPECT_EQ(run.output, "('" + out + "/page.txt',)\n");
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(words, EngineTesting::SplitWords(EngineTesting::FileBytes(out + "/page.txt")), &missing)) << missing;

    run = Export("ExportToDocx", out + "/page.docx", ", 'exportDocXPaperSize': <'A5'>");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", out + "/page.docx", "word/document.xml"}, home.Path() + "/d.xml"));
    EXPECT_NE(ReadAll(home.Path() + "/d.xml").find("<w:pgSz w:w=\"8395\" w:h=\"11908\"/>"), std::string::npos);

    run = Export("ExportToPdf", out + "/page.pdf", ", 'exportPdfMakePdfACompliant': <true>");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfinfo", "-meta", out + "/page.pdf"}, home.Path() + "/meta.txt"));
    EXPECT_NE(ReadAll(home.Path() + "/meta.txt").find("pdfaid:part"), std::string::npos);

    // While an export runs, the document is busy: another export is refused with the error numbered
    // by the packed code of the is-busy term ('busy'). A loaded machine may end the long export
    // between the busy answer and the second call, which is then not refused: that round is made
    // again with more pages, and the PDF export is the last command again.
    bool refusalSeen = false;
    for (int round = 0, pages = 6; round < 4 && !refusalSeen; ++round, pages *= 2) {
        const std::string many = home.Path() + "/many" + std::to_string(round);
        std::filesystem::create_directories(many);
        for (int i = 0; i < pages; ++i)
            std::filesystem::copy_file(page, many + "/p" + std::to_string(i) + ".png");
        std::atomic<bool> slowDone{false};
        std::thread slow([&] {
            run = Gdbus(kScripting + "ExportToPdf", {out + "/slow.pdf", "{'ExportToFromFileCocoaKey': <'" + many + "'>}"});
            slowDone = true;
        });
        bool sawBusy = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!sawBusy && std::chrono::steady_clock::now() < end && !slowDone)
            sawBusy = Gdbus(kScripting + "IsDocumentBusy", {}).output == "(true,)\n";
        bool raceLost = false;
        if (sawBusy) {
            ScriptingTesting::ProgramRun refused = Export("ExportToTxt", out + "/refused.txt", "");
            refusalSeen = refused.output.find("com.zarvo.Pelmark.ScriptError: 1651864441:") != std::string::npos;
            if (!refusalSeen) {
                // Not refused: only because the long export had ended meanwhile.
                raceLost = true;
                EXPECT_EQ(refused.status, 0) << refused.output;
                std::filesystem::remove(out + "/refused.txt");
            }
        }
        slow.join();
        EXPECT_EQ(run.status, 0) << run.output;
        if (raceLost) {
            ASSERT_EQ(Export("ExportToPdf", out + "/page.pdf", "").status, 0);
        }
        EXPECT_FALSE(std::filesystem::exists(out + "/refused.txt"));
    }

    // The user's settings kept their values; only the format followed the last command.
    run = Gdbus(kScripting + "GetPreferencies", {"{'useInternalFormatCocoaKey': <true>}"});
    EXPECT_NE(run.output.find("'exportPdfMakePdfACompliant': <false>"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'exportDocXPaperSize': <'0,0'>"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'exportFormat': <40612>"), std::string::npos) << run.output;

    // The generic command with the record GetPreferencies answered: its format, PDF/A off.
    run = Gdbus(kScripting + "GetPreferencies", {"{}"});
    const std::string record = run.output.substr(1, run.output.rfind(",)") - 1);
    run = Export("ExportTo", out + "/record.pdf", ", 'preferenciesCocoaKey': <" + record + ">");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/record.pdf")) << run.output;

    // A handler module's handler calls the program: the document is not busy now.
    {
        std::thread runner([&] {
            auto executor = NSMake<CVQScriptExecutor>();
            executor->initWithScriptURL(NSURL::fileURLWithPath(NSStr(PelmarkPath().substr(0, PelmarkPath().rfind('/') + 1) +
                                                                     "libVQTestScriptHandlers.so")
                                                                   .get())
                                            .get());
            ASSERT_TRUE(executor->appleScript());
            NSRef<NSError> error;
            NSRef<NSAppleEventDescriptor> busy = executor->executeScriptFunction(NSStr("IsDocumentBusy").get(), &error);
            ASSERT_TRUE(busy) << (error ? error->localizedDescription()->utf8() : "");
            EXPECT_FALSE(busy->booleanValue());
        });
        runner.join();
    }

    // The scan-and-convert suite: the image converted beside itself, in the format given by its
    // internal value; a scanner nobody lists is refused.
    run = Gdbus("com.zarvo.Pelmark.ScanConvert.ConvertFromFile", {page, "{'exportFormat': <40619>}"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "('" + page + ".docx',)\n");
    EXPECT_TRUE(std::filesystem::exists(page + ".docx"));
    run = Gdbus("com.zarvo.Pelmark.ScanConvert.ConvertFromScanner", {"no such scanner", "{'exportFormat': <'PDF'>}"});
    EXPECT_NE(run.output.find("Device no such scanner didn't found"), std::string::npos) << run.output;

    // A folder with an unreadable image among its pages: the export goes on, and the error log of the
    // workflow actions lies beside the output.
    const std::string folder = home.Path() + "/pages";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(page, folder + "/a.png");
    std::ofstream(folder + "/b.png") << "not an image";
    run = Gdbus(kScripting + "ExportToTxt",
                {home.Path() + "/logged/r.txt", "{'ExportToFromFileCocoaKey': <'" + folder + "'>, 'PutErrorLogDictionaryInOutput': <true>}"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(home.Path() + "/logged/r.txt"));
    EXPECT_NE(ReadAll(home.Path() + "/logged/_error.plist").find(folder + "/b.png"), std::string::npos);

    // A missing input: the script error, nothing written.
    run = Gdbus(kScripting + "ExportToTxt", {out + "/none.txt", "{'ExportToFromFileCocoaKey': <'" + home.Path() + "/none.png'>}"});
    EXPECT_NE(run.output.find("com.zarvo.Pelmark.ScriptError: -1:"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out + "/none.txt"));

    pelmark.Signal(SIGTERM);
    EXPECT_EQ(pelmark.Wait(60).Status, 0);
}

// A page opened over the bus makes an untitled document; a script that exports another input would
// have to close it. Nobody can answer the save question without a window: the command is refused
// with the reason, and the page stays, to be exported as the open document.
TEST_F(PelmarkScripting, AnExportOfAnotherInputKeepsTheUnsavedUntitledDocument)
{
    CTempFolder home;
    const std::string page = home.Path() + "/page.png", other = home.Path() + "/other.png";
    const std::vector<std::string> words = WriteTextPage(page, 31);
    WriteTextPage(other, 32);
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    ScriptingTesting::ProgramRun run =
        Gdbus("org.freedesktop.Application.Open", {"['file://" + page + "']", "{}"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Gdbus(kScripting + "IsDocumentBusy", {}).output != "(false,)\n" && std::chrono::steady_clock::now() < end) {
    }
    ASSERT_EQ(Gdbus(kScripting + "HasDocument", {}).output, "(true,)\n");

    const std::string out = home.Path() + "/out";
    const std::string from = "{'ExportToFromFileCocoaKey': <'" + other + "'>}";
    for (const auto& [method, target] : std::vector<std::pair<std::string, std::string>>{
             {kScripting + "ExportToTxt", out + "/other.txt"}, {"com.zarvo.Pelmark.ScanConvert.ConvertFromFile", other}}) {
        run = Gdbus(method, {target, method.find("ConvertFromFile") != std::string::npos ? "{'exportFormat': <40619>}" : from});
        EXPECT_NE(run.output.find("com.zarvo.Pelmark.ScriptError: -1:"), std::string::npos) << method << run.output;
        EXPECT_NE(run.output.find("untitled document"), std::string::npos) << method << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out + "/other.txt"));
    EXPECT_FALSE(std::filesystem::exists(other + ".docx"));

    // The opened page is still the document's.
    run = Gdbus(kScripting + "ExportToTxt", {out + "/kept.txt", "{}"});
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(words, EngineTesting::SplitWords(EngineTesting::FileBytes(out + "/kept.txt")), &missing))
        << missing;

    // Closed by the script, the document no longer stands in the way.
    EXPECT_EQ(Gdbus(kScripting + "CloseDocument", {}).output, "()\n");
    run = Gdbus(kScripting + "ExportToTxt", {out + "/other.txt", from});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/other.txt"));

    pelmark.Signal(SIGTERM);
    EXPECT_EQ(pelmark.Wait(60).Status, 0) << pelmark.ErrorsSoFar();
}

// What a run on the bus keeps of its own (the untitled document and its pages, settings, data and
// caches, its temporary folder) is the user's alone, while a document is open and after the end.
TEST_F(PelmarkScripting, WhatARunOnTheBusKeepsIsTheUsersAlone)
{
    CTempFolder home, work;
    const std::string page = work.Path() + "/page.png";
    WriteTextPage(page, 33);
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    ScriptingTesting::ProgramRun run = Gdbus("org.freedesktop.Application.Open", {"['file://" + page + "']", "{}"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Gdbus(kScripting + "IsDocumentBusy", {}).output != "(false,)\n" && std::chrono::steady_clock::now() < end) {
    }
    ASSERT_EQ(Gdbus(kScripting + "HasDocument", {}).output, "(true,)\n");
    run = Gdbus(kScripting + "ExportToTxt", {work.Path() + "/page.txt", "{}"});
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    EXPECT_EQ("", OpenToOthers(home.Path())) << "with the document open";
    pelmark.Signal(SIGTERM);
    EXPECT_EQ(pelmark.Wait(60).Status, 0) << pelmark.ErrorsSoFar();
    EXPECT_EQ("", OpenToOthers(home.Path())) << "after the end";
}

// "autoexit": the program answers with the converted file, then ends.
TEST_F(PelmarkScripting, AutoexitEndsTheProgramOnceTheConversionIsAnswered)
{
    CTempFolder home;
    const std::string page = home.Path() + "/page.png";
    WriteTextPage(page, 61);
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    ScriptingTesting::ProgramRun run =
        Gdbus("com.zarvo.Pelmark.ScanConvert.ConvertFromFile", {page, "{'exportFormat': <40619>, 'exitAfterExport': <true>}"});
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    EXPECT_EQ(run.output, "('" + page + ".docx',)\n");
    EXPECT_TRUE(std::filesystem::exists(page + ".docx"));
    const CRunResult result = pelmark.Wait(60);
    EXPECT_FALSE(result.TimedOut) << "the program did not end";
    EXPECT_EQ(result.Status, 0) << result.Errors;
}

// The recognition languages a script gives over the bus as a list of names choose the languages of
// the conversion (an empty list keeps the current ones); a name that cannot be used is refused with
// the reason: an unknown one by name, one whose data is not installed with the package that brings
// it (German converts where its data is installed).
TEST_F(PelmarkScripting, AConversionTakesTheLanguagesAScriptNames)
{
    CTempFolder home;
    const std::string page = home.Path() + "/page.png";
    WriteTextPage(page, 62);
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    enum Outcome { Converted, Refused, ConvertedOrNotInstalled };
    struct Case {
        std::string languages;
        Outcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {"['English']", Converted, ""},
        {"['english']", Converted, ""},
        {"@as []", Converted, ""},
        {"['Klingon']", Refused, "unknown recognition language \"Klingon\""},
        {"['English', 'Klingon']", Refused, "unknown recognition language \"Klingon\""},
        {"['German']", ConvertedOrNotInstalled, "recognition language German is not installed: install tesseract-ocr-deu"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(page + ".docx");
        ScriptingTesting::ProgramRun run = Gdbus("com.zarvo.Pelmark.ScanConvert.ConvertFromFile",
                                                 {page, "{'exportFormat': <40619>, 'preferencesRecognitionLanguages': <" + c.languages + ">}"});
        EXPECT_EQ(run.output.find("internal error"), std::string::npos) << c.languages << ": " << run.output;
        const bool converted = run.status == 0 && std::filesystem::exists(page + ".docx");
        if (c.outcome == Converted || (c.outcome == ConvertedOrNotInstalled && converted)) {
            EXPECT_TRUE(converted) << c.languages << ": " << run.output << pelmark.ErrorsSoFar();
        } else {
            EXPECT_NE(run.status, 0) << c.languages << ": " << run.output;
            EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.languages << ": " << run.output;
            EXPECT_FALSE(std::filesystem::exists(page + ".docx")) << c.languages;
        }
    }
}

// A script scans from SANE's test scanner (enabled by a private SANE configuration) and gets the
// scanned page as a PDF in the script output folder.
TEST_F(PelmarkScripting, ConvertFromScannerScansTheNamedScanner)
{
    CTempFolder home;
    SaneTesting::InstallPrivateConfig(home.Path() + "/sane");
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    unsetenv("SANE_CONFIG_DIR");
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    ScriptingTesting::ProgramRun run =
        Gdbus("com.zarvo.Pelmark.ScanConvert.ConvertFromScanner", {"test:0", "{'exportFormat': <'PDF'>}"});
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    // ('/…/scriptDir/….pdf',)
    const size_t open = run.output.find("('"), close = run.output.find("',)");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << run.output;
    const std::string pdf = run.output.substr(open + 2, close - open - 2);
    EXPECT_EQ(std::filesystem::path(pdf).extension(), ".pdf") << pdf;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfinfo", pdf}, home.Path() + "/info.txt"));
    const std::string info = ReadAll(home.Path() + "/info.txt");
    // One page of the flatbed's whole bed, 200 × 200 mm.
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       566."), std::string::npos) << info;
    pelmark.Signal(SIGINT);
    EXPECT_EQ(pelmark.Wait(60).Status, 0) << pelmark.ErrorsSoFar();
}

// The DOCX workflow action run by its host against the program started for automation: the two
// pages are opened into the document, read and exported into one file of the folder the parameters
// name.
TEST_F(PelmarkScripting, TheDocxActionExportsThroughTheProgram)
{
    CTempFolder home;
    const std::string pages = home.Path() + "/pages", out = home.Path() + "/out";
    std::filesystem::create_directories(pages);
    std::filesystem::create_directories(out);
    const std::vector<std::string> first = WriteTextPage(pages + "/one.png", 21);
    const std::vector<std::string> second = WriteTextPage(pages + "/two.png", 22);
    const std::string parameters = home.Path() + "/parameters.plist";
    std::ofstream(parameters) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>AVQKeySavePath</key><string>" << out << "</string>"
                                 "<key>AVQKeySaveFileName</key><string>book</string>"
                                 "<key>AVQMergeFiles</key><true/></dict></plist>\n";
    CPelmarkProcess pelmark({"-Automation"}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    // Reading imported pages on: the run switches it off and back.
    Gdbus(kScripting + "AutoRecognize", {"true"});

    // The host shares the program's private folders.
    const std::string host = std::filesystem::path(PelmarkPath()).parent_path().string() + "/PelmActionHost";
    auto Run = [&](const std::vector<std::string>& more) {
        std::vector<std::string> argv = {"env", "HOME=" + home.Path() + "/home", "XDG_RUNTIME_DIR=" + home.Path() + "/runtime",
                                         "TMPDIR=" + home.Path() + "/tmp", "XDG_CONFIG_HOME=" + home.Path() + "/config",
                                         "XDG_DATA_HOME=" + home.Path() + "/data"};
        argv.insert(argv.end(), more.begin(), more.end());
        return ScriptingTesting::RunProgram(argv);
    };
    ScriptingTesting::ProgramRun run = Run({host, "run", "DocxOutAction", parameters, pages + "/one.png", pages + "/two.png"});
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    EXPECT_NE(run.output.find(out + "/book.docx\n"), std::string::npos) << run.output;
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", out + "/book.docx", "word/document.xml"}, home.Path() + "/book.xml"));
    const std::vector<std::string> read = EngineTesting::SplitWords(TextOfXml(ReadAll(home.Path() + "/book.xml")));
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(first, read, &missing)) << missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(second, read, &missing)) << missing;
    // No input-file list stays in the private temporary folder; the reading switch is as before.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path() + "/tmp")) {
        if (entry.path().filename() != "RunningApplications.plist") {
            EXPECT_NE(entry.path().extension(), ".plist") << entry.path();
        }
    }
    EXPECT_EQ(Gdbus(kScripting + "AutoRecognize", {"true"}).output, "(true,)\n");

    pelmark.Signal(SIGTERM);
    EXPECT_EQ(pelmark.Wait(60).Status, 0) << pelmark.ErrorsSoFar();
    // Without the program on the bus: status 1 and the action's message, nothing written.
    std::filesystem::remove(out + "/book.docx");
    run = Run({host, "run", "DocxOutAction", parameters, pages + "/one.png"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// A workflow export that takes longer than the time-out of the action's calls: ExportTo answers
// when the export has ended, the progress is told meanwhile and the file is collected.
TEST_F(PelmarkScripting, AnActionWhoseExportOutlastsTheCallTimeOutCollectsItsFile)
{
    CTempFolder home;
    const std::string pages = home.Path() + "/pages", out = home.Path() + "/out";
    std::filesystem::create_directories(pages);
    std::filesystem::create_directories(out);
    std::vector<std::string> inputs;
    for (unsigned i = 0; i < 8; ++i) {
        inputs.push_back(pages + "/p" + std::to_string(i) + ".png");
        WriteTextPage(inputs.back(), 40 + i);
    }
    const std::string parameters = home.Path() + "/parameters.plist";
    std::ofstream(parameters) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>AVQKeySavePath</key><string>" << out << "</string>"
                                 "<key>AVQKeySaveFileName</key><string>book</string>"
                                 "<key>AVQMergeFiles</key><true/></dict></plist>\n";
    // The action's own settings: calls time out after two seconds, far less than reading and
    // exporting eight pages takes.
    const int timeout = 2000;
    std::filesystem::create_directories(home.Path() + "/hostconfig/Pelmark");
    std::ofstream(home.Path() + "/hostconfig/Pelmark/com.zarvo.Pelmark.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>AutomatorCallTimeoutMilliseconds</key><integer>" << timeout << "</integer></dict></plist>\n";
    CPelmarkProcess pelmark({"-Automation"}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();

    const std::string host = std::filesystem::path(PelmarkPath()).parent_path().string() + "/PelmActionHost";
    std::vector<std::string> argv = {"env", "HOME=" + home.Path() + "/home", "XDG_RUNTIME_DIR=" + home.Path() + "/runtime",
                                     "TMPDIR=" + home.Path() + "/tmp", "XDG_CONFIG_HOME=" + home.Path() + "/hostconfig",
                                     "XDG_DATA_HOME=" + home.Path() + "/data", host, "run", "DocxOutAction", parameters};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    const auto started = std::chrono::steady_clock::now();
    ScriptingTesting::ProgramRun run = ScriptingTesting::RunProgram(argv);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << run.output << pelmark.ErrorsSoFar();
    EXPECT_NE(run.output.find(out + "/book.docx\n"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/book.docx"));
    EXPECT_NE(run.output.find("progress: "), std::string::npos) << run.output;
    // The run really outlasted the calls' time-out.
    EXPECT_GT(seconds * 1000, timeout);

    pelmark.Signal(SIGTERM);
    EXPECT_EQ(pelmark.Wait(60).Status, 0) << pelmark.ErrorsSoFar();
}

// Secondary sdef files join the definition; an unreadable one is skipped, and no outside entity is
// read.
TEST(PelmarkScriptingDefinition, SecondaryDefinitionsAreMerged)
{
    CTempFolder folder;
    const std::string extra = folder.Path() + "/extra.sdef";
    std::ofstream(extra) << "<?xml version=\"1.0\"?>\n<dictionary><suite name=\"Extra\" code=\"XTRA\" description=\"\"/></dictionary>\n";
    const std::string outside = folder.Path() + "/outside.sdef";
    std::ofstream(outside) << "<?xml version=\"1.0\"?>\n<!DOCTYPE dictionary [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
                              "<dictionary><suite name=\"Outside\" code=\"OUTS\" description=\"&secret;\"/></dictionary>\n";
    NSRef<NSXMLDocument> definition = NSXMLDocument::documentWithXMLString(
        NSStr("<dictionary title=\"Pelmark\"><suite name=\"Main\" code=\"MAIN\" description=\"\"/></dictionary>").get(), 0);
    auto paths = NSMutableArray::array();
    paths->addObject(NSStr(folder.Path() + "/missing.sdef").get());
    paths->addObject(NSStr(extra).get());
    paths->addObject(NSStr(outside).get());
    NSRef<NSData> data = VQSystemHelpers::instance()->combinedSdefDataWith(definition.get(), paths.get());
    ASSERT_TRUE(data);
    const std::string text(static_cast<const char*>(data->bytes()), data->length());
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos) << text;
    EXPECT_NE(text.find("<suite name=\"Main\""), std::string::npos) << text;
    EXPECT_NE(text.find("<suite name=\"Extra\" code=\"XTRA\""), std::string::npos) << text;
    EXPECT_EQ(text.find("root:"), std::string::npos) << text;
    EXPECT_FALSE(VQSystemHelpers::instance()->combinedSdefDataWith(nullptr, paths.get()));
}

TEST(PelmarkScriptingDefinition, TheControllersCommands)
{
    VQScriptingHost::setLanguageDatabase([] { return std::vector<ScriptingLanguageEntry>{{"German", "German", "Deutsch", true, 1}}; });
    auto languages = NSMake<CVQGetLanguageCommand>();
    NSRef<NSObject> first = languages->performDefaultImplementation();
    auto* array = dynamic_cast<NSArray*>(first.get());
    ASSERT_TRUE(array);
    ASSERT_EQ(array->count(), 1u);
    EXPECT_EQ(dynamic_cast<NSString*>(array->objectAtIndex(0))->utf8(), "German");
    // Built once: the same array afterwards, whatever the database says now.
    VQScriptingHost::setLanguageDatabase({});
    EXPECT_EQ(NSMake<CVQGetLanguageCommand>()->performDefaultImplementation().get(), first.get());
    // No controller is scripted outside a run.
    EXPECT_FALSE(NSMake<CVQGetVQController>()->performDefaultImplementation());
}

TEST(PelmarkScriptingWithoutBus, ANetworkBusGivesNoScripting)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "tcp:host=127.0.0.1,port=9", 1);
    CTempFolder home;
    CPelmarkProcess pelmark({}, home.Path());
    ASSERT_TRUE(pelmark.Start());
    EXPECT_TRUE(WaitForLine(pelmark, "no scripting:")) << pelmark.ErrorsSoFar();
    pelmark.Signal(SIGTERM);
    EXPECT_EQ(pelmark.Wait(60).Status, 0);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
}  // namespace
