// Object identity in archives: back-references to objects met before and shared class names.
#include "Toolset/Buffers/ObjectArchive.h"

namespace PObjExt {

namespace {

constexpr uint32_t nameFlag = 0x80000000u;
constexpr int backReference = -1;

}  // namespace

CObjectArchive::CObjectArchive(PObj::CBaseFile* file, int mode, int bufferSize, const PObj::CUnicodeString& name)
    : PObj::CArchive(file, mode, bufferSize, name)
{
}

CObjectArchive::~CObjectArchive()
{
    indexes.DeleteAll();
    objects.DeleteAll();
}

void CObjectArchive::Erase()
{
    indexes.DeleteAll();
    objects.DeleteAll();
    names.DeleteAll();
}

void CObjectArchive::writeExternalName(const PObj::CUnicodeString& text)
{
    int id = names.Find(text);
    const bool isNew = id < 0;
    if (isNew) {
        id = names.Size();
        names.Add(text);
    }
    WriteSmallValue(static_cast<int>(nameFlag | static_cast<uint32_t>(id)));
    if (isNew)
        *this << text;
}

PObj::CUnicodeString CObjectArchive::readExternalName(int id)
{
    if (id < names.Size())
        return names[id];
    if (id != names.Size())
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, Name());
    PObj::CUnicodeString text;
    *this >> text;
    names.Add(text);
    return text;
}

void CObjectArchive::WriteObject(const PObj::IObject* object)
{
    if (!IsStoring()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!object) {
        writeExternalName(PObj::CUnicodeString());
        return;
    }
    int index = -1;
    if (indexes.Lookup(object, index)) {
        WriteSmallValue(backReference);
        WriteSmallValue(index);
        return;
    }
    const PObj::CUnicodeString className = PObj::GetObjectClassName(object);
    if (className.IsEmpty()) {
        // Only objects of registered classes can be read back.
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::IObject* writable = const_cast<PObj::IObject*>(object);
    indexes.Add(object, objects.Size());
    objects.Add(PObj::CPtr<PObj::IObject>(writable));
    writeExternalName(className);
    writable->Serialize(*this);
}

PObj::CPtr<PObj::IObject> CObjectArchive::ReadObject()
{
    if (!IsLoading()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<PObj::IObject>();
    }
    const int value = ReadSmallValue();
    if (value == backReference) {
        const int index = ReadSmallValue();
        if (index < 0 || index >= objects.Size())
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, Name());
        return objects[index];
    }
    if ((static_cast<uint32_t>(value) & nameFlag) == 0)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, Name());
    const PObj::CUnicodeString className = readExternalName(static_cast<int>(static_cast<uint32_t>(value) & ~nameFlag));
    if (className.IsEmpty())
        return PObj::CPtr<PObj::IObject>();
    if (!PObj::IsClassRegistered(className))
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE_VERSION, Name());
    PObj::CPtr<PObj::IObject> object = PObj::CreateObject<PObj::IObject>(className);
    objects.Add(object);
    object->Serialize(*this);
    return object;
}

}  // namespace PObjExt
