// Busy-file retries and deferred deletion.
#include "Toolset/Files/BusyFileAccess.h"

#include "PObj/Core.h"
#include "PObj/FileShare.h"
#include "Toolset/Sync/SyncObject.h"

namespace PObjExt {

namespace {
uint64_t readTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
#endif
}
}  // namespace

CWaitTimeSource::CWaitTimeSource(int totalWait, int firstInterval, int longestInterval)
    : ceiling(firstInterval), waited(0), totalWait(totalWait), firstInterval(firstInterval),
      longestInterval(longestInterval)
{
    if ((totalWait < 0 && totalWait != -1) || firstInterval < 0 || firstInterval > longestInterval)
        POBJ_INTERNAL_ERROR();
    Reset();
}

void CWaitTimeSource::Reset()
{
    waited = 0;
    ceiling = firstInterval;
}

int CWaitTimeSource::NextInterval()
{
    int result = firstInterval;
    if (ceiling != firstInterval) {
        uint64_t x = readTimeStampCounter();
        if (x == 0)
            x = 1;
        x ^= x << 13;
        x ^= x >> 14;
        x ^= x << 17;
        uint64_t r = x & 0x7FFFFFFFu;
        uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(ceiling) - firstInterval + 1);
        result = n == (uint64_t(1) << 31) ? static_cast<int>(r) : firstInterval + static_cast<int>((r * n) >> 31);
    }
    int64_t doubled = 2 * static_cast<int64_t>(ceiling);
    ceiling = doubled < longestInterval ? static_cast<int>(doubled) : longestInterval;
    int64_t sum = static_cast<int64_t>(waited) + result;
    waited = sum > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(sum);
    return result;
}

bool CWaitTimeSource::IsTotalWaitTimeExceeded() const
{
    if (totalWait == 0)
        return true;
    if (totalWait < 0)
        return false;  // -1: no limit
    return waited > totalWait;
}

}  // namespace PObjExt

namespace File {

CBusyFileCallbackProcessor::CBusyFileCallbackProcessor(int totalWait, int firstInterval, int longestInterval,
                                                       IBusyFileCallback* callback)
    : source(totalWait, firstInterval, longestInterval), callback(callback)
{
    if (callback)
        callback->BeginLongOperation();
    source.Reset();
}

CBusyFileCallbackProcessor::~CBusyFileCallbackProcessor()
{
    if (callback)
        callback->EndLongOperation();
}

void CBusyFileCallbackProcessor::SleepWithMessageFilter()
{
    int interval = source.NextInterval();
    if (callback)
        callback->SleepWithMessageFilter(interval);
    else
        Sleep(static_cast<DWORD>(interval));
}

CBusyFileAccess::CBusyFileAccess(int totalWait, IBusyFileCallback* callback)
    : attempts(0), callback(callback), totalWait(totalWait)
{
    // Without a limit (-1) the intervals are the normal ones, never a wait of -1.
    int bound = totalWait < 0 ? 4000 : totalWait;
    firstInterval = bound < 100 ? bound : 100;
    longestInterval = bound < 4000 ? bound : 4000;
}

CBusyFileAccess::CBusyFileAccess(int totalWait, IBusyFileCallback* callback, int firstInterval, int longestInterval)
    : attempts(0), callback(callback), firstInterval(firstInterval), longestInterval(longestInterval),
      totalWait(totalWait)
{
}

template <typename F>
void CBusyFileAccess::retry(F&& operation)
{
    CBusyFileCallbackProcessor processor(totalWait, firstInterval, longestInterval, callback);
    attempts = 1;
    for (;;) {
        try {
            operation();
            return;
        } catch (PObj::CFileException* e) {
            if (!isAccessException(e) || processor.IsTotalWaitTimeExceeded())
                throw;
            e->Delete();
        }
        processor.SleepWithMessageFilter();
        attempts++;
    }
}

bool CBusyFileAccess::TryOpen(PObj::CFile& file, const PObj::CUnicodeString& path, unsigned openFlags,
                              unsigned shareFlags)
{
    if (file.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    try {
        retry([&] {
            if (!file.Open(path, openFlags, shareFlags))
                PObj::ThrowFileException(static_cast<int>(GetLastError()), path);
        });
    } catch (PObj::CFileException* e) {
        SetLastError(static_cast<DWORD>(e->ErrorType()));
        e->Delete();
        return false;
    }
    return true;
}

void CBusyFileAccess::Open(PObj::CFile& file, const PObj::CUnicodeString& path, unsigned openFlags,
                           unsigned shareFlags)
{
    if (file.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    retry([&] {
        if (!file.Open(path, openFlags, shareFlags))
            PObj::ThrowFileException(static_cast<int>(GetLastError()), path);
    });
}

void CBusyFileAccess::CopyFileW(const PObj::CUnicodeString& source, const PObj::CUnicodeString& destination)
{
    retry([&] { PObj::FileSystem::Copy(destination, source); });
}

void CBusyFileAccess::RemoveFile(const PObj::CUnicodeString& path)
{
    retry([&] { PObj::FileSystem::Remove(path); });
}

PObj::CTime CBusyFileAccess::GetFileWriteTime(const PObj::CUnicodeString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.Ptr(), GetFileExInfoStandard, &data))
        Multithreading::RaiseLastError();
    return PObj::CTime::CreateFromFileTimeGmt(data.ftLastWriteTime);
}

bool CBusyFileAccess::isAccessException(const PObj::CFileException* exception)
{
    switch (static_cast<DWORD>(exception->ErrorType())) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_FILE_EXISTS:
        return true;
    default:
        return false;
    }
}

// --- CDeferredFileDeleter -----------------------------------------------------------------------

CDeferredFileDeleter::CDeferredFileDeleter(TDeferredDeleteMode mode) : mode(mode) {}

CDeferredFileDeleter::~CDeferredFileDeleter()
{
    if (mode == DDM_DeleteOnDestroy) {
        try {
            for (int i = 0; i < files.Size(); i++)
                PObj::FileSystem::RemoveIgnoreErrors(files[i]);
            for (int i = 0; i < dirs.Size(); i++) {
                std::vector<PObj::CUnicodeString> entries;
                PObj::FileSystem::GetFilesInDir(dirs[i], L"*", entries);
                if (entries.empty())
                    PObj::FileSystem::DelDir(dirs[i]);
            }
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
}

void CDeferredFileDeleter::RegisterFile(const PObj::CUnicodeString& path)
{
    if (PObj::FileSystem::GetDrivePath(path).IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!MoveFileExW(path.Ptr(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        Multithreading::RaiseLastError();
    files.Add(path);
}

void CDeferredFileDeleter::RegisterFiles(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    for (int i = 0; i < paths.Size(); i++)
        RegisterFile(paths[i]);
}

void CDeferredFileDeleter::RegisterDir(const PObj::CUnicodeString& path)
{
    if (path.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!MoveFileExW(path.Ptr(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        Multithreading::RaiseLastError();
    dirs.Add(path);
}

void CDeferredFileDeleter::RegisterDirs(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    for (int i = 0; i < paths.Size(); i++)
        RegisterDir(paths[i]);
}

static bool isRegistered(const PObj::CArray<PObj::CUnicodeString>& list, const PObj::CUnicodeString& path)
{
    PObj::CUnicodeString normal = PObj::FileSystem::NormalizePath(path);
    for (int i = 0; i < list.Size(); i++)
        if (PObj::FileSystem::CmpNames(normal, list[i]) == 0)
            return true;
    return false;
}

bool CDeferredFileDeleter::IsFileRegistered(const PObj::CUnicodeString& path) const
{
    return isRegistered(files, path);
}

bool CDeferredFileDeleter::IsDirRegistered(const PObj::CUnicodeString& path) const
{
    return isRegistered(dirs, path);
}

}  // namespace File
