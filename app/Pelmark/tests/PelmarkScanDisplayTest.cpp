// Scanning into the main window as a user does, on a display (Xvfb) with a window manager and real
// input (xdotool), from SANE's "test" scanners through a private configuration: the toolbar's Scan
// opens the scan window, a scanner is chosen in its pop-up and Scan pressed; the run of the scan
// ends once its page is read while the scan window stays open, and the scan window opens again on
// that scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayTesting.h"
#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"
#include "SaneTestConfig.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;

class PelmarkScan : public PelmarkTesting::CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        SaneTesting::InstallPrivateConfig(root.Path() + "/sane");
    }
    void TearDown() override
    {
        unsetenv("SANE_CONFIG_DIR");
        CWindowTest::TearDown();
    }

    // Whether the button whose middle is at the point of the window (from its bottom right corner)
    // shows its label in the text colour of an enabled button (a disabled one's is light grey).
    bool ShowsEnabled(const std::string& window, int fromRight, int fromBottom)
    {
        const std::string shot = root.Path() + "/button.png";
        if (EngineTesting::RunTool({"import", "-window", window, shot}, scratch) != 0)
            return false;
        const DisplayTesting::Picture picture = DisplayTesting::FromPNG(shot);
        const int x0 = static_cast<int>(picture.width) - fromRight, y0 = static_cast<int>(picture.height) - fromBottom;
        int darkest = 255;
        for (int y = std::max(0, y0 - 7); y < std::min(static_cast<int>(picture.height), y0 + 7); y++)
            for (int x = std::max(0, x0 - 25); x < std::min(static_cast<int>(picture.width), x0 + 25); x++)
                darkest = std::min(darkest, DisplayTesting::Luminance(picture.at(x, y)));
        // Enabled text is #2e3436, disabled #929595.
        return darkest < 100;
    }
    // The lines of text the window shows, read from its picture as it is (the device pane's
    // placeholder is light text on grey, which the thresholded reading of FindText loses).
    std::vector<std::string> ShownLines(const std::string& window)
    {
        const std::string shot = root.Path() + "/lines.png";
        if (EngineTesting::RunTool({"import", "-window", window, shot}, scratch) != 0 ||
            EngineTesting::RunTool({"convert", shot, "-resize", "300%", shot}, scratch) != 0)
            return {};
        std::istringstream read(PelmarkTesting::ToolOutput({"tesseract", shot, "stdout"}, scratch));
        std::vector<std::string> lines;
        for (std::string line; std::getline(read, line);)
            if (line.find_first_not_of(" \t") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // The line that holds the text, empty when none does.
    std::string ShownLineWith(const std::string& window, const std::string& text)
    {
        for (const std::string& line : ShownLines(window))
            if (line.find(text) != std::string::npos)
                return line;
        return std::string();
    }
    // Opens the scan window with the toolbar's Scan, beside the main window (so that both show
    // whole); answers it once it is drawn.
    std::string OpenScanWindow(const std::string& window, pid_t pid)
    {
        std::string scan;
        for (int attempt = 0; attempt < 3 && scan.empty(); attempt++) {
            if (!ClickLabel(window, "Scan", 70))
                return std::string();
            scan = WaitForWindow("^Import$", 30, pid);
        }
        if (scan.empty() || !WaitForDrawn(scan, 30))
            return std::string();
        Xdo({"windowmove", "--sync", scan, "1320", "60"});
        Within(10, [&] { return Frame(scan).X >= 1300; });
        return scan;
    }

    CTempFolder home;
};

TEST_F(PelmarkScan, AScanEndsItsRunWhileTheScanWindowStaysAndTheWindowOpensOnTheScannerUsed)
{
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForDrawn(window, 60));
    std::string scan = OpenScanWindow(window, process.Pid());
    ASSERT_FALSE(scan.empty()) << "no scan window";
    // The device pane says so, once, on its own: nothing of the text it replaced shows around it.
    std::string placeholder;
    EXPECT_TRUE(Within(30, [&] { return !(placeholder = ShownLineWith(scan, "device selected")).empty(); }));
    Screenshot("scan-opened");
    EXPECT_EQ("No device selected", placeholder);
    // The second scanner of the pop-up (bottom left), so that the one kept is not the first listed.
    const std::vector<std::string> before = ShownWindows(process.Pid());
    std::string list;
    for (int attempt = 0; attempt < 3 && list.empty(); attempt++) {
        Click(Pt(scan, 150, Frame(scan).Height - 30));
        list = WaitForNewWindow(process.Pid(), before, 20);
    }
    ASSERT_FALSE(list.empty()) << "the scanners' list does not open";
    ASSERT_TRUE(ClickLabel(list, "test:1"));
    ASSERT_TRUE(Within(60, [&] { return ShowsEnabled(scan, 186, 30); })) << "Scan stays disabled";
    Screenshot("scan-chosen");
    const size_t offset = process.ErrorsSoFar().size();
    Click(Pt(scan, Frame(scan).Width - 186, Frame(scan).Height - 30));
    // The page comes in and is read, and the run ends though the scan window stays: Cancel goes
    // inactive and the process pane no longer says the page is being read.
    EXPECT_TRUE(WaitForTitle(window, "[1]", 120)) << Title(window) << "\n" << process.ErrorsSoFar();
    EXPECT_TRUE(WaitForLine(process, offset, "Pages recognized: 1", 120)) << process.ErrorsSoFar().substr(offset);
    bool cancelActive = true;
    const bool ended = Within(90, [&] {
        cancelActive = ShowsEnabled(window, 60, 89);
        return !cancelActive && !FindText(window, "being read").has_value() && FindText(window, "Finished").has_value();
    });
    Screenshot("scan-ended");
    EXPECT_TRUE(ended) << "the run goes on: " << (cancelActive ? "Cancel is active" : "the window reads:\n" + lastRead) << "\n"
                       << process.ErrorsSoFar().substr(offset);
    EXPECT_EQ(scan, WaitForWindow("^Import$", 5, process.Pid())) << "the scan window went";
    // Closed with its Close button and opened again: on the scanner used, without a choice.
    Click(Pt(scan, Frame(scan).Width - 71, Frame(scan).Height - 30));
    ASSERT_TRUE(WaitForWindowGone("^Import$", 30)) << "the scan window stays";
    scan = OpenScanWindow(window, process.Pid());
    ASSERT_FALSE(scan.empty()) << "no scan window the second time";
    bool scanActive = false;
    const bool chosen = Within(60, [&] {
        scanActive = ShowsEnabled(scan, 186, 30);
        return scanActive && FindText(scan, "test:1").has_value() && ShownLineWith(scan, "device selected").empty();
    });
    Screenshot("scan-again");
    EXPECT_TRUE(chosen) << (scanActive ? "the scan window reads:\n" + lastRead : std::string("Scan is inactive: no scanner chosen"));
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
