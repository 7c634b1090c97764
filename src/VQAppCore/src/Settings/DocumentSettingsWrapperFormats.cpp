// The settings wrapper for the export formats other than PDF: word processors, spreadsheets,
// presentations, e-books, plain text, HTML and CSV, pushed into the engine's options and read
// back.
#include <deque>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSString.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "SettingsWrapperTools.h"
#include "VQSharedLib/SharedNames.h"

using PObj::CUnicodeString;
using SettingsWrapperTools::CleanAttributes;

namespace {

constexpr uint32_t Bit(int n)
{
    return 1u << n;
}

CUnicodeString key(const wchar_t* format, const wchar_t* name)
{
    return CUnicodeString(L"export") + format + name;
}

IExportOptions* exportOptions(IBatchOptions* options)
{
    if (!options)
        POBJ_INTERNAL_ERROR();
    return options->ExportOptions();
}

bool isOneOf(const CUnicodeString& word, const wchar_t* const* list)
{
    for (; *list; list++)
        if (word == *list)
            return true;
    return false;
}

const wchar_t* const Titles[] = {L"dr", L"miss", L"mr", L"mrs", L"ms", L"judge", nullptr};
const wchar_t* const Particles[] = {L"ben", L"bin", L"da",  L"dal", L"de",  L"del", L"der", L"e", L"la",
                                    L"le",  L"san", L"st",  L"ste", L"van", L"vel", L"von", nullptr};
const wchar_t* const Suffixes[] = {L"esq", L"esquire", L"jr", L"sr", L"2", L"ii", L"iii", L"iv", nullptr};

// The words of one author written with blanks: titles go, a name particle joins the word after it
// ("van Gogh"), a suffix the word before it ("King jr").
std::deque<CUnicodeString> authorWords(const CUnicodeString& author)
{
    PObj::CArray<CUnicodeString> words;
    SettingsWrapperTools::SplitList(author, L' ', words);
    std::deque<CUnicodeString> kept;
    CUnicodeString pendingSuffix;
    for (int i = words.Size() - 1; i >= 0; i--) {
        CUnicodeString word = words[i];
        if (isOneOf(word, Titles))
            continue;
        if (isOneOf(word, Suffixes)) {
            pendingSuffix = pendingSuffix.IsEmpty() ? word : word + L" " + pendingSuffix;
            continue;
        }
        if (isOneOf(word, Particles)) {
            if (!kept.empty())
                kept.front() = word + L" " + kept.front();
            continue;
        }
        if (!pendingSuffix.IsEmpty()) {
            word += L" " + pendingSuffix;
            pendingSuffix.Empty();
        }
        kept.push_front(word);
    }
    return kept;
}

}  // namespace

void VQDocumentSettingsWrapper::stringToEbookAuthorInfo(const CUnicodeString& text,
                                                        PObj::CArray<Engine::CEbookAuthorInfo>& authors)
{
    authors.DeleteAll();
    PObj::CArray<CUnicodeString> entries;
    SettingsWrapperTools::SplitList(text, L';', entries);
    for (int a = 0; a < entries.Size(); a++) {
        std::deque<CUnicodeString> words;
        PObj::CArray<CUnicodeString> pieces;
        SettingsWrapperTools::SplitList(entries[a], L',', pieces);
        if (pieces.Size() > 1) {
            for (int i = 0; i < pieces.Size(); i++)
                words.push_back(pieces[i]);
        } else {
            words = authorWords(entries[a]);
        }
        // An author of titles, particles or suffixes alone gives no record.
        if (words.empty())
            continue;
        Engine::CEbookAuthorInfo info;
        if (words.size() == 1) {
            info.SingleName = words.front();
        } else {
            info.FirstName = words.front();
            info.LastName = words.back();
            // Every word between the first and the last is part of the middle name.
            for (size_t i = 1; i + 1 < words.size(); i++)
                info.MiddleName += (info.MiddleName.IsEmpty() ? CUnicodeString() : CUnicodeString(L" ")) + words[i];
        }
        authors.Add(info);
    }
}

CUnicodeString VQDocumentSettingsWrapper::ebookAuthorInfoToString(const PObj::CArray<Engine::CEbookAuthorInfo>& authors)
{
    CUnicodeString text;
    for (int a = 0; a < authors.Size(); a++) {
        const Engine::CEbookAuthorInfo& info = authors[a];
        CUnicodeString one;
        for (const CUnicodeString& part :
             {info.FirstName.IsEmpty() ? info.SingleName : info.FirstName, info.MiddleName, info.LastName}) {
            if (part.IsEmpty())
                continue;
            if (!one.IsEmpty())
                one += L" ";
            one += part;
        }
        if (a > 0)
            text += L";";
        text += one;
    }
    return text;
}

void VQDocumentSettingsWrapper::wordProcessorToBatchOptions(const wchar_t* format, IBatchOptions* options)
{
    IRTFExportOptions* rtf = exportOptions(options)->RTFExportOptions();
    CleanAttributes(rtf);
    rtf->SetPageFormat(GetIntValue(key(format, L"Layout")));
    rtf->SetAttribute(Bit(17), GetBoolValue(key(format, L"KeepPageNumbersHeadersAndFooters")));
    const bool lineBreaks = GetBoolValue(key(format, L"KeepLineBreaksAndHyphens"));
    rtf->SetAttribute(Bit(0), lineBreaks);
    rtf->SetAttribute(Bit(22), lineBreaks);
    rtf->SetAttribute(Bit(1), GetBoolValue(key(format, L"KeepPageBreaks")));
    rtf->SetAttribute(Bit(20), GetBoolValue(key(format, L"KeepPictures")));
    rtf->SetPictureOptions(exportFormatPicture(GetIntValue(key(format, L"ImageQuality"))));
    PObj::CSize size;
    PObj::CRect margins;
    if (getSizeAndMargins(size, margins, key(format, L"PaperSize"), key(format, L"PaperMargins"))) {
        rtf->SetAttribute(Bit(18), false);
        rtf->SetPaperSize(size);
        rtf->SetMargins(margins);
    } else {
        rtf->SetAttribute(Bit(18), true);
        rtf->SetPaperSize(PObj::CSize(0, 0));
        rtf->SetMargins(AutoMarginsInTwips);
    }
    rtf->SetAttribute(Bit(10), GetBoolValue(key(format, L"IncreasePaperSizeFitToContent")));
    rtf->SetAttribute(Bit(7), GetBoolValue(key(format, L"KeepTextAndBackgroundColor")));
    rtf->SetAttribute(Bit(6), GetBoolValue(key(format, L"HighlightUncertainCharacter")));
    rtf->SetAttribute(Bit(21), GetBoolValue(key(format, L"KeepLineNumbers")));
}

void VQDocumentSettingsWrapper::wordProcessorFromBatchOptions(const wchar_t* format, IBatchOptions* options)
{
    IRTFExportOptions* rtf = exportOptions(options)->RTFExportOptions();
    SetIntValue(key(format, L"Layout"), rtf->GetPageFormat());
    SetBoolValue(key(format, L"KeepPageNumbersHeadersAndFooters"), rtf->HasAttribute(Bit(17)));
    SetBoolValue(key(format, L"KeepLineBreaksAndHyphens"), rtf->HasAttribute(Bit(0)));
    SetBoolValue(key(format, L"KeepLineBreaksAndHyphens"), rtf->HasAttribute(Bit(22)));
    SetBoolValue(key(format, L"KeepPageBreaks"), rtf->HasAttribute(Bit(1)));
    SetBoolValue(key(format, L"KeepPictures"), rtf->HasAttribute(Bit(20)));
    SetIntValue(key(format, L"ImageQuality"), exportFormatPicture(rtf->GetPictureOptions()));
    setSizeAndMargins(rtf->HasAttribute(Bit(18)), rtf->GetPaperSize(), rtf->GetMargins(), key(format, L"PaperSize"),
                      key(format, L"PaperMargins"));
    SetBoolValue(key(format, L"IncreasePaperSizeFitToContent"), rtf->HasAttribute(Bit(10)));
    SetBoolValue(key(format, L"KeepTextAndBackgroundColor"), rtf->HasAttribute(Bit(7)));
    SetBoolValue(key(format, L"HighlightUncertainCharacter"), rtf->HasAttribute(Bit(6)));
    SetBoolValue(key(format, L"KeepLineNumbers"), rtf->HasAttribute(Bit(21)));
}

void VQDocumentSettingsWrapper::ExportRtfOptionsSetToBatchOptions(IBatchOptions* options)
{
    wordProcessorToBatchOptions(L"Rtf", options);
}

void VQDocumentSettingsWrapper::ExportDocXOptionsSetToBatchOptions(IBatchOptions* options)
{
    wordProcessorToBatchOptions(L"DocX", options);
}

void VQDocumentSettingsWrapper::ExportOdtOptionsSetToBatchOptions(IBatchOptions* options)
{
    wordProcessorToBatchOptions(L"Odt", options);
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToRtfOptions(IBatchOptions* options)
{
    wordProcessorFromBatchOptions(L"Rtf", options);
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToDocXOptions(IBatchOptions* options)
{
    wordProcessorFromBatchOptions(L"DocX", options);
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToOdtOptions(IBatchOptions* options)
{
    wordProcessorFromBatchOptions(L"Odt", options);
}

void VQDocumentSettingsWrapper::ExportXlsXOptionsSetToBatchOptions(IBatchOptions* options)
{
    IXLExportOptions* xl = exportOptions(options)->XLExportOptions();
    CleanAttributes(xl);
    xl->SetAttribute(Bit(2), GetBoolValue(ExportXlsXKeepPageNumbersHeadersAndFooters));
    xl->SetAttribute(Bit(0), GetBoolValue(ExportXlsXConvertNumericalValuesToNumbers));
    xl->SetAttribute(Bit(1), GetBoolValue(ExportXlsXIgnoreTextOutsideTables));
    xl->SetAttribute(Bit(3), GetBoolValue(ExportXlsXKeepPictures));
    xl->SetPictureOptions(exportFormatPicture(GetIntValue(ExportXlsXImageQuality)));
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToXlsXOptions(IBatchOptions* options)
{
    IXLExportOptions* xl = exportOptions(options)->XLExportOptions();
    SetBoolValue(ExportXlsXKeepPageNumbersHeadersAndFooters, xl->HasAttribute(Bit(2)));
    SetBoolValue(ExportXlsXConvertNumericalValuesToNumbers, xl->HasAttribute(Bit(0)));
    SetBoolValue(ExportXlsXIgnoreTextOutsideTables, xl->HasAttribute(Bit(1)));
    SetBoolValue(ExportXlsXKeepPictures, xl->HasAttribute(Bit(3)));
    SetIntValue(ExportXlsXImageQuality, exportFormatPicture(xl->GetPictureOptions()));
}

void VQDocumentSettingsWrapper::ExportPptXOptionsSetToBatchOptions(IBatchOptions* options)
{
    IPPTExportOptions* ppt = exportOptions(options)->PPTExportOptions();
    CleanAttributes(ppt);
    ppt->SetAttribute(Bit(4), GetBoolValue(ExportPptXKeepPageNumbersHeadersAndFooters));
    ppt->SetAttribute(Bit(0), GetBoolValue(ExportPptXTextLineBreaksAndHyphens));
    ppt->SetAttribute(Bit(1), GetBoolValue(ExportPptXWrapText));
    ppt->SetAttribute(Bit(5), GetBoolValue(ExportPptXKeepPictures));
    ppt->SetPictureOptions(exportFormatPicture(GetIntValue(ExportPptXImageQuality)));
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToPptXOptions(IBatchOptions* options)
{
    // The flags are read from the bits the push wrote.
    IPPTExportOptions* ppt = exportOptions(options)->PPTExportOptions();
    SetBoolValue(ExportPptXKeepPageNumbersHeadersAndFooters, ppt->HasAttribute(Bit(4)));
    SetBoolValue(ExportPptXTextLineBreaksAndHyphens, ppt->HasAttribute(Bit(0)));
    SetBoolValue(ExportPptXWrapText, ppt->HasAttribute(Bit(1)));
    SetBoolValue(ExportPptXKeepPictures, ppt->HasAttribute(Bit(5)));
    SetIntValue(ExportPptXImageQuality, exportFormatPicture(ppt->GetPictureOptions()));
}

void VQDocumentSettingsWrapper::ebookToBatchOptions(const wchar_t* format, IBatchOptions* options)
{
    IEbookExportOptions* ebook = exportOptions(options)->EbookExportOptions();
    CleanAttributes(ebook);
    ebook->SetTitle(GetStringValue(key(format, L"BookTitle")));
    PObj::CArray<Engine::CEbookAuthorInfo> authors;
    stringToEbookAuthorInfo(GetStringValue(key(format, L"Author")), authors);
    ebook->SetAuthors(authors);
    PObj::CArray<CUnicodeString> keywords;
    SettingsWrapperTools::SplitJoined(GetArrayInStringValue(key(format, L"Keywords")), keywords);
    ebook->SetKeywords(keywords);
    ebook->SetAnnotation(GetStringValue(key(format, L"Annotation")));
    ebook->SetFontFormattingMode(GetIntValue(key(format, L"Layout")));
    ebook->SetAttribute(Bit(1), GetBoolValue(key(format, L"KeepPictures")));
    ebook->SetPictureOptions(exportFormatPicture(GetIntValue(key(format, L"ImageQuality"))));
    ebook->SetAttribute(Bit(0), GetBoolValue(key(format, L"UseFirstPageAsBookCover")));
    ebook->SetPreserveFonts(GetBoolValue(key(format, L"PreserveFontsAndFontsSize")));
    ebook->SetEmbedFonts(GetBoolValue(key(format, L"EmbedFonts")));
}

void VQDocumentSettingsWrapper::ebookFromBatchOptions(const wchar_t* format, IBatchOptions* options)
{
    IEbookExportOptions* ebook = exportOptions(options)->EbookExportOptions();
    SetStringValue(key(format, L"BookTitle"), ebook->GetTitle());
    PObj::CArray<Engine::CEbookAuthorInfo> authors;
    ebook->GetAuthors(authors);
    SetStringValue(key(format, L"Author"), ebookAuthorInfoToString(authors));
    PObj::CArray<CUnicodeString> keywords;
    ebook->GetKeywords(keywords);
    CUnicodeString joined;
    for (int i = 0; i < keywords.Size(); i++)
        joined += (i > 0 ? CUnicodeString(L", ") : CUnicodeString()) + keywords[i];
    SetArrayInStringValue(key(format, L"Keywords"), joined);
    SetStringValue(key(format, L"Annotation"), ebook->GetAnnotation());
    SetIntValue(key(format, L"Layout"), ebook->GetFontFormattingMode());
    SetBoolValue(key(format, L"KeepPictures"), ebook->HasAttribute(Bit(1)));
    SetIntValue(key(format, L"ImageQuality"), exportFormatPicture(ebook->GetPictureOptions()));
    SetBoolValue(key(format, L"UseFirstPageAsBookCover"), ebook->HasAttribute(Bit(0)));
    SetBoolValue(key(format, L"PreserveFontsAndFontsSize"), ebook->GetPreserveFonts());
    SetBoolValue(key(format, L"EmbedFonts"), ebook->GetEmbedFonts());
}

void VQDocumentSettingsWrapper::ExportEpubOptionsSetToBatchOptions(IBatchOptions* options)
{
    ebookToBatchOptions(L"Epub", options);
}

void VQDocumentSettingsWrapper::ExportFb2OptionsSetToBatchOptions(IBatchOptions* options)
{
    ebookToBatchOptions(L"Fb2", options);
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToEpubOptions(IBatchOptions* options)
{
    ebookFromBatchOptions(L"Epub", options);
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToFb2Options(IBatchOptions* options)
{
    ebookFromBatchOptions(L"Fb2", options);
}

void VQDocumentSettingsWrapper::ExportTxtOptionsSetToBatchOptions(IBatchOptions* options)
{
    ITextExportOptions* text = exportOptions(options)->TextExportOptions();
    CleanAttributes(text);
    text->SetAttribute(Bit(5), GetIntValue(ExportTxtLayout) == 1);
    text->SetAttribute(Bit(4), GetBoolValue(ExportTxtKeepPageNumbersHeadersAndFooters));
    text->SetAttribute(Bit(3), !GetBoolValue(ExportTxtKeepLineBreaksAndHyphens));
    text->SetAttribute(Bit(2), GetBoolValue(ExportTxtUseBlankLineParagraphSeparator));
    text->SetAttribute(Bit(0), GetBoolValue(ExportTxtInsertPageBreakCharacter));
    text->SetEncoding(GetIntValue(ExportTxtTextEncoding));
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToTxtOptions(IBatchOptions* options)
{
    ITextExportOptions* text = exportOptions(options)->TextExportOptions();
    SetIntValue(ExportTxtLayout, text->HasAttribute(Bit(5)) ? 1 : 0);
    SetBoolValue(ExportTxtKeepPageNumbersHeadersAndFooters, text->HasAttribute(Bit(4)));
    SetBoolValue(ExportTxtKeepLineBreaksAndHyphens, !text->HasAttribute(Bit(3)));
    SetBoolValue(ExportTxtUseBlankLineParagraphSeparator, text->HasAttribute(Bit(2)));
    SetBoolValue(ExportTxtInsertPageBreakCharacter, text->HasAttribute(Bit(0)));
    SetIntValue(ExportTxtTextEncoding, text->GetEncoding());
}

void VQDocumentSettingsWrapper::ExportHtmlOptionsSetToBatchOptions(IBatchOptions* options)
{
    IHTMLExportOptions* html = exportOptions(options)->HTMLExportOptions();
    CleanAttributes(html);
    html->SetPageFormat(GetIntValue(ExportHtmlLayout));
    html->SetAttribute(Bit(6), GetBoolValue(ExportHtmlKeepPageNumbersHeadersAndFooters));
    html->SetAttribute(Bit(0), GetBoolValue(ExportHtmlKeepTextLineBreaksAndHyphens));
    html->SetAttribute(Bit(7), GetBoolValue(ExportHtmlKeepPictures));
    html->SetPictureOptions(exportFormatPicture(GetIntValue(ExportHtmlImageQuality)));
    html->SetEncoding(GetIntValue(ExportHtmlTextEncoding));
    html->SetAttribute(Bit(3), GetBoolValue(ExportHtmlKeepTextAndBackgroundColor));
    html->SetAttribute(Bit(8), GetBoolValue(ExportHtmlUseCSS));
    if (GetBoolValue(ExportHtmlCreateFileBasedOnTableContext)) {
        html->SetAttribute(Bit(9), GetBoolValue(ExportHtmlCreateNavigation));
        const int context = GetIntValue(ExportHtmlTableContext);
        html->SetTableContext(context == 0 ? 3 : context);
    } else {
        html->SetTableContext(0);
        html->SetAttribute(Bit(9), false);
    }
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToHtmlOptions(IBatchOptions* options)
{
    IHTMLExportOptions* html = exportOptions(options)->HTMLExportOptions();
    SetIntValue(ExportHtmlLayout, html->GetPageFormat());
    SetBoolValue(ExportHtmlKeepPageNumbersHeadersAndFooters, html->HasAttribute(Bit(6)));
    SetBoolValue(ExportHtmlKeepTextLineBreaksAndHyphens, html->HasAttribute(Bit(0)));
    SetBoolValue(ExportHtmlKeepPictures, html->HasAttribute(Bit(7)));
    SetIntValue(ExportHtmlImageQuality, exportFormatPicture(html->GetPictureOptions()));
    SetIntValue(ExportHtmlTextEncoding, html->GetEncoding());
    SetBoolValue(ExportHtmlKeepTextAndBackgroundColor, html->HasAttribute(Bit(3)));
    SetBoolValue(ExportHtmlUseCSS, html->HasAttribute(Bit(8)));
    const int context = html->GetTableContext();
    SetBoolValue(ExportHtmlCreateFileBasedOnTableContext, context != 0);
    SetBoolValue(ExportHtmlCreateNavigation, context != 0 && html->HasAttribute(Bit(9)));
    SetIntValue(ExportHtmlTableContext, context);
}

void VQDocumentSettingsWrapper::ExportCsvOptionsSetToBatchOptions(IBatchOptions* options)
{
    ICSVExportOptions* csv = exportOptions(options)->CSVExportOptions();
    CleanAttributes(csv);
    csv->SetAttribute(Bit(2), GetIntValue(ExportCsvIgnoreTextOutsideTables) != 0);
    csv->SetAttribute(Bit(0), GetBoolValue(ExportCsvInsertPageBreakCharacterAsPageSeparator));
    csv->SetEncoding(GetIntValue(ExportCsvTextEncoding));
    const CUnicodeString separator = GetStringValue(ExportCsvFieldSeparator);
    if (separator == L"<TAB>")
        csv->SetSeparator('\t');
    else if (separator.IsEmpty())
        csv->SetSeparator('\0');
    // An 8-bit character; one outside Latin-1 has none and reads as a question mark.
    else
        csv->SetSeparator(separator[0] < 256 ? static_cast<char>(separator[0]) : '?');
}

void VQDocumentSettingsWrapper::ExportBatchOptionsSetToCsvOptions(IBatchOptions* options)
{
    ICSVExportOptions* csv = exportOptions(options)->CSVExportOptions();
    SetIntValue(ExportCsvIgnoreTextOutsideTables, csv->HasAttribute(Bit(2)) ? 1 : 0);
    SetBoolValue(ExportCsvInsertPageBreakCharacterAsPageSeparator, csv->HasAttribute(Bit(0)));
    SetIntValue(ExportCsvTextEncoding, csv->GetEncoding());
    const unsigned char separator = static_cast<unsigned char>(csv->GetSeparator());
    if (separator == '\t')
        SetStringValue(ExportCsvFieldSeparator, L"<TAB>");
    else if (separator == 0)
        SetStringValue(ExportCsvFieldSeparator, CUnicodeString());
    else
        SetStringValue(ExportCsvFieldSeparator, CUnicodeString(static_cast<wchar_t>(separator), 1));
}
