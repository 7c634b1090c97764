// Device-independent bitmap records and movable global memory blocks of the port layer.
#pragma once

#include "PObj/Object.h"

typedef void* HGLOBAL;

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the bitmap information header is 40 bytes");

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

enum : UINT {
    GMEM_FIXED = 0,
    GMEM_MOVEABLE = 2,
    GMEM_ZEROINIT = 0x40,
};

extern "C++" {
// A block of the core's memory with a lock count; null (ERROR_NOT_ENOUGH_MEMORY) when none is left.
POBJ_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's data, the lock count raised; null with ERROR_INVALID_HANDLE for a handle that is not
// a live block.
POBJ_API void* GlobalLock(HGLOBAL memory);
// Lowers the lock count; FALSE once it is 0 (last error 0 when the block is valid).
POBJ_API BOOL GlobalUnlock(HGLOBAL memory);
POBJ_API size_t GlobalSize(HGLOBAL memory);
// Null on success, else the handle.
POBJ_API HGLOBAL GlobalFree(HGLOBAL memory);
}

namespace PObj {
POBJ_API extern const CError ERR_NO_GDI_RESOURCE;  // "Not enough system resources to draw the image."
}  // namespace PObj
