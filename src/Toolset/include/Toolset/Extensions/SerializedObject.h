// An object kept as its registered class name and the bytes of its serialisation.
#pragma once

#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"
#include "PObj/Ptr.h"

class CSerializedObject {
public:
    CSerializedObject() {}
    // The object's class must be registered; null is an internal error.
    explicit CSerializedObject(PObj::IObject* object);
    CSerializedObject(const CSerializedObject& other);
    CSerializedObject& operator=(const CSerializedObject& other);

    // A new object of the class, read from the bytes.
    PObj::CPtr<PObj::IObject> restore() const;

    bool IsEmpty() const { return className.IsEmpty(); }
    const PObj::CUnicodeString& GetClassName() const { return className; }
    int GetDataSize() const { return static_cast<int>(bytes.GetLength()); }
    // Same class name (case-sensitive) and same bytes.
    bool operator==(const CSerializedObject& other) const;
    bool operator!=(const CSerializedObject& other) const { return !(*this == other); }

private:
    void copyFrom(const CSerializedObject& other);

    PObj::CUnicodeString className;
    mutable PObj::CMemoryFileEx<PObj::CurrentMemoryManager> bytes;
};
