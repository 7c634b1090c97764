#include <cstdlib>

#include "ArchiveTesting.h"
#include "ReportsTesting.h"
#include "Toolset/Reports/TestsFile.h"

using namespace DebugTools;
using XmlTesting::Narrow;
using XmlTesting::Wide;

namespace {

std::string Join(const PObj::CArray<PObj::CUnicodeString>& items)
{
    std::string text;
    for (int i = 0; i < items.Size(); i++)
        text += (i ? "|" : "") + Narrow(items[i]);
    return text;
}

class TestsFileTest : public XmlTesting::TempFolderTest {
protected:
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((folder / name).parent_path());
        XmlTesting::WriteBytes(folder / name, text);
    }
};

// One file with a nested group, an included file found through a variable and the base folder,
// and a container element; every item with what it inherited.
TEST_F(TestsFileTest, ItemsInheritFromTheirGroupsAndIncludes)
{
    setenv("REPORTS_TESTS_SUB", "sub", 1);
    Write("main.xml",
          "<suite>\n"
          "  <tests dll='a.dll' dlp='p.dlp' ReportUpdatePeriod='10'>\n"
          "    <test class='C.One' tag='one' dll='b.dll'/>\n"
          "    <test class='C.Two' tag='two' ReportUpdatePeriod='120' count='3'/>\n"
          "    <include path='%REPORTS_TESTS_SUB%/inner.xml' extra='not read'/>\n"
          "    <tests optional='true' timeout='30' res='r.dll, s'>\n"
          "      <test class='C.Three' tag='three' optional='false'><data x='1'/></test>\n"
          "    </tests>\n"
          "  </tests>\n"
          "  <group><test class='C.Five' resetCache='true'/></group>\n"
          "</suite>\n");
    Write("sub/inner.xml", "<tests timeout='5'><test class='C.Four' tag='four' timeout='2'/></tests>");

    CTestsFile file;
    file.Load(PathOf("main.xml"));

    struct Expected {
        const char* tag;
        const char* className;
        const char* modules;
        const char* resources;
        const char* profiles;
        int period;
        int timeout;
        bool optional;
        bool resetCache;
        const char* parameters;
    };
    const Expected expected[] = {
        {"one", "C.One", "a.dll|b.dll", "", "p.dlp", 60, 0, false, false, ""},
        {"two", "C.Two", "a.dll", "", "p.dlp", 120, 0, false, false, "<test count=\"3\"/>"},
        {"four", "C.Four", "a.dll", "", "p.dlp", 60, 5, false, false, ""},
        {"three", "C.Three", "a.dll", "r.dll|s", "p.dlp", 60, 30, true, false, "<test><data x=\"1\"/></test>"},
        {"", "C.Five", "", "", "", 60, 0, false, true, ""},
    };
    ASSERT_EQ(file.Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < file.Count(); i++) {
        const CTestsFile::CItem& item = file.Item(i);
        const Expected& e = expected[i];
        SCOPED_TRACE(e.className);
        EXPECT_EQ(Narrow(item.tag), e.tag);
        EXPECT_EQ(Narrow(item.className), e.className);
        EXPECT_EQ(Join(item.modules), e.modules);
        EXPECT_EQ(Join(item.resources), e.resources);
        EXPECT_EQ(Join(item.profiles), e.profiles);
        EXPECT_EQ(item.reportUpdatePeriod, e.period);
        EXPECT_EQ(item.timeout, e.timeout);
        EXPECT_EQ(item.optional, e.optional);
        EXPECT_EQ(item.resetCache, e.resetCache);
        EXPECT_EQ(Narrow(item.parameters), e.parameters);
    }
}

TEST_F(TestsFileTest, RequiredAttributesAreInternalErrors)
{
    const std::pair<const char*, int> cases[] = {
        {"<tests><include/></tests>", 144},
        {"<tests><test tag='no class'/></tests>", 164},
    };
    for (const auto& c : cases) {
        Write("broken.xml", c.first);
        CTestsFile file;
        EXPECT_EQ(XmlTesting::ErrorLine("Src/TestsFile", [&] { file.Load(PathOf("broken.xml")); }), c.second) << c.first;
        EXPECT_EQ(file.Count(), 0);
    }
}

TEST_F(TestsFileTest, MissingFilesAndBrokenXmlReachTheCaller)
{
    CTestsFile file;
    bool fileError = false;
    try {
        file.Load(PathOf("absent.xml"));
    } catch (PObj::CFileException* e) {
        fileError = true;
        e->Delete();
    }
    EXPECT_TRUE(fileError);

    Write("main.xml", "<tests><include path='bad.xml'/></tests>");
    Write("bad.xml", "<tests><test class='x'></tests>");
    bool parseError = false;
    try {
        file.Load(PathOf("main.xml"));
    } catch (XML::CXmlParseException* e) {
        parseError = true;
        e->Delete();
    }
    EXPECT_TRUE(parseError);
}

TEST(TestsFileCreateTest, MakesOneItemWithTheModule)
{
    CTestsFile file;
    file.Create(L"C.Old", L"old.dll");
    file.Create(L"C.New", L"new.dll");
    ASSERT_EQ(file.Count(), 1);
    EXPECT_EQ(Narrow(file.Item(0).className), "C.New");
    EXPECT_EQ(Join(file.Item(0).modules), "new.dll");
    EXPECT_EQ(file.Item(0).reportUpdatePeriod, 60);
    EXPECT_TRUE(file.Item(0).parameters.IsEmpty());
}

PObjTesting::Bytes Concat(std::initializer_list<PObjTesting::Bytes> parts)
{
    PObjTesting::Bytes bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST(TestsFileArchiveTest, ItemHasItsArchiveForm)
{
    CTestsFile::CItem item;
    item.className = L"C";
    item.tag = L"T";
    item.reportUpdatePeriod = 90;
    item.timeout = 5;
    item.optional = true;
    item.modules.Add(L"m");
    item.resources.Add(L"r");
    const PObjTesting::Bytes golden = Concat({
        {1, 'C', 0, 1, 'T', 0, 0},           // class, tag, no parameters
        PObjTesting::IntBytes({90, 5}),      // period, timeout
        {1, 0},                              // optional, reset cache
        PObjTesting::IntBytes({1}), {1, 'm', 0},  // modules
        PObjTesting::IntBytes({0}),               // profiles
        PObjTesting::IntBytes({1}), {1, 'r', 0},  // resources
    });
    PObjTesting::CArchiveFolder archives;
    EXPECT_EQ(archives.Store([&](PObj::CArchive& archive) { archive << item; }), golden);

    CTestsFile::CItem loaded;
    archives.Load(golden, [&](PObj::CArchive& archive) { archive >> loaded; });
    EXPECT_EQ(Narrow(loaded.className), "C");
    EXPECT_EQ(Narrow(loaded.tag), "T");
    EXPECT_EQ(loaded.reportUpdatePeriod, 90);
    EXPECT_EQ(loaded.timeout, 5);
    EXPECT_TRUE(loaded.optional);
    EXPECT_FALSE(loaded.resetCache);
    EXPECT_EQ(Join(loaded.modules), "m");
    EXPECT_EQ(Join(loaded.profiles), "");
    EXPECT_EQ(Join(loaded.resources), "r");

    for (size_t flag : {size_t(15), size_t(16)}) {
        PObjTesting::Bytes corrupted = golden;
        corrupted[flag] = 2;
        EXPECT_EQ(archives.LoadError(corrupted, [&](PObj::CArchive& archive) { archive >> loaded; }),
                  L"ERR_BAD_ARCHIVE")
            << flag;
    }
}

}  // namespace
