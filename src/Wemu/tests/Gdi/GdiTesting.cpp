/*
 * Gives drawing tests a white bitmap to paint on, ways to read it back, and a cleanup. A test
 * draws through c, then compares single pixels with ExpectAt, which reads them through At, or
 * saves the picture with WritePng for a person to look at. TearDown resets the shared drawing
 * state before it releases the context.
 */
#include "GdiTesting.h"

#include <unistd.h>

#include <filesystem>

namespace GdiTesting {

CGContextRef CreateFlippedContext(size_t width, size_t height)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, width, height, 8, 0, rgb,
                                           kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(rgb);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, width, height));
    // User y becomes height - y: in a picture 40 high, y 0 lands on the top edge.
    CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, -1, 0, static_cast<CGFloat>(height)));
    return c;
}

void GdiTest::TearDown()
{
    // The drawing state is the process's: leave it as the next test expects it.
    SetROP2(c, R2_COPYPEN);
    SetBkMode(c, 0);
    SetTextColor(c, 0);
    // Released last, since the setters above still take the context.
    CGContextRelease(c);
}

Rgb GdiTest::At(int x, int y) const
{
    const CGPixelRGBA p = CGBitmapContextGetPixel(c, static_cast<size_t>(x), static_cast<size_t>(y));
    return Rgb{p.red, p.green, p.blue};
}

void GdiTest::ExpectAt(int x, int y, Rgb want, int tolerance) const
{
    const Rgb p = At(x, y);
    SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
    EXPECT_NEAR(p.r, want.r, tolerance);
    EXPECT_NEAR(p.g, want.g, tolerance);
    EXPECT_NEAR(p.b, want.b, tolerance);
}

std::string GdiTest::WritePng(const char* name) const
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("wemu-gdi-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    EXPECT_TRUE(CGBitmapContextWritePNG(c, path.c_str()));
    return path;
}

}  // namespace GdiTesting
