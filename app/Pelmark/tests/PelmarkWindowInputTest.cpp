// The main window under what a user does to it while it works or with bad input: a read started
// from the toolbar, and a damaged file opened or dropped. Real program, real input (xdotool); what
// the window shows is read from its picture with the reader's own command-line program.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;

class PelmarkWindowInput : public PelmarkTesting::CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Added pages wait for the user's Read.
        WriteUserDefaults(home.Path(), "<key>ImportReadImportedPages</key><false/>");
    }

    // The text the window shows, read from its picture.
    std::string ShownText(const std::string& window)
    {
        const std::string picture = root.Path() + "/window.png";
        if (EngineTesting::RunTool({"import", "-window", window, picture}, scratch) != 0)
            return "<no picture>";
        EngineTesting::RunTool({"tesseract", picture, root.Path() + "/window", "-l", "eng"}, scratch);
        return EngineTesting::ReadFileBytes(root.Path() + "/window.txt");
    }

    // The toolbar's Read (its third button), until the read has begun: a click on a window that has
    // only just been drawn is now and then lost.
    void ClickRead(CPelmarkProcess& process, const CFrame& frame, size_t offset)
    {
        // The read has begun once its first step reports (preparing the images, on a loaded
        // machine long before the first page is read); only a click that started nothing is made
        // again.
        for (int attempt = 0; attempt < 3; attempt++) {
            Click({frame.X + 112, frame.Y + 42});
            if (Within(30, [&] {
                    const std::string errors = process.ErrorsSoFar();
                    return errors.find("Processing images", offset) != std::string::npos ||
                           errors.find("Recogniz", offset) != std::string::npos;
                }))
                return;
        }
    }

    // The program started and eight pages of text (of the seed) dropped on its window, where they
    // wait unread; the offset of standard error after their import.
    void StartWithPagesDropped(CPelmarkProcess& process, unsigned seed, std::string& window, size_t& offset)
    {
        const std::string pages = root.Path() + "/pages";
        std::filesystem::create_directories(pages);
        for (unsigned i = 1; i <= 8; i++)
            ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/page" + std::to_string(i) + ".png", seed + i).empty());
        ASSERT_TRUE(process.Start());
        window = WaitForWindow("Pelmark$", 120, process.Pid());
        ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
        offset = process.ErrorsSoFar().size();
        ASSERT_TRUE(DragFile(pages, window, 455, 405));
        ASSERT_TRUE(WaitForLine(process, offset, "Imported pages: 8 of 8", 120)) << process.ErrorsSoFar().substr(offset);
        // The import ends with its processing of the pages (on a loaded machine with pauses longer
        // than the quiet below).
        ASSERT_TRUE(WaitForLine(process, offset, "Processed 8 of 8", 120)) << process.ErrorsSoFar().substr(offset);
        WaitForQuiet(process, 3, 120);
    }

    // The program started, and Preferences opened from the Edit menu and drawn.
    void OpenPreferences(CPelmarkProcess& process, std::string& window, std::string& preferences)
    {
        ASSERT_TRUE(process.Start());
        window = WaitForWindow("Pelmark$", 120, process.Pid());
        ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
        ASSERT_TRUE(WaitForDrawn(window, 60));
        ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"Edit", "Preferences..."})) << lastRead;
        preferences = WaitForWindow("^Preferences$", 30);
        ASSERT_FALSE(preferences.empty()) << "no Preferences window";
        ASSERT_TRUE(WaitForDrawn(preferences, 60));
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            count++;
        return count;
    }

    CTempFolder home;
};

// Pages not read yet, read from the toolbar's Read: the window keeps drawing itself while the pages
// are read (the text editor's note on a page being read once took every window's text with it),
// and Cancel in the process pane stops the run.
TEST_F(PelmarkWindowInput, AReadFromTheToolbarLeavesTheWindowDrawnAndCancelWorks)
{
    CPelmarkProcess process({}, home.Path());
    std::string window;
    size_t offset = 0;
    StartWithPagesDropped(process, 60, window, offset);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(std::string::npos, process.ErrorsSoFar().find("Recogniz", offset)) << "the pages were read as they came";

    // The toolbar's Read (its third button).
    offset = process.ErrorsSoFar().size();
    const CFrame frame = Frame(window);
    ClickRead(process, frame, offset);
    ASSERT_TRUE(WaitForLine(process, offset, "Recognized 2 of 8", 120)) << process.ErrorsSoFar().substr(offset);
    const std::string shown = ShownText(window);
    EXPECT_NE(std::string::npos, shown.find("Rotate")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Recogniz")) << shown;  // the process pane's progress

    // Cancel, in the process pane: the run ends before the last page.
    Click({frame.X + frame.Width - 60, frame.Y + frame.Height - 89});
    WaitForQuiet(process, 3, 60);
    const std::string run = process.ErrorsSoFar().substr(offset);
    EXPECT_EQ(std::string::npos, run.find("Recognized 8 of 8")) << run;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A page of a running read opened from the page list: the text editor shows its note at the
// screen's size (a fit to the page it does not have once blew it up beyond drawing), and keys typed
// at the note, some held while the read ends, are not typed into the page's text.
TEST_F(PelmarkWindowInput, APageOfARunningReadShowsItsNoteAndTakesNoKeys)
{
    CPelmarkProcess process({}, home.Path());
    std::string window;
    size_t offset = 0;
    StartWithPagesDropped(process, 80, window, offset);
    if (HasFatalFailure())
        return;

    // Read (the toolbar's third button); page 6 opened from the page list while the first are read.
    offset = process.ErrorsSoFar().size();
    const CFrame frame = Frame(window);
    ClickRead(process, frame, offset);
    ASSERT_TRUE(WaitForLine(process, offset, "Recognized 1 of 8", 120)) << process.ErrorsSoFar().substr(offset);
    Click({frame.X + 90, frame.Y + 99 + 5 * 74});
    std::string shown;
    EXPECT_TRUE(Within(60, [&] { return (shown = ShownText(window)).find("This page is being read") != std::string::npos; }))
        << shown;

    // Keys typed at the note until the read is ending: the last wait in the queue while it ends.
    Click({frame.X + frame.Width * 3 / 4, frame.Y + frame.Height / 3});
    const auto ending = [&] { return process.ErrorsSoFar().find("90%", offset) != std::string::npos; };
    for (int i = 0; i < 600 && !ending(); i++) {
        Xdo({"type", "--delay", "0", "q"});
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(WaitForLine(process, offset, "100%", 120)) << process.ErrorsSoFar().substr(offset);
    WaitForQuiet(process, 3, 60);
    const std::string read = ShownText(window);
    EXPECT_EQ(std::string::npos, read.find("This page is being read")) << read;
    EXPECT_EQ(std::string::npos, read.find("qq")) << read;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A damaged file chosen in Open, and then dropped on the page list: the message pane shows the
// document's message each time, and the document keeps its one page.
TEST_F(PelmarkWindowInput, ADamagedFileOpenedOrDroppedShowsItsMessageAndChangesNothing)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/good.png", 71).empty());
    const std::string damaged = pages + "/damaged.png";
    std::ofstream(damaged) << "\x89PNG but nothing more";
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    Open(window, pages + "/good.png");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Within(60, [&] { return Xdo({"getwindowname", window}) == "Untitled [1] - Pelmark"; }))
        << Xdo({"getwindowname", window});
    WaitForQuiet(process, 2, 60);

    size_t offset = process.ErrorsSoFar().size();
    Open(window, damaged);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForLine(process, offset, "cannot be read", 60)) << process.ErrorsSoFar().substr(offset);
    WaitForQuiet(process, 2, 60);
    std::string shown = ShownText(window);
    EXPECT_EQ(1u, Count(shown, "cannot be read")) << shown;
    EXPECT_NE(std::string::npos, shown.find("damaged.png")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("Page 2")) << shown;
    EXPECT_EQ("Untitled [1] - Pelmark", Xdo({"getwindowname", window}));

    // The terminal's copy of the messages tells each text once: the drop is seen by its import.
    offset = process.ErrorsSoFar().size();
    ASSERT_TRUE(DragFile(damaged, window, 95, 305));
    ASSERT_TRUE(WaitForLine(process, offset, "Importing images", 60)) << process.ErrorsSoFar().substr(offset);
    WaitForQuiet(process, 3, 60);
    shown = ShownText(window);
    EXPECT_NE(std::string::npos, shown.find("damaged.png")) << shown;
    EXPECT_GE(Count(shown, "cannot be read"), 1u) << shown;
    EXPECT_EQ(std::string::npos, shown.find("Page 2")) << shown;
    EXPECT_EQ("Untitled [1] - Pelmark", Xdo({"getwindowname", window}));
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Edit ▸ Preferences… opens over the middle of the main window, its drop-downs say what they set,
// and a group of one language counts it as one.
TEST_F(PelmarkWindowInput, PreferencesOpenOverTheWindowWithLabelledChoices)
{
    CPelmarkProcess process({}, home.Path());
    std::string window, preferences;
    OpenPreferences(process, window, preferences);
    if (HasFatalFailure())
        return;
    CFrame main, frame;
    EXPECT_TRUE(Within(10, [&] {
        main = Frame(window);
        frame = Frame(preferences);
        return frame.Width > 0 && std::abs((main.X + main.Width / 2) - (frame.X + frame.Width / 2)) <= 40 &&
               std::abs((main.Y + main.Height / 2) - (frame.Y + frame.Height / 2)) <= 60;
    })) << "Preferences at " << frame.X << "," << frame.Y << " " << frame.Width << "x" << frame.Height << ", the window at "
        << main.X << "," << main.Y << " " << main.Width << "x" << main.Height;
    std::string shown;
    EXPECT_TRUE(Within(20, [&] {
        shown = ShownText(preferences);
        return shown.find("Save format:") != std::string::npos && shown.find("Pages:") != std::string::npos;
    })) << shown;
    EXPECT_EQ(shown.find("1 languages"), std::string::npos) << shown;
    Screenshot("preferences");
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The main menu bar is the main window's: Preferences, a secondary window, shows only its own
// content (520 points high, its settings at the top), with none of the bar's menu titles.
TEST_F(PelmarkWindowInput, PreferencesCarryNoMenuBar)
{
    CPelmarkProcess process({}, home.Path());
    std::string window, preferences;
    OpenPreferences(process, window, preferences);
    if (HasFatalFailure())
        return;
    std::string shown;
    EXPECT_TRUE(Within(20, [&] {
        shown = ShownText(preferences);
        return shown.find("Save format:") != std::string::npos;
    })) << shown;
    Screenshot("preferences-alone");
    for (const char* title : {"File", "Edit", "Image", "Areas"})
        EXPECT_EQ(shown.find(title), std::string::npos) << "the menu bar's " << title << " in Preferences:\n" << shown;
    EXPECT_LE(Frame(preferences).Height, 520) << "Preferences is taller than its content";
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
