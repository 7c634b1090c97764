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
    // Borrowed from the caller, so the memory must last until the TIFF handle is closed.
    const uint8_t* bytes;
    toff_t length;
    toff_t position;
};

tsize_t ReadProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    // Checked before the subtraction below, which is unsigned and would wrap if the position were
    // past the end.
    if (size <= 0 || stream->position >= stream->length)
        return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), stream->length - stream->position);
    memcpy(buffer, stream->bytes + stream->position, count);
    stream->position += count;
    return static_cast<tsize_t>(count);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t)
{
    // Reports that nothing was written, as this stream is for reading.
    return 0;
}

// The bytes libtiff writes, growing as it writes (and seeks back to patch its directory).
struct GrowingStream {
    std::vector<uint8_t> bytes;
    toff_t position = 0;
};

tsize_t GrowingRead(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* stream = static_cast<GrowingStream*>(handle);
    // GrowingSeek lets the position go past the end, so this test also protects the unsigned
    // subtraction below.
    if (size <= 0 || stream->position >= stream->bytes.size())
        return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), stream->bytes.size() - stream->position);
    memcpy(buffer, stream->bytes.data() + stream->position, count);
    stream->position += count;
    return static_cast<tsize_t>(count);
}

tsize_t GrowingWrite(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* stream = static_cast<GrowingStream*>(handle);
    if (size <= 0)
        return 0;
    // Writing inside the buffer overwrites without changing its size; writing past the end grows
    // it and fills a gap with zeros. With 8 bytes held and the position at 12, writing 4 bytes
    // makes the size 16 and leaves bytes 8 to 11 zero.
    const size_t end = static_cast<size_t>(stream->position) + static_cast<size_t>(size);
    if (end > stream->bytes.size())
        stream->bytes.resize(end);
    memcpy(stream->bytes.data() + stream->position, buffer, static_cast<size_t>(size));
    stream->position = end;
    return size;
}

toff_t GrowingSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* stream = static_cast<GrowingStream*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = stream->position;
    else if (whence == SEEK_END)
        base = stream->bytes.size();
    // There is no upper limit here, unlike in SeekProc: the buffer grows at the next write, not at
    // the seek.
    stream->position = base + offset;
    return stream->position;
}

toff_t GrowingSize(thandle_t handle)
{
    return static_cast<GrowingStream*>(handle)->bytes.size();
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
    // A position exactly at the end is allowed, and reads there return 0. On failure the old
    // position stays.
    if (target > stream->length)
        return static_cast<toff_t>(-1);
    stream->position = target;
    return target;
}

int CloseProc(thandle_t)
{
    // The streams live on their callers' stacks, so there is nothing to release; 0 reports
    // success.
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<MemoryStream*>(handle)->length;
}

int MapProc(thandle_t, tdata_t*, toff_t*)
{
    // Returning 0 says that mapping is not available, so libtiff goes through the read procedure
    // instead.
    return 0;
}

void UnmapProc(thandle_t, tdata_t, toff_t)
{
}

// Pictures larger than this (in pixels) are refused rather than unpacked.
constexpr uint64_t MaximumPixels = uint64_t(1) << 26;
// The largest side of an image of Core Graphics (a cairo surface).
constexpr uint32_t MaximumImageSide = 32767;

// Both the reader and the writer call this before opening a handle. The handlers are global to
// libtiff, so the silence covers the whole process, and call_once lets several threads arrive
// together.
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
    // Emptied first, so that a failure leaves no pixels from an earlier use.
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
    // The product is taken in 64 bits, because two 32-bit sides can wrap: 65536 by 65536 would
    // come out as 0 and pass. The limit of 2^26 allows, for example, 8192 by 8192.
    bool ok = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 &&
              width > 0 && height > 0 && uint64_t(width) * height <= MaximumPixels;
    char message[1024] = "";
    // Asks libtiff whether it can convert this layout to RGBA before memory is set aside for the
    // raster.
    ok = ok && TIFFRGBAImageOK(tiff, message) == 1;
    std::vector<uint32_t> raster;
    if (ok) {
        raster.resize(size_t(width) * height);
        // The rows are asked for from the top down, the order that NSBitmapPixels uses here. The
        // final 0 tells libtiff not to stop at the first decoding error.
        ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    // Closed before either return, while the stream it reads from still exists.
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
        // Divides the alpha out again, rounding to nearest: 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. Alpha 0 has no colour to recover and gives 0, and the cap holds samples
        // larger than their alpha to 255.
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
    // The buffer must hold exactly four bytes a pixel, since the loop below indexes it by width
    // and height alone.
    if (pixels.width == 0 || pixels.height == 0 || pixels.rgba.size() != size_t(pixels.width) * pixels.height * 4)
        return nullptr;
    // An image is at most 32,767 pixels a side: a larger picture cannot be one.
    if (pixels.width > MaximumImageSide || pixels.height > MaximumImageSide)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Null and 0 leave the memory and the row length to Core Graphics. Rows may be padded, so the
    // loop steps by the stride it reports and not by width * 4.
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
            // Premultiplies with rounding: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            // Alpha goes in the top byte, then red, green and blue, matching the alpha-first,
            // 32-bit little-endian format the context was created with.
            pixel[column] = a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
        }
    }
    // The caller owns the image and has to release it.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}

bool NSReadCGImagePixels(CGImageRef image, NSBitmapPixels& pixels)
{
    pixels = NSBitmapPixels();
    // A null image counts as 0 by 0 and is refused by the next test.
    const size_t width = image ? CGImageGetWidth(image) : 0, height = image ? CGImageGetHeight(image) : 0;
    if (width == 0 || height == 0 || uint64_t(width) * height > MaximumPixels)
        return false;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context)
        return false;
    // Drawing into a bitmap of known layout means the loop below has one pixel format to unpack,
    // whatever the image's own is.
    CGContextDrawImageCopy(context, CGRectMake(0, 0, width, height), image);
    const auto* rows = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    const size_t stride = CGBitmapContextGetBytesPerRow(context);
    pixels.width = static_cast<uint32_t>(width);
    pixels.height = static_cast<uint32_t>(height);
    pixels.rgba.resize(width * height * 4);
    for (size_t row = 0; row < height; row++) {
        const auto* pixel = reinterpret_cast<const uint32_t*>(rows + row * stride);
        for (size_t column = 0; column < width; column++) {
            const uint32_t value = pixel[column];
            const uint32_t a = value >> 24;
            // Precision lost to premultiplying does not come back: at alpha 1 a stored sample is 0
            // or 1, which gives 0 or 255 here.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            uint8_t* out = &pixels.rgba[(row * width + column) * 4];
            out[0] = static_cast<uint8_t>(straight(value >> 16 & 0xFF));
            out[1] = static_cast<uint8_t>(straight(value >> 8 & 0xFF));
            out[2] = static_cast<uint8_t>(straight(value & 0xFF));
            out[3] = static_cast<uint8_t>(a);
        }
    }
    CGContextRelease(context);
    return true;
}

NSRef<NSData> NSTIFFDataWithPixels(const NSBitmapPixels& pixels)
{
    if (pixels.width == 0 || pixels.height == 0 || pixels.rgba.size() != size_t(pixels.width) * pixels.height * 4 ||
        uint64_t(pixels.width) * pixels.height > MaximumPixels)
        return nullptr;
    Quietly();
    // Opaque pictures are written as RGB, others with their straight alpha.
    bool opaque = true;
    // Looks at the alpha bytes alone and stops at the first that is not 255.
    for (size_t i = 3; i < pixels.rgba.size() && opaque; i += 4)
        opaque = pixels.rgba[i] == 255;
    const uint16_t samples = opaque ? 3 : 4;
    GrowingStream stream;
    // Libtiff writes into the local stream, which therefore has to outlive the handle.
    TIFF* tiff = TIFFClientOpen("memory", "w", &stream, GrowingRead, GrowingWrite, GrowingSeek, CloseProc, GrowingSize,
                                MapProc, UnmapProc);
    if (!tiff)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, pixels.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, pixels.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (!opaque) {
        // Marks the fourth sample as straight alpha, so readers do not take the colours as
        // premultiplied.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Comes after the size and sample fields, because libtiff works out its default strip from the
    // length of a scanline. The 0 asks for that default.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<uint8_t> line(size_t(pixels.width) * samples);
    bool ok = true;
    for (uint32_t row = 0; row < pixels.height && ok; row++) {
        const uint8_t* in = &pixels.rgba[size_t(row) * pixels.width * 4];
        // Copies the first samples bytes of each pixel, so an opaque 10, 20, 30, 255 is written as
        // 10, 20, 30.
        for (uint32_t column = 0; column < pixels.width; column++)
            memcpy(&line[size_t(column) * samples], in + size_t(column) * 4, samples);
        ok = TIFFWriteScanline(tiff, line.data(), row, 0) == 1;
    }
    // Written explicitly so that a failure shows in ok, as TIFFClose returns no result.
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    // The bytes are taken after closing, since libtiff may still flush data into the stream until
    // then.
    TIFFClose(tiff);
    if (!ok)
        return nullptr;
    return NSData::dataWithBytes(stream.bytes.data(), stream.bytes.size());
}
