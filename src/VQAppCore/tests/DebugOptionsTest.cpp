// The debug options: defaults of an empty store, a load and store that changes nothing, the string
// members, bit queries and the copy of technical bits into batch options.
#include <fstream>
#include <iterator>
#include <string>

#include "AppCoreTesting.h"
#include "Engine/Options.h"
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PObjTesting.h"
#include "VQAppCore/DebugOptions.h"

namespace DebugOptionsTests {

// A file that cannot be opened gives an empty string rather than an error, so callers must make
// sure of the path first.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stored values with flags written as the numbers they are read as.
std::string storedValues(const std::string& path)
{
    std::string text = readFile(path);
    for (auto [from, to] : {std::pair<std::string, std::string>{"<true/>", "<integer>1</integer>"},
                            std::pair<std::string, std::string>{"<false/>", "<integer>0</integer>"}}) {
        // The search goes on from the place of the last replacement. It ends because neither
        // integer form contains the flag text being looked for.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    }
    return text;
}

std::string utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

TEST_F(AppCoreStoreTest, DebugOptionsOfAnEmptyStore)
{
    std::string exeDir = utf8(PObj::FileSystem::GetEXEDir());
    // The program folder is expected to end in its separator, since file names are joined to it
    // directly. The blank line after the tech value is the untitled path, empty by default, which
    // the next test fills with /work/untitled.
    std::string expected = "shell=4000000 tech=1\n\n" + folder + "/data/report.xml\n" + exeDir +
                           "Pelmark.Test.xml\n" + exeDir + "Help\nquick\n" + exeDir +
                           "help.convert.xml\ncount=2147483647 interval=30\n";
    EXPECT_EQ(expected, Child({"debug-load"}));
}

TEST_F(AppCoreStoreTest, DebugOptionsLoadThenStoreChangesNothingStored)
{
    // The child process fills the store first, so the file compared below holds the full set of
    // keys and not just the three written here.
    Child({"debug-load"});  // the settings store their defaults
    UserDefaults::Synchronize();
    // All three values differ from the defaults. They turn shell=4000000 into 4004000 and tech=1
    // into 0 in the load further down, so a store that wrote defaults back would show up.
    UserDefaults::SetString(L"TestFile", L"/elsewhere/tests.xml");
    UserDefaults::SetNumber(L"ShowScrollDeadZones", 1);
    UserDefaults::SetNumber(L"UseWarmUp", 0);
    std::string defaultsFile;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder + "/config"))
        if (entry.path().extension() == ".plist")
            defaultsFile = entry.path().string();
    // Without this stop, two reads of an empty path would both give empty text and the comparison
    // below would pass.
    ASSERT_FALSE(defaultsFile.empty());
    std::string before = storedValues(defaultsFile);
    // Shows that the file found really holds the debug options before its text is taken as the
    // reference.
    EXPECT_NE(std::string::npos, before.find("<key>OnlyModalScenarios</key>"));
    Child({"debug-roundtrip"});
    EXPECT_EQ(before, storedValues(defaultsFile));

    std::string loaded = Child({"debug-load"});
    // A position of 0 means that the output begins with this text.
    EXPECT_EQ(0u, loaded.find("shell=4004000 tech=0\n")) << loaded;
    EXPECT_NE(std::string::npos, loaded.find("\n/elsewhere/tests.xml\n")) << loaded;

    // A string member reaches the store only through the store operation.
    Child({"debug-untitled", "/work/untitled"});
    // The tech value is still 0 here because the flag written above remains in the store.
    EXPECT_NE(std::string::npos, Child({"debug-load"}).find("tech=0\n/work/untitled\n"));
}

TEST(DebugOptionsTest, BitQueries)
{
    // The debug object is one instance for the whole process, so the bits are saved here and put
    // back after the loop.
    CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
    IBinaryAttributes* tech = debug.GetTechOptions();
    uint32_t saved = tech->GetAllAttributes();
    // A query is true only if each asked bit is set: 0x1 lacks 0x8 of the asked 0x9, while 0x9 has
    // both. Asking for no bits is true even when none are set.
    struct Case {
        uint32_t set;
        uint32_t asked;
        bool answer;
    } cases[] = {
        {0x1, 0x1 | 0x8, false}, {0x9, 0x1 | 0x8, true}, {0x8, 0x8, true}, {0x0, 0x0, true}, {0x4000, 0x4000, true},
        {0x4000, 0x2, false},
    };
    for (const Case& c : cases) {
        // The full mask replaces the whole value, so no bit of the previous case remains.
        tech->ChangeAttributes(0xFFFFFFFF, c.set);
        EXPECT_EQ(c.answer, CPelmDebugSupport::HasTechOptionsDebugAttribute(c.asked)) << c.set << " " << c.asked;
    }
    tech->ChangeAttributes(0xFFFFFFFF, saved);
    debug.SetDebugHelpTag(L"full");
    EXPECT_STREQ(L"full", debug.GetDebugHelpTag().Ptr());
}

TEST(DebugOptionsTest, TechnicalBitsReachTheBatchOptions)
{
    CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
    IBinaryAttributes* tech = debug.GetTechOptions();
    uint32_t saved = tech->GetAllAttributes();
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // This stop comes before the first change of the shared bits, so leaving here needs no
    // restore.
    ASSERT_TRUE(options);
    // One options object serves all rows, so the copy must clear bits as well as set them: the
    // second row sets 0x884 in the image options and the third expects 0 there. Analysis bit 0x1
    // is on without technical bits, and the third row trades it for 0x40 and 0x80.
    struct Case {
        uint32_t tech;
        uint32_t image, analysis, rtf, pdf, pdfa;
    } cases[] = {
        {0x0, 0x0, 0x1, 0x0, 0x0, 0x0},
        {0x20 | 0x40 | 0x80, 0x800 | 0x80 | 0x4, 0x1, 0x0, 0x0, 0x0},
        {0x100 | 0x200 | 0x400, 0x0, 0x40 | 0x80, 0x0, 0x0, 0x0},
        {0x800 | 0x1000, 0x0, 0x1, 0x80000, 0x401, 0x400},
    };
    // Each mask is the union of the bits its column can expect, such as 0x800, 0x80 and 0x4 giving
    // 0x884. Other bits of the options are left out of the comparison.
    const uint32_t imageMask = 0x884, analysisMask = 0xC1, rtfMask = 0x80000, pdfMask = 0x401, pdfaMask = 0x400;
    for (const Case& c : cases) {
        tech->ChangeAttributes(0xFFFFFFFF, c.tech);
        // The colour is not supported: its internal error ends the copy after the bits.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { debug.SynchronizeOptionsWithDebug(options.Ptr()); }));
        EXPECT_EQ(c.image, options->ImagePreprocessOptions()->GetAllAttributes() & imageMask) << c.tech;
        EXPECT_EQ(c.analysis, options->PageAnalysisOptions()->GetAllAttributes() & analysisMask) << c.tech;
        IExportOptions* exportOptions = options->ExportOptions();
        EXPECT_EQ(c.rtf, exportOptions->RTFExportOptions()->GetAllAttributes() & rtfMask) << c.tech;
        EXPECT_EQ(c.pdf, exportOptions->PDFExportOptions()->GetAllAttributes() & pdfMask) << c.tech;
        EXPECT_EQ(c.pdfa, exportOptions->PDFAExportOptions()->GetAllAttributes() & pdfaMask) << c.tech;
    }
    tech->ChangeAttributes(0xFFFFFFFF, saved);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { debug.SynchronizeOptionsWithDebug(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { debug.SetHyperlinksColor(0x123456); }));
}

}  // namespace DebugOptionsTests
