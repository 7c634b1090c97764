// The statistics events: the records they raise and what the shared statistics store receives,
// through a recording table: format, group, range and image-format names, the per-format details
// from the export settings, page counts of scans and imports, and the page-count buckets.
#include <map>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "StatisticsTesting.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/StatisticsStore.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

std::vector<std::wstring>& Calls()
{
    static std::vector<std::wstring> calls;
    return calls;
}

// The document settings as the user sets them; a cleared one reads its default.
void setDocumentSetting(const wchar_t* key, int value)
{
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(value).get(), key);
}
void clearDocumentSetting(const wchar_t* key)
{
    VQDocumentSettings::instance()->addValueForKey(nullptr, key);
}

std::wstring text(const wchar_t* value)
{
    return value ? value : L"-";
}
std::wstring number(long long value)
{
    return std::to_wstring(value);
}

const CStatisticsStoreFunctions recordingTable = {
    [](const wchar_t* group, const wchar_t* counter, const wchar_t* parameter, const wchar_t* value, int64_t count) {
        Calls().push_back(L"Counter(" + text(group) + L"," + text(counter) + L"," + text(parameter) + L"," +
                          text(value) + L"," + number(count) + L")");
    },
    [](const std::map<std::wstring, int>& extensions, int autoRead, int photos, int splits, int orientation,
       int pages) {
        std::wstring call = L"AddPage({";
        for (const auto& entry : extensions)
            call += entry.first + L":" + number(entry.second) + L";";
        Calls().push_back(call + L"}," + number(autoRead) + L"," + number(photos) + L"," + number(splits) + L"," +
                          number(orientation) + L"," + number(pages) + L")");
    },
    [](int mode, const wchar_t* range, const wchar_t* format, const wchar_t* group, int pages) {
        Calls().push_back(L"Export(" + number(mode) + L"," + text(range) + L"," + text(format) + L"," + text(group) +
                          L"," + number(pages) + L")");
    },
    [](int mode, bool multiPage, const wchar_t* format, int pages) {
        Calls().push_back(L"ExportImage(" + number(mode) + L"," + number(multiPage) + L"," + text(format) + L"," +
                          number(pages) + L")");
    },
    [](const PObj::CArray<PObj::CUnicodeString>& languages, bool defaultList) {
        std::wstring call = L"Read(";
        for (int i = 0; i < languages.Size(); i++)
            call += std::wstring(languages[i].Ptr()) + L";";
        Calls().push_back(call + L"," + number(defaultList) + L")");
    },
    [](const wchar_t* layout, bool headers, bool pictures, int pages) {
        Calls().push_back(L"Word(" + text(layout) + L"," + number(headers) + L"," + number(pictures) + L"," +
                          number(pages) + L")");
    },
    [](const wchar_t* mode, const wchar_t* image, bool outline, int pages) {
        Calls().push_back(L"Pdf(" + text(mode) + L"," + text(image) + L"," + number(outline) + L"," + number(pages) +
                          L")");
    },
    [](const wchar_t* layout, bool pictures, bool flag, int pages) {
        Calls().push_back(L"Excel(" + text(layout) + L"," + number(pictures) + L"," + number(flag) + L"," +
                          number(pages) + L")");
    },
    [](const wchar_t* layout, int pages) { Calls().push_back(L"Html(" + text(layout) + L"," + number(pages) + L")"); },
};

typedef std::vector<std::wstring> Lines;

class StatisticsEventsTest : public StatisticsTesting::StatisticsTest {
protected:
    void SetUp() override
    {
        StatisticsTesting::StatisticsTest::SetUp();
        Calls().clear();
        SetStatisticsStoreFunctions(&recordingTable);
        batch = EngineTesting::CreateMemoryBatch();
    }
    void TearDown() override
    {
        SetStatisticsStoreFunctions(nullptr);
        StatisticsTesting::StatisticsTest::TearDown();
    }
    void AddPages(CBatchPagesArray& pages, int count)
    {
        for (int i = 0; i < count; i++)
            pages.Add(EngineTesting::AddPage(batch.Ptr()));
    }
    // The calls the statement made.
    template <typename F>
    Lines Record(F&& statement)
    {
        Calls().clear();
        statement();
        return Calls();
    }

    PObj::CPtr<IBatch> batch;
};

TEST_F(StatisticsEventsTest, ExportFormatsAndGroups)
{
    CBatchPagesArray pages;
    AddPages(pages, 2);
    struct Case {
        int format;
        const wchar_t* expected;
    } cases[] = {
        {0, L"Export(0,All pages,rtf,Word,2)"},      {1, L"Export(0,All pages,-,-,2)"},
        {3, L"Export(0,All pages,word,Word,2)"},     {4, L"Export(0,All pages,-,-,2)"},
        {5, L"Export(0,All pages,excel,Excel,2)"},   {6, L"Export(0,All pages,pdf,PDF,2)"},
        {8, L"Export(0,All pages,txt,TXT,2)"},       {11, L"Export(0,All pages,csv,Excel,2)"},
        {14, L"Export(0,All pages,html,HTML,2)"},    {17, L"Export(0,All pages,pptx,PPTX,2)"},
        {18, L"Export(0,All pages,-,-,2)"},          {20, L"Export(0,All pages,pdf,PDF,2)"},
        {21, L"Export(0,All pages,odt,Word,2)"},     {22, L"Export(0,All pages,fb2,E-books,2)"},
        {23, L"Export(0,All pages,epub,E-books,2)"}, {24, L"Export(0,All pages,-,-,2)"},
        {25, L"Export(0,All pages,-,-,2)"},
    };
    for (const Case& c : cases) {
        CShellStatistic statistic;
        Lines calls = Record([&] { statistic.OnSaveToExport(pages, c.format, 0); });
        ASSERT_FALSE(calls.empty()) << c.format;
        EXPECT_EQ(c.expected, calls[0]) << c.format;
        EXPECT_EQ(1, statistic.exportStatistic.Get(L"saveAsEvents")) << c.format;
    }
    // DOC reports neither a format nor a group, and no detail.
    CShellStatistic statistic;
    EXPECT_EQ((Lines{L"Export(0,All pages,-,-,2)"}), Record([&] { statistic.OnSaveToExport(pages, 1, 0); }));
    // An empty page list reports nothing anywhere.
    CShellStatistic untouched;
    EXPECT_TRUE(Record([&] {
                    untouched.OnSaveToExport(CBatchPagesArray(), 3, 0);
                    untouched.OnMailExport(CBatchPagesArray(), 3);
                    untouched.OnWebExport(CBatchPagesArray(), 3);
                    untouched.OnSendToExport(CBatchPagesArray(), 1);
                    untouched.OnSendToKindle(CBatchPagesArray());
                }).empty());
    EXPECT_EQ(L"<export><version name=\"MSOfficeVer\" value=\"14\" /><version name=\"OpenOfficeVer\" value=\"3\" />"
              L"</export>",
              [&] {
                  CStatisticXMLWriter writer;
                  untouched.exportStatistic.GenerateXML(writer);
                  return std::wstring(writer.GetXML().Ptr());
              }());
}

TEST_F(StatisticsEventsTest, ExportRanges)
{
    CBatchPagesArray pages;
    AddPages(pages, 3);
    struct Case {
        int mode;
        int saveOption;  // -1: not stored
        const wchar_t* range;
    } cases[] = {
        {0, -1, L"All pages"},   {1, -1, L"Single page"}, {2, -1, L"All pages"},  {3, -1, L"Several page"},
        {4, -1, L"All pages"},   {4, 0, L"All pages"},    {4, 1, L"Single page"}, {4, 2, L"All pages"},
        {4, 3, L"Several page"}, {7, 1, L"All pages"},
    };
    for (const Case& c : cases) {
        if (c.saveOption < 0)
            clearDocumentSetting(L"exportSaveOption");
        else
            setDocumentSetting(L"exportSaveOption", c.saveOption);
        CShellStatistic statistic;
        Lines calls = Record([&] { statistic.OnSaveToExport(pages, 8, c.mode); });
        EXPECT_EQ(L"Export(0," + std::wstring(c.range) + L",txt,TXT,3)", calls.at(0)) << c.mode << " " << c.saveOption;
        // E-mail always takes the range from the setting.
        calls = Record([&] { statistic.OnMailExport(pages, 8); });
        const wchar_t* mailRange = c.saveOption == 1 ? L"Single page" : c.saveOption == 3 ? L"Several page" : L"All pages";
        EXPECT_EQ(L"Export(1," + std::wstring(mailRange) + L",txt,TXT,3)", calls.at(0)) << c.saveOption;
    }
}

TEST_F(StatisticsEventsTest, PerFormatDetails)
{
    CBatchPagesArray pages;
    AddPages(pages, 2);
    struct Case {
        const char* what;
        std::map<std::wstring, int> settings;
        int format;
        const wchar_t* detail;  // nullptr: none
    } cases[] = {
        {"RTF by default", {}, 0, L"Word(editable copy,1,1,2)"},
        {"RTF exact, no pictures",
         {{L"exportRtfLayout", 2}, {L"exportRtfKeepPictures", 0}},
         0,
         L"Word(exact copy,1,0,2)"},
        {"DOCX formatted without headers",
         {{L"exportDocXLayout", 0}, {L"exportDocXKeepPageNumbersHeadersAndFooters", 0}, {L"exportRtfLayout", 3}},
         3,
         L"Word(formatted text,0,1,2)"},
        {"ODT plain", {{L"exportOdtLayout", 3}}, 21, L"Word(plain text,1,1,2)"},
        {"ODT unknown layout", {{L"exportOdtLayout", 9}}, 21, L"Word(-,1,1,2)"},
        {"XLSX without pictures", {{L"exportXlsXKeepPictures", 0}}, 5, L"Excel(-,0,0,2)"},
        {"PDF by default", {}, 6, L"Pdf(text under image,balanced,0,2)"},
        {"PDF image only, best, outline",
         {{L"exportPdfExportMode", 3}, {L"exportPdfImageQuality", 2}, {L"exportPdfCreateOutline", 1}},
         6,
         L"Pdf(image only,best,1,2)"},
        {"PDF/A text and pictures, compact",
         {{L"exportPdfExportMode", 0}, {L"exportPdfImageQuality", 0}},
         20,
         L"Pdf(text and pictures,compact,0,2)"},
        {"PDF over image, pictures not kept",
         {{L"exportPdfExportMode", 1}, {L"exportPdfKeepPictures", 0}},
         6,
         L"Pdf(text over image,-,0,2)"},
        {"PDF unknown mode and quality",
         {{L"exportPdfExportMode", 7}, {L"exportPdfImageQuality", 7}},
         6,
         L"Pdf(-,-,0,2)"},
        {"HTML by default", {}, 14, L"Html(formatted,2)"},
        {"HTML flexible", {{L"exportHtmlLayout", 2}}, 14, L"Html(flexible,2)"},
        {"HTML plain", {{L"exportHtmlLayout", 0}}, 14, L"Html(plain,2)"},
        {"TXT", {}, 8, nullptr},
        {"DOC", {}, 1, nullptr},
    };
    for (const Case& c : cases) {
        for (const auto& setting : c.settings)
            setDocumentSetting(setting.first.c_str(), setting.second);
        CShellStatistic statistic;
        Lines saved = Record([&] { statistic.OnSaveToExport(pages, c.format, 0); });
        Lines mailed = Record([&] { statistic.OnMailExport(pages, c.format); });
        Lines web = Record([&] { statistic.OnWebExport(pages, c.format); });
        for (const auto& setting : c.settings)
            clearDocumentSetting(setting.first.c_str());
        ASSERT_EQ(c.detail ? 2u : 1u, saved.size()) << c.what;
        ASSERT_EQ(c.detail ? 2u : 1u, mailed.size()) << c.what;
        if (c.detail) {
            EXPECT_EQ(c.detail, saved[1]) << c.what;
            EXPECT_EQ(c.detail, mailed[1]) << c.what;
        }
        EXPECT_TRUE(web.empty()) << c.what;
    }
}

TEST_F(StatisticsEventsTest, ImageFormats)
{
    CBatchPagesArray pages;
    AddPages(pages, 3);
    std::map<int, const wchar_t*> expected;
    for (int v = 1; v <= 3; v++)
        expected[v] = L"bmp";
    for (int v = 4; v <= 6; v++)
        expected[v] = L"dcx";
    expected[7] = expected[8] = L"jpeg";
    for (int v = 9; v <= 11; v++)
        expected[v] = L"pcx";
    for (int v = 12; v <= 14; v++)
        expected[v] = L"png";
    for (int v = 15; v <= 32; v++)
        expected[v] = L"tiff";
    expected[33] = L"pdf";
    expected[34] = expected[35] = L"jpeg2k";
    expected[42] = L"jbig";
    CShellStatistic statistic;
    for (int v = -1; v <= 44; v++) {
        auto found = expected.find(v);
        const std::wstring name = found == expected.end() ? L"-" : found->second;
        EXPECT_EQ((Lines{L"ExportImage(0,0," + name + L",3)"}), Record([&] { statistic.OnSaveToImage(pages, v); })) << v;
        EXPECT_EQ((Lines{L"ExportImage(1,0," + name + L",3)"}), Record([&] { statistic.OnSendToImage(pages, v); })) << v;
    }

    // Multi-page: a save only for TIFF with the setting on and more than one page; a send follows
    // the setting alone.
    struct Case {
        int imageFormatSetting;
        bool multiSetting;
        int pageCount;
        bool saveMulti;
        bool sendMulti;
    } cases[] = {
        {5, true, 3, true, true},   {5, true, 1, false, true},  {5, false, 3, false, false},
        {1, true, 3, false, true},  {2, true, 3, false, true},
    };
    for (const Case& c : cases) {
        setDocumentSetting(L"exportImageFormat", c.imageFormatSetting);
        setDocumentSetting(L"exportSaveMultyPageImage", c.multiSetting ? 1 : 0);
        CBatchPagesArray some;
        AddPages(some, c.pageCount);
        const std::wstring n = number(c.pageCount);
        EXPECT_EQ((Lines{L"ExportImage(0," + number(c.saveMulti) + L",tiff," + n + L")"}),
                  Record([&] { statistic.OnSaveToImage(some, 20); }));
        EXPECT_EQ((Lines{L"ExportImage(1," + number(c.sendMulti) + L",png," + n + L")"}),
                  Record([&] { statistic.OnSendToImage(some, 12); }));
    }
    clearDocumentSetting(L"exportImageFormat");
    clearDocumentSetting(L"exportSaveMultyPageImage");
}

TEST_F(StatisticsEventsTest, ScansAndImports)
{
    // Two sheets, each split in two, all four pages recognised; one is a photo.
    CBatchPagesArray scanned;
    for (int i = 0; i < 4; i++) {
        EngineTesting::CPageFixture fixture;
        fixture.Preprocessing.SplitFromPage = true;
        fixture.Preprocessing.IsPhoto = i == 0;
        fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Recognized, L"reader", L"", L""});
        scanned.Add(EngineTesting::AddPage(batch.Ptr(), fixture));
    }
    IImagePreprocessOptions* preprocess = batch->GetOptions()->ImagePreprocessOptions();
    preprocess->SetAttribute(0x4 | 0x2, true);
    CShellStatistic statistic;
    EXPECT_EQ((Lines{L"AddPage({},2,1,2,-2,2)"}), Record([&] { statistic.OnScan(true, preprocess, scanned); }));
    EXPECT_EQ(1, statistic.scan.Counters[0]);
    EXPECT_EQ(0, statistic.scan.Counters[2]);
    EXPECT_EQ(4, statistic.scan.Counters[4]);
    EXPECT_EQ(1, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_InvertColors]);
    EXPECT_EQ(1, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_ConvertToBw]);

    // An import of TIF, tif and png files; recognised pages count only when imported pages are read.
    CBatchPagesArray imported;
    const wchar_t* paths[] = {L"/in/A.TIF", L"/in/b.tif", L"/in/c.png"};
    for (const wchar_t* path : paths) {
        EngineTesting::CPageFixture fixture;
        fixture.Source.Path = path;
        fixture.Preprocessing.OrientationCorrected = true;
        fixture.Preprocessing.Rotation = path[4] == L'A' ? 90 : 0;
        fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Recognized, L"reader", L"", L""});
        imported.Add(EngineTesting::AddPage(batch.Ptr(), fixture));
    }
    UserDefaults::SetNumber(L"ImportReadImportedPages", 0);
    EXPECT_EQ((Lines{L"AddPage({png:1;tif:2;},0,0,0,1,3)"}),
              Record([&] { statistic.OnImageOpen(preprocess, imported); }));
    UserDefaults::Remove(L"ImportReadImportedPages");  // on by default
    EXPECT_EQ((Lines{L"AddPage({png:1;tif:2;},3,0,0,1,3)"}),
              Record([&] { statistic.OnImageOpen(preprocess, imported); }));
    UserDefaults::Remove(L"ImportReadImportedPages");
    EXPECT_EQ(2, statistic.open.openFile);
    EXPECT_EQ(3, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_InvertColors]);

    // A scan of no pages changes no scan counter; the store still hears of it.
    CShellStatistic empty;
    empty.OnScan(false, preprocess, CBatchPagesArray());
    for (int32_t counter : empty.scan.Counters)
        EXPECT_EQ(0, counter);
}

TEST_F(StatisticsEventsTest, RecognitionAndOptions)
{
    IOCROptions* ocr = batch->GetOptions()->OCROptions();
    PObj::CArray<PObj::CUnicodeString> names;
    names.Add(PObj::CUnicodeString(L"English"));
    names.Add(PObj::CUnicodeString(L"German"));
    ocr->SetRecognitionLanguage(EngineTesting::MakeRecognitionLanguage({L"English", L"German"}).Ptr());
    ocr->SetAttribute(0x80 | 0x1, true);
    CShellStatistic statistic;
    struct Case {
        const wchar_t* defaultList;  // nullptr: not stored
        bool isDefault;
    } cases[] = {{nullptr, false}, {L"German,English", true}, {L"English", false}, {L"English,French", false}};
    for (const Case& c : cases) {
        if (c.defaultList)
            VQDocumentSettings::instance()->addValueForKey(NSString::stringWithUnicodeString(c.defaultList).get(), L"DefaultLanguagesList");
        else
            clearDocumentSetting(L"DefaultLanguagesList");
        EXPECT_EQ((Lines{L"Read(English;German;," + number(c.isDefault) + L")"}),
                  Record([&] { statistic.OnRecognition(ocr); }));
    }
    clearDocumentSetting(L"DefaultLanguagesList");
    EXPECT_EQ(4, statistic.recognition.Get(L"normalModeRecognitions") + statistic.recognition.Get(L"fastModeRecognitions"));
    // The read options are counted by the export and read events of the options record.
    statistic.registryOptions.OnRead(ocr);
    EXPECT_EQ(1, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_FindTablesWithForcedSeparator]);
    EXPECT_EQ(0, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_DontSeekForBarCodes]);

    // Sending to the clipboard counts the options of RTF; a send-to destination those of its format.
    IExportOptions* exportOptions = batch->GetOptions()->ExportOptions();
    exportOptions->RTFExportOptions()->SetAttribute(0x80000, true);
    CBatchPagesArray pages;
    AddPages(pages, 1);
    statistic.OnSendToExport(pages, 0);
    EXPECT_EQ(1, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_LightHyperLink]);
    statistic.OnSendToExport(pages, 1);  // DOCX
    EXPECT_EQ(2, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_LightHyperLink]);
    statistic.OnSendToExport(pages, 2);  // XLSX
    EXPECT_EQ(2, statistic.registryOptions.Counters[CRegistryOptionsStatistic::RO_LightHyperLink]);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { statistic.registryOptions.OnRead(nullptr); }));
}

TEST_F(StatisticsEventsTest, DocumentSizeBuckets)
{
    struct Case {
        int pages;
        const wchar_t* bucket;
    } cases[] = {{-1, nullptr}, {0, nullptr},     {1, L"1-3"},     {3, L"1-3"},       {4, L"4-10"},
                 {10, L"4-10"}, {11, L"11-20"},   {20, L"11-20"},  {21, L"21-50"},    {50, L"21-50"},
                 {51, L"51-100"}, {100, L"51-100"}, {101, L">101"}, {5000, L">101"}};
    for (const Case& c : cases) {
        Lines calls = Record([&] { StatUpdatePacketSize(c.pages); });
        if (!c.bucket)
            EXPECT_TRUE(calls.empty()) << c.pages;
        else
            EXPECT_EQ((Lines{L"Counter(VQ documents,VQ documents processed,pages in the document," +
                             std::wstring(c.bucket) + L",1)"}),
                      calls)
                << c.pages;
    }
}

TEST_F(StatisticsEventsTest, WithoutTheStoreOnlyTheRecordsCount)
{
    SetStatisticsStoreFunctions(nullptr);
    CBatchPagesArray pages;
    AddPages(pages, 2);
    CShellStatistic statistic;
    Lines calls = Record([&] {
        statistic.OnSaveToExport(pages, 3, 0);
        statistic.OnSaveToImage(pages, 20);
        statistic.OnScan(false, batch->GetOptions()->ImagePreprocessOptions(), pages);
        statistic.OnRecognition(batch->GetOptions()->OCROptions());
        StatUpdatePacketSize(5);
    });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(1, statistic.exportStatistic.Get(L"saveAsEvents"));
    EXPECT_EQ(1, statistic.scan.Counters[1]);
    EXPECT_EQ(2, statistic.scan.Counters[3]);

    // The pass-on events reach the other record.
    statistic.OnMaxBatchUserEvent(5);
    statistic.ReceiveBatchSize(12);
    statistic.OnStartVQ();
    statistic.OnStartShowMainFrame();
    EXPECT_EQ(1, statistic.other.Get(L"startVQCount"));
    EXPECT_EQ(1, statistic.other.Get(L"startVQShowWindow"));
    EXPECT_EQ(1, statistic.other.Get(L"packetSize11_20"));
}

}  // namespace
