// PelmCaptureArtwork folder: draws the capture panes' placeholder pictures and the scan-area view's
// two diagonal resize cursors as PNG files into the folder.
//
// Placeholders are 256 × 256 grey line drawings on a clear ground: a flatbed scanner with its lid
// open ("ImportScannerEmpty"), the same with a clock ("ImportScannerBusy"), a sheet feeder
// ("ImportScannerFeeder") and a camera ("ImportNoPhotos"). The cursors are 16 × 16 black double
// arrows with a white edge.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "PObj/ModuleStartup.h"

namespace {

using Drawing = std::function<void(CGContextRef)>;

bool Write(const std::string& path, int size, const Drawing& draw)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, size_t(size), size_t(size), 8, 0, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    if (!c)
        return false;
    draw(c);
    const bool written = CGBitmapContextWritePNG(c, path.c_str());
    CGContextRelease(c);
    return written;
}

void Stroke(CGContextRef c, double width, double grey = 0.55)
{
    CGContextSetLineWidth(c, width);
    CGContextSetRGBStrokeColor(c, grey, grey, grey, 1);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextSetLineJoin(c, kCGLineJoinRound);
    CGContextStrokePath(c);
}

void Polyline(CGContextRef c, std::initializer_list<CGPoint> points, bool closed = false)
{
    bool first = true;
    for (const CGPoint& p : points) {
        if (first)
            CGContextMoveToPoint(c, p.x, p.y);
        else
            CGContextAddLineToPoint(c, p.x, p.y);
        first = false;
    }
    if (closed)
        CGContextClosePath(c);
}

// The scanner's body with its glass, seen from the front and above (y up).
void Scanner(CGContextRef c)
{
    Polyline(c, {{28, 60}, {228, 60}, {228, 110}, {28, 110}}, true);
    Stroke(c, 8);
    Polyline(c, {{48, 110}, {80, 130}, {176, 130}, {208, 110}});
    Stroke(c, 6);
    // The lid, open.
    Polyline(c, {{40, 118}, {70, 220}, {216, 220}, {216, 118}});
    Stroke(c, 8);
}

void Empty(CGContextRef c)
{
    Scanner(c);
}

void Busy(CGContextRef c)
{
    Scanner(c);
    CGContextAddEllipseInRect(c, CGRectMake(98, 138, 60, 60));
    Stroke(c, 6, 0.45);
    Polyline(c, {{128, 168}, {128, 188}});
    Polyline(c, {{128, 168}, {142, 160}});
    Stroke(c, 6, 0.45);
}

void Feeder(CGContextRef c)
{
    Polyline(c, {{28, 40}, {228, 40}, {228, 100}, {28, 100}}, true);
    Stroke(c, 8);
    // The input tray with sheets standing in it.
    Polyline(c, {{60, 100}, {90, 210}, {200, 210}, {180, 100}});
    Stroke(c, 8);
    for (double x : {110.0, 130.0, 150.0})
        Polyline(c, {{x, 120}, {x + 14, 190}});
    Stroke(c, 5, 0.65);
    Polyline(c, {{70, 70}, {186, 70}});
    Stroke(c, 6, 0.65);
}

void Camera(CGContextRef c)
{
    Polyline(c, {{28, 60}, {228, 60}, {228, 180}, {170, 180}, {156, 204}, {100, 204}, {86, 180}, {28, 180}}, true);
    Stroke(c, 8);
    CGContextAddEllipseInRect(c, CGRectMake(88, 80, 80, 80));
    Stroke(c, 8);
    CGContextAddEllipseInRect(c, CGRectMake(190, 150, 14, 14));
    Stroke(c, 4);
}

// A double arrow from corner to corner of a 16 × 16 picture; rising: from bottom left to top right.
Drawing DiagonalArrow(bool rising)
{
    return [rising](CGContextRef c) {
        const double y0 = rising ? 3 : 13, y1 = rising ? 13 : 3;
        const double dy = rising ? 1 : -1;
        auto arrow = [&] {
            Polyline(c, {{3, y0}, {13, y1}});
            Polyline(c, {{3, y0 + dy * 5}, {3, y0}, {8, y0}});
            Polyline(c, {{13, y1 - dy * 5}, {13, y1}, {8, y1}});
        };
        arrow();
        Stroke(c, 3.5, 1);  // the white edge
        arrow();
        Stroke(c, 1.5, 0);
    };
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: PelmCaptureArtwork folder\n");
        return 2;
    }
    std::string folder;
    for (const wchar_t* w = argv[1]; *w; w++)
        folder += char(*w);  // the build's own folder: plain characters
    struct Item {
        const char* name;
        int size;
        Drawing draw;
    };
    // In the view's flipped coordinates "udlr" runs from the upper right down to the lower left, and
    // "udrl" from the upper left down to the lower right; the pictures are drawn with y up.
    const Item items[] = {
        {"ImportScannerEmpty", 256, Empty},
        {"ImportScannerBusy", 256, Busy},
        {"ImportScannerFeeder", 256, Feeder},
        {"ImportNoPhotos", 256, Camera},
        {"cursor_resize_udlr", 16, DiagonalArrow(true)},
        {"cursor_resize_udrl", 16, DiagonalArrow(false)},
    };
    for (const Item& item : items) {
        const std::string path = folder + "/" + item.name + ".png";
        if (!Write(path, item.size, item.draw)) {
            std::fprintf(stderr, "PelmCaptureArtwork: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
