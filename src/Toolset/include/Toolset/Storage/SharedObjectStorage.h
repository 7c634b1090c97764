// One object of a registered class kept in a file that several processes read and update. A
// process locks the file (opens it exclusively), changes the object and writes it back; the others
// read the object again only when the change counter in the file has moved. Every file access waits
// for a file another process holds for a moment (busy-file retries).
//
// The file: the archive's small value 0 (the version), the change counter (4 bytes, little-endian),
// then the object's own data.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Ptr.h"

class CSharedObjectStorage {
public:
    // The class name must be registered; busyWait is the total wait in milliseconds of every retry.
    CSharedObjectStorage(const PObj::CUnicodeString& className, int busyWait);
    CSharedObjectStorage(const CSharedObjectStorage&) = delete;
    CSharedObjectStorage& operator=(const CSharedObjectStorage&) = delete;

    // Not while locked. Sets the name and the counter to 0 and holds a fresh object of the class (none
    // for an empty name).
    void SetStorageFileName(const PObj::CUnicodeString& name);
    const PObj::CUnicodeString& GetStorageFileName() const { return fileName; }
    // The file is open (locked) in this process.
    bool IsOwnLocked() const { return file.IsOpen(); }
    PObj::IObject* GetObjectW() { return object.Ptr(); }
    const PObj::IObject* GetObjectW() const { return object.Ptr(); }
    uint32_t GetChangeCounter() const { return changeCounter; }

    // Creates (or overwrites) the file with the held object and the next counter.
    void CreateEmptyStorage();
    // Not while locked. Releases the held object and removes the file if it exists.
    void Delete();
    // Not while locked; nothing without a file name. Starts the file again with a fresh object; the
    // counter goes on from its value.
    void EmptyObject();
    // Reads the object when the file's counter differs from the held one; false when it did not or
    // when this process holds the lock. A counter lower than the held one is an internal error.
    bool RereadObject();
    // Reads a file of the older form without a version; a counter that did not move is an internal
    // error.
    void LoadOldUnversionedObject();
    // Opens the file exclusively; the open file is the lock.
    void LockStorage();
    // With save, writes the object with the next counter; the file is replaced only once the object
    // is serialized, so a failing serialization leaves it as it was. Closes the file in every case.
    void UnlockStorage(bool save);

private:
    void openObjectFile(bool readOnly);
    bool readFromFile(bool versioned);
    void writeRecord(PObj::CArchive& archive, uint32_t counter);
    bool readRecord(PObj::CArchive& archive);

    PObj::CUnicodeString className;
    int busyWait;
    PObj::CUnicodeString fileName;
    PObj::CFile file;
    PObj::CPtr<PObj::IObject> object;
    uint32_t changeCounter;
};
