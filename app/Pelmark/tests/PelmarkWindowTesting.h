// What the main window's display tests share: a test of the program's windows on the display
// (Xvfb), driven as a user drives them through xdotool: windows waited for, the desktop's file
// chooser typed into, files dragged in from another program.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <sys/types.h>
#include <vector>

#include "DisplayHold.h"
#include "PelmarkTesting.h"

namespace PelmarkTesting {

// Runs a tool (argument vector, no shell) with its output in the scratch file; answers its standard
// output without the line ends at its end.
std::string ToolOutput(const std::vector<std::string>& arguments, const std::string& scratch, int* status = nullptr);
// The window ids in what `xdotool search` printed (its standard error is in it too), in order.
std::vector<std::string> WindowIds(const std::string& searchOutput);

class CWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { hold.reset(); }

    std::string Xdo(const std::vector<std::string>& arguments, int* status = nullptr);
    // The first visible window whose name matches (of the process, when given), waiting up to the
    // seconds; empty when none came.
    std::string WaitForWindow(const std::string& pattern, double seconds, pid_t pid = -1);
    bool WaitForWindowGone(const std::string& pattern, double seconds);
    // Waits for a question of the process whose title holds the text, or, titled with the
    // program's name, whose picture reads so; the question's window, empty when none came.
    std::string WaitForQuestion(pid_t pid, const std::string& text, double seconds);

    // The window's place and size on the screen (origin top left).
    struct CFrame {
        int X = 0, Y = 0, Width = 0, Height = 0;
    };
    CFrame Frame(const std::string& window);
    // A point of the window (pixels from its top left corner), on the screen where the window is now.
    std::pair<int, int> Pt(const std::string& window, int x, int y)
    {
        const CFrame frame = Frame(window);
        return {frame.X + x, frame.Y + y};
    }

    // Chooses the path in the desktop's file chooser of the title that the window opened: typed in
    // (over the suggested name when saving). A fatal failure when the chooser does not come or stays.
    void ChooseInPanel(const std::string& title, const std::string& path, bool saving = false);
    // Opens the file through File ▸ Open (Ctrl+O) and its file chooser.
    void Open(const std::string& window, const std::string& path);
    // Drags the file (or folder) from a window of the drag-source program (standing in for a file
    // manager) to the point of the main window, which is moved to the screen's corner; true when the
    // source came up and the drag ended.
    bool DragFile(const std::string& file, const std::string& window, int x, int y);

    // Starts the program (a fresh home) and opens the page image through File ▸ Open; answers the
    // window once the page was read as it came (the settings' mode for added pages), empty after a
    // failure.
    std::string StartAndOpen(CPelmarkProcess& process, const std::string& image);
    // The process's windows a user sees now (main windows, questions, pop-up menus and lists), and
    // their number; a wait until there are at least so many.
    std::vector<std::string> ShownWindows(pid_t pid);
    size_t WindowCount(pid_t pid);
    bool WaitForWindowCount(pid_t pid, size_t count, double seconds);
    // Answers the questions the process shows (modal windows besides its main window) with their
    // default button, for the seconds given.
    void AnswerQuestions(pid_t pid, double seconds);
    // Answers the question the process shows with its default button; returns once it has gone.
    bool AnswerQuestion(pid_t pid);
    // Answers the question window with its default button (Return, once it is drawn); true once it
    // has gone.
    bool AnswerWindow(const std::string& question);
    // Waits until the window shows a picture (more than one colour): the toolkit has drawn it.
    bool WaitForDrawn(const std::string& window, double seconds);
    // Presses the keys in the window until the process shows a question or `done` answers true
    // (keys sent to a window that does not have the focus yet are lost on a loaded machine), then
    // answers the question, if one came.
    template <typename F>
    bool KeysAndAnswer(const std::string& window, pid_t pid, const std::string& keys, F&& done)
    {
        bool asked = false;
        for (int attempt = 0; attempt < 4 && !asked; attempt++) {
            Keys(window, keys);
            if (!Within(30, [&] { return (asked = WindowCount(pid) > 1) || done(); }))
                continue;
            if (!asked)
                return true;
        }
        return asked && AnswerQuestion(pid);
    }
    std::string Title(const std::string& window);
    // Waits until the window's title holds the text.
    bool WaitForTitle(const std::string& window, const std::string& text, double seconds);
    // Waits until the window has the keyboard's focus (the server sends it the keys), giving it
    // the focus while it has not.
    bool WaitForFocus(const std::string& window, double seconds);
    // The keys (xdotool's names) pressed in the window, made active first.
    void Keys(const std::string& window, const std::string& keys);
    // Waits until standard error, from the offset on, shows the texts one after the other (an
    // operation's progress lines: "Recogniz", then "100%"), and then nothing more for two seconds.
    bool WaitForLines(CPelmarkProcess& process, size_t from, const std::vector<std::string>& texts, double seconds);
    // Polls the condition every 200 ms until it holds or the seconds pass.
    template <typename F>
    static bool Within(double seconds, F&& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }
    // Waits until standard error, from the offset on, holds the text.
    bool WaitForLine(CPelmarkProcess& process, size_t from, const std::string& text, double seconds);
    // Waits until standard error has not grown for the seconds (quiet) within the limit.
    bool WaitForQuiet(CPelmarkProcess& process, double quiet, double seconds);
    // Waits until the process shows a window other than those given (a pop-up menu, a list, a
    // question); empty when none came.
    std::string WaitForNewWindow(pid_t pid, const std::vector<std::string>& before, double seconds);
    // Where the window shows the words (read from the screen): the middle of the first line whose
    // text, up to a wide gap (a menu item's key column), is the words, else of the first run of
    // these words within a line; nullopt when the window does not show them (yet). Only the top
    // rows of the window are read when a height is given.
    std::optional<std::pair<int, int>> FindText(const std::string& window, const std::string& words, int height = 0);
    // Whether a word the window shows (read from the screen) holds the text.
    bool ShowsWordWith(const std::string& window, const std::string& text);
    // Clicks the point of the screen, the pointer moved there first.
    void Click(const std::pair<int, int>& point, const char* button = "1");
    // Chooses a menu item as a user does, each step found by its label on the screen: the menu
    // bar's title in the window, then the items of the menus it opens down to the last one, each
    // clicked once its menu is shown and drawn. False (with the step) when a label did not show.
    bool ChooseFromMenus(const std::string& window, pid_t pid, const std::vector<std::string>& labels);
    // Clicks the point until a window of the title shows (a click on a window that has only just
    // been given back the keyboard is now and then lost on a loaded machine); false when none came.
    bool ClickForWindow(const std::pair<int, int>& point, const std::string& title);
    // Right-clicks the point and chooses the item of the context menu that opens, by its label.
    bool ChooseFromContextMenu(pid_t pid, const std::pair<int, int>& point, const std::string& label);
    // Clicks the words where the window shows them, once it does (FindText); false when it does not.
    bool ClickLabel(const std::string& window, const std::string& label, int height = 0);
    // Presses Cancel in the process pane, near the window's bottom right corner.
    void ClickCancel(const std::string& window);
    // A picture of the whole screen, "<name>.png" in the test's folder; a copy goes to the folder the
    // environment variable names, when it is set (for a reader to look at).
    std::string ScreenPicture(const std::string& name, const char* keepIn);
    // Writes a page image of the text (lines apart by LF) set at the size, 150 pixels from the left
    // and 200 from the top of the page, into the test's folder; answers its path, empty after a
    // failure.
    std::string WriteTextPage(const std::string& text, double points);
    // Saves what the screen shows as name.png in the folder PELMARK_EDITING_PICTURES names, if any
    // (to look at what a test saw).
    void Screenshot(const std::string& name);
    // Writes the user defaults (the body of the property list's dictionary) into the home.
    static void WriteUserDefaults(const std::string& home, const std::string& entries);
    // Whether a page file (".xml") of a document folder below the folder holds the text.
    static bool PageFilesHold(const std::string& folder, const std::string& text);

    CTempFolder root;
    // The lines of words FindText read last (for a failure's message).
    std::string lastRead;
    std::string scratch;
    // A connection to the display for the test's length, so that the server never starts over
    // (refusing the program a connection) between the test's own short-lived clients.
    std::unique_ptr<CDisplayHold> hold;
};

}  // namespace PelmarkTesting
