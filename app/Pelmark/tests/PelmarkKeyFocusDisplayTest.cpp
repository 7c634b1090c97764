// The keyboard focus between the main window's panes on a display (Xvfb): Tab and Shift+Tab
// pressed through xdotool, the focused pane found by its focus ring in the window's picture.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

// A pane of the main window: its place as fractions of the window's size.
struct CPane {
    const char* name;
    double left, top, right, bottom;
};
const CPane Panes[] = {{"page list", 0, 0.07, 0.165, 0.85}, {"page image", 0.17, 0.07, 0.632, 0.355},
                       {"zoom", 0.17, 0.37, 0.632, 0.85},     {"text editor", 0.64, 0.07, 1, 0.85},
                       {"process pane", 0, 0.87, 1, 1}};

class PelmarkKeyFocus : public PelmarkTesting::CWindowTest {
protected:
    // The pane that shows the keyboard focus ring now: "none" when none does, "several" when more
    // than one does.
    std::string RingedPane(const std::string& window)
    {
        const CFrame frame = Frame(window);
        const std::string png = root.Path() + "/focus.png";
        ToolOutput({"import", "-window", "root", png}, scratch);
        std::string ringed = "none";
        for (const CPane& pane : Panes) {
            const int left = frame.X + static_cast<int>(frame.Width * pane.left), top = frame.Y + static_cast<int>(frame.Height * pane.top);
            const int width = static_cast<int>(frame.Width * (pane.right - pane.left)), height = static_cast<int>(frame.Height * (pane.bottom - pane.top));
            const std::string area = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" + std::to_string(top);
            const int ring = std::atoi(ToolOutput({"convert", png, "-crop", area, "+repage", "-fuzz", "3%", "-fill", "black", "+opaque",
                                                   "rgb(53,132,228)", "-fill", "white", "-opaque", "rgb(53,132,228)", "-format",
                                                   "%[fx:round(mean*w*h)]", "info:"},
                                                  scratch)
                                           .c_str());
            if (ring > 40)
                ringed = ringed == "none" ? pane.name : "several";
        }
        return ringed;
    }
    // Presses the key and waits until the pane, alone, shows the ring; answers the pane that shows it.
    std::string KeyTo(const std::string& window, const char* key, const std::string& pane)
    {
        Xdo({"key", key});
        std::string ringed;
        Within(20, [&] { return (ringed = RingedPane(window)) == pane; });
        return ringed;
    }
    // The program started on a page of one line of text, read; its window, empty after a failure.
    std::string StartOnALine(CPelmarkProcess& process)
    {
        const std::string image = WriteTextPage("Morning light falls on the river", 20);
        return image.empty() ? std::string() : StartAndOpen(process, image);
    }
    CTempFolder home;
};

// Tab goes from the page list through the page image, the zoom and the text editor (which types a
// Tab itself: Ctrl+Tab leaves it) to the process pane and round again; Shift+Tab goes back the same
// way. The pane with the keyboard shows the ring, and only that one.
TEST_F(PelmarkKeyFocus, TabAndShiftTabVisitThePanesInOrder)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnALine(process);
    ASSERT_FALSE(window.empty());
    // A click on the page in the list gives the list the keyboard.
    const CFrame frame = Frame(window);
    Xdo({"mousemove", "--sync", std::to_string(frame.X + 100), std::to_string(frame.Y + 90)});
    Xdo({"click", "1"});
    std::string ringed;
    EXPECT_TRUE(Within(20, [&] { return (ringed = RingedPane(window)) == "page list"; })) << ringed;

    const struct {
        const char* key;
        const char* pane;
    } steps[] = {{"Tab", "page image"},       {"Tab", "zoom"},          {"Tab", "text editor"},  {"ctrl+Tab", "process pane"},
                 {"Tab", "page list"},        {"shift+Tab", "process pane"}, {"shift+Tab", "text editor"},
                 {"ctrl+shift+Tab", "zoom"},  {"shift+Tab", "page image"}, {"shift+Tab", "page list"}};
    int step = 0;
    for (const auto& [key, pane] : steps) {
        EXPECT_EQ(KeyTo(window, key, pane), pane) << "after " << key << " (step " << step << ")";
        Screenshot("focus-" + std::to_string(step++));
    }
    process.Signal(SIGTERM);
    process.Wait(60);
}

// In the text editor, where Tab types a tab, Shift+Tab goes back to the zoom and F6 on to the
// process pane (Shift+F6 back), as from every pane; Ctrl+Right stops at the end of the word, so that
// Ctrl+Shift+Right selects the word without the space after it.
TEST_F(PelmarkKeyFocus, TheEditorLetsTheFocusGoAndCtrlRightEndsTheWord)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnALine(process);
    ASSERT_FALSE(window.empty());
    const CFrame frame = Frame(window);
    Click({frame.X + frame.Width * 8 / 10, frame.Y + frame.Height / 2});
    std::string ringed;
    ASSERT_TRUE(Within(20, [&] { return (ringed = RingedPane(window)) == "text editor"; })) << ringed;

    const struct {
        const char* key;
        const char* pane;
    } steps[] = {{"shift+Tab", "zoom"},        {"F6", "text editor"},        {"F6", "process pane"},
                 {"shift+F6", "text editor"},  {"shift+F6", "zoom"},         {"F6", "text editor"}};
    int step = 0;
    for (const auto& [key, pane] : steps) {
        EXPECT_EQ(KeyTo(window, key, pane), pane) << "after " << key << " (step " << step << ")";
        Screenshot("editor-focus-" + std::to_string(step++));
    }

    // The first word, selected from the text's start with Ctrl+Shift+Right and copied.
    ToolOutput({"sh", "-c", "printf '<none>' | xclip -selection clipboard -i"}, scratch);
    for (const char* keys : {"ctrl+Home", "ctrl+shift+Right", "ctrl+c"})
        Xdo({"key", "--clearmodifiers", keys});
    std::string copied;
    EXPECT_TRUE(Within(20, [&] { return (copied = ToolOutput({"xclip", "-selection", "clipboard", "-o"}, scratch)) != "<none>"; }));
    EXPECT_EQ(copied, "Morning");
    // Ctrl+Right twice from there: the end of the second word.
    for (const char* keys : {"ctrl+Home", "ctrl+Right", "ctrl+Right", "ctrl+shift+Left", "ctrl+c"})
        Xdo({"key", "--clearmodifiers", keys});
    EXPECT_TRUE(Within(20, [&] { return (copied = ToolOutput({"xclip", "-selection", "clipboard", "-o"}, scratch)) == "light"; }))
        << copied;
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
