// Images of known pixels for the image library's tests, and ways to read them back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"
#include "Image/ImageServices.h"
#include "PObj/Core.h"

namespace ImageTesting {

// An image of the depth (1, 8 or 32) whose pixel (x, y) is value(x, y) (1: 1 black; 8: the level;
// 32: 0xRRGGBB00), at 300 dpi.
inline PObj::CPtr<Image::IImage> MakeImage(int width, int height, int depth,
                                           const std::function<uint32_t(int, int)>& value)
{
    Pix* pix = pixCreate(width, height, depth);
    pixSetResolution(pix, 300, 300);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixSetPixel(pix, x, y, value(x, y));
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    return image;
}

inline uint32_t Rgb(int r, int g, int b)
{
    l_uint32 value = 0;
    composeRGBPixel(r, g, b, &value);
    return value;
}

inline uint32_t PixelAt(const Image::IImage* image, int x, int y)
{
    Pix* pix = Image::PixFromImage(image);
    l_uint32 value = 0;
    pixGetPixel(pix, x, y, &value);
    if (pixGetDepth(pix) == 32)
        value &= 0xFFFFFF00u;
    pixDestroy(&pix);
    return value;
}

// FNV-1a over the size, the depth and every row's pixel bits.
inline uint64_t HashOf(const Image::IImage* image)
{
    Pix* pix = Image::PixFromImage(image);
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](uint32_t value) {
        for (int i = 0; i < 4; i++) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), depth = pixGetDepth(pix);
    add(static_cast<uint32_t>(width));
    add(static_cast<uint32_t>(height));
    add(static_cast<uint32_t>(depth));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            l_uint32 value = 0;
            pixGetPixel(pix, x, y, &value);
            add(value);
        }
    pixDestroy(&pix);
    return hash;
}

inline PObj::CPtr<Image::IRegion> RegionOf(const std::vector<PObj::CRect>& rects)
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    for (const PObj::CRect& r : rects)
        region->AddRect(r);
    return region;
}

// Internal errors are recorded and return, so that what follows one can be seen.
class CReportAndReturn {
public:
    CReportAndReturn() : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)) {}
    ~CReportAndReturn() { PObj::SetInternalErrorPolicy(previous); }
    CReportAndReturn(const CReportAndReturn&) = delete;
    CReportAndReturn& operator=(const CReportAndReturn&) = delete;

private:
    PObj::TInternalErrorPolicy previous;
};

}  // namespace ImageTesting
