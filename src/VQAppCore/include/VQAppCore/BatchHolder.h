// The owner of a document's engine batch and of the lock that marks an untitled document folder as
// used by this process ("hooked"). It opens document folders, creates the untitled document in a
// fresh numbered folder (or a memory batch in the virtual file system), finds untitled folders an
// earlier run left behind and offers to recover them, closes and deletes documents.
#pragma once

#include "Engine/Batch.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/PacketLockFile.h"
#include "VQAppCore/VQAppCoreBase.h"

// "Cannot stop the background processes. Failed to delete the document."
extern VQAPPCORE_API const PObj::CError ERR_SH_BATCH_DELETE_FAILED;

class VQAPPCORE_API CBatchHolder {
public:
    static const wchar_t* const UntitledLockFileName;    // "Untitled12.exl"
    static const wchar_t* const UntitledFolderPrefix;    // "Untitled.VQ12."
    // Marks the untitled folder of a command line's job: a working copy, no document of the user.
    static const wchar_t* const JobMarkFileName;         // "Untitled12.job"

    CBatchHolder();
    ~CBatchHolder();
    CBatchHolder(const CBatchHolder&) = delete;
    CBatchHolder& operator=(const CBatchHolder&) = delete;

    IBatch* Batch() { return batch.Ptr(); }
    const IBatch* Batch() const { return batch.Ptr(); }
    bool IsFolderHooked() const { return lockFile.IsLocked(); }

    // Opens a document folder; 'restored' becomes true when it was a lost untitled folder that the
    // user chose to recover. False when the user refused a question.
    bool OpenBatch(const PObj::CUnicodeString& folder, bool& restored);
    // Hooks and opens an untitled folder without asking.
    bool OpenUntitledBatch(const PObj::CUnicodeString& folder);
    bool TryCreateUntitledBatch();
    // Looks for an untitled folder left behind and offers to recover it; true when a batch is open.
    bool TryOpenLostUntitledBatch();
    // Closes the batch; an untitled (hooked) or memory batch is deleted.
    void CloseBatch();
    // Closes a hooked batch keeping its folder and lock file (a memory batch is still deleted).
    void CloseUntitledBatch();
    // Raises ERR_SH_BATCH_DELETE_FAILED, changing nothing, while the batch is still processing.
    bool DeleteBatch();
    void UpdateShellDebugOptions();

    // Marks the hooked untitled folder as a command line job's working copy.
    void MarkJobFolder();
    // Removes the untitled folders of jobs that ended without removing them (killed): those
    // marked as a job's that no living process holds. Folders of the user's documents stay.
    static void RemoveLeftJobFolders();

    // The folder under which untitled folders are made: the debug option "UntitledBatchFolder" or
    // the user's private folder.
    static PObj::CUnicodeString GetUntitledBaseFolder();

private:
    bool tryOpenUntitledBatch(const PObj::CUnicodeString& folder, bool ask);
    bool tryOpenBatch(const PObj::CUnicodeString& folder);
    bool tryCreateUntitledBatch();
    bool tryHookUntitledFolder(const PObj::CUnicodeString& folder);
    void doCloseBatch(bool deleteHooked);
    void updateBatchMode();
    void doOpenBatch(const PObj::CUnicodeString& folder);
    void createBatchObject();
    static void setMemoryBatchParams(IBatch* batch, bool memory);
    bool createBatch(const PObj::CUnicodeString& folder);
    bool isEmptyHolder() const;
    static void deleteBatchFolder(const PObj::CUnicodeString& folder);
    bool maskedOpenBatch(const PObj::CUnicodeString& folder, bool maskAccessDenied);
    bool queryCopyBatchFolder(const PObj::CUnicodeString& folder, PObj::CUnicodeString& target);
    void unhookFolder();
    bool doCopyBatchFolder(const PObj::CUnicodeString& source, const PObj::CUnicodeString& destination);
    bool copyBatchFolder(const PObj::CUnicodeString& source, const PObj::CUnicodeString& destination);
    bool hookFolder(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& lockName);
    static bool isUntitledBatchFolder(const PObj::CUnicodeString& folder);
    PObj::CUnicodeString tryHookNewUntitledPath();
    void checkLockInFolder(const PObj::CUnicodeString& folder) const;
    void closeWithWarning(bool deleteHooked);

    PObj::CPtr<IBatch> batch;
    CPacketLockFile lockFile;
};
