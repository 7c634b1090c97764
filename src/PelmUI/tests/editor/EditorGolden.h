// Pictures of what the editor paints, checked in beside the tests (golden/NAME.png) and compared
// per pixel within a small tolerance. PELM_REWRITE_GOLDEN=1 rewrites them instead of comparing.
#pragma once

#include <cstdlib>
#include <string>

#include "CoreGraphics/CGImage.h"
#include "EditorTesting.h"

namespace EditorTesting {

// PELM_EDITOR_GOLDEN_DIR is the absolute folder of the pictures, set by the test programs' build:
// the compiler's file name of this header may be relative to the build folder.
inline std::string GoldenPath(const std::string& name)
{
    return std::string(PELM_EDITOR_GOLDEN_DIR) + "/" + name + ".png";
}

// Empty when the canvas matches the picture (each channel within the tolerance), else what differs.
inline std::string CompareWithGoldenPicture(const CCanvas& canvas, int width, int height, const std::string& name, int tolerance = 24)
{
    const std::string path = GoldenPath(name);
    const char* rewrite = std::getenv("PELM_REWRITE_GOLDEN");
    if (rewrite && std::string(rewrite) == "1")
        return canvas.WritePng(path) ? std::string() : "cannot write " + path;
    CGImageRef golden = CGImageCreateWithPNGFile(path.c_str());
    if (golden == nullptr)
        return "no picture " + path;
    CGImageRef current = CGBitmapContextCreateImage(canvas.Context());
    // Both pictures are drawn the same way, so any turn of the drawing applies to both.
    CCanvas a(width, height), b(width, height);
    CGContextDrawImage(a.Context(), CGRectMake(0, 0, width, height), golden);
    CGContextDrawImage(b.Context(), CGRectMake(0, 0, width, height), current);
    const bool sameSize = static_cast<int>(CGImageGetWidth(golden)) == width && static_cast<int>(CGImageGetHeight(golden)) == height;
    CGImageRelease(golden);
    CGImageRelease(current);
    if (!sameSize)
        return "the picture's size differs";
    int differing = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > tolerance) {
                    differing++;
                    break;
                }
        }
    return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ from " + path;
}

}  // namespace EditorTesting
