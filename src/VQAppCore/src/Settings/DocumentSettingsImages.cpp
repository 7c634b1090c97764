// The engine's image save format of the document settings.
#include "PObj/Base.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQSharedLib/SharedNames.h"

using namespace Engine;

namespace {

// By image type (0 BMP .. 11 XPS) and colour mode (0 full colour, 1 gray, 2 black and white); -1 is
// a combination the format does not have.
const int ByImageType[12][3] = {
    {SISF_BmpColor, SISF_BmpGray, SISF_BmpBw},
    {SISF_DcxColor, SISF_DcxGray, SISF_DcxBw},
    {SISF_JpegColor, SISF_JpegGray, -1},
    {SISF_PcxColor, SISF_PcxGray, SISF_PcxBw},
    {SISF_PngColor, SISF_PngGray, SISF_PngBw},
    {0, 0, 0},  // TIFF: by compression
    {SISF_Pdf, SISF_Pdf, SISF_Pdf},
    {SISF_Jpeg2000Color, SISF_Jpeg2000Gray, -1},
    {SISF_GifColor, SISF_GifGray, SISF_GifBw},
    {SISF_DjVuColor, SISF_DjVuGray, SISF_DjVuBw},
    {SISF_Jbig, SISF_Jbig, SISF_Jbig},
    {SISF_Xps, SISF_Xps, SISF_Xps},
};

// TIFF by colour mode and compression (none, packbits, zip, JPEG, LZW, lossless, group 3, group 4).
const int TiffByCompression[3][8] = {
    {SISF_TiffColorNone, SISF_TiffColorPackbits, SISF_TiffColorZip, SISF_TiffColorJpeg, SISF_TiffColorLzw,
     SISF_TiffColorLossless, -1, -1},
    {SISF_TiffGrayNone, SISF_TiffGrayPackbits, SISF_TiffGrayZip, SISF_TiffGrayJpeg, SISF_TiffGrayLzw,
     SISF_TiffGrayLossless, -1, -1},
    {SISF_TiffBwNone, SISF_TiffBwPackbits, SISF_TiffBwZip, -1, SISF_TiffBwLzw, -1, SISF_TiffBwG3, SISF_TiffBwG4},
};

const int TiffType = 5;

}  // namespace

TShellImageSaveFormat VQDocumentSettingsWrapper::shellImageSaveFormat() const
{
    const int type = GetIntValue(ExportImageFormat);
    const int colorMode = GetIntValue(ExportImageColorMode);
    const int compression = GetIntValue(ExportImageCompressionType);
    if (type < 0 || type >= 12 || colorMode < 0 || colorMode > 2)
        return SISF_None;
    int format = ByImageType[type][colorMode];
    if (type == TiffType)
        format = compression >= 0 && compression < 8 ? TiffByCompression[colorMode][compression] : 0;
    if (format < 0) {
        POBJ_INTERNAL_ERROR();
        return SISF_None;
    }
    return static_cast<TShellImageSaveFormat>(format);
}
