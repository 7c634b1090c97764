/*
 * Checks the table of debug timers, which is keyed by module path and timer name: adding one
 * snapshot to another, the archived bytes, the XML report and the choice of modules. GetTimer()
 * makes an entry when there is none and returns a reference, so the tests fill a snapshot by
 * assigning through it and read results back the same way. Archive and report are compared as a
 * whole, so a change of field order, sorting or number format fails here.
 */
#include "DiagnosticsTesting.h"
#include "PObjTesting.h"
#include "PObj/MemoryFile.h"
#include "Toolset/Diagnostics/DebugTimersSnapshot.h"
#include "Toolset/XmlTree/XMLNode.h"

namespace {

// The toolset's own XML tree as the element a snapshot writes into.
class CNodeElement {
public:
    explicit CNodeElement(XML::CXMLNode* node) : node(node) {}
    CNodeElement AppendChild(const PObj::CUnicodeString& name) { return CNodeElement(node->AddChildNode(name, L"")); }
    void SetAttribute(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value)
    {
        node->addNewAttribute(name, value);
    }

private:
    // Not owned. Copies of the wrapper write into the same node, so the tree has to outlive them.
    XML::CXMLNode* node;
};

void fill(CDebugTimersSnapshot& snapshot)
{
    CDebugTimersSnapshot::CTimerInfo& b = snapshot.GetTimer(L"/opt/lib/libEngine.so", L"b");
    // The values stand in the order counter, time, hits.
    b = {4, 1.5, 3};
    snapshot.GetTimer(L"/opt/lib/libEngine.so", L"a") = {1, 0.25, 1};
    snapshot.GetTimer(L"/opt/lib/libEngine.so", L"c") = {0, 2.0, 4};
    snapshot.GetTimer(L"/opt/lib/Export.so", L"write") = {7, 0.5, 2};
}

}  // namespace

TEST(DebugTimersSnapshot, AddsCopiesThenSums)
{
    CDebugTimersSnapshot source;
    fill(source);
    CDebugTimersSnapshot total;
    total.Add(source);
    // A copy, not a reference, so it has to be read again after the next Add().
    CDebugTimersSnapshot::CTimerInfo b = total.GetTimer(L"/opt/lib/libEngine.so", L"b");
    EXPECT_EQ(4, b.counter);
    EXPECT_EQ(1.5, b.time);
    EXPECT_EQ(3, b.hits);

    // The first Add() made the entries and this one finds them, so the fields are summed: 4 + 4 =
    // 8, 1.5 + 1.5 = 3.0, 3 + 3 = 6. These times are exact in binary, which allows a plain
    // comparison.
    total.Add(source);
    b = total.GetTimer(L"/opt/lib/libEngine.so", L"b");
    EXPECT_EQ(8, b.counter);
    EXPECT_EQ(3.0, b.time);
    EXPECT_EQ(6, b.hits);
    EXPECT_EQ(14, total.GetTimer(L"/opt/lib/Export.so", L"write").counter);

    CDebugTimersSnapshot negative;
    negative.GetTimer(L"/opt/lib/libEngine.so", L"b") = {-100, 0, 1};
    // The total holds 8 for "b", so adding -100 would bring it to -92. Add() raises an internal
    // error instead.
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/DebugTimersSnapshot", 147, [&] { total.Add(negative); }));

    total.DiffFromCurrentSnapshot();  // no timer source: nothing is current
    EXPECT_EQ(0, total.GetTimers().Size());
}

TEST(DebugTimersSnapshot, ArchivesCounterTimeAndHits)
{
    CDebugTimersSnapshot source;
    // Each byte of the counter differs, so the stored bytes show their order: the lowest, 8, comes
    // first.
    source.GetTimer(L"M", L"t") = {0x0102030405060708LL, 0.5, 9};
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        source.Serialize(archive);
        // Closed before the buffer is read, so that nothing is still held back in the archive.
        archive.Close();
    }
    const std::vector<unsigned char> stored(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    // One module "M" holding one timer "t": counter, time, hits.
    const std::vector<unsigned char> expected = {
        1, 0, 0, 0, 1, 'M', 0,                          // one module, its name
        1, 0, 0, 0, 1, 't', 0,                          // one timer, its name
        8, 7, 6, 5, 4, 3, 2, 1,                         // counter
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                   // time 0.5
        9, 0, 0, 0};                                    // hits
    // 34 bytes in all: 7 for the module, 7 for the timer's name, then 8, 8 and 4 for its values.
    // The length is compared too, so an added field fails.
    EXPECT_EQ(expected, stored);

    // Writing left the position at the end, where loading would find no data.
    file.Seek(0, PObj::CBaseFile::begin);
    CDebugTimersSnapshot loaded;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load);
        loaded.Serialize(archive);
    }
    const CDebugTimersSnapshot::CTimerInfo& timer = loaded.GetTimer(L"M", L"t");
    EXPECT_EQ(0x0102030405060708LL, timer.counter);
    EXPECT_EQ(0.5, timer.time);
    EXPECT_EQ(9, timer.hits);
}

TEST(DebugTimersSnapshot, WritesModulesAndSortedTimersAsXml)
{
    XML::CXMLNode empty(L"report");
    CDebugTimersSnapshot nothing;
    // An empty snapshot still writes its element, only without children.
    nothing.DumpDebugTimers(CNodeElement(&empty));
    EXPECT_EQ(std::wstring(L"<report>\r\n\t<debugTimers/>\r\n</report>\r\n"), empty.ToString().Ptr());

    CDebugTimersSnapshot snapshot;
    snapshot.GetTimer(L"/opt/lib/libEngine.so", L"b") = {4, 1.5, 3};
    snapshot.GetTimer(L"/opt/lib/libEngine.so", L"a") = {1, 0.25, 1};
    snapshot.GetTimer(L"/opt/lib/libEngine.so", L"c") = {0, 2.0, 4};
    XML::CXMLNode report(L"report");
    // The timers were added as b, a, c and come out sorted by name. The module's name is the last
    // part of its path, and timePerHit is time divided by hits: 1.5 / 3 = 0.5 for "b" and 2.0 / 4
    // = 0.5 for "c".
    snapshot.DumpDebugTimers(CNodeElement(&report));
    EXPECT_EQ(std::wstring(
                  L"<report>\r\n"
                  L"\t<debugTimers>\r\n"
                  L"\t\t<module name=\"libEngine.so\" path=\"/opt/lib/libEngine.so\">\r\n"
                  L"\t\t\t<timer name=\"a\" hits=\"1\" timePerHit=\"0.250000\" time=\"0.250000\"/>\r\n"
                  L"\t\t\t<timer name=\"b\" hits=\"3\" timePerHit=\"0.500000\" time=\"1.500000\"/>\r\n"
                  L"\t\t\t<timer name=\"c\" hits=\"4\" timePerHit=\"0.500000\" time=\"2.000000\"/>\r\n"
                  L"\t\t</module>\r\n"
                  L"\t</debugTimers>\r\n"
                  L"</report>\r\n"),
              report.ToString().Ptr());

    CDebugTimersSnapshot zeroHits;
    // With no hits there is no time per hit to compute, and the report raises an internal error
    // rather than divide by zero.
    zeroHits.GetTimer(L"/m", L"t") = {0, 1.0, 0};
    XML::CXMLNode other(L"report");
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/DebugTimersSnapshot", 188, [&] { zeroHits.DumpDebugTimers(CNodeElement(&other)); }));
}

TEST(DebugTimersSnapshot, ReportsTheSuitesModulesOnly)
{
    // The cases show that the beginning of the file name decides, without regard to case:
    // "ENGINETest" and "Exporter.so" match, "libEngine.so" does not, and a folder named "Engine"
    // does not count. The report itself does not apply this choice, as it lists libEngine.so in
    // the test above.
    struct Case {
        const wchar_t* path;
        bool used;
    } cases[] = {
        {L"/opt/Export.dylib", true},       {L"/opt/engine.so", true},         {L"/opt/ENGINETest", true},
        {L"/opt/AutoTasks", true},          {L"/opt/pelmui.so", true},         {L"/opt/BgRunner.so", true},
        {L"/opt/DebugToolsInternal", true}, {L"/opt/libEngine.so", false},     {L"/opt/Engine/lib.so", false},
        {L"/opt/Exporter.so", true},        {L"/opt/VQAppCore", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.used, CDebugTimersSnapshot::useTimersForModule(c.path)) << PObj::WideToUtf8(c.path, static_cast<int>(wcslen(c.path))).Ptr();
}
