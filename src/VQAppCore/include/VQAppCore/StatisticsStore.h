// The local usage-statistics store of the shared Cocoa library, as the application core reaches
// it: the library's counting functions through one table that the library fills when it is loaded,
// and the texts the counts are made under. Without a table every call is skipped.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The store's functions. A null text means "none"; every pointer must be set.
struct CStatisticsStoreFunctions {
    // Adds count to the counter of the group for that value of the parameter.
    void (*IncreaseStatisticCounterParameter)(const wchar_t* group, const wchar_t* counter, const wchar_t* parameter,
                                              const wchar_t* value, int64_t count);
    // One import: pages by lower-case file extension, auto-read, photo, split, orientation-changed
    // and all pages.
    void (*StatAddPage)(const std::map<std::wstring, int>& extensions, int autoRead, int photos, int splits,
                        int orientationChanged, int pages);
    // One export: mode 0 save or 1 send, range, format and format group values, pages.
    void (*StatExport)(int mode, const wchar_t* range, const wchar_t* format, const wchar_t* group, int pages);
    void (*StatExportImage)(int mode, bool multiPage, const wchar_t* imageFormat, int pages);
    // One recognition: the language names, whether they are the default language list.
    void (*StatRead)(const PObj::CArray<PObj::CUnicodeString>& languages, bool defaultList);
    void (*StatExportWord)(const wchar_t* layout, bool headersAndFooters, bool pictures, int pages);
    void (*StatExportPdf)(const wchar_t* mode, const wchar_t* imageSettings, bool outline, int pages);
    void (*StatExportExcel)(const wchar_t* layout, bool pictures, bool flag, int pages);
    void (*StatExportHTML)(const wchar_t* layout, int pages);
};

// The table of the loaded library (null: none; the table must outlive its use). Tests install a
// recording one.
VQAPPCORE_API void SetStatisticsStoreFunctions(const CStatisticsStoreFunctions* functions);
VQAPPCORE_API const CStatisticsStoreFunctions* GetStatisticsStoreFunctions();

// The names the shared library exports for the counts the application core makes.
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatRtf;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatWord;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatExcel;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatPdf;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatTxt;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatCsv;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatHtml;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatPptx;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatOdt;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatFb2;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatEpub;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatBmp;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatDcx;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatJpeg;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatPcx;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatPng;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatTiff;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatJpeg2k;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatJbig;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupWord;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupExcel;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupPdf;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupTxt;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupHtml;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupPptx;
extern VQAPPCORE_API const wchar_t* const VQParameterExportFormatGroupEBooks;
extern VQAPPCORE_API const wchar_t* const VQParameterExportRangeAllPages;
extern VQAPPCORE_API const wchar_t* const VQParameterExportRangeSinglePage;
extern VQAPPCORE_API const wchar_t* const VQParameterExportRangeSeveralPage;
extern VQAPPCORE_API const wchar_t* const VQParameterWordLayoutExactCopy;
extern VQAPPCORE_API const wchar_t* const VQParameterWordLayoutEditableCopy;
extern VQAPPCORE_API const wchar_t* const VQParameterWordLayoutFormattedText;
extern VQAPPCORE_API const wchar_t* const VQParameterWordLayoutPlainText;
extern VQAPPCORE_API const wchar_t* const VQParameterHtmlLayoutFlexible;
extern VQAPPCORE_API const wchar_t* const VQParameterHtmlLayoutFormatted;
extern VQAPPCORE_API const wchar_t* const VQParameterHtmlLayoutPlain;
extern VQAPPCORE_API const wchar_t* const VQParameterModeImageOnly;
extern VQAPPCORE_API const wchar_t* const VQParameterModeTextAndPictures;
extern VQAPPCORE_API const wchar_t* const VQParameterModeTextOverImage;
extern VQAPPCORE_API const wchar_t* const VQParameterModeTextUnderImage;
extern VQAPPCORE_API const wchar_t* const VQParameterImageSettingsCompact;
extern VQAPPCORE_API const wchar_t* const VQParameterImageSettingsBalanced;
extern VQAPPCORE_API const wchar_t* const VQParameterImageSettingsBest;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument1_3;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument4_10;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument11_20;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument21_50;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument51_100;
extern VQAPPCORE_API const wchar_t* const VQParameterPagesInTheDocument101_inf;
extern VQAPPCORE_API const wchar_t* const VQGroupVQDocuments;
extern VQAPPCORE_API const wchar_t* const VQCounterVQDocumentsProcessed;
