// The document's road through the main window as a user takes it, on a display (Xvfb) with real
// input (xdotool): pages read, a read cancelled part way, the document saved, the program started
// again and the document opened again from the window (its recent documents, Open Document, a
// document folder dropped on it).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;

class PelmarkDocumentRoad : public PelmarkTesting::CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Added pages wait for the user's Read.
        WriteUserDefaults(home.Path(), "<key>ImportReadImportedPages</key><false/>");
    }

    std::string StartWindow(CPelmarkProcess& process)
    {
        if (!process.Start()) {
            ADD_FAILURE() << "Pelmark does not start";
            return std::string();
        }
        const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
        if (window.empty())
            ADD_FAILURE() << "no window: " << process.ErrorsSoFar();
        return window;
    }

    // Quits through Ctrl+Q (a question answered with its default button) and waits for the end.
    void Quit(CPelmarkProcess& process, const std::string& window)
    {
        Keys(window, "ctrl+q");
        // Until the main window goes; a question on the way is answered, once.
        Within(60, [&] {
            if (WaitForWindow("Pelmark$", 0, process.Pid()).empty())
                return true;
            if (WindowCount(process.Pid()) > 1) {
                Xdo({"key", "Return"});
                Within(10, [&] { return WindowCount(process.Pid()) < 2; });
            }
            return false;
        });
        const PelmarkTesting::CRunResult result = process.Wait(60);
        EXPECT_EQ(0, result.Status) << result.Errors;
    }

    // The words of the DOCX's text.
    std::vector<std::string> DocxWords(const std::string& docx)
    {
        const std::string xml = root.Path() + "/document.xml";
        if (EngineTesting::RunTool({"unzip", "-p", docx, "word/document.xml"}, xml) != 0)
            return {};
        std::string text;
        bool inTag = false;
        for (char c : EngineTesting::ReadFileBytes(xml)) {
            if (c == '<' || c == '>')
                inTag = c == '<', text += ' ';
            else if (!inTag)
                text += c;
        }
        return EngineTesting::SplitWords(text);
    }

    // A picture of the window's part (from its top left corner; the height from its bottom when
    // negative) kept as PNG; false when it could not be taken.
    bool Picture(const std::string& window, const std::string& png, int x, int y, int width, int height)
    {
        const CFrame frame = Frame(window);
        const std::string whole = root.Path() + "/whole.png";
        if (EngineTesting::RunTool({"import", "-window", window, whole}, scratch) != 0)
            return false;
        const int top = y < 0 ? frame.Height + y : y;
        const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(top);
        return EngineTesting::RunTool({"convert", whole, "-crop", crop, "+repage", png}, scratch) == 0;
    }

    // The coloured pixels of the process pane's progress bar: its fill.
    int ProgressFill(const std::string& window)
    {
        const std::string bar = root.Path() + "/bar.png";
        if (!Picture(window, bar, 8, -112, 300, 36))
            return -1;
        return std::atoi(PelmarkTesting::ToolOutput({"convert", bar, "-colorspace", "HSL", "-channel", "G", "-separate", "-threshold",
                                                     "40%", "-format", "%[fx:round(mean*w*h)]", "info:"},
                                                    scratch)
                             .c_str());
    }

    // The text of the process pane, read from its picture.
    std::string ProcessPaneText(const std::string& window)
    {
        const CFrame frame = Frame(window);
        const std::string pane = root.Path() + "/pane.png";
        const std::string large = root.Path() + "/pane-large.png";
        if (!Picture(window, pane, 0, -108, frame.Width, 108) ||
            EngineTesting::RunTool({"convert", pane, "-resize", "200%", large}, scratch) != 0)
            return std::string();
        return PelmarkTesting::ToolOutput({"tesseract", large, "stdout"}, scratch);
    }

    CTempFolder home;
};

// 9 pages read, then read again with Read All cancelled after about a third (the progress bar
// fills as the pages are read, and the process pane ends with the cancel): the pages read keep
// their text, and the others theirs (Save As writes it all without a warning about pages not read);
// Read All again reads to the end.
TEST_F(PelmarkDocumentRoad, ACancelledReadKeepsThePagesItRead)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    std::map<int, std::vector<std::string>> words;
    for (int i = 1; i <= 9; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "/page%02d.png", i);
        words[i] = PelmarkTesting::WriteTextPage(pages + name, 300 + static_cast<unsigned>(i));
        ASSERT_FALSE(words[i].empty());
    }
    const std::string docx = root.Path() + "/cancelled.docx";
    {
        CPelmarkProcess process({}, home.Path());
        const std::string window = StartWindow(process);
        ASSERT_FALSE(window.empty());
        // The folder of pages dropped on the page images; the pages wait for Read.
        ASSERT_TRUE(DragFile(pages, window, 455, 405));
        ASSERT_TRUE(WaitForLine(process, 0, "Processed 9 of 9", 240)) << process.ErrorsSoFar();
        WaitForQuiet(process, 2, 30);

        // Read All reads every page.
        size_t offset = process.ErrorsSoFar().size();
        Keys(window, "ctrl+shift+r");
        ASSERT_TRUE(WaitForLines(process, offset, {"Recognized 9 of 9", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar().substr(offset);

        // Read All again (its question whether to read the pages again answered with OK), cancelled
        // once 3 pages are read; the progress bar fills meanwhile.
        Keys(window, "ctrl+shift+r");
        ASSERT_FALSE(WaitForQuestion(process.Pid(), "already been recognized", 30).empty()) << "no question";
        offset = process.ErrorsSoFar().size();
        ASSERT_TRUE(AnswerQuestion(process.Pid()));
        ASSERT_TRUE(WaitForLine(process, offset, "Recognized 1 of 9", 240)) << process.ErrorsSoFar().substr(offset);
        const int early = ProgressFill(window);
        int late = early;
        EXPECT_TRUE(Within(120, [&] { return (late = ProgressFill(window)) > early; })) << "the progress bar does not grow: " << early;
        EXPECT_GT(late, 0) << "the progress bar stays empty";
        ASSERT_TRUE(WaitForLine(process, offset, "Recognized 3 of 9", 240)) << process.ErrorsSoFar().substr(offset);
        ClickCancel(window);
        ASSERT_TRUE(WaitForQuiet(process, 3, 60)) << process.ErrorsSoFar().substr(offset);
        EXPECT_EQ(std::string::npos, process.ErrorsSoFar().find("Recognized 9 of 9", offset)) << "the read was not cancelled";
        // The process pane's last line tells of the cancel.
        std::string pane;
        EXPECT_TRUE(Within(20, [&] { return (pane = ProcessPaneText(window)).find("Cancelled") != std::string::npos; })) << pane;

        // Save As DOCX (the toolbar's button): no warning about pages not read comes before the
        // file chooser (it would hold the chooser back); the pages read in the cancelled run and
        // the ones it did not reach are in the file with their text.
        ASSERT_TRUE(ClickForWindow(Pt(window, 184, 42), "Save As"));
        ChooseInPanel("Save As", docx, true);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Within(120, [&] { return std::filesystem::exists(docx); })) << process.ErrorsSoFar();
        // The export is opened once written (the document settings' default), here by the test's
        // stand-in for the desktop's opener.
        EXPECT_TRUE(Within(30, [&] { return EngineTesting::ReadFileBytes(home.Path() + "/opened.txt").find(docx) != std::string::npos; }));
        WaitForQuiet(process, 2, 30);
        const std::vector<std::string> exported = DocxWords(docx);
        EXPECT_GE(PelmarkTesting::ShareOfWords(words[1], exported), 0.8) << "page 1 lost its text";
        EXPECT_GE(PelmarkTesting::ShareOfWords(words[3], exported), 0.8) << "page 3 lost its text";
        EXPECT_GE(PelmarkTesting::ShareOfWords(words[9], exported), 0.8) << "page 9 lost its text";

        // Read All once more, to its end (its question answered with OK).
        Keys(window, "ctrl+shift+r");
        ASSERT_FALSE(WaitForQuestion(process.Pid(), "already been recognized", 30).empty()) << "no question";
        offset = process.ErrorsSoFar().size();
        ASSERT_TRUE(AnswerQuestion(process.Pid()));
        ASSERT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar().substr(offset);

        process.Signal(SIGTERM);
        process.Wait(60);
    }
}

// A document saved with Ctrl+S (Save Document) after its pages were read comes back after a new
// start from File ▸ Open Recent, from Open Document and dropped on the window.
TEST_F(PelmarkDocumentRoad, ASavedDocumentReopensFromTheWindow)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    std::map<int, std::vector<std::string>> words;
    for (int i = 1; i <= 3; i++) {
        words[i] = PelmarkTesting::WriteTextPage(pages + "/page" + std::to_string(i) + ".png", 500 + static_cast<unsigned>(i));
        ASSERT_FALSE(words[i].empty());
    }
    const std::string saved = root.Path() + "/Road document";
    {
        CPelmarkProcess process({}, home.Path());
        const std::string window = StartWindow(process);
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(DragFile(pages, window, 455, 405));
        ASSERT_TRUE(WaitForLine(process, 0, "Processed 3 of 3", 240)) << process.ErrorsSoFar();
        WaitForQuiet(process, 2, 30);
        const size_t offset = process.ErrorsSoFar().size();
        Keys(window, "ctrl+shift+r");
        ASSERT_TRUE(WaitForLines(process, offset, {"Recognized 3 of 3", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar().substr(offset);

        // Ctrl+S names the document folder in the file chooser.
        Keys(window, "ctrl+s");
        ChooseInPanel("Save Document", saved, true);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitForTitle(window, "Road document [", 60)) << Title(window) << "\n" << process.ErrorsSoFar();
        Quit(process, window);
    }
    // Every page of the saved document holds its text.
    for (int i : {1, 2, 3})
        EXPECT_TRUE(PageFilesHold(saved, words[i][0] + " " + words[i][1]) || PageFilesHold(saved, words[i][2])) << i;

    // Started again: File ▸ Open Recent holds the document; its first item opens it.
    {
        CPelmarkProcess process({}, home.Path());
        const std::string window = StartWindow(process);
        ASSERT_FALSE(window.empty());
        EXPECT_FALSE(WaitForTitle(window, "Road document", 3)) << "the document opened by itself";
        // The menu bar's File, its Open Recent, the document's item there.
        ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"File", "Open Recent", "Road document"}));
        EXPECT_TRUE(WaitForTitle(window, "Road document [", 60)) << Title(window) << "\n" << process.ErrorsSoFar();

        // New Document (Ctrl+N): a key sent before the window has the focus again is lost on a loaded
        // machine, so it is pressed once more then.
        const auto newDocument = [&] {
            bool untitled = false;
            for (int attempt = 0; attempt < 3 && !untitled; attempt++) {
                Keys(window, "ctrl+n");
                untitled = WaitForTitle(window, "Untitled", 30);
            }
            EXPECT_TRUE(untitled) << Title(window);
        };
        // Open Document (Ctrl+Shift+O): the document folder chosen in the folder chooser.
        newDocument();
        Keys(window, "ctrl+shift+o");
        ChooseInPanel("Open Document", saved);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(WaitForTitle(window, "Road document [", 60)) << Title(window) << "\n" << process.ErrorsSoFar();

        // The document folder dropped on the window.
        newDocument();
        ASSERT_TRUE(DragFile(saved, window, 455, 405));
        EXPECT_TRUE(WaitForTitle(window, "Road document [", 60)) << Title(window) << "\n" << process.ErrorsSoFar();
        Quit(process, window);
    }
}

// Three files opened one after another while the first one's ten pages are read (pages are read as they
// come): the two opened during the read wait for it and become pages after it.
TEST_F(PelmarkDocumentRoad, FilesOpenedDuringAReadAreAddedAfterIt)
{
    // Pages are read as they are added (the settings' default).
    std::filesystem::remove(home.Path() + "/config/Pelmark/com.zarvo.Pelmark.plist");
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    std::vector<std::vector<std::string>> words;
    for (unsigned i = 1; i <= 12; i++) {
        words.push_back(PelmarkTesting::WriteTextPage(pages + "/page" + std::to_string(i) + ".png", 400 + i));
        ASSERT_FALSE(words.back().empty());
    }
    // The first file holds ten pages, whose read lasts while the other two are opened.
    std::vector<std::string> convert = {"convert"};
    for (int i = 1; i <= 10; i++)
        convert.push_back(pages + "/page" + std::to_string(i) + ".png");
    convert.push_back(pages + "/file1.tif");
    ASSERT_EQ(0, EngineTesting::RunTool(convert, scratch));
    std::filesystem::rename(pages + "/page11.png", pages + "/file2.png");
    std::filesystem::rename(pages + "/page12.png", pages + "/file3.png");
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    const size_t offset = process.ErrorsSoFar().size();
    Open(window, pages + "/file1.tif");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForLine(process, offset, "Recogniz", 120)) << process.ErrorsSoFar().substr(offset);
    for (const char* name : {"file2.png", "file3.png"}) {
        Keys(window, "ctrl+o");
        ChooseInPanel("Open", pages + "/" + name);
        if (HasFatalFailure())
            return;
    }
    // The first file's pages were still being read: the others waited.
    EXPECT_EQ(std::string::npos, process.ErrorsSoFar().find("Recognized 10 of 10", offset)) << "the read ended too soon for the test";
    // The two single pages are read after the ten, one after the other, each in a run of its own
    // that has ended (a run may tell the same progress more than once).
    ASSERT_TRUE(Within(240, [&] {
        const std::string errors = process.ErrorsSoFar();
        size_t from = errors.find("Recognized 10 of 10", offset);
        if (from == std::string::npos)
            return false;
        int reads = 0;
        for (size_t end; (end = errors.find("Pelmark: Finished.", from)) != std::string::npos; from = end + 1)
            if (errors.substr(from, end - from).find("Recognized 1 of 1") != std::string::npos)
                reads++;
        return reads >= 2;
    })) << process.ErrorsSoFar().substr(offset);
    WaitForQuiet(process, 3, 60);
    // Saved as DOCX: the twelve pages' words.
    const std::string docx = root.Path() + "/three.docx";
    ASSERT_TRUE(ClickForWindow(Pt(window, 184, 42), "Save As"));
    ChooseInPanel("Save As", docx, true);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Within(120, [&] { return std::filesystem::exists(docx); })) << process.ErrorsSoFar();
    WaitForQuiet(process, 2, 30);
    const std::vector<std::string> exported = DocxWords(docx);
    for (size_t i = 0; i < words.size(); i++)
        EXPECT_GE(PelmarkTesting::ShareOfWords(words[i], exported), 0.8) << "page " << i + 1;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The Open chooser's files all chosen with Ctrl+A and opened with Enter (not the Open button)
// become pages, not just the one Enter lands on.
TEST_F(PelmarkDocumentRoad, EnterOpensEveryFileChosenInTheOpenPanel)
{
    const std::string pages = root.Path() + "/chosen";
    std::filesystem::create_directories(pages);
    for (unsigned i = 1; i <= 4; i++)
        ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/page" + std::to_string(i) + ".png", 500 + i).empty());
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    Keys(window, "ctrl+o");
    const std::string panel = WaitForWindow("^Open$", 120);
    ASSERT_FALSE(panel.empty()) << "no file chooser";
    Xdo({"windowactivate", "--sync", panel});
    // The folder typed into the location field and entered; then every file chosen, and Enter.
    Xdo({"type", "--delay", "15", pages + "/"});
    Xdo({"key", "Return"});
    ASSERT_TRUE(Within(60, [&] {
        Xdo({"key", "ctrl+a"});
        Xdo({"key", "Return"});
        return WaitForWindowGone("^Open$", 3);
    })) << "the file chooser stays";
    ASSERT_TRUE(WaitForLine(process, 0, "Processed 4 of 4", 120)) << process.ErrorsSoFar();
    EXPECT_EQ(std::string::npos, process.ErrorsSoFar().find("Processed 1 of 1")) << process.ErrorsSoFar();
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The pages of a PDF named on the command line, not read as they come, show the first of them in
// the page views as soon as they are imported, while they are still being processed (the title
// names page 1 before the last page is processed).
TEST_F(PelmarkDocumentRoad, ImportedPagesShowTheFirstOfThem)
{
    std::vector<std::string> images;
    for (unsigned i = 1; i <= 12; i++) {
        images.push_back(root.Path() + "/scan" + std::to_string(i) + ".png");
        ASSERT_FALSE(PelmarkTesting::WriteTextPage(images.back(), 520 + i).empty());
    }
    const std::string pdf = root.Path() + "/scans.pdf";
    ASSERT_TRUE(PageGenerator::WriteImagePdf(pdf, images));
    CPelmarkProcess process({pdf}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForLine(process, 0, "Imported pages: 12 of 12", 120)) << process.ErrorsSoFar();
    bool processed = false;
    EXPECT_TRUE(Within(120, [&] {
        processed = process.ErrorsSoFar().find("Processed 12 of 12") != std::string::npos;
        return Title(window).find("Untitled [1]") != std::string::npos || processed;
    })) << Title(window);
    EXPECT_FALSE(processed) << "page 1 was not shown before the pages were processed: " << Title(window);
    EXPECT_TRUE(WaitForTitle(window, "Untitled [1]", 60)) << Title(window);
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A page image named on the command line (as the desktop's Open With hands it over) opens in the
// window: the page is read and shown, and the text pane draws its text (a page of two columns with
// a table and a picture).
TEST_F(PelmarkDocumentRoad, AFileOnTheCommandLineOpensInTheWindow)
{
    const std::string page = root.Path() + "/two-columns.png";
    PageGenerator::CPage generated = PageGenerator::TwoColumnPage(7, 120, true);
    ASSERT_TRUE(PageGenerator::WritePng(generated, page));
    std::filesystem::remove(home.Path() + "/config/Pelmark/com.zarvo.Pelmark.plist");
    CPelmarkProcess process({page}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForTitle(window, "Untitled [1]", 240)) << Title(window) << "\n" << process.ErrorsSoFar();
    WaitForQuiet(process, 2, 60);
    // Dark pixels (the glyphs) in the text pane, right of the page images.
    const CFrame frame = Frame(window);
    const std::string text = root.Path() + "/text.png";
    int dark = 0;
    EXPECT_TRUE(Within(30, [&] {
        if (!Picture(window, text, frame.Width * 75 / 100, frame.Height * 20 / 100, frame.Width * 20 / 100, frame.Height * 40 / 100))
            return false;
        dark = std::atoi(PelmarkTesting::ToolOutput({"convert", text, "-colorspace", "Gray", "-negate", "-threshold", "50%", "-format",
                                                     "%[fx:round(mean*w*h)]", "info:"},
                                                    scratch)
                             .c_str());
        return dark > 500;
    })) << dark << " dark pixels in the text pane";
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A window frame kept from a larger screen, or moved past the screen's edges: the window opens
// whole on the screen (1400 x 1000 points here).
TEST_F(PelmarkDocumentRoad, TheWindowOpensOnTheScreen)
{
    WriteUserDefaults(home.Path(), "<key>MainWindowFrame</key><string>1100 -400 1300 1200</string>");
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    CFrame frame;
    EXPECT_TRUE(Within(10, [&] {
        frame = Frame(window);
        return frame.Width > 0 && frame.X >= 0 && frame.Y >= 0 && frame.X + frame.Width <= 1400 && frame.Y + frame.Height <= 1000;
    })) << frame.X << "," << frame.Y << " " << frame.Width << "x" << frame.Height;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// File ▸ Scan opens its window over the middle of the main window and whole on the screen (the
// window of a 1200-pixel screen once stood past its bottom edge at the screen's corner).
TEST_F(PelmarkDocumentRoad, TheScanWindowOpensOverTheMainWindowOnTheScreen)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    // A key sent before the window has the focus is lost on a loaded machine: pressed again then.
    std::string scan;
    for (int attempt = 0; attempt < 4 && scan.empty(); attempt++) {
        Keys(window, "ctrl+k");
        scan = WaitForWindow("^Import$", 30);  // by name alone: with a process, xdotool takes any of its windows
    }
    ASSERT_FALSE(scan.empty()) << process.ErrorsSoFar();
    CFrame main, frame;
    EXPECT_TRUE(Within(10, [&] {
        main = Frame(window);
        frame = Frame(scan);
        const int middle = main.X + main.Width / 2, scanMiddle = frame.X + frame.Width / 2;
        return frame.Width > 0 && frame.X >= 0 && frame.Y >= 0 && frame.X + frame.Width <= 1400 &&
               frame.Y + frame.Height <= 1000 && std::abs(middle - scanMiddle) <= 40;
    })) << "scan window " << frame.X << "," << frame.Y << " " << frame.Width << "x" << frame.Height << ", main window "
        << main.X << "," << main.Y << " " << main.Width << "x" << main.Height;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Escape answers the save question of Quit as its Cancel: the question goes and the program goes on
// with its document.
TEST_F(PelmarkDocumentRoad, EscapeCancelsTheSaveQuestion)
{
    const std::string page = root.Path() + "/page.png";
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(page, 77).empty());
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWindow(process);
    ASSERT_FALSE(window.empty());
    Open(window, page);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForLine(process, 0, "Processed 1 of 1", 120)) << process.ErrorsSoFar();
    WaitForQuiet(process, 2, 30);
    Keys(window, "ctrl+q");
    const std::string question = WaitForQuestion(process.Pid(), "Do you want to save the changes", 30);
    ASSERT_FALSE(question.empty()) << "no save question\n" << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForDrawn(question, 60) && WaitForFocus(question, 60)) << "the question is not shown";
    Xdo({"key", "Escape"});
    EXPECT_TRUE(Within(10, [&] { return ("\n" + Xdo({"search", "--onlyvisible", "--name", ".+"}) + "\n").find("\n" + question + "\n") == std::string::npos; }))
        << "Escape left the question";
    EXPECT_TRUE(Within(2, [&] { return !WaitForWindow("Pelmark$", 0, process.Pid()).empty(); })) << "the window went";
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
