// Send to the clipboard: the pages are exported as text, RTF and spreadsheet, and the three go onto
// the clipboard together through the Windows API layer's clipboard calls.
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "PObj/PortGdi.h"
#include "SendToDestinations.h"
#include "SendToTools.h"
#include "Wemu/Clipboard.h"

namespace SendTo {

namespace {

// One row ties a format bit to the extension of its temporary file and the format asked of the
// exporter.
struct CClipboardFormat {
    unsigned bit;
    const wchar_t* extension;
    Engine::TBatchExportFormat format;
};
// The row order is the order of exporting and of placing on the clipboard. A new row needs a bit
// of its own, and the mask 7 in the constructor and in calcFormatsCount must grow with it.
const CClipboardFormat clipboardFormats[] = {
    {CSendToClipboard::CF_Text, L".txt", static_cast<Engine::TBatchExportFormat>(8)},
    {CSendToClipboard::CF_Rtf, L".rtf", static_cast<Engine::TBatchExportFormat>(0)},
    {CSendToClipboard::CF_Excel, L".xls", static_cast<Engine::TBatchExportFormat>(4)},
};

// The spreadsheet's clipboard type: the MIME type of the files the XLS export writes.
const wchar_t* const spreadsheetClipboardType = L"application/vnd.ms-excel";

// The option bits the clipboard's copies set: the Excel export's first setting and the text
// export's setting that the text form of the clipboard needs.
const uint32_t excelClipboardOption = 1;
const uint32_t textClipboardOption = 1;

std::vector<unsigned char> ReadBytes(const PObj::CUnicodeString& path)
{
    // A file that cannot be opened gives an empty vector and no error; the caller has already had
    // exportTo confirm that the file exists.
    std::ifstream in(Utf8(path), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text file's characters as UTF-16 units with a terminating zero: UTF-16 with its byte-order
// mark, or UTF-8 with or without one.
std::vector<unsigned char> TextAsUtf16(const std::vector<unsigned char>& bytes)
{
    std::u16string units;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Starts after the mark and takes whole pairs only, so an odd last byte is dropped. FF FE
        // 41 00 gives the one unit 0x0041.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    } else {
        // The size is tested before the bytes, so a file shorter than three bytes is read from 0
        // as plain UTF-8.
        size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        PObj::CUnicodeString text =
            PObj::Utf8ToWide(reinterpret_cast<const char*>(bytes.data()) + start, static_cast<int>(bytes.size() - start));
        for (int i = 0; i < text.Length(); i++)
            units += static_cast<char16_t>(text[i]);
    }
    // Unicode text on the clipboard has to end in a zero. Adding it here also means that an empty
    // file still yields two bytes.
    units += u'\0';
    std::vector<unsigned char> out(units.size() * 2);
    std::memcpy(out.data(), units.data(), out.size());
    return out;
}

// A movable memory block holding the bytes.
HGLOBAL BlockOf(const std::vector<unsigned char>& bytes)
{
    // In the Windows API a movable block of size zero is a discarded one that cannot be locked, so
    // empty input gets one byte. The caller owns the returned block and must free it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (!block)
        return nullptr;
    void* data = GlobalLock(block);
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

}  // namespace

// --- the relay callback -------------------------------------------------------------------------

void CExportForClipboardCallback::SetPersentageRange(int low, int high)
{
    // A range starts at 0 or above and may be empty. The initial -1 is kept for "no range set", so
    // it must not be accepted here.
    if (low < 0 || high < low)
        POBJ_INTERNAL_ERROR();
    this->low = low;
    this->high = high;
}

void CExportForClipboardCallback::PumpMessages()
{
    if (caller)
        caller->PumpMessages();
}

bool CExportForClipboardCallback::IsCancelled()
{
    // Without a caller nobody can cancel, so the export runs to its end.
    return caller ? caller->IsCancelled() : false;
}

void CExportForClipboardCallback::ReportPercentage(int percent)
{
    if (!caller)
        return;
    // Before a range is set both bounds are -1 and the percentage passes through unscaled.
    if (low < 0) {
        if (high >= 0)
            POBJ_INTERNAL_ERROR();
        caller->ReportPercentage(percent);
        return;
    }
    if (high < low)
        POBJ_INTERNAL_ERROR();
    // Multiplying before dividing keeps the integer arithmetic from falling to 0. With the range
    // 33 to 66, 50 percent gives 33 + 33 * 50 / 100 = 49, and 100 percent gives 66.
    caller->ReportPercentage(low + (high - low) * percent / 100);
}

void CExportForClipboardCallback::NotifyProcessingMessage(const PObj::CUnicodeString& text,
                                                          Engine::TWarningSeverity severity)
{
    if (caller)
        caller->NotifyProcessingMessage(text, severity);
}

// Start and end are passed on as they come and not merged for the run, so a caller can hear them
// once per exported format.
void CExportForClipboardCallback::NotifyProcessingStart()
{
    if (caller)
        caller->NotifyProcessingStart();
}

void CExportForClipboardCallback::NotifyProcessingEnd()
{
    if (caller)
        caller->NotifyProcessingEnd();
}

// --- the destination ------------------------------------------------------------------------------

CSendToClipboard::CSendToClipboard(IBatchExporter* exporter, const CBatchPagesArray& pages, unsigned formats)
    : CSendToDestination(exporter, pages), formats(formats)
{
    // Accepts combinations of the three bits only: 5 is text and spreadsheet, while 0 and 8 are
    // errors.
    if ((formats & ~7u) != 0 || formats == 0)
        POBJ_INTERNAL_ERROR();
}

PObj::CUnicodeString CSendToClipboard::GetStartingApplicationMessage()
{
    return SendOutMessages::Text(L"MSG_ST_SEND_TO_CLIPBOARD");
}

int CSendToClipboard::calcFormatsCount() const
{
    if ((formats & ~7u) != 0)
        POBJ_INTERNAL_ERROR();
    int count = 0;
    // Walks the bits 1, 2 and 4; formats 5 counts 2.
    for (unsigned bit = 1; bit <= 4; bit <<= 1)
        count += (formats & bit) ? 1 : 0;
    if (count == 0)
        POBJ_INTERNAL_ERROR();
    return count;
}

uint32_t CSendToClipboard::ExportAndSend(IProcessingCallback* callback)
{
    checkExporterAndPages();
    // The settings below go into a copy, so the batch's own options do not change. One copy serves
    // all the exports, and its RTF, spreadsheet and text parts are set whichever formats were
    // chosen.
    PObj::CPtr<IBatchOptions> options = copyOptions();
    IExportOptions* exportOptions = options->ExportOptions();
    IRTFExportOptions* rtf = exportOptions->RTFExportOptions();
    rtf->SetPageFormat(rtf->GetPageFormat() == 3 ? 3 : 0);
    exportOptions->XLExportOptions()->SetAttribute(excelClipboardOption, true);
    exportOptions->TextExportOptions()->SetAttribute(textClipboardOption, true);

    const int count = calcFormatsCount();
    // Three formats get 33 each, so the last range ends at 99 and not 100. The test keeps a zero
    // count from dividing.
    const int share = count > 0 ? 100 / count : 0;
    PObj::CPtr<CExportForClipboardCallback> relay = new CExportForClipboardCallback(callback);
    std::vector<CClipboardData> items;
    uint32_t result = 0;
    int index = 0;
    for (const CClipboardFormat& format : clipboardFormats) {
        // After a failure the remaining formats are skipped. The index advances only for exported
        // formats, so formats 5 uses the ranges 0 to 50 and 50 to 100 with no gap for RTF.
        if ((formats & format.bit) == 0 || result != 0)
            continue;
        result = exportToClipboard(format.bit, index, share, items, relay.Ptr(), options.Ptr());
        index++;
    }
    // The clipboard is touched only once every export has succeeded; a failed run leaves its
    // earlier content in place.
    if (result == 0)
        handOver(items);
    return result;
}

uint32_t CSendToClipboard::exportToClipboard(unsigned format, int index, int share, std::vector<CClipboardData>& items,
                                             CExportForClipboardCallback* relay, const IBatchOptions* options)
{
    if (exporter == nullptr)
        POBJ_INTERNAL_ERROR();
    // Must come before the export, as the relay is shared and still holds the range of the
    // previous format.
    relay->SetPersentageRange(index * share, (index + 1) * share);
    const CClipboardFormat* entry = nullptr;
    for (const CClipboardFormat& candidate : clipboardFormats) {
        if (candidate.bit == format)
            entry = &candidate;
    }
    if (!entry) {
        POBJ_INTERNAL_ERROR();
        return 1;
    }
    const PObj::CUnicodeString target = NewFileInSendToWorkFolder(entry->extension);
    const uint32_t result = exportTo(entry->format, Engine::FEM_SingleFile, target, relay, options, true);
    if (result != 0)
        return result;
    std::vector<unsigned char> bytes = ReadBytes(target);
    // Text is converted to zero-terminated UTF-16 and RTF gets a closing zero byte, while the
    // spreadsheet's bytes stay exactly as exported.
    if (format == CF_Text)
        bytes = TextAsUtf16(bytes);
    else if (format == CF_Rtf)
        bytes.push_back(0);
    items.push_back({format, std::move(bytes)});
    // The content is in memory by now, so the temporary file is no longer needed.
    unlink(Utf8(target).c_str());
    return 0;
}

void CSendToClipboard::handOver(const std::vector<CClipboardData>& items) const
{
    OpenClipboard(nullptr);
    // Clears the old content once, before the loop; inside the loop it would remove the formats
    // just placed.
    EmptyClipboard();
    for (const CClipboardData& item : items) {
        // The default matches the UTF-16 form made for text. The spreadsheet has no predefined
        // number, so its type is registered by name, and 0 means that failed.
        UINT format = CF_UNICODETEXT;
        if (item.format == CF_Rtf)
            format = CF_RTF_BYTES;
        else if (item.format == CF_Excel)
            format = RegisterClipboardFormatW(spreadsheetClipboardType);
        HGLOBAL block = BlockOf(item.bytes);
        if (!block || format == 0) {
            // Closes before reporting, so that the clipboard does not stay open and blocked for
            // other programs. Formats placed in earlier rounds remain on it.
            CloseClipboard();
            POBJ_INTERNAL_ERROR();
            return;
        }
        SetClipboardData(format, block);
        // The layer copies the data at once; the block stays ours.
        GlobalFree(block);
    }
    CloseClipboard();
}

}  // namespace SendTo
