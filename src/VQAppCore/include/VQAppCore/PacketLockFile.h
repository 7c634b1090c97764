// The lock file of a document folder: while this process holds the file open, writing denied to
// every other opener, the folder is in use. The lock is the open file, not its existence: a file
// left behind by a process that ended can be locked again.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Strings.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CPacketLockFile : public PObj::CFile {
public:
    CPacketLockFile();
    // Unlocks, removing the file, when still locked.
    ~CPacketLockFile() override;
    CPacketLockFile(const CPacketLockFile&) = delete;
    CPacketLockFile& operator=(const CPacketLockFile&) = delete;

    bool IsLocked() const { return IsOpen(); }
    // The full path of the held lock file.
    PObj::CUnicodeString GetLockName() const;

    // Creates (or truncates) and holds the file; false when another opener holds it. Other file
    // errors are raised.
    bool Lock(const PObj::CUnicodeString& lockFilePath);
    // Closes the file; with 'remove' deletes it too, ignoring a failure of the deletion.
    void Unlock(bool remove);
    // Abort (of CFile) closes the file without raising errors and without deleting it.

    // True when the folder is free: the lock could be taken. A lock file the probe created is gone
    // again afterwards.
    static bool CheckIsLocked(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& lockFileName);

private:
    File::CBusyFileAccess busyFileAccess;
};
