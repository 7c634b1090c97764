// The image view on a real X server: what the screen shows after real wheel notches and Ctrl+wheel
// zooms is what the view drew, and the zoom keeps the image point under the pointer.
#include <gtest/gtest.h>

#include "DisplayTesting.h"
#include "PageViewer.h"
#include "PelmUITestImages.h"

using namespace DisplayTesting;

namespace {

constexpr int Left = 120, Top = 80, Width = 500, Height = 400;

class PageDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
        const NSRect screen = NSScreen::mainScreen()->frame();
        viewer = std::make_unique<PelmUITesting::PageViewer>(
            NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
            PelmUITesting::MarkedImage(2480, 3508, 72));
        Settle();
    }
    void TearDown() override
    {
        viewer.reset();
        NSApp->setMainWindow(nullptr);
        Pump(0.2);
    }
    // Lets the picture of the zoom arrive and the window show it.
    void Settle() { Pump(1.2); }
    std::string Pixel(double points) const
    {
        return std::to_string(static_cast<int>(std::lround(points * NSScreen::mainScreen()->backingScaleFactor())));
    }
    NSPoint ClipOrigin() const { return viewer->scrollView()->contentView()->bounds().origin; }
    // The screen equals a fresh headless render of the window's views (saved as PNG and read back),
    // within a small tolerance: so the display was repainted where the views changed.
    void ExpectScreenShowsTheWindow()
    {
        NSWindow* window = viewer->window();
        const double scale = window->backingScaleFactor();
        CGContextRef port = MakeWhiteContext(Width * scale, Height * scale);
        CGContextScaleCTM(port, scale, scale);
        NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
        window->contentView()->displayRectIgnoringOpacity(window->contentView()->bounds(), context);
        const std::string png = ::testing::TempDir() + "page-window.png";
        ASSERT_TRUE(CGBitmapContextWritePNG(port, png.c_str()));
        CGContextRelease(port);
        const Picture drawn = FromPNG(png);
        const Picture screen = CaptureScreen();
        const Difference difference = Compare(screen, Left * scale, Top * scale, drawn, 4);
        EXPECT_EQ(difference.share, 0) << "largest difference " << difference.largest;
    }
    std::unique_ptr<PelmUITesting::PageViewer> viewer;
};

TEST_F(PageDisplay, TheWheelScrollsAndCtrlWheelZoomsAboutThePointer)
{
    EXPECT_EQ(viewer->zoom(), 100);
    ExpectScreenShowsTheWindow();

    // Three notches down: 10 points each.
    Xdotool({"mousemove", Pixel(Left + 200), Pixel(Top + 150), "click", "--repeat", "3", "--delay", "30", "5"});
    ASSERT_TRUE(PumpUntil([&] { return ClipOrigin().y == 30; }, 3)) << ClipOrigin().y;
    Settle();
    ExpectScreenShowsTheWindow();

    // Ctrl and a notch up: twice the zoom, the image point under the pointer stays.
    const NSPoint pointer = NSMakePoint(ClipOrigin().x + 200, ClipOrigin().y + 150);
    const CGPoint before = viewer->imagePointAt(pointer);
    Xdotool({"keydown", "Control_L", "click", "4", "keyup", "Control_L"});
    ASSERT_TRUE(PumpUntil([&] { return viewer->zoom() == 200; }, 3)) << viewer->zoom();
    const NSPoint after = NSMakePoint(ClipOrigin().x + 200, ClipOrigin().y + 150);
    EXPECT_NEAR(viewer->imagePointAt(after).x, before.x, 1);
    EXPECT_NEAR(viewer->imagePointAt(after).y, before.y, 1);
    Settle();
    ExpectScreenShowsTheWindow();
}

}  // namespace
