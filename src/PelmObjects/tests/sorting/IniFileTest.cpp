// INI files and their typed values; text streams.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <unistd.h>

#include "PObj/Array.h"
#include "PObj/IniFile.h"
#include "PObj/MemoryFile.h"
#include "PObj/TextStream.h"
#include "PObjTesting.h"

using namespace PObj;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/PelmIniTestXXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path = pattern;
    }
    void TearDown() override { unlink(path.c_str()); }
    void WriteFile(const std::string& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    CUnicodeString Name() const { return CUnicodeString(path.c_str()); }
    std::string path;
};

const char* const SimpleIniFile =
    "\t// Comment\n"
    "Key1=;\n"
    "[Section]\n"
    "Key1=1\n"
    ";[Section3]\n"
    " [ Section2 ] trailing\n"
    "  Key2 = 2\n"
    "Key3 = 3\n"
    "[BoolSection]\r\n"
    "BoolKey=yes\r\n"
    "Number=12x\n";


TEST_F(IniFileTest, ReadsTheSyntax)
{
    WriteFile(SimpleIniFile);
    CIniFile ini(Name());
    EXPECT_FALSE(ini.IsModified());
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        bool exists;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"", L"Key1", true, L";"},  // a ";" after "=" belongs to the value
        {L"Section", L"Key1", true, L"1"},
        {L"Section2", L"Key2", true, L"2"},
        {L"Section2", L"Key3", true, L"3"},  // a comment looking like a header opens nothing
        {L"section2", L"key3", true, L"3"},
        {L"BoolSection", L"BoolKey", true, L"yes"},
        {L"", L"Key2", false, L"-"},
        {L"Section3", L"Key3", false, L"-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.HasKey(c.section, c.key), c.exists) << c.section << L"/" << c.key;
        EXPECT_EQ(ini.GetString(c.section, c.key, L"-"), c.value) << c.section << L"/" << c.key;
    }
    EXPECT_FALSE(ini.HasSection(L"Section3"));
}

TEST_F(IniFileTest, TypedValuesFallBackToTheDefault)
{
    WriteFile(SimpleIniFile);
    CIniFile ini(Name());
    EXPECT_EQ(ini.GetValue(L"Section", L"Key1", 0), 1);
    EXPECT_EQ(ini.GetValue(L"BoolSection", L"Number", 5), 5);  // not a number
    EXPECT_EQ(ini.GetValue(L"BoolSection", L"Missing", -3), -3);
    EXPECT_EQ(ini.GetValue(L"BoolSection", L"Number", 0.5), 0.5);
    ini.SetValue(L"BoolSection", L"BoolKey2", false);
    EXPECT_FALSE(ini.GetValue(L"BoolSection", L"BoolKey2", true));
    ini.SetValue(L"BoolSection", L"DoubleKey", 0.632);
    ini.SetValue(L"BoolSection", L"IntKey", -12);
    ini.Save();
    CIniFile again(Name());
    EXPECT_EQ(again.GetValue(L"BoolSection", L"DoubleKey", 0.0), 0.632);
    EXPECT_EQ(again.GetValue(L"BoolSection", L"IntKey", 0), -12);
    EXPECT_EQ(again.GetString(L"", L"Key1", L""), L";");
}

TEST_F(IniFileTest, ChangesSaveReloadAndDelete)
{
    CIniFile ini(Name());
    ini.DeleteSection(L"Section");
    EXPECT_FALSE(ini.IsModified());
    EXPECT_FALSE(ini.HasSection(L""));
    ini.SetString(L"", L"FromDefault", L"1");
    ini.SetString(L"Section", L"Key2", L"3");
    EXPECT_TRUE(ini.IsModified());
    ini.Save();
    EXPECT_FALSE(ini.IsModified());
    ini.SetString(L"Section", L"Key2", L"ABCD");
    ini.SetString(L"NewSection", L"Test", L"0");
    ini.Reload();
    EXPECT_FALSE(ini.HasSection(L"NewSection"));
    EXPECT_EQ(ini.GetString(L"Section", L"Key2", L""), L"3");
    ini.DeleteSection(L"");
    EXPECT_FALSE(ini.HasSection(L""));
    EXPECT_EQ(ini.GetString(L"", L"FromDefault", L"-"), L"-");

    CIniFile missing(L"/nonexistent-folder/none.ini");
    EXPECT_FALSE(missing.HasSection(L""));
    EXPECT_EQ(missing.GetString(L"Section", L"GGG", L"DefValue"), L"DefValue");
}

TEST_F(IniFileTest, ReadsUtf16Files)
{
    std::string bytes = "\xFF\xFE";
    for (char ch : std::string("[S]\nK=v\n")) {
        bytes += ch;
        bytes += '\0';
    }
    WriteFile(bytes);
    CIniFile ini(Name());
    EXPECT_EQ(ini.GetString(L"S", L"K", L""), L"v");
}

TEST(TextStreamTest, WritesIntegersInBothFormats)
{
    CMemoryFile wide;
    {
        CTextStream stream(&wide, CTextStream::F_Unicode);
        stream.writeString(L"int", 3);
        stream.write(12);
        stream.write(-5);
    }
    const unsigned char expectedWide[] = {0xFF, 0xFE, 'i', 0, 'n', 0, 't', 0, '1', 0, '2', 0, '-', 0, '5', 0};
    ASSERT_EQ(wide.GetLength(), static_cast<int64_t>(sizeof(expectedWide)));
    EXPECT_EQ(0, memcmp(wide.GetBuffer(), expectedWide, sizeof(expectedWide)));

    CMemoryFile bytes;
    CTextStream stream(&bytes, CTextStream::F_ANSI);
    stream.writeString("int", 3);
    stream.write(12);
    ASSERT_EQ(bytes.GetLength(), 5);
    EXPECT_EQ(0, memcmp(bytes.GetBuffer(), "int12", 5));

    CTextStream odd(&bytes, 7);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { odd.write(1); }));
}

std::vector<std::string> Texts(const PObj::CArray<PObj::CUnicodeString>& names)
{
    std::vector<std::string> texts;
    for (int i = 0; i < names.Size(); i++)
        texts.push_back(PObj::WideToUtf8(names[i].Ptr(), names[i].Length()).Ptr());
    return texts;
}

TEST_F(IniFileTest, ListsSectionAndKeyNamesInFileOrder)
{
    WriteFile(SimpleIniFile);
    CIniFile ini(Name());
    PObj::CArray<PObj::CUnicodeString> names;
    names.Add(L"stale");
    ini.GetSectionNames(names);
    EXPECT_EQ((std::vector<std::string>{"", "Section", "Section2", "BoolSection"}), Texts(names));
    struct {
        const wchar_t* section;
        std::vector<std::string> keys;
    } cases[] = {
        {L"Section2", {"Key2", "Key3"}},
        {L"boolsection", {"BoolKey", "Number"}},
        {L"", {"Key1"}},
        {L"Section3", {}},
    };
    for (const auto& c : cases) {
        ini.GetKeyNames(c.section, names);
        EXPECT_EQ(c.keys, Texts(names)) << PObj::WideToUtf8(c.section, static_cast<int>(wcslen(c.section))).Ptr();
    }
    ini.SetString(L"Added", L"New", L"1");
    ini.GetSectionNames(names);
    EXPECT_EQ(5, names.Size());
}

}  // namespace
