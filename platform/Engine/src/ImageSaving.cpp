// Page images in the engine's image save formats, through Leptonica.
#include "ImageSaving.h"

#include <leptonica/allheaders.h>

namespace EngineImpl {

namespace {

// Turns page pixels into image files. A save format is looked up in one table, the pixels are
// brought to the colour kind its row names, and Leptonica encodes them. One path answers the bytes
// of a one-page file; the other writes or appends a page straight to a TIFF file on disk. Both
// share the lookup and the conversion, and each destroys the converted image once the encoder is
// done with it. A format without a row is refused before a pixel is touched.
enum TColorKind { CK_BlackWhite, CK_Gray, CK_Color };

struct CSaveFormat {
    Engine::TShellImageSaveFormat Format;
    int LeptonicaFormat;  // IFF_...
    TColorKind Kind;
};

// Lossless TIFF is written with ZIP compression; Packbits, G3 and G4 need one bit a pixel, so
// Leptonica writes ZIP for deeper images.
const CSaveFormat SaveFormats[] = {
    {Engine::SISF_BmpBw, IFF_BMP, CK_BlackWhite},
    {Engine::SISF_BmpGray, IFF_BMP, CK_Gray},
    {Engine::SISF_BmpColor, IFF_BMP, CK_Color},
    {Engine::SISF_JpegGray, IFF_JFIF_JPEG, CK_Gray},
    {Engine::SISF_JpegColor, IFF_JFIF_JPEG, CK_Color},
    {Engine::SISF_PngBw, IFF_PNG, CK_BlackWhite},
    {Engine::SISF_PngGray, IFF_PNG, CK_Gray},
    {Engine::SISF_PngColor, IFF_PNG, CK_Color},
    {Engine::SISF_TiffBwNone, IFF_TIFF, CK_BlackWhite},
    {Engine::SISF_TiffBwG3, IFF_TIFF_G3, CK_BlackWhite},
    {Engine::SISF_TiffBwG4, IFF_TIFF_G4, CK_BlackWhite},
    {Engine::SISF_TiffBwPackbits, IFF_TIFF_PACKBITS, CK_BlackWhite},
    {Engine::SISF_TiffBwLzw, IFF_TIFF_LZW, CK_BlackWhite},
    {Engine::SISF_TiffBwZip, IFF_TIFF_ZIP, CK_BlackWhite},
    {Engine::SISF_TiffGrayNone, IFF_TIFF, CK_Gray},
    {Engine::SISF_TiffGrayPackbits, IFF_TIFF_PACKBITS, CK_Gray},
    {Engine::SISF_TiffGrayJpeg, IFF_TIFF_JPEG, CK_Gray},
    {Engine::SISF_TiffGrayLossless, IFF_TIFF_ZIP, CK_Gray},
    {Engine::SISF_TiffGrayZip, IFF_TIFF_ZIP, CK_Gray},
    {Engine::SISF_TiffGrayLzw, IFF_TIFF_LZW, CK_Gray},
    {Engine::SISF_TiffColorNone, IFF_TIFF, CK_Color},
    {Engine::SISF_TiffColorPackbits, IFF_TIFF_PACKBITS, CK_Color},
    {Engine::SISF_TiffColorJpeg, IFF_TIFF_JPEG, CK_Color},
    {Engine::SISF_TiffColorLossless, IFF_TIFF_ZIP, CK_Color},
    {Engine::SISF_TiffColorZip, IFF_TIFF_ZIP, CK_Color},
    {Engine::SISF_TiffColorLzw, IFF_TIFF_LZW, CK_Color},
    {Engine::SISF_Jpeg2000Gray, IFF_JP2, CK_Gray},
    {Engine::SISF_Jpeg2000Color, IFF_JP2, CK_Color},
    {Engine::SISF_GifBw, IFF_GIF, CK_BlackWhite},
    {Engine::SISF_GifGray, IFF_GIF, CK_Gray},
    {Engine::SISF_GifColor, IFF_GIF, CK_Color},
};

// The answer points into the constant table, so it stays valid and is not to be freed. Null means
// the format has no row, which is also how IsWrittenSaveFormat tells that it is not written.
const CSaveFormat* Find(Engine::TShellImageSaveFormat format)
{
    for (const CSaveFormat& f : SaveFormats)
        if (f.Format == format)
            return &f;
    return nullptr;
}

bool IsTiff(int leptonicaFormat)
{
    return leptonicaFormat == IFF_TIFF || leptonicaFormat == IFF_TIFF_G3 || leptonicaFormat == IFF_TIFF_G4 ||
           leptonicaFormat == IFF_TIFF_PACKBITS || leptonicaFormat == IFF_TIFF_LZW ||
           leptonicaFormat == IFF_TIFF_ZIP || leptonicaFormat == IFF_TIFF_JPEG;
}

// New pixels of the format's colour kind, at the resolution of the source.
Pix* Converted(const CPixels& pixels, TColorKind kind)
{
    Pix* source = pixels.Get();
    Pix* out = nullptr;
    switch (kind) {
    case CK_BlackWhite:
        // A clone is another reference to the source, so the caller destroys the result the same
        // way whether it was converted or not. With the threshold of 128 a grey of 127 turns black
        // and one of 128 turns white.
        out = pixGetDepth(source) == 1 ? pixClone(source) : pixConvertTo1(source, 128);
        break;
    case CK_Gray:
        // The pixels of an 8-bit image with a colour map are indexes into the map, not greys, so
        // such an image is converted as well.
        out = pixGetDepth(source) == 8 && !pixGetColormap(source) ? pixClone(source) : pixConvertTo8(source, 0);
        break;
    case CK_Color:
        out = pixConvertTo32(source);
        // pixConvertTo32 answers a new image even for a 32-bit source, so setting three samples a
        // pixel does not change the source.
        if (out)
            pixSetSpp(out, 3);
        break;
    }
    if (!out) {
        POBJ_INTERNAL_ERROR();  // conversions of the engine's depths cannot fail
        return nullptr;
    }
    // On a clone both names mean the same image and this changes nothing.
    pixCopyResolution(out, source);
    return out;
}

}  // namespace

bool IsWrittenSaveFormat(Engine::TShellImageSaveFormat format)
{
    return Find(format) != nullptr;
}

CBytes EncodeSaveFormat(const CPixels& pixels, Engine::TShellImageSaveFormat format)
{
    const CSaveFormat* found = Find(format);
    if (!found) {
        POBJ_INTERNAL_ERROR();
        return CBytes();
    }
    Pix* pix = Converted(pixels, found->Kind);
    l_uint8* data = nullptr;
    size_t size = 0;
    l_int32 failed = 1;
    switch (found->LeptonicaFormat) {
    case IFF_BMP:
        failed = pixWriteMemBmp(&data, &size, pix);
        break;
    case IFF_JFIF_JPEG:
        // Quality 85 of 100, and 0 for a baseline rather than a progressive file.
        failed = pixWriteMemJpeg(&data, &size, pix, 85, 0);
        break;
    case IFF_JP2:
        failed = pixWriteMemJp2k(&data, &size, pix, 0, 0, 0, 0);
        break;
    case IFF_GIF:
        failed = pixWriteMemGif(&data, &size, pix);
        break;
    case IFF_PNG:
        failed = pixWriteMem(&data, &size, pix, IFF_PNG);
        break;
    default:
        // What is left in the table is TIFF, where the format code itself selects the compression.
        failed = pixWriteMemTiff(&data, &size, pix, found->LeptonicaFormat);
        break;
    }
    pixDestroy(&pix);
    if (failed || !data) {
        if (data)
            lept_free(data);
        POBJ_INTERNAL_ERROR();  // encoding pixels of the kind the format takes cannot fail
        return CBytes();
    }
    // Copied because the buffer is Leptonica's and has to go back through lept_free.
    CBytes bytes(data, data + size);
    lept_free(data);
    return bytes;
}

bool AppendTiffPage(const PObj::CUnicodeString& path, const CPixels& pixels, Engine::TShellImageSaveFormat format,
                    bool first)
{
    const CSaveFormat* found = Find(format);
    // Pages can be appended only to TIFF, so a known format of another kind is refused too.
    if (!found || !IsTiff(found->LeptonicaFormat)) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    Pix* pix = Converted(pixels, found->Kind);
    // "w" starts the file afresh and "a" adds a page at its end, so only the first page may come
    // with `first` set. A later one would replace the pages already written.
    const l_int32 failed = pixWriteTiff(Utf8(path).c_str(), pix, found->LeptonicaFormat, first ? "w" : "a");
    pixDestroy(&pix);
    return failed == 0;
}

}  // namespace EngineImpl
