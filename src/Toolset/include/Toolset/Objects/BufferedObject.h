// An object packed as bytes for transport between processes: its registered class name and the
// archive bytes its own Serialize wrote. Another process rebuilds it by class name.
//
// Record in an archive: the class name as a UTF-8 string field; when the name is not empty, the
// object size (int32, little-endian) and that many object bytes.
#pragma once

#include <mutex>

#include "PObj/MemoryFile.h"
#include "PObj/PelmObjects.h"

class CBufferedObject : public virtual PObj::IObject {
public:
    CBufferedObject();
    ~CBufferedObject() override;

    void Serialize(PObj::CArchive& archive) override;

    // Packs the object (its class must be registered); null empties the buffered object.
    void WriteObjectToBuffer(const PObj::IObject* object);
    // A new object of the held class, loaded from the bytes. Errors of reading the bytes name the
    // class in angle brackets ("<Class>") in place of the buffer's file name.
    PObj::CPtr<PObj::IObject> LoadObjectFromBuffer() const;
    template <typename T>
    PObj::CPtr<T> LoadObjectFromBuffer() const
    {
        PObj::CPtr<PObj::IObject> object = LoadObjectFromBuffer();
        PObj::CPtr<T> result(PObj::CheckCast<T>(object.Ptr()));
        return result;
    }

    bool HasObject() const;
    int GetObjectSize() const;

    // The object bytes alone (no name, no size).
    void WriteBufferToArchive(PObj::CArchive& archive) const;
    void LoadBufferFromArchive(PObj::CArchive& archive, int size, const PObj::CUnicodeString& className);
    void WriteBufferToFile(PObj::CBaseFile* file) const;
    // Reads size bytes; a file that holds fewer raises the end-of-file exception and keeps the
    // buffered object as it was.
    void LoadBufferFromFile(PObj::CBaseFile* file, int size, const PObj::CUnicodeString& className);
    // Takes over the memory file's block without copying; the file is left empty and usable.
    void MoveBufferFromMemoryFile(PObj::CMemoryFile* file, const PObj::CUnicodeString& className);

private:
    // A block of exactly size bytes read by the reader, which answers false when it fell short.
    template <typename TReader>
    void loadBlock(int size, const PObj::CUnicodeString& className, TReader&& read);

    PObj::CUnicodeString className;
    mutable PObj::CMemoryFile buffer;
    mutable std::recursive_mutex lock;
};
