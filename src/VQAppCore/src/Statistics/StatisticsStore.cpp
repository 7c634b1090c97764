// The table of the statistics store: at the start, the shared library's counting functions.
#include "VQAppCore/StatisticsStore.h"

#include <atomic>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSNumber.h"
#include "VQSharedLib/Statistics.h"

namespace {

// Passes statistics events on to the shared library's counting functions through a table of
// function pointers that can be replaced at run time. Callers fetch the current table with
// GetStatisticsStoreFunctions and call its entries; the Library functions here turn wide strings,
// maps and arrays into Cocoa objects first. Text converts plain wide strings and gives a null
// reference, not an empty string, for a null pointer.
NSRef<NSString> Text(const wchar_t* text)
{
    return text ? NSString::stringWithUnicodeString(PObj::CUnicodeString(text)) : nullptr;
}

// A null value is sent as an empty string, while a null group, counter or parameter stays null.
// The temporaries made by Text live until the whole call has returned, so the pointers taken from
// them hold for its length.
void LibraryCounterParameter(const wchar_t* group, const wchar_t* counter, const wchar_t* parameter,
                             const wchar_t* value, int64_t count)
{
    IncreaseStatisticCounterParameter(Text(group).get(), Text(counter).get(), Text(parameter).get(),
                                      Text(value ? value : L"").get(), count);
}

// The counts are boxed as NSNumber under their extension, so an entry of L"jpg" with 3 becomes the
// key "jpg" with the number 3. An empty map gives an empty dictionary, not null.
void LibraryAddPage(const std::map<std::wstring, int>& extensions, int autoRead, int photos, int splits, int turned,
                    int pages)
{
    NSRef<NSMutableDictionary> byExtension = NSMutableDictionary::dictionary();
    for (const auto& [extension, count] : extensions)
        byExtension->setObject(NSNumber::numberWithInt(count).get(), Text(extension.c_str()).get());
    StatAddPage(byExtension.get(), autoRead, photos, splits, turned, pages);
}

// Only mode 1 reaches the library as true; 0, 2 and the rest all arrive as false.
void LibraryExport(int mode, const wchar_t* range, const wchar_t* format, const wchar_t* group, int pages)
{
    StatExport(mode == 1, Text(range).get(), Text(format).get(), Text(group).get(), pages);
}

void LibraryExportImage(int mode, bool multiPage, const wchar_t* imageFormat, int pages)
{
    StatExportImage(mode == 1, multiPage, Text(imageFormat).get(), pages);
}

void LibraryRead(const PObj::CArray<PObj::CUnicodeString>& languages, bool defaultList)
{
    NSRef<NSMutableArray> names = NSMutableArray::array();
    for (int i = 0; i < languages.Size(); i++)
        names->addObject(NSString::stringWithUnicodeString(languages[i]).get());
    StatRead(names.get(), defaultList);
}

void LibraryExportWord(const wchar_t* layout, bool headersAndFooters, bool pictures, int pages)
{
    StatExportWord(Text(layout).get(), headersAndFooters, pictures, pages);
}

void LibraryExportPdf(const wchar_t* mode, const wchar_t* imageSettings, bool outline, int pages)
{
    StatExportPdf(Text(mode).get(), Text(imageSettings).get(), outline, pages);
}

void LibraryExportExcel(const wchar_t* layout, bool pictures, bool flag, int pages)
{
    StatExportExcel(Text(layout).get(), pictures, flag, pages);
}

void LibraryExportHTML(const wchar_t* layout, int pages)
{
    StatExportHTML(Text(layout).get(), pages);
}

// The entries are matched by position, so their order must follow the members of
// CStatisticsStoreFunctions.
const CStatisticsStoreFunctions LibraryFunctions = {
    &LibraryCounterParameter, &LibraryAddPage,   &LibraryExport,      &LibraryExportImage, &LibraryRead,
    &LibraryExportWord,       &LibraryExportPdf, &LibraryExportExcel, &LibraryExportHTML,
};

// Starts with the library's table, so a caller that comes before any SetStatisticsStoreFunctions
// still gets working functions.
std::atomic<const CStatisticsStoreFunctions*> storeFunctions{&LibraryFunctions};

}  // namespace

// Only the pointer is kept, so the table must stay alive as long as it can be fetched. The store
// is atomic, but a caller that already fetched the former table goes on using it.
void SetStatisticsStoreFunctions(const CStatisticsStoreFunctions* functions)
{
    storeFunctions.store(functions);
}

const CStatisticsStoreFunctions* GetStatisticsStoreFunctions()
{
    return storeFunctions.load();
}
