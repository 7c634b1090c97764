// TIFF pictures through libtiff, read from memory.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Cocoa/NSImage.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"

namespace {

// The bytes libtiff reads, with its position.
struct MemoryStream {
    const uint8_t* bytes;
    toff_t length;
    toff_t position;
};

tsize_t ReadProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    if (size <= 0 || stream->position >= stream->length)
        return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), stream->length - stream->position);
    memcpy(buffer, stream->bytes + stream->position, count);
    stream->position += count;
    return static_cast<tsize_t>(count);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = stream->position;
    else if (whence == SEEK_END)
        base = stream->length;
    const toff_t target = base + offset;  // offsets are unsigned: a negative one wraps and fails below
    if (target > stream->length)
        return static_cast<toff_t>(-1);
    stream->position = target;
    return target;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<MemoryStream*>(handle)->length;
}

int MapProc(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, tdata_t, toff_t)
{
}

// Pictures larger than this (in pixels) are refused rather than unpacked.
constexpr uint64_t MaximumPixels = uint64_t(1) << 26;

void Quietly()
{
    // Broken files are answered by a false result; libtiff's own messages would only clutter the
    // standard error.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

}  // namespace

bool NSReadTIFFPixels(const void* bytes, size_t length, NSBitmapPixels& pixels)
{
    pixels = NSBitmapPixels();
    if (!bytes || length < 8)
        return false;
    Quietly();
    MemoryStream stream{static_cast<const uint8_t*>(bytes), static_cast<toff_t>(length), 0};
    TIFF* tiff = TIFFClientOpen("memory", "rm", &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                MapProc, UnmapProc);
    if (!tiff)
        return false;
    uint32_t width = 0, height = 0;
    bool ok = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 &&
              width > 0 && height > 0 && uint64_t(width) * height <= MaximumPixels;
    char message[1024] = "";
    ok = ok && TIFFRGBAImageOK(tiff, message) == 1;
    std::vector<uint32_t> raster;
    if (ok) {
        raster.resize(size_t(width) * height);
        ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    TIFFClose(tiff);
    if (!ok)
        return false;
    // libtiff hands out premultiplied samples; the pixels here are straight.
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); i++) {
        const uint32_t value = raster[i];
        const uint32_t a = TIFFGetA(value);
        auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        uint8_t* out = &pixels.rgba[i * 4];
        out[0] = static_cast<uint8_t>(straight(TIFFGetR(value)));
        out[1] = static_cast<uint8_t>(straight(TIFFGetG(value)));
        out[2] = static_cast<uint8_t>(straight(TIFFGetB(value)));
        out[3] = static_cast<uint8_t>(a);
    }
    return true;
}

CGImageRef NSCreateCGImageWithPixels(const NSBitmapPixels& pixels)
{
    if (pixels.width == 0 || pixels.height == 0 || pixels.rgba.size() != size_t(pixels.width) * pixels.height * 4)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, pixels.width, pixels.height, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context)
        return nullptr;
    // Drawn on once, the context's memory is taken as it is written below (a context never drawn on
    // counts as clear, whatever its memory holds).
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, pixels.width, pixels.height));
    auto* rows = static_cast<uint8_t*>(CGBitmapContextGetData(context));
    const size_t stride = CGBitmapContextGetBytesPerRow(context);
    for (uint32_t row = 0; row < pixels.height; row++) {
        auto* pixel = reinterpret_cast<uint32_t*>(rows + row * stride);
        for (uint32_t column = 0; column < pixels.width; column++) {
            const uint8_t* in = &pixels.rgba[(size_t(row) * pixels.width + column) * 4];
            const uint32_t a = in[3];
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            pixel[column] = a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
        }
    }
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}
