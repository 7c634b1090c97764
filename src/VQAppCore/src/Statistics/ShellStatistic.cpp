// The usage-statistics collector and its data file.
#include "VQAppCore/ShellStatistic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/ApplicationFolders.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "VQAppCore/ProgramVersion.h"

namespace {

const wchar_t* const reportNamespace = L"urn:zarvo-xml-schemas-pelmark-statistics:stat.v2.4";

// Creates a missing data file readable by its owner only; an existing one is made so.
void makePrivateFile(const PObj::CUnicodeString& path)
{
    PObj::CString utf8 = path.CreateString(PObj::CP_UTF8);
    int fd = ::open(utf8.Ptr(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else
        ::chmod(utf8.Ptr(), 0600);
}

}  // namespace

PObj::CUnicodeString getStatisticDataFileName()
{
    return PObj::FileSystem::Merge(PObj::FileSystem::GetApplicationDataPath(1), L"datafile.bin");
}

CShellStatistic::CShellStatistic() : periodStart(PObj::CTime()) {}

void CShellStatistic::SaveStatistic()
{
    CShellStatistic total;
    total.mergeStatistic(*this);
    total.doFileOperation(SFO_Save);
}

PObj::CUnicodeString CShellStatistic::GenerateXML(bool writeZeros)
{
    CShellStatistic total;
    total.doFileOperation(SFO_Load);
    total.mergeStatistic(*this);
    return total.internalGetXML(writeZeros);
}

void CShellStatistic::Clean()
{
    resetRecords();
    periodStart = PObj::CTime::GetCurrentTime();
}

void CShellStatistic::ResetData()
{
    Clean();
    doFileOperation(SFO_Reset);
}

void CShellStatistic::resetRecords()
{
    scan.ResetData();
    open.ResetData();
    exportStatistic.ResetData();
    recognition.ResetData();
    registryOptions.ResetData();
    other.ResetData();
}

void CShellStatistic::doFileOperation(TStatisticFileOperation operation)
{
    try {
        const PObj::CUnicodeString path = getStatisticDataFileName();
        if (path.IsEmpty())
            return;
        makePrivateFile(path);
        // Another process of the suite may hold the file for its own operation; it is opened
        // exclusively, and after the wait this operation is skipped.
        PObj::CFile file;
        File::CBusyFileAccess access(DataFileWait, nullptr);
        if (!access.TryOpen(file, path, PObj::CFile::modeReadWrite | PObj::CFile::modeCreate | PObj::CFile::modeNoTruncate,
                            PObj::CFile::shareExclusive))
            return;
        switch (operation) {
        case SFO_Reset:
            resetStatistic(file);
            break;
        case SFO_Save:
            saveStatistic(file);
            break;
        case SFO_Load:
            loadAndMergeStatistic(file);
            break;
        }
        file.Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CShellStatistic::loadAndMergeStatistic(PObj::CFile& file)
{
    if (file.GetLength() == 0) {
        if (periodStart == PObj::CTime())
            periodStart = PObj::CTime::GetCurrentTime();
        return;
    }
    CShellStatistic stored;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        stored.serialize(archive);
    }
    mergeStatistic(stored);
}

void CShellStatistic::saveStatistic(PObj::CFile& file)
{
    loadAndMergeStatistic(file);
    file.Seek(0, 0);
    PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
    serialize(archive);
    archive.Close();
}

void CShellStatistic::resetStatistic(PObj::CFile& file)
{
    CShellStatistic empty;
    file.Seek(0, 0);
    PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
    empty.serialize(archive);
    archive.Close();
}

void CShellStatistic::serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring()) {
        serializeRecords(archive);
        return;
    }
    // A damaged or newer record keeps what was read before it; the rest stays zero.
    try {
        serializeRecords(archive);
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

void CShellStatistic::serializeRecords(PObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(CurrentVersion);
    if (version < 2)
        return;
    scan.Serialize(archive);
    open.Serialize(archive);
    exportStatistic.Serialize(archive);
    recognition.Serialize(archive);
    if (version >= 3)
        registryOptions.Serialize(archive);
    other.Serialize(archive);
    if (version >= 4) {
        long long ticks = periodStart.GetTime();
        archive.Serialize(ticks);
        periodStart = PObj::CTime(static_cast<int64_t>(ticks));
    }
}

void CShellStatistic::mergeStatistic(const CShellStatistic& added)
{
    scan.MergeStatistic(added.scan);
    open.MergeStatistic(added.open);
    exportStatistic.MergeStatistic(added.exportStatistic);
    recognition.MergeStatistic(added.recognition);
    registryOptions.MergeStatistic(added.registryOptions);
    other.MergeStatistic(added.other);
    const PObj::CTime zero = PObj::CTime();
    if (added.periodStart != zero) {
        if (periodStart == zero || added.periodStart < periodStart)
            periodStart = added.periodStart;
    }
}

PObj::CUnicodeString CShellStatistic::internalGetXML(bool writeZeros)
{
    CStatisticXMLWriter writer;
    writer.SetWriteZeroCounters(writeZeros);
    writer.OnStart(reportNamespace);
    if (periodStart != PObj::CTime())
        writer.WriteTimers(periodStart);
    writer.OpenTag(L"Pelmark");
    scan.GenerateXML(writer);
    open.GenerateXML(writer);
    exportStatistic.GenerateXML(writer);
    recognition.GenerateXML(writer);
    registryOptions.GenerateXML(writer);
    other.GenerateXML(writer);
    writer.CloseTag();
    // The companion application's statistics would follow here; it is not part of this system.
    if (ProgramVersion::IsCompanionAvailable())
        POBJ_INTERNAL_ERROR();
    writer.OnFinish();
    return writer.GetXML();
}
