// What the main window's display tests share: a test of the program's windows on the display
// (Xvfb), driven as a user drives them through xdotool: windows waited for, the desktop's file
// chooser typed into, files dragged in from another program.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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
    // The process's visible windows, and a wait until there are at least so many.
    size_t WindowCount(pid_t pid);
    bool WaitForWindowCount(pid_t pid, size_t count, double seconds);
    // Answers the questions the process shows (modal windows besides its main window) with their
    // default button, for the seconds given.
    void AnswerQuestions(pid_t pid, double seconds);
    // Answers the question the process shows with its default button; returns once it has gone.
    bool AnswerQuestion(pid_t pid);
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
    // Presses Cancel in the process pane, near the window's bottom right corner.
    void ClickCancel(const std::string& window);
    // Writes the user defaults (the body of the property list's dictionary) into the home.
    static void WriteUserDefaults(const std::string& home, const std::string& entries);
    // Whether a page file (".xml") of a document folder below the folder holds the text.
    static bool PageFilesHold(const std::string& folder, const std::string& text);

    CTempFolder root;
    std::string scratch;
    // A connection to the display for the test's length, so that the server never starts over
    // (refusing the program a connection) between the test's own short-lived clients.
    std::unique_ptr<CDisplayHold> hold;
};

}  // namespace PelmarkTesting
