// The table of the shared statistics store and the texts of its names.
#include "VQAppCore/StatisticsStore.h"

#include <atomic>

namespace {
std::atomic<const CStatisticsStoreFunctions*> storeFunctions{nullptr};
}

void SetStatisticsStoreFunctions(const CStatisticsStoreFunctions* functions)
{
    storeFunctions.store(functions);
}

const CStatisticsStoreFunctions* GetStatisticsStoreFunctions()
{
    return storeFunctions.load();
}

// The texts are what the store keeps and reports: blanks and spellings are data.
const wchar_t* const VQParameterExportFormatRtf = L"rtf";
const wchar_t* const VQParameterExportFormatWord = L"word";
const wchar_t* const VQParameterExportFormatExcel = L"excel";
const wchar_t* const VQParameterExportFormatPdf = L"pdf";
const wchar_t* const VQParameterExportFormatTxt = L"txt";
const wchar_t* const VQParameterExportFormatCsv = L"csv";
const wchar_t* const VQParameterExportFormatHtml = L"html";
const wchar_t* const VQParameterExportFormatPptx = L"pptx";
const wchar_t* const VQParameterExportFormatOdt = L"odt";
const wchar_t* const VQParameterExportFormatFb2 = L"fb2";
const wchar_t* const VQParameterExportFormatEpub = L"epub";
const wchar_t* const VQParameterExportFormatBmp = L"bmp";
const wchar_t* const VQParameterExportFormatDcx = L"dcx";
const wchar_t* const VQParameterExportFormatJpeg = L"jpeg";
const wchar_t* const VQParameterExportFormatPcx = L"pcx";
const wchar_t* const VQParameterExportFormatPng = L"png";
const wchar_t* const VQParameterExportFormatTiff = L"tiff";
const wchar_t* const VQParameterExportFormatJpeg2k = L"jpeg2k";
const wchar_t* const VQParameterExportFormatJbig = L"jbig";
const wchar_t* const VQParameterExportFormatGroupWord = L"Word";
const wchar_t* const VQParameterExportFormatGroupExcel = L"Excel";
const wchar_t* const VQParameterExportFormatGroupPdf = L"PDF";
const wchar_t* const VQParameterExportFormatGroupTxt = L"TXT";
const wchar_t* const VQParameterExportFormatGroupHtml = L"HTML";
const wchar_t* const VQParameterExportFormatGroupPptx = L"PPTX";
const wchar_t* const VQParameterExportFormatGroupEBooks = L"E-books";
const wchar_t* const VQParameterExportRangeAllPages = L"All pages";
const wchar_t* const VQParameterExportRangeSinglePage = L"Single page";
const wchar_t* const VQParameterExportRangeSeveralPage = L"Several page";
const wchar_t* const VQParameterWordLayoutExactCopy = L"exact copy";
const wchar_t* const VQParameterWordLayoutEditableCopy = L"editable copy";
const wchar_t* const VQParameterWordLayoutFormattedText = L"formatted text";
const wchar_t* const VQParameterWordLayoutPlainText = L"plain text";
const wchar_t* const VQParameterHtmlLayoutFlexible = L"flexible";
const wchar_t* const VQParameterHtmlLayoutFormatted = L"formatted";
const wchar_t* const VQParameterHtmlLayoutPlain = L"plain";
const wchar_t* const VQParameterModeImageOnly = L"image only";
const wchar_t* const VQParameterModeTextAndPictures = L"text and pictures";
const wchar_t* const VQParameterModeTextOverImage = L"text over image";
const wchar_t* const VQParameterModeTextUnderImage = L"text under image";
const wchar_t* const VQParameterImageSettingsCompact = L"compact";
const wchar_t* const VQParameterImageSettingsBalanced = L"balanced";
const wchar_t* const VQParameterImageSettingsBest = L"best";
const wchar_t* const VQParameterPagesInTheDocument = L"pages in the document";
const wchar_t* const VQParameterPagesInTheDocument1_3 = L"1-3";
const wchar_t* const VQParameterPagesInTheDocument4_10 = L"4-10";
const wchar_t* const VQParameterPagesInTheDocument11_20 = L"11-20";
const wchar_t* const VQParameterPagesInTheDocument21_50 = L"21-50";
const wchar_t* const VQParameterPagesInTheDocument51_100 = L"51-100";
const wchar_t* const VQParameterPagesInTheDocument101_inf = L">101";
const wchar_t* const VQGroupVQDocuments = L"VQ documents";
const wchar_t* const VQCounterVQDocumentsProcessed = L"VQ documents processed";
