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
const int ZoomInX = 583, ZoomOutX = 661, ToolbarY = 42;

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
    // (grey: the keyboard focus ring's blue is as light)
    static constexpr const char* KnobGrey = "abs(lightness-0.55)<0.03 && saturation<0.1";
    static constexpr const char* TrackGrey = "abs(lightness-0.92)<0.03";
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
    EXPECT_GT(Pixels(png, window, ZoomScrollBar, TrackGrey), 1000) << "no scroll bar track";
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

// A new block drawn in the zoomed view and held past the view's bottom edge: the view scrolls on
// while the mouse stands still, and the block follows it beyond the part the view showed at first.
TEST_F(PelmarkZoomView, ADrawingHeldPastTheEdgeScrollsTheViewAndTheBlockFollows)
{
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/columns.png", 61).empty());
    const std::string window = StartAndOpen(process, pages + "/columns.png");
    ASSERT_FALSE(window.empty());
    std::string png;
    ASSERT_TRUE(Within(30, [&] { return Print(png = Screen("autoscroll-first"), window) > MinimumPrint; }));
    std::string shown = PaneCrop(png, window, "autoscroll-first");
    for (const char* step : {"autoscroll-zoomed", "autoscroll-zoomed-twice"}) {
        SCOPED_TRACE(step);
        ClickAt(window, ZoomInX, ToolbarY);
        const std::string next = WaitForChange(window, shown, step);
        ASSERT_FALSE(next.empty()) << "Zoom In leaves the zoom view as it was";
        shown = next;
    }
    CArea visible{};
    ASSERT_TRUE(Within(30, [&] { return (visible = Box(png = Screen("autoscroll-frame"), window, Overview, FrameBlue)).Height > 20; }))
        << "no zoom frame in the overview";

    // From the blank margin at the view's top left down past its bottom edge, where the mouse stays.
    const CFrame frame = Frame(window);
    const int x0 = frame.X + ZoomPane.X + 20, y0 = frame.Y + ZoomPane.Y + 20;
    const int x1 = x0 + 120, y1 = frame.Y + ZoomPane.Y + ZoomPane.Height + 80;
    Xdo({"mousemove", "--sync", std::to_string(x0), std::to_string(y0)});
    Xdo({"mousedown", "1"});
    for (int step = 1; step <= 8; step++)
        Xdo({"mousemove", "--sync", std::to_string(x0 + (x1 - x0) * step / 8), std::to_string(y0 + (y1 - y0) * step / 8)});
    // Held there, the view scrolls on to the page's end (the moves alone scroll it a little): the
    // scroll bar's knob comes down to the bottom of its track.
    CArea knob{}, track{};
    const bool scrolled = Within(30, [&] {
        const std::string png = Screen("autoscroll-held");
        knob = Box(png, window, ZoomScrollBar, KnobGrey);
        track = Box(png, window, ZoomScrollBar, TrackGrey);
        // (the track's box takes in the end of the horizontal bar's track below it)
        return knob.Height > 10 && knob.Y + knob.Height + 20 >= track.Y + track.Height;
    });
    Xdo({"mouseup", "1"});
    EXPECT_TRUE(scrolled) << "with the mouse held past its edge the view stops: the knob ends at " << knob.Y + knob.Height
                          << ", its track at " << track.Y + track.Height;

    // The new block, active, reaches below what the view showed before the drag.
    const char* newBlockFill = "abs(r*255-204)<6 && abs(g*255-202)<6 && abs(b*255-202)<6";
    CArea block{};
    EXPECT_TRUE(Within(30, [&] {
        block = Box(Screen("autoscroll-block"), window, Overview, newBlockFill);
        return block.Height > 0 && block.Y + block.Height > visible.Y + visible.Height + visible.Height / 2;
    })) << "the block ends at " << block.Y + block.Height << " in the overview, the view showed down to "
        << visible.Y + visible.Height;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// New Document empties the overview: the zoom frame of the page shown before goes with the page.
TEST_F(PelmarkZoomView, NewDocumentLeavesNoZoomFrameInTheEmptyOverview)
{
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/frame.png", 67).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, pages + "/frame.png");
    ASSERT_FALSE(window.empty());
    CArea frame{};
    ASSERT_TRUE(Within(30, [&] {
        frame = Box(Screen("whole-page"), window, Overview, FrameBlue);
        return frame.Height > 20;
    })) << "no zoom frame in the overview";
    const std::string before = Title(window);

    // New Document (Ctrl+N; a key sent before the window has the focus is lost on a loaded machine);
    // the read document is not saved.
    bool emptied = false;
    for (int attempt = 0; attempt < 3 && !emptied; attempt++) {
        Keys(window, "ctrl+n");
        const std::string question = WaitForQuestion(process.Pid(), "Do you want to save the changes", 5);
        if (!question.empty()) {
            ASSERT_TRUE(ClickLabel(question, "Don't Save")) << lastRead;
        }
        emptied = Within(30, [&] { return Title(window) != before; });
    }
    ASSERT_TRUE(emptied) << Title(window);
    std::string png;
    int dots = 0;
    EXPECT_TRUE(Within(30, [&] {
        png = Screen("after-new");
        return (dots = Pixels(png, window, Overview, FrameBlue)) == 0;
    })) << "the empty overview still shows " << dots << " pixels of the zoom frame (" << png << ")";
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
