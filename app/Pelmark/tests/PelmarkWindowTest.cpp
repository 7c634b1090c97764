// The main window on a display (Xvfb), driven as a user drives it: real key presses and clicks
// through xdotool, the desktop's file chooser typed into, the results read from the files written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "HostilePdfs.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"
#include "PrivateXServer.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

// What ImageMagick's format tells of the grey pixels (neither white paper, nor the flat
// placeholder, nor a row's colours) in the page list's picture column of a picture of the window:
// the print and frames of the rows' thumbnails.
std::string ThumbnailColumn(const std::string& png, const std::string& format, const std::string& scratch)
{
    const int height = std::atoi(ToolOutput({"identify", "-format", "%h", png}, scratch).c_str());
    if (height <= 0)
        return std::string();
    // The column left of the rows' texts, from below the toolbar to above the process pane.
    const std::string column = "48x" + std::to_string(height * 72 / 100) + "+4+" + std::to_string(height * 8 / 100);
    return ToolOutput({"convert", png, "-crop", column, "+repage", "-fx",
                       "(saturation<0.15 && lightness>0.15 && lightness<0.85) ? 1 : 0", "-format", format, "info:"},
                      scratch);
}

int ThumbnailPixels(const std::string& png, const std::string& scratch)
{
    return std::atoi(ThumbnailColumn(png, "%[fx:round(mean*w*h)]", scratch).c_str());
}

// The width and height the thumbnails take in the column (a single page: its thumbnail's).
std::pair<int, int> ThumbnailSize(const std::string& png, const std::string& scratch)
{
    const std::string box = ThumbnailColumn(png, "%@", scratch);
    int width = 0, height = 0;
    if (std::sscanf(box.c_str(), "%dx%d", &width, &height) != 2)
        return {0, 0};
    return {width, height};
}

class PelmarkWindow : public PelmarkTesting::CWindowTest {
protected:
    // How a run with a corrected untitled document ends without the user's answer: the display goes
    // away, or the program is asked to stop (SIGTERM).
    enum class EEnd { DisplayGone, StopSignal };
    void EndsKeepingTheDocument(const std::string& page, EEnd end, bool quitAsked);

    // The mean colour saturation of the window's picture, and the picture kept as PNG.
    double Saturation(const std::string& window, const std::string& png)
    {
        if (!WaitForDrawn(window, 60))
            return -1;
        int status = -1;
        ToolOutput({"import", "-window", window, png}, scratch, &status);
        if (status != 0)
            return -1;
        const std::string mean =
            ToolOutput({"convert", png, "-colorspace", "HSL", "-channel", "G", "-separate", "-format", "%[fx:mean]", "info:"}, scratch);
        return std::atof(mean.c_str());
    }

    // Sets a boolean in the user defaults the program wrote into the home's configuration folder.
    static bool SetUserDefault(const std::string& home, const std::string& key, bool value)
    {
        const std::string path = home + "/config/Pelmark/com.zarvo.Pelmark.plist";
        std::string text = EngineTesting::ReadFileBytes(path);
        const std::string name = "<key>" + key + "</key>";
        const size_t at = text.find(name);
        if (at == std::string::npos)
            return false;
        const size_t begin = text.find('<', at + name.size());
        const size_t end = text.find('>', begin);
        if (begin == std::string::npos || end == std::string::npos)
            return false;
        text.replace(begin, end + 1 - begin, value ? "<true/>" : "<false/>");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return true;
    }
};

// A page turned a quarter: its row in the page list shows a fresh thumbnail, made from the page's
// new image.
TEST_F(PelmarkWindow, ATurnedPageGetsAFreshThumbnail)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/upright.png", 41).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, pages + "/upright.png");
    ASSERT_FALSE(window.empty());
    const std::string upright = root.Path() + "/upright-window.png";
    Saturation(window, upright);
    const auto [width, height] = ThumbnailSize(upright, scratch);
    EXPECT_GT(height, width) << "no upright thumbnail in the page list";

    // Image ▸ Rotate Right; a question about the page's text is answered with its default.
    const std::string turned = root.Path() + "/turned-window.png";
    std::pair<int, int> size;
    const auto thumbnailTurned = [&] {
        Saturation(window, turned);
        size = ThumbnailSize(turned, scratch);
        return size.first > size.second;
    };
    EXPECT_TRUE(KeysAndAnswer(window, process.Pid(), "ctrl+t", thumbnailTurned));
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < limit) {
        Saturation(window, turned);
        size = ThumbnailSize(turned, scratch);
        if (size.first > size.second)
            break;
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_GT(size.first, size.second) << "the thumbnail stays upright: " << size.first << "x" << size.second;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A page opened from a JPEG file it keeps as it came has no PNG of its own until its image
// changes: its row in the page list shows its thumbnail all the same, made from the JPEG.
TEST_F(PelmarkWindow, APageKeptAsItsJpegShowsItsThumbnail)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/page.png", 44).empty());
    ASSERT_EQ(0, EngineTesting::RunTool({"convert", pages + "/page.png", "-quality", "92", pages + "/page.jpg"}));
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, pages + "/page.jpg");
    ASSERT_FALSE(window.empty());
    const std::string shown = root.Path() + "/jpeg-window.png";
    std::pair<int, int> size;
    EXPECT_TRUE(Within(60, [&] {
        Saturation(window, shown);
        size = ThumbnailSize(shown, scratch);
        return size.first > 0 && size.second > size.first;
    })) << "no thumbnail in the page list: " << size.first << "x" << size.second;
    // The document's file of the page's image is the JPEG: no PNG was written for it.
    int jpegs = 0, pngs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "pages") {
            jpegs += entry.path().extension() == ".jpg";
            pngs += entry.path().extension() == ".png";
        }
    EXPECT_EQ(1, jpegs);
    EXPECT_EQ(0, pngs);
    process.Signal(SIGTERM);
    process.Wait(60);
}

// What a run with the window keeps of its own (the untitled document and its pages, settings, data
// and caches, its temporary folder) is the user's alone, with a page open and after the end.
TEST_F(PelmarkWindow, WhatARunWithTheWindowKeepsIsTheUsersAlone)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/page.png", 43).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    ASSERT_FALSE(StartAndOpen(process, pages + "/page.png").empty());
    EXPECT_EQ("", PelmarkTesting::OpenToOthers(home.Path())) << "with the page open";
    process.Signal(SIGTERM);
    process.Wait(60);
    EXPECT_EQ("", PelmarkTesting::OpenToOthers(home.Path())) << "after the end";
}

TEST_F(PelmarkWindow, OpenReadCorrectExportQuitAndReopen)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    const std::vector<std::string> first = PelmarkTesting::WriteTextPage(pages + "/first.png", 11);
    const std::vector<std::string> second = PelmarkTesting::WriteTextPage(pages + "/second.png", 12);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    CTempFolder home;
    const std::string output = root.Path() + "/out/corrected.docx";
    const std::string saved = root.Path() + "/out/Corrected document";
    std::filesystem::create_directories(root.Path() + "/out");
    std::string errors;
    {
        CPelmarkProcess process({}, home.Path());
        ASSERT_TRUE(process.Start());
        const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
        ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();

        // File ▸ Open, twice: one page image each time, typed into the file chooser.
        const double before = Saturation(window, root.Path() + "/before.png");
        // Each page is read as it comes (the settings' mode for added pages).
        for (const char* name : {"first.png", "second.png"}) {
            const size_t offset = process.ErrorsSoFar().size();
            Open(window, pages + "/" + name);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240))
                << process.ErrorsSoFar();
        }
        EXPECT_TRUE(WaitForTitle(window, "Untitled [", 60)) << Title(window);

        // Read all; the page view shows the blocks the reading found (coloured frames on a white page).
        // The pages were read as they came (the settings' mode for added pages): Read All asks
        // whether to read them again, and the default answer does.
        const size_t offset = process.ErrorsSoFar().size();
        // The question must come: a read that starts first (its progress lines) does not end the
        // wait, or a question shown later would stay unanswered.
        EXPECT_TRUE(KeysAndAnswer(window, process.Pid(), "ctrl+shift+r", [] { return false; }));
        ASSERT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar();
        const std::string screenshot = root.Path() + "/window.png";
        double after = -1;
        // The page list's rows show their pages' thumbnails, made in the background.
        Within(60, [&] { return (after = Saturation(window, screenshot)) > before && ThumbnailPixels(screenshot, scratch) > 100; });
        EXPECT_GT(after, before) << "no blocks shown";
        EXPECT_GT(ThumbnailPixels(screenshot, scratch), 100) << "no thumbnails in the page list";
        // The picture README.md shows, when asked for: made smaller, in a palette of colours.
        if (const char* keep = getenv("PELMARK_SCREENSHOT")) {
            EXPECT_EQ(0, EngineTesting::RunTool({"convert", screenshot, "-resize", "60%", "-colors", "64", std::string("PNG8:") + keep},
                                                scratch));
        }

        // A word typed into the text editor where it was clicked.
        const CFrame frame = Frame(window);
        const int x = frame.X, y = frame.Y, width = frame.Width, height = frame.Height;
        ASSERT_GT(width, 0);
        // The click and the keys reach the window in their order.
        Click({x + width * 72 / 100, y + height * 10 / 100});
        Xdo({"type", "--delay", "30", "Zorblax "});

        // Save as DOCX (the toolbar's button) through the file chooser.
        ASSERT_TRUE(ClickForWindow({x + 184, y + 42}, "Save As"));
        ChooseInPanel("Save As", output, true);
        if (HasFatalFailure())
            return;
        // The export is written once its file is a complete archive.
        int unzipped = -1;
        Within(120, [&] { return ToolOutput({"unzip", "-tq", output}, scratch, &unzipped), unzipped == 0; });
        ASSERT_EQ(0, unzipped) << process.ErrorsSoFar();

        // Quit: the close question is answered with its default button, Save, and the document
        // folder is named in the file chooser.
        Keys(window, "ctrl+q");
        ASSERT_TRUE(WaitForWindowCount(process.Pid(), 2, 30)) << "no close question";
        ASSERT_TRUE(AnswerQuestion(process.Pid()));
        ChooseInPanel("Save Document", saved, true);
        if (HasFatalFailure())
            return;
        const PelmarkTesting::CRunResult result = process.Wait(120);
        EXPECT_EQ(0, result.Status) << result.Errors;
        for (const std::string& line : PelmarkTesting::HostLines(result.Errors))
            if (line.find("dconf") == std::string::npos && line.find("Cursors") == std::string::npos && !line.empty())
                errors += line + "\n";
        EXPECT_TRUE(std::filesystem::is_directory(saved)) << result.Errors;
    }

    // The DOCX holds the correction and the other page's text.
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", output, "word/document.xml"}, root.Path() + "/document.xml"));
    EXPECT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", root.Path() + "/document.xml"}));
    const std::string document = EngineTesting::ReadFileBytes(root.Path() + "/document.xml");
    EXPECT_NE(std::string::npos, document.find("Zorblax"));
    // Both pages' words (counted each time they occur), the tags aside.
    std::string text;
    bool inTag = false;
    for (char c : document) {
        if (c == '<' || c == '>')
            inTag = c == '<', text += ' ';
        else if (!inTag)
            text += c;
    }
    std::vector<std::string> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    const std::vector<std::string> words = EngineTesting::SplitWords(text);
    EXPECT_GE(PelmarkTesting::ShareOfWords(expected, words), 0.9) << words.size() << " words; first " << PelmarkTesting::ShareOfWords(first, words)
                                                  << ", second " << PelmarkTesting::ShareOfWords(second, words) << "\n" << errors;

    // The correction reached the saved document's pages.
    EXPECT_TRUE(PageFilesHold(saved, "Zorblax")) << "the saved document lacks the correction";

    // Started again with "OpenLastBatch" switched on in the user's settings: the document saved on
    // Quit (the last opened one) reopens, and nothing asks about a document not closed properly.
    ASSERT_TRUE(SetUserDefault(home.Path(), "OpenLastBatch", true));
    CPelmarkProcess again({}, home.Path());
    ASSERT_TRUE(again.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, again.Pid());
    ASSERT_FALSE(window.empty()) << again.ErrorsSoFar();
    EXPECT_TRUE(WaitForTitle(window, "Corrected document [", 60)) << Title(window) << "\n" << again.ErrorsSoFar();
    EXPECT_EQ(std::string::npos, again.ErrorsSoFar().find("not closed properly"));
    again.Signal(SIGTERM);
    again.Wait(60);
    // Closed again as it was opened: the document folder stays.
    EXPECT_TRUE(PageFilesHold(saved, "Zorblax"));
}

// A page image dragged from another program (a GTK window standing in for a file manager) and
// dropped on the page list becomes the document's last page.
TEST_F(PelmarkWindow, AFileDroppedOnThePageListBecomesTheLastPage)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/first.png", 21).empty());
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/dropped.png", 22).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, pages + "/first.png");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForTitle(window, "Untitled [1]", 30)) << Title(window);

    // Pressed on the source, moved in steps onto the page list, released there.
    const size_t offset = process.ErrorsSoFar().size();
    ASSERT_TRUE(DragFile(pages + "/dropped.png", window, 95, 305));
    EXPECT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar();
    // The dropped page opens as page 2.
    EXPECT_TRUE(WaitForTitle(window, "Untitled [2]", 30)) << Title(window);
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Reading 20 pages (a folder dropped on the window): the window answers while the pages are read,
// Cancel stops the run, and the pages read so far stay read.
TEST_F(PelmarkWindow, CancelStopsALongReadAndTheWindowKeepsAnswering)
{
    const std::string pages = root.Path() + "/twenty";
    std::filesystem::create_directories(pages);
    for (unsigned i = 1; i <= 20; i++)
        ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/page" + std::to_string(i) + ".png", 30 + i).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    // The folder dropped on the page images.
    const size_t offset = process.ErrorsSoFar().size();
    ASSERT_TRUE(DragFile(pages, window, 455, 405));

    // Pages are being read.
    ASSERT_TRUE(WaitForLines(process, offset, {"Recognized 2 of 20"}, 0) ||
                [&] {
                    const auto limit = std::chrono::steady_clock::now() + 240s;
                    while (std::chrono::steady_clock::now() < limit) {
                        if (process.ErrorsSoFar().find("Recognized 2 of 20", offset) != std::string::npos)
                            return true;
                        std::this_thread::sleep_for(200ms);
                    }
                    return false;
                }())
        << process.ErrorsSoFar();
    // Cancel, in the process pane.
    ClickCancel(window);
    // The window answers meanwhile: the page clicked in the page list opens.
    Xdo({"mousemove", "--sync", "60", "80"});
    Xdo({"click", "1"});
    const auto clicked = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitForTitle(window, "Untitled [1]", 10)) << Title(window);
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 5s);

    // The run ends soon: no progress line after a few seconds, and not all pages were read.
    ASSERT_TRUE(WaitForQuiet(process, 3, 60)) << process.ErrorsSoFar().substr(offset);
    const std::string before = process.ErrorsSoFar();
    EXPECT_EQ(std::string::npos, before.find("Recognized 20 of 20", offset)) << before.substr(offset);
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A window started on a PDF whose page takes long to draw (forms drawing one another 2^30 times):
// Cancel in the process pane ends the import soon and the window goes on, and Ctrl-C during the
// import ends the program within a second, the early render of the page included.
TEST_F(PelmarkWindow, CancelAndCtrlCEndTheImportOfAPageThatTakesLongToDraw)
{
    const std::string pdf = root.Path() + "/forms.pdf";
    std::ofstream(pdf, std::ios::binary) << EngineTesting::FormTreePdf(31, 2);
    {
        CTempFolder home;
        CPelmarkProcess process({pdf}, home.Path());
        ASSERT_TRUE(process.Start());
        const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
        ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
        ASSERT_TRUE(WaitForLine(process, 0, "Importing images: 0%", 60)) << process.ErrorsSoFar();
        std::this_thread::sleep_for(2s);  // well inside the render
        ClickCancel(window);
        const auto clicked = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitForLine(process, 0, "cancelled", 20)) << process.ErrorsSoFar();
        // Soon, well before the page would have been drawn, on a busy machine too.
        EXPECT_LT(std::chrono::steady_clock::now() - clicked, 10s) << process.ErrorsSoFar();
        EXPECT_EQ(std::string::npos, process.ErrorsSoFar().find("takes too long to draw")) << process.ErrorsSoFar();
        process.Signal(SIGTERM);
        process.Wait(60);
    }
    CTempFolder home;
    CPelmarkProcess process({pdf}, home.Path());
    ASSERT_TRUE(process.Start());
    ASSERT_FALSE(WaitForWindow("Pelmark$", 120, process.Pid()).empty()) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForLine(process, 0, "Importing images: 0%", 60)) << process.ErrorsSoFar();
    std::this_thread::sleep_for(2s);
    const auto interrupted = std::chrono::steady_clock::now();
    process.Signal(SIGINT);
    PelmarkTesting::CRunResult result = process.Wait(60);
    EXPECT_FALSE(result.TimedOut) << result.Errors;
    // Well under a second on an idle machine; a busy one is given fifteen (a machine loaded four
    // times over took eleven), below the 30 s the page would draw for on an idle one.
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 15s) << result.Errors;
    EXPECT_EQ(std::string::npos, result.Errors.find("takes too long to draw")) << result.Errors;
}

// An X server of the test's own, which the test can take away; the test's processes (xdotool, the
// program) use it while it stands.
class CPrivateDisplay {
public:
    CPrivateDisplay()
    {
        const char* before = getenv("DISPLAY");
        previous = before ? before : "";
    }
    ~CPrivateDisplay()
    {
        Stop();
        setenv("DISPLAY", previous.c_str(), 1);
    }
    CPrivateDisplay(const CPrivateDisplay&) = delete;
    CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;

    bool Start()
    {
        if (!server.Start())
            return false;
        setenv("DISPLAY", server.Display().c_str(), 1);
        return true;
    }
    // Takes the display away (the server ends).
    void Stop() { server.Stop(); }

private:
    CPrivateXServer server{"1400x1000x24"};
    std::string previous;
};

// The window stays where the user put it: the program's own changes of its frame (the layout it
// restores, the layout it keeps at the end) start from that place, so the next run opens there too.
TEST_F(PelmarkWindow, AWindowPutSomewhereStaysThereAndOpensThereNextTime)
{
    CTempFolder home;
    const int x = 37, y = 23;
    auto putAt = [&](const CFrame& frame) { return std::abs(frame.X - x) <= 1 && std::abs(frame.Y - y) <= 1; };
    std::string window;
    {
        CPelmarkProcess process({}, home.Path());
        ASSERT_TRUE(process.Start());
        window = WaitForWindow("Pelmark$", 120, process.Pid());
        ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
        ASSERT_TRUE(WaitForDrawn(window, 60));
        // (the layout restored as the window comes up may still move it once)
        ASSERT_TRUE(Within(20, [&] {
            Xdo({"windowmove", window, std::to_string(x), std::to_string(y)});
            return putAt(Frame(window));
        }));
        // The user makes it smaller: its top left corner stays.
        Xdo({"windowsize", window, "1000", "700"});
        EXPECT_TRUE(Within(20, [&] { return Frame(window).Width == 1000; }));
        EXPECT_TRUE(putAt(Frame(window))) << Frame(window).X << "," << Frame(window).Y;
        process.Signal(SIGTERM);
        process.Wait(60);
    }
    CPelmarkProcess again({}, home.Path());
    ASSERT_TRUE(again.Start());
    window = WaitForWindow("Pelmark$", 120, again.Pid());
    ASSERT_FALSE(window.empty()) << again.ErrorsSoFar();
    ASSERT_TRUE(WaitForDrawn(window, 60));
    // Once the window shows with its layout, it is where it was left, at its size.
    CFrame frame;
    EXPECT_TRUE(Within(10, [&] { return putAt(frame = Frame(window)) && frame.Width == 1000; }))
        << "the window opens at " << frame.X << "," << frame.Y << " (" << frame.Width << "x" << frame.Height << ")";
    again.Signal(SIGTERM);
    again.Wait(60);
}

// A document with a correction is open, with the window idle or with the close question of Quit
// waiting for the user, when the run is ended so: the program ends as Quit ends it, with status 0
// and without a question (one that was up ends as its Cancel, nothing saved); the untitled document
// keeps its folder with the page and the correction, and the next start offers it back (the
// recovery question) with its page.
void PelmarkWindow::EndsKeepingTheDocument(const std::string& page, EEnd end, bool quitAsked)
{
    CTempFolder home;
    CPrivateDisplay display;
    ASSERT_TRUE(display.Start());
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    const size_t offset = process.ErrorsSoFar().size();
    Open(window, page);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForTitle(window, "Untitled [1]", 30)) << Title(window);
    // A correction typed into the text editor.
    const auto frame = Frame(window);
    Click({frame.X + frame.Width * 72 / 100, frame.Y + frame.Height * 10 / 100});
    Xdo({"type", "--delay", "30", "Quuxine "});
    // The run ends once the editor shows the correction: the program has taken the keys.
    ASSERT_TRUE(Within(60, [&] { return ShowsWordWith(window, "Quuxine"); })) << "the correction does not show";
    if (quitAsked) {
        Keys(window, "ctrl+q");
        const std::string question = WaitForQuestion(process.Pid(), "Do you want to save the changes", 30);
        ASSERT_FALSE(question.empty()) << "no close question\n" << process.ErrorsSoFar();
        ASSERT_TRUE(WaitForDrawn(question, 60)) << "the close question is not drawn";
    }

    if (end == EEnd::DisplayGone)
        display.Stop();
    else
        process.Signal(SIGTERM);
    const auto ended = std::chrono::steady_clock::now();
    const PelmarkTesting::CRunResult result = process.Wait(60);
    EXPECT_LT(std::chrono::steady_clock::now() - ended, 15s);
    EXPECT_FALSE(result.TimedOut);
    EXPECT_EQ(0, result.Status) << result.Errors;
    EXPECT_EQ(end == EEnd::DisplayGone, result.Errors.find("the display closed: quitting") != std::string::npos)
        << result.Errors;
    // The untitled document's folder stays, with the page and the correction.
    const std::string untitled = home.Path() + "/state/Pelmark/untitled";
    EXPECT_TRUE(PageFilesHold(untitled, "Quuxine")) << result.Errors;

    // The next start offers the document back; recovered, it shows its page.
    if (end == EEnd::DisplayGone) {
        ASSERT_TRUE(display.Start());
    }
    CPelmarkProcess again({}, home.Path());
    ASSERT_TRUE(again.Start());
    // The question comes during the start, before the main window shows; its default button recovers.
    const std::string question = WaitForWindow("not closed properly", 120, again.Pid());
    ASSERT_FALSE(question.empty()) << again.ErrorsSoFar();
    ASSERT_TRUE(AnswerWindow(question)) << "the recovery question stays";
    const std::string reopened = WaitForWindow("Pelmark$", 120, again.Pid());
    ASSERT_FALSE(reopened.empty()) << again.ErrorsSoFar();
    EXPECT_TRUE(WaitForTitle(reopened, "Untitled (Recovered) [1]", 60)) << Title(reopened) << "\n" << again.ErrorsSoFar();
    again.Signal(SIGTERM);
    again.Wait(60);
}

TEST_F(PelmarkWindow, ADisplayThatGoesAwayEndsTheRunAndTheDocumentComesBack)
{
    const std::string page = root.Path() + "/page.png";
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(page, 41).empty());
    for (const bool quitAsked : {false, true}) {
        SCOPED_TRACE(quitAsked ? "the close question up" : "the window idle");
        EndsKeepingTheDocument(page, EEnd::DisplayGone, quitAsked);
        if (HasFatalFailure())
            return;
    }
}

// A stop signal while the close question waits for the user ends the run at once (not once the
// question is answered).
TEST_F(PelmarkWindow, AStopSignalDuringTheCloseQuestionEndsTheRunAndTheDocumentComesBack)
{
    const std::string page = root.Path() + "/page.png";
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(page, 43).empty());
    EndsKeepingTheDocument(page, EEnd::StopSignal, true);
}

}  // namespace
