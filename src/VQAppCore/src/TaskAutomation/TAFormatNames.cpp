// Display names of the image save formats and of the send-to destinations.
#include "VQAppCore/TAFormatNames.h"

#include "PObj/Base.h"
#include "PObj/Object.h"

namespace {

struct CImageFormatName {
    int last;  // the row covers the formats up to this one
    const wchar_t* message;
    const wchar_t* text;
};

// Rows in format order: a row covers the formats after the previous row's last up to its own last.
const CImageFormatName imageFormatNames[] = {
    {3, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_BMP", L"BMP"},
    {6, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_DCX", L"DCX"},
    {8, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_JPEG", L"JPEG"},
    {11, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_PCX", L"PCX"},
    {14, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_PNG", L"PNG"},
    {32, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_TIFF", L"TIFF"},
    {33, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_PDF", L"Adobe PDF"},
    {35, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_JPEG2K", L"Jpeg2k"},
    {38, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_GIF", L"GIF"},
    {41, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_DJVU", L"DjVu"},
    {42, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_JBIG", L"JBig"},
    {43, L"MSG_SH_TA_EXPORT_IMAGE_FORMAT_XPS", L"XPS"},
};

struct CDestinationName {
    int destination;
    const wchar_t* message;
    const wchar_t* text;
};

// Scanned from the top; the row of -1 ends the table.
const CDestinationName destinationNames[] = {
    {1, L"MSG_SH_TA_SENDTO_FORMAT_MSWORD", L"Microsoft Word"},
    {2, L"MSG_SH_TA_SENDTO_FORMAT_MSECXEL", L"Microsoft Excel"},
    {3, L"MSG_SH_TA_SENDTO_FORMAT_MSPOWERPOINT", L"Microsoft PowerPoint"},
    {4, L"MSG_SH_TA_SENDTO_FORMAT_ACROBAT", L"Adobe Acrobat"},
    {5, L"MSG_SH_TA_SENDTO_FORMAT_BROWSER", L"Browser"},
    {6, L"MSG_SH_TA_SENDTO_FORMAT_OPENOFFICE", L"OpenOffice.org"},
    {7, L"MSG_SH_TA_SENDTO_FORMAT_WORDPERFECT", L"WordPerfect"},
    {8, L"MSG_SH_TA_SENDTO_FORMAT_WORD_PRO", L"Lotus Word Pro"},
    {9, L"MSG_SH_TA_SENDTO_FORMAT_PROMT", L"ProMT"},
    {-1, nullptr, nullptr},
};

// The English texts, known before any message table is loaded.
struct CRegistration {
    CRegistration()
    {
        for (const CImageFormatName& row : imageFormatNames)
            PObj::RegisterMessageText(row.message, row.text);
        for (const CDestinationName& row : destinationNames)
            if (row.message != nullptr)
                PObj::RegisterMessageText(row.message, row.text);
    }
} registration;

}  // namespace

PObj::CUnicodeString GetSaveImageFormatName(int imageSaveFormat)
{
    if (imageSaveFormat >= 1)
        for (const CImageFormatName& row : imageFormatNames)
            if (imageSaveFormat <= row.last)
                return PObj::CMessage(row.message).Text();
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

PObj::CUnicodeString getSendToFormatName(int destination)
{
    for (const CDestinationName* row = destinationNames; row->destination != -1; row++)
        if (row->destination == destination)
            return PObj::CMessage(row->message).Text();
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}
