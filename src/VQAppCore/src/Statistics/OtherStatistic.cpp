// Other usage statistics.
#include "NamedCounters.h"
#include "PObj/Core.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/UsageStatistics.h"

namespace {

// Counts usage events such as batch sizes, quick tasks, window starts and image operations, and
// merges, exports and archives the totals. Most counts are named counters driven by the tables
// below: one declares the names, others give the XML order, the archive order and the counter for
// each quick task. Names are matched by text, so an entry in any table must be spelled exactly as
// in the declaring one. Bands of multiple openings and counts per image operation are held apart
// from the named counters, and resetting, merging and output have to cover all three.
#define COUNT_OF(table) static_cast<int>(sizeof(table) / sizeof(table[0]))

// Fills one place in the archive layout. It is declared as a counter so that the lookup succeeds
// when archiving, and it is left out of the XML tables.
const wchar_t* const reserved = L"(reserved)";

// Declares the whole set of counters. Its order sets the position of each value in memory only;
// the XML and the archive follow their own tables. The spelling also becomes the name written to
// XML, so changing it here alone would break the lookups from the other tables.
const wchar_t* const otherCounters[] = {
    L"packetSize1_3", L"packetSize4_10", L"packetSize11_20", L"packetSize21_50", L"packetSize51_100",
    L"packetSize100Plus", L"scanToWord", L"scanToPdf", L"scanToPdfA", L"scanToImage", L"scanToExcel", L"scanToHtml",
    L"scanToFb2", L"scanToEpub", L"scanToOpenOfficeWriter", L"scanToOpenOfficeCalc", L"scanToOther", L"imageToWord",
    L"imageToPdf", L"imageToPdfA", L"imageToExcel", L"imageToHtml", L"imageToEpub", L"imageToFb2",
    L"imageToOpenOfficeWriter", L"imageToOther", L"photoToWord", L"photoToPdf", L"photoToPdfa", L"photoToHtml",
    L"photoToEpub", L"photoToFb2", L"fotoToOpenOfficeWriter", L"photoToOther", L"scan", L"open", L"create",
    L"cancelEvents", L"oldPacketConvertationEvents", L"loadOptionsFromFileEvents", L"packetWithLangDbOpenEvents",
    L"manualSetLangDbEvents", L"renumberBlocksEvents", L"splitDocument", L"reductionModeCount",
    L"taskManagerFromQTCount", L"taskManagerFromMenuCount", L"taskManagerWithAccelerator", L"imageEditorCount",
    L"verificationToolCount", L"styleEditorCount", L"viewDidtionariesCount", L"languageEditorCount",
    L"black_white_document", L"full_color_document", L"start_command_line_open_image",
    L"start_command_line_scan_image", L"startVQCount", L"startVQShowWindow", L"otherWindows1", L"otherWindows2",
    L"otherWindows3", L"otherWindowsMore", reserved,
};

// This table and the next set the order of the XML output. Between them they name each declared
// counter once, except the reserved one, so a new counter has to be added to one of them to be
// reported.
const wchar_t* const quicktaskXml[] = {
    L"scanToWord", L"scanToPdf", L"scanToPdfA", L"scanToImage", L"scanToExcel", L"scanToHtml", L"scanToFb2",
    L"imageToWord", L"photoToWord", L"imageToPdf", L"imageToPdfA", L"imageToExcel", L"scan", L"open", L"create",
    L"photoToPdf", L"photoToPdfa", L"photoToHtml", L"scanToEpub", L"imageToEpub", L"photoToEpub", L"imageToFb2",
    L"photoToFb2", L"photoToOther", L"scanToOpenOfficeWriter", L"imageToOpenOfficeWriter", L"scanToOpenOfficeCalc",
    L"scanToOther", L"imageToHtml", L"imageToOther", L"fotoToOpenOfficeWriter",
};
const wchar_t* const otherXml[] = {
    L"packetSize1_3", L"packetSize4_10", L"packetSize11_20", L"packetSize21_50", L"packetSize51_100",
    L"packetSize100Plus", L"cancelEvents", L"oldPacketConvertationEvents", L"loadOptionsFromFileEvents",
    L"packetWithLangDbOpenEvents", L"manualSetLangDbEvents", L"renumberBlocksEvents", L"splitDocument",
    L"reductionModeCount", L"taskManagerFromQTCount", L"taskManagerWithAccelerator", L"taskManagerFromMenuCount",
    L"imageEditorCount", L"verificationToolCount", L"styleEditorCount", L"viewDidtionariesCount",
    L"languageEditorCount", L"black_white_document", L"full_color_document", L"start_command_line_open_image",
    L"start_command_line_scan_image", L"startVQCount", L"startVQShowWindow", L"otherWindows1", L"otherWindows2",
    L"otherWindows3", L"otherWindowsMore",
};

// The order here is the stored layout: values are archived without their names. Moving, adding or
// removing an entry would make existing records load their numbers into the wrong counters.
const wchar_t* const archiveFrom7[] = {
    L"packetSize1_3", L"packetSize4_10", L"packetSize11_20", L"packetSize21_50", L"packetSize51_100",
    L"packetSize100Plus", L"scanToWord", L"scanToPdf", L"scanToPdfA", L"scanToImage", L"scanToExcel", L"scanToHtml",
    L"scanToFb2", L"imageToWord", L"photoToWord", L"imageToPdf", L"imageToPdfA", L"imageToExcel", L"scan", L"open",
    L"create", L"photoToPdf", L"photoToPdfa", L"photoToHtml", L"scanToEpub", L"imageToEpub", L"photoToEpub",
    L"imageToFb2", L"photoToFb2", L"photoToOther",
    L"scanToOpenOfficeWriter", L"imageToOpenOfficeWriter", L"scanToOpenOfficeCalc", L"scanToOther", L"imageToHtml",
    L"imageToOther", L"fotoToOpenOfficeWriter",
    L"cancelEvents", L"oldPacketConvertationEvents", L"loadOptionsFromFileEvents", L"packetWithLangDbOpenEvents",
    L"manualSetLangDbEvents", L"renumberBlocksEvents",
    L"splitDocument", L"reductionModeCount", L"taskManagerFromQTCount", L"taskManagerWithAccelerator",
    L"taskManagerFromMenuCount",
    L"imageEditorCount", L"verificationToolCount", L"styleEditorCount", L"viewDidtionariesCount",
    L"languageEditorCount", reserved, L"black_white_document", L"full_color_document",
    L"start_command_line_open_image", L"start_command_line_scan_image",
};
// These counters are stored from version 8 on, after the bands. They can't join the table above,
// because in a version 7 record the bands follow directly after its last value.
const wchar_t* const archiveFrom8[] = {
    L"startVQCount", L"startVQShowWindow", L"otherWindows1", L"otherWindows2", L"otherWindows3", L"otherWindowsMore",
};

// The quick-task counters by position 1 to 12 within each group; position 1 is the PDF target.
const wchar_t* const imageTargets[] = {nullptr, L"imageToWord", L"imageToExcel", L"imageToOther", L"imageToEpub",
                                       L"imageToFb2", L"imageToOther", L"imageToOther", L"imageToOpenOfficeWriter",
                                       L"imageToOther", L"imageToOther", L"imageToHtml"};
// Targets without a photo counter of their own share photoToOther: position 3 is imageToExcel in
// the image group but photoToOther here.
const wchar_t* const photoTargets[] = {nullptr, L"photoToWord", L"photoToOther", L"photoToOther", L"photoToEpub",
                                       L"photoToFb2", L"photoToOther", L"photoToOther", L"photoToOther",
                                       L"photoToOther", L"photoToOther", L"photoToHtml"};
// The scan group differs at position 7, which has its own scanToImage counter where the other two
// groups fall back to their "Other" counter.
const wchar_t* const scanTargets[] = {nullptr, L"scanToWord", L"scanToExcel", L"scanToOther", L"scanToEpub",
                                      L"scanToFb2", L"scanToImage", L"scanToOther", L"scanToOpenOfficeWriter",
                                      L"scanToOther", L"scanToOther", L"scanToHtml"};

// Indexed by the operation number, 0 to 20, so the order matters: operation 4 is reported as
// IO_Invert. Image operations are archived by number, and a reordering would rename those already
// stored.
const wchar_t* const operationNames[] = {
    L"IO_RotateClockwise", L"IO_RotateUpsideDown", L"IO_RotateCounterclockwise", L"IO_Rotate", L"IO_Invert",
    L"IO_FlipHorizontalAxis", L"IO_FlipVerticalAxis", L"IO_StraightenTextLines", L"IO_Deskew",
    L"IO_EqualizeBrightness", L"IO_RemoveMotionBlur", L"IO_ReduceISONoise", L"IO_DiscardToBlackAndWhite",
    L"IO_CorrectPerspective", L"IO_CorrectResolution", L"IO_Crop", L"IO_Split", L"IO_CorrectBrightnessContrast",
    L"IO_AdjustLevels", L"IO_PreprocessImage", L"IO_StraightenTextLines",
};

// The last band is open-ended. The value is also tied to the archive, since loading treats a
// stored list of another length as an internal error.
const int BandCount = 3;

}  // namespace

COtherStatistic::COtherStatistic() : counters(otherCounters, COUNT_OF(otherCounters)), bands(BandCount, 0) {}

int COtherStatistic::Get(const wchar_t* name) const
{
    return (*counters).Get(name);
}

void COtherStatistic::raise(const wchar_t* name)
{
    (*counters)[name] += 1;
}

// Raises exactly one counter for a batch with pages, and none for zero or fewer. Each upper bound
// belongs to its own range: 10 pages count as packetSize4_10, 11 as packetSize11_20 and 101 as
// packetSize100Plus.
void COtherStatistic::ReceiveBatchSize(int pages)
{
    if (pages <= 0)
        return;
    if (pages <= 3)
        raise(L"packetSize1_3");
    else if (pages <= 10)
        raise(L"packetSize4_10");
    else if (pages <= 20)
        raise(L"packetSize11_20");
    else if (pages <= 50)
        raise(L"packetSize21_50");
    else if (pages <= 100)
        raise(L"packetSize51_100");
    else
        raise(L"packetSize100Plus");
}

void COtherStatistic::OnQTScenario(int type)
{
    if (type < 0 || type > 37)
        POBJ_INTERNAL_ERROR();
    if (type < 1 || type > 36)
        POBJ_INTERNAL_ERROR();
    // Types 1 to 36 form three groups of twelve: image, photo, scan. Type 14 gives group 13 / 12 =
    // 1 and position 13 % 12 + 1 = 2, which is photoToWord; type 36 gives group 2 and position 12,
    // which is scanToHtml.
    const int group = (type - 1) / 12;
    const int position = (type - 1) % 12 + 1;
    if (position == 1) {
        // The type number doesn't tell PDF from PDF/A, so the current document settings decide.
        // Type 25 is group 2, position 1, and raises scanToPdf or scanToPdfA. The target tables
        // hold a null at this position, so this branch must return before they are used.
        const bool pdfa = VQDocumentGlobalSettingsWrapper::IsPdfACompilant();
        static const wchar_t* const pdf[3][2] = {
            {L"imageToPdf", L"imageToPdfA"}, {L"photoToPdf", L"photoToPdfa"}, {L"scanToPdf", L"scanToPdfA"}};
        raise(pdf[group][pdfa ? 1 : 0]);
        return;
    }
    const wchar_t* const* targets = group == 0 ? imageTargets : group == 1 ? photoTargets : scanTargets;
    raise(targets[position - 1]);
}

void COtherStatistic::OnMultiOpenPacket(int count)
{
    if (count <= 0)
        return;
    // Counts from three up share the last band: 1 goes to index 0, 2 to index 1, and both 3 and 7
    // to index 2.
    bands[static_cast<size_t>((count < BandCount ? count : BandCount) - 1)] += 1;
}

void COtherStatistic::OnStartShowMainFrame()
{
    raise(L"startVQShowWindow");
    // A frame count of zero raises none of the window counters, though the start itself has
    // already been counted.
    const int frames = CMainFrame::GetMainFrameCount();
    if (frames == 1)
        raise(L"otherWindows1");
    else if (frames == 2)
        raise(L"otherWindows2");
    else if (frames == 3)
        raise(L"otherWindows3");
    else if (frames > 3)
        raise(L"otherWindowsMore");
}

void COtherStatistic::OnImageModify(const CBatchPagesArray& pages, int operation)
{
    // The map creates a missing entry at zero before adding, so operations that never happened
    // have no entry and don't appear in the XML.
    imageOperations[operation] += 1;
}

PObj::CUnicodeString COtherStatistic::ImageOperationName(int operation)
{
    if (operation < 0 || operation >= COUNT_OF(operationNames)) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return operationNames[operation];
}

void COtherStatistic::ResetData()
{
    (*counters).Reset();
    // The bands are set back to three zeros and not emptied, because counting indexes into them
    // and merging compares their sizes.
    bands.assign(BandCount, 0);
    imageOperations.clear();
}

void COtherStatistic::MergeStatistic(const COtherStatistic& other)
{
    (*counters).Merge(*other.counters);
    // The bands are added index by index, so both records must have the same number of them.
    if (bands.size() != other.bands.size())
        POBJ_INTERNAL_ERROR();
    for (size_t i = 0; i < bands.size(); i++)
        bands[i] += other.bands[i];
    for (const auto& [operation, count] : other.imageOperations)
        imageOperations[operation] += count;
}

void COtherStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    writer.OpenTag(L"quicktask");
    (*counters).WriteCounters(writer, quicktaskXml, COUNT_OF(quicktaskXml));
    writer.CloseTag();
    writer.OpenTag(L"other");
    (*counters).WriteCounters(writer, otherXml, COUNT_OF(otherXml));
    for (size_t i = 0; i < bands.size(); i++) {
        // Band numbers start at 1, and the last one gets a suffix: multiOpensBand1,
        // multiOpensBand2, multiOpensBand3AndMore.
        PObj::CUnicodeString name = PObj::CUnicodeString::Formatted(L"multiOpensBand%d", static_cast<int>(i + 1));
        if (i + 1 == bands.size())
            name += L"AndMore";
        writer.WriteCounter(name, bands[i]);
    }
    // This tag is opened inside "other", hence the two closing calls at the end.
    writer.OpenTag(L"imagesops");
    for (const auto& [operation, count] : imageOperations)
        writer.WriteCounter(ImageOperationName(operation), count);
    writer.CloseTag();
    writer.CloseTag();
}

void COtherStatistic::Serialize(PObj::CArchive& archive)
{
    int version = CurrentVersion;
    // A record of a newer version can't be interpreted, so the counters start again from zero and
    // nothing more is read from it.
    if (!StatisticsDetail::SerializeRecordVersion(archive, CurrentVersion, version)) {
        ResetData();
        return;
    }
    // Layouts before version 7 are not read; such a record is dropped in favour of zeros.
    if (version < 7) {
        ResetData();
        return;
    }
    (*counters).Serialize(archive, archiveFrom7, COUNT_OF(archiveFrom7));
    // The bands: an array of the object library (count, then each band).
    if (archive.IsStoring()) {
        archive << static_cast<int>(bands.size());
        for (int band : bands)
            archive << band;
    } else {
        int count = 0;
        archive >> count;
        archive.CheckCount(count, 4);
        std::vector<int> read(static_cast<size_t>(count), 0);
        for (int& band : read)
            archive >> band;
        if (count != BandCount)
            POBJ_INTERNAL_ERROR();
        // The bands are replaced only after the stored list was read and its length compared, so a
        // read error leaves the earlier ones in place.
        bands = read;
    }
    // A version 7 record ends with the bands. Reading on would consume data that belongs to
    // whatever comes next in the archive.
    if (version < 8)
        return;
    (*counters).Serialize(archive, archiveFrom8, COUNT_OF(archiveFrom8));
    // The image operations: a map of the object library (count, then key and value of each entry).
    if (archive.IsStoring()) {
        archive << static_cast<int>(imageOperations.size());
        for (const auto& [operation, count] : imageOperations) {
            archive << operation;
            archive << count;
        }
    } else {
        int count = 0;
        archive >> count;
        archive.CheckCount(count, 8);
        std::map<int, int> read;
        for (int i = 0; i < count; i++) {
            int operation = 0;
            int value = 0;
            archive >> operation >> value;
            // Adding instead of assigning keeps the total when a key occurs twice: entries 4 with
            // 2 and 4 with 3 load as operation 4 with 5.
            read[operation] += value;
        }
        imageOperations = read;
    }
}
