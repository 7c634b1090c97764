// Saving the document in the main window as a user does, on a display (Xvfb) with real input
// (xdotool), with a window manager (the page list takes the focus a click gives it): Save Document
// after a click in the page list, the File and Edit menus' commands in that state, Save Document on
// a document that has its name, and a document folder named on the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Whether the process still runs: neither gone nor ended and waiting to be reaped.
bool Alive(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t name = stat.rfind(") ");
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] != 'Z';
}

// A command of the menus, chosen by its key or through the menus; the window it opens (its title),
// if any, is closed with Escape.
struct CCommand {
    const char* name;
    const char* keys;                 // its key, when it has one
    std::vector<std::string> menus;   // else the menu bar's labels down to its item
    const char* opens;                // the title of the window it opens
};

class PelmarkSaving : public PelmarkTesting::CWindowTest {
protected:
    // Starts the program and opens three pages (one TIFF file) through File ▸ Open, read as they
    // come; answers the window once they are read.
    std::string StartWithReadPages(CPelmarkProcess& process)
    {
        std::vector<std::string> convert = {"convert"};
        for (unsigned i = 1; i <= 3; i++) {
            const std::string page = root.Path() + "/page" + std::to_string(i) + ".png";
            words.push_back(PelmarkTesting::WriteTextPage(page, 600 + i));
            convert.push_back(page);
        }
        const std::string tiff = root.Path() + "/three.tif";
        convert.push_back(tiff);
        if (EngineTesting::RunTool(convert, scratch) != 0) {
            ADD_FAILURE() << "no page file";
            return std::string();
        }
        const std::string window = StartAndOpen(process, tiff);
        if (!window.empty())
            WaitForQuiet(process, 2, 60);
        return window;
    }

    // Clicks the page's row (from 0) in the page list, which takes the keyboard.
    void ClickPage(const std::string& window, int row)
    {
        const CFrame frame = Frame(window);
        Click({frame.X + 90, frame.Y + 99 + 74 * row});
        std::this_thread::sleep_for(300ms);
    }

    // Chooses the page's row (from 0) in the page list with a click that changes the list's
    // selection, as after a read that ended on another page: while the window shows that page
    // already, another one is chosen first. Waits until the window shows the page.
    void ChoosePage(const std::string& window, int row)
    {
        const auto shows = [&](int r) { return "[" + std::to_string(r + 1) + "]"; };
        if (Title(window).find(shows(row)) != std::string::npos) {
            ClickPage(window, (row + 1) % 3);
            ASSERT_TRUE(WaitForTitle(window, shows((row + 1) % 3), 30)) << Title(window);
        }
        ClickPage(window, row);
        ASSERT_TRUE(WaitForTitle(window, shows(row), 30)) << Title(window);
    }

    // Saves the document with Save Document (Ctrl+S, or File ▸ Save Document), its folder typed into
    // the file chooser; waits until the window names it.
    void SaveNamed(CPelmarkProcess& process, const std::string& window, const std::string& folder, bool throughMenu = false)
    {
        if (throughMenu)
            ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"File", "Save Document…"}));
        else
            Keys(window, "ctrl+s");
        ChooseInPanel("Save Document", folder, true);
        if (HasFatalFailure())
            return;
        const std::string name = std::filesystem::path(folder).filename().string();
        ASSERT_TRUE(WaitForTitle(window, name + " [", 60) || !Alive(process.Pid()))
            << Title(window) << "\n" << process.ErrorsSoFar();
        ASSERT_TRUE(Alive(process.Pid())) << "the program ended after Save Document\n" << process.ErrorsSoFar();
    }

    // Runs each command after a click on a page of the page list (the first, then the next, round
    // the list); the window a command opens is closed with Escape. The program runs on after each,
    // with its window.
    void RunAfterAPageListClick(CPelmarkProcess& process, const std::string& window, const std::vector<CCommand>& commands)
    {
        int row = 0;
        for (const CCommand& command : commands) {
            SCOPED_TRACE(command.name);
            ClickPage(window, row);
            row = (row + 1) % 3;
            const std::vector<std::string> before = ShownWindows(process.Pid());
            if (command.keys)
                Keys(window, command.keys);
            else if (!ChooseFromMenus(window, process.Pid(), command.menus))
                continue;
            if (command.opens) {
                const std::string opened = WaitForWindow("^" + std::string(command.opens) + "$", 60);
                EXPECT_FALSE(opened.empty()) << "no window \"" << command.opens << "\"";
                if (!opened.empty())
                    CloseWindow(opened);
            }
            // Whatever it started has run meanwhile.
            WaitForQuiet(process, 2, 60);
            ASSERT_TRUE(Alive(process.Pid())) << "the program ended\n" << process.ErrorsSoFar();
            ASSERT_FALSE(WaitForWindow("Pelmark$", 10, process.Pid()).empty()) << "the main window went";
            // Nothing else it opened stays (a menu, a question).
            EXPECT_TRUE(Within(20, [&] { return WindowCount(process.Pid()) <= before.size(); }))
                << WindowCount(process.Pid()) << " windows shown";
        }
    }
    // Closes the window with Escape (pressed again while it stays: a key that comes before the
    // window takes the keyboard is lost).
    void CloseWindow(const std::string& shown)
    {
        for (int attempt = 0; attempt < 4; attempt++) {
            WaitForFocus(shown, 20);
            Xdo({"key", "--clearmodifiers", "Escape"});
            if (Within(10, [&] { return ("\n" + Xdo({"search", "--onlyvisible", "--name", ".+"}) + "\n").find("\n" + shown + "\n") == std::string::npos; }))
                return;
        }
        ADD_FAILURE() << "the window " << Title(shown) << " stays";
    }

    CTempFolder home;
    std::vector<std::vector<std::string>> words;
};

// Three pages read, page 1 clicked in the page list, Ctrl+S, a name typed in the file chooser and
// Enter: the document is saved there, the window names it, and the program goes on (it once ended
// with a crash here, the menus asking for the page the list's selection had before the save).
TEST_F(PelmarkSaving, SaveDocumentAfterAClickInThePageListSavesAndGoesOn)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWithReadPages(process);
    ASSERT_FALSE(window.empty());
    ChoosePage(window, 0);
    if (HasFatalFailure())
        return;
    const std::string saved = root.Path() + "/Clicked";
    SaveNamed(process, window, saved);
    if (HasFatalFailure())
        return;
    // The Document menu opened then (its Read Page names what the page list's selection holds)
    // and closed again.
    const std::vector<std::string> shown = ShownWindows(process.Pid());
    ASSERT_TRUE(ClickLabel(window, "Document", 40));
    EXPECT_FALSE(WaitForNewWindow(process.Pid(), shown, 20).empty()) << "no Document menu";
    Xdo({"key", "Escape"});
    EXPECT_TRUE(Within(20, [&] { return WindowCount(process.Pid()) <= shown.size() || !Alive(process.Pid()); }));
    ASSERT_TRUE(Alive(process.Pid())) << "the program ended once the Document menu opened\n" << process.ErrorsSoFar();
    // After a click on another page, it still runs and shows its pages.
    ClickPage(window, 1);
    EXPECT_TRUE(WaitForTitle(window, "Clicked [2]", 30)) << Title(window);
    ASSERT_TRUE(Alive(process.Pid())) << process.ErrorsSoFar();
    for (size_t i = 0; i < words.size(); i++)
        EXPECT_TRUE(PageFilesHold(saved, words[i][0] + " " + words[i][1]) || PageFilesHold(saved, words[i][2])) << "page " << i + 1;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Every command of the File menu that leaves the document open, after a click in the page list
// (the document saved with its name first), then Close Document, New Document and Quit.
TEST_F(PelmarkSaving, TheFileMenusCommandsAfterAClickInThePageList)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWithReadPages(process);
    ASSERT_FALSE(window.empty());
    ChoosePage(window, 0);
    if (HasFatalFailure())
        return;
    // Through the menu, whose items are checked (the page list's selection asked) as it opens.
    SaveNamed(process, window, root.Path() + "/Clicked", true);
    if (HasFatalFailure())
        return;
    const std::vector<CCommand> commands = {
        {"Save Document", "ctrl+s", {}, nullptr},
        {"Open Images or PDF", "ctrl+o", {}, "Open"},
        {"Open Document", "ctrl+shift+o", {}, "Open Document"},
        {"Open Recent", nullptr, {"File", "Open Recent", "Clicked"}, nullptr},
        {"Send To Clipboard", nullptr, {"File", "Send To", "Clipboard"}, nullptr},
        {"Print", "ctrl+p", {}, "Print"},
    };
    RunAfterAPageListClick(process, window, commands);
    if (HasFatalFailure())
        return;
    // Close Document, then New Document: the window stays, with an untitled document.
    ClickPage(window, 0);
    Keys(window, "ctrl+w");
    EXPECT_TRUE(Within(30, [&] { return Title(window).find("Clicked") == std::string::npos; })) << Title(window);
    ASSERT_TRUE(Alive(process.Pid())) << "Close Document\n" << process.ErrorsSoFar();
    Keys(window, "ctrl+n");
    EXPECT_TRUE(WaitForTitle(window, "Untitled", 30)) << Title(window);
    ASSERT_TRUE(Alive(process.Pid())) << "New Document\n" << process.ErrorsSoFar();
    // Quit ends the program without a question (the new document has no pages).
    Keys(window, "ctrl+q");
    EXPECT_EQ(0, process.Wait(60).Status) << process.ErrorsSoFar();
}

// Every command of the Edit menu after a click in the page list, the document untitled and saved.
TEST_F(PelmarkSaving, TheEditMenusCommandsAfterAClickInThePageList)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWithReadPages(process);
    ASSERT_FALSE(window.empty());
    const std::vector<CCommand> commands = {
        {"Undo", "ctrl+z", {}, nullptr},
        {"Redo", "ctrl+shift+z", {}, nullptr},
        {"Select All", "ctrl+a", {}, nullptr},
        {"Copy", "ctrl+c", {}, nullptr},
        {"Cut", "ctrl+x", {}, nullptr},
        {"Paste", "ctrl+v", {}, nullptr},
    };
    RunAfterAPageListClick(process, window, commands);
    if (HasFatalFailure())
        return;
    ChoosePage(window, 0);
    if (HasFatalFailure())
        return;
    SaveNamed(process, window, root.Path() + "/Edited");
    if (HasFatalFailure())
        return;
    RunAfterAPageListClick(process, window, commands);
    if (HasFatalFailure())
        return;
    // Recognition Languages (Ctrl+L) shows the preferences, and Edit ▸ Preferences then keeps them
    // (their window is closed by its own controls, not by a key).
    ClickPage(window, 0);
    Keys(window, "ctrl+l");
    EXPECT_FALSE(WaitForWindow("^Preferences$", 60).empty()) << "no preferences";
    ASSERT_TRUE(Alive(process.Pid())) << "Recognition Languages\n" << process.ErrorsSoFar();
    ClickPage(window, 1);
    EXPECT_TRUE(ChooseFromMenus(window, process.Pid(), {"Edit", "Preferences…"}));
    EXPECT_FALSE(WaitForWindow("^Preferences$", 60).empty()) << "no preferences";
    ASSERT_TRUE(Alive(process.Pid())) << "Preferences\n" << process.ErrorsSoFar();
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Save Document on a document that has its name saves it where it is, without a file chooser: a
// word typed into the editor is in the document folder's page files at once.
TEST_F(PelmarkSaving, SaveDocumentOnANamedDocumentSavesItInPlace)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartWithReadPages(process);
    ASSERT_FALSE(window.empty());
    const std::string saved = root.Path() + "/Named";
    SaveNamed(process, window, saved);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(PageFilesHold(saved, "zyxwv"));
    // A word typed at the end of the editor's text (the pane right of the page images).
    const CFrame frame = Frame(window);
    Click({frame.X + frame.Width * 85 / 100, frame.Y + frame.Height * 30 / 100});
    Xdo({"key", "--clearmodifiers", "ctrl+End"});
    Xdo({"type", "--delay", "30", " zyxwv"});
    ASSERT_TRUE(Within(10, [&] { return Title(window).find("Named [") != std::string::npos; }));
    Keys(window, "ctrl+s");
    EXPECT_TRUE(WaitForWindow("^Save Document$", 10).empty()) << "Save Document asks for a name again";
    EXPECT_TRUE(Within(30, [&] { return PageFilesHold(saved, "zyxwv"); })) << "the word typed is not saved";
    EXPECT_TRUE(WaitForTitle(window, "Named [", 10)) << Title(window);
    ASSERT_TRUE(Alive(process.Pid())) << process.ErrorsSoFar();
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A saved document's folder named on the command line (as the desktop's opener hands it over)
// opens in the window with its pages.
TEST_F(PelmarkSaving, ADocumentFolderOnTheCommandLineOpensInTheWindow)
{
    const std::string saved = root.Path() + "/Handed over";
    {
        CPelmarkProcess process({}, home.Path());
        const std::string window = StartWithReadPages(process);
        ASSERT_FALSE(window.empty());
        SaveNamed(process, window, saved);
        if (HasFatalFailure())
            return;
        process.Signal(SIGTERM);
        process.Wait(60);
    }
    CTempFolder other;
    CPelmarkProcess process({saved}, other.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    EXPECT_TRUE(WaitForTitle(window, "Handed over [", 60))
        << Title(window) << "\n" << process.ErrorsSoFar() << EngineTesting::ReadFileBytes(other.Path() + "/data/Pelmark/Pelmark.log");
    // Its three pages are in the page list: the third one opens from it (clicked again while the
    // list is still being filled).
    bool third = false;
    for (int attempt = 0; attempt < 4 && !third; attempt++) {
        ClickPage(window, 2);
        third = WaitForTitle(window, "Handed over [3]", 15);
    }
    EXPECT_TRUE(third) << Title(window);
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
