// The local usage-statistics store of the shared library, as the application core reaches it: the
// library's counting functions through one table, which is the library's own until a test installs
// another. Without a table every call is skipped.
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

// The table in use (null: none; the table must outlive its use): the shared library's at the start.
// Tests install a recording one.
VQAPPCORE_API void SetStatisticsStoreFunctions(const CStatisticsStoreFunctions* functions);
VQAPPCORE_API const CStatisticsStoreFunctions* GetStatisticsStoreFunctions();

// The names the counts are made under are the shared library's own.
#include "VQSharedLib/SharedNames.h"
