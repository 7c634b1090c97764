// The usage-statistics records: counter order of their XML, field order of their archives per
// version (golden bytes of the current version, an older version read back), events, merging,
// the quick-task mapping and the most used languages.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "AppCoreTesting.h"
#include "Cocoa/NSNumber.h"
#include "ArchiveTesting.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SendOut/SendOut.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/UsageStatistics.h"

namespace UsageStatisticsTests {

// The 62 export counters in the order in which the XML writes them. The archive holds the same
// names in another order, so the two tables must not be swapped or merged.
const wchar_t* const exportXmlOrder[] = {
    L"rtfExact", L"rtfEditable", L"rtfFormatted", L"rtfPlain", L"docExact", L"docEditable", L"docFormatted",
    L"docPlain", L"docxExact", L"docxEditable", L"docxFormatted", L"docxPlain", L"xls", L"pdfTextAndPictures",
    L"pdfTextOverImage", L"pdfTextUnderImage", L"pdfImageOnly", L"pdfaTextAndPictures", L"pdfaTextOverImage",
    L"pdfaTextUnderImage", L"pdfaImageOnly", L"htmlFlexible", L"htmlFormatted", L"htmlPlain", L"txt", L"csv",
    L"pptx", L"djvu", L"xps", L"fb2", L"epub", L"odt", L"xslx", L"sendToPages", L"saveAsPages", L"emailPages",
    L"webPages", L"sendToKindle", L"sendToEvents", L"saveAsEvents", L"emailEvents", L"webEvents",
    L"pdfCreateOutlines", L"pdfaCreateOutlines", L"pdfImageBestCount", L"pdfImageBalancedCount",
    L"pdfImageCompactCount", L"pdfImageCustomCount", L"pdfaImageBestCount", L"pdfaImageBalancedCount",
    L"pdfaImageCompactCount", L"pdfaImageCustomCount", L"sendToClipboardPages", L"sendToClipboardEvents",
    L"severalPageExportEvents", L"singlePageExportEvents", L"severalPageWebEvents", L"singlePageWebEvents",
    L"severalPageSendEvents", L"singlePageSendEvents", L"severalPageMailEvents", L"singlePageMailEvents",
};
// Position i in this table is the position of the counter's integer in the archive. The first 51
// names, up to pdfaImageCustomCount, are what a version 3 archive holds, so a new name may only go
// to the end.
const wchar_t* const exportArchiveOrder[] = {
    L"rtfExact", L"rtfEditable", L"rtfFormatted", L"rtfPlain", L"xls", L"pdfTextAndPictures",
    L"pdfTextOverImage", L"pdfTextUnderImage", L"pdfImageOnly", L"pdfaTextAndPictures", L"pdfaTextOverImage",
    L"pdfaTextUnderImage", L"pdfaImageOnly", L"htmlFlexible", L"htmlFormatted", L"htmlPlain", L"txt", L"csv",
    L"pptx", L"djvu", L"sendToPages", L"saveAsPages", L"emailPages", L"webPages", L"sendToEvents",
    L"saveAsEvents", L"emailEvents", L"webEvents", L"fb2", L"epub", L"xslx", L"odt", L"sendToKindle",
    L"docEditable", L"docExact", L"docFormatted", L"docPlain", L"docxEditable", L"docxExact", L"docxFormatted",
    L"docxPlain", L"pdfCreateOutlines", L"pdfaCreateOutlines", L"pdfImageBalancedCount", L"pdfImageBestCount",
    L"pdfImageCompactCount", L"pdfImageCustomCount", L"pdfaImageBalancedCount", L"pdfaImageBestCount",
    L"pdfaImageCompactCount", L"pdfaImageCustomCount", L"sendToClipboardPages", L"sendToClipboardEvents",
    L"singlePageExportEvents", L"severalPageExportEvents", L"singlePageSendEvents", L"severalPageSendEvents",
    L"singlePageMailEvents", L"severalPageMailEvents", L"singlePageWebEvents", L"severalPageWebEvents", L"xps",
};
// These 31 counters have an XML element of their own, but in the archive they sit in the same
// order inside the other record, right after the six packet sizes.
const wchar_t* const quicktaskXmlOrder[] = {
    L"scanToWord", L"scanToPdf", L"scanToPdfA", L"scanToImage", L"scanToExcel", L"scanToHtml", L"scanToFb2",
    L"imageToWord", L"photoToWord", L"imageToPdf", L"imageToPdfA", L"imageToExcel", L"scan", L"open", L"create",
    L"photoToPdf", L"photoToPdfa", L"photoToHtml", L"scanToEpub", L"imageToEpub", L"photoToEpub", L"imageToFb2",
    L"photoToFb2", L"photoToOther", L"scanToOpenOfficeWriter", L"imageToOpenOfficeWriter",
    L"scanToOpenOfficeCalc", L"scanToOther", L"imageToHtml", L"imageToOther", L"fotoToOpenOfficeWriter",
};
// The counters of the "other" element without the quick tasks. The last six, from startVQCount on,
// are stored apart from the rest in the archive.
const wchar_t* const otherXmlOrder[] = {
    L"packetSize1_3", L"packetSize4_10", L"packetSize11_20", L"packetSize21_50", L"packetSize51_100",
    L"packetSize100Plus", L"cancelEvents", L"oldPacketConvertationEvents", L"loadOptionsFromFileEvents",
    L"packetWithLangDbOpenEvents", L"manualSetLangDbEvents", L"renumberBlocksEvents", L"splitDocument",
    L"reductionModeCount", L"taskManagerFromQTCount", L"taskManagerWithAccelerator",
    L"taskManagerFromMenuCount", L"imageEditorCount", L"verificationToolCount", L"styleEditorCount",
    L"viewDidtionariesCount", L"languageEditorCount", L"black_white_document", L"full_color_document",
    L"start_command_line_open_image", L"start_command_line_scan_image", L"startVQCount", L"startVQShowWindow",
    L"otherWindows1", L"otherWindows2", L"otherWindows3", L"otherWindowsMore",
};
// The 58 integers that versions 7 and 8 have in common. "(reserved)" is a slot without a counter;
// it has to stay in the table, because the four names after it would otherwise be read one
// position too early.
const wchar_t* const otherArchiveOrder7[] = {
    L"packetSize1_3", L"packetSize4_10", L"packetSize11_20", L"packetSize21_50", L"packetSize51_100",
    L"packetSize100Plus", L"scanToWord", L"scanToPdf", L"scanToPdfA", L"scanToImage", L"scanToExcel",
    L"scanToHtml", L"scanToFb2", L"imageToWord", L"photoToWord", L"imageToPdf", L"imageToPdfA", L"imageToExcel",
    L"scan", L"open", L"create", L"photoToPdf", L"photoToPdfa", L"photoToHtml", L"scanToEpub", L"imageToEpub",
    L"photoToEpub", L"imageToFb2", L"photoToFb2", L"photoToOther", L"scanToOpenOfficeWriter",
    L"imageToOpenOfficeWriter", L"scanToOpenOfficeCalc", L"scanToOther", L"imageToHtml", L"imageToOther",
    L"fotoToOpenOfficeWriter", L"cancelEvents", L"oldPacketConvertationEvents", L"loadOptionsFromFileEvents",
    L"packetWithLangDbOpenEvents", L"manualSetLangDbEvents", L"renumberBlocksEvents", L"splitDocument",
    L"reductionModeCount", L"taskManagerFromQTCount", L"taskManagerWithAccelerator",
    L"taskManagerFromMenuCount", L"imageEditorCount", L"verificationToolCount", L"styleEditorCount",
    L"viewDidtionariesCount", L"languageEditorCount", L"(reserved)", L"black_white_document",
    L"full_color_document", L"start_command_line_open_image", L"start_command_line_scan_image",
};
// The six counters that only version 8 has. They follow the bands in the archive and not the 58
// integers above.
const wchar_t* const otherArchiveOrder8[] = {
    L"startVQCount", L"startVQShowWindow", L"otherWindows1", L"otherWindows2", L"otherWindows3",
    L"otherWindowsMore",
};

// The send-to object "SendOutClass" of the tests is registered in SettingsTestObjects.cpp.

typedef PObjTesting::Bytes Bytes;

// Archive bytes built by hand.
struct CBytes {
    // Each method appends to this buffer and returns the builder, so a chain of calls reads in the
    // order of the archive's fields.
    Bytes bytes;
    CBytes& small(int value)
    {
        // Only the low eight bits are kept, so this suits versions and small counts, not counters.
        bytes.push_back(static_cast<unsigned char>(value));
        return *this;
    }
    CBytes& i32(int value)
    {
        // The byte order is left to the shared helper, so that integers look the same here as in
        // the other archive tests.
        Bytes more = PObjTesting::IntBytes({value});
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    CBytes& str(const std::wstring& text)
    {
        // One length byte comes first, then two bytes for each character, low byte first. "PNG"
        // gives 7 bytes: 3, 'P', 0, 'N', 0, 'G', 0. The length has to fit into the one byte.
        small(static_cast<int>(text.size()));
        for (wchar_t c : text) {
            bytes.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
        }
        return *this;
    }
    // The values first, first + 1, ... for count fields.
    CBytes& sequence(int first, int count)
    {
        // A call with 101 and 51 writes 101 to 151. Neighbouring fields differ, so two fields read
        // in the wrong order cannot go unnoticed.
        for (int i = 0; i < count; i++)
            i32(first + i);
        return *this;
    }
};

// The record is not const because the same Serialize method also reads; the archive that the
// folder opens decides the direction.
template <typename TRecord>
Bytes store(PObjTesting::CArchiveFolder& folder, TRecord& record)
{
    return folder.Store([&](PObj::CArchive& archive) { record.Serialize(archive); });
}

// Reads into the record as it is, without clearing it first. The tests of older versions rely on
// this to see which fields keep their former values.
template <typename TRecord>
void load(PObjTesting::CArchiveFolder& folder, const Bytes& bytes, TRecord& record)
{
    folder.Load(bytes, [&](PObj::CArchive& archive) { record.Serialize(archive); });
}

// With zeros set to false the XML names just the counters that were raised, which makes it a short
// way to check that nothing else was counted.
template <typename TRecord>
std::wstring xmlOf(const TRecord& record, bool zeros)
{
    CStatisticXMLWriter writer;
    writer.SetWriteZeroCounters(zeros);
    record.GenerateXML(writer);
    return writer.GetXML().Ptr();
}

// Returns the names in document order. Elements other than "counter", such as "version" and
// "language", are skipped, so their position has to be checked on the XML itself.
std::vector<std::wstring> counterNames(const std::wstring& xml)
{
    std::vector<std::wstring> names;
    // Static, so the expression is compiled once although the function runs for each of many
    // records.
    static const std::wregex counter(L"<counter name=\"([^\"]*)\"");
    for (std::wsregex_iterator it(xml.begin(), xml.end(), counter), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

std::vector<std::wstring> listOf(const wchar_t* const* names, int count)
{
    return std::vector<std::wstring>(names, names + count);
}

// Works on a real array only: with a pointer the division of the two sizes would give a wrong
// count.
#define LIST(table) listOf(table, static_cast<int>(sizeof(table) / sizeof(table[0])))

TEST(UsageStatisticsTest, ExportRecordXmlAndArchive)
{
    CExportStatistic record;
    // A new record has no counter above zero, yet the two version elements are written all the
    // same.
    EXPECT_EQ(L"<export><version name=\"MSOfficeVer\" value=\"14\" /><version name=\"OpenOfficeVer\" value=\"3\" />"
              L"</export>",
              xmlOf(record, false));
    std::wstring all = xmlOf(record, true);
    EXPECT_EQ(LIST(exportXmlOrder), counterNames(all));
    // The name list cannot show where the version elements stand. This check places them between
    // pdfaImageCustomCount and sendToClipboardPages.
    EXPECT_NE(std::wstring::npos, all.find(L"<counter name=\"pdfaImageCustomCount\" value=\"0\" /><version "
                                           L"name=\"MSOfficeVer\" value=\"14\" /><version name=\"OpenOfficeVer\" "
                                           L"value=\"3\" /><counter name=\"sendToClipboardPages\""));

    PObjTesting::CArchiveFolder folder;
    // Version 5 with the values 1 to 62, so each counter must come back as its position plus one.
    const Bytes current = CBytes().small(5).sequence(1, 62).bytes;
    load(folder, current, record);
    for (int i = 0; i < 62; i++)
        EXPECT_EQ(i + 1, record.Get(exportArchiveOrder[i])) << exportArchiveOrder[i];
    // Storing must give the same bytes again, which checks the version byte and the order of
    // writing along with the order of reading.
    EXPECT_EQ(current, store(folder, record));

    // Version 3 lacks the range and clipboard counters and "xps": they keep their values.
    load(folder, CBytes().small(3).sequence(101, 51).bytes, record);
    // Index 50 reads 151 from the version 3 archive. Index 51 lies past its end and still has 52
    // from the load before.
    for (int i = 0; i < 62; i++)
        EXPECT_EQ(i < 51 ? 101 + i : i + 1, record.Get(exportArchiveOrder[i])) << exportArchiveOrder[i];

    // Two versions that are too old and one that is newer than the current 5. Each must leave the
    // record without any counts.
    struct Reset {
        int version;
    } resets[] = {{2}, {0}, {6}};
    for (const Reset& r : resets) {
        // Fills the record first. Without this there would be nothing to clear, and the check
        // would pass even if the load did nothing.
        load(folder, current, record);
        load(folder, CBytes().small(r.version).sequence(1, 62).bytes, record);
        // Both sides are empty strings when no counter is left above zero; otherwise the right
        // side becomes "counted" and the test fails.
        EXPECT_EQ(L"", std::wstring(counterNames(xmlOf(record, false)).empty() ? L"" : L"counted")) << r.version;
    }
}

// A batch of three pages and, for each length from one to three, a list of its leading pages.
class ExportEventsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        for (int i = 0; i < 3; i++) {
            PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch.Ptr());
            // Page i goes into each list from index i on: the first page into all three, the last
            // only into firstPages[2].
            for (int n = i; n < 3; n++)
                firstPages[n].Add(page);
        }
    }
    // The first n pages of the three.
    const CBatchPagesArray& first(int n) const { return firstPages[n - 1]; }
    // These options belong to the batch, so what one case sets is still there for the next case of
    // the same test.
    IExportOptions* exportOptions() { return batch->GetOptions()->ExportOptions(); }

    // The statistics calls get page lists and no batch, while the options set on this batch decide
    // which format counter rises.
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray firstPages[3];
};

// Runs each case on a new record and compares all the counters, so a counter that rises without
// being listed fails as well.
TEST_F(ExportEventsTest, CountingExports)
{
    struct Case {
        const char* what;
        std::function<void(CExportStatistic&, ExportEventsTest&)> run;
        // Only the counters expected above zero are listed; a name that is missing here must be 0.
        std::map<std::wstring, int> counted;
    } cases[] = {
        {"whole document as exact DOCX",
         [](CExportStatistic& r, ExportEventsTest& t) {
             // With page format 2 the three pages count as docxExact. They are the whole batch, so
             // neither the single-page nor the several-page event is counted.
             t.exportOptions()->RTFExportOptions()->SetPageFormat(2);
             r.OnSaveToExport(t.first(3), Engine::BEF_DOCX);
         },
         {{L"saveAsPages", 3}, {L"saveAsEvents", 1}, {L"docxExact", 3}}},
        {"one page as XML",
         [](CExportStatistic& r, ExportEventsTest& t) { r.OnSaveToExport(t.first(1), Engine::BEF_XML); },
         {{L"saveAsPages", 1}, {L"saveAsEvents", 1}, {L"singlePageExportEvents", 1}}},
        {"two pages to the clipboard",
         [](CExportStatistic& r, ExportEventsTest& t) { r.OnSendToExport(t.first(2), 0); },
         {{L"sendToPages", 2}, {L"sendToEvents", 1}, {L"sendToClipboardPages", 2}, {L"sendToClipboardEvents", 1},
          {L"severalPageSendEvents", 1}}},
        {"two pages sent to the spreadsheet application",
         [](CExportStatistic& r, ExportEventsTest& t) { r.OnSendToExport(t.first(2), 2); },
         {{L"sendToPages", 2}, {L"sendToEvents", 1}, {L"xslx", 2}, {L"severalPageSendEvents", 1}}},
        {"balanced PDF mailed",
         [](CExportStatistic& r, ExportEventsTest& t) {
             IPDFExportOptions* pdf = t.exportOptions()->PDFExportOptions();
             pdf->SetQuality(2);
             // The counterpart of the PDF/A case below: the quality is 2 in both, but with this
             // attribute off the page counts as balanced.
             pdf->SetAttribute(0x1000, false);
             pdf->SetMode(1);
             pdf->SetOutline(1);
             r.OnMailExport(t.first(1), Engine::BEF_PDF);
         },
         {{L"emailPages", 1}, {L"emailEvents", 1}, {L"singlePageMailEvents", 1}, {L"pdfImageBalancedCount", 1},
          {L"pdfTextOverImage", 1}, {L"pdfCreateOutlines", 1}}},
        {"custom PDF/A to the web",
         [](CExportStatistic& r, ExportEventsTest& t) {
             IPDFAExportOptions* pdfa = t.exportOptions()->PDFAExportOptions();
             pdfa->SetQuality(2);
             // With the attribute on, the same quality 2 counts as custom. Picture and mode
             // counters rise by the number of pages, here 3, while webEvents rises by 1.
             pdfa->SetAttribute(0x1000, true);
             pdfa->SetMode(3);
             pdfa->SetOutline(0);
             r.OnWebExport(t.first(3), Engine::BEF_PDFA);
         },
         {{L"webPages", 3}, {L"webEvents", 1}, {L"pdfaImageCustomCount", 3}, {L"pdfaImageOnly", 3}}},
        {"flexible HTML and the e-book reader",
         [](CExportStatistic& r, ExportEventsTest& t) {
             // The number for a page format depends on the format: 2 gives htmlFlexible here but
             // docxExact in the first case.
             t.exportOptions()->HTMLExportOptions()->SetPageFormat(2);
             r.OnSaveToExport(t.first(2), Engine::BEF_HTML);
             r.OnSendToKindle(t.first(3));
         },
         {{L"saveAsPages", 2}, {L"saveAsEvents", 1}, {L"severalPageExportEvents", 1}, {L"htmlFlexible", 2},
          {L"sendToKindle", 3}}},
    };
    for (const Case& c : cases) {
        CExportStatistic record;
        c.run(record, *this);
        // Goes through the archive table, as it names each of the 62 counters once.
        for (const wchar_t* name : exportArchiveOrder) {
            auto found = c.counted.find(name);
            EXPECT_EQ(found == c.counted.end() ? 0 : found->second, record.Get(name)) << c.what << " " << name;
        }
    }

    CExportStatistic record;
    // This format raises, but only after the event has been counted: the two checks that follow
    // find both event counters at 1.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { record.OnSaveToExport(first(1), Engine::BEF_WordML); }));
    EXPECT_EQ(1, record.Get(L"saveAsEvents"));
    EXPECT_EQ(1, record.Get(L"singlePageExportEvents"));

    // Merging into a new record gives an equal record.
    CExportStatistic merged;
    // Merging adds. The record has one saved page, so merging it twice gives 2.
    merged.MergeStatistic(record);
    merged.MergeStatistic(record);
    EXPECT_EQ(2, merged.Get(L"saveAsPages"));
    PObjTesting::CArchiveFolder folder;
    CExportStatistic once;
    once.MergeStatistic(record);
    // Equal archive bytes mean equal counters, so one merge into an empty record works as a copy.
    EXPECT_EQ(store(folder, record), store(folder, once));
}

TEST_F(ExportEventsTest, OpenRecord)
{
    // The paths mix upper and lower case, two spellings of TIFF, one unknown extension and one
    // path without any.
    struct PageFile {
        const wchar_t* path;
        bool splitWithNext;
    } files[] = {{L"/in/A.TIF", false}, {L"/in/b.png", true}, {L"/in/b.png", false}, {L"/in/noext", false},
                 {L"/in/x.xyz", false}, {L"/in/c.tiff", false}, {L"/in/D.PNG", false}};
    CBatchPagesArray opened;
    for (const PageFile& f : files) {
        EngineTesting::CPageFixture fixture;
        fixture.Source.Path = f.path;
        // Marks the first b.png page as split from the page after it, so the two pages stand for a
        // single image.
        fixture.Preprocessing.SplitFromPage = f.splitWithNext;
        opened.Add(EngineTesting::AddPage(batch.Ptr(), fixture));
    }
    COpenStatistic record;
    record.OnImageOpen(opened, 1, 2, 3);
    // An empty page list is ignored together with its numbers. Otherwise openFile would be 2 and
    // the other values 5 higher.
    record.OnImageOpen(CBatchPagesArray(), 5, 5, 5);
    // A.TIF and c.tiff give TIFF 2. The split b.png counts once and D.PNG once, which gives PNG 2.
    // "noext" and "x.xyz" go to otherFileType.
    EXPECT_EQ(L"<open><counter name=\"openFile\" value=\"1\" /><counter name=\"splits\" value=\"1\" />"
              L"<counter name=\"photos\" value=\"2\" /><counter name=\"orientationChangedEvents\" value=\"3\" />"
              L"<PagesFromFileExtensions><counter name=\"TIFF\" value=\"2\" /><counter name=\"PNG\" value=\"2\" />"
              L"<counter name=\"otherFileType\" value=\"2\" /></PagesFromFileExtensions></open>",
              xmlOf(record, false));

    PObjTesting::CArchiveFolder folder;
    // After the version come openFile, splits and photos, then the number of extensions with a
    // name and a count for each, then the other files and last the orientation changes.
    const Bytes current =
        CBytes().small(2).i32(1).i32(1).i32(2).i32(2).str(L"TIFF").i32(2).str(L"PNG").i32(2).i32(2).i32(3).bytes;
    EXPECT_EQ(current, store(folder, record));

    // Version 1 lacks the orientation changes.
    COpenStatistic older;
    // Set beforehand, so that the 9 in the XML proves that loading version 1 does not touch this
    // field.
    older.orientationChangedEvents = 9;
    load(folder, CBytes().small(1).i32(4).i32(5).i32(6).i32(1).str(L"GIF").i32(7).i32(8).bytes, older);
    EXPECT_EQ(L"<open><counter name=\"openFile\" value=\"4\" /><counter name=\"splits\" value=\"5\" />"
              L"<counter name=\"photos\" value=\"6\" /><counter name=\"orientationChangedEvents\" value=\"9\" />"
              L"<PagesFromFileExtensions><counter name=\"GIF\" value=\"7\" /><counter name=\"otherFileType\" "
              L"value=\"8\" /></PagesFromFileExtensions></open>",
              xmlOf(older, false));

    // Merging: equal names add up, new ones come last.
    COpenStatistic target;
    // PNG starts at 4 and gains 2, which makes 6, and it keeps its first place although the merged
    // record lists TIFF first.
    target.extensionCounters.push_back(COpenStatistic::CExtensionCounter{L"PNG", 4});
    target.MergeStatistic(record);
    ASSERT_EQ(2u, target.extensionCounters.size());
    EXPECT_EQ(L"PNG", std::wstring(target.extensionCounters[0].Name.Ptr()));
    EXPECT_EQ(6, target.extensionCounters[0].Count);
    EXPECT_EQ(L"TIFF", std::wstring(target.extensionCounters[1].Name.Ptr()));

    // A damaged archive keeps what was read and raises nothing.
    COpenStatistic damaged;
    // The bytes end after two of the integers, so photos keeps the 0 of a new record.
    load(folder, CBytes().small(2).i32(4).i32(5).bytes, damaged);
    EXPECT_EQ(4, damaged.openFile);
    EXPECT_EQ(5, damaged.splits);
    EXPECT_EQ(0, damaged.photos);

    record.ResetData();
    // A reset brings back the flag's starting state as well as emptying the list.
    EXPECT_TRUE(record.formatsKnown);
    EXPECT_TRUE(record.extensionCounters.empty());
}

// First the mapping from quick-task type to counter, with the PDF/A setting off and on, then the
// other events, the order of the XML and merging.
TEST_F(AppCoreStoreTest, OtherRecordQuickTasksAndEvents)
{
    struct Case {
        int type;
        const wchar_t* counter;
        // Null where the PDF/A setting makes no difference. Only types 1, 13 and 25 have a second
        // counter.
        const wchar_t* counterWithPdfA;
    } cases[] = {
        {1, L"imageToPdf", L"imageToPdfA"},   {2, L"imageToWord", nullptr},  {3, L"imageToExcel", nullptr},
        {4, L"imageToOther", nullptr},        {5, L"imageToEpub", nullptr},  {6, L"imageToFb2", nullptr},
        {7, L"imageToOther", nullptr},        {8, L"imageToOther", nullptr}, {9, L"imageToOpenOfficeWriter", nullptr},
        {10, L"imageToOther", nullptr},       {11, L"imageToOther", nullptr}, {12, L"imageToHtml", nullptr},
        {13, L"photoToPdf", L"photoToPdfa"},  {14, L"photoToWord", nullptr}, {15, L"photoToOther", nullptr},
        {16, L"photoToOther", nullptr},       {17, L"photoToEpub", nullptr}, {18, L"photoToFb2", nullptr},
        {19, L"photoToOther", nullptr},       {20, L"photoToOther", nullptr}, {21, L"photoToOther", nullptr},
        {22, L"photoToOther", nullptr},       {23, L"photoToOther", nullptr}, {24, L"photoToHtml", nullptr},
        {25, L"scanToPdf", L"scanToPdfA"},    {26, L"scanToWord", nullptr},  {27, L"scanToExcel", nullptr},
        {28, L"scanToOther", nullptr},        {29, L"scanToEpub", nullptr},  {30, L"scanToFb2", nullptr},
        {31, L"scanToImage", nullptr},        {32, L"scanToOther", nullptr}, {33, L"scanToOpenOfficeWriter", nullptr},
        {34, L"scanToOther", nullptr},        {35, L"scanToOther", nullptr}, {36, L"scanToHtml", nullptr},
    };
    for (bool pdfa : {false, true}) {
        // The scenario call gets nothing but the type, so the choice between PDF and PDF/A has to
        // come from these shared settings.
        VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithBool(pdfa).get(),
                                                       L"exportPdfMakePdfACompliant");
        for (const Case& c : cases) {
            // A new record for each type, so the XML may name just one counter.
            COtherStatistic record;
            record.OnQTScenario(c.type);
            const wchar_t* expected = pdfa && c.counterWithPdfA ? c.counterWithPdfA : c.counter;
            std::vector<std::wstring> raised = counterNames(xmlOf(record, false));
            // Comparing the whole list also catches a second counter that was raised by mistake.
            EXPECT_EQ(std::vector<std::wstring>{expected}, raised) << c.type << " " << pdfa;
        }
    }
    COtherStatistic record;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { record.OnQTScenario(0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { record.OnQTScenario(38); }));
    // The rejected types must not leave a count behind.
    EXPECT_TRUE(counterNames(xmlOf(record, false)).empty());

    // The sizes test the edges: 3 and 4 fall into neighbouring ranges, 100 is the last of 51 to
    // 100, and 101 goes to 100Plus. Zero and negative sizes count nothing.
    for (int size : {3, 4, 100, 101, 0, -2})
        record.ReceiveBatchSize(size);
    // Seven goes to the open-ended third band and 1 to the first, while 0 is not counted.
    record.OnMultiOpenPacket(7);
    record.OnMultiOpenPacket(1);
    record.OnMultiOpenPacket(0);
    CBatchPagesArray none;
    // The page list is empty, yet the operation is counted: two calls with 8 give IO_Deskew 2.
    record.OnImageModify(none, 8);
    record.OnImageModify(none, 8);
    record.OnImageModify(none, 20);
    record.OnStartShowMainFrame();
    record.OnRenumberToolSelected();
    // The quicktask element is written even when it is empty, and image operations have an element
    // of their own inside "other".
    EXPECT_EQ(L"<quicktask></quicktask><other><counter name=\"packetSize1_3\" value=\"1\" />"
              L"<counter name=\"packetSize4_10\" value=\"1\" /><counter name=\"packetSize51_100\" value=\"1\" />"
              L"<counter name=\"packetSize100Plus\" value=\"1\" /><counter name=\"renumberBlocksEvents\" value=\"1\" />"
              L"<counter name=\"startVQShowWindow\" value=\"1\" /><counter name=\"otherWindows1\" value=\"1\" />"
              L"<counter name=\"multiOpensBand1\" value=\"1\" /><counter name=\"multiOpensBand3AndMore\" value=\"1\" />"
              L"<imagesops><counter name=\"IO_Deskew\" value=\"2\" /><counter name=\"IO_StraightenTextLines\" "
              L"value=\"1\" /></imagesops></other>",
              xmlOf(record, false));

    // A new record has no image operations, so even with zeros written the list ends with the
    // bands.
    std::vector<std::wstring> all = counterNames(xmlOf(COtherStatistic(), true));
    std::vector<std::wstring> expected = LIST(quicktaskXmlOrder);
    for (const std::wstring& name : LIST(otherXmlOrder))
        expected.push_back(name);
    for (const wchar_t* band : {L"multiOpensBand1", L"multiOpensBand2", L"multiOpensBand3AndMore"})
        expected.push_back(band);
    EXPECT_EQ(expected, all);

    COtherStatistic merged;
    merged.OnRenumberToolSelected();
    merged.OnRenumberToolSelected();
    COtherStatistic three;
    for (int i = 0; i < 3; i++)
        three.OnRenumberToolSelected();
    // The target's 3 and the merged 2 add up to 5.
    three.MergeStatistic(merged);
    EXPECT_EQ(5, three.Get(L"renumberBlocksEvents"));
}

TEST(UsageStatisticsTest, OtherRecordArchive)
{
    PObjTesting::CArchiveFolder folder;
    // Version 8: the 58 common integers, the number of bands and the bands, the six start and
    // window counters, and then two image operations as pairs of number and count, 4 with 7 and 8
    // with 9.
    const Bytes current = CBytes()
                              .small(8)
                              .sequence(1, 58)
                              .i32(3)
                              .i32(201)
                              .i32(202)
                              .i32(203)
                              .sequence(301, 6)
                              .i32(2)
                              .i32(4)
                              .i32(7)
                              .i32(8)
                              .i32(9)
                              .bytes;
    COtherStatistic record;
    load(folder, current, record);
    for (int i = 0; i < 58; i++) {
        // The reserved slot, which holds 54 here, cannot be asked for by name. It still has to be
        // kept, because the stored bytes are compared in full below.
        if (std::wstring(otherArchiveOrder7[i]) != L"(reserved)") {
            EXPECT_EQ(i + 1, record.Get(otherArchiveOrder7[i])) << otherArchiveOrder7[i];
        }
    }
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(301 + i, record.Get(otherArchiveOrder8[i])) << otherArchiveOrder8[i];
    EXPECT_EQ((std::vector<int>{201, 202, 203}), record.GetBands());
    EXPECT_EQ((std::map<int, int>{{4, 7}, {8, 9}}), record.GetImageOperations());
    // Covers the reserved slot too, along with the two length fields.
    EXPECT_EQ(current, store(folder, record));

    // Version 7 leaves the start and window counters and the image operations as they were.
    load(folder, CBytes().small(7).sequence(1001, 58).i32(3).i32(1).i32(2).i32(3).bytes, record);
    EXPECT_EQ(1001, record.Get(otherArchiveOrder7[0]));
    // The value 301 comes from the version 8 archive loaded before; the bands, which version 7
    // does have, are replaced.
    EXPECT_EQ(301, record.Get(L"startVQCount"));
    EXPECT_EQ((std::map<int, int>{{4, 7}, {8, 9}}), record.GetImageOperations());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), record.GetBands());

    // Older versions and newer ones reset the record.
    for (int version : {6, 9}) {
        // Gives the record counts and image operations again, so that there is something to reset
        // for each version.
        load(folder, current, record);
        load(folder, CBytes().small(version).sequence(1, 70).bytes, record);
        EXPECT_TRUE(counterNames(xmlOf(record, false)).empty()) << version;
        EXPECT_TRUE(record.GetImageOperations().empty()) << version;
    }
    // An archive must hold exactly as many bands as the record has. Two in place of three raise an
    // error and are not padded.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { load(folder, CBytes().small(7).sequence(1, 58).i32(2).i32(1).i32(2).bytes, record); }));
}

// Counts seven uses of the recogniser, then checks the XML, the merging of languages and the three
// archive versions.
TEST(UsageStatisticsTest, RecognitionRecordAndLanguages)
{
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    IOCROptions* ocr = options->OCROptions();
    struct Use {
        std::vector<std::wstring> names;
        int times;
        bool fast;
        // The uses with 1 end up in trainungsCount, those with 2 in userPatternsCount, and 0
        // counts in neither.
        int training;
    } uses[] = {
        {{L"German"}, 3, false, 0},  {{L"English"}, 1, true, 1},  {{L"French"}, 4, false, 2},
        {{L"Italian"}, 2, false, 0}, {{L"Spanish"}, 5, false, 0}, {{L"Polish"}, 6, false, 0},
        {{L"Russian", L"English"}, 7, false, 0},
    };
    CRecognitionStatistic record;
    for (const Use& use : uses) {
        // The options object is shared by all the uses, so each one sets language, mode and
        // training again and takes nothing over from the one before.
        ocr->SetRecognitionLanguage(EngineTesting::MakeRecognitionLanguage(use.names).Ptr());
        ocr->SetAttribute(0x2400, use.fast);
        ocr->SetTrainingMode(use.training);
        for (int i = 0; i < use.times; i++)
            record.OnRecognition(ocr);
    }
    // Russian with English is an entry of its own, separate from English alone, so seven uses give
    // seven entries.
    EXPECT_EQ(7u, record.GetLanguages().GetEntries().size());
    std::wstring xml = xmlOf(record, false);
    // Captures the count and the first name of each language element, so the combined entry shows
    // up as Russian.
    static const std::wregex language(L"<language attribute=\"0\" count=\"(\\d+)\"><name value=\"(\\w+)\" />");
    std::vector<std::wstring> top;
    for (std::wsregex_iterator it(xml.begin(), xml.end(), language), end; it != end; ++it)
        top.push_back((*it)[2].str() + L":" + (*it)[1].str());
    // The XML lists the five most used, highest count first. Italian with 2 and English with 1 are
    // left out, though the record still holds them.
    EXPECT_EQ((std::vector<std::wstring>{L"Russian:7", L"Polish:6", L"Spanish:5", L"French:4", L"German:3"}), top);
    // A find result of 0 means that the XML starts with this text. The 28 recognitions split into
    // 1 fast and 27 normal; English gives the one training and French the 4 user patterns.
    EXPECT_EQ(0u, xml.find(L"<recognition><counter name=\"fastModeRecognitions\" value=\"1\" /><counter "
                           L"name=\"normalModeRecognitions\" value=\"27\" /><counter name=\"trainungsCount\" "
                           L"value=\"1\" /><counter name=\"userPatternsCount\" value=\"4\" /><mruLanguages>"));

    record.OnAddingPagesToBatch(0);
    record.OnAddingPagesToBatch(2);
    record.OnAddingPagesToBatch(3);
    // The values 0, 2 and 3 are accepted, and one of them raises none of the three counters
    // checked below. The value 4 is refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { record.OnAddingPagesToBatch(4); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { record.OnRecognition(nullptr); }));
    EXPECT_EQ(1, record.Get(L"autoReadCount"));
    EXPECT_EQ(0, record.Get(L"autoAnalyzeCount"));
    EXPECT_EQ(1, record.Get(L"autoNoOperationCount"));
    EXPECT_EQ((std::vector<std::wstring>{L"fastModeRecognitions", L"normalModeRecognitions", L"trainungsCount",
                                         L"userPatternsCount", L"autoReadCount", L"autoAnalyzeCount",
                                         L"autoNoOperationCount"}),
              counterNames(xmlOf(CRecognitionStatistic(), true)));

    // Merging: a language with 4 is appended to a record that lacks it, added to one that has it.
    CRecognitionStatistic other;
    // Mode and training are still those of the last use above; only the language changes.
    ocr->SetRecognitionLanguage(EngineTesting::MakeRecognitionLanguage({L"Czech"}).Ptr());
    for (int i = 0; i < 4; i++)
        other.OnRecognition(ocr);
    CRecognitionStatistic lacking;
    lacking.MergeStatistic(other);
    ASSERT_EQ(1u, lacking.GetLanguages().GetEntries().size());
    EXPECT_EQ(4, lacking.GetLanguages().GetEntries()[0].Count);
    CRecognitionStatistic having;
    for (int i = 0; i < 2; i++)
        having.OnRecognition(ocr);
    having.MergeStatistic(other);
    // Two own uses and four merged ones make 6 in the same entry.
    EXPECT_EQ(6, having.GetLanguages().GetEntries()[0].Count);

    // Archive: version 3 with the languages; golden bytes of a record with one language.
    PObjTesting::CArchiveFolder folder;
    // The language is archived on its own, so the expected bytes below do not repeat its inner
    // layout.
    const Bytes languageBytes = EngineTesting::ArchivedBytes(lacking.GetLanguages().GetEntries()[0].Language.Ptr());
    CBytes current;
    // Version 3, the seven counters, a zero byte and the number of languages, 1. The language's
    // bytes follow, and its count comes last, in a single byte.
    current.small(3).i32(11).i32(12).i32(13).i32(14).i32(15).i32(16).i32(17).small(0).i32(1);
    current.bytes.insert(current.bytes.end(), languageBytes.begin(), languageBytes.end());
    current.small(4);
    CRecognitionStatistic loaded;
    load(folder, current.bytes, loaded);
    // The archive has userPatternsCount before trainungsCount, the XML the other way round.
    struct Field {
        const wchar_t* name;
        int value;
    } fields[] = {{L"fastModeRecognitions", 11}, {L"normalModeRecognitions", 12}, {L"userPatternsCount", 13},
                  {L"trainungsCount", 14},       {L"autoReadCount", 15},          {L"autoAnalyzeCount", 16},
                  {L"autoNoOperationCount", 17}};
    for (const Field& f : fields)
        EXPECT_EQ(f.value, loaded.Get(f.name)) << f.name;
    ASSERT_EQ(1u, loaded.GetLanguages().GetEntries().size());
    EXPECT_EQ(4, loaded.GetLanguages().GetEntries()[0].Count);
    EXPECT_EQ(current.bytes, store(folder, loaded));

    // Version 1: the two mode counters, a string array dropped; the rest as it was.
    load(folder, CBytes().small(1).i32(21).i32(22).i32(2).str(L"a").str(L"bc").bytes, loaded);
    // The two strings must be read past and not kept: 13 for the user patterns and the one
    // language remain from the version 3 load.
    EXPECT_EQ(21, loaded.Get(L"fastModeRecognitions"));
    EXPECT_EQ(22, loaded.Get(L"normalModeRecognitions"));
    EXPECT_EQ(13, loaded.Get(L"userPatternsCount"));
    EXPECT_EQ(1u, loaded.GetLanguages().GetEntries().size());

    // A version newer than 3 clears the counters and the languages alike.
    load(folder, CBytes().small(4).sequence(1, 7).bytes, loaded);
    EXPECT_TRUE(counterNames(xmlOf(loaded, false)).empty());
    EXPECT_TRUE(loaded.GetLanguages().GetEntries().empty());
}

}  // namespace UsageStatisticsTests
