// Enumerations stored by name in archives, and their name tables.
#include "AutoTasks/SerializeTools.h"

#include "PObj/Object.h"
#include "Toolset/Objects/SerializationTools.h"

namespace TA {

const PObj::CEnumItem BatchExportFormatToStringTable[] = {
    {0, L"rtf"},      {1, L"msword"},    {2, L"wordml"},    {3, L"docx"},     {4, L"excel"},   {5, L"excelx"},
    {6, L"pdf"},      {7, L"dbf"},       {8, L"text"},      {8, L"textutf8"}, {8, L"textutf16"},
    {11, L"csv"},     {11, L"csvutf8"},  {11, L"csvutf16"}, {14, L"html"},    {14, L"htmlunic"},
    {16, L"ppt"},     {17, L"pptx"},     {18, L"xml"},      {19, L"lit"},     {20, L"pdfa"},   {21, L"odt"},
    {22, L"fb2"},     {23, L"epub"},     {24, L"djvu"},     {25, L"xps"},     {0, nullptr},
};

const PObj::CEnumItem ShellImageSaveFormatToStringTable[] = {
    {0, L"undefined"},
    {1, L"bmpBwUncompressed"},
    {2, L"bmpGrayUncompressed"},
    {3, L"bmpColorUncompressed"},
    {4, L"dcxBwPackbits"},
    {5, L"dcxGrayPackbits"},
    {6, L"dcxColorPackbits"},
    {7, L"jpegGrayJfif"},
    {8, L"jpegColorJfif"},
    {9, L"pcxBwPackbits"},
    {10, L"pcxGrayPackbits"},
    {11, L"pcxColorPackbits"},
    {12, L"pngBwPng"},
    {13, L"pngGrayPng"},
    {14, L"pngColorPng"},
    {15, L"tiffBwUncompressed"},
    {16, L"tiffBwCcittGroup3"},
    {17, L"tiffBwCcittGroup4"},
    {18, L"tiffBwPackbits"},
    {19, L"tiffBwLZW"},
    {20, L"tiffBwZip"},
    {21, L"tiffGrayUncompressed"},
    {22, L"tiffGrayPackbits"},
    {23, L"tiffGrayJpegJfif"},
    {24, L"tiffGrayZarvoLossless"},
    {25, L"tiffGrayZip"},
    {26, L"tiffGrayLZW"},
    {27, L"tiffColorUncompressed"},
    {28, L"tiffColorPackbits"},
    {29, L"tiffColorJpegJfif"},
    {30, L"tiffColorZarvoLossless"},
    {31, L"tiffColorZip"},
    {32, L"tiffColorLZW"},
    {33, L"pdf"},
    {34, L"jpeg2kGray"},
    {35, L"jpeg2kColor"},
    {36, L"gifBwLZW"},
    {37, L"gifGrayLZW"},
    {38, L"gifColorLZW"},
    {39, L"djvuBw"},
    {40, L"djvuGray"},
    {41, L"djvuColor"},
    {42, L"jbig"},
    {43, L"xps"},
    {0, nullptr},
};

const PObj::CEnumItem ImageOperationToStringTable[] = {
    {0, L"rotateClockwise"},     {1, L"rotateUpsideDown"},  {2, L"rotateCounterclockwise"},
    {4, L"invert"},              {5, L"flipHorizontalAxis"}, {6, L"flipVerticalAxis"},
    {7, L"straightenTextLines"}, {8, L"deskew"},            {9, L"equalizeBrightness"},
    {10, L"removeMotionBlur"},   {11, L"reduceISONoise"},   {19, L"preprocess"},
    {20, L"straightenTextLines"}, {0, nullptr},
};

const PObj::CEnumItem SendToDestinationToStringTable[] = {
    {1, L"word"},       {2, L"excel"},     {8, L"wordPro"},  {7, L"wordPerfect"}, {6, L"openOffice"},
    {9, L"proMT"},      {0, L"clipboard"}, {5, L"webBrowser"}, {3, L"powerPoint"}, {4, L"acrobat"},
    {0, nullptr},
};

namespace {

const char sourcePath[] = "Source/Tools/SerializeTools";

// Stores the value's first name, or loads a name; an unknown name is an internal error at the line.
template <typename E>
void serializeByName(PObj::CArchive& archive, E& value, const PObj::CEnumItem* table, int loadLine)
{
    PObj::CUnicodeString name;
    if (archive.IsStoring()) {
        name = PObj::UnicodeStr(value, table);
        SerializeUnicodeStringInUtf8(archive, name);
        return;
    }
    SerializeUnicodeStringInUtf8(archive, name);
    if (!PObj::Value(name, value, table))
        PObj::GenerateInternalError(0, sourcePath, loadLine);
}

}  // namespace

void SerializeBatchExportFormat(PObj::CArchive& archive, Engine::TBatchExportFormat& value)
{
    if (archive.IsStoring()) {
        if (value == 19) {
            PObj::GenerateInternalError(0, sourcePath, 23);
            return;
        }
        if (value == 7) {
            PObj::GenerateInternalError(0, sourcePath, 24);
            return;
        }
        if (value == 2) {
            PObj::GenerateInternalError(0, sourcePath, 25);
            return;
        }
    }
    serializeByName(archive, value, BatchExportFormatToStringTable, 34);
}

void SerializeBatchSendToDestination(PObj::CArchive& archive, int& value)
{
    serializeByName(archive, value, SendToDestinationToStringTable, 49);
}

void SerializeImageSaveFormat(PObj::CArchive& archive, Engine::TShellImageSaveFormat& value)
{
    serializeByName(archive, value, ShellImageSaveFormatToStringTable, 64);
}

void SerializeImageOperation(PObj::CArchive& archive, Engine::TImageOperation& value)
{
    serializeByName(archive, value, ImageOperationToStringTable, 79);
}

}  // namespace TA
