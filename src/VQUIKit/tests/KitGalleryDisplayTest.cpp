// The gallery on a real X server (Xvfb), driven by real input through xdotool: list selection with
// Shift and Ctrl, arrows, a drag that reorders, a divider dragged to the edge, tabs remembered
// across a restart and stacked sheets. Captures of the window are compared with the gallery's own
// headless render of the same state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DisplayTesting.h"

using namespace DisplayTesting;

namespace {
std::string Program()
{
    return (std::filesystem::path(::testing::internal::GetArgvs()[0]).parent_path() / "KitGallery").string();
}

class Gallery {
public:
    explicit Gallery(const std::string& config, const std::vector<std::string>& options = {})
        : output(::testing::TempDir() + "gallery-output.txt")
    {
        std::vector<std::string> argv{Program()};
        argv.insert(argv.end(), options.begin(), options.end());
        pid = Start(argv, {{"XDG_CONFIG_HOME", config.c_str()}, {"WAYLAND_DISPLAY", nullptr}}, output);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(WaitFor("ready"));
        window = WindowNamed("KitGallery");
    }
    ~Gallery()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            Finish(pid, 5);
        }
    }
    std::vector<std::string> lines() const
    {
        std::ifstream in(output);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("(process", 0) != 0 && !line.empty())
                all.push_back(line);
        return all;
    }
    // The lines after "ready" that tell what happened (scrolls aside).
    std::vector<std::string> events() const
    {
        std::vector<std::string> all = lines(), out;
        bool after = false;
        for (const std::string& l : all) {
            if (after && l.rfind("at ", 0) != 0 && l.rfind("scrolled ", 0) != 0)
                out.push_back(l);
            after = after || l == "ready";
        }
        return out;
    }
    bool WaitFor(const std::string& line, double seconds = 10)
    {
        return PumpUntil([&] {
            for (const std::string& l : lines())
                if (l == line)
                    return true;
            return false;
        }, seconds);
    }
    std::pair<int, int> where(const std::string& name) const
    {
        for (const std::string& l : lines())
            if (l.rfind("at " + name + " ", 0) == 0) {
                std::istringstream in(l.substr(4 + name.size()));
                int x = 0, y = 0;
                in >> x >> y;
                return {x, y};
            }
        return {-1, -1};
    }
    static std::string WindowNamed(const std::string& name, double seconds = 10)
    {
        const std::string path = ::testing::TempDir() + "window-id.txt";
        std::filesystem::remove(path);
        const pid_t p = Start({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + name + "$"}, {}, path);
        Finish(p, seconds);
        std::ifstream in(path);
        std::string id;
        std::getline(in, id);
        return id;
    }
    // A click that opens a window, on the gallery's window or on the one named `in`. Right after it
    // is shown the server now and then drops the first click on a fresh window, so the click is
    // repeated until the window shows (while it is shown, the sheet keeps the buttons below it).
    std::string clickOpening(int x, int y, const std::string& name, const std::string& in = "")
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (in.empty())
                click(x, y);
            else
                Xdotool({"mousemove", "--window", in, std::to_string(x), std::to_string(y), "click", "1"});
            const std::string id = WindowNamed(name, 10);
            if (!id.empty())
                return id;
        }
        return {};
    }
    // A plain click that the gallery answers with the line, repeated as clickOpening's is.
    bool clickAnswered(int x, int y, const std::string& line)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            click(x, y);
            if (WaitFor(line, 3))
                return true;
        }
        // A busy machine may answer the clicks late.
        return WaitFor(line, 20);
    }
    void move(int x, int y) { Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}); }
    void click(int x, int y, const std::string& modifier = "")
    {
        move(x, y);
        if (!modifier.empty())
            Xdotool({"keydown", modifier});
        Xdotool({"click", "1"});
        if (!modifier.empty())
            Xdotool({"keyup", modifier});
    }
    // The middle of a list row, from the window's top left (rows of 40 with gaps of 10, below a
    // 50-point strip of buttons).
    static int row(int index) { return 50 + 10 + 50 * index + 20; }
    Picture capture() const { return capture(window); }
    static Picture capture(const std::string& window)
    {
        const std::string path = ::testing::TempDir() + "gallery-window.png";
        const pid_t p = Start({"import", "-window", window, path});
        if (p <= 0 || Finish(p, 30) != 0)
            return {};
        return FromPNG(path);
    }

    pid_t pid = -1;
    std::string output;
    std::string window;
};

// The list's part of the window against the gallery's headless render of the same state, once the
// window shows it (on a loaded machine the repaint can lag behind the gallery's report).
void ExpectListLike(const Gallery& gallery, const std::vector<std::string>& state)
{
    const std::string path = ::testing::TempDir() + "gallery-render.png";
    std::vector<std::string> argv{Program(), "--render", path};
    argv.insert(argv.end(), state.begin(), state.end());
    const pid_t p = Start(argv, {{"DISPLAY", nullptr}});
    ASSERT_EQ(Finish(p, 20), 0);
    const Picture rendered = FromPNG(path);
    Picture list;
    list.width = 300;
    list.height = 540;
    for (size_t y = 55; y < 595; ++y)
        for (size_t x = 0; x < 300; ++x)
            list.pixels.push_back(rendered.at(x, y));
    Picture shown;
    Difference d;
    const auto alike = [&] {
        shown = gallery.capture();
        if (shown.width != rendered.width || shown.height != rendered.height)
            return false;
        d = Compare(shown, 0, 55, list, 24);
        return d.share < 0.01;
    };
    PumpUntil(alike, 30);
    ASSERT_EQ(shown.width, rendered.width);
    ASSERT_EQ(shown.height, rendered.height);
    EXPECT_LT(d.share, 0.01) << "largest " << d.largest;
}
}  // namespace

class GalleryOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = ::testing::TempDir() + "gallery-config-" + std::to_string(getpid());
        std::filesystem::create_directories(config);
    }
    void TearDown() override { std::filesystem::remove_all(config); }
    std::string config;
};

TEST_F(GalleryOnDisplay, ClicksWithShiftAndCtrlAndArrows)
{
    Gallery g(config);
    ASSERT_TRUE(g.clickAnswered(150, Gallery::row(3), "selection {3} complete"));
    g.click(150, Gallery::row(6), "shift");
    ASSERT_TRUE(g.WaitFor("selection {3-6} complete"));
    g.click(150, Gallery::row(5), "ctrl");
    ASSERT_TRUE(g.WaitFor("selection {3, 4, 6} complete"));
    Xdotool({"key", "Down"});
    ASSERT_TRUE(g.WaitFor("selection {7} complete"));
    EXPECT_EQ(g.events(), (std::vector<std::string>{"selection {3} complete", "selection {3-6} complete",
                                                    "selection {3, 4, 6} complete", "selection {7} complete"}));
    ExpectListLike(g, {"--select", "7"});
}

TEST_F(GalleryOnDisplay, DraggingAnItemBelowAnotherReordersTheList)
{
    Gallery g(config);
    g.move(150, Gallery::row(1));
    Xdotool({"mousedown", "1"});
    for (int step = 1; step <= 16; ++step) {
        g.move(150 + step, Gallery::row(1) + step * (Gallery::row(4) - Gallery::row(1)) / 16);
        Pump(0.05);
    }
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(g.WaitFor("selection {4} complete"));
    const std::vector<std::string> events = g.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& l) { return l.rfind("moved", 0) == 0; }), 1);
    EXPECT_NE(std::find(events.begin(), events.end(), "moved {1} to 4"), events.end());
    std::string order = "0,2,3,4,1";
    for (int i = 5; i < 200; ++i)
        order += "," + std::to_string(i);
    ExpectListLike(g, {"--order", order, "--select", "4"});
}

TEST_F(GalleryOnDisplay, ADividerDraggedToTheEdgeCollapsesItsPane)
{
    Gallery g(config);
    const auto [x, y] = g.where("divider");
    // The drag is the first input on the fresh window, which the server now and then drops (as in
    // clickOpening): a drag that moved nothing is made again.
    bool collapsed = false;
    for (int attempt = 0; attempt < 3 && !collapsed; ++attempt) {
        g.move(x, y);
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 12; ++step) {
            g.move(x + step * (895 - x) / 12, y);
            Pump(0.03);  // the pace of the hand that drags
        }
        Xdotool({"mouseup", "1"});
        collapsed = g.WaitFor("split collapsed pane 1", 5) || !g.events().empty();
    }
    EXPECT_TRUE(collapsed);
    EXPECT_EQ(g.events(), (std::vector<std::string>{"split collapsed pane 1"}));
}

TEST_F(GalleryOnDisplay, TheChosenTabIsShownAndRememberedAcrossARestart)
{
    {
        Gallery g(config);
        EXPECT_EQ(g.lines().size() > 0 && g.WaitFor("tab first shown", 20), true);
        const auto [x, y] = g.where("second");
        // The first click on the fresh window, which the server now and then drops.
        ASSERT_TRUE(g.clickAnswered(x, y, "tab second"));
    }
    Gallery again(config);
    EXPECT_TRUE(again.WaitFor("tab second shown", 20));
}

TEST_F(GalleryOnDisplay, StackedSheetsComeBackInOrder)
{
    Gallery g(config);
    const std::string a = g.clickOpening(60, 25, "Sheet A");
    ASSERT_FALSE(a.empty());
    const std::string b = g.clickOpening(60, 85, "Sheet B", a);  // "Sheet B" inside A
    ASSERT_FALSE(b.empty());
    Xdotool({"mousemove", "--window", b, "240", "85", "click", "1"});  // OK on B
    ASSERT_TRUE(g.WaitFor("B 1 (A shown again)"));
    const std::string shownAgain = Gallery::WindowNamed("Sheet A");
    Xdotool({"mousemove", "--window", shownAgain, "150", "85", "click", "1"});  // Cancel on A
    ASSERT_TRUE(g.WaitFor("A 0"));
    EXPECT_EQ(g.events(), (std::vector<std::string>{"B 1 (A shown again)", "A 0"}));
}

namespace {
bool IsSelectionBlue(uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r < 40 && g > 90 && g < 150 && b > 220;
}
int SelectedIndexOf(const std::string& line)
{
    // "selection {k} complete"
    if (line.rfind("selection {", 0) != 0)
        return -1;
    const std::string inner = line.substr(11, line.find('}') - 11);
    return inner.find_first_not_of("0123456789") == std::string::npos && !inner.empty() ? std::stoi(inner) : -1;
}
}  // namespace

TEST_F(GalleryOnDisplay, AHeldArrowKeyRepeatsAndScrollsTheSelectionIntoView)
{
    Gallery g(config);
    ASSERT_TRUE(g.clickAnswered(150, Gallery::row(3), "selection {3} complete"));
    Xdotool({"keydown", "Down"});
    Pump(1.5);  // the key is held: it repeats
    Xdotool({"keyup", "Down"});
    // The selected row is on screen once the window has repainted: the list scrolled with it.
    const auto blueOf = [](const Picture& shown) {
        int blue = 0;
        for (size_t y = 50; y < shown.height; ++y)
            blue += IsSelectionBlue(shown.at(20, y));
        return blue;
    };
    int blue = 0;
    PumpUntil([&] { return (blue = blueOf(g.capture())) >= 30; }, 30);
    EXPECT_GE(blue, 30);
    // One step at a time, well beyond the rows first shown.
    int previous = -1, steps = 0;
    for (const std::string& line : g.events()) {
        const int index = SelectedIndexOf(line);
        ASSERT_GE(index, 0) << line;
        if (previous >= 0) {
            EXPECT_EQ(index, previous + 1);
        }
        previous = index;
        ++steps;
    }
    EXPECT_GT(previous, 12);
    EXPECT_GT(steps, 9);
}

// The keyboard focus ring's pixels in a box of the picture (from its left top to its right bottom
// pixel, both included).
int RingPixelsInBox(const Picture& shown, int left, int top, int right, int bottom)
{
    int ring = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (x < 0 || y < 0 || static_cast<size_t>(x) >= shown.width || static_cast<size_t>(y) >= shown.height)
                continue;
            const uint32_t pixel = shown.at(x, y);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            ring += std::abs(r - 53) < 12 && std::abs(g - 132) < 12 && std::abs(b - 228) < 12;
        }
    return ring;
}

// The ring's pixels inside a tab of the tab bar, from its middle (its cells are 50 by 70, side by
// side: the box stops short of the next tab's ring).
int RingPixelsAround(const Picture& shown, std::pair<int, int> middle)
{
    return RingPixelsInBox(shown, middle.first - 24, middle.second - 34, middle.first + 24, middle.second + 34);
}

// Tab goes from the list into the tab bar, its ring on the chosen tab; the arrows move the ring from
// tab to tab without choosing, Space and Return choose the tab under it, and Tab goes on.
TEST_F(GalleryOnDisplay, TabEntersTheTabBarWhoseArrowsMoveAndSpaceChooses)
{
    Gallery g(config);
    ASSERT_TRUE(g.clickAnswered(150, Gallery::row(3), "selection {3} complete"));
    ASSERT_TRUE(g.WaitFor("tab first shown", 1));
    const auto first = g.where("first"), second = g.where("second"), third = g.where("third");
    ASSERT_GE(first.first, 0);
    // Waits until the ring frames the tab (and no other), as the window shows it.
    auto ringOn = [&](std::pair<int, int> tab) {
        return PumpUntil([&] {
            const Picture shown = g.capture();
            int elsewhere = 0;
            for (auto other : {first, second, third})
                if (other != tab)
                    elsewhere += RingPixelsAround(shown, other);
            return RingPixelsAround(shown, tab) > 100 && elsewhere == 0;
        }, 10);
    };
    Xdotool({"key", "Tab"});
    EXPECT_TRUE(ringOn(first)) << "Tab does not come to the chosen tab";
    Xdotool({"key", "Right"});
    EXPECT_TRUE(ringOn(second)) << "Right does not move the ring";
    EXPECT_FALSE(g.WaitFor("tab second", 0.5)) << "moving the ring chose the tab";
    Xdotool({"key", "space"});
    EXPECT_TRUE(g.WaitFor("tab second")) << "Space does not choose the tab";
    Xdotool({"key", "Right"});
    EXPECT_TRUE(ringOn(third));
    Xdotool({"key", "Return"});
    EXPECT_TRUE(g.WaitFor("tab third")) << "Return does not choose the tab";
    Xdotool({"key", "Left"});
    EXPECT_TRUE(ringOn(second));
    // Tab leaves the tab bar: no ring on any of its tabs.
    Xdotool({"key", "Tab"});
    EXPECT_TRUE(PumpUntil([&] {
        const Picture shown = g.capture();
        return RingPixelsAround(shown, first) + RingPixelsAround(shown, second) + RingPixelsAround(shown, third) == 0;
    }, 10)) << "Tab does not leave the tab bar";
}

TEST_F(GalleryOnDisplay, ADragHeldBelowTheListAutoscrollsAndDropsUnderThePointer)
{
    Gallery g(config);
    // The drag is the first input on the fresh window, which the server now and then drops (as in
    // clickOpening): a drag that moved nothing is made again.
    for (int attempt = 0; attempt < 3 && g.events().empty(); ++attempt) {
        g.move(150, Gallery::row(1));
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 10; ++step) {
            g.move(150 + step, Gallery::row(1) + step * (640 - Gallery::row(1)) / 10);
            Pump(0.05);  // the pace of the hand that drags
        }
        Pump(1.5);  // held below the list: it scrolls
        g.move(160, 500);
        Pump(0.2);
        g.move(161, 501);
        Pump(0.2);
        Xdotool({"mouseup", "1"});
        // The drop and its selection are reported once the gallery has handled the release: on a
        // loaded machine that can take a while.
        PumpUntil([&] { return g.events().size() >= 2; }, 10);
    }
    const std::vector<std::string> events = g.events();
    ASSERT_GE(events.size(), 2u);
    ASSERT_EQ(events[0].rfind("moved {1} to ", 0), 0u) << events[0];
    const int k = std::stoi(events[0].substr(13));
    EXPECT_GT(k, 12);  // rows that were below the list at the start
    EXPECT_EQ(events[1], "selection {" + std::to_string(k) + "} complete");
    // Dropped in the slot under the pointer: the selected item lies there. How far the list
    // scrolled depends on timing, so the pointer may rest in the 10-point gap between two rows;
    // the slot is then the next row's. The capture is taken once the window has repainted (on a
    // loaded machine that can lag behind the drop).
    const auto selectedUnderPointer = [](const Picture& shown) {
        for (size_t y = 501; y <= 511; ++y)
            if (IsSelectionBlue(shown.at(20, y)))
                return true;
        return false;
    };
    PumpUntil([&] { return selectedUnderPointer(g.capture()); }, 3);
    const Picture shown = g.capture();
    std::string blueRows;
    for (size_t y = 50; y < shown.height; ++y)
        if (IsSelectionBlue(shown.at(20, y)) && !IsSelectionBlue(shown.at(20, y - 1)))
            blueRows += " from " + std::to_string(y);
    EXPECT_TRUE(selectedUnderPointer(shown)) << "selection shown" << blueRows;
}

// The wheel scrolls the list by lines of 10 points, a part of a row's height: every row and gap is
// drawn again at its new place, and nothing the rows showed before stays behind (in the gaps between
// them, which the list itself does not draw).
TEST_F(GalleryOnDisplay, TheWheelScrollsTheListWithoutLeavingOldRowsBehind)
{
    Gallery g(config);
    ASSERT_TRUE(g.clickAnswered(150, Gallery::row(0), "selection {0} complete"));
    g.click(150, Gallery::row(5), "shift");
    ASSERT_TRUE(g.WaitFor("selection {0-5} complete"));
    for (const auto& [notches, scrolled] : {std::pair{"3", "scrolled to 30"}, std::pair{"4", "scrolled to 70"}}) {
        Xdotool({"click", "--repeat", notches, "--delay", "60", "5"});
        ASSERT_TRUE(g.WaitFor(scrolled, 30)) << ::testing::PrintToString(g.lines());
    }
    ExpectListLike(g, {"--select", "0,1,2,3,4,5", "--scroll", "70"});
}

namespace {
// Pixels of the notes' text area (from the window's top left) that are dark (typed text) and that
// are of the placeholder's grey and its anti-aliased edges.
struct TextInk {
    int dark = 0, grey = 0;
};
TextInk InkOfNotes(const Picture& shown, int x, int y)
{
    TextInk ink;
    for (int py = y - 12; py < y + 12; ++py)
        for (int px = x - 146; px < x + 140; ++px) {
            if (px < 0 || py < 0 || size_t(px) >= shown.width || size_t(py) >= shown.height)
                continue;
            const uint32_t p = shown.at(size_t(px), size_t(py));
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r < 70 && g < 70 && b < 70)
                ++ink.dark;
            else if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 120 && r < 200)
                ++ink.grey;
        }
    return ink;
}
}  // namespace

// The kit's text view takes typed text and BackSpace; its grey placeholder shows while it is empty
// and without the focus only.
TEST_F(GalleryOnDisplay, TheTextViewTakesTypedTextAndShowsItsPlaceholderOnlyWhileEmptyAndUnfocused)
{
    Gallery g(config);
    const std::pair<int, int> notes = g.where("notes");
    const int x = notes.first, y = notes.second;  // plain names: clang 14 lambdas capture no structured binding
    ASSERT_GE(x, 0);
    TextInk ink;
    ASSERT_TRUE(PumpUntil([&] { return (ink = InkOfNotes(g.capture(), x, y)).grey > 15; }, 20)) << "no placeholder shown";
    EXPECT_EQ(0, ink.dark);
    g.click(x, y);
    EXPECT_TRUE(PumpUntil([&] { return InkOfNotes(g.capture(), x, y).grey < 5; }, 20)) << "the placeholder stayed with the focus";
    Xdotool({"type", "--delay", "40", "hello world"});
    ASSERT_TRUE(g.WaitFor("notes \"hello world\"", 30));
    for (int i = 0; i < 6; ++i)
        Xdotool({"key", "BackSpace"});
    ASSERT_TRUE(g.WaitFor("notes \"hello\"", 30));
    EXPECT_TRUE(PumpUntil([&] { return InkOfNotes(g.capture(), x, y).dark > 15; }, 20)) << "the typed text is not shown";
}

namespace {
// The focus ring's pixels in the box of a field 200 by 30 whose middle is given.
int RingPixelsInField(const Picture& shown, std::pair<int, int> middle)
{
    return RingPixelsInBox(shown, middle.first - 100, middle.second - 15, middle.first + 99, middle.second + 14);
}

// Waits until the window shows the ring on the field at `on` and on none of the others.
bool RingOnlyOn(const std::string& window, std::pair<int, int> on, const std::vector<std::pair<int, int>>& fields)
{
    return PumpUntil([&] {
        const Picture shown = Gallery::capture(window);
        int elsewhere = 0;
        for (auto other : fields)
            if (other != on)
                elsewhere += RingPixelsInField(shown, other);
        return RingPixelsInField(shown, on) > 300 && elsewhere == 0;
    }, 10);
}
}  // namespace

// After Space chose another tab, Tab goes from the tab bar into that tab's fields (the pages are
// kept, so the loop of the first tab's fields would lead past them).
TEST_F(GalleryOnDisplay, TabGoesFromTheTabBarIntoTheNewlyChosenTabsFields)
{
    Gallery g(config);
    ASSERT_TRUE(g.clickAnswered(150, Gallery::row(3), "selection {3} complete"));
    ASSERT_TRUE(g.WaitFor("tab first shown", 1));
    const auto first = g.where("first"), second = g.where("second");
    const auto top = g.where("field-top"), bottom = g.where("field-bottom");
    ASSERT_GE(top.first, 0);
    Xdotool({"key", "Tab"});
    ASSERT_TRUE(PumpUntil([&] { return RingPixelsAround(g.capture(), first) > 100; }, 10)) << "Tab does not come to the tab bar";
    Xdotool({"key", "Right"});
    ASSERT_TRUE(PumpUntil([&] { return RingPixelsAround(g.capture(), second) > 100; }, 10));
    Xdotool({"key", "space"});
    ASSERT_TRUE(g.WaitFor("tab second"));
    Xdotool({"key", "Tab"});
    EXPECT_TRUE(RingOnlyOn(g.window, top, {top, bottom})) << "Tab does not go into the chosen tab";
    Xdotool({"key", "Tab"});
    EXPECT_TRUE(RingOnlyOn(g.window, bottom, {top, bottom})) << "Tab does not go on to the tab's second field";
    Xdotool({"key", "shift+Tab"});
    EXPECT_TRUE(RingOnlyOn(g.window, top, {top, bottom})) << "Shift+Tab does not come back";
}

// A tabbed window controller swaps its page at Return: Tab then goes from the field above through
// the new page's fields and back, for each page in turn.
TEST_F(GalleryOnDisplay, TabGoesThroughTheFieldsOfThePageSwappedIn)
{
    Gallery g(config, {"--pages"});
    const std::string pages = Gallery::WindowNamed("KitGallery Pages");
    ASSERT_FALSE(pages.empty());
    const auto top = g.where("pages-top"), one = g.where("pages-1"), two = g.where("pages-2");
    ASSERT_GE(top.first, 0);
    const std::vector<std::pair<int, int>> fields{top, one, two};
    // The click is the first input on the fresh window, which the server now and then drops.
    bool clicked = false;
    for (int attempt = 0; attempt < 3 && !clicked; ++attempt) {
        Xdotool({"mousemove", "--window", pages, std::to_string(top.first), std::to_string(top.second), "click", "1"});
        clicked = RingOnlyOn(pages, top, fields);
    }
    ASSERT_TRUE(clicked) << "a click does not give the top field the keyboard";
    for (const char* shown : {"", "pages b shown", "pages a shown"}) {
        SCOPED_TRACE(*shown ? shown : "at the start");
        if (*shown) {
            Xdotool({"key", "Return"});
            ASSERT_TRUE(g.WaitFor(shown));
        }
        Xdotool({"key", "Tab"});
        EXPECT_TRUE(RingOnlyOn(pages, one, fields)) << "Tab does not go into the page";
        Xdotool({"key", "Tab"});
        EXPECT_TRUE(RingOnlyOn(pages, two, fields)) << "Tab does not go on to the page's second field";
        Xdotool({"key", "Tab"});
        EXPECT_TRUE(RingOnlyOn(pages, top, fields)) << "Tab does not come back to the top";
    }
}
