// The lock file of a document folder.
#include "VQAppCore/PacketLockFile.h"

#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/PortLayer.h"
#include "Toolset/Diagnostics/Log.h"

namespace {

// Create or truncate, read and write; writing denied to other openers. Descriptors of the object
// library are never inherited by child processes.
constexpr unsigned LockOpenFlags = PObj::CFile::modeCreate | PObj::CFile::modeReadWrite;
// Other openers may still read the file while the lock is held.
constexpr unsigned LockShareFlags = PObj::CFile::shareDenyWrite;

// The errors of an opener that another one blocks.
bool isHeldByAnother(DWORD error)
{
    return error == 32 || error == 33 || error == ERROR_ACCESS_DENIED;
}

}  // namespace

CPacketLockFile::CPacketLockFile() : busyFileAccess(0, nullptr, 0, 0) {}

// A lock still held at destruction is released and its file removed. The exception is swallowed
// here because one that leaves a destructor ends the program.
CPacketLockFile::~CPacketLockFile()
{
    if (IsLocked()) {
        try {
            Unlock(true);
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
}

PObj::CUnicodeString CPacketLockFile::GetLockName() const
{
    if (!IsLocked())
        POBJ_INTERNAL_ERROR();
    return UnicodeName();
}

// Returns false when another opener blocks the file; an error of a different kind is thrown as a
// file exception. The object must not hold a lock already.
bool CPacketLockFile::Lock(const PObj::CUnicodeString& lockFilePath)
{
    DebugTools::CFunctionLogger logger(L"unknown function", PObj::CUnicodeString(__FILE__).Ptr(), __LINE__, L"");
    if (IsLocked())
        POBJ_INTERNAL_ERROR();
    bool locked = busyFileAccess.TryOpen(*this, lockFilePath, LockOpenFlags, LockShareFlags);
    if (!locked) {
        // The error code is read straight after the failed open, before a further call can
        // overwrite it.
        DWORD error = GetLastError();
        if (!isHeldByAnother(error))
            PObj::ThrowFileException(static_cast<int>(error), lockFilePath);
    }
    logger.SetOK();
    return locked;
}

void CPacketLockFile::Unlock(bool remove)
{
    DebugTools::CFunctionLogger logger(L"unknown function", PObj::CUnicodeString(__FILE__).Ptr(), __LINE__, L"");
    if (!IsLocked())
        POBJ_INTERNAL_ERROR();
    // The path is taken while the file is still open, because the removal below needs it after
    // Close.
    PObj::CUnicodeString path = UnicodeName();
    Close();
    if (remove)
        PObj::FileSystem::RemoveIgnoreErrors(path);
    logger.SetOK();
}

// Probes by taking the lock itself: true means that the lock could be taken and has been given
// back, false that another opener holds it.
bool CPacketLockFile::CheckIsLocked(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& lockFileName)
{
    PObj::CUnicodeString path = PObj::FileSystem::Merge(folder, lockFileName);
    // This has to be asked before Lock, which creates the file. A file that was absent is removed
    // again by the probe, one that was there stays.
    bool existed = PObj::FileSystem::AccessFile(path, 0);
    CPacketLockFile probe;
    if (!probe.Lock(path))
        return false;
    probe.Unlock(!existed);
    return true;
}
