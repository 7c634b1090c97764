// The main window's toolbar on a display (Xvfb): every button shows its whole label, with the
// button's padding on both sides, at the window's first size and at 1024 x 768. The buttons and
// their labels are found in a picture of the window the X server shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayTesting.h"
#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using DisplayTesting::Luminance;

// A toolbar button as the picture shows it: the columns of its left and right borders, and of the
// first and last ink of its label between them.
struct CShownButton {
    int Left = 0, Right = 0, TextLeft = 0, TextRight = 0;
};

// The buttons of the row of push buttons at the top of the window's picture (below its menu bar):
// their borders are the columns whose lines (darker than the window's face) run the buttons' height
// from the same top; a label is the dark ink between two borders, in the middle rows. Answers them
// left to right.
std::vector<CShownButton> ToolbarButtons(const DisplayTesting::Picture& picture)
{
    constexpr int Face = 235, Ink = 175;
    const int width = static_cast<int>(picture.width), height = std::min(static_cast<int>(picture.height), 120);
    const auto dark = [&](int x, int y, int below) { return Luminance(picture.at(x, y)) < below; };
    // Each column's runs of lines: top and length.
    std::vector<std::vector<std::pair<int, int>>> runs(width);
    std::map<int, int> tops;
    for (int x = 0; x < width; x++)
        for (int y = 0; y < height;) {
            if (!dark(x, y, Face)) {
                y++;
                continue;
            }
            const int top = y;
            while (y < height && dark(x, y, Face))
                y++;
            // Taller than a line of text, shorter than a pane's frame.
            if (y - top >= 16 && y - top <= 32) {
                runs[x].push_back({top, y - top});
                tops[top]++;
            }
        }
    if (tops.empty())
        return {};
    // The buttons' borders share their top and length.
    const int top = std::max_element(tops.begin(), tops.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int length = 0;
    std::vector<int> borders;
    for (int x = 0; x < width; x++)
        for (const auto& [at, run] : runs[x])
            if (std::abs(at - top) <= 2) {
                length = std::max(length, run);
                // Neighbouring columns (a border drawn across two) are one border.
                if (borders.empty() || x - borders.back() > 1)
                    borders.push_back(x);
                else
                    borders.back() = x;
                break;
            }
    std::vector<CShownButton> buttons;
    for (size_t i = 0; i + 1 < borders.size(); i++) {
        CShownButton button{borders[i], borders[i + 1], -1, -1};
        for (int x = button.Left + 1; x < button.Right; x++)
            for (int y = top + 3; y < top + length - 3; y++)
                if (dark(x, y, Ink)) {
                    if (button.TextLeft < 0)
                        button.TextLeft = x;
                    button.TextRight = x;
                    break;
                }
        // Between two buttons lies only the toolbar's face.
        if (button.TextLeft >= 0)
            buttons.push_back(button);
    }
    return buttons;
}

std::string Describe(const std::vector<CShownButton>& buttons)
{
    std::ostringstream out;
    for (const CShownButton& b : buttons)
        out << "[" << b.Left << " |" << b.TextLeft - b.Left << "| text |" << b.Right - b.TextRight << "| " << b.Right << "] ";
    return out.str();
}

class PelmarkToolbar : public PelmarkTesting::CWindowTest {
protected:
    // Waits until the window shows the ten buttons of the application's toolbar (which takes the
    // place of the window's first buttons once the core has shown its first page), each label with
    // room to its borders; false after the seconds, with what the picture showed last.
    bool WaitForWholeLabels(const std::string& window, double seconds)
    {
        const std::string shot = root.Path() + "/toolbar.png";
        return Within(seconds, [&] {
            if (EngineTesting::RunTool({"import", "-window", window, shot}, scratch) != 0)
                return false;
            const std::vector<CShownButton> buttons = ToolbarButtons(DisplayTesting::FromPNG(shot));
            shown = Describe(buttons);
            if (buttons.size() != 10)
                return false;
            // The label's padding (6 pixels and the border's) less the glyphs' own bearings.
            return std::all_of(buttons.begin(), buttons.end(), [&](const CShownButton& b) {
                return b.TextLeft - b.Left >= 4 && b.Right - b.TextRight >= 4 && b.Right < Frame(window).Width;
            });
        });
    }

    CTempFolder home;
    std::string shown;
};

TEST_F(PelmarkToolbar, EveryButtonShowsItsWholeLabelAtTheFirstSizeAndAt1024By768)
{
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForDrawn(window, 60));
    EXPECT_TRUE(WaitForWholeLabels(window, 60)) << "the buttons shown: " << shown;
    Screenshot("toolbar");
    Xdo({"windowsize", "--sync", window, "1024", "768"});
    EXPECT_TRUE(Within(30, [&] { return Frame(window).Width == 1024; })) << Frame(window).Width;
    EXPECT_TRUE(WaitForWholeLabels(window, 60)) << "at 1024 x 768 the buttons shown: " << shown;
    Screenshot("toolbar-1024");
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
