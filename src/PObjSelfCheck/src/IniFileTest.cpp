// INI files: the default and named sections, the modified flag, defaults, saving and reloading,
// a hand-written text with comments and blanks, name lists, typed values and a file that does not
// exist.
#include "PObj/Array.h"
#include "PObj/FileSystem.h"
#include "PObj/IniFile.h"
#include "PObj/TempFile.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../IniFileTest";

const CUnicodeString SimpleIniFile(L"\t// Comment\r\n"
                                   L"Key1=;\r\n"
                                   L"; Key2=2\r\n"
                                   L"\r\n"
                                   L"\r\n"
                                   L" [ Section ]\r\n"
                                   L"Key1 =1\r\n"
                                   L"[Section2] ; section comment\r\n"
                                   L"Key2= 2\r\n"
                                   L";[Section3]\r\n"
                                   L"Key3 = 3\r\n"
                                   L"[BoolSection]\r\n"
                                   L"BoolKey=yes\r\n");

bool holds(const PObj::CArray<CUnicodeString>& names, const wchar_t* name)
{
    return names.Find(CUnicodeString(name)) >= 0;
}

}  // namespace

void testIniFile()
{
    AddProgressMessage(CUnicodeString(L"Testing CIniFile..."));
    const CUnicodeString name = PObj::TempFile::New(L"tmp", L"tmp");
    {
        PObj::CIniFile ini(name);
        SELF_CHECK(ini.GetFileName() == name);
        SELF_CHECK(!ini.IsModified());
        SELF_CHECK(!ini.HasKey(L"Section", L"Key"));
        SELF_CHECK(!ini.HasSection(L""));
        ini.DeleteSection(L"Section");
        SELF_CHECK(!ini.IsModified());

        ini.SetString(L"", L"ValueFromDefaultSection", L"1");
        SELF_CHECK(ini.IsModified());
        ini.SetString(L"Section", L"Key1", L"2");
        ini.SetString(L"Section", L"Key2", L"3");
        SELF_CHECK(ini.HasSection(L""));
        SELF_CHECK(ini.HasKey(L"Section", L"Key1"));
        SELF_CHECK(ini.GetString(L"Section", L"Key2", L"") == CUnicodeString(L"3"));
        SELF_CHECK(ini.GetString(L"Def", L"Def", L"Def") == CUnicodeString(L"Def"));

        ini.Save();
        ini.SetString(L"Section", L"Key2", L"ABCD");
        SELF_CHECK(ini.GetString(L"Section", L"Key2", L"") == CUnicodeString(L"ABCD"));
        ini.SetString(L"NewSection", L"Test", L"0");
        ini.Reload();
        SELF_CHECK(!ini.HasSection(L"NewSection"));
        SELF_CHECK(ini.GetString(L"Section", L"Key2", L"") == CUnicodeString(L"3"));
    }
    {
        PObj::CIniFile ini(name);
        SELF_CHECK(ini.HasSection(L"Section"));
        SELF_CHECK(ini.HasKey(L"", L"ValueFromDefaultSection"));
        SELF_CHECK(ini.GetString(L"Section", L"Key1", L"") == CUnicodeString(L"2"));
        SELF_CHECK(ini.GetString(L"Section", L"Key2", L"") == CUnicodeString(L"3"));
        ini.DeleteSection(L"");
        SELF_CHECK(!ini.HasSection(L""));
        SELF_CHECK(ini.GetString(L"", L"ValueFromDefaultSection", L"-") == CUnicodeString(L"-"));
    }

    PObj::CFile::WriteText(name, SimpleIniFile);
    {
        PObj::CIniFile ini(name);
        PObj::CArray<CUnicodeString> names;
        ini.GetSectionNames(names);
        SELF_CHECK(names.Size() == 4);
        SELF_CHECK(holds(names, L"") && holds(names, L"Section") && holds(names, L"Section2") &&
                   holds(names, L"BoolSection"));
        ini.GetKeyNames(L"Section2", names);
        SELF_CHECK(names.Size() == 2);
        SELF_CHECK(holds(names, L"Key2") && holds(names, L"Key3"));

        SELF_CHECK(ini.HasSection(L""));
        SELF_CHECK(ini.HasSection(L"Section"));
        SELF_CHECK(ini.HasSection(L"Section2"));
        SELF_CHECK(!ini.HasSection(L"Section3"));
        SELF_CHECK(ini.HasKey(L"", L"Key1"));
        SELF_CHECK(ini.HasKey(L"Section", L"Key1"));
        SELF_CHECK(ini.HasKey(L"Section2", L"Key2"));
        SELF_CHECK(!ini.HasKey(L"", L"Key2"));
        SELF_CHECK(!ini.HasKey(L"Section3", L"Key3"));
        SELF_CHECK(ini.GetString(L"Section2", L"Key3", L"") == CUnicodeString(L"3"));
        SELF_CHECK(ini.GetString(L"Section3", L"Key3", L"").IsEmpty());
        SELF_CHECK(ini.GetString(L"", L"Key1", L"") == CUnicodeString(L";"));
        SELF_CHECK(ini.GetString(L"Section", L"Key1", L"") == CUnicodeString(L"1"));
        names.DeleteAll();
    }

    PObj::CFile::WriteText(name, SimpleIniFile);
    {
        PObj::CIniFile ini(name);
        SELF_CHECK(ini.GetValue(L"Section", L"Key1", 0) == 1);
        ini.SetValue(L"BoolSection", L"BoolKey2", false);
        SELF_CHECK(ini.GetValue(L"BoolSection", L"BoolKey2", true) == false);
        ini.SetValue(L"BoolSection", L"DoubleKey", 0.632);
        SELF_CHECK(ini.GetValue(L"BoolSection", L"DoubleKey", 0.0) == 0.632);
    }
    PObj::TempFile::Delete(name);

    // A file whose folder does not exist reads as empty.
    const CUnicodeString missing(L"/home/user/ACDFEAGADFASDFASDFASDF.ini");
    SELF_CHECK(!PObj::FileSystem::AccessFile(missing, 0xff00ff00));
    {
        PObj::CIniFile ini(missing);
        SELF_CHECK(!ini.HasSection(L"AAA"));
        SELF_CHECK(!ini.HasKey(L"", L"Key"));
        SELF_CHECK(ini.GetString(L"Section", L"GGG", L"DefValue") == CUnicodeString(L"DefValue"));
    }
}
