// Enumerations stored by name: the first name is written, any name of the value is read without
// regard to case, and refused or unknown values are internal errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AutoTasks/SerializeTools.h"
#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"
#include "PObj/Object.h"
#include "Toolset/Objects/SerializationTools.h"

namespace SerializeToolsTesting {

// Stores through the function into a memory file, then answers the stored name.
template <typename E>
std::wstring storedName(void (*serialize)(PObj::CArchive&, E&), E value)
{
    // One file serves both archives: the first fills it, the second reads the same bytes back from
    // the start.
    PObj::CMemoryFile file;
    {
        // The inner block ends the storing archive before the file is rewound, so the loading
        // archive meets finished data.
        PObj::CArchive archive(&file, PObj::CArchive::store);
        serialize(archive, value);
        archive.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    PObj::CUnicodeString name;
    // The name is read as a plain string, not through the function under test, so an error shared
    // by its storing and loading sides cannot cancel itself out.
    SerializeUnicodeStringInUtf8(archive, name);
    return std::wstring(name.Ptr(), static_cast<size_t>(name.Length()));
}

// Loads the value through the function from an archive that holds the name.
template <typename E>
E loadedValue(void (*serialize)(PObj::CArchive&, E&), const wchar_t* name, E start)
{
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        PObj::CUnicodeString text(name);
        // The reverse of storedName: the name is written as a plain string, so spellings that the
        // function itself would not write can be tried.
        SerializeUnicodeStringInUtf8(archive, text);
        archive.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    // The start value has to differ from the expected one, or a function that left the value
    // untouched would pass.
    E value = start;
    serialize(archive, value);
    return value;
}

// Answers the Line() of the internal error that the action throws, or -1 when it throws none.
// Errors of other types pass through and fail the test.
int archiveErrorLine(const std::function<void()>& action)
{
    try {
        action();
    } catch (PObj::CInternalError* e) {
        // The line is taken first, because the error is caught by pointer and must not be used
        // after Delete().
        const int line = e->Line();
        e->Delete();
        return line;
    }
    return -1;
}

}  // namespace SerializeToolsTesting

namespace {

using SerializeToolsTesting::archiveErrorLine;
using SerializeToolsTesting::loadedValue;
using SerializeToolsTesting::storedName;

TEST(SerializeTools, ExportFormatsByFirstNameAndAnyNameInAnyCase)
{
    // Value 8 shows the rule: it is written as "text", while both "TextUTF16" and "textutf8" load
    // as 8. The last row covers 0 as a valid value.
    struct {
        int value;
        const wchar_t* written;
        const wchar_t* read;
    } const cases[] = {{8, L"text", L"TextUTF16"}, {8, L"text", L"textutf8"}, {11, L"csv", L"CSVutf16"},
                       {14, L"html", L"HTMLunic"}, {20, L"pdfa", L"PDFA"},     {0, L"rtf", L"rtf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(storedName(&TA::SerializeBatchExportFormat, static_cast<Engine::TBatchExportFormat>(c.value)),
                  c.written);
        EXPECT_EQ(loadedValue(&TA::SerializeBatchExportFormat, c.read, static_cast<Engine::TBatchExportFormat>(3)),
                  c.value);
    }
    // Each refused value has its own expected line, so the test tells apart which check refused
    // it. The numbers follow the position of the checks in the serializer: a change there that
    // moves them has to be matched here.
    struct {
        int value;
        int line;
    } const refused[] = {{19, 23}, {7, 24}, {2, 25}};
    for (const auto& c : refused)
        EXPECT_EQ(archiveErrorLine([&] {
                      storedName(&TA::SerializeBatchExportFormat, static_cast<Engine::TBatchExportFormat>(c.value));
                  }),
                  c.line);
    // An unknown name fails on the loading side, hence a line different from the three above.
    EXPECT_EQ(archiveErrorLine([] { loadedValue(&TA::SerializeBatchExportFormat, L"docm", Engine::TBatchExportFormat(3)); }),
              34);
}

TEST(SerializeTools, ImageOperationsSaveFormatsAndDestinations)
{
    // 20 shares its name with 7: it comes back as 7.
    EXPECT_EQ(storedName(&TA::SerializeImageOperation, static_cast<Engine::TImageOperation>(20)), L"straightenTextLines");
    // Loading 7 from the name that 20 has just written confirms that a round trip turns 20 into 7.
    EXPECT_EQ(loadedValue(&TA::SerializeImageOperation, L"straightentextlines", static_cast<Engine::TImageOperation>(0)), 7);
    EXPECT_EQ(loadedValue(&TA::SerializeImageOperation, L"PREPROCESS", static_cast<Engine::TImageOperation>(0)), 19);
    // Crop (15) has no name of its own: it cannot be stored.
    EXPECT_NE(archiveErrorLine([] { storedName(&TA::SerializeImageOperation, static_cast<Engine::TImageOperation>(15)); }),
              -1);
    // The name is refused on loading too, so 15 can pass in neither direction.
    EXPECT_EQ(archiveErrorLine([] { loadedValue(&TA::SerializeImageOperation, L"crop", Engine::TImageOperation(0)); }), 79);

    EXPECT_EQ(storedName(&TA::SerializeImageSaveFormat, static_cast<Engine::TShellImageSaveFormat>(32)), L"tiffColorLZW");
    EXPECT_EQ(loadedValue(&TA::SerializeImageSaveFormat, L"XPS", static_cast<Engine::TShellImageSaveFormat>(0)), 43);
    EXPECT_EQ(archiveErrorLine([] { loadedValue(&TA::SerializeImageSaveFormat, L"heic", Engine::TShellImageSaveFormat(0)); }),
              64);

    // Both arguments must give the template the same type, so the plain 0 shows that this function
    // works on an int, where the others need a cast to their enumeration.
    EXPECT_EQ(storedName(&TA::SerializeBatchSendToDestination, 0), L"clipboard");
    EXPECT_EQ(loadedValue(&TA::SerializeBatchSendToDestination, L"WordPerfect", 0), 7);
    EXPECT_EQ(archiveErrorLine([] { loadedValue(&TA::SerializeBatchSendToDestination, L"kindle", 0); }), 49);
}

}  // namespace
