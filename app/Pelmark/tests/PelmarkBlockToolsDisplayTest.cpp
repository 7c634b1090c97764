// The page image's block tools in the main window on a display (Xvfb), driven through xdotool: the
// pointer's cursor read back from the X server, the blocks found in the window's picture.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSImage.h"
#include "CoreGraphics/CGContext.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"
#include "ServerCursor.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;


// Where a cursor is opaque, pixel by pixel from the top left (a picture of the size given).
using COpaque = std::vector<bool>;

COpaque OpaqueOf(const ServerCursor& cursor)
{
    COpaque opaque;
    for (uint32_t pixel : cursor.pixels)
        opaque.push_back((pixel >> 24) >= 128);
    return opaque;
}

// A named cursor's picture from the program's resources, drawn at its size in pixels.
COpaque NamedCursor(const std::string& file, int size)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NSRef<NSData> data = NSMake<NSData>(std::move(bytes));
    NSRef<NSImage> image = NSMake<NSImage>();
    if (!image->initWithData(data.get()))
        return {};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(nullptr, size, size, 8, size * 4, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextDrawImage(port, CGRectMake(0, 0, size, size), image->CGImage());
    CGContextFlush(port);
    const auto* pixels = static_cast<const uint32_t*>(CGBitmapContextGetData(port));
    COpaque opaque;
    for (int i = 0; i < size * size; i++)
        opaque.push_back((pixels[i] >> 24) >= 128);
    CGContextRelease(port);
    return opaque;
}

// The named cursor the server shows now: the picture of the resources' cursors that differs from
// the server's in fewest pixels, and by how many; empty when the server's cursor is none of them.
std::pair<std::string, int> ShownCursorName()
{
    ServerCursor shown;
    if (!ReadServerCursor(&shown) || shown.width != shown.height)
        return {};
    const COpaque server = OpaqueOf(shown);
    const std::filesystem::path folder = std::filesystem::path(PelmarkTesting::PelmarkPath()).parent_path() / "Resources/cursors";
    std::pair<std::string, int> best{"", shown.width * shown.height};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pdf")
            continue;
        const COpaque named = NamedCursor(entry.path().string(), shown.width);
        if (named.size() != server.size())
            continue;
        int differ = 0;
        for (size_t i = 0; i < named.size(); i++)
            differ += named[i] != server[i];
        if (differ < best.second)
            best = {entry.path().stem().string(), differ};
    }
    return best;
}

// A rectangle of the window (pixels from its top left corner); empty when its width is 0.
struct CBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Empty() const { return Width == 0; }
    int Right() const { return X + Width - 1; }
    int Bottom() const { return Y + Height - 1; }
};

std::ostream& operator<<(std::ostream& out, const CBox& box)
{
    return out << box.Width << "x" << box.Height << "+" << box.X << "+" << box.Y;
}

class PelmarkBlockTools : public PelmarkTesting::CWindowTest {
protected:
    // A page of three lines of 20 points, read as one text block; the window at the screen's corner.
    std::string StartOnPage(CPelmarkProcess& process)
    {
        const std::string image =
            WriteTextPage("Morning light falls on the river\nSailors mend their nets by the water\nChildren carry bread to the market", 20);
        if (image.empty()) {
            ADD_FAILURE() << "no page image";
            return std::string();
        }
        const std::string window = StartAndOpen(process, image);
        if (window.empty())
            return window;
        if (!Within(20, [&] {
                Xdo({"windowmove", window, "0", "0"});
                const CFrame frame = Frame(window);
                return frame.X == 0 && frame.Y == 0;
            })) {
            ADD_FAILURE() << "the window does not go to the screen's corner";
            return std::string();
        }
        return window;
    }

    // The fill colours of a text block in the page image pane, active and not.
    static constexpr const char* ActiveFill = "rgb(153,217,157)";
    static constexpr const char* InactiveFill = "rgb(217,236,217)";
    // The outline of an active text block (the zoom view draws no fill).
    static constexpr const char* ActiveOutline = "rgb(62,157,62)";

    // Where the page image pane (the window's upper middle pane) shows the colour now; empty when
    // it shows it in fewer than a hundred pixels.
    CBox ColourInPageImage(const std::string& window, const char* colour)
    {
        return ColourIn(window, colour, OverviewPane(Frame(window)));
    }
    static CBox OverviewPane(const CFrame& frame)
    {
        return CBox{frame.Width * 17 / 100, 60, frame.Width * 46 / 100, frame.Height * 25 / 100};
    }
    // The same in the zoom view below it, without its scroll bars.
    CBox ColourInZoomView(const std::string& window, const char* colour)
    {
        const CFrame frame = Frame(window);
        return ColourIn(window, colour, ZoomPane(frame));
    }
    static CBox ZoomPane(const CFrame& frame)
    {
        return CBox{frame.Width * 17 / 100, 60 + frame.Height * 25 / 100 + 40, frame.Width * 44 / 100, frame.Height * 44 / 100};
    }
    // Where the area of the window (pixels from its top left corner) shows the colour now.
    // (in the picture of the screen given, or in a new one)
    CBox ColourIn(const std::string& window, const char* colour, const CBox& part, const std::string& picture = "")
    {
        const CFrame frame = Frame(window);
        const std::string png = picture.empty() ? ScreenNow() : picture;
        const int left = part.X, top = part.Y;
        const std::string area = std::to_string(part.Width) + "x" + std::to_string(part.Height) + "+" +
                                 std::to_string(frame.X + left) + "+" + std::to_string(frame.Y + top);
        const std::string found = ToolOutput({"convert", png, "-crop", area, "+repage", "-fuzz", "2%", "-fill", "black", "+opaque",
                                              colour, "-fill", "white", "-opaque", colour, "-format", "%[fx:round(mean*w*h)] %@", "info:"},
                                             scratch);
        CBox box;
        int count = 0;
        if (std::sscanf(found.c_str(), "%d %dx%d+%d+%d", &count, &box.Width, &box.Height, &box.X, &box.Y) != 5 || count < 100)
            return CBox{};
        box.X += left;
        box.Y += top;
        return box;
    }

    std::string ScreenNow()
    {
        const std::string png = root.Path() + "/pane.png";
        ToolOutput({"import", "-window", "root", png}, scratch);
        return png;
    }

    // Waits until the pane shows the colour where the condition wants it; answers where it is then.
    template <typename F>
    CBox WaitForColour(const std::string& window, const char* colour, F&& wanted, double seconds = 20)
    {
        CBox box;
        Within(seconds, [&] { return wanted(box = ColourInPageImage(window, colour)); });
        return box;
    }
    CBox WaitForActiveBlock(const std::string& window)
    {
        return WaitForColour(window, ActiveFill, [](const CBox& box) { return !box.Empty(); });
    }

    // The pointer to a point of the window, where the window is now.
    void MoveTo(const std::string& window, int x, int y)
    {
        const CFrame frame = Frame(window);
        Xdo({"mousemove", "--sync", std::to_string(frame.X + x), std::to_string(frame.Y + y)});
    }
    void Click(const std::string& window, int x, int y)
    {
        MoveTo(window, x, y);
        Xdo({"click", "1"});
    }
    // A press at the start, moves in steps to the end; the button stays down.
    void PressAndMove(const std::string& window, int x0, int y0, int x1, int y1)
    {
        MoveTo(window, x0, y0);
        Xdo({"mousedown", "1"});
        for (int step = 1; step <= 8; step++)
            MoveTo(window, x0 + (x1 - x0) * step / 8, y0 + (y1 - y0) * step / 8);
    }

    // Makes the read text block the active one with a click in its middle; a fatal failure when it
    // does not become active.
    CBox ActivateTheBlock(const std::string& window)
    {
        CBox shown;
        Within(20, [&] { return !(shown = ColourInPageImage(window, ActiveFill)).Empty() || !(shown = ColourInPageImage(window, InactiveFill)).Empty(); });
        if (!shown.Empty())
            Click(window, shown.X + shown.Width / 2, shown.Y + shown.Height / 2);
        const CBox active = WaitForActiveBlock(window);
        EXPECT_FALSE(active.Empty()) << "no block becomes active";
        return active;
    }

    CTempFolder home;
};

// Over the active block the pointer shows the current tool's cursors, as the server shows them: the
// resize cursors on the border and at the corner, inside the one that offers to move it.
TEST_F(PelmarkBlockTools, ThePointerShowsTheToolsCursors)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CBox block = ActivateTheBlock(window);
    ASSERT_FALSE(block.Empty());
    // The border runs just outside the fill.
    const int left = block.X - 1, top = block.Y - 1, middleX = block.X + block.Width / 2, middleY = block.Y + block.Height / 2;
    const struct {
        const char* where;
        int x, y;
        const char* cursor;
    } places[] = {{"left border", left, middleY, "IDC_PU_WECURSOR"},
                  {"top border", middleX, top, "IDC_PU_NSCURSOR"},
                  {"top left corner", left, top, "IDC_PU_NWSECURSOR"},
                  {"inside", middleX, middleY, "IDC_PU_MOVEMODECURSOR"}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        MoveTo(window, place.x, place.y);
        std::pair<std::string, int> shown;
        EXPECT_TRUE(Within(10, [&] { return (shown = ShownCursorName()).first == place.cursor && shown.second <= 4; }))
            << "the server shows " << shown.first << " (" << shown.second << " pixels apart)";
    }
    Screenshot("cursors");
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The active block moves when dragged with Ctrl held, and when dragged from inside it in the zoom
// view; Delete there deletes it, and Ctrl+Z brings it back where it was before each step.
TEST_F(PelmarkBlockTools, TheActiveBlockMovesByDragInBothViewsAndDeleteDeletesItInTheZoomView)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CBox before = ActivateTheBlock(window);
    ASSERT_FALSE(before.Empty());
    const int x = before.X + before.Width / 2, y = before.Y + before.Height / 2;
    Xdo({"keydown", "ctrl"});
    PressAndMove(window, x, y, x, y + 40);
    Xdo({"mouseup", "1"});
    Xdo({"keyup", "ctrl"});
    const CBox dragged = WaitForColour(window, ActiveFill, [&](const CBox& box) { return box.Y > before.Y + 30; });
    EXPECT_NEAR(dragged.Y, before.Y + 40, 3) << before << " became " << dragged;
    EXPECT_EQ(dragged.Width, before.Width);
    Screenshot("dragged");

    // In the zoom view the selected block shows its outline; a plain drag from inside it moves it.
    CBox zoomed;
    ASSERT_TRUE(Within(20, [&] { return !(zoomed = ColourInZoomView(window, ActiveOutline)).Empty(); }))
        << "the zoom view does not show the selected block";
    const int zx = zoomed.X + zoomed.Width / 2, zy = zoomed.Y + zoomed.Height / 2;
    PressAndMove(window, zx, zy, zx + 60, zy + 45);
    Xdo({"mouseup", "1"});
    const CBox moved = WaitForColour(window, ActiveFill, [&](const CBox& box) { return box.X > dragged.X + 5 && box.Y > dragged.Y + 5; });
    EXPECT_GT(moved.X, dragged.X + 5) << dragged << " became " << moved;
    EXPECT_GT(moved.Y, dragged.Y + 5) << dragged << " became " << moved;
    EXPECT_NEAR(moved.Width, dragged.Width, 1);
    EXPECT_NEAR(moved.Height, dragged.Height, 1);
    Screenshot("dragged-in-zoom-view");

    // Delete with the keyboard in the zoom view (the press gave it the focus).
    Xdo({"key", "Delete"});
    EXPECT_TRUE(WaitForColour(window, ActiveFill, [](const CBox& box) { return box.Empty(); }).Empty()) << "the block stays";
    EXPECT_TRUE(ColourInPageImage(window, InactiveFill).Empty()) << "the block stays";
    Screenshot("deleted-in-zoom-view");
    const struct {
        const char* step;
        CBox at;
    } undone[] = {{"the deletion", moved}, {"the drag in the zoom view", dragged}, {"the drag in the overview", before}};
    for (const auto& step : undone) {
        SCOPED_TRACE(step.step);
        Xdo({"key", "ctrl+z"});
        const CBox back = WaitForColour(window, ActiveFill, [&](const CBox& box) {
            return std::abs(box.X - step.at.X) <= 1 && std::abs(box.Y - step.at.Y) <= 1 && !box.Empty();
        });
        EXPECT_NEAR(back.X, step.at.X, 1) << back;
        EXPECT_NEAR(back.Y, step.at.Y, 1) << back;
    }
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Delete removes the active block and Ctrl+Z brings it back, active and a text block; so does Ctrl+Z
// after the block was made a picture.
TEST_F(PelmarkBlockTools, UndoBringsTheBlockBackActiveWithItsType)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CBox block = ActivateTheBlock(window);
    ASSERT_FALSE(block.Empty());
    auto gone = [](const CBox& box) { return box.Empty(); };
    auto back = [&](const CBox& box) { return box.X == block.X && box.Y == block.Y && box.Width == block.Width; };

    Xdo({"key", "Delete"});
    EXPECT_TRUE(WaitForColour(window, ActiveFill, gone).Empty()) << "the block stays";
    EXPECT_TRUE(ColourInPageImage(window, InactiveFill).Empty()) << "the block stays";
    Screenshot("deleted");
    Xdo({"key", "ctrl+z"});
    EXPECT_TRUE(back(WaitForColour(window, ActiveFill, back))) << "the block does not come back active";
    Screenshot("delete-undone");

    // Areas ▸ Picture Area, each menu found by its label on the screen.
    ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"Areas", "Picture Area"}));
    EXPECT_TRUE(WaitForColour(window, ActiveFill, gone).Empty()) << "the block stays a text block";
    Screenshot("picture");
    Xdo({"key", "ctrl+z"});
    EXPECT_TRUE(back(WaitForColour(window, ActiveFill, back))) << "the text block does not come back active";
    Screenshot("type-undone");
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Shift pressed in the middle of drawing a new area turns the drawing into an addition to the text
// block it reaches: the block grows, and no other area is made.
TEST_F(PelmarkBlockTools, ShiftPressedWhileDrawingAddsToTheBlock)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CBox block = ActivateTheBlock(window);
    ASSERT_FALSE(block.Empty());
    // From the empty page below the block up into it.
    const int x0 = block.X + 20, y0 = block.Bottom() + 30, x1 = block.X + 60, y1 = block.Bottom() - 15;
    PressAndMove(window, x0, y0, x1, y1);
    Xdo({"keydown", "shift"});
    Screenshot("shift-pressed");
    Xdo({"mouseup", "1"});
    Xdo({"keyup", "shift"});
    const CBox grown = WaitForColour(window, ActiveFill, [&](const CBox& box) { return box.Bottom() > block.Bottom() + 20; });
    EXPECT_NEAR(grown.Bottom(), y0, 3) << block << " became " << grown;
    EXPECT_EQ(grown.Y, block.Y);
    EXPECT_EQ(grown.X, block.X);
    Screenshot("added");
    process.Signal(SIGTERM);
    process.Wait(60);
}


// The arrow keys in the zoom view, for each selection: with one table active they go to its cells
// (the view shows the table); otherwise the view scrolls, with Shift too, and no block moves.
TEST_F(PelmarkBlockTools, TheArrowKeysInTheZoomViewScrollItUnlessOneTableIsActive)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CBox text = ActivateTheBlock(window);
    ASSERT_FALSE(text.Empty());
    const CFrame frame = Frame(window);
    const CBox pane = ZoomPane(frame);
    const CBox scrollBar{pane.X + pane.Width + 5, pane.Y - 10, 30, pane.Height + 20};
    // The block fills in the overview (text, area for analysis, table; active and not): where each
    // shows, and the knob of the zoom view's scroll bar, from one picture of the screen.
    const char* fills[] = {ActiveFill, InactiveFill, "rgb(204,202,202)", "rgb(228,227,227)", "rgb(175,175,240)"};
    auto blocks = [&](const std::string& png) {
        std::ostringstream out;
        for (const char* fill : fills)
            out << ColourIn(window, fill, OverviewPane(frame), png) << " ";
        return out.str();
    };
    auto knob = [&](const std::string& png) { return ColourIn(window, "rgb(140,140,140)", scrollBar, png); };
    ASSERT_FALSE(knob(ScreenNow()).Empty()) << "no knob on the zoom view's scroll bar";

    // Below the text block in the overview, the empty page, where an area for analysis is drawn.
    const int left = text.X + 5, below = text.Bottom() + 12;
    const struct {
        const char* selection;
        std::function<void()> choose;
        bool table;
    } cases[] = {
        {"none", [&] { Click(window, text.X + text.Width / 2, below + 90); }, false},
        {"one text block", [&] { Click(window, text.X + text.Width / 2, text.Y + text.Height / 2); }, false},
        {"two blocks",
         [&] {
             // Nothing chosen first (a click on the empty page), then an area drawn on the page below
             // the text block; a drag a busy machine lost is drawn once more.
             Click(window, text.X + text.Width / 2, below + 90);
             const auto area = [&](double seconds) {
                 PressAndMove(window, left, below + 10, left + 60, below + 35);
                 Xdo({"mouseup", "1"});
                 return WaitForColour(window, "rgb(204,202,202)", [](const CBox& box) { return !box.Empty(); }, seconds);
             };
             ASSERT_FALSE(area(15).Empty() && area(20).Empty()) << "no area drawn";
             Xdo({"keydown", "ctrl"});
             Click(window, text.X + text.Width / 2, text.Y + text.Height / 2);
             Xdo({"keyup", "ctrl"});
             ASSERT_FALSE(WaitForActiveBlock(window).Empty());
         },
         false},
        {"one table",
         [&] {
             // The text block, chosen alone, made a table.
             Click(window, text.X + text.Width / 2, text.Y + text.Height / 2);
             ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"Areas", "Table Area"}));
             ASSERT_FALSE(WaitForColour(window, "rgb(175,175,240)", [](const CBox& box) { return !box.Empty(); }).Empty())
                 << "the block does not become a table";
             // The menu took the keyboard: the overview has it again.
             Click(window, text.X + text.Width / 2, text.Y + text.Height / 2);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        c.choose();
        if (::testing::Test::HasFatalFailure())
            return;
        // Tab takes the keyboard from the overview to the zoom view, Home takes it to the page's
        // top (a click in the overview took it to the place clicked).
        Xdo({"key", "Tab"});
        Xdo({"key", "Home"});
        std::string png;
        EXPECT_TRUE(Within(20, [&] { return knob(png = ScreenNow()).Y <= pane.Y + 2; })) << "Home does not go to the page's top";
        const std::string before = blocks(png);
        for (const auto& [key, back] : {std::pair{"Down", "Up"}, std::pair{"shift+Down", "shift+Up"}}) {
            SCOPED_TRACE(key);
            const CBox from = knob(png);
            Xdo({"key", key});
            CBox down;
            if (c.table) {
                // The keys went to the table's cells, which the zoom view brings into view.
                EXPECT_TRUE(Within(20, [&] { return !ColourInZoomView(window, "rgb(68,68,203)").Empty(); }))
                    << "the zoom view does not show the table";
                EXPECT_NEAR((down = knob(ScreenNow())).Y, from.Y, 2) << "the view scrolled away from the table";
            } else {
                EXPECT_TRUE(Within(20, [&] { return (down = knob(ScreenNow())).Y > from.Y + 20; }))
                    << "the view does not scroll: the knob is at " << down << ", was " << from;
            }
            EXPECT_EQ(blocks(png = ScreenNow()), before) << "a block moved";
            Xdo({"key", back});
            if (!c.table) {
                CBox up;
                EXPECT_TRUE(Within(20, [&] { return (up = knob(ScreenNow())).Y < down.Y - 20; }))
                    << "the view does not scroll back: the knob is at " << up << ", was " << down;
            }
            EXPECT_EQ(blocks(png = ScreenNow()), before) << "a block moved";
        }
        Screenshot(std::string("arrows-") + c.selection);
    }
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
