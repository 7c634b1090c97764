#include "Toolset/Tools/BitmapTools.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isSupportedDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

int paletteEntries(int bits)
{
    return bits <= 8 ? 1 << bits : 0;
}

int blockSize(int bits)
{
    if (bits == 16)
        return 40 + 3 * 4;
    return 40 + 4 * paletteEntries(bits);
}

int dotsPerInch(int32_t pixelsPerMeter)
{
    if (pixelsPerMeter < 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // Formed in 64 bits, so no reduction of the fraction is needed.
    int64_t scaled = int64_t(pixelsPerMeter) * BitmapTools::InchesInMeterDenominator;
    return static_cast<int>((scaled + BitmapTools::InchesInMeterNumerator - 1) / BitmapTools::InchesInMeterNumerator);
}

}  // namespace

CBitmapInfoHeader::CBitmapInfoHeader(const PObj::CSize& imageSize, int bitsPerPixel, int xPixelsPerMeter,
                                     int yPixelsPerMeter, bool bottomUp, bool blackFirst)
    : block(nullptr), size(0)
{
    if (imageSize.cx < 1 || imageSize.cy < 1 || !isSupportedDepth(bitsPerPixel)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = 40;
    header.biWidth = imageSize.cx;
    header.biHeight = bottomUp ? imageSize.cy : -imageSize.cy;
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bitsPerPixel);
    header.biXPelsPerMeter = xPixelsPerMeter;
    header.biYPelsPerMeter = yPixelsPerMeter;
    build(header, blackFirst);
}

CBitmapInfoHeader::CBitmapInfoHeader(const BITMAPINFOHEADER& source) : block(nullptr), size(0)
{
    if (source.biWidth < 1 || !isSupportedDepth(source.biBitCount)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    BITMAPINFOHEADER header = source;
    header.biSize = 40;
    build(header, false);
}

CBitmapInfoHeader::~CBitmapInfoHeader()
{
    PObj::doFree(block);
}

void CBitmapInfoHeader::build(const BITMAPINFOHEADER& header, bool blackFirst)
{
    size = blockSize(header.biBitCount);
    block = static_cast<unsigned char*>(PObj::doAlloc(static_cast<size_t>(size)));
    if (block == nullptr)
        PObj::ThrowMemoryException();
    memcpy(block, &header, sizeof(header));
    unsigned char* rest = block + sizeof(header);
    if (header.biBitCount == 16) {
        const uint32_t masks[3] = {0x7C00, 0x3E0, 0x1F};
        memcpy(rest, masks, sizeof(masks));
        return;
    }
    int n = paletteEntries(header.biBitCount);
    for (int i = 0; i < n; i++) {
        int grey = i * 255 / (n - 1);
        uint8_t value = static_cast<uint8_t>(blackFirst ? grey : 255 - grey);
        RGBQUAD entry = {value, value, value, 0};
        memcpy(rest + 4 * i, &entry, 4);
    }
}

CDibHolder::~CDibHolder()
{
    if (memory != nullptr)
        GlobalUnlock(memory);
    data = nullptr;
}

namespace BitmapTools {

BITMAPINFOHEADER BitmapInfoHeader(HGLOBAL memory)
{
    CDibHolder holder(memory);
    if (holder.Data() == nullptr || GlobalSize(memory) < sizeof(BITMAPINFOHEADER))
        PObj::GenerateCheck(PObj::ERR_NO_GDI_RESOURCE);
    BITMAPINFOHEADER header;
    memcpy(&header, holder.Data(), sizeof(header));
    return header;
}

PObj::CSize GetSize(const BITMAPINFOHEADER& header)
{
    if (header.biWidth == 0 || header.biHeight == 0)
        POBJ_INTERNAL_ERROR();
    return PObj::CSize(std::abs(header.biWidth), std::abs(header.biHeight));
}

PObj::CSize GetSize(HGLOBAL memory)
{
    return GetSize(BitmapInfoHeader(memory));
}

int GetXResolution(const BITMAPINFOHEADER& header)
{
    return dotsPerInch(header.biXPelsPerMeter);
}

int GetYResolution(const BITMAPINFOHEADER& header)
{
    return dotsPerInch(header.biYPelsPerMeter);
}

int GetXResolution(HGLOBAL memory)
{
    return GetXResolution(BitmapInfoHeader(memory));
}

int GetYResolution(HGLOBAL memory)
{
    return GetYResolution(BitmapInfoHeader(memory));
}

}  // namespace BitmapTools
