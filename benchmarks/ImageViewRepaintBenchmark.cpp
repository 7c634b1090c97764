// Repainting a 2480 × 3508 page (72 dpi, so every pixel shows at 100 %) in the image view of an
// 800 × 600 window while 100 wheel notches scroll it, against a bare cairo paint of the same visible
// rectangles from the same picture. Prints the best time per step of each over several rounds and
// their ratio (the view's repaint should stay within twice the bare paint).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSImage.h"
#include "CoreGraphics/CGImage.h"
#include "PageViewer.h"
#include "PelmUITestImages.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void RunFor(double seconds)
{
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(NSCurrentClock().now() + seconds).get());
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    NSAutoreleasePool pool;
    PelmUITesting::PageViewer viewer(NSMakeRect(0, 0, 800, 600), PelmUITesting::MarkedImage(2480, 3508, 72));
    RunFor(1.5);  // the picture of the page arrives
    NSWindow* window = viewer.window();
    window->display();
    NSImage* picture = viewer.imageView()->Picture();
    if (!picture || viewer.zoom() != 100) {
        std::fprintf(stderr, "no picture at 100 %%\n");
        return 1;
    }
    constexpr int Steps = 100;
    constexpr int Rounds = 7;
    NSClipView* clip = viewer.scrollView()->contentView();
    std::vector<NSPoint> origins;
    // The best of several rounds from the top of the page (the machine is shared).
    double view = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        viewer.imageView()->GetNSView()->scrollPoint(NSZeroPoint);
        window->displayIfNeeded();
        origins.clear();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Steps; ++i) {
            NSApp->sendEvent(NSEvent::scrollWheelEvent(NSMakePoint(400, 300), 0, window->windowNumber(), 0, -1));
            window->displayIfNeeded();
            origins.push_back(clip->bounds().origin);
        }
        view = std::min(view, Seconds(Clock::now() - start) / Steps);
    }

    // The same picture as a cairo surface, painted at the same places into a surface of the window.
    CGImageRef image = picture->CGImage();
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef page = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextDrawImage(page, CGRectMake(0, 0, width, height), image);
    cairo_surface_t* source = cairo_get_target(CGContextGetCairo(page));
    cairo_surface_flush(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    cairo_t* cr = cairo_create(target);
    double bare = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const Clock::time_point start = Clock::now();
        for (const NSPoint& origin : origins) {
            cairo_set_source_surface(cr, source, -origin.x, -origin.y);
            cairo_rectangle(cr, 0, 0, 800, 600);
            cairo_fill(cr);
        }
        cairo_surface_flush(target);
        bare = std::min(bare, Seconds(Clock::now() - start) / Steps);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    CGContextRelease(page);

    std::printf("scrolled to y %.0f in %d steps\n", origins.back().y, Steps);
    std::printf("view repaint per step: %.3f ms\n", view * 1000);
    std::printf("bare cairo paint per step: %.3f ms\n", bare * 1000);
    std::printf("ratio: %.2f (target at most 2)\n", view / bare);
    return 0;
}
