// An object shared between processes through its file and the file's change counter.
#include "Toolset/Storage/SharedObjectStorage.h"

#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "Toolset/Files/BusyFileAccess.h"

namespace {

constexpr int storedVersion = 0;
constexpr int archiveBufferSize = 4096;

}  // namespace

CSharedObjectStorage::CSharedObjectStorage(const PObj::CUnicodeString& className, int busyWait)
    : className(className), busyWait(busyWait), changeCounter(0)
{
    if (!PObj::IsClassRegistered(className))
        POBJ_INTERNAL_ERROR();
}

void CSharedObjectStorage::SetStorageFileName(const PObj::CUnicodeString& name)
{
    if (IsOwnLocked()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    fileName = name;
    changeCounter = 0;
    if (name.IsEmpty()) {
        object.Release();
        return;
    }
    PObj::CPtr<PObj::IObject> fresh = PObj::DoCreateObject(className);
    if (!fresh)
        POBJ_INTERNAL_ERROR();
    object = fresh;
}

void CSharedObjectStorage::writeRecord(PObj::CArchive& archive, uint32_t counter)
{
    archive.WriteSmallValue(storedVersion);
    archive << counter;
    object->Serialize(archive);
}

bool CSharedObjectStorage::readRecord(PObj::CArchive& archive)
{
    uint32_t stored = 0;
    archive >> stored;
    if (stored == changeCounter)
        return false;
    if (stored < changeCounter)
        POBJ_INTERNAL_ERROR();  // the file went back to an older state
    object->Serialize(archive);
    changeCounter = stored;
    return true;
}

void CSharedObjectStorage::CreateEmptyStorage()
{
    if (fileName.IsEmpty() || !object) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CFile created;
    File::CBusyFileAccess(busyWait, nullptr)
        .Open(created, fileName, PObj::CFile::modeCreate | PObj::CFile::modeWrite, PObj::CFile::shareExclusive);
    const uint32_t next = changeCounter + 1;
    PObj::CArchive archive(&created, PObj::CArchive::store, archiveBufferSize);
    writeRecord(archive, next);
    archive.Close();
    created.Close();
    changeCounter = next;
}

void CSharedObjectStorage::Delete()
{
    if (IsOwnLocked() || fileName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    object.Release();
    if (PObj::FileSystem::AccessFile(fileName, 0xFF00FF00))
        File::CBusyFileAccess(busyWait, nullptr).RemoveFile(fileName);
}

void CSharedObjectStorage::EmptyObject()
{
    if (IsOwnLocked()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (fileName.IsEmpty())
        return;
    Delete();
    PObj::CPtr<PObj::IObject> fresh = PObj::DoCreateObject(className);
    if (!fresh) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    object = fresh;
    CreateEmptyStorage();
}

void CSharedObjectStorage::openObjectFile(bool readOnly)
{
    File::CBusyFileAccess(busyWait, nullptr)
        .Open(file, fileName, readOnly ? PObj::CFile::modeRead : PObj::CFile::modeReadWrite,
              readOnly ? PObj::CFile::shareDenyWrite : PObj::CFile::shareExclusive);
}

bool CSharedObjectStorage::readFromFile(bool versioned)
{
    if (!object) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    openObjectFile(true);
    bool read = false;
    try {
        PObj::CArchive archive(&file, PObj::CArchive::load, archiveBufferSize);
        if (versioned && archive.ReadSmallValue() > storedVersion)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE_VERSION, archive.Name());
        read = readRecord(archive);
        archive.Close();
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
    return read;
}

bool CSharedObjectStorage::RereadObject()
{
    if (fileName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (IsOwnLocked())
        return false;
    return readFromFile(true);
}

void CSharedObjectStorage::LoadOldUnversionedObject()
{
    if (fileName.IsEmpty() || IsOwnLocked()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!readFromFile(false))
        POBJ_INTERNAL_ERROR();
}

void CSharedObjectStorage::LockStorage()
{
    if (fileName.IsEmpty() || IsOwnLocked()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    openObjectFile(false);
}

void CSharedObjectStorage::UnlockStorage(bool save)
{
    if (!IsOwnLocked() || !object) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    try {
        if (save) {
            // The whole record is made in memory first: a failing Serialize leaves the file untouched.
            const uint32_t next = changeCounter + 1;
            PObj::CMemoryFile record;
            PObj::CArchive archive(&record, PObj::CArchive::store, archiveBufferSize, fileName);
            writeRecord(archive, next);
            archive.Close();
            const int length = static_cast<int>(record.GetLength());
            file.Seek(0, PObj::CBaseFile::begin);
            file.Write(record.GetBuffer(), length);
            file.SetLength(length);
            file.Flush();
            changeCounter = next;
        }
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
}
