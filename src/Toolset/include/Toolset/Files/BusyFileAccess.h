// Opening, copying and removing files that another process may hold for a moment: the operation
// is repeated after sharing and lock errors, with growing randomised pauses, until a total wait
// runs out. And a collector of files and folders that must disappear later.
#pragma once

#include "PObj/Array.h"
#include "PObj/Archive.h"
#include "PObj/Time.h"

namespace PObjExt {

// The pauses of one retry loop: the first interval, then random ones in a range whose ceiling
// doubles up to the longest interval.
class CWaitTimeSource {
public:
    // A total of -1 waits without limit; 0 allows no retry.
    CWaitTimeSource(int totalWait, int firstInterval, int longestInterval);
    void Reset();
    int NextInterval();
    bool IsTotalWaitTimeExceeded() const;
    int GetWaitedTime() const { return waited; }

private:
    int ceiling;
    int waited;
    int totalWait;
    int firstInterval;
    int longestInterval;
};

}  // namespace PObjExt

namespace File {

class IBusyFileCallback {
public:
    virtual ~IBusyFileCallback() {}
    // Waits the interval while keeping the caller's message handling alive.
    virtual void SleepWithMessageFilter(int milliseconds) = 0;
    virtual void BeginLongOperation() = 0;
    virtual void EndLongOperation() = 0;
};

class CBusyFileCallbackProcessor {
public:
    CBusyFileCallbackProcessor(int totalWait, int firstInterval, int longestInterval, IBusyFileCallback* callback);
    ~CBusyFileCallbackProcessor();
    CBusyFileCallbackProcessor(const CBusyFileCallbackProcessor&) = delete;
    CBusyFileCallbackProcessor& operator=(const CBusyFileCallbackProcessor&) = delete;
    bool IsTotalWaitTimeExceeded() const { return source.IsTotalWaitTimeExceeded(); }
    void SleepWithMessageFilter();

private:
    PObjExt::CWaitTimeSource source;
    IBusyFileCallback* callback;
};

class CBusyFileAccess {
public:
    // First interval min(w, 100) ms, longest min(w, 4000) ms; a total of -1 retries without limit
    // at the normal intervals.
    CBusyFileAccess(int totalWait, IBusyFileCallback* callback);
    CBusyFileAccess(int totalWait, IBusyFileCallback* callback, int firstInterval, int longestInterval);

    // True when the file is open; the file must not be open yet.
    bool TryOpen(PObj::CFile& file, const PObj::CUnicodeString& path, unsigned openFlags, unsigned shareFlags);
    // Raises the file exception of the last failure when the file cannot be opened.
    void Open(PObj::CFile& file, const PObj::CUnicodeString& path, unsigned openFlags, unsigned shareFlags);
    void CopyFileW(const PObj::CUnicodeString& source, const PObj::CUnicodeString& destination);
    void RemoveFile(const PObj::CUnicodeString& path);

    int GetAttemptCount() const { return attempts; }
    static PObj::CTime GetFileWriteTime(const PObj::CUnicodeString& path);
    // Whether retrying may cure the error: sharing or lock violations, a mapped section, a file
    // that exists where it is being created.
    static bool isAccessException(const PObj::CFileException* exception);

private:
    template <typename F>
    void retry(F&& operation);

    int attempts;
    IBusyFileCallback* callback;
    int firstInterval;
    int longestInterval;
    int totalWait;
};

enum TDeferredDeleteMode { DDM_DeleteOnDestroy = 0, DDM_DeleteAtRestart = 1 };

// Files and folders to be deleted when the collector ends (mode 0), or left to the system's
// delete-at-restart request.
class CDeferredFileDeleter {
public:
    explicit CDeferredFileDeleter(TDeferredDeleteMode mode);
    ~CDeferredFileDeleter();
    CDeferredFileDeleter(const CDeferredFileDeleter&) = delete;
    CDeferredFileDeleter& operator=(const CDeferredFileDeleter&) = delete;

    void RegisterFile(const PObj::CUnicodeString& path);
    void RegisterFiles(const PObj::CArray<PObj::CUnicodeString>& paths);
    void RegisterDir(const PObj::CUnicodeString& path);
    void RegisterDirs(const PObj::CArray<PObj::CUnicodeString>& paths);
    bool IsFileRegistered(const PObj::CUnicodeString& path) const;
    bool IsDirRegistered(const PObj::CUnicodeString& path) const;

private:
    TDeferredDeleteMode mode;
    PObj::CArray<PObj::CUnicodeString> files;
    PObj::CArray<PObj::CUnicodeString> dirs;
};

}  // namespace File
