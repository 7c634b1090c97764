// Module resources: data found by name and type, numeric string resources, stored identifiers that
// name strings, text resources, and the resource file under its two names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "PObj/LastError.h"
#include "PObj/PortResources.h"
#include "PObjTesting.h"
#include "Toolset/Extensions/ResourceFile.h"
#include "Toolset/Storage/ResourceFile.h"
#include "Toolset/Text/TextTools.h"
#include "Toolset/Tools/ResourcesTools.h"

namespace ModuleResources {

const wchar_t* Number(uintptr_t value)
{
    return reinterpret_cast<const wchar_t*>(value);
}

// The program's own module and one more (an address stands for its handle; the loader does not know
// it, so nothing asks for its file name), whose resources are forgotten after each test.
class ModuleResourcesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        PortLayer::DeleteResources(First());
        PortLayer::DeleteResources(Second());
    }
    static HMODULE First() { return GetModuleHandleA(nullptr); }
    static HMODULE Second()
    {
        static int module;
        return &module;
    }
};

TEST_F(ModuleResourcesTest, ResourceDataIsFoundByNameAndType)
{
    // A command set of the kind the toolbars keep: type 0x102, an integer name.
    const unsigned char commands[] = {0xFF, 0xFF, 0x07, 0x00, 0x10, 0x80, 0x00, 0x00, 0x11, 0x80};
    PortLayer::AddResourceW(Second(), Number(0x102), Number(130), commands, sizeof commands);
    PortLayer::AddResourceW(First(), L"XML", L"Layout", "<a/>", 4);

    struct Case {
        const wchar_t* name;
        const wchar_t* type;
        std::string data;
    };
    const Case cases[] = {
        {Number(130), Number(0x102), std::string(reinterpret_cast<const char*>(commands), sizeof commands)},
        {L"layout", L"xml", "<a/>"},  // names and types without regard to case
    };
    for (const Case& c : cases) {
        DWORD size = 0;
        const void* data = ResourcesTools::WinLoadResourceW(c.name, c.type, size);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.data, std::string(static_cast<const char*>(data), size));
    }

    // The identifier at the front of the command set names string 7.
    ResourcesTools::AddStringResource(First(), 7, L"Standard");
    DWORD size = 0;
    const auto* cursor = static_cast<const unsigned char*>(ResourcesTools::WinLoadResourceW(Number(130), Number(0x102), size));
    int remaining = static_cast<int>(size);
    ResourcesTools::CStoredResourceID title(cursor, remaining);
    EXPECT_EQ(L"Standard", std::wstring(title.GetStringFromResource().Ptr()));
    EXPECT_EQ(6, remaining);

    for (const wchar_t* missing : {L"Other", L"layout"}) {
        size = 9;
        EXPECT_TRUE(PObjTesting::RaisesInternalError(
            [&] { ResourcesTools::WinLoadResourceW(missing, missing == std::wstring(L"Other") ? L"XML" : L"DATA", size); }));
        EXPECT_EQ(0u, size);
    }
}

TEST_F(ModuleResourcesTest, NumericStringsComeFromTheirBlocks)
{
    struct Case {
        HMODULE module;
        UINT id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {First(), 0, L"zero"},
        {First(), 15, L"last of the first block"},
        {First(), 16, L"first of the second block"},
        {First(), 41800, L"Quick scan"},
        {Second(), 41831, L"Grinning \U0001F600 face"},  // beyond the 16-bit plane
        {Second(), 65535, L"the highest"},
    };
    for (const Case& c : cases)
        ResourcesTools::AddStringResource(c.module, c.id, c.text);
    for (const Case& c : cases) {
        PObj::CUnicodeString text;
        EXPECT_TRUE(PObj::LoadStringW(c.id, text)) << c.id;
        EXPECT_EQ(std::wstring(c.text), std::wstring(text.Ptr())) << c.id;
    }
    // A replaced string, and the strings beside it unchanged.
    ResourcesTools::AddStringResource(First(), 15, L"replaced");
    EXPECT_EQ(L"replaced", std::wstring(PObj::LoadStringW(15).Ptr()));
    EXPECT_EQ(L"zero", std::wstring(PObj::LoadStringW(0).Ptr()));

    // Missing strings: in a block that exists, and in a block nobody has.
    for (UINT missing : {1u, 41801u, 4000u}) {
        PObj::CUnicodeString text = L"old";
        EXPECT_FALSE(PObj::LoadStringW(missing, text)) << missing;
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    }
    const unsigned char numeric[] = {0xFF, 0xFF, 0xA1, 0x0F};  // 4001, which no module has
    const unsigned char* cursor = numeric;
    int remaining = sizeof numeric;
    ResourcesTools::CStoredResourceID id(cursor, remaining);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { id.GetStringFromResource(); }));
}

TEST_F(ModuleResourcesTest, TextResourcesReadInTheirCodePage)
{
    const std::string utf16("\xFF\xFE" "H\0i\0!\0", 8);
    PortLayer::AddResourceW(First(), L"TEXT", L"Greeting", utf16.data(), static_cast<DWORD>(utf16.size()));
    PortLayer::AddResourceW(First(), L"TEXT", L"Plain", "Gr\xC3\xBC\xC3\x9F" "e", 7);
    EXPECT_EQ(L"Hi!", std::wstring(TextTools::ReadTextResource(L"Greeting", L"TEXT", 0).Ptr()));
    EXPECT_EQ(L"Gr\u00FC\u00DFe", std::wstring(TextTools::ReadTextResource(L"Plain", L"TEXT", 65001, First()).Ptr()));
}

// The object extensions' resource file is the toolset's with the name first: the same bytes, the
// same exceptions; while closed it answers as an empty file instead of raising internal errors.
TEST_F(ModuleResourcesTest, BothResourceFilesReadTheSameResource)
{
    // One implementation: the extensions' class is the toolset's under another argument order.
    EXPECT_TRUE((std::is_base_of_v<File::CResourceFile, ::CResourceFile>));
    PortLayer::AddResourceW(First(), L"DATA", L"TEN", "0123456789", 10);
    ::CResourceFile byName(L"TEN", L"DATA");
    File::CResourceFile byType(L"DATA", L"TEN");
    for (PObj::CBaseFile* file : std::vector<PObj::CBaseFile*>{&byName, &byType}) {
        char buffer[4];
        std::string read;
        for (int expected : {4, 4, 2}) {
            ASSERT_EQ(expected, file->Read(buffer, 4));
            read.append(buffer, static_cast<size_t>(expected));
        }
        EXPECT_EQ("0123456789", read);
        EXPECT_EQ(7, file->Seek(3, PObj::CBaseFile::end));
    }
    EXPECT_TRUE(byName.GetFileName() == byType.GetFileName());

    ::CResourceFile closed;
    EXPECT_EQ(5, closed.Seek(5, PObj::CBaseFile::begin));
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { closed.SetLength(-1); }));
    int type = 0;
    try {
        char buffer[1];
        closed.Read(buffer, 1);
    } catch (PObj::CFileException* e) {
        type = e->ErrorType();
        e->Delete();
    }
    EXPECT_EQ(PObj::CFileException::endOfFile, type);
    File::CResourceFile closedToo;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { closedToo.Seek(5, PObj::CBaseFile::begin); }));
}

}  // namespace ModuleResources
