// Objects kept as class name and serialised bytes.
#include "Toolset/Extensions/SerializedObject.h"

#include <cstring>

namespace {
const int SerializedBufferSize = 512;
}

CSerializedObject::CSerializedObject(PObj::IObject* object)
{
    if (!object) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    className = PObj::GetObjectClassName(object);
    PObj::CArchive archive(&bytes, PObj::CArchive::store, SerializedBufferSize);
    object->Serialize(archive);
    archive.Close();
}

CSerializedObject::CSerializedObject(const CSerializedObject& other)
{
    copyFrom(other);
}

CSerializedObject& CSerializedObject::operator=(const CSerializedObject& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void CSerializedObject::copyFrom(const CSerializedObject& other)
{
    className = other.className;
    bytes.SetLength(0);
    bytes.Seek(0, PObj::CBaseFile::begin);
    bytes.Write(other.bytes.GetBuffer(), other.GetDataSize());
}

PObj::CPtr<PObj::IObject> CSerializedObject::restore() const
{
    if (className.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<PObj::IObject>();
    }
    PObj::CPtr<PObj::IObject> object = PObj::CreateObject<PObj::IObject>(className);
    if (!object) {
        POBJ_INTERNAL_ERROR();
        return object;
    }
    bytes.Seek(0, PObj::CBaseFile::begin);
    // Reading failures pass on; the counted pointer releases the new object.
    PObj::CArchive archive(&bytes, PObj::CArchive::load, SerializedBufferSize);
    object->Serialize(archive);
    archive.Close();
    return object;
}

bool CSerializedObject::operator==(const CSerializedObject& other) const
{
    if (className != other.className || GetDataSize() != other.GetDataSize())
        return false;
    return GetDataSize() == 0 ||
           memcmp(bytes.GetBuffer(), other.bytes.GetBuffer(), static_cast<size_t>(GetDataSize())) == 0;
}
