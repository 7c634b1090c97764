// The event operations of the statistics collector: the records' counters, and the same events
// described to the shared statistics store by its format, range and layout names.
#include <cwctype>
#include <map>
#include <string>

#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/StatisticsStore.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

// --- the document's export settings -------------------------------------------------------------
// Read from the document settings under the shared library's export-setting keys and codes.

int documentInt(const wchar_t* key)
{
    return VQDocumentSettings::instance()->intValueForKey(key);
}

bool documentBool(const wchar_t* key)
{
    return documentInt(key) != 0;
}

// Whether the names are the default recognition languages.
bool isDefaultLanguageList(const PObj::CArray<PObj::CUnicodeString>& names)
{
    return VQDocumentSettings::instance()->isDefaultLanguageList(names);
}

// --- the mapping tables -------------------------------------------------------------------------

// A code of an enumerated setting and the statistics value it is counted as.
struct CCodeName {
    int32_t code;
    const wchar_t* name;
};

template <size_t N>
const wchar_t* NameOfCode(const CCodeName (&names)[N], int code)
{
    for (const CCodeName& row : names)
        if (row.code == code)
            return row.name;
    return nullptr;
}

const wchar_t* formatParameter(int format)
{
    switch (format) {
    case 0:
        return VQParameterExportFormatRtf;
    case 3:
        return VQParameterExportFormatWord;
    case 5:
        return VQParameterExportFormatExcel;
    case 6:
    case 20:
        return VQParameterExportFormatPdf;
    case 8:
    case 9:
    case 10:
        return VQParameterExportFormatTxt;
    case 11:
    case 12:
    case 13:
        return VQParameterExportFormatCsv;
    case 14:
    case 15:
        return VQParameterExportFormatHtml;
    case 17:
        return VQParameterExportFormatPptx;
    case 21:
        return VQParameterExportFormatOdt;
    case 22:
        return VQParameterExportFormatFb2;
    case 23:
        return VQParameterExportFormatEpub;
    default:
        return nullptr;
    }
}

const wchar_t* groupParameter(int format)
{
    switch (format) {
    case 0:
    case 3:
    case 21:
        return VQParameterExportFormatGroupWord;
    case 5:
    case 11:
    case 12:
    case 13:
        return VQParameterExportFormatGroupExcel;
    case 6:
    case 20:
        return VQParameterExportFormatGroupPdf;
    case 8:
    case 9:
    case 10:
        return VQParameterExportFormatGroupTxt;
    case 14:
    case 15:
        return VQParameterExportFormatGroupHtml;
    case 17:
        return VQParameterExportFormatGroupPptx;
    case 22:
    case 23:
        return VQParameterExportFormatGroupEBooks;
    default:
        return nullptr;
    }
}

const wchar_t* rangeParameter(int exportMode)
{
    const int value = exportMode == 4 ? documentInt(ExportSaveOption) : exportMode;
    if (value == ExportSaveOptionSeparateFileForEachPage)
        return VQParameterExportRangeSinglePage;
    if (value == ExportSaveOptionNamefileAfterSourceImages)
        return VQParameterExportRangeSeveralPage;
    return VQParameterExportRangeAllPages;
}

const wchar_t* imageFormatParameter(int imageFormat)
{
    if (imageFormat >= 1 && imageFormat <= 3)
        return VQParameterExportFormatBmp;
    if (imageFormat >= 4 && imageFormat <= 6)
        return VQParameterExportFormatDcx;
    if (imageFormat == 7 || imageFormat == 8)
        return VQParameterExportFormatJpeg;
    if (imageFormat >= 9 && imageFormat <= 11)
        return VQParameterExportFormatPcx;
    if (imageFormat >= 12 && imageFormat <= 14)
        return VQParameterExportFormatPng;
    if (imageFormat >= 15 && imageFormat <= 32)
        return VQParameterExportFormatTiff;
    if (imageFormat == 33)
        return VQParameterExportFormatPdf;
    if (imageFormat == 34 || imageFormat == 35)
        return VQParameterExportFormatJpeg2k;
    if (imageFormat == 42)
        return VQParameterExportFormatJbig;
    return nullptr;
}

const wchar_t* wordLayoutParameter(int layout)
{
    const CCodeName names[] = {
        {ExportLayoutDocExactCopy, VQParameterWordLayoutExactCopy},
        {ExportLayoutDocEditableCopy, VQParameterWordLayoutEditableCopy},
        {ExportLayoutDocFormattedText, VQParameterWordLayoutFormattedText},
        {ExportLayoutDocPlainText, VQParameterWordLayoutPlainText},
    };
    return NameOfCode(names, layout);
}

const wchar_t* pdfModeParameter(int mode)
{
    const CCodeName names[] = {
        {ExportPdfExportModePageImageOnly, VQParameterModeImageOnly},
        {ExportPdfExportModeTextAndPictures, VQParameterModeTextAndPictures},
        {ExportPdfExportModeTextOverThePageImage, VQParameterModeTextOverImage},
        {ExportPdfExportModeTextUnderThePageImage, VQParameterModeTextUnderImage},
    };
    return NameOfCode(names, mode);
}

const wchar_t* imageSettingsParameter(int quality)
{
    const CCodeName names[] = {
        {ExportImageQualityLow, VQParameterImageSettingsCompact},
        {ExportImageQualityBalanced, VQParameterImageSettingsBalanced},
        {ExportImageQualityHigh, VQParameterImageSettingsBest},
    };
    return NameOfCode(names, quality);
}

const wchar_t* htmlLayoutParameter(int layout)
{
    const CCodeName names[] = {
        {ExportLayoutHtmlFlexible, VQParameterHtmlLayoutFlexible},
        {ExportLayoutHtmlFormattedText, VQParameterHtmlLayoutFormatted},
        {ExportLayoutHtmlPlainText, VQParameterHtmlLayoutPlain},
    };
    return NameOfCode(names, layout);
}

// --- page counts ---------------------------------------------------------------------------------

struct CPageCounts {
    int splits = 0;
    int photos = 0;
    int orientationChanges = 0;
};

CPageCounts countPages(const CBatchPagesArray& pages)
{
    CPageCounts counts;
    int photoSplits = 0;
    for (int i = 0; i < pages.Size(); i++) {
        const CBatchPagePreprocessingInfo info = pages[i]->GetPreprocessingInfo();
        if (info.SplitFromPage)
            counts.splits++;
        if (info.IsPhoto) {
            counts.photos++;
            if (info.SplitFromPage)
                photoSplits++;
        }
        if (info.OrientationCorrected && info.Rotation != 0)
            counts.orientationChanges++;
    }
    counts.photos -= photoSplits / 2;
    return counts;
}

IExportOptions* exportOptionsOf(const CBatchPagesArray& pages)
{
    IBatch* batch = pages[0]->GetBatch();
    if (batch == nullptr || batch->GetOptions() == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return batch->GetOptions()->ExportOptions();
}

// The per-format details of a save or an e-mail.
void reportFormatDetail(const CStatisticsStoreFunctions* store, int format, int pages)
{
    switch (format) {
    case 0:
    case 3:
    case 21: {
        const bool rtf = format == 0, docx = format == 3;
        const wchar_t* layout = rtf ? ExportRtfLayout : docx ? ExportDocXLayout : ExportOdtLayout;
        const wchar_t* pictures = rtf ? ExportRtfKeepPictures : docx ? ExportDocXKeepPictures : ExportOdtKeepPictures;
        const wchar_t* headers = rtf    ? ExportRtfKeepPageNumbersHeadersAndFooters
                                        : docx ? ExportDocXKeepPageNumbersHeadersAndFooters
                                               : ExportOdtKeepPageNumbersHeadersAndFooters;
        store->StatExportWord(wordLayoutParameter(documentInt(layout)), documentBool(headers), documentBool(pictures),
                              pages);
        break;
    }
    case 5:
    case 12:
    case 13:
        store->StatExportExcel(nullptr, documentBool(ExportXlsXKeepPictures), false, pages);
        break;
    case 6:
    case 20: {
        const wchar_t* mode = pdfModeParameter(documentInt(ExportPdfExportMode));
        const wchar_t* image =
            documentBool(ExportPdfKeepPictures) ? imageSettingsParameter(documentInt(ExportPdfImageQuality)) : nullptr;
        store->StatExportPdf(mode, image, documentBool(ExportPdfCreateOutline), pages);
        break;
    }
    case 14:
    case 15:
        store->StatExportHTML(htmlLayoutParameter(documentInt(ExportHtmlLayout)), pages);
        break;
    default:
        break;
    }
}

void reportExport(int mode, const wchar_t* range, int format, int pages)
{
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store == nullptr)
        return;
    store->StatExport(mode, range, formatParameter(format), groupParameter(format), pages);
    reportFormatDetail(store, format, pages);
}

}  // namespace

void CShellStatistic::OnScan(bool native, const IImagePreprocessOptions* options, const CBatchPagesArray& pages)
{
    const CPageCounts counts = countPages(pages);
    scan.OnScan(native, pages, counts.splits, counts.photos, counts.orientationChanges);
    registryOptions.OnScanAndOpen(options);
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store == nullptr)
        return;
    int recognized = 0, recognizedSplits = 0;
    for (int i = 0; i < pages.Size(); i++) {
        if (pages[i]->IsRecognized()) {
            recognized++;
            if (pages[i]->GetPreprocessingInfo().SplitFromPage)
                recognizedSplits++;
        }
    }
    const int halfSplits = counts.splits / 2;
    store->StatAddPage(std::map<std::wstring, int>(), recognized - recognizedSplits / 2, counts.photos, halfSplits,
                       counts.orientationChanges - halfSplits, pages.Size() - halfSplits);
}

void CShellStatistic::OnImageOpen(const IImagePreprocessOptions* options, const CBatchPagesArray& pages)
{
    const CPageCounts counts = countPages(pages);
    open.OnImageOpen(pages, counts.splits, counts.photos, counts.orientationChanges);
    registryOptions.OnScanAndOpen(options);
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store == nullptr)
        return;
    PObj::CUnicodeString readImported;
    // Imported pages are read unless the user switched it off (the import switch is on by default).
    const bool readsImported = UserDefaults::Get(L"ImportReadImportedPages", readImported) != UserDefaults::K_Number ||
                               readImported != L"0";
    std::map<std::wstring, int> extensions;
    int recognized = 0;
    for (int i = 0; i < pages.Size(); i++) {
        const PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(pages[i]->GetImageSource().Path);
        const int dot = name.ReverseFind(L'.');
        std::wstring extension = dot < 0 ? std::wstring() : std::wstring(name.Ptr() + dot + 1);
        for (wchar_t& c : extension)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        extensions[extension]++;
        if (readsImported && pages[i]->IsRecognized())
            recognized++;
    }
    store->StatAddPage(extensions, recognized, counts.photos, counts.splits, counts.orientationChanges, pages.Size());
}

void CShellStatistic::OnSaveToExport(const CBatchPagesArray& pages, int format, int exportMode)
{
    if (pages.Size() == 0)
        return;
    exportStatistic.OnSaveToExport(pages, format);
    registryOptions.OnExport(format, exportOptionsOf(pages));
    reportExport(0, rangeParameter(exportMode), format, pages.Size());
}

void CShellStatistic::OnMailExport(const CBatchPagesArray& pages, int format)
{
    if (pages.Size() == 0)
        return;
    exportStatistic.OnMailExport(pages, format);
    registryOptions.OnExport(format, exportOptionsOf(pages));
    reportExport(1, rangeParameter(4), format, pages.Size());
}

void CShellStatistic::OnWebExport(const CBatchPagesArray& pages, int format)
{
    if (pages.Size() == 0)
        return;
    exportStatistic.OnWebExport(pages, format);
    registryOptions.OnExport(format, exportOptionsOf(pages));
}

void CShellStatistic::OnSendToExport(const CBatchPagesArray& pages, int destination)
{
    if (pages.Size() == 0)
        return;
    exportStatistic.OnSendToExport(pages, destination);
    registryOptions.OnExportToDestination(destination, exportOptionsOf(pages));
}

void CShellStatistic::OnSendToKindle(const CBatchPagesArray& pages)
{
    if (pages.Size() == 0)
        return;
    exportStatistic.OnSendToKindle(pages);
}

void CShellStatistic::OnSaveToImage(const CBatchPagesArray& pages, int imageFormat)
{
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store == nullptr)
        return;
    const bool multiPage = documentInt(ExportImageFormat) == ExportImageFormatTiff &&
                           documentBool(ExportSaveMultyPageImage) && pages.Size() > 1;
    store->StatExportImage(0, multiPage, imageFormatParameter(imageFormat), pages.Size());
}

void CShellStatistic::OnSendToImage(const CBatchPagesArray& pages, int imageFormat)
{
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store == nullptr)
        return;
    store->StatExportImage(1, documentBool(ExportSaveMultyPageImage), imageFormatParameter(imageFormat),
                           pages.Size());
}

void CShellStatistic::OnRecognition(const IOCROptions* options)
{
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store != nullptr && options != nullptr) {
        PObj::CArray<PObj::CUnicodeString> names;
        options->GetRecognitionLanguage()->GetNames(names);
        store->StatRead(names, isDefaultLanguageList(names));
    }
    recognition.OnRecognition(options);
}

void CShellStatistic::OnStartShowMainFrame()
{
    registryOptions.OnStartShowMainWindow();
    other.OnStartShowMainFrame();
}

void StatUpdatePacketSize(int pages)
{
    if (pages <= 0)
        return;
    const CStatisticsStoreFunctions* store = GetStatisticsStoreFunctions();
    if (store == nullptr)
        return;
    const wchar_t* bucket = pages <= 3     ? VQParameterPagesInTheDocument1_3
                            : pages <= 10  ? VQParameterPagesInTheDocument4_10
                            : pages <= 20  ? VQParameterPagesInTheDocument11_20
                            : pages <= 50  ? VQParameterPagesInTheDocument21_50
                            : pages <= 100 ? VQParameterPagesInTheDocument51_100
                                           : VQParameterPagesInTheDocument101_inf;
    store->IncreaseStatisticCounterParameter(VQGroupVQDocuments, VQCounterVQDocumentsProcessed,
                                             VQParameterPagesInTheDocument, bucket, 1);
}
