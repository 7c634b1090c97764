// Open statistics.
#include "PObj/Core.h"
#include "PObj/ShellPortCalls.h"
#include "VQAppCore/UsageStatistics.h"

// Counts image openings and the pages they bring in, by file format. Each opening with at least
// one page adds to the totals, then every counted page's lower-cased extension, without its first
// character, is turned into a format name and a counter of that name is raised or created. Merging
// and XML output work on those same totals and named counters. Archiving goes through an inner
// method that depends on field order and version, while the outer one stops its errors from
// spreading.
void COpenStatistic::OnImageOpen(const CBatchPagesArray& pages, int splitCount, int photoCount, int orientationChanges)
{
    if (pages.Size() == 0)
        return;
    openFile += 1;
    splits += splitCount;
    photos += photoCount;
    orientationChangedEvents += orientationChanges;
    for (int i = 0; i < pages.Size(); i++) {
        PObj::CUnicodeString path = pages[i]->GetImageSource().Path;
        path.MakeLower();
        PObj::CUnicodeString extension = PObj::FileSystem::GetExt(path);
        if (!extension.IsEmpty())
            extension = extension.Mid(1);
        countExtension(extension);
        // The second half of a split image is not counted again.
        if (pages[i]->GetPreprocessingInfo().SplitFromPage)
            i++;
    }
}

void COpenStatistic::countExtension(const PObj::CUnicodeString& extension)
{
    // The format list is fetched from the engine on first use and kept for later pages. ResetData
    // leaves it alone, since it describes the engine and not the counted usage.
    if (!formatsKnown) {
        PObj::CPtr<IImage9Support> support = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
        if (support == nullptr)
            POBJ_INTERNAL_ERROR();
        const int count = support->GetFormatsCount();
        for (int i = 0; i < count; i++) {
            CImageFormatInfo info;
            support->GetFormatInfo(i, info);
            formats.emplace_back(info.Name, info.Extensions);
        }
        formatsKnown = true;
    }
    PObj::CUnicodeString name;
    // The first format that has the extension wins, so the order of the engine's list decides when
    // two formats share one.
    for (const CExtensionInfo& format : formats) {
        if (format.Has(extension)) {
            name = format.GetFormatName();
            break;
        }
    }
    if (name.IsEmpty()) {
        otherFileType += 1;
        return;
    }
    for (CExtensionCounter& counter : extensionCounters) {
        if (counter.Name.Compare(name) == 0) {
            counter.Count += 1;
            return;
        }
    }
    // A counter appears with the first page of its format, so formats that were never opened have
    // no entry in the XML or the archive.
    extensionCounters.push_back(CExtensionCounter{name, 1});
}

void COpenStatistic::ResetData()
{
    openFile = splits = photos = orientationChangedEvents = otherFileType = 0;
    extensionCounters.clear();
}

void COpenStatistic::MergeStatistic(const COpenStatistic& other)
{
    openFile += other.openFile;
    splits += other.splits;
    photos += other.photos;
    orientationChangedEvents += other.orientationChangedEvents;
    otherFileType += other.otherFileType;
    for (const CExtensionCounter& theirs : other.extensionCounters) {
        bool found = false;
        for (CExtensionCounter& ours : extensionCounters) {
            if (ours == theirs) {
                ours.Count += theirs.Count;
                found = true;
                break;
            }
        }
        // A format counted just in the other record is taken over with its whole count; one known
        // to both was added to above.
        if (!found)
            extensionCounters.push_back(theirs);
    }
}

void COpenStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    writer.OpenTag(L"open");
    writer.WriteCounter(L"openFile", openFile);
    writer.WriteCounter(L"splits", splits);
    writer.WriteCounter(L"photos", photos);
    writer.WriteCounter(L"orientationChangedEvents", orientationChangedEvents);
    writer.OpenTag(L"PagesFromFileExtensions");
    for (const CExtensionCounter& counter : extensionCounters)
        writer.WriteCounter(counter.Name, counter.Count);
    writer.WriteCounter(L"otherFileType", otherFileType);
    writer.CloseTag();
    writer.CloseTag();
}

void COpenStatistic::Serialize(PObj::CArchive& archive)
{
    // A damaged record keeps what it has read and lets the reading go on.
    try {
        serializeFields(archive);
    } catch (PObj::CException* e) {
        // The exception is caught by pointer, so it is deleted here once it goes no further.
        e->Delete();
    }
}

void COpenStatistic::serializeFields(PObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(CurrentVersion);
    if (version < 1)
        return;
    archive.Serialize(openFile);
    archive.Serialize(splits);
    archive.Serialize(photos);
    if (archive.IsStoring()) {
        archive << static_cast<int>(extensionCounters.size());
        for (const CExtensionCounter& counter : extensionCounters) {
            archive << counter.Name;
            archive << counter.Count;
        }
    } else {
        int count = 0;
        archive >> count;
        // The count comes from the archive, so it is checked before it drives the loop.
        archive.CheckCount(count, 5);
        std::vector<CExtensionCounter> read;
        for (int i = 0; i < count; i++) {
            CExtensionCounter counter;
            archive >> counter.Name;
            archive >> counter.Count;
            read.push_back(counter);
        }
        // The list is replaced after every entry was read. If an entry fails, the exception skips
        // this line and the earlier counters stay whole.
        extensionCounters = read;
    }
    archive.Serialize(otherFileType);
    // This field is stored last, and from version 2 on; a version 1 record ends before it, and
    // reading it there would take data that belongs to what follows.
    if (version >= 2)
        archive.Serialize(orientationChangedEvents);
}
