// A drawing shown by a test window's flipped view on a real X server and the same drawing made
// headless into a bitmap: the screen must show the bitmap.
#pragma once

#include <functional>
#include <string>

#include "DisplayTesting.h"

namespace EditorScreenTesting {

// A flipped, opaque view in visible coordinates that draws over white.
class CDrawingView : public NSView {
public:
    CDrawingView(NSRect frame, std::function<void(CGContextRef)> draw) : NSView(frame), draw(std::move(draw)) {}
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect) override
    {
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, bounds());
        draw(port);
    }

private:
    std::function<void(CGContextRef)> draw;
};

// Shows the drawing in a window at (left, top) of the screen, writes the headless drawing to the
// PNG of the name, expects more than minBlack black pixels in it and the screen equal to it.
inline void ExpectScreenShowsHeadless(const std::function<void(CGContextRef)>& draw, int left, int top, int width, int height,
                                      const std::string& name, size_t minBlack)
{
    using namespace DisplayTesting;
    const NSRect screen = NSScreen::mainScreen()->frame();
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(left, screen.size.height - top - height, width, height), NSTitledWindowMask,
                                              NSBackingStoreBuffered, false);
    NSRef<NSView> view = NSMake<CDrawingView>(NSMakeRect(0, 0, width, height), draw);
    window->setContentView(view);
    window->makeKeyAndOrderFront();
    Pump(1.0);

    const double scale = window->backingScaleFactor();
    CGContextRef port = MakeWhiteContext(static_cast<size_t>(width * scale), static_cast<size_t>(height * scale));
    CGContextTranslateCTM(port, 0, height * scale);
    CGContextScaleCTM(port, scale, -scale);
    draw(port);
    const std::string png = ::testing::TempDir() + name;
    ASSERT_TRUE(CGBitmapContextWritePNG(port, png.c_str()));
    CGContextRelease(port);
    const Picture drawn = FromPNG(png);
    size_t black = 0;
    for (uint32_t pixel : drawn.pixels)
        black += (pixel & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 && ((pixel >> 16) & 0xFF) < 0x40;
    EXPECT_GT(black, minBlack);
    const Picture captured = CaptureScreen();
    const Difference difference = Compare(captured, static_cast<size_t>(left * scale), static_cast<size_t>(top * scale), drawn, 4);
    EXPECT_EQ(difference.share, 0) << "largest difference " << difference.largest;

    window->orderOut();
    Pump(0.2);
}

}  // namespace EditorScreenTesting
