// The host's parts in the test process: the output name coded for the core, and the terminal's
// progress line and messages.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSNumber.h"
#include "ExportFixture.h"
#include "HostCommandLine.h"
#include "PObj/TempFile.h"
#include "PelmarkTesting.h"
#include "VQAppCore/VQController.h"
#include "PObj/Strings.h"
#include "TerminalUIController.h"
#include "VQAppCore/CommandLineInfo.h"

namespace {

// The bytes are decoded as UTF-8, so a name with characters outside ASCII reaches the wide string
// whole.
PObj::CUnicodeString W(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

// The way back from W. The result is a std::string of its own, because the buffer that WideToUtf8
// returns lasts only until the end of the return statement.
std::string U(const PObj::CUnicodeString& text)
{
    return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

TEST(HostCommandLine, TheOutputNameReachesTheCoreAsTypedAndTheOtherArgumentsUnchanged)
{
    // Each name holds something a joined command line could trip over, apart from the plain first
    // one: blanks inside and at the end, a leading dash, a percent sequence, quotes, two-, three-
    // and four-byte UTF-8 characters, and a backslash right before the dot.
    const char* names[] = {"book.pdf",       "/tmp/my book.pdf", "/tmp/-dash-.txt",        "100%41 done.docx",
                           "a\"quoted\".rtf", "Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC.pdf",
                           "smile \xF0\x9F\x99\x82.txt", "back\\slash\\.txt", "/x/ends with blank .pdf"};
    for (const char* name : names) {
        // The output name stands last, at index 6, right after its "-out"; indexes 0 to 5 are the
        // arguments that must come through as they are.
        std::vector<PObj::CUnicodeString> typed = {W("/opt/Pelmark"), W("-file"), W("scan 1.png"), W("-lang"),
                                                   W("English"), W("-out"), W(name)};
        std::vector<PObj::CUnicodeString> coded = PelmarkHost::EncodeArguments(typed);
        ASSERT_EQ(typed.size(), coded.size());
        // Even a plain name such as book.pdf has to change, so the coding is not kept for
        // difficult names.
        EXPECT_NE(U(typed[6]), U(coded[6])) << name;
        for (size_t i = 0; i < 6; i++)
            EXPECT_EQ(U(typed[i]), U(coded[i]));

        CCommandLineInfo info;
        // The round trip: the coded arguments are joined into one line and the core's own parser
        // takes it apart again, which must give back the name as typed, not as coded.
        info.DoParseProcessLine(PelmarkHost::JoinCommandLine(coded).Ptr());
        EXPECT_EQ(std::string(name), U(info.GetSaveFileName())) << name;
        std::vector<PObj::CUnicodeString> images;
        info.GetImages(images);
        ASSERT_EQ(1u, images.size());
        // The blank in the input's name must survive the joining too, though that argument is not
        // coded; split at the blank it would give more than one image.
        EXPECT_EQ("scan 1.png", U(images[0]));
        EXPECT_TRUE(info.IsValidProcessMode()) << name;
    }
}

TEST(HostCommandLine, OnlyTheFirstOutValueIsCodedAndAnOutAtTheEndStays)
{
    // Here "-out" is the last argument, index 3, with no value behind it to code.
    std::vector<PObj::CUnicodeString> typed = {W("Pelmark"), W("-file"), W("a.png"), W("-out")};
    std::vector<PObj::CUnicodeString> coded = PelmarkHost::EncodeArguments(typed);
    EXPECT_EQ("-out", U(coded[3]));

    // With two "-out" options the value at index 2 is coded and the one at index 4 keeps its text.
    typed = {W("Pelmark"), W("-out"), W("a.txt"), W("-out"), W("b.txt")};
    coded = PelmarkHost::EncodeArguments(typed);
    EXPECT_NE("a.txt", U(coded[2]));
    EXPECT_EQ("b.txt", U(coded[4]));
}

// The controller drawing into a temporary file.
class CCapturedTerminal {
public:
    explicit CCapturedTerminal(bool inPlace) : file(std::tmpfile())
    {
        ui = NSMake<PelmarkHost::CTerminalUIController>(file, inPlace);
    }
    ~CCapturedTerminal()
    {
        // The controller is let go before its file is closed. Members are destroyed only after
        // this body has run, so without this line the controller would still hold a closed FILE.
        ui = nullptr;
        std::fclose(file);
    }
    // Gives everything written since the start, and can be called again: reading until the end of
    // the file leaves the position there, so later output is appended to what was read.
    std::string Text()
    {
        std::fflush(file);
        std::string text;
        std::rewind(file);
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, count);
        return text;
    }
    FILE* file;
    NSRef<PelmarkHost::CTerminalUIController> ui;
};

TEST(TerminalUIController, WithoutATerminalTheProgressIsPlainLinesOnlyWhenSomethingWorthSayingChanged)
{
    CCapturedTerminal terminal(false);
    auto& ui = *terminal.ui;
    ui.setProgress(50);  // no report shown: nothing drawn
    ui.beginProcessReport("Recognizing", "");
    ui.setPages(1, 2);
    ui.setProgress(0);
    // 0 and 3 lie in the same tenth, so no line comes; 12 lies in the next one and is written as
    // 12, not rounded to 10.
    ui.setProgress(3);   // the same tenth: not repeated
    ui.setProgress(12);
    // A change of page is worth a line by itself, and it repeats the last percentage, 12.
    ui.setPages(2, 2);
    ui.setProgress(100);
    ui.endProcessReport();
    ui.setProgress(7);   // after the end: nothing
    EXPECT_EQ("Recognizing\n"
              "Recognizing: page 1 of 2\n"
              "Recognizing: page 1 of 2, 0%\n"
              "Recognizing: page 1 of 2, 12%\n"
              "Recognizing: page 2 of 2, 12%\n"
              "Recognizing: page 2 of 2, 100%\n",
              terminal.Text());
    EXPECT_EQ(std::string::npos, terminal.Text().find('\r'));
}

TEST(TerminalUIController, OnATerminalTheLineIsRedrawnInPlaceAndMessagesGetLinesOfTheirOwn)
{
    CCapturedTerminal terminal(true);
    auto& ui = *terminal.ui;
    ui.beginProcessReport("Exporting", "book.pdf");
    ui.setProgress(40);
    // Leaves no trace in the expected text: information is not printed, while the warning and the
    // error below are.
    ui.printMessage(PelmarkHost::CTerminalUIController::S_Information, "page 1 read");
    ui.printMessage(PelmarkHost::CTerminalUIController::S_Warning, "page 2 is blank");
    ui.printMessage(PelmarkHost::CTerminalUIController::S_Error, "cannot write book.pdf");
    ui.endProcessReport();
    // Each redraw starts with a carriage return and the sequence that erases the line. A message
    // first ends the progress line with a newline, takes a line of its own, and then the progress
    // is drawn again below it. The last newline comes from the end of the report.
    EXPECT_EQ("\r\x1b[KExporting: book.pdf"
              "\r\x1b[KExporting: 40%, book.pdf\n"
              "warning: page 2 is blank\n"
              "\r\x1b[KExporting: 40%, book.pdf\n"
              "error: cannot write book.pdf\n"
              "\r\x1b[KExporting: 40%, book.pdf\n",
              terminal.Text());
    // Only the error is collected, without the "error: " put before it on the terminal; the
    // warning is not.
    ASSERT_EQ(1u, ui.errors().size());
    EXPECT_EQ("cannot write book.pdf", ui.errors()[0]);
    EXPECT_FALSE(ui.isReportShown());
}

TEST(TerminalUIController, ACancelledReportSaysSoAndTheQuestionsAreAnsweredLikeAUserWhoCancels)
{
    CCapturedTerminal terminal(false);
    auto& ui = *terminal.ui;
    ui.beginProcessReport("Recognizing", "");
    ui.setProgress(250);  // clamped
    ui.cancelProcessReport();
    EXPECT_EQ("Recognizing\nRecognizing: 100%\nRecognizing: 100%, cancelled\n", terminal.Text());
    // Nobody can be asked here, so the questions give a null result, and the one for the password
    // gives false.
    EXPECT_EQ(nullptr, ui.getSaveDocumentURL().get());
    EXPECT_EQ(nullptr, ui.getImportFileURLsWithPagesIndexes(nullptr).get());
    EXPECT_EQ(nullptr, ui.getExportDocumentURLWithExportFormat(1, 2, nullptr).get());
    EXPECT_FALSE(ui.getPdfPassword(nullptr, nullptr));
}

// A processing run's operations as the core reports them (an operation's end still reports 100 %
// after the next one's title came): the line names the stage and the job's percentage, which
// never goes back.
TEST(TerminalUIController, AJobShowsItsStageAndAPercentageThatNeverGoesBack)
{
    CCapturedTerminal terminal(false);
    auto& ui = *terminal.ui;
    // The stages are set before the first report begins, and they hold across both reports below,
    // so the saving goes on from where the reading stopped.
    ui.setJobStages(PelmarkHost::CTerminalUIController::ProcessingStages());
    ui.beginProcessReport("Importing images", "");
    ui.setProgress(0);
    // The text counts finished files, the line names the one in work: 1 of 2 done shows as "file 2
    // of 2". In the same way "Recognized 0 of 2 pages" shows as "page 1 of 2".
    ui.setStatusText("Imported pages: 1 of 1; files: 1 of 2");
    ui.setProgress(100);
    ui.setOperationTitle("Recognizing the document");
    ui.setProgress(100);  // the import's end: not the reading's
    ui.setProgress(0);
    ui.setStatusText("Recognized 0 of 2 pages");
    ui.setProgress(50);
    ui.setStatusText("Recognized 1 of 2 pages");
    ui.setProgress(100);
    ui.endProcessReport();
    ui.beginProcessReport("Saving the document", "Saving the document in Text format");
    ui.setProgress(0);
    ui.setProgress(100);
    ui.endProcessReport();
    // Opening fills 0 to 10 % of the job, reading 10 to 90 and exporting 90 to 100. Half of the
    // reading is therefore 10 + 0.5 * 80 = 50 %, and its end is 90 %, where exporting starts.
    EXPECT_EQ("opening, 0%\n"
              "opening file 2 of 2, 0%\n"
              "opening file 2 of 2, 10%\n"
              "reading, 10%\n"
              "reading page 1 of 2, 10%\n"
              "reading page 1 of 2, 50%\n"
              "reading page 2 of 2, 50%\n"
              "reading page 2 of 2, 90%\n"
              "exporting, 90%\n"
              "exporting, 100%\n",
              terminal.Text());
}

// The temporary folder start-up may empty, pointed at a test folder for the test's life.
class TemporaryFolderCleanUp : public testing::Test {
protected:
    // The temporary folder is a setting of the whole process, so the old one is saved first and
    // put back in TearDown. The nested folder and the plain file show whether emptying takes both
    // kinds of entry.
    void SetUp() override
    {
        saved = PObj::TempFile::GetTemporaryDir();
        folder = root.Path() + "/tmp";
        std::filesystem::create_directories(folder + "/left/over");
        std::ofstream(folder + "/left/over/file.txt") << "x";
        std::ofstream(folder + "/file.bin") << "y";
        PObj::TempFile::SetTemporaryDir(W(folder));
    }
    void TearDown() override { PObj::TempFile::SetTemporaryDir(saved); }

    // Writes a registry that names this one process and replaces whatever list was there. The
    // assertion needs a void function and, when it fails, leaves only this helper, not the test
    // that called it.
    void Register(long long pid)
    {
        NSRef<NSMutableArray> list = NSMutableArray::array();
        list->addObject(NSNumber::numberWithLongLong(pid).get());
        NSRef<NSMutableDictionary> registry = NSMutableDictionary::dictionary();
        registry->setObject(list.get(), NSStr("applicationListKey").get());
        ASSERT_TRUE(registry->writeToFile(NSStr(folder + "/RunningApplications.plist").get(), true));
    }
    // The registered process ids in the order of the list; empty when there is no registry or it
    // has no list under the key.
    std::vector<long long> Registered()
    {
        std::vector<long long> pids;
        NSRef<NSDictionary> registry =
            NSDictionary::dictionaryWithContentsOfFile(NSStr(folder + "/RunningApplications.plist").get());
        auto* list = registry ? dynamic_cast<NSArray*>(registry->objectForKey(NSStr("applicationListKey").get())) : nullptr;
        for (NSUInteger i = 0; list && i < list->count(); i++)
            pids.push_back(dynamic_cast<NSNumber*>(list->objectAtIndex(i))->longLongValue());
        return pids;
    }
    // A process id that no process has any more.
    static long long EndedProcess()
    {
        // The child leaves through _exit, so it runs none of the exit handlers and flushes none of
        // the buffers it inherited from the test process. Waiting for it matters as well: until
        // then its id would still belong to a zombie.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

    PelmarkTesting::CTempFolder root;
    // Register and Registered look for the registry here, so a test that moves the temporary
    // folder elsewhere must change this too.
    std::string folder;
    PObj::CUnicodeString saved;
};

TEST_F(TemporaryFolderCleanUp, TheFolderIsEmptiedOnlyWhenEveryRegisteredProcessHasEnded)
{
    // Without a registry nothing is removed; this process registers.
    VQSystemHelpers::instance()->tryClearTmpPath();
    EXPECT_TRUE(std::filesystem::exists(folder + "/file.bin"));
    EXPECT_EQ(std::vector<long long>{::getpid()}, Registered());

    // A registered process that still runs keeps everything; this one is added.
    const long long ended = EndedProcess();
    // The parent of the test process serves as the registered process that still runs.
    Register(::getppid());
    VQSystemHelpers::instance()->tryClearTmpPath();
    EXPECT_TRUE(std::filesystem::exists(folder + "/left/over/file.txt"));
    EXPECT_EQ((std::vector<long long>{::getppid(), ::getpid()}), Registered());

    // Only ended processes: emptied, then this process alone is registered.
    Register(ended);
    VQSystemHelpers::instance()->tryClearTmpPath();
    EXPECT_FALSE(std::filesystem::exists(folder + "/left"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/file.bin"));
    // The contents go, but the folder itself stays.
    EXPECT_TRUE(std::filesystem::exists(folder));
    EXPECT_EQ(std::vector<long long>{::getpid()}, Registered());
}

// The suite's shared per-user folder holds other programs' files: a start never empties it.
TEST_F(TemporaryFolderCleanUp, TheSuitesSharedFolderIsNeverEmptied)
{
    const std::string shared = root.Path() + "/pelmark-" + std::to_string(::getuid());
    std::filesystem::create_directories(shared + "/other");
    std::filesystem::rename(folder + "/file.bin", shared + "/other/file.bin");
    PObj::TempFile::SetTemporaryDir(W(shared));
    folder = shared;
    // Only an ended process is registered, the very case in which an ordinary folder is emptied,
    // so what keeps the file here is the folder and not the registry.
    Register(EndedProcess());
    VQSystemHelpers::instance()->tryClearTmpPath();
    EXPECT_TRUE(std::filesystem::exists(shared + "/other/file.bin"));
    EXPECT_EQ(std::vector<long long>{::getpid()}, Registered());
}

TEST_F(TemporaryFolderCleanUp, AFolderReachedThroughALinkIsNeverEmptied)
{
    // The folder variable keeps the real path while the program is given the link, so both reach
    // the same files and the same registry by different paths.
    const std::string link = root.Path() + "/link";
    std::filesystem::create_directory_symlink(folder, link);
    PObj::TempFile::SetTemporaryDir(W(link));
    Register(EndedProcess());
    std::filesystem::rename(folder + "/RunningApplications.plist", link + "/RunningApplications.plist");
    VQSystemHelpers::instance()->tryClearTmpPath();
    EXPECT_TRUE(std::filesystem::exists(folder + "/file.bin"));
}

}  // namespace
