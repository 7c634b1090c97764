// The main window on a display (Xvfb), driven as a user drives it: real key presses and clicks
// through xdotool, the desktop's file chooser typed into, the results read from the files written.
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

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;

// Runs a tool (argument vector, no shell); answers its standard output.
std::string Tool(const std::vector<std::string>& arguments, const std::string& scratch, int* status = nullptr)
{
    const int code = EngineTesting::RunTool(arguments, scratch);
    if (status)
        *status = code;
    std::string text = EngineTesting::ReadFileBytes(scratch);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class PelmarkWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, getenv("DISPLAY"));
        scratch = root.Path() + "/scratch.txt";
    }

    std::string Xdo(const std::vector<std::string>& arguments, int* status = nullptr)
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return Tool(command, scratch, status);
    }

    // The first visible window whose name matches, waiting up to the seconds; empty when none came.
    std::string WaitForWindow(const std::string& pattern, double seconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < limit) {
            const std::string found = Xdo({"search", "--onlyvisible", "--name", pattern});
            if (!found.empty())
                return found.substr(0, found.find('\n'));
            std::this_thread::sleep_for(200ms);
        }
        return std::string();
    }

    bool WaitForWindowGone(const std::string& pattern, double seconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < limit) {
            if (Xdo({"search", "--onlyvisible", "--name", pattern}).empty())
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    std::string Title(const std::string& window) { return Xdo({"getwindowname", window}); }

    // Waits until the window's title holds the text.
    bool WaitForTitle(const std::string& window, const std::string& text, double seconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < limit) {
            if (Title(window).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    void Keys(const std::string& window, const std::string& keys)
    {
        Xdo({"windowactivate", "--sync", window});
        Xdo({"key", "--clearmodifiers", keys});
    }

    // Chooses the file in the desktop's file chooser that the window opened: its path typed in.
    void ChooseInPanel(const std::string& title, const std::string& path, bool saving)
    {
        const std::string panel = WaitForWindow("^" + title + "$", 30);
        ASSERT_FALSE(panel.empty()) << "no file chooser \"" << title << "\"";
        Xdo({"windowactivate", "--sync", panel});
        std::this_thread::sleep_for(500ms);
        if (saving)
            Xdo({"key", "ctrl+a"});
        Xdo({"type", "--delay", "15", path});
        std::this_thread::sleep_for(400ms);
        Xdo({"key", "Return"});
        if (!WaitForWindowGone("^" + title + "$", 5)) {
            // The location entry took the first Return (completion): the second one chooses.
            Xdo({"key", "Return"});
            ASSERT_TRUE(WaitForWindowGone("^" + title + "$", 20)) << "the file chooser stays";
        }
    }

    // Waits until standard error shows the reading finished (the progress line at 100 %).
    bool WaitForReading(CPelmarkProcess& process, double seconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < limit) {
            const std::string errors = process.ErrorsSoFar();
            const size_t reading = errors.find("Recogniz");
            if (reading != std::string::npos && errors.find("100%", reading) != std::string::npos)
                return true;
            std::this_thread::sleep_for(300ms);
        }
        return false;
    }

    // The mean colour saturation of the window's picture, and the picture kept as PNG.
    double Saturation(const std::string& window, const std::string& png)
    {
        Xdo({"windowactivate", "--sync", window});
        std::this_thread::sleep_for(500ms);
        int status = -1;
        Tool({"import", "-window", window, png}, scratch, &status);
        if (status != 0)
            return -1;
        const std::string mean =
            Tool({"convert", png, "-colorspace", "HSL", "-channel", "G", "-separate", "-format", "%[fx:mean]", "info:"}, scratch);
        return std::atof(mean.c_str());
    }

    CTempFolder root;
    std::string scratch;
};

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
    std::filesystem::create_directories(root.Path() + "/out");
    {
        CPelmarkProcess process({}, home.Path());
        ASSERT_TRUE(process.Start());
        const std::string window = WaitForWindow("Pelmark", 120);
        ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();

        // File ▸ Open, twice: one page image each time, typed into the file chooser.
        for (const char* name : {"first.png", "second.png"}) {
            Keys(window, "ctrl+o");
            ChooseInPanel("Open", pages + "/" + name, false);
            if (HasFatalFailure())
                return;
        }
        EXPECT_TRUE(WaitForTitle(window, "[1]", 60)) << Title(window);

        // Read all; the page view shows the blocks the reading found (coloured frames on a grey page).
        const double before = Saturation(window, root.Path() + "/before.png");
        Keys(window, "ctrl+r");
        ASSERT_TRUE(WaitForReading(process, 240)) << process.ErrorsSoFar();
        std::this_thread::sleep_for(1500ms);
        const std::string screenshot = root.Path() + "/window.png";
        const double after = Saturation(window, screenshot);
        EXPECT_GT(after, before) << "no blocks shown";
        if (const char* keep = getenv("PELMARK_SCREENSHOT"))
            std::filesystem::copy_file(screenshot, keep, std::filesystem::copy_options::overwrite_existing);

        // A word of the text editor, double-clicked and typed over.
        Xdo({"windowactivate", "--sync", window});
        const std::string geometry = Xdo({"getwindowgeometry", "--shell", window});
        int x = 0, y = 0, width = 0, height = 0;
        std::istringstream in(geometry);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("X=", 0) == 0)
                x = std::atoi(line.c_str() + 2);
            else if (line.rfind("Y=", 0) == 0)
                y = std::atoi(line.c_str() + 2);
            else if (line.rfind("WIDTH=", 0) == 0)
                width = std::atoi(line.c_str() + 6);
            else if (line.rfind("HEIGHT=", 0) == 0)
                height = std::atoi(line.c_str() + 7);
        }
        ASSERT_GT(width, 0);
        const int clickX = x + width * 72 / 100, clickY = y + height * 22 / 100;
        Xdo({"mousemove", "--sync", std::to_string(clickX), std::to_string(clickY)});
        Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
        std::this_thread::sleep_for(300ms);
        Xdo({"type", "--delay", "30", "Zorblax"});
        std::this_thread::sleep_for(500ms);

        // Save As DOCX through the file chooser.
        Keys(window, "ctrl+shift+s");
        ChooseInPanel("Save As", output, true);
        if (HasFatalFailure())
            return;
        const auto limit = std::chrono::steady_clock::now() + 120s;
        while (!std::filesystem::exists(output) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(std::filesystem::exists(output)) << process.ErrorsSoFar();
        std::this_thread::sleep_for(1s);

        // Quit; the close question is answered with its default button.
        Keys(window, "ctrl+q");
        std::this_thread::sleep_for(1500ms);
        for (int i = 0; i < 3; i++) {
            const std::string question = Xdo({"getactivewindow"});
            if (question.empty() || question == window)
                break;
            Xdo({"key", "Return"});
            std::this_thread::sleep_for(1s);
        }
        const PelmarkTesting::CRunResult result = process.Wait(120);
        EXPECT_EQ(0, result.Status) << result.Errors;
    }

    // The DOCX holds the correction and the other page's text.
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", output, "word/document.xml"}, root.Path() + "/document.xml"));
    EXPECT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", root.Path() + "/document.xml"}));
    const std::string document = EngineTesting::ReadFileBytes(root.Path() + "/document.xml");
    EXPECT_NE(std::string::npos, document.find("Zorblax"));
    int found = 0;
    for (const std::string& word : second)
        if (word.size() > 4 && document.find(word) != std::string::npos)
            found++;
    EXPECT_GT(found, 10);

    // Started again, the document comes back with its pages.
    CPelmarkProcess again({}, home.Path());
    ASSERT_TRUE(again.Start());
    const std::string window = WaitForWindow("Pelmark", 120);
    ASSERT_FALSE(window.empty()) << again.ErrorsSoFar();
    EXPECT_TRUE(WaitForTitle(window, "[", 60)) << Title(window);
    again.Signal(SIGTERM);
    again.Wait(60);
}

}  // namespace
