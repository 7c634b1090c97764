// The frame viewer on a display, used as a user would: a click into the overview and Page Down at the
// bottom of its page open the next page in every view; what the screen shows is what a headless
// render of the window shows; a page whose image is gone shows its error text.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "FrameViewerTesting.h"
#include "PObj/Geometry.h"

namespace {

using namespace FrameViewerTesting;

// The lines of the running viewer, one at a time.
class CViewerOutput {
public:
    explicit CViewerOutput(const std::string& command) : output(popen(command.c_str(), "r")) {}
    ~CViewerOutput()
    {
        if (output)
            pclose(output);
    }
    bool Started() const { return output != nullptr; }
    // The next line that begins with the prefix; "" at the end of the output.
    std::string Next(const std::string& prefix)
    {
        char line[1024];
        while (output && fgets(line, sizeof line, output)) {
            const std::string text = std::string(line).substr(0, std::string(line).find('\n'));
            if (text.rfind(prefix, 0) == 0)
                return text;
        }
        return std::string();
    }
    int Close()
    {
        const int status = pclose(output);
        output = nullptr;
        return status;
    }

private:
    FILE* output;
};

// Real X input.
void Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// The screen captured (ImageMagick's import) to the file.
PIX* CaptureScreen(const std::string& file)
{
    if (std::system(("import -window root " + file).c_str()) != 0)
        return nullptr;
    return pixRead(file.c_str());
}

struct CArea {
    const char* name;
    l_int32 left, top, width, height;
};

// The share of the area's pixels that differ between the render and the screen (whose window content
// stands at x, y) by more than the tolerance in a colour channel.
double Differing(PIX* render, PIX* screen, l_int32 x, l_int32 y, const CArea& area, int tolerance)
{
    size_t off = 0, all = 0;
    for (l_int32 row = area.top; row < area.top + area.height; row++)
        for (l_int32 column = area.left; column < area.left + area.width; column++) {
            l_int32 r1, g1, b1, r2, g2, b2;
            if (pixGetRGBPixel(render, column, row, &r1, &g1, &b1) ||
                pixGetRGBPixel(screen, x + column, y + row, &r2, &g2, &b2))
                return 1;
            all++;
            off += std::abs(r1 - r2) > tolerance || std::abs(g1 - g2) > tolerance || std::abs(b1 - b2) > tolerance;
        }
    return all ? static_cast<double>(off) / all : 1;
}

// The pixels of the area darker than the views' backgrounds: text or page content.
size_t DarkPixels(PIX* picture, const CArea& area)
{
    size_t dark = 0;
    for (l_int32 row = area.top; row < area.top + area.height; row++)
        for (l_int32 column = area.left; column < area.left + area.width; column++) {
            l_int32 r, g, b;
            if (!pixGetRGBPixel(picture, column, row, &r, &g, &b))
                dark += r < 160 && g < 160 && b < 160;
        }
    return dark;
}

// The window's four views as the viewer lays them out (1200 × 800: the overview on the left, the
// zoom view over the image editor in the middle, the text editor on the right).
constexpr CArea views[] = {
    {"overview", 0, 0, 400, 800},
    {"zoom view", 400, 0, 400, 400},
    {"image editor", 400, 400, 400, 400},
    {"text editor", 800, 0, 400, 800},
};

// The screen shows the shot the viewer wrote of its window, view by view.
void ExpectScreenShowsShot(const std::string& shot, l_int32 x, l_int32 y, const std::string& capture)
{
    PIX* render = pixRead(shot.c_str());
    PIX* screen = CaptureScreen(capture);
    ASSERT_NE(nullptr, render) << shot;
    ASSERT_NE(nullptr, screen);
    for (const CArea& area : views)
        EXPECT_LT(Differing(render, screen, x, y, area, 24), 0.005) << area.name << " of " << shot << " (screen: " << capture << ")";
    pixDestroy(&render);
    pixDestroy(&screen);
}

// Run on a new document, and on one that was closed and opened again after its page views showed.
class FrameViewerDisplay : public ::testing::TestWithParam<bool> {};

TEST_P(FrameViewerDisplay, PageDownInTheOverviewOpensTheNextPageOnTheScreen)
{
    ASSERT_NE(nullptr, getenv("DISPLAY"));
    const std::string folder = PagesFolder(true);
    ASSERT_FALSE(folder.empty());
    // Page 3's image is removed from the document once the engine read it.
    CViewerOutput running(viewer() + " -read " + (GetParam() ? "-reopen " : "") + "-remove 3 -run 15 -shots " + folder +
                          "/shot " + folder + "/page1.png " + folder + "/page2.png " + folder + "/page3.png 2>/dev/null");
    ASSERT_TRUE(running.Started());
    std::istringstream window(running.Next("window ").substr(7));
    l_int32 x = -1, y = -1, width = 0, height = 0;
    window >> x >> y >> width >> height;
    ASSERT_TRUE(x >= 0 && y >= 0 && width == 1200 && height == 800) << x << "," << y << " " << width << "x" << height;
    EXPECT_EQ(Expected(1, 1), running.Next("state "));
    ASSERT_FALSE(running.Next("block: ").empty()) << "the block selected when the page opened";
    ASSERT_FALSE(running.Next("shot 1").empty());
    ExpectScreenShowsShot(folder + "/shot-1.png", x, y, folder + "/screen-1.png");

    // A click on the picture, the lowest block of the page, selects it: the block editor's delegate gets its kind,
    // and the zoom view (which showed the top of the page) moves to show it.
    Xdotool("mousemove " + std::to_string(x + 190) + " " + std::to_string(y + 450) + " click 1");
    const std::string block = running.Next("block: ");
    int kind = 0, count = 0, r[4] = {}, z[4] = {};
    ASSERT_EQ(10, std::sscanf(block.c_str(), "block: kind=%d count=%d rect=%d,%d,%d,%d zoom=%d,%d,%d,%d", &kind, &count,
                              &r[0], &r[1], &r[2], &r[3], &z[0], &z[1], &z[2], &z[3]))
        << block;
    const PObj::CRect rect(r[0], r[1], r[2], r[3]), zoom(z[0], z[1], z[2], z[3]);
    EXPECT_TRUE(kind >= 2 && kind <= 7) << "a block's own kind, not none or mixed: " << kind;
    EXPECT_EQ(1, count);
    EXPECT_GT(rect.top, 1500) << "the click hit the lower part of the page";
    EXPECT_GT(zoom.top, 0) << "the zoom view moved down";
    EXPECT_TRUE(zoom.PtInRect(rect.CenterPoint())) << "the zoom view shows the block";

    // The click gave the overview the keys; it shows the whole page, so Page Down is at its bottom.
    Xdotool("key Next");
    EXPECT_EQ(Expected(2, 2), running.Next("state "));
    ASSERT_FALSE(running.Next("shot 2").empty());
    ExpectScreenShowsShot(folder + "/shot-2.png", x, y, folder + "/screen-2.png");

    // Page 3 has no image any more: every view shows the error instead, its text painted.
    Xdotool("key Next");
    EXPECT_EQ("state 3: overview=error zoom=error image=error editor=error list=3 title=FrameViewer [3] - ",
              running.Next("state "));
    ASSERT_FALSE(running.Next("shot 3").empty());
    ExpectScreenShowsShot(folder + "/shot-3.png", x, y, folder + "/screen-3.png");
    PIX* error = pixRead((folder + "/shot-3.png").c_str());
    ASSERT_NE(nullptr, error);
    for (const CArea& area : {views[0], views[2], views[3]})
        EXPECT_GT(DarkPixels(error, area), 200u) << area.name << " paints the error text";
    pixDestroy(&error);
    EXPECT_EQ(0, running.Close());
    if (!HasFailure())
        std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Documents, FrameViewerDisplay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Reopened" : "New"; });

}  // namespace
