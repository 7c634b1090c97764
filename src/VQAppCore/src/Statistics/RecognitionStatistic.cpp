// Recognition and language statistics.
#include <algorithm>

#include "NamedCounters.h"
#include "PObj/Core.h"
#include "VQAppCore/UsageStatistics.h"

namespace {

// Counts recognitions by mode, training use, the action chosen when pages are added, and how often
// each recognition language was used. Simple events raise named counters, while languages live in
// their own list, where equal ones share an entry. Each recognition feeds both parts, and
// resetting, merging, XML output and archiving pass from the counters on to the languages.
#define COUNT_OF(table) static_cast<int>(sizeof(table) / sizeof(table[0]))

const wchar_t* const recognitionCounters[] = {
    L"fastModeRecognitions", L"normalModeRecognitions", L"trainungsCount", L"userPatternsCount",
    L"autoReadCount", L"autoAnalyzeCount", L"autoNoOperationCount",
};
const wchar_t* const recognitionXml[] = {
    L"fastModeRecognitions", L"normalModeRecognitions", L"trainungsCount", L"userPatternsCount",
    L"autoReadCount", L"autoAnalyzeCount", L"autoNoOperationCount",
};
const wchar_t* const archiveModes[] = {L"fastModeRecognitions", L"normalModeRecognitions"};
// Stored in this order and without names, so it must not be aligned with the XML table, which puts
// trainungsCount before userPatternsCount.
const wchar_t* const archiveFrom2[] = {L"userPatternsCount", L"trainungsCount", L"autoReadCount",
                                       L"autoAnalyzeCount", L"autoNoOperationCount"};

const int MruLanguagesWritten = 5;

PObj::CPtr<IBatchRecognitionLanguage> newLanguage()
{
    PObj::CPtr<IBatchRecognitionLanguage> language =
        PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    if (language == nullptr)
        POBJ_INTERNAL_ERROR();
    return language;
}

}  // namespace

// Every entry starts with a language object of its own, which lets insert copy into it and loading
// read into it without creating one first.
CRecognitionLanguagesStatistic::CMruLanguage::CMruLanguage() : Language(newLanguage()) {}

void CRecognitionLanguagesStatistic::insert(const IBatchRecognitionLanguage* language, int count)
{
    for (CMruLanguage& entry : entries) {
        // Languages are compared by IsEqual and not by pointer, so separate objects for the same
        // language add to one entry.
        if (entry.Language->IsEqual(language)) {
            entry.Count += count;
            return;
        }
    }
    CMruLanguage entry;
    // The entry gets a copy in its own object and doesn't hold on to the caller's language.
    PObj::CopyObject(language, entry.Language.Ptr());
    entry.Count = count;
    entries.push_back(entry);
}

void CRecognitionLanguagesStatistic::MergeStatistic(const CRecognitionLanguagesStatistic& other)
{
    for (const CMruLanguage& entry : other.entries)
        insert(entry.Language.Ptr(), entry.Count);
}

void CRecognitionLanguagesStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    std::vector<CMruLanguage> sorted = entries;
    // A copy is sorted, so the stored order stays as it was. The stable sort keeps equal counts in
    // the order of first use: 2, 5, 2 becomes 5, 2, 2 with the earlier 2 ahead. Only the first
    // five are then written, though the archive holds them all.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CMruLanguage& a, const CMruLanguage& b) { return a.Count > b.Count; });
    writer.OpenTag(L"mruLanguages");
    for (size_t i = 0; i < sorted.size() && i < static_cast<size_t>(MruLanguagesWritten); i++)
        writer.WriteLanguage(sorted[i].Language.Ptr(), sorted[i].Count);
    writer.CloseTag();
}

void CRecognitionLanguagesStatistic::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(CurrentVersion);
    if (archive.IsStoring()) {
        archive << static_cast<unsigned>(entries.size());
        for (CMruLanguage& entry : entries) {
            entry.Language->Serialize(archive);
            archive.WriteSmallValue(entry.Count);
        }
        return;
    }
    unsigned count = 0;
    archive >> count;
    // The count is read as unsigned but checked as int; 0xFFFFFFFF would become -1, so such values
    // are refused before the vector is sized by them.
    if (static_cast<int>(count) < 0)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    archive.CheckCount(static_cast<int>(count), 2);
    std::vector<CMruLanguage> read(count);
    for (CMruLanguage& entry : read) {
        entry.Language->Serialize(archive);
        entry.Count = archive.ReadSmallValue();
    }
    // Replaced as a whole once every entry was read, so a failure midway leaves the old list.
    entries = read;
}

CRecognitionStatistic::CRecognitionStatistic() : counters(recognitionCounters, COUNT_OF(recognitionCounters)) {}

int CRecognitionStatistic::Get(const wchar_t* name) const
{
    return (*counters).Get(name);
}

void CRecognitionStatistic::OnRecognition(const IOCROptions* options)
{
    if (options == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    (*counters)[options->HasAnyAttribute(0x2400) ? L"fastModeRecognitions" : L"normalModeRecognitions"] += 1;
    // Modes 1 and 2 each have a counter; any other value adds to neither, and the language is
    // still counted.
    const int training = options->GetTrainingMode();
    if (training == 1)
        (*counters)[L"trainungsCount"] += 1;
    else if (training == 2)
        (*counters)[L"userPatternsCount"] += 1;
    languages.OnLanguage(options->GetRecognitionLanguage().Ptr());
}

void CRecognitionStatistic::OnAddingPagesToBatch(int mode)
{
    switch (mode) {
    case 0: (*counters)[L"autoReadCount"] += 1; break;
    case 1: (*counters)[L"autoAnalyzeCount"] += 1; break;
    // Mode 2 is valid but has no counter, so it needs its own case to stay clear of the internal
    // error below.
    case 2: break;
    case 3: (*counters)[L"autoNoOperationCount"] += 1; break;
    default: POBJ_INTERNAL_ERROR();
    }
}

void CRecognitionStatistic::ResetData()
{
    (*counters).Reset();
    languages.Reset();
}

void CRecognitionStatistic::MergeStatistic(const CRecognitionStatistic& other)
{
    (*counters).Merge(*other.counters);
    languages.MergeStatistic(other.languages);
}

void CRecognitionStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    writer.OpenTag(L"recognition");
    (*counters).WriteCounters(writer, recognitionXml, COUNT_OF(recognitionXml));
    languages.GenerateXML(writer);
    writer.CloseTag();
}

void CRecognitionStatistic::Serialize(PObj::CArchive& archive)
{
    int version = CurrentVersion;
    if (!StatisticsDetail::SerializeRecordVersion(archive, CurrentVersion, version)) {
        ResetData();
        return;
    }
    if (version < 1) {
        ResetData();
        return;
    }
    (*counters).Serialize(archive, archiveModes, COUNT_OF(archiveModes));
    // These strings stand between the mode counters and the later ones, so they must be read to
    // reach the right place. Version 1 holds modes and strings; version 2 adds the five further
    // counters after them; version 3 has modes, the five counters and then the languages.
    if (version <= 2) {
        // An array of strings of older versions, read and dropped.
        if (archive.IsLoading()) {
            int count = 0;
            archive >> count;
            archive.CheckCount(count, 1);
            for (int i = 0; i < count; i++) {
                PObj::CUnicodeString dropped;
                archive >> dropped;
            }
        }
    }
    if (version >= 2)
        (*counters).Serialize(archive, archiveFrom2, COUNT_OF(archiveFrom2));
    if (version >= 3)
        languages.Serialize(archive);
}
