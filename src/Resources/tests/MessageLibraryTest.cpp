// The message resource libraries: the four exports, their ids and the texts handed over at load.
#include <gtest/gtest.h>

#include <dirent.h>
#include <regex>
#include <string>
#include <vector>

#include "PObj/Messages.h"
#include "PObj/PortLayer.h"

namespace {

// A library loaded for one test and its exports.
struct MessageLibrary {
    // Loads the library from the folder of the running module, so the tests use the copies built
    // next to them. When the load fails, the constructor returns early and the export pointers
    // stay null, which Complete() then reports.
    explicit MessageLibrary(const std::string& fileName)
    {
        PObj::CUnicodeString path = PObj::FileSystem::GetCurrentModuleDir() + PObj::CUnicodeString(fileName.c_str());
        module = LoadLibraryW(path.Ptr());
        if (!module)
            return;
        // A library without one of the exports leaves that pointer null. Callers check Complete()
        // before they call through any of the four.
        getId = reinterpret_cast<PObj::TGetResourceID>(GetProcAddress(module, "GetResourceID"));
        count = reinterpret_cast<PObj::TNumberOfMessages>(GetProcAddress(module, "NumberOfMessages"));
        name = reinterpret_cast<PObj::TGetMessageName>(GetProcAddress(module, "GetMessageName"));
        version = reinterpret_cast<PObj::TGetMessageSystemVersion>(GetProcAddress(module, "GetMessageSystemVersion"));
    }
    // Unloading is part of what is tested: the library's texts must leave the port layer with it,
    // as UnloadingForgetsTheTexts checks.
    ~MessageLibrary()
    {
        if (module)
            FreeLibrary(module);
    }
    bool Complete() const { return module && getId && count && name && version; }
    std::wstring Text(uint32_t id) const
    {
        PObj::CUnicodeString text;
        return PortLayer::FindStringW(module, id, &text) ? std::wstring(text.Ptr()) : std::wstring(L"<none>");
    }

    HMODULE module = nullptr;
    PObj::TGetResourceID getId = nullptr;
    PObj::TNumberOfMessages count = nullptr;
    PObj::TGetMessageName name = nullptr;
    PObj::TGetMessageSystemVersion version = nullptr;
};

// One expected row of a table; its index in the array decides the id that ExpectTable demands.
struct Entry {
    const wchar_t* name;
    const wchar_t* text;
};

// Rows stand in the sorted order of the names, because the id is the position: MSG_SAMPLE at index
// 1 has the first id plus 1. The escape in "?\?)" keeps the two question marks and the bracket
// from being read as a trigraph.
const Entry english[] = {
    {L"ERR_SAMPLE_PARAMS", L"%0 of %1 failed: %2, %3, %4, %5."},
    {L"MSG_SAMPLE", L"Sample"},
    {L"MSG_SAMPLE_TEXT", L"Text\twith\ttabs,\n\"quotes\", \\ and ?\?)"},
    {L"MSG_SAMPLE_UNTRANSLATED", L"Not translated"},
    {L"MSG_SAMPLE_UTF8", L"Gr\u00f6\u00dfe \u2013 \u2191"},
    {L"MSG_WEMU_ALL_FILES", L"All Files"},
};
// MSG_SAMPLE_EXTRA exists only here and sorts in at index 2, so each name after it has an id one
// higher than in the English table. Rows without a translation expect the English text.
const Entry ukrainian[] = {
    {L"ERR_SAMPLE_PARAMS", L"%5/%4/%3/%2/%1/%0"},
    {L"MSG_SAMPLE", L"\u0417\u0440\u0430\u0437\u043e\u043a"},
    {L"MSG_SAMPLE_EXTRA", L"\u041b\u0438\u0448\u0435 \u0443\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u043e\u044e"},
    {L"MSG_SAMPLE_TEXT", L"Text\twith\ttabs,\n\"quotes\", \\ and ?\?)"},
    {L"MSG_SAMPLE_UNTRANSLATED", L"Not translated"},
    {L"MSG_SAMPLE_UTF8", L"Gr\u00f6\u00dfe \u2013 \u2191"},
    {L"MSG_WEMU_ALL_FILES", L"\u0423\u0441\u0456 \u0444\u0430\u0439\u043b\u0438"},
};

// N is deduced from the array, so a row added to a table changes the expected count too. Each row
// is checked in three directions: index to name, name to id, and id to text.
template <size_t N>
void ExpectTable(const MessageLibrary& library, const Entry (&entries)[N])
{
    ASSERT_TRUE(library.Complete());
    EXPECT_EQ(200, library.version());
    ASSERT_EQ(static_cast<int>(N), library.count());
    // Nothing here registers the module, so a true answer shows that loading alone did it.
    EXPECT_TRUE(PortLayer::IsModuleAdded(library.module));
    for (size_t i = 0; i < N; i++) {
        const uint32_t id = PObj::FirstMessageId + static_cast<uint32_t>(i);
        EXPECT_STREQ(entries[i].name, library.name(static_cast<int>(i)));
        EXPECT_EQ(id, library.getId(entries[i].name)) << entries[i].name;
        EXPECT_EQ(std::wstring(entries[i].text), library.Text(id)) << entries[i].name;
    }
}

TEST(MessageLibrary, EachLanguageAnswersItsOwnTableAndRegisteredItsTextsAtLoad)
{
    // All three stay loaded together, so equal ids in different modules must still lead to each
    // module's own texts.
    MessageLibrary english0("libResSample0.so"), russian1("libResSample1.so"), ukrainian4("libResSample4.so");
    ExpectTable(english0, english);
    ExpectTable(russian1, english);  // no translation yet: the English texts
    ExpectTable(ukrainian4, ukrainian);
    // The same name has the id of its position in each library.
    EXPECT_EQ(0x1005u, english0.getId(L"MSG_WEMU_ALL_FILES"));
    // Index 5 in the English table gives 0x1005; the extra Ukrainian name moves the same entry to
    // index 6 and 0x1006. Ids are therefore only meaningful together with their library.
    EXPECT_EQ(0x1006u, ukrainian4.getId(L"MSG_WEMU_ALL_FILES"));
}

TEST(MessageLibrary, NamesNotInTheTableGiveZero)
{
    MessageLibrary library("libResSample4.so");
    ASSERT_TRUE(library.Complete());
    // Near misses at both ends of the table and around existing names. Zero can stand for "not
    // found" because ids start at FirstMessageId.
    const wchar_t* misses[] = {
        L"",                     // empty
        L"MSG_SAMPL",            // a proper prefix of a name
        L"MSG_SAMPLE_",          // between a name and its extensions
        L"MSG_SAMPLE_EXTRAS",    // a present name with more after it
        L"A",                    // smaller than all names
        L"ZZZ",                  // greater than all names
        L"MSG_WEMU_ALL_FILESX",  // greater than the last name
        L"msg_sample",           // names compare case-sensitively
    };
    for (const wchar_t* name : misses)
        EXPECT_EQ(0u, library.getId(name)) << "\"" << PObj::CUnicodeString(name).CreateString().Ptr() << "\"";
}

TEST(MessageLibrary, UnloadingForgetsTheTexts)
{
    // Both values are kept outside the block because they are needed after the destructor has
    // unloaded the library.
    HMODULE module;
    uint32_t id;
    {
        // Another holder of the same library could keep it loaded past the block, and the checks
        // below would then say nothing about unloading.
        MessageLibrary library("libResSample9.so");  // a language nothing else loads
        ASSERT_TRUE(library.Complete());
        module = library.module;
        id = library.getId(L"MSG_SAMPLE");
        EXPECT_EQ(L"Sample", library.Text(id));
    }
    EXPECT_FALSE(PortLayer::IsModuleAdded(module));
    EXPECT_FALSE(PortLayer::FindStringW(module, id, nullptr));
}

// Every library the suite ships: sorted names, ids by position, a text for every id.
TEST(MessageLibrary, ShippedLibrariesAreConsistent)
{
    // The whole file name has to match: libShell0.so and libShellRes.so do, while libShell.so and
    // the libResSample libraries do not.
    const std::regex shipped("lib(Shell|PelmUI|Engine|AutoTasks|TrainerText|SendOut)([0-9]+|Res)\\.so");
    PObj::CString folder = PObj::FileSystem::GetCurrentModuleDir().CreateString();
    std::vector<std::string> files;
    // If the folder can't be opened, the list stays empty and the count below fails instead of the
    // test passing with nothing checked.
    if (DIR* dir = opendir(folder.Ptr())) {
        while (dirent* entry = readdir(dir))
            if (std::regex_match(entry->d_name, shipped))
                files.push_back(entry->d_name);
        closedir(dir);
    }
    // The sum is 99. It has to be changed along with the set of shipped libraries; a wrong count
    // is reported, but the libraries found are still checked.
    EXPECT_EQ(25u + 24u + 25u + 17u + 6u + 1u + 1u, files.size());  // + libSendOutRes.so, libPelmUIRes.so
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        MessageLibrary library(file);
        ASSERT_TRUE(library.Complete());
        EXPECT_EQ(200, library.version());
        const int count = library.count();
        EXPECT_GT(count, 0);
        for (int i = 0; i < count; i++) {
            const wchar_t* name = library.name(i);
            // Strictly smaller than its predecessor, so this rules out duplicate names as well as
            // wrong order.
            if (i > 0) {
                EXPECT_LT(wcscmp(library.name(i - 1), name), 0) << i;
            }
            EXPECT_EQ(PObj::FirstMessageId + static_cast<uint32_t>(i), library.getId(name)) << i;
            EXPECT_NE(L"<none>", library.Text(PObj::FirstMessageId + static_cast<uint32_t>(i))) << i;
        }
    }
    MessageLibrary shell("libShell0.so");
    EXPECT_EQ(L"No to A&ll", shell.Text(shell.getId(L"MSG_MESSAGEBOX_NOALL")));
}

}  // namespace
