// The zoom view below the overview, driven as a user drives it (xdotool clicks under Xvfb): it
// shows the page's print at the window's zoom steps, it goes where the overview is clicked, and its
// scroll bars scroll it. What it shows is read from pictures of the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

// Places in the window of the default layout (from its top left corner).
struct CArea {
    int X, Y, Width, Height;
    std::string Geometry(int left, int top) const
    {
        return std::to_string(Width) + "x" + std::to_string(Height) + "+" + std::to_string(left + X) + "+" +
               std::to_string(top + Y);
    }
};
// The zoom view's pane, without its scroll bars; its vertical scroll bar; the overview's pane.
const CArea ZoomPane{215, 320, 500, 330};
const CArea ZoomScrollBar{735, 305, 25, 390};
const CArea Overview{205, 65, 550, 225};
// The toolbar's Zoom In and Zoom Out buttons.
const int ZoomInX = 550, ZoomOutX = 620, ToolbarY = 42;

class PelmarkZoomView : public PelmarkTesting::CWindowTest {
protected:
    // A picture of the screen; kept in PELMARK_ZOOM_PICTURES under the name, when that is set.
    std::string Screen(const std::string& name) { return ScreenPicture(name, "PELMARK_ZOOM_PICTURES"); }
    // The number of pixels of the area that pass the test (an ImageMagick -fx expression).
    int Pixels(const std::string& png, const std::string& window, const CArea& area, const std::string& test)
    {
        const CFrame frame = Frame(window);
        return std::atoi(ToolOutput({"convert", png, "-crop", area.Geometry(frame.X, frame.Y), "+repage", "-fx",
                                     "(" + test + ") ? 1 : 0", "-format", "%[fx:round(mean*w*h)]", "info:"},
                                    scratch)
                             .c_str());
    }
    // Where the pixels of the area that pass the test lie (in the area's coordinates); empty when
    // none does.
    CArea Box(const std::string& png, const std::string& window, const CArea& area, const std::string& test)
    {
        const CFrame frame = Frame(window);
        const std::string box = ToolOutput({"convert", png, "-crop", area.Geometry(frame.X, frame.Y), "+repage", "-fx",
                                            "(" + test + ") ? 1 : 0", "-format", "%@", "info:"},
                                           scratch);
        CArea found{0, 0, 0, 0};
        if (Pixels(png, window, area, test) == 0 ||
            std::sscanf(box.c_str(), "%dx%d+%d+%d", &found.Width, &found.Height, &found.X, &found.Y) != 4)
            return CArea{0, 0, 0, 0};
        return found;
    }
    // The overview's zoom frame (its blue dots) and the scroll bar's knob.
    // (as blue as it is red or green: the keyboard focus ring's blue is greener than red)
    static constexpr const char* FrameBlue = "b-r>0.2 && b-g>0.2 && abs(r-g)<0.05";
    static constexpr const char* KnobGrey = "abs(lightness-0.55)<0.03";
    // The print of the page in the zoom view: its dark pixels.
    int Print(const std::string& png, const std::string& window)
    {
        return Pixels(png, window, ZoomPane, "lightness<0.45");
    }
    // The zoom view's pane as a small grey picture, to compare what it shows before and after.
    std::string PaneCrop(const std::string& png, const std::string& window, const std::string& name)
    {
        const CFrame frame = Frame(window);
        const std::string crop = root.Path() + "/" + name + "-pane.png";
        ToolOutput({"convert", png, "-crop", ZoomPane.Geometry(frame.X, frame.Y), "+repage", "-colorspace", "Gray", crop},
                   scratch);
        return crop;
    }
    // The share of pixels that differ (by more than a tenth) between two pane pictures.
    double Difference(const std::string& a, const std::string& b)
    {
        const std::string out = ToolOutput({"compare", "-metric", "AE", "-fuzz", "10%", a, b, "null:"}, scratch);
        return std::atof(out.c_str()) / (ZoomPane.Width * ZoomPane.Height);
    }
    void ClickAt(const std::string& window, int x, int y)
    {
        const CFrame frame = Frame(window);
        Xdo({"mousemove", "--sync", std::to_string(frame.X + x), std::to_string(frame.Y + y)});
        std::this_thread::sleep_for(150ms);
        Xdo({"click", "1"});
    }
    // Waits until the zoom view shows other than the pane picture given, with print on it or, when
    // `blank`, (almost) none; answers the new picture's pane, empty when it stayed.
    std::string WaitForChange(const std::string& window, const std::string& before, const std::string& name,
                              bool blank = false)
    {
        std::string pane;
        const bool changed = Within(30, [&] {
            const std::string png = Screen(name);
            pane = PaneCrop(png, window, name);
            const int print = Print(png, window);
            return (blank ? print < MinimumPrint / 5 : print > MinimumPrint) && Difference(before, pane) > 0.05;
        });
        return changed ? pane : std::string();
    }

    static constexpr int MinimumPrint = 1500;
};

TEST_F(PelmarkZoomView, ShowsThePageAtEachZoomFollowsTheOverviewAndScrolls)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/zoom.png", 61).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, pages + "/zoom.png");
    ASSERT_FALSE(window.empty());

    // The read page shows in the zoom view: the print of its lines, not an empty pane.
    std::string png;
    int print = 0;
    EXPECT_TRUE(Within(30, [&] {
        png = Screen("first");
        return (print = Print(png, window)) > MinimumPrint;
    })) << "the zoom view shows " << print << " dark pixels";
    std::string shown = PaneCrop(png, window, "first");

    // A scroll bar beside it: a light track with the darker knob of the visible part.
    EXPECT_GT(Pixels(png, window, ZoomScrollBar, "abs(lightness-0.92)<0.03"), 1000) << "no scroll bar track";
    EXPECT_GT(Pixels(png, window, ZoomScrollBar, KnobGrey), 200) << "no scroll bar knob";

    // Zoom In, twice: the print grows, and shows at each step.
    for (const char* step : {"zoomed-in", "zoomed-in-twice"}) {
        SCOPED_TRACE(step);
        ClickAt(window, ZoomInX, ToolbarY);
        const std::string next = WaitForChange(window, shown, step);
        ASSERT_FALSE(next.empty()) << "Zoom In leaves the zoom view as it was";
        shown = next;
    }
    // Zoom Out goes back a step.
    ClickAt(window, ZoomOutX, ToolbarY);
    shown = WaitForChange(window, shown, "zoomed-out");
    ASSERT_FALSE(shown.empty()) << "Zoom Out leaves the zoom view as it was";

    // The overview marks the zoom view's part of the page with its frame (blue dots), at the top of
    // the page where the zoom view shows it.
    // (The overview draws its frame after the zoom view has changed: it is looked for until it shows.)
    CArea frameAtTop{};
    Within(30, [&] {
        png = Screen("overview");
        frameAtTop = Box(png, window, Overview, FrameBlue);
        return frameAtTop.Height > 20;
    });
    EXPECT_GT(frameAtTop.Height, 20) << "no zoom frame in the overview";

    // A click low on the page in the overview, below its print: the zoom view goes there (a blank
    // part of the page) and the frame follows it.
    ClickAt(window, Overview.X + 60, Overview.Y + Overview.Height * 85 / 100);
    shown = WaitForChange(window, shown, "followed", true);
    EXPECT_FALSE(shown.empty()) << "a click in the overview leaves the zoom view where it was";
    CArea frameBelow{};
    Within(30, [&] {
        png = Screen("followed-frame");
        frameBelow = Box(png, window, Overview, FrameBlue);
        return frameBelow.Y > frameAtTop.Y + 20;
    });
    EXPECT_GT(frameBelow.Y, frameAtTop.Y + 20) << "the overview's frame stays where it was";

    // The scroll bar: its knob, low now, dragged to the top brings the top of the page back.
    const CArea knob = Box(png, window, ZoomScrollBar, KnobGrey);
    ASSERT_GT(knob.Height, 10) << "no knob on the scroll bar";
    EXPECT_GT(knob.Y, ZoomScrollBar.Height / 4) << "the knob does not show the part shown";
    const CFrame frame = Frame(window);
    const int knobX = frame.X + ZoomScrollBar.X + knob.X + knob.Width / 2;
    Xdo({"mousemove", "--sync", std::to_string(knobX), std::to_string(frame.Y + ZoomScrollBar.Y + knob.Y + knob.Height / 2)});
    Xdo({"mousedown", "1"});
    for (int step = 1; step <= 4; step++)
        Xdo({"mousemove", "--sync", std::to_string(knobX),
             std::to_string(frame.Y + ZoomScrollBar.Y + (knob.Y + knob.Height / 2) * (4 - step) / 4)});
    Xdo({"mouseup", "1"});
    EXPECT_FALSE(WaitForChange(window, shown, "scrolled").empty()) << "the scroll bar does not scroll";

    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
