// Image files: bytes through the object library's files, pixels through Leptonica, and the image
// object of a page that keeps them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "Image/ImageLibrary.h"

struct Pix;

namespace EngineImpl {

typedef std::vector<unsigned char> CBytes;

// The whole file; a missing or unreadable file raises the file exception.
CBytes ReadWholeFile(const PObj::CUnicodeString& path);
// Writes the bytes to a new sibling of the file, flushes it and renames it over the file, so the
// file is always either the old or the new one.
void WriteFileReplacing(const PObj::CUnicodeString& path, const void* bytes, size_t size);
inline void WriteFileReplacing(const PObj::CUnicodeString& path, const CBytes& bytes)
{
    WriteFileReplacing(path, bytes.data(), bytes.size());
}

// Pixels shared by the images made of them (1, 8 or 32 bits per pixel).
class PELM_EXPORT CPixels {
public:
    explicit CPixels(Pix* pix);  // takes the reference
    ~CPixels();
    CPixels(const CPixels&) = delete;
    CPixels& operator=(const CPixels&) = delete;
    Pix* Get() const { return pix; }
    // A copy of the pixels reduced by the factor (2 or 4), each of its pixels the mean of a square
    // of theirs, made at the first call (by one thread; the others wait) and kept with them: what a
    // view that shows the page small scales from. Null for pixels of no such copy (1 bit, a
    // palette) or of a side shorter than 4 times the factor. The reference stays the pixels'.
    Pix* Reduced(int factor) const;

private:
    Pix* pix;
    mutable std::mutex reducing;
    mutable Pix* halved = nullptr;
    mutable Pix* quartered = nullptr;
};
typedef std::shared_ptr<CPixels> CPixelsPtr;

// Whether every length that the image file's metadata gives fits the file: PNG chunks; TIFF
// directories, their entries' values, strips and tiles; JPEG segments and the number of scans; GIF
// image sizes. A decoder allocates by these lengths before it finds the file too short, so a file
// of a few bytes that claims gigabytes is refused here, from its metadata alone. Other kinds of
// file answer true (their decoders allocate by the image size, which the pixel limit bounds).
PELM_EXPORT bool AreImageLengthsSound(const CBytes& bytes);

// Decodes the bytes of an image file (the first page of a multi-page one); bytes Leptonica cannot
// read, or whose lengths are not sound, raise ERR_EN_BAD_IMAGE_FILE naming the file. Plain PNG
// files (the batch's own pages) go through the quick decoder of PngDecode.h, every other file
// through Leptonica.
PELM_EXPORT CPixelsPtr DecodeImage(const CBytes& bytes, const PObj::CUnicodeString& name);
// The same through Leptonica alone, whatever the file: what the quick decoder is held to.
PELM_EXPORT CPixelsPtr DecodeImageByLeptonica(const CBytes& bytes, const PObj::CUnicodeString& name);
// PNG bytes of the pixels.
CBytes EncodePng(const CPixels& pixels);

// What a PNG file that decodes to a page image as it stands says of that image.
struct CPlainPng {
    int Width = 0, Height = 0;
    int Resolution = 0;  // dots per inch, 300 where the file gives none
    Image::TImageInternalFormat Format = Image::IIF_Color;
};
// Whether the bytes are a PNG file that decodes whole and needs no conversion to become a page's
// pixels: 8-bit RGB, 8-bit grey or 1-bit grey, without palette or transparency, of equal horizontal
// and vertical resolution within the valid range, or of none. Every chunk and row is read as the
// decoder reads them (checksums, compressed data, filters), so a file that answers true decodes, to
// pixels of the given facts; no pixels are made. False for any other file, damaged ones included:
// the caller decodes those the usual way, which reports them.
PELM_EXPORT bool ReadPlainPng(const CBytes& bytes, CPlainPng& facts);

// Whether the bytes are a JPEG file that a PDF document can hold as it stands and that decodes to
// pixels of this size and depth: baseline, extended or progressive, 8 bits, one component (grey,
// 8-bit pixels) or three (YCbCr, 32-bit pixels; not named R, G and B, which libjpeg takes for RGB),
// and no Adobe marker (whose colour transforms and inverted CMYK readers take differently). A depth
// of 0 takes either.
PELM_EXPORT bool IsJpegKeptAsItIs(const CBytes& bytes, int width, int height, int depth);
// The pix of an image file's bytes, as Leptonica's pixReadMem makes it (null where it makes none). A
// plain JPEG file (one component, or three in YCbCr, without an Adobe or comment marker) is decoded
// by libjpeg straight into the pix's rows, to the same pixels, resolution and input format,
// without Leptonica's copy of every row byte by byte; any other file, and a JPEG file libjpeg
// finds fault with, is Leptonica's to read.
PELM_EXPORT Pix* ReadImageBytes(const CBytes& bytes);

// The pages of a new buffer made present at once (a large one a quarter each by three threads and
// this one): faulting them in one by one, as the buffer is first written, costs more than most
// work that fills it. Only where the system can; the contents are kept either way.
void MakePresent(void* buffer, size_t size);

// The bytes of an image file, decoded when their pixels are first asked for, by whichever thread
// asks (the others wait for it). A failed decoding raises ERR_EN_BAD_IMAGE_FILE and is tried again
// at the next request. Holds no model object, so workers may decode it. With a resolution the
// pixels have it whatever the file says (a page's source JPEG, decoded as when it was added).
class PELM_EXPORT CDeferredPixels {
public:
    CDeferredPixels(CBytes bytes, const PObj::CUnicodeString& name, int resolution = 0);
    CDeferredPixels(const CDeferredPixels&) = delete;
    CDeferredPixels& operator=(const CDeferredPixels&) = delete;
    const CPixelsPtr& Get();
    // The pixels as Get gives them, but for colour ones all in greys their 8-bit grey copy
    // (GreyOfNeutralColour's), for whoever would make that copy anyway. Pixels not yet decoded
    // are then decoded as grey straight from the file; the grey copy is not kept, so that the
    // image stays as Get gives it. Grey pixels come with the file's bytes when asked, where the
    // quick decoder took the file whole (a grey file's are its pixels; a colour file's are not, and
    // say so).
    CPixelsPtr GreyOfNeutral(CBytes* file = nullptr);

private:
    std::mutex lock;
    CBytes bytes;
    std::wstring name;
    int resolution = 0;
    CPixelsPtr pixels;       // set once
    bool takenWhole = false;  // the pixels are the quick decoder's
};
typedef std::shared_ptr<CDeferredPixels> CDeferredPixelsPtr;

// The image file's bytes to decode later, when they hold a PNG image of the width and height;
// null otherwise (the caller decodes them at once and so reports a bad file now).
CDeferredPixelsPtr DeferredPng(CBytes bytes, const PObj::CUnicodeString& name, int width, int height);
// As DeferredPng, for the bytes of a JPEG image of the width and height, whose pixels are to have
// the resolution.
CDeferredPixelsPtr DeferredJpeg(CBytes bytes, const PObj::CUnicodeString& name, int width, int height, int resolution);
// White pixels of the size and internal format at the resolution.
CPixelsPtr BlankPixels(int width, int height, Image::TImageInternalFormat format, int resolution);
// The internal format of the pixels' depth.
Image::TImageInternalFormat InternalFormatOf(const CPixels& pixels);
// The file's kind for the image services (3 multi-page file kind: TIFF; 1 every other image) and
// its page count; a file Leptonica cannot read raises ERR_EN_BAD_IMAGE_FILE naming it.
PELM_EXPORT int ReadImageFileKind(const PObj::CUnicodeString& path, int& pageCount);

// An image of pixels; "isPhoto" in its metadata.
class PELM_EXPORT CPixImage : public Image::IImage, public Image::IImageMetadata {
public:
    CPixImage(CPixelsPtr pixels, bool photo, int sourceFormat = 0);
    // An image of pixels decoded on first use; its size, resolution and format are given.
    CPixImage(CDeferredPixelsPtr deferred, int width, int height, int resolution, Image::TImageInternalFormat format,
              bool photo, int sourceFormat);
    bool GetInt64Entry(const PObj::CUnicodeString& path, int64_t& value) const override;
    bool GetStringEntry(const PObj::CUnicodeString& path, PObj::CUnicodeString& value) const override { return false; }
    int GetWidth() const override;
    int GetHeight() const override;
    int GetXResolution() const override;
    int GetYResolution() const override;
    Image::TImageInternalFormat GetInternalFormat() const override;
    const CPixelsPtr& Pixels() const { return deferred ? deferred->Get() : pixels; }
    // The pixels still to decode (null for an image made of pixels).
    const CDeferredPixelsPtr& Deferred() const { return deferred; }

private:
    CPixelsPtr pixels;
    CDeferredPixelsPtr deferred;
    int width = 0, height = 0, resolution = 0;
    Image::TImageInternalFormat format = Image::TImageInternalFormat();
    bool photo;
    int sourceFormat;  // "img/sourceFileFormat"
};

// The pixels of an image: its own for a pixel image, white ones of its size and format otherwise.
PELM_EXPORT CPixelsPtr PixelsOf(const Image::IImage* image);

}  // namespace EngineImpl

namespace EngineImpl {

// Pixels of a device-independent bitmap (a BITMAPINFOHEADER, colour masks or palette, rows) of the
// given length, from outside: every header field and the rows are checked against the length
// first; a bad header gives null and reads no pixel.
CPixelsPtr DecodeDib(const void* dib, int size);

}  // namespace EngineImpl
