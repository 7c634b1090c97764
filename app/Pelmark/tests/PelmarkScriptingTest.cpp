// The running program's scripting on a private session bus, called with the gdbus tool as a user's
// script would: the preferences record, the language commands, the definition, the refusals, and
// the starts that get no scripting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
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

// --- a script user's calls ---

const std::string kBusyRefusal = "com.zarvo.Pelmark.ScriptError: 1651864441:";

std::string UriList(const std::vector<std::string>& paths)
{
    std::string list = "[";
    for (const std::string& path : paths)
        list += (list.size() > 1 ? ", '" : "'") + std::string("file://") + path + "'";
    return list + "]";
}

ScriptingTesting::ProgramRun Open(const std::vector<std::string>& paths)
{
    return Gdbus("org.freedesktop.Application.Open", {UriList(paths), "{}"});
}

// Waits until the document is idle; false when it stays busy for minutes.
bool WaitUntilIdle(double seconds = 240)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (Gdbus(kScripting + "IsDocumentBusy", {}).output == "(false,)\n")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The pages a script works on: one to read quickly, and a few that take a while.
struct CScriptPages {
    explicit CScriptPages(const std::string& folder, unsigned many = 6) : folder(folder)
    {
        std::filesystem::create_directories(folder + "/many");
        words = WriteTextPage(one = folder + "/one.png", 71);
        for (unsigned i = 0; i < many; ++i)
            WriteTextPage(pages.emplace_back(folder + "/many/p" + std::to_string(i) + ".png"), 72 + i);
    }
    std::string folder, one;
    std::vector<std::string> words, pages;
};

// The server answers a whole script right: a new document, a page opened and read, exported to
// TXT with its words, and the document closed.
void ExpectTheServerAnswersRight(const CScriptPages& pages, const std::string& out, const std::string& when)
{
    ASSERT_TRUE(WaitUntilIdle()) << when << ": the document stays busy";
    EXPECT_EQ(Gdbus(kScripting + "NewDocument", {}).output, "()\n") << when;
    ASSERT_EQ(Open({pages.one}).output, "()\n") << when;
    ASSERT_TRUE(WaitUntilIdle()) << when;
    std::filesystem::remove(out);
    const ScriptingTesting::ProgramRun run = Gdbus(kScripting + "ExportToTxt", {out, "{}"});
    ASSERT_EQ(run.status, 0) << when << ": " << run.output;
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(pages.words, EngineTesting::SplitWords(EngineTesting::FileBytes(out)), &missing))
        << when << ": " << missing;
    EXPECT_EQ(Gdbus(kScripting + "CloseDocument", {}).output, "()\n") << when;
    EXPECT_EQ(Gdbus(kScripting + "HasDocument", {}).output, "(false,)\n") << when;
}

// A script user's session: the private bus, and the program started for automation on it.
class PelmarkScriptUser : public PelmarkScripting {
protected:
    void SetUp() override
    {
        PelmarkScripting::SetUp();
        ASSERT_TRUE(pelmark.Start());
        ASSERT_TRUE(WaitForLine(pelmark, "scripting on the session bus")) << pelmark.ErrorsSoFar();
    }
    void TearDown() override
    {
        pelmark.Signal(SIGTERM);
        EXPECT_EQ(pelmark.Wait(60).Status, 0) << pelmark.ErrorsSoFar();
        PelmarkScripting::TearDown();
    }
    CTempFolder home;
    CPelmarkProcess pelmark{{"-Automation"}, home.Path()};
};

// Calls that come while the document works, one order after another against one server: each is
// refused as busy (or, where a long job may have ended meanwhile, done), none with an internal
// error, and after each order the server answers a whole script right.
TEST_F(PelmarkScriptUser, NoCallOrderWedgesTheServer)
{
    const CScriptPages pages(home.Path() + "/pages");
    const std::string out = home.Path() + "/out";
    Gdbus(kScripting + "AutoRecognize", {"true"});
    const std::string fromMany = "{'ExportToFromFileCocoaKey': <'" + pages.folder + "/many'>}";

    // A long export on a thread of its own, the second call once the document is busy with it.
    auto WhileExporting = [&](const std::function<ScriptingTesting::ProgramRun()>& second, ScriptingTesting::ProgramRun* answer) {
        ScriptingTesting::ProgramRun first;
        std::atomic<bool> done{false};
        std::thread exporting([&] {
            first = Gdbus(kScripting + "ExportToPdf", {out + "/long.pdf", fromMany});
            done = true;
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done && std::chrono::steady_clock::now() < end && Gdbus(kScripting + "IsDocumentBusy", {}).output != "(true,)\n") {
        }
        *answer = second();
        exporting.join();
        EXPECT_EQ(first.status, 0) << first.output;
        EXPECT_TRUE(std::filesystem::exists(out + "/long.pdf"));
    };
    enum Expected { Busy, BusyOrDone };
    struct Order {
        const char* name;
        std::function<ScriptingTesting::ProgramRun()> calls;  // answers the call that came at the wrong time
        Expected expected;
    };
    const Order orders[] = {
        {"an export while the opened pages are read",
         [&] {
             EXPECT_EQ(Open(pages.pages).output, "()\n");
             return Gdbus(kScripting + "ExportToTxt", {out + "/early.txt", "{}"});
         },
         Busy},
        {"a new document while the opened pages are read",
         [&] {
             EXPECT_EQ(Open(pages.pages).output, "()\n");
             return Gdbus(kScripting + "NewDocument", {});
         },
         Busy},
        {"a close while the opened pages are read (it cancels the reading)",
         [&] {
             EXPECT_EQ(Open(pages.pages).output, "()\n");
             return Gdbus(kScripting + "CloseDocument", {});
         },
         BusyOrDone},
        {"two exports at once",
         [&] {
             ScriptingTesting::ProgramRun second;
             WhileExporting([&] { return Gdbus(kScripting + "ExportToTxt", {out + "/second.txt", "{'ExportToFromFileCocoaKey': <'" + pages.one + "'>}"}); },
                            &second);
             return second;
         },
         BusyOrDone},
        {"an open during an export",
         [&] {
             ScriptingTesting::ProgramRun second;
             WhileExporting([&] { return Open({pages.one}); }, &second);
             return second;
         },
         BusyOrDone},
        {"a call after a refused call",
         [&] {
             EXPECT_NE(Open({pages.folder + "/none.png"}).status, 0);
             return Gdbus("org.freedesktop.Application.Open", {"['one.png']", "{}"});
         },
         BusyOrDone},
    };
    for (const Order& order : orders) {
        const ScriptingTesting::ProgramRun answer = order.calls();
        EXPECT_EQ(answer.output.find("internal error"), std::string::npos) << order.name << ": " << answer.output;
        EXPECT_EQ(answer.output.find("DBus.Error.Failed"), std::string::npos) << order.name << ": " << answer.output;
        if (order.expected == Busy) {
            EXPECT_NE(answer.output.find(kBusyRefusal), std::string::npos) << order.name << ": " << answer.output;
        }
        ExpectTheServerAnswersRight(pages, out + "/check.txt", order.name);
        std::filesystem::remove(out + "/early.txt");
    }
    EXPECT_FALSE(std::filesystem::exists(out + "/early.txt"));
}

// Open answers once it has taken the files; from then on the document is busy, without a gap,
// until the last page is read, and the progress a script is told never goes down meanwhile.
TEST_F(PelmarkScriptUser, BusyAndProgressTellTheTruthFromOpenToTheLastPageRead)
{
    const CScriptPages pages(home.Path() + "/pages");
    Gdbus(kScripting + "AutoRecognize", {"true"});

    ASSERT_EQ(Open(pages.pages).output, "()\n");
    // Taken, not yet read: busy at once.
    EXPECT_EQ(Gdbus(kScripting + "IsDocumentBusy", {}).output, "(true,)\n");
    std::vector<int> progress;
    bool busy = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (busy && std::chrono::steady_clock::now() < end) {
        const std::string answer = Gdbus(kScripting + "GetDocumentProgress", {}).output;
        busy = Gdbus(kScripting + "IsDocumentBusy", {}).output == "(true,)\n";
        if (busy && answer.size() > 3)
            progress.push_back(std::atoi(answer.c_str() + 1));
    }
    ASSERT_FALSE(busy) << "the reading did not end";
    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]) << "sample " << i;
    EXPECT_GT(progress.back(), 0);
    // Once idle it stays idle, and every page is in the document.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Gdbus(kScripting + "IsDocumentBusy", {}).output, "(false,)\n");
    const std::string out = home.Path() + "/all.txt";
    ASSERT_EQ(Gdbus(kScripting + "ExportToTxt", {out, "{}"}).status, 0);
    const std::vector<std::string> read = EngineTesting::SplitWords(EngineTesting::FileBytes(out));
    for (unsigned i = 0; i < pages.pages.size(); ++i) {
        std::string missing;
        EXPECT_TRUE(EngineTesting::WordsInOrder(WriteTextPage(home.Path() + "/again.png", 72 + i), read, &missing))
            << "page " << i << ": " << missing;
    }
}

// Whether a file shows an export option.
bool IsUtf16(const std::string& file)
{
    const std::string bytes = EngineTesting::FileBytes(file);
    return bytes.size() > 2 && bytes[0] == '\xff' && bytes[1] == '\xfe';
}

bool HasNoWords(const std::string& pdf)
{
    const std::string text = pdf + ".text";
    EngineTesting::RunTool({"pdftotext", pdf, text}, pdf + ".log");
    return EngineTesting::SplitWords(EngineTesting::FileBytes(text)).size() < 5;
}

// GetPreferencies' record without its format.
std::string SettingsButTheFormat()
{
    std::string record = Gdbus(kScripting + "GetPreferencies", {"{}"}).output;
    const size_t at = record.find("'exportFormat': <");
    if (at != std::string::npos)
        record.erase(at, record.find(">, ", at) + 3 - at);
    return record;
}

// An export's options are the call's: the next call without them exports with the user's settings,
// on either road (an input file, the open document), and the user's settings keep their values
// (but the format). Enumerated options are given by their enumerators' names.
TEST_F(PelmarkScriptUser, TheOptionsOfAnExportAreThatCallsOnly)
{
    const CScriptPages pages(home.Path() + "/pages", 0);
    const std::string out = home.Path() + "/out";
    struct Option {
        const char* method;
        const char* extension;
        std::string option;
        bool (*shows)(const std::string& file);
    };
    const Option options[] = {
        {"ExportToTxt", "txt", "'exportTxtTextEncoding': <'UTF16'>", IsUtf16},
        {"ExportToPdf", "pdf", "'exportPdfExportMode': <'page image only'>", HasNoWords},
        {"ExportToTxt", "txt", "'exportTxtTextEncoding': <uint32 " + std::to_string(0x54463136) + ">", IsUtf16},
    };
    const std::string fromFile = "'ExportToFromFileCocoaKey': <'" + pages.one + "'>";
    int count = 0;
    for (const bool openDocument : {false, true}) {
        if (openDocument) {
            ASSERT_EQ(Open({pages.one}).output, "()\n");
            ASSERT_TRUE(WaitUntilIdle());
        }
        // The user's settings as the exports find them.
        const std::string before = SettingsButTheFormat();
        const std::string road = openDocument ? "the open document" : "an input file";
        const std::string input = openDocument ? "" : fromFile;
        for (const Option& option : options) {
            const std::string with = out + "/with" + std::to_string(++count) + "." + option.extension;
            const std::string without = out + "/without" + std::to_string(count) + "." + option.extension;
            ScriptingTesting::ProgramRun run =
                Gdbus(kScripting + option.method, {with, "{" + option.option + (input.empty() ? "" : ", " + input) + "}"});
            ASSERT_EQ(run.status, 0) << road << ": " << run.output;
            EXPECT_TRUE(option.shows(with)) << road << ": " << option.option;
            run = Gdbus(kScripting + option.method, {without, "{" + input + "}"});
            ASSERT_EQ(run.status, 0) << road << ": " << run.output;
            EXPECT_FALSE(option.shows(without)) << road << ": " << option.option << " stayed for the next call";
            EXPECT_EQ(SettingsButTheFormat(), before) << road << ": " << option.option;
        }
    }
}

// The record of the generic export names its format by the enumerator's name or code; each call
// writes its own format, whatever the previous one was, and a value that is no format is refused
// in words, nothing written.
TEST_F(PelmarkScriptUser, TheGenericExportTakesTheFormatsEnumeratorName)
{
    const CScriptPages pages(home.Path() + "/pages", 0);
    const std::string out = home.Path() + "/out";
    struct Case {
        std::string format;  // the record's value
        std::string name;    // the direct parameter's file name
        std::string written; // the file written, empty when refused
    };
    const Case cases[] = {
        {"<'RTF'>", "bus-generic.rtf", "bus-generic.rtf"},
        {"<'PDF'>", "bus-generic.pdf", "bus-generic.pdf"},
        {"<'DOCX'>", "named", "named.docx"},
        {"<uint32 " + std::to_string(0x46747874) + ">", "coded.txt", "coded.txt"},
        {"<'pdf'>", "lower.pdf", ""},
        {"<'Klingon'>", "unknown.pdf", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(out);
        const ScriptingTesting::ProgramRun run =
            Gdbus(kScripting + "ExportTo", {out + "/" + c.name, "{'ExportToFromFileCocoaKey': <'" + pages.one +
                                                                   "'>, 'preferenciesCocoaKey': <{'exportFormat': " + c.format + "}>}"});
        if (c.written.empty()) {
            EXPECT_NE(run.output.find("com.zarvo.Pelmark.ScriptError: -1:"), std::string::npos) << c.format << ": " << run.output;
            EXPECT_NE(run.output.find("exportFormat"), std::string::npos) << c.format << ": " << run.output;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.format;
            continue;
        }
        ASSERT_EQ(run.status, 0) << c.format << ": " << run.output;
        EXPECT_EQ(run.output, "('" + out + "/" + c.written + "',)\n") << c.format;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.written}) << c.format;
    }
}

// What cannot be opened or written is refused in words: an Open of a missing file or of a string
// that is no URI, an export into a place that cannot hold a folder. An output on another file
// system than the program's temporary folder is written.
TEST_F(PelmarkScriptUser, WrongFilesAndPlacesAreRefusedInWords)
{
    const CScriptPages pages(home.Path() + "/pages", 0);
    std::ofstream(home.Path() + "/plain-file") << "a file, not a folder";
    const std::string fromFile = "{'ExportToFromFileCocoaKey': <'" + pages.one + "'>}";
    struct Case {
        std::string method;
        std::vector<std::string> arguments;
        std::string refusal;  // in the answer
    };
    std::vector<Case> cases = {
        {"org.freedesktop.Application.Open", {UriList({home.Path() + "/none.png"}), "{}"},
         "ScriptError: -43: " + home.Path() + "/none.png: No such file or directory"},
        {"org.freedesktop.Application.Open", {"['" + pages.one + "']", "{}"}, "ScriptError: -1703: not a file URI: \"" + pages.one + "\""},
        {"org.freedesktop.Application.Open", {"['http://example.org/page.png']", "{}"}, "ScriptError: -1703: not a file URI"},
        {kScripting + "ExportToTxt", {home.Path() + "/plain-file/out.txt", fromFile}, "Not a directory"},
    };
    if (geteuid() != 0) {
        std::filesystem::create_directories(home.Path() + "/locked");
        std::filesystem::permissions(home.Path() + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({kScripting + "ExportToTxt", {home.Path() + "/locked/out.txt", fromFile}, "Permission denied"});
    }
    for (const Case& c : cases) {
        const ScriptingTesting::ProgramRun run = Gdbus(c.method, c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments[0];
        EXPECT_NE(run.output.find(c.refusal), std::string::npos) << c.arguments[0] << ": " << run.output;
        EXPECT_EQ(Gdbus(kScripting + "HasDocument", {}).output, "(false,)\n") << c.arguments[0];
    }
    // Another file system: the shared memory's, when it is one apart from the temporary folder's.
    struct stat temporary {}, shared {};
    if (::stat((home.Path() + "/tmp").c_str(), &temporary) == 0 && ::stat("/dev/shm", &shared) == 0 &&
        temporary.st_dev != shared.st_dev && ::access("/dev/shm", W_OK) == 0) {
        char made[] = "/dev/shm/pelmark-script-XXXXXX";
        ASSERT_TRUE(::mkdtemp(made));
        const std::string target = std::string(made) + "/page.txt";
        const ScriptingTesting::ProgramRun run = Gdbus(kScripting + "ExportToTxt", {target, fromFile});
        std::string missing;
        const bool read = EngineTesting::WordsInOrder(pages.words, EngineTesting::SplitWords(EngineTesting::FileBytes(target)), &missing);
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(read) << missing;
    }
}

// The script of the README, run as a user runs it: on a session bus that starts Pelmark for its
// first call from the program's service file, it reads two pages, writes their text and a PDF,
// prints the text and a refused call, and ends well.
TEST(PelmarkScriptingReadme, TheReadmeScriptConvertsPagesAndPrintsTheirText)
{
    const std::string readme = EngineTesting::FileBytes(PELMARK_README);
    const std::string opening = "## Scripting over the session bus";
    const size_t section = readme.find(opening);
    ASSERT_NE(section, std::string::npos) << "the README has no scripting section";
    const size_t start = readme.find("```python\n", section);
    ASSERT_NE(start, std::string::npos);
    const size_t stop = readme.find("\n```", start + 10);
    ASSERT_NE(stop, std::string::npos);
    CTempFolder home;
    const std::string script = home.Path() + "/convert.py";
    std::ofstream(script) << readme.substr(start + 10, stop + 1 - start - 10);
    const std::vector<std::string> first = WriteTextPage(home.Path() + "/page one.png", 81);
    const std::vector<std::string> second = WriteTextPage(home.Path() + "/page-two.png", 82);

    // The bus of a user's session, its service folder the build's.
    const std::string services = std::filesystem::path(PelmarkPath()).parent_path().parent_path().string() + "/dbus-1/services";
    ASSERT_TRUE(std::filesystem::exists(services + "/com.zarvo.Pelmark.service"));
    std::ofstream(home.Path() + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
           "<listen>unix:tmpdir=/tmp</listen><servicedir>" << services << "</servicedir>"
           "<limit name=\"service_start_timeout\">240000</limit>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    for (const char* folder : {"/home", "/config", "/data", "/cache", "/runtime", "/tmp", "/out"})
        std::filesystem::create_directories(home.Path() + folder);
    ::chmod((home.Path() + "/runtime").c_str(), 0700);
    pid_t daemon = 0;
    const ScriptingTesting::ProgramRun started = ScriptingTesting::RunProgram(
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home.Path() + "/home", "XDG_CONFIG_HOME=" + home.Path() + "/config",
         "XDG_DATA_HOME=" + home.Path() + "/data", "XDG_CACHE_HOME=" + home.Path() + "/cache",
         "XDG_RUNTIME_DIR=" + home.Path() + "/runtime", "TMPDIR=" + home.Path() + "/tmp", "dbus-daemon",
         "--config-file=" + home.Path() + "/bus.conf", "--nofork", "--print-address=1"},
        &daemon);
    const std::string address = started.output.substr(0, started.output.find('\n'));
    ASSERT_FALSE(address.empty());
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    const ScriptingTesting::ProgramRun run =
        ScriptingTesting::RunProgram({"/usr/bin/python3", script, home.Path() + "/out", home.Path() + "/page one.png", home.Path() + "/page-two.png"});
    // The program the bus started ends with the test.
    const ScriptingTesting::ProgramRun ownerPid = ScriptingTesting::RunProgram(
        {"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
         "org.freedesktop.DBus.GetConnectionUnixProcessID", "com.zarvo.Pelmark"});
    const size_t number = ownerPid.output.find("uint32 ");
    if (number != std::string::npos) {
        const pid_t program = pid_t(std::atoi(ownerPid.output.c_str() + number + 7));
        ::kill(program, SIGTERM);
        for (int i = 0; i < 600 && ::kill(program, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ScriptingTesting::StopPrivateSessionBus(&daemon);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(number, std::string::npos) << "the bus started no program: " << ownerPid.output;
    EXPECT_TRUE(std::filesystem::exists(home.Path() + "/out/book.pdf")) << run.output;
    const std::vector<std::string> text = EngineTesting::SplitWords(EngineTesting::FileBytes(home.Path() + "/out/book.txt"));
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(first, text, &missing)) << missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(second, text, &missing)) << missing;
    // What it printed: the text, and the refusal in words.
    EXPECT_TRUE(EngineTesting::WordsInOrder(first, EngineTesting::SplitWords(run.output), &missing)) << run.output;
    EXPECT_NE(run.output.find("refused: -1 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no-such-page.png"), std::string::npos) << run.output;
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
