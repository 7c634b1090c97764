// Image files through Leptonica, decoded and encoded in memory; every byte goes through the object
// library's files.
#include "ImageFiles.h"
#include "ImageLib.h"
#include "ImageOperations.h"
#include "PngDecode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <leptonica/allheaders.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include "PObj/Archive.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/PortLayer.h"

namespace EngineImpl {

CBytes ReadWholeFile(const PObj::CUnicodeString& path)
{
    PObj::CFile file(path, PObj::CFile::modeRead);
    CBytes bytes(static_cast<size_t>(file.GetLength()));
    if (!bytes.empty())
        file.ReadRecord(bytes.data(), static_cast<int>(bytes.size()));
    file.Close();
    return bytes;
}

void WriteFileReplacing(const PObj::CUnicodeString& path, const void* bytes, size_t size)
{
    PObj::CUnicodeString temporary = path + L".new";
    {
        PObj::CFile file(temporary, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
        try {
            if (size)
                file.Write(bytes, static_cast<int>(size));
            file.Flush();
            file.Close();
        } catch (PObj::CException*) {
            file.Abort();
            std::remove(Utf8(temporary).c_str());
            throw;
        }
    }
    if (!::MoveFileExW(temporary.Ptr(), path.Ptr(), MOVEFILE_REPLACE_EXISTING)) {
        const int code = static_cast<int>(GetLastError());
        std::remove(Utf8(temporary).c_str());
        PObj::ThrowFileException(code, path);
    }
}

CPixels::CPixels(Pix* pix) : pix(pix)
{
    if (!pix)
        POBJ_INTERNAL_ERROR();
}

CPixels::~CPixels()
{
    pixDestroy(&halved);
    pixDestroy(&quartered);
    pixDestroy(&pix);
}

Pix* CPixels::Reduced(int factor) const
{
    if (factor != 2 && factor != 4) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (!pix || (pixGetDepth(pix) != 8 && pixGetDepth(pix) != 32) || pixGetColormap(pix) ||
        std::min(pixGetWidth(pix), pixGetHeight(pix)) < 4 * factor)
        return nullptr;
    std::lock_guard<std::mutex> guard(reducing);
    if (!halved)
        halved = Made(pixScaleAreaMap2(pix));
    if (factor == 4 && !quartered)
        quartered = Made(pixScaleAreaMap2(halved));
    return factor == 2 ? halved : quartered;
}

namespace {

// Files that cannot be read are reported by the callers, not on the standard error.
const bool quietLeptonica = [] {
    setMsgSeverity(L_SEVERITY_NONE);
    return true;
}();

// 1, 8 and 32 bits stay; other depths become 8-bit grey (colour maps resolved first).
Pix* Normalised(Pix* pix)
{
    if (pixGetColormap(pix)) {
        Pix* plain = pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC);
        pixDestroy(&pix);
        pix = plain;
    }
    const int depth = pixGetDepth(pix);
    if (depth == 1 || depth == 8 || depth == 32)
        return pix;
    Pix* converted = depth == 24 ? pixConvert24To32(pix) : pixConvertTo8(pix, 0);
    pixDestroy(&pix);
    return converted;
}

// --- the lengths of an image file's metadata ----------------------------------------------------

uint32_t Big16(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t Big32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A progressive JPEG has a few scans (ten or so); each one makes the decoder pass over the whole
// image again, so a file of thousands of tiny scans costs hours.
const int MaxJpegScans = 1000;

// The longest chunk libpng allocates for (the decoder's own default, made explicit).
const png_alloc_size_t MaxPngChunk = 8000000;

// Every chunk (length, type, data, checksum) fits the bytes after its start; the file may end
// before IEND (the decoder reports that).
bool PngLengthsFit(const CBytes& b)
{
    for (size_t at = 8; at + 8 <= b.size();) {
        const uint64_t length = Big32(&b[at]);
        if (length > 0x7FFFFFFFu || length + 12 > b.size() - at)
            return false;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0)
            return true;
        at += 12 + static_cast<size_t>(length);
    }
    return true;
}

// Reads the numbers of a TIFF file in its byte order; the caller keeps within the bytes.
class CTiffFields {
public:
    explicit CTiffFields(const CBytes& b) : b(b), little(b[0] == 'I') {}
    uint64_t Get(uint64_t at, int size) const
    {
        uint64_t value = 0;
        for (int i = 0; i < size; i++)
            value |= static_cast<uint64_t>(b[at + (little ? i : size - 1 - i)]) << (8 * i);
        return value;
    }

private:
    const CBytes& b;
    bool little;
};

// The size of one value of a TIFF field type; 0 for a type the reader does not know (it skips
// those entries).
int TiffTypeSize(uint64_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7:  // BYTE ASCII SBYTE UNDEFINED
        return 1;
    case 3: case 8:  // SHORT SSHORT
        return 2;
    case 4: case 9: case 11: case 13:  // LONG SLONG FLOAT IFD
        return 4;
    case 5: case 10: case 12: case 16: case 17: case 18:  // RATIONAL SRATIONAL DOUBLE LONG8 SLONG8 IFD8
        return 8;
    default:
        return 0;
    }
}

// Every directory lies inside the file and is met once; every entry's values fit the file; no
// strip or tile starts past the end or holds more bytes than the file. (Classic and big TIFF.)
bool TiffLengthsFit(const CBytes& b)
{
    const uint64_t size = b.size();
    if (size < 8)
        return false;
    const CTiffFields f(b);
    const uint64_t version = f.Get(2, 2);
    if (version != 42 && version != 43)
        return false;
    const bool big = version == 43;
    if (big && size < 16)
        return false;
    const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12, fieldSize = big ? 8 : 4;
    std::vector<uint64_t> seen;
    for (uint64_t directory = big ? f.Get(8, 8) : f.Get(4, 4); directory != 0;) {
        if (directory > size - countSize || std::find(seen.begin(), seen.end(), directory) != seen.end())
            return false;
        seen.push_back(directory);
        const uint64_t count = f.Get(directory, countSize);
        if (count > (size - directory - countSize) / entrySize)
            return false;
        for (uint64_t i = 0; i < count; i++) {
            const uint64_t entry = directory + countSize + i * entrySize;
            const uint64_t tag = f.Get(entry, 2), type = f.Get(entry + 2, 2);
            const uint64_t values = f.Get(entry + 4, big ? 8 : 4);
            const int typeSize = TiffTypeSize(type);
            if (typeSize == 0)
                continue;
            if (values > size / typeSize + 1)
                return false;
            const uint64_t bytes = values * typeSize;
            const uint64_t field = entry + (big ? 12 : 8);
            const uint64_t data = bytes <= static_cast<uint64_t>(fieldSize) ? field : f.Get(field, fieldSize);
            if (data > size || bytes > size - data)
                return false;
            // Strip and tile offsets (273, 324) and byte counts (279, 325): each within the file.
            if ((tag == 273 || tag == 279 || tag == 324 || tag == 325) && (type == 3 || type == 4 || type == 16))
                for (uint64_t k = 0; k < values; k++)
                    if (f.Get(data + k * typeSize, typeSize) > size)
                        return false;
        }
        const uint64_t next = directory + countSize + count * entrySize;
        directory = next + fieldSize <= size ? f.Get(next, fieldSize) : 0;
    }
    return true;
}

// The markers up to the end of the image; after each start of scan, the coded data up to the next
// marker. At most MaxJpegScans scans. Segment lengths are 16 bits, so no other bound is needed.
bool JpegLengthsFit(const CBytes& b)
{
    int scans = 0;
    for (size_t at = 2; at + 4 <= b.size();) {
        if (b[at] != 0xFF) {  // bytes between segments: the decoder skips them too
            at++;
            continue;
        }
        const unsigned char marker = b[at + 1];
        if (marker == 0xD9)
            return true;
        if (marker == 0xFF || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        const uint32_t length = Big16(&b[at + 2]);
        if (length < 2)
            return false;
        at += 2 + length;
        if (marker == 0xDA) {
            if (++scans > MaxJpegScans)
                return false;
            while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7)))
                at++;
        }
    }
    return true;
}

// Every image of the file within the pixel limit: the decoder allocates each image's pixels by the
// size its descriptor gives, before it reads the data.
bool GifLengthsFit(const CBytes& b)
{
    auto little16 = [&](size_t at) { return static_cast<int64_t>(b[at]) | static_cast<int64_t>(b[at + 1]) << 8; };
    auto tableBytes = [](unsigned char flags) { return (flags & 0x80) ? 3 * (static_cast<size_t>(2) << (flags & 7)) : 0; };
    // Data sub-blocks: each a length byte and that many bytes, up to a zero length.
    auto skipBlocks = [&](size_t at) {
        while (at < b.size() && b[at] != 0)
            at += 1 + static_cast<size_t>(b[at]);
        return at + 1;
    };
    if (b.size() < 13)
        return false;
    for (size_t at = 13 + tableBytes(b[10]); at < b.size();) {
        if (b[at] == 0x21) {  // an extension: its label, then its sub-blocks
            at = skipBlocks(at + 2);
        } else if (b[at] == 0x2C) {
            if (at + 10 > b.size())
                return true;
            if (!IsImageSizeAllowed(little16(at + 5), little16(at + 7)))
                return false;
            at = skipBlocks(at + 10 + tableBytes(b[at + 9]) + 1);
        } else {
            return true;  // the trailer, or something the decoder reports
        }
    }
    return true;
}

}  // namespace

bool AreImageLengthsSound(const CBytes& bytes)
{
    l_int32 format = IFF_UNKNOWN;
    if (bytes.size() < 12 || findFileFormatBuffer(bytes.data(), &format) != 0)
        return true;
    switch (format) {
    case IFF_PNG:
        return PngLengthsFit(bytes);
    case IFF_JFIF_JPEG:
        return JpegLengthsFit(bytes);
    case IFF_GIF:
        return GifLengthsFit(bytes);
    case IFF_TIFF: case IFF_TIFF_G3: case IFF_TIFF_G4: case IFF_TIFF_PACKBITS:
    case IFF_TIFF_LZW: case IFF_TIFF_ZIP: case IFF_TIFF_JPEG: case IFF_TIFF_RLE:
        return TiffLengthsFit(bytes);
    default:
        return true;
    }
}


namespace {

// What DecodeImage refuses before any decoder sees the bytes: unsound lengths, and an image past
// the pixel limit, from its header.
void CheckImageBytes(const CBytes& bytes, const PObj::CUnicodeString& name)
{
    if (!AreImageLengthsSound(bytes))
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    // An image past the pixel limit is refused from its header, before its pixels are decoded
    // (Leptonica reads GIF and BMP headers by decoding: the batch keeps its pages as PNG).
    l_int32 format = IFF_UNKNOWN;
    if (bytes.size() >= 12 && findFileFormatBuffer(bytes.data(), &format) == 0 && format != IFF_GIF &&
        format != IFF_BMP && format != IFF_UNKNOWN) {
        l_int32 headerFormat = 0, w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
        if (pixReadHeaderMem(bytes.data(), bytes.size(), &headerFormat, &w, &h, &bps, &spp, &colormap) == 0 &&
            !IsImageSizeAllowed(w, h))
            PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
    }
}

CPixelsPtr DecodeChecked(const CBytes& bytes, const PObj::CUnicodeString& name)
{
    Pix* pix = ReadImageBytes(bytes);
    if (pix)
        pix = Normalised(pix);
    if (!pix)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    return std::make_shared<CPixels>(SquarePixels(pix));
}

}  // namespace

CPixelsPtr DecodeImage(const CBytes& bytes, const PObj::CUnicodeString& name)
{
    CheckImageBytes(bytes, name);
    if (CPixelsPtr plain = DecodePlainPng(bytes))
        return plain;
    return DecodeChecked(bytes, name);
}

CPixelsPtr DecodeImageByLeptonica(const CBytes& bytes, const PObj::CUnicodeString& name)
{
    CheckImageBytes(bytes, name);
    return DecodeChecked(bytes, name);
}

void MakePresent(void* buffer, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    constexpr size_t LargeBuffer = 8 << 20;
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + size) & ~(page - 1);
    if (end <= begin)
        return;
    const int parts = size >= LargeBuffer ? 4 : 1;
    const uintptr_t share = ((end - begin) / static_cast<uintptr_t>(parts) + page - 1) & ~(page - 1);
    auto populate = [=](int i) {
        const uintptr_t from = begin + share * static_cast<uintptr_t>(i);
        const uintptr_t to = std::min(end, from + share);
        if (from < to)
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    };
    SideBySide(parts, populate);
#else
    (void)buffer;
    (void)size;
#endif
}

CDeferredPixels::CDeferredPixels(CBytes bytes, const PObj::CUnicodeString& name, int resolution)
    : bytes(std::move(bytes)), name(static_cast<const wchar_t*>(name)), resolution(resolution)
{
}

const CPixelsPtr& CDeferredPixels::Get()
{
    std::lock_guard<std::mutex> guard(lock);
    // As DecodeImage decodes, telling whether the quick decoder took the file. The file's bytes
    // stay: a writer may take its deflated rows as they are (GreyOfNeutral).
    if (!pixels && resolution > 0) {
        const PObj::CUnicodeString file(name.c_str());
        CheckImageBytes(bytes, file);
        Pix* decoded = ReadImageBytes(bytes);
        if (decoded)
            pixSetResolution(decoded, resolution, resolution);
        pixels = PixelsOfDecoded(decoded, file);
    }
    if (!pixels) {
        const PObj::CUnicodeString file(name.c_str());
        CheckImageBytes(bytes, file);
        pixels = DecodePlainPng(bytes);
        takenWhole = pixels != nullptr;
        if (!pixels)
            pixels = DecodeImageByLeptonica(bytes, file);
    }
    return pixels;
}

CPixelsPtr CDeferredPixels::GreyOfNeutral(CBytes* file)
{
    CPixelsPtr decoded;
    bool colourSeen = false;  // the quick decoder found a colour
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!pixels) {
            CheckImageBytes(bytes, PObj::CUnicodeString(name.c_str()));
            decoded = DecodePlainPng(bytes, true);
            // Grey pixels may be the copy of colour ones, which the image does not become; others
            // are the pixels Get gives.
            if (decoded && pixGetDepth(decoded->Get()) != 8) {
                pixels = decoded;
                takenWhole = true;
                colourSeen = pixGetDepth(decoded->Get()) == 32;
            }
        }
    }
    const bool quick = decoded != nullptr;
    if (!decoded)
        decoded = Get();
    if (!colourSeen)
        if (CPixelsPtr grey = GreyOfNeutralColour(decoded->Get()))
            decoded = grey;
    if (file && pixGetDepth(decoded->Get()) == 8) {
        std::lock_guard<std::mutex> guard(lock);
        if (quick || takenWhole)
            *file = bytes;
    }
    return decoded;
}

CDeferredPixelsPtr DeferredPng(CBytes bytes, const PObj::CUnicodeString& name, int width, int height)
{
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
    if (bytes.empty() || pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colormap) != 0 ||
        format != IFF_PNG || w != width || h != height)
        return CDeferredPixelsPtr();
    return std::make_shared<CDeferredPixels>(std::move(bytes), name);
}

CDeferredPixelsPtr DeferredJpeg(CBytes bytes, const PObj::CUnicodeString& name, int width, int height, int resolution)
{
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
    if (bytes.empty() || resolution <= 0 ||
        pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colormap) != 0 ||
        format != IFF_JFIF_JPEG || w != width || h != height)
        return CDeferredPixelsPtr();
    return std::make_shared<CDeferredPixels>(std::move(bytes), name, resolution);
}

namespace {

// What a JPEG file's markers before its scan tell: its frame (the first), whether an Adobe marker
// comes before it or at all, whether a comment does, and whether the markers run whole to the scan.
struct CJpegMarkers {
    bool Framed = false;
    unsigned char Frame = 0;  // the frame's marker
    bool FrameWhole = false;  // its header long enough to hold what is read of it
    int Precision = 0, Rows = 0, Columns = 0, Components = 0;
    bool NamedRgb = false;  // three components named R, G and B: RGB to libjpeg, YCbCr to a PDF reader
    bool AdobeBeforeFrame = false, Adobe = false, Comment = false;
    bool Scan = false;
};

CJpegMarkers JpegMarkersOf(const CBytes& bytes)
{
    CJpegMarkers found;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return found;
    for (size_t at = 2; at + 4 <= bytes.size();) {
        if (bytes[at] != 0xFF)
            return found;
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill
            at++;
            continue;
        }
        if (marker == 0xDA) {
            found.Scan = true;
            return found;
        }
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return found;  // a file of markers out of order
        const size_t length = (static_cast<size_t>(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size())
            return found;
        const unsigned char* segment = bytes.data() + at + 4;
        if (marker == 0xEE && length >= 7 && std::memcmp(segment, "Adobe", 5) == 0) {
            found.Adobe = true;
            found.AdobeBeforeFrame = found.AdobeBeforeFrame || !found.Framed;
        }
        found.Comment = found.Comment || marker == 0xFE;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (found.Framed)
                return found;  // a second frame: no scan of the first is reached
            found.Framed = true;
            found.Frame = marker;
            found.FrameWhole = length >= 8;
            if (found.FrameWhole) {
                found.Precision = segment[0];
                found.Rows = (segment[1] << 8) | segment[2];
                found.Columns = (segment[3] << 8) | segment[4];
                found.Components = segment[5];
                found.NamedRgb = found.Components == 3 && length >= 17 && segment[6] == 'R' && segment[9] == 'G' &&
                                 segment[12] == 'B';
            }
        }
        at += 2 + length;
    }
    return found;
}

// Whether the JPEG file is one libjpeg decodes to the pixels Leptonica would make of it: a
// baseline or progressive frame of one component or three in YCbCr, and no Adobe marker (its colour
// transforms) nor comment (which Leptonica keeps as the pix's text) before the scan.
bool IsPlainJpeg(const CBytes& bytes)
{
    const CJpegMarkers markers = JpegMarkersOf(bytes);
    return markers.Scan && markers.Framed && markers.FrameWhole && markers.Frame <= 0xC2 && markers.Precision == 8 &&
           (markers.Components == 1 || markers.Components == 3) && !markers.NamedRgb && !markers.Adobe &&
           !markers.Comment;
}

struct CJpegFailure {
    jpeg_error_mgr manager;
    jmp_buf back;
};

void JpegFailed(j_common_ptr info)
{
    longjmp(reinterpret_cast<CJpegFailure*>(info->err)->back, 1);
}

void JpegQuiet(j_common_ptr) {}

// The plain JPEG file decoded into a new pix; null where libjpeg found fault with it (an error, or a
// warning of bad data).
Pix* DecodedJpeg(const CBytes& bytes)
{
    jpeg_decompress_struct info;
    CJpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegFailed;
    failure.manager.output_message = JpegQuiet;
    Pix* volatile pix = nullptr;  // what the jump finds to free
    if (setjmp(failure.back)) {
        jpeg_destroy_decompress(&info);
        Pix* made = pix;
        pixDestroy(&made);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const bool colour = info.num_components == 3;
    // Leptonica's colour words hold red, green and blue from the top byte down, the lowest byte 0:
    // in memory the lowest byte first, as libjpeg writes x, blue, green, red.
    info.out_color_space = colour ? JCS_EXT_XBGR : JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    pix = pixCreate(width, height, colour ? 32 : 8);
    if (!pix) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    while (info.output_scanline < info.output_height) {
        l_uint32* line = data + static_cast<ptrdiff_t>(info.output_scanline) * wpl;
        JSAMPROW row = reinterpret_cast<JSAMPROW>(line);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            longjmp(failure.back, 1);
        if (colour) {
            for (int x = 0; x < width; x++)
                line[x] &= 0xFFFFFF00u;
        } else {
            // In order here, the first of a word's four pixels in its top byte there.
            for (int w = 0; w < wpl; w++)
                line[w] = __builtin_bswap32(line[w]);
        }
    }
    jpeg_finish_decompress(&info);
    const bool warned = info.err->num_warnings > 0;
    if (info.density_unit == 1)
        pixSetResolution(pix, info.X_density, info.Y_density);
    else if (info.density_unit == 2)
        pixSetResolution(pix, static_cast<l_int32>(static_cast<l_float32>(info.X_density) * 2.54 + 0.5),
                         static_cast<l_int32>(static_cast<l_float32>(info.Y_density) * 2.54 + 0.5));
    jpeg_destroy_decompress(&info);
    Pix* made = pix;
    if (warned) {
        pixDestroy(&made);
        return nullptr;
    }
    pixSetInputFormat(made, IFF_JFIF_JPEG);
    return made;
}

}  // namespace

Pix* ReadImageBytes(const CBytes& bytes)
{
    if (IsPlainJpeg(bytes))
        if (Pix* pix = DecodedJpeg(bytes))
            return pix;
    return bytes.empty() ? nullptr : pixReadMem(bytes.data(), bytes.size());
}

bool IsJpegKeptAsItIs(const CBytes& bytes, int width, int height, int depth)
{
    const CJpegMarkers markers = JpegMarkersOf(bytes);
    // Lossless, hierarchical or arithmetic-coded frames are not kept, nor colour an Adobe marker
    // may have transformed.
    if (!markers.Framed || markers.AdobeBeforeFrame || markers.Frame > 0xC2 || !markers.FrameWhole || markers.NamedRgb)
        return false;
    return markers.Precision == 8 && markers.Rows == height && markers.Columns == width &&
           ((markers.Components == 1 && (depth == 8 || depth == 0)) || (markers.Components == 3 && (depth == 32 || depth == 0)));
}

CBytes EncodePng(const CPixels& pixels)
{
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMem(&data, &size, pixels.Get(), IFF_PNG) != 0 || !data) {
        POBJ_INTERNAL_ERROR();  // encoding pixels of a supported depth cannot fail
        return CBytes();
    }
    CBytes bytes(data, data + size);
    lept_free(data);
    return bytes;
}

namespace {

// The bytes libpng reads, from the start; reading past their end is an error.
struct CPngSource {
    const CBytes* bytes;
    size_t at;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<CPngSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->at)
        png_error(png, "read past the end");
    std::memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

// libpng's complaints end the reading quietly: the caller decodes the file again to report it.
[[noreturn]] void PngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void PngWarned(png_structp, png_const_charp) {}

// The chunks up to the image data; false when libpng refuses them. (No object with a destructor
// lives in the frames a libpng error jumps over.)
bool ReadPngInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

// Every row of every pass into the one buffer, then the chunks after the image data, as the
// decoder's png_read_png reads them; false when libpng refuses any.
bool ReadPngRows(png_structp png, png_infop info, unsigned char* row, size_t rowSize)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > rowSize)
        return false;
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++)
            png_read_row(png, row, nullptr);
    png_read_end(png, info);
    return true;
}

}  // namespace

bool ReadPlainPng(const CBytes& bytes, CPlainPng& facts)
{
    // A file the quick decoder takes whole is one (its checks are libpng's or stricter), told at a
    // third of libpng's work.
    if (IsQuickPlainPng(bytes, facts))
        return true;
    l_int32 format = IFF_UNKNOWN;
    if (bytes.size() < 12 || findFileFormatBuffer(bytes.data(), &format) != 0 || format != IFF_PNG ||
        !PngLengthsFit(bytes))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_chunk_malloc_max(png, MaxPngChunk);
    CPngSource source{&bytes, 0};
    png_set_read_fn(png, &source, ReadPngBytes);
    bool plain = ReadPngInfo(png, info);
    const int type = plain ? png_get_color_type(png, info) : -1;
    const int depth = plain ? png_get_bit_depth(png, info) : 0;
    const int64_t width = plain ? png_get_image_width(png, info) : 0;
    const int64_t height = plain ? png_get_image_height(png, info) : 0;
    plain = plain && IsImageSizeAllowed(width, height) && !png_get_valid(png, info, PNG_INFO_tRNS) &&
            ((type == PNG_COLOR_TYPE_GRAY && (depth == 8 || depth == 1)) ||
             (type == PNG_COLOR_TYPE_RGB && depth == 8));
    if (plain) {
        std::vector<unsigned char> row(static_cast<size_t>(width) * 3 + 1);
        plain = ReadPngRows(png, info, row.data(), row.size());
    }
    if (plain) {
        // The decoded image's resolution as the decoder reads it (pHYs in metres, none otherwise):
        // 300 dpi when there is none, kept when it is valid and the same both ways; anything else
        // is resampled or replaced when decoded, so it is no plain file.
        const int x = PngDotsPerInch(png_get_x_pixels_per_meter(png, info));
        const int y = PngDotsPerInch(png_get_y_pixels_per_meter(png, info));
        plain = x == y && x >= 0 && x <= 100000;
        facts.Width = static_cast<int>(width);
        facts.Height = static_cast<int>(height);
        facts.Resolution = x == 0 ? 300 : x;
        facts.Format = type == PNG_COLOR_TYPE_RGB ? Image::IIF_Color : depth == 8 ? Image::IIF_Gray : Image::IIF_BlackWhite;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return plain;
}

CPixelsPtr BlankPixels(int width, int height, Image::TImageInternalFormat format, int resolution)
{
    if (width <= 0 || height <= 0) {
        POBJ_INTERNAL_ERROR();
        width = height = 1;
    }
    const int depth = format == Image::IIF_BlackWhite ? 1 : format == Image::IIF_Gray ? 8 : 32;
    Pix* pix = pixCreate(width, height, depth);
    if (!pix)
        POBJ_INTERNAL_ERROR();
    if (depth == 1)
        pixClearAll(pix);  // 1 is black in a 1-bit image
    else
        pixSetAll(pix);
    pixSetResolution(pix, resolution, resolution);
    return std::make_shared<CPixels>(pix);
}

Image::TImageInternalFormat InternalFormatOf(const CPixels& pixels)
{
    switch (pixGetDepth(pixels.Get())) {
    case 1:
        return Image::IIF_BlackWhite;
    case 8:
        return Image::IIF_Gray;
    default:
        return Image::IIF_Color;
    }
}

int ReadImageFileKind(const PObj::CUnicodeString& path, int& pageCount)
{
    CBytes bytes = ReadWholeFile(path);
    l_int32 format = IFF_UNKNOWN;
    if (bytes.size() < 12 || findFileFormatBuffer(bytes.data(), &format) != 0 || format == IFF_UNKNOWN ||
        !AreImageLengthsSound(bytes))
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, path);
    const bool tiff = format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 ||
                      format == IFF_TIFF_PACKBITS || format == IFF_TIFF_LZW || format == IFF_TIFF_ZIP ||
                      format == IFF_TIFF_JPEG || format == IFF_TIFF_RLE;
    if (!tiff) {
        // The header alone does not prove the file whole: decode it.
        DecodeImage(bytes, path);
        pageCount = 1;
        return 1;
    }
    l_int32 count = 0;
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    const bool counted = stream && tiffGetCount(stream, &count) == 0 && count > 0;
    if (stream)
        fclose(stream);
    if (!counted)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, path);
    pageCount = count;
    return 3;
}

CPixImage::CPixImage(CPixelsPtr pixels, bool photo, int sourceFormat)
    : pixels(std::move(pixels)), photo(photo), sourceFormat(sourceFormat)
{
    if (!this->pixels)
        POBJ_INTERNAL_ERROR();
}

bool CPixImage::GetInt64Entry(const PObj::CUnicodeString& path, int64_t& value) const
{
    if (path == PObj::CUnicodeString(L"isPhoto")) {
        value = photo ? 1 : 0;
        return true;
    }
    if (path == PObj::CUnicodeString(L"img/sourceFileFormat")) {
        value = sourceFormat;
        return true;
    }
    return false;
}

CPixImage::CPixImage(CDeferredPixelsPtr deferred, int width, int height, int resolution,
                     Image::TImageInternalFormat format, bool photo, int sourceFormat)
    : deferred(std::move(deferred)), width(width), height(height), resolution(resolution), format(format), photo(photo),
      sourceFormat(sourceFormat)
{
    if (!this->deferred)
        POBJ_INTERNAL_ERROR();
}

int CPixImage::GetWidth() const
{
    return deferred ? width : pixGetWidth(pixels->Get());
}

int CPixImage::GetHeight() const
{
    return deferred ? height : pixGetHeight(pixels->Get());
}

int CPixImage::GetXResolution() const
{
    return deferred ? resolution : pixGetXRes(pixels->Get());
}

int CPixImage::GetYResolution() const
{
    return deferred ? resolution : pixGetYRes(pixels->Get());
}

Image::TImageInternalFormat CPixImage::GetInternalFormat() const
{
    return deferred ? format : InternalFormatOf(*pixels);
}

CPixelsPtr PixelsOf(const Image::IImage* image)
{
    if (!image) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    if (auto* own = dynamic_cast<const CPixImage*>(image))
        return own->Pixels();
    return BlankPixels(image->GetWidth(), image->GetHeight(), image->GetInternalFormat(), image->GetXResolution());
}

}  // namespace EngineImpl

namespace EngineImpl {

namespace {

uint32_t Little32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int Luminance(const unsigned char* bgr)
{
    return (bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114) / 1000;
}

}  // namespace

CPixelsPtr DecodeDib(const void* dib, int size)
{
    const auto* bytes = static_cast<const unsigned char*>(dib);
    if (!bytes || size < 40)
        return CPixelsPtr();
    const uint32_t headerSize = Little32(bytes);
    const int32_t width = static_cast<int32_t>(Little32(bytes + 4));
    const int32_t height = static_cast<int32_t>(Little32(bytes + 8));
    const int planes = bytes[12] | bytes[13] << 8;
    const int bits = bytes[14] | bytes[15] << 8;
    const uint32_t compression = Little32(bytes + 16);
    const int32_t xPelsPerMeter = static_cast<int32_t>(Little32(bytes + 24));
    const uint32_t colorsUsed = Little32(bytes + 32);
    if (headerSize < 40 || headerSize > static_cast<uint32_t>(size) || width <= 0 || height == 0 ||
        height == INT32_MIN || width > 100000 || std::abs(height) > 100000 || planes != 1)
        return CPixelsPtr();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return CPixelsPtr();
    // Plain rows only; 32-bit rows may name their (standard) masks.
    if (compression != 0 && !(compression == 3 && bits == 32))
        return CPixelsPtr();
    uint64_t offset = headerSize;
    if (compression == 3 && headerSize == 40)
        offset += 12;
    int paletteSize = 0;
    if (bits <= 8) {
        if (colorsUsed > (1u << bits))
            return CPixelsPtr();
        paletteSize = colorsUsed ? static_cast<int>(colorsUsed) : 1 << bits;
    }
    const uint64_t palette = offset;
    offset += static_cast<uint64_t>(paletteSize) * 4;
    const uint64_t rowSize = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
    const int rows = std::abs(height);
    if (offset + rowSize * static_cast<uint64_t>(rows) > static_cast<uint64_t>(size))
        return CPixelsPtr();
    const bool bottomUp = height > 0;
    const unsigned char* colors = bytes + palette;
    auto colorAt = [&](int index, const unsigned char*& bgr) {
        if (index >= paletteSize)
            return false;
        bgr = colors + index * 4;
        return true;
    };
    bool grey = true;
    for (int i = 0; i < paletteSize; i++)
        if (colors[i * 4] != colors[i * 4 + 1] || colors[i * 4 + 1] != colors[i * 4 + 2])
            grey = false;
    const int depth = bits == 1 ? 1 : (bits <= 8 && grey) ? 8 : 32;
    Pix* pix = pixCreate(width, rows, depth);
    if (!pix)
        POBJ_INTERNAL_ERROR();
    int dpi = xPelsPerMeter > 0 ? static_cast<int>(xPelsPerMeter * 0.0254 + 0.5) : 300;
    if (dpi <= 0 || dpi > 10000)
        dpi = 300;
    pixSetResolution(pix, dpi, dpi);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    bool bad = false;
    for (int y = 0; y < rows && !bad; y++) {
        const unsigned char* row = bytes + offset + rowSize * static_cast<uint64_t>(bottomUp ? rows - 1 - y : y);
        l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        if (bits == 1) {
            const unsigned char *zero = nullptr, *one = nullptr;
            if (!colorAt(0, zero))
                bad = true;
            const bool blackZero = zero && Luminance(zero) < 128;
            const bool blackOne = colorAt(1, one) && Luminance(one) < 128;
            for (int b = 0; b < static_cast<int>((width + 7) / 8); b++) {
                const unsigned char v = row[b];
                const unsigned char out = static_cast<unsigned char>((blackZero ? ~v : 0) & 0xFF) |
                                          static_cast<unsigned char>(blackOne ? v : 0);
                SET_DATA_BYTE(line, b, out);
            }
            continue;
        }
        for (int x = 0; x < width; x++) {
            unsigned char b = 0, g = 0, r = 0;
            if (bits == 24 || bits == 32) {
                const unsigned char* p = row + static_cast<ptrdiff_t>(x) * (bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            } else {
                const int index = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
                const unsigned char* bgr = nullptr;
                if (!colorAt(index, bgr)) {
                    bad = true;
                    break;
                }
                b = bgr[0];
                g = bgr[1];
                r = bgr[2];
            }
            if (depth == 8)
                SET_DATA_BYTE(line, x, r);
            else
                composeRGBPixel(r, g, b, line + x);
        }
    }
    if (bad) {
        pixDestroy(&pix);
        return CPixelsPtr();
    }
    return std::make_shared<CPixels>(pix);
}

}  // namespace EngineImpl
