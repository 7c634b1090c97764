// Device-independent bitmap headers: building them with their palette or colour masks, reading
// sizes and resolutions.
#pragma once

#include "PObj/Geometry.h"
#include "PObj/PortGdi.h"

// One block: the 40-byte header followed by the palette (1, 4 and 8 bits per pixel: 2, 16 and 256
// grey entries) or the three 5-5-5 colour masks (16 bits); nothing for 24 and 32 bits.
class CBitmapInfoHeader {
public:
    // Width and height at least 1 and a bit depth of 1, 4, 8, 16, 24 or 32 (internal errors
    // otherwise). Resolutions in pixels per metre; a negative height marks a top-down bitmap.
    CBitmapInfoHeader(const PObj::CSize& size, int bitsPerPixel, int xPixelsPerMeter, int yPixelsPerMeter,
                      bool bottomUp, bool blackFirst);
    // Copies the fields after the header size; the palette runs white first.
    explicit CBitmapInfoHeader(const BITMAPINFOHEADER& header);
    ~CBitmapInfoHeader();
    CBitmapInfoHeader(const CBitmapInfoHeader&) = delete;
    CBitmapInfoHeader& operator=(const CBitmapInfoHeader&) = delete;

    BITMAPINFO* BitmapInfo() { return reinterpret_cast<BITMAPINFO*>(block); }
    const BITMAPINFO* BitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(block); }
    BITMAPINFOHEADER* BitmapInfoHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(block); }
    const BITMAPINFOHEADER* BitmapInfoHeader() const { return reinterpret_cast<const BITMAPINFOHEADER*>(block); }
    int GetBitmapInfoSize() const { return size; }

private:
    void build(const BITMAPINFOHEADER& header, bool blackFirst);

    unsigned char* block;
    int size;
};

// Keeps a bitmap's global memory block locked while it lives.
class CDibHolder {
public:
    explicit CDibHolder(HGLOBAL memory) : data(memory ? GlobalLock(memory) : nullptr), memory(memory) {}
    virtual ~CDibHolder();
    CDibHolder(const CDibHolder&) = delete;
    CDibHolder& operator=(const CDibHolder&) = delete;
    void* Data() const { return data; }

private:
    void* data;
    HGLOBAL memory;
};

namespace BitmapTools {

// Inches in a metre: 3937 / 100.
constexpr int InchesInMeterNumerator = 3937;
constexpr int InchesInMeterDenominator = 100;

// There are no GDI bitmaps here.
inline bool IsGdiBitmap(HANDLE) { return false; }
// A copy of the header at the start of the block; ERR_NO_GDI_RESOURCE when it cannot be locked.
BITMAPINFOHEADER BitmapInfoHeader(HGLOBAL memory);
// The absolute width and height; 0 for either is an internal error.
PObj::CSize GetSize(const BITMAPINFOHEADER& header);
PObj::CSize GetSize(HGLOBAL memory);
// Dots per inch, rounded up; negative pixels per metre are an internal error.
int GetXResolution(const BITMAPINFOHEADER& header);
int GetYResolution(const BITMAPINFOHEADER& header);
int GetXResolution(HGLOBAL memory);
int GetYResolution(HGLOBAL memory);

}  // namespace BitmapTools
