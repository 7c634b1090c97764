// Objects packed as class name and archive bytes.
#include "Toolset/Objects/BufferedObject.h"

#include "Toolset/Objects/SerializationTools.h"

namespace {

const int BufferGrowthStep = 1024;
const int ArchiveBufferSize = 4096;

typedef std::lock_guard<std::recursive_mutex> CGuard;

}  // namespace

CBufferedObject::CBufferedObject() : buffer(BufferGrowthStep) {}

CBufferedObject::~CBufferedObject() {}

bool CBufferedObject::HasObject() const
{
    CGuard guard(lock);
    return !className.IsEmpty();
}

int CBufferedObject::GetObjectSize() const
{
    CGuard guard(lock);
    if (!HasObject()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return buffer.GetLength32();
}

void CBufferedObject::WriteObjectToBuffer(const PObj::IObject* object)
{
    CGuard guard(lock);
    if (object == nullptr) {
        buffer.SetLength(0);
        className.Empty();
        return;
    }
    PObj::CUnicodeString name = PObj::GetObjectClassName(object);
    if (name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();  // it could not be rebuilt by name
        return;
    }
    try {
        buffer.Seek(0, PObj::CBaseFile::begin);
        PObj::CArchive archive(&buffer, PObj::CArchive::store, ArchiveBufferSize);
        if (!archive.IsStoring())
            POBJ_INTERNAL_ERROR();
        const_cast<PObj::IObject*>(object)->Serialize(archive);
        className = name;
        archive.Close();
        // Older, longer content does not stay behind the new archive.
        buffer.SetLength(buffer.GetPosition());
    } catch (...) {
        // A half-written buffer holds no object.
        buffer.SetLength(0);
        className.Empty();
        throw;
    }
}

PObj::CPtr<PObj::IObject> CBufferedObject::LoadObjectFromBuffer() const
{
    CGuard guard(lock);
    PObj::CPtr<PObj::IObject> object;
    if (!HasObject()) {
        POBJ_INTERNAL_ERROR();
        return object;
    }
    const PObj::CUnicodeString bufferName = buffer.GetFileName();
    const PObj::CUnicodeString shownName = L"<" + className + L">";
    try {
        buffer.Seek(0, PObj::CBaseFile::begin);
        PObj::CArchive archive(&buffer, PObj::CArchive::load, ArchiveBufferSize);
        object = PObj::DoCreateObject(className);
        if (!object) {
            POBJ_INTERNAL_ERROR();
            return object;
        }
        if (!archive.IsLoading())
            POBJ_INTERNAL_ERROR();
        object->Serialize(archive);
        archive.Close();
    } catch (PObj::CFileException* e) {
        object.Release();
        if (e->FileName() != bufferName)
            throw;
        int type = e->ErrorType();
        e->Delete();
        PObj::ThrowFileException(type, shownName);
    } catch (PObj::CCheckException* e) {
        object.Release();
        if (e->Error() != PObj::ERR_BAD_ARCHIVE || e->Param(0) != bufferName)
            throw;
        // The archive reports bytes that ended early as a damaged archive: that is the end of the
        // object's bytes. Other damage keeps its message, naming the class.
        bool exhausted = buffer.GetPosition() >= buffer.GetLength();
        PObj::CError error = e->Error();
        PObj::CUnicodeString p2 = e->Param(1), p3 = e->Param(2);
        e->Delete();
        if (exhausted)
            PObj::ThrowFileException(PObj::CFileException::endOfFile, shownName);
        PObj::GenerateCheck(error, shownName, p2, p3);
    } catch (...) {
        object.Release();
        throw;
    }
    return object;
}

void CBufferedObject::Serialize(PObj::CArchive& archive)
{
    CGuard guard(lock);
    if (archive.IsStoring()) {
        PObj::CUnicodeString name = className;
        SerializeUnicodeStringInUtf8(archive, name);
        if (!name.IsEmpty()) {
            int64_t size = buffer.GetLength();
            if (size > 2147483647) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            archive << static_cast<int>(size);
            WriteBufferToArchive(archive);
        }
    } else {
        PObj::CUnicodeString name;
        SerializeUnicodeStringInUtf8(archive, name);
        if (name.IsEmpty()) {
            className.Empty();
            return;
        }
        int size = 0;
        archive >> size;
        LoadBufferFromArchive(archive, size, name);
    }
}

void CBufferedObject::WriteBufferToArchive(PObj::CArchive& archive) const
{
    CGuard guard(lock);
    if (!archive.IsStoring() || !HasObject()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    archive.Write(buffer.GetBuffer(), static_cast<int>(buffer.GetLength()));
}

template <typename TReader>
void CBufferedObject::loadBlock(int size, const PObj::CUnicodeString& name, TReader&& read)
{
    if (size < 1) {
        buffer.SetLength(0);
        className = name;
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(PObj::CurrentMemoryManager::Alloc(size));
    try {
        read(block);
    } catch (...) {
        PObj::CurrentMemoryManager::Free(block);
        throw;
    }
    buffer.Attach(block, size, size);
    className = name;
}

void CBufferedObject::LoadBufferFromArchive(PObj::CArchive& archive, int size, const PObj::CUnicodeString& name)
{
    CGuard guard(lock);
    if (!archive.IsLoading()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A size beyond the archive's data is damage, found before anything is allocated for it.
    if (size > 0)
        archive.CheckCount(size, 1);
    loadBlock(size, name, [&](unsigned char* block) { archive.Read(block, size); });
}

void CBufferedObject::WriteBufferToFile(PObj::CBaseFile* file) const
{
    CGuard guard(lock);
    if (file == nullptr || !HasObject()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    file->Write(buffer.GetBuffer(), static_cast<int>(buffer.GetLength()));
}

void CBufferedObject::LoadBufferFromFile(PObj::CBaseFile* file, int size, const PObj::CUnicodeString& name)
{
    CGuard guard(lock);
    if (file == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    loadBlock(size, name, [&](unsigned char* block) { file->ReadRecord(block, size); });
}

void CBufferedObject::MoveBufferFromMemoryFile(PObj::CMemoryFile* file, const PObj::CUnicodeString& name)
{
    CGuard guard(lock);
    if (file == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int length = file->GetLength32();
    int size = file->GetBufferSize();
    unsigned char* block = file->Detach();
    buffer.Attach(block, size, length);
    className = name;
}
