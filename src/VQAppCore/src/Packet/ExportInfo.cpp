// The export command table and the per-format rules of the export options.
#include "VQAppCore/ExportInfo.h"

#include "Engine/Options.h"
#include "PObj/Messages.h"
#include "PObj/Ptr.h"
#include "VQAppCore/ProgramVersion.h"

using namespace Engine;

namespace {

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_SH_RTF_DESCRIPTION = registeredMessage(L"MSG_SH_RTF_DESCRIPTION", L"Rich Text Format (*.rtf)");
const PObj::CMessage MSG_SH_DOC_DESCRIPTION =
    registeredMessage(L"MSG_SH_DOC_DESCRIPTION", L"Microsoft Word 97-2003 Document (*.doc)");
const PObj::CMessage MSG_SH_DOCX_DESCRIPTION =
    registeredMessage(L"MSG_SH_DOCX_DESCRIPTION", L"Microsoft Word Document (*.docx)");
const PObj::CMessage MSG_SH_XLS_DESCRIPTION =
    registeredMessage(L"MSG_SH_XLS_DESCRIPTION", L"Microsoft Excel 97-2003 Workbook (*.xls)");
const PObj::CMessage MSG_SH_XLSX_DESCRIPTION =
    registeredMessage(L"MSG_SH_XLSX_DESCRIPTION", L"Microsoft Excel Workbook (*.xlsx)");
const PObj::CMessage MSG_SH_PDF_DESCRIPTION = registeredMessage(L"MSG_SH_PDF_DESCRIPTION", L"PDF Document (*.pdf)");
const PObj::CMessage MSG_SH_TXT_DESCRIPTION = registeredMessage(L"MSG_SH_TXT_DESCRIPTION", L"Text (*.txt)");
const PObj::CMessage MSG_SH_CSV_DESCRIPTION = registeredMessage(L"MSG_SH_CSV_DESCRIPTION", L"CSV Document (*.csv)");
const PObj::CMessage MSG_SH_HTML_DESCRIPTION = registeredMessage(L"MSG_SH_HTML_DESCRIPTION", L"HTML Document (*.htm)");
const PObj::CMessage MSG_SH_PPTX_DESCRIPTION =
    registeredMessage(L"MSG_SH_PPTX_DESCRIPTION", L"Microsoft PowerPoint Presentation (*.pptx)");
const PObj::CMessage MSG_SH_PDFA_DESCRIPTION = registeredMessage(L"MSG_SH_PDFA_DESCRIPTION", L"PDF/A Document (*.pdf)");
const PObj::CMessage MSG_SH_ODT_DESCRIPTION = registeredMessage(L"MSG_SH_ODT_DESCRIPTION", L"OpenDocument Text (*.odt)");
const PObj::CMessage MSG_SH_FB2_DESCRIPTION = registeredMessage(L"MSG_SH_FB2_DESCRIPTION", L"FictionBook (*.fb2)");
const PObj::CMessage MSG_SH_EPUB_DESCRIPTION =
    registeredMessage(L"MSG_SH_EPUB_DESCRIPTION", L"Electronic Publication (*.epub)");
const PObj::CMessage MSG_SH_DJVU_DESCRIPTION = registeredMessage(L"MSG_SH_DJVU_DESCRIPTION", L"DjVu Document (*.djvu)");

// Page-mode labels, for the export dialogs.
const PObj::CMessage MSG_SH_SAVE_MODE_FORMATTED_TEXT =
    registeredMessage(L"MSG_SH_SAVE_MODE_FORMATTED_TEXT", L"Formatted Text");
const PObj::CMessage MSG_SH_SAVE_MODE_PLAIN_TEXT = registeredMessage(L"MSG_SH_SAVE_MODE_PLAIN_TEXT", L"Plain Text");
const PObj::CMessage MSG_SH_SAVE_MODE_EXACT_COPY = registeredMessage(L"MSG_SH_SAVE_MODE_EXACT_COPY", L"Exact Copy");
const PObj::CMessage MSG_SH_SAVE_MODE_EDITABLE_COPY =
    registeredMessage(L"MSG_SH_SAVE_MODE_EDITABLE_COPY", L"Editable Copy");
const PObj::CMessage MSG_SH_SAVE_MODE_FLEXIBLE_LAYOUT =
    registeredMessage(L"MSG_SH_SAVE_MODE_FLEXIBLE_LAYOUT", L"Flexible Layout");

const PObj::CMessage MSG_SH_SENDTO_MSWORD = registeredMessage(L"MSG_SH_SENDTO_MSWORD", L"Microsoft Word");
const PObj::CMessage MSG_SH_SENDTO_MSEXCEL = registeredMessage(L"MSG_SH_SENDTO_MSEXCEL", L"Microsoft Excel");
const PObj::CMessage MSG_SH_SENDTO_POWERPOINT = registeredMessage(L"MSG_SH_SENDTO_POWERPOINT", L"Microsoft PowerPoint");
const PObj::CMessage MSG_SH_SENDTO_WORDPERFECT = registeredMessage(L"MSG_SH_SENDTO_WORDPERFECT", L"WordPerfect");
const PObj::CMessage MSG_SH_SENDTO_WORDPRO = registeredMessage(L"MSG_SH_SENDTO_WORDPRO", L"Lotus Word Pro");
const PObj::CMessage MSG_SH_SENDTO_OPENOFFICE = registeredMessage(L"MSG_SH_SENDTO_OPENOFFICE", L"OpenOffice.org Writer");
const PObj::CMessage MSG_SH_SENDTO_WEBBROWSER = registeredMessage(L"MSG_SH_SENDTO_WEBBROWSER", L"Web Browser");
const PObj::CMessage MSG_SH_SENDTO_CLIPBOARD = registeredMessage(L"MSG_SH_SENDTO_CLIPBOARD", L"Copy to Clipboard");
const PObj::CMessage MSG_SH_SENDTO_ACROBAT = registeredMessage(L"MSG_SH_SENDTO_ACROBAT", L"Adobe Reader/Acrobat");

// Scans over all operations visit them in this order.
const int VisitingOrder[] = {ExportInfo::EO_SendToKindle, ExportInfo::EO_SaveAs, ExportInfo::EO_SendToWholeDocument,
                             ExportInfo::EO_Mail, ExportInfo::EO_SendToSelectedPages, ExportInfo::EO_Save};
constexpr int OperationsCount = 6;

struct CCommandTable {
    PObj::CArray<ExportInfo::CExportItem> rows[OperationsCount];
};

CCommandTable& commandTable()
{
    static CCommandTable table;
    return table;
}

PObj::CArray<ExportInfo::CExportItem>* findOperation(int operation)
{
    for (int i = 0; i < OperationsCount; i++)
        if (VisitingOrder[i] == operation)
            return &commandTable().rows[i];
    return nullptr;
}

ExportInfo::CExportFormatsSet& formatGroup(int mode)
{
    static ExportInfo::CExportFormatsSet groups[5];
    return groups[mode];
}

void addRow(int operation, int command, const PObj::CMessage& label, TBatchExportFormat format)
{
    ExportInfo::CExportItem item;
    item.Command = command;
    item.Text = label.Text();
    item.Format = format;
    findOperation(operation)->Add(item);
}

struct CSendToRow {
    int Command;  // whole document; selected pages is 20 more
    TBatchExportFormat Format;
    TSendToDestination Destination;
    const PObj::CMessage* Label;
};

const CSendToRow SendToRows[] = {
    {40521, BEF_DOC, STD_MSWord, &MSG_SH_SENDTO_MSWORD},
    {40521, BEF_DOCX, STD_MSWord, &MSG_SH_SENDTO_MSWORD},
    {40523, BEF_XLS, STD_MSExcel, &MSG_SH_SENDTO_MSEXCEL},
    {40523, BEF_XLSX, STD_MSExcel, &MSG_SH_SENDTO_MSEXCEL},
    {40524, BEF_PPTX, STD_PowerPoint, &MSG_SH_SENDTO_POWERPOINT},
    {40525, BEF_DOC, STD_WordPerfect, &MSG_SH_SENDTO_WORDPERFECT},
    {40526, BEF_DOC, STD_WordPro, &MSG_SH_SENDTO_WORDPRO},
    {40527, BEF_ODT, STD_OpenOffice, &MSG_SH_SENDTO_OPENOFFICE},
    {40528, BEF_HTML, STD_WebBrowser, &MSG_SH_SENDTO_WEBBROWSER},
    {40529, BEF_DOC, STD_Clipboard, &MSG_SH_SENDTO_CLIPBOARD},
    {40530, BEF_PDF, STD_Acrobat, &MSG_SH_SENDTO_ACROBAT},
};

struct CFormatRow {
    int Command;
    TBatchExportFormat Format;
};

const PObj::CMessage& description(TBatchExportFormat format)
{
    switch (format) {
    case BEF_RTF: return MSG_SH_RTF_DESCRIPTION;
    case BEF_DOC: return MSG_SH_DOC_DESCRIPTION;
    case BEF_DOCX: return MSG_SH_DOCX_DESCRIPTION;
    case BEF_XLS: return MSG_SH_XLS_DESCRIPTION;
    case BEF_XLSX: return MSG_SH_XLSX_DESCRIPTION;
    case BEF_PDF: return MSG_SH_PDF_DESCRIPTION;
    case BEF_TXT: return MSG_SH_TXT_DESCRIPTION;
    case BEF_CSV: return MSG_SH_CSV_DESCRIPTION;
    case BEF_HTML: return MSG_SH_HTML_DESCRIPTION;
    case BEF_PPTX: return MSG_SH_PPTX_DESCRIPTION;
    case BEF_PDFA: return MSG_SH_PDFA_DESCRIPTION;
    case BEF_ODT: return MSG_SH_ODT_DESCRIPTION;
    case BEF_FB2: return MSG_SH_FB2_DESCRIPTION;
    case BEF_EPUB: return MSG_SH_EPUB_DESCRIPTION;
    case BEF_DjVu: return MSG_SH_DJVU_DESCRIPTION;
    default: POBJ_INTERNAL_ERROR(); return MSG_SH_DOC_DESCRIPTION;
    }
}

const CFormatRow SaveAsRows[] = {
    {40610, BEF_DOC}, {40619, BEF_DOCX}, {40626, BEF_RTF}, {40611, BEF_XLS}, {40620, BEF_XLSX},
    {40618, BEF_PPTX}, {40612, BEF_PDF}, {40621, BEF_PDFA}, {40613, BEF_HTML}, {40614, BEF_TXT},
    {40615, BEF_CSV}, {40622, BEF_ODT}, {40623, BEF_FB2}, {40624, BEF_EPUB}, {40625, BEF_DjVu},
};
const CFormatRow SaveRows[] = {
    {40561, BEF_DOC}, {40562, BEF_RTF}, {40564, BEF_DOCX}, {40565, BEF_PDF}, {40566, BEF_HTML},
    {40567, BEF_TXT}, {40568, BEF_XLS}, {40569, BEF_XLSX}, {40574, BEF_PPTX}, {40572, BEF_CSV},
    {40575, BEF_PDFA}, {40576, BEF_ODT}, {40578, BEF_FB2}, {40579, BEF_EPUB}, {40580, BEF_DjVu},
};
const CFormatRow MailRows[] = {
    {40590, BEF_DOC}, {40591, BEF_RTF}, {40593, BEF_DOCX}, {40594, BEF_PDF}, {40595, BEF_TXT},
    {40596, BEF_XLS}, {40597, BEF_XLSX}, {40599, BEF_CSV}, {40601, BEF_PDFA}, {40602, BEF_ODT},
    {40603, BEF_FB2}, {40604, BEF_EPUB}, {40605, BEF_DjVu},
};
constexpr int KindleCommand = 40718;

const PObjExt::CEnumConversionPair<TExportPageMode, TRTFExportPageFormat> RtfPairs[] = {
    {EPM_ExactCopy, RPF_Exact}, {EPM_EditableCopy, RPF_Editable}, {EPM_Formatted, RPF_Formatted}, {EPM_Plain, RPF_Plain}};
const PObjExt::CEnumConversionPair<TExportPageMode, THTMLExportPageFormat> HtmlPairs[] = {
    {EPM_Flexible, HPF_Flexible}, {EPM_Formatted, HPF_Formatted}, {EPM_Plain, HPF_Plain}};
const PObjExt::CEnumConversionPair<TExportPageMode, TBatchFontFormattingMode> EbookPairs[] = {
    {EPM_Formatted, BFFM_Formatted}, {EPM_Plain, BFFM_Plain}};
const PObjExt::CEnumConversionPair<TExportPageMode, bool> TextPairs[] = {{EPM_Formatted, true}, {EPM_Plain, false}};
const PObjExt::CEnumConversionPair<TBatchExportFormat, TExportPageMode> SimpleFormatPairs[] = {
    {BEF_XLS, EPM_Formatted}, {BEF_XLSX, EPM_Formatted}, {BEF_PDF, EPM_ExactCopy}, {BEF_PDFA, EPM_ExactCopy},
    {BEF_CSV, EPM_Plain},     {BEF_PPT, EPM_ExactCopy},  {BEF_PPTX, EPM_ExactCopy}, {BEF_DjVu, EPM_ExactCopy}};
const PObjExt::CEnumConversionPair<int, TSendToDestination> SendToPairs[] = {
    {40541, STD_MSWord},    {40543, STD_MSExcel},      {40544, STD_PowerPoint}, {40546, STD_WordPro},
    {40545, STD_WordPerfect}, {40547, STD_OpenOffice}, {40548, STD_WebBrowser}, {40549, STD_Clipboard},
    {40550, STD_Acrobat},   {40521, STD_MSWord},       {40523, STD_MSExcel},    {40524, STD_PowerPoint},
    {40526, STD_WordPro},   {40525, STD_WordPerfect},  {40527, STD_OpenOffice}, {40528, STD_WebBrowser},
    {40529, STD_Clipboard}, {40530, STD_Acrobat}};

template <typename A, typename B, int N>
PObjExt::CEnumConvertor<A, B> convertor(const PObjExt::CEnumConversionPair<A, B> (&pairs)[N])
{
    return PObjExt::CEnumConvertor<A, B>(pairs, N);
}

const PObjExt::CEnumConvertor<TExportPageMode, TRTFExportPageFormat> rtfExportModeConvertor = convertor(RtfPairs);
const PObjExt::CEnumConvertor<TExportPageMode, THTMLExportPageFormat> htmlExportModeConvertor = convertor(HtmlPairs);
const PObjExt::CEnumConvertor<TExportPageMode, TBatchFontFormattingMode> ebookExportModeConvertor =
    convertor(EbookPairs);
const PObjExt::CEnumConvertor<TExportPageMode, bool> textExportModeConvertor = convertor(TextPairs);
const PObjExt::CEnumConvertor<TBatchExportFormat, TExportPageMode> simpleFormatExportModeConvertor =
    convertor(SimpleFormatPairs);
const PObjExt::CEnumConvertor<int, TSendToDestination> simpleCommandSendtoDestinationConvertor =
    convertor(SendToPairs);

bool isRtfFamily(TBatchExportFormat f) { return f == BEF_RTF || f == BEF_DOC || f == BEF_DOCX || f == BEF_ODT; }
bool isHtmlPair(TBatchExportFormat f) { return f == BEF_HTML || f == BEF_HTMLUnicode; }
bool isEbookPair(TBatchExportFormat f) { return f == BEF_FB2 || f == BEF_EPUB; }
bool isPpt(TBatchExportFormat f) { return f == BEF_PPT || f == BEF_PPTX; }

template <typename T>
T* part(T* options)
{
    if (!options)
        POBJ_INTERNAL_ERROR();
    return options;
}

const ExportInfo::CExportItem* findRow(int command)
{
    for (int i = 0; i < OperationsCount; i++) {
        const PObj::CArray<ExportInfo::CExportItem>& rows = commandTable().rows[i];
        for (int j = 0; j < rows.Size(); j++)
            if (rows[j].Command == command)
                return &rows[j];
    }
    return nullptr;
}

}  // namespace

namespace ExportInfo {

void Initialize()
{
    for (int i = 0; i < OperationsCount; i++)
        commandTable().rows[i].DeleteAll();
    for (const CSendToRow& row : SendToRows) {
        addRow(EO_SendToWholeDocument, row.Command, *row.Label, row.Format);
        addRow(EO_SendToSelectedPages, row.Command + 20, *row.Label, row.Format);
    }
    for (const CFormatRow& row : SaveAsRows)
        addRow(EO_SaveAs, row.Command, description(row.Format), row.Format);
    for (const CFormatRow& row : SaveRows)
        addRow(EO_Save, row.Command, description(row.Format), row.Format);
    for (const CFormatRow& row : MailRows)
        addRow(EO_Mail, row.Command, description(row.Format), row.Format);
    addRow(EO_SendToKindle, KindleCommand, MSG_SH_DOC_DESCRIPTION, BEF_DOC);

    for (int mode = 0; mode < 5; mode++)
        formatGroup(mode).Clean();
    for (int f = 0; f <= BEF_XPS; f++) {
        TBatchExportFormat format = static_cast<TBatchExportFormat>(f);
        if (!IsExportFormatSupported(format))
            continue;
        PObj::CArray<TExportPageMode> modes;
        GetExportPageModes(format, modes);
        for (int i = 0; i < modes.Size(); i++)
            formatGroup(modes[i]).Set(f);
    }
}

bool IsExportCommand(int command)
{
    return findRow(command) != nullptr;
}

bool IsValidUiExportCommand(int /*command*/)
{
    return true;
}

int GetCommand(TBatchExportFormat format)
{
    for (int i = 0; i < OperationsCount; i++) {
        const PObj::CArray<CExportItem>& rows = commandTable().rows[i];
        for (int j = 0; j < rows.Size(); j++)
            if (rows[j].Format == format)
                return rows[j].Command;
    }
    POBJ_INTERNAL_ERROR();
    return -1;
}

TBatchExportFormat GetFormat(int command)
{
    const CExportItem* row = findRow(command);
    if (!row) {
        POBJ_INTERNAL_ERROR();
        return BEF_CSVUtf8;
    }
    return row->Format;
}

int GetOperation(int command)
{
    for (int i = 0; i < OperationsCount; i++) {
        const PObj::CArray<CExportItem>& rows = commandTable().rows[i];
        for (int j = 0; j < rows.Size(); j++)
            if (rows[j].Command == command)
                return VisitingOrder[i];
    }
    POBJ_INTERNAL_ERROR();
    return -1;
}

int GetBestCommand(int operation, TBatchExportFormat format)
{
    const PObj::CArray<CExportItem>* rows = findOperation(operation);
    if (!rows) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    int fallback = -1;
    for (int i = 0; i < rows->Size(); i++) {
        const CExportItem& row = (*rows)[i];
        if (ProgramVersion::IsCommandProhibited(row.Command))
            continue;
        if (fallback == -1)
            fallback = row.Command;
        if (row.Format == format)
            return row.Command;
    }
    return fallback;
}

void GetAllOperations(PObj::CArray<int>& operations)
{
    operations.DeleteAll();
    for (int i = 0; i < OperationsCount; i++)
        if (!commandTable().rows[i].IsEmpty())
            operations.Add(VisitingOrder[i]);
}

void GetCommandsInfo(int operation, PObj::CArray<CExportItem>& items)
{
    const PObj::CArray<CExportItem>* rows = findOperation(operation);
    if (!rows) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    for (int i = 0; i < rows->Size(); i++)
        if (i == 0 || (*rows)[i].Command != (*rows)[i - 1].Command)
            items.Add((*rows)[i]);
}

void SetExportFormatOptions(TBatchExportFormat format, TExportPageMode mode, IExportOptions* options)
{
    if (isRtfFamily(format)) {
        part(options->RTFExportOptions())->SetPageFormat(rtfExportModeConvertor.Convert(mode));
    } else if (isHtmlPair(format)) {
        THTMLExportPageFormat pageFormat = htmlExportModeConvertor.Convert(mode);
        IHTMLExportOptions* html = part(options->HTMLExportOptions());
        html->SetPageFormat(pageFormat);
        if (pageFormat == HPF_Plain)
            html->SetAttribute(0x8, false);
    } else if (isEbookPair(format)) {
        part(options->EbookExportOptions())->SetFontFormattingMode(ebookExportModeConvertor.Convert(mode));
    } else if (format == BEF_TXT) {
        part(options->TextExportOptions())->SetAttribute(0x20, textExportModeConvertor.Convert(mode));
    } else if (simpleFormatExportModeConvertor.Convert(format) != mode) {
        POBJ_INTERNAL_ERROR();
    }
}

void GetExportPageModes(TBatchExportFormat format, PObj::CArray<TExportPageMode>& modes)
{
    if (isRtfFamily(format)) {
        for (const auto& pair : RtfPairs)
            modes.Add(pair.a);
    } else if (isHtmlPair(format)) {
        for (const auto& pair : HtmlPairs)
            modes.Add(pair.a);
    } else if (isEbookPair(format)) {
        for (const auto& pair : EbookPairs)
            modes.Add(pair.a);
    } else if (format == BEF_TXT) {
        for (const auto& pair : TextPairs)
            modes.Add(pair.a);
    } else {
        modes.Add(simpleFormatExportModeConvertor.Convert(format));
    }
}

const CExportFormatsSet& GetPageModeExportFormats(TExportPageMode mode)
{
    if (mode < 0 || mode > 4) {
        POBJ_INTERNAL_ERROR();
        return formatGroup(0);
    }
    return formatGroup(mode);
}

TExportPageMode GetCurrentExportPageMode(TBatchExportFormat format, const IExportOptions* options)
{
    if (isRtfFamily(format))
        return rtfExportModeConvertor.ReverseConvert(
            static_cast<TRTFExportPageFormat>(part(options->RTFExportOptions())->GetPageFormat()));
    if (isHtmlPair(format))
        return htmlExportModeConvertor.ReverseConvert(
            static_cast<THTMLExportPageFormat>(part(options->HTMLExportOptions())->GetPageFormat()));
    if (isEbookPair(format))
        return ebookExportModeConvertor.ReverseConvert(
            static_cast<TBatchFontFormattingMode>(part(options->EbookExportOptions())->GetFontFormattingMode()));
    if (format == BEF_TXT)
        return textExportModeConvertor.ReverseConvert(part(options->TextExportOptions())->HasAttribute(0x20));
    return simpleFormatExportModeConvertor.Convert(format);
}

bool IsKeepPicturesOption(TBatchExportFormat format)
{
    if (isRtfFamily(format) || isHtmlPair(format) || isPpt(format) || isEbookPair(format))
        return true;
    switch (format) {
    case BEF_PDF:
    case BEF_PDFA:
    case BEF_DjVu:
        return true;
    case BEF_XLS:
    case BEF_XLSX:
    case BEF_TXT:
    case BEF_CSV:
    case BEF_XML:
        return false;
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

bool IsKeepPicturesFrozen(TBatchExportFormat format, const IExportOptions* options)
{
    switch (format) {
    case BEF_PDF:
        return part(options->PDFExportOptions())->GetMode() != PEM_TextAndPictures;
    case BEF_PDFA:
        return part(options->PDFAExportOptions())->GetMode() != PEM_TextAndPictures;
    case BEF_DjVu:
        return true;
    default:
        return false;
    }
}

bool GetKeepPictures(TBatchExportFormat format, const IExportOptions* options)
{
    if (isRtfFamily(format))
        return part(options->RTFExportOptions())->HasAttribute(0x100000);
    if (isHtmlPair(format))
        return part(options->HTMLExportOptions())->HasAttribute(0x80);
    if (isPpt(format))
        return part(options->PPTExportOptions())->HasAttribute(0x20);
    if (isEbookPair(format))
        return part(options->EbookExportOptions())->HasAttribute(0x2);
    switch (format) {
    case BEF_PDF: {
        IPDFExportOptions* pdf = part(options->PDFExportOptions());
        return pdf->HasAttribute(0x800) || pdf->GetMode() != PEM_TextAndPictures;
    }
    case BEF_PDFA: {
        IPDFAExportOptions* pdfa = part(options->PDFAExportOptions());
        return pdfa->HasAttribute(0x800) || pdfa->GetMode() != PEM_TextAndPictures;
    }
    case BEF_DjVu:
        return true;
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

void SetKeepPictures(TBatchExportFormat format, IExportOptions* options, bool keep)
{
    if (isRtfFamily(format))
        part(options->RTFExportOptions())->SetAttribute(0x100000, keep);
    else if (isHtmlPair(format))
        part(options->HTMLExportOptions())->SetAttribute(0x80, keep);
    else if (isPpt(format))
        part(options->PPTExportOptions())->SetAttribute(0x20, keep);
    else if (isEbookPair(format))
        part(options->EbookExportOptions())->SetAttribute(0x2, keep);
    else if (format == BEF_PDF)
        part(options->PDFExportOptions())->SetAttribute(0x800, keep);
    else if (format == BEF_PDFA)
        part(options->PDFAExportOptions())->SetAttribute(0x800, keep);
    else if (format != BEF_DjVu)
        POBJ_INTERNAL_ERROR();
}

bool IsKeepRunningTitlesOption(TBatchExportFormat format, const IExportOptions* options)
{
    switch (format) {
    case BEF_RTF: case BEF_DOC: case BEF_DOCX: case BEF_PDF: case BEF_TXT: case BEF_TXTUnicode:
    case BEF_TXTUtf8: case BEF_HTML: case BEF_HTMLUnicode: case BEF_PPT: case BEF_PPTX: case BEF_PDFA:
    case BEF_ODT: case BEF_DjVu:
        return true;
    case BEF_XLS:
    case BEF_XLSX:
        return !part(options->XLExportOptions())->HasAttribute(0x2);
    case BEF_CSV: case BEF_CSVUnicode: case BEF_CSVUtf8: case BEF_XML: case BEF_FB2: case BEF_EPUB:
        return false;
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

namespace {

// The options part and bit of the running-titles switch; null for DjVu (always kept) and for the
// formats without the switch (an internal error).
IBinaryAttributes* runningTitlesBit(TBatchExportFormat format, const IExportOptions* options, uint32_t& bit)
{
    if (isRtfFamily(format)) {
        bit = 0x20000;
        return part(options->RTFExportOptions());
    }
    if (isHtmlPair(format)) {
        bit = 0x40;
        return part(options->HTMLExportOptions());
    }
    if (isPpt(format)) {
        bit = 0x10;
        return part(options->PPTExportOptions());
    }
    switch (format) {
    case BEF_XLS:
    case BEF_XLSX:
        bit = 0x4;
        return part(options->XLExportOptions());
    case BEF_PDF:
        bit = 0x200;
        return part(options->PDFExportOptions());
    case BEF_PDFA:
        bit = 0x200;
        return part(options->PDFAExportOptions());
    case BEF_TXT:
    case BEF_TXTUnicode:
    case BEF_TXTUtf8:
        bit = 0x10;
        return part(options->TextExportOptions());
    case BEF_DjVu:
        return nullptr;
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

}  // namespace

bool GetKeepRunningTitles(TBatchExportFormat format, const IExportOptions* options)
{
    uint32_t bit = 0;
    IBinaryAttributes* attributes = runningTitlesBit(format, options, bit);
    return attributes ? attributes->HasAttribute(bit) : format == BEF_DjVu;
}

void SetKeepRunningTitles(TBatchExportFormat format, IExportOptions* options, bool keep)
{
    uint32_t bit = 0;
    IBinaryAttributes* attributes = runningTitlesBit(format, options, bit);
    if (attributes)
        attributes->SetAttribute(bit, keep);
}

bool IsSendDestination(int command)
{
    return simpleCommandSendtoDestinationConvertor.CanConvert(command);
}

TSendToDestination GetSendDestination(int command)
{
    return simpleCommandSendtoDestinationConvertor.Convert(command);
}

int GetSendDestinationCommand(TSendToDestination destination)
{
    return simpleCommandSendtoDestinationConvertor.ReverseConvert(destination);
}

TBatchExportFormat GetExportFormat(TSendToDestination destination)
{
    return GetFormat(GetSendDestinationCommand(destination));
}

bool IsExportFormatSupported(TBatchExportFormat format)
{
    switch (format) {
    case BEF_RTF: case BEF_DOC: case BEF_DOCX: case BEF_XLS: case BEF_XLSX: case BEF_PDF: case BEF_TXT:
    case BEF_CSV: case BEF_HTML: case BEF_PPTX: case BEF_PDFA: case BEF_ODT: case BEF_FB2: case BEF_EPUB:
    case BEF_DjVu:
        return ProgramVersion::GetSupportedExportFormats().Has(format);
    default:
        if (format < 0 || format > BEF_XPS)
            POBJ_INTERNAL_ERROR();
        return false;
    }
}

int GetFormatsPage(TBatchExportFormat format)
{
    if (isRtfFamily(format))
        return 1;
    switch (format) {
    case BEF_XLS: case BEF_XLSX: return 32;
    case BEF_PDF: return 2;
    case BEF_PDFA: return 256;
    case BEF_TXT: return 8;
    case BEF_CSV: return 16;
    case BEF_HTML: return 4;
    case BEF_PPTX: return 64;
    case BEF_FB2: case BEF_EPUB: return 512;
    case BEF_DjVu: return 1024;
    default:
        POBJ_INTERNAL_ERROR();
        return 0;
    }
}

}  // namespace ExportInfo
