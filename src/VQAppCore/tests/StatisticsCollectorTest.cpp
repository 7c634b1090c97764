// The statistics collector and its data file: files of versions 2 to 4 read and saved as 4,
// damaged files, the report's exact text, merging of periods, private files and a second process
// that finds the data file held.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "ArchiveTesting.h"
#include "EngineTesting.h"
#include "PObj/ApplicationFolders.h"
#include "PObjTesting.h"
#include "StatisticsTesting.h"
#include "VQAppCore/ShellStatistic.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The archive bytes of a data file of a version, with the counts below (an options base of 0
// gives zero option counters).
Bytes dataFile(int version, int scanBase, int optionsBase, long long period, int otherCancels)
{
    PObjTesting::CArchiveFolder folder;
    return folder.Store([&](PObj::CArchive& archive) {
        archive.WriteSmallValue(version);
        archive.WriteSmallValue(1);
        for (int i = 0; i < 7; i++)
            archive << (scanBase + i);
        COpenStatistic open;
        open.openFile = 3;
        open.Serialize(archive);
        CExportStatistic exportRecord;
        exportRecord.Serialize(archive);
        CRecognitionStatistic recognition;
        recognition.OnAddingPagesToBatch(0);
        recognition.Serialize(archive);
        if (version >= 3) {
            archive.WriteSmallValue(1);
            for (int i = 0; i < 11; i++)
                archive << (optionsBase == 0 ? 0 : optionsBase + i);
        }
        COtherStatistic other;
        for (int i = 0; i < otherCancels; i++)
            other.OnCancel();
        other.Serialize(archive);
        if (version >= 4)
            archive << period;
    });
}

std::vector<std::pair<std::wstring, std::wstring>> countersIn(const std::wstring& xml, const std::wstring& element)
{
    std::vector<std::pair<std::wstring, std::wstring>> found;
    const size_t start = xml.find(L"<" + element + L">");
    const size_t end = xml.find(L"</" + element + L">");
    if (start == std::wstring::npos || end == std::wstring::npos)
        return found;
    const std::wstring inner = xml.substr(start, end - start);
    static const std::wregex counter(L"<counter name=\"([^\"]*)\" value=\"([^\"]*)\" />");
    for (std::wsregex_iterator it(inner.begin(), inner.end(), counter), last; it != last; ++it)
        found.emplace_back((*it)[1], (*it)[2]);
    return found;
}

class StatisticsCollectorTest : public StatisticsTesting::StatisticsTest {};

TEST_F(StatisticsCollectorTest, DataFilesOfVersionsTwoToFourAreSavedAsFour)
{
    const long long period = StatisticsTesting::FixedNow().GetTime() - INT64_C(864000000000) * 5;
    struct Case {
        int version;
        bool options;
        bool timers;
    } cases[] = {{2, false, false}, {3, true, false}, {4, true, true}};
    for (const Case& c : cases) {
        StatisticsTesting::WriteFile(StatisticsTesting::DataFilePath(), dataFile(c.version, 10, 100, period, 2));
        const std::wstring xml = CShellStatistic().GenerateXML(false).Ptr();
        auto scan = countersIn(xml, L"scan");
        ASSERT_EQ(7u, scan.size()) << c.version;
        EXPECT_EQ(L"nativeScan", scan[0].first);
        EXPECT_EQ(L"10", scan[0].second);
        EXPECT_EQ(L"orientationChangedEvents", scan[6].first);
        EXPECT_EQ(L"16", scan[6].second);
        EXPECT_EQ(c.options ? 11u : 0u, countersIn(xml, L"registryOptions").size()) << c.version;
        EXPECT_NE(std::wstring::npos, xml.find(L"<counter name=\"openFile\" value=\"3\" />")) << c.version;
        EXPECT_NE(std::wstring::npos, xml.find(L"<counter name=\"autoReadCount\" value=\"1\" />")) << c.version;
        EXPECT_NE(std::wstring::npos, xml.find(L"<counter name=\"cancelEvents\" value=\"2\" />")) << c.version;
        // Without a stored period the report has no timers.
        EXPECT_EQ(c.timers, xml.find(L"<timers ") != std::wstring::npos) << c.version;

        // Saving this run's counts writes version 4 with the stored counts added.
        CShellStatistic run;
        run.other.OnCancel();
        run.SaveStatistic();
        const Bytes expected = dataFile(4, 10, c.options ? 100 : 0, c.timers ? period : 0, 3);
        const Bytes saved = StatisticsTesting::ReadFile(StatisticsTesting::DataFilePath());
        EXPECT_EQ(expected, saved) << c.version;
        for (size_t i = 0; i < expected.size() && i < saved.size(); i++)
            if (expected[i] != saved[i]) {
                ADD_FAILURE() << c.version << " first difference at " << i << ": " << int(expected[i]) << " vs " << int(saved[i]) << " of " << expected.size() << "/" << saved.size();
                break;
            }
    }
}

TEST_F(StatisticsCollectorTest, DamagedFilesFallBack)
{
    const Bytes good = dataFile(4, 10, 100, 0, 2);
    // The recognition record's language list count sits after its counters: a count far beyond the
    // file is refused before anything is allocated.
    PObjTesting::CArchiveFolder folder;
    Bytes beforeLanguages = folder.Store([&](PObj::CArchive& archive) {
        archive.WriteSmallValue(4);
        archive.WriteSmallValue(1);
        for (int i = 0; i < 7; i++)
            archive << (10 + i);
        COpenStatistic().Serialize(archive);
        CExportStatistic().Serialize(archive);
        archive.WriteSmallValue(CRecognitionStatistic::CurrentVersion);
        for (int i = 0; i < 7; i++)
            archive << 1;
        archive.WriteSmallValue(0);
    });
    struct Case {
        const char* what;
        Bytes bytes;
        int nativeScans;  // -1: the scan record stays zero
    } cases[] = {
        {"cut inside the scan record", Bytes(good.begin(), good.begin() + 10), 10},
        {"cut after the scan record", Bytes(good.begin(), good.begin() + 30), 10},
        {"version 1", [] { Bytes b = dataFile(4, 10, 100, 0, 2); b[0] = 1; return b; }(), -1},
        {"version 5", [] { Bytes b = dataFile(4, 10, 100, 0, 2); b[0] = 5; return b; }(), -1},
        {"scan record of version 2", [] { Bytes b = dataFile(4, 10, 100, 0, 2); b[1] = 2; return b; }(), -1},
        {"a huge language count",
         [&] {
             Bytes b = beforeLanguages;
             for (unsigned char x : {0xFF, 0xFF, 0xFF, 0x7F})
                 b.push_back(x);
             return b;
         }(),
         10},
        {"a negative language count",
         [&] {
             Bytes b = beforeLanguages;
             for (unsigned char x : {0xFF, 0xFF, 0xFF, 0xFF})
                 b.push_back(x);
             return b;
         }(),
         10},
        {"garbage", Bytes(64, 0xEE), -1},
    };
    for (const Case& c : cases) {
        StatisticsTesting::WriteFile(StatisticsTesting::DataFilePath(), c.bytes);
        std::wstring xml;
        EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { xml = CShellStatistic().GenerateXML(true).Ptr(); }))
            << c.what;
        auto scan = countersIn(xml, L"scan");
        ASSERT_EQ(7u, scan.size()) << c.what;
        EXPECT_EQ(c.nativeScans < 0 ? L"0" : std::to_wstring(c.nativeScans), scan[0].second) << c.what;
        // A save replaces the damaged record with a sound one.
        CShellStatistic().SaveStatistic();
        const Bytes saved = StatisticsTesting::ReadFile(StatisticsTesting::DataFilePath());
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(4, saved[0]) << c.what;
    }
}

TEST_F(StatisticsCollectorTest, TheReportText)
{
    // A first run: the data file is made, privately, and the period starts at the load.
    const std::wstring xml = CShellStatistic().GenerateXML(false).Ptr();
    EXPECT_EQ(L"<?xml version=\"1.0\" ?><statistic xmlns=\"urn:zarvo-xml-schemas-pelmark-statistics:stat.v2.4\">"
              L"<timers begin=\"01.03.2026 12:00:00\" end=\"01.03.2026 12:00:00\"></timers>"
              L"<Pelmark><scan></scan>"
              L"<open><PagesFromFileExtensions></PagesFromFileExtensions></open>"
              L"<export><version name=\"MSOfficeVer\" value=\"14\" /><version name=\"OpenOfficeVer\" value=\"3\" />"
              L"</export>"
              L"<recognition><mruLanguages></mruLanguages></recognition>"
              L"<registryOptions></registryOptions>"
              L"<quicktask></quicktask><other><imagesops></imagesops></other></Pelmark></statistic>",
              xml);
    struct stat info = {};
    ASSERT_EQ(0, stat(StatisticsTesting::DataFilePath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    const std::string folder = StatisticsTesting::Utf8(PObj::FileSystem::GetApplicationDataPath(1));
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);

    // With zeros written every scan and option counter is there.
    const std::wstring zeros = CShellStatistic().GenerateXML(true).Ptr();
    const auto scan = countersIn(zeros, L"scan");
    const auto options = countersIn(zeros, L"registryOptions");
    std::vector<std::wstring> names;
    for (const auto& counter : scan)
        names.push_back(counter.first + L"=" + counter.second);
    for (const auto& counter : options)
        names.push_back(counter.first + L"=" + counter.second);
    EXPECT_EQ((std::vector<std::wstring>{L"nativeScan=0", L"pelmScan=0", L"nativeScannedImages=0",
                                         L"pelmScannedImages=0", L"splits=0", L"photos=0",
                                         L"orientationChangedEvents=0", L"invertColors=0", L"convertToBw=0",
                                         L"findTablesWithForcedSeparator=0", L"oneLineInCell=0",
                                         L"replaceUncertainWordsWithImage=0", L"bwInImageWindow=0",
                                         L"bwInZoomWindow=0", L"switchOffScrollbarsInZoom=0",
                                         L"dontSeekForBarCodes=0", L"dontExportLinks=0", L"lightHyperLink=0"}),
              names);
}

TEST_F(StatisticsCollectorTest, SavesAddUpAndKeepTheEarliestPeriod)
{
    const PObj::CTime now = StatisticsTesting::FixedNow();
    const int64_t day = INT64_C(864000000000);
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    for (int i = 0; i < 3; i++)
        pages.Add(EngineTesting::AddPage(batch.Ptr()));

    CShellStatistic first;
    first.periodStart = PObj::CTime(now.GetTime() - 2 * day);
    first.scan.OnScan(true, pages, 1, 0, 0);
    first.SaveStatistic();
    CShellStatistic second;
    second.periodStart = PObj::CTime(now.GetTime() - 9 * day);
    second.scan.OnScan(false, pages, 0, 0, 0);
    second.SaveStatistic();
    CShellStatistic third;
    third.periodStart = PObj::CTime(now.GetTime() - 1 * day);
    third.scan.OnScan(true, CBatchPagesArray(), 0, 0, 0);
    third.SaveStatistic();

    const std::wstring xml = CShellStatistic().GenerateXML(false).Ptr();
    EXPECT_NE(std::wstring::npos, xml.find(L"<timers begin=\"20.02.2026 12:00:00\" end=\"01.03.2026 12:00:00\"></timers>"));
    EXPECT_EQ(L"<scan><counter name=\"nativeScan\" value=\"1\" /><counter name=\"pelmScan\" value=\"1\" />"
              L"<counter name=\"nativeScannedImages\" value=\"2\" /><counter name=\"pelmScannedImages\" value=\"3\" />"
              L"<counter name=\"splits\" value=\"1\" /></scan>",
              xml.substr(xml.find(L"<scan>"), xml.find(L"</scan>") + 7 - xml.find(L"<scan>")));

    // Reset: the file holds an empty collector; the in-memory counts start a new period now.
    CShellStatistic reset;
    reset.scan.OnScan(true, pages, 0, 0, 0);
    reset.ResetData();
    EXPECT_EQ(now.GetTime(), reset.periodStart.GetTime());
    EXPECT_EQ(0, reset.scan.Counters[0]);
    const std::wstring after = CShellStatistic().GenerateXML(false).Ptr();
    EXPECT_NE(std::wstring::npos, after.find(L"<scan></scan>"));
    EXPECT_EQ(std::wstring::npos, after.find(L"<timers "));
}

TEST_F(StatisticsCollectorTest, ASecondProcessSkipsOnTheHeldFile)
{
    StatisticsTesting::WriteFile(StatisticsTesting::DataFilePath(), dataFile(4, 10, 100, 0, 2));
    const Bytes before = StatisticsTesting::ReadFile(StatisticsTesting::DataFilePath());
    PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
    const std::string command = "'" + StatisticsTesting::Utf8(dir) + "VQAppCoreTestChild' statistics-hold 4000";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, child);
    char line[64] = {};
    ASSERT_NE(nullptr, fgets(line, sizeof line, child));
    EXPECT_STREQ("held\n", line);

    CShellStatistic run;
    run.other.OnCancel();
    const auto start = std::chrono::steady_clock::now();
    run.SaveStatistic();
    const std::wstring xml = CShellStatistic().GenerateXML(false).Ptr();
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Two operations, each skipped after its wait: the save lost its counts, the report has only
    // those of the run (none).
    EXPECT_GE(waited, 2 * 1000 - 100);
    EXPECT_LT(waited, 4000);
    EXPECT_EQ(std::wstring::npos, xml.find(L"cancelEvents"));
    EXPECT_EQ(before, StatisticsTesting::ReadFile(StatisticsTesting::DataFilePath()));
    EXPECT_EQ(0, pclose(child));

    // Once the other process is done the file is there again.
    run.SaveStatistic();
    EXPECT_TRUE(CShellStatistic().GenerateXML(false).Find(L"<counter name=\"cancelEvents\" value=\"3\" />") != -1);
}

}  // namespace
