// Outer object records, UTF-8 string fields and seeking beyond the end of an archive.
#include "Toolset/Objects/SerializationTools.h"

namespace {

const int OuterObjectVersion = 0;

int ArchiveLength32(PObj::CArchive& archive)
{
    int64_t length = archive.GetLength();
    if (length < 0 || length > 2147483647) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return static_cast<int>(length);
}

bool IsInList(const CClassNameList* list, const PObj::CUnicodeString& name)
{
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->Size(); i++)
        if ((*list)[i] == name)
            return true;
    return false;
}

void StoreOuterObject(PObj::CArchive& archive, const PObj::IObject* object)
{
    archive.WriteSmallValue(OuterObjectVersion);
    PObj::CUnicodeString className = PObj::GetObjectClassName(object);
    if (className.IsEmpty())
        POBJ_INTERNAL_ERROR();  // a record of an unregistered class could not be read back
    SerializeUnicodeStringInUtf8(archive, className);
    const int lengthPosition = archive.GetPosition32();
    archive << 0;
    const int dataStart = archive.GetPosition32();
    const_cast<PObj::IObject*>(object)->Serialize(archive);
    const int dataEnd = archive.GetPosition32();
    archive.Seek32(lengthPosition);
    archive << (dataEnd - dataStart);
    archive.Seek32(dataEnd);
}

// Loads one record; answers the class name that was stored.
PObj::CUnicodeString LoadOuterObject(PObj::CArchive& archive, PObj::CPtr<PObj::IObject>& object,
                                     const CClassNameList* skipClasses)
{
    int version = archive.ReadSmallValue();
    if (version > OuterObjectVersion)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE_VERSION, archive.Name());
    if (version < 0)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    PObj::CUnicodeString className;
    SerializeUnicodeStringInUtf8(archive, className);
    bool skip = IsInList(skipClasses, className);
    PObj::CPtr<PObj::IObject> target = object;
    if (!skip && !target) {
        target = PObj::DoCreateObject(className);
        if (!target) {
            POBJ_INTERNAL_ERROR();  // when it returns, the record is passed over
            skip = true;
        }
    }
    int length = 0;
    archive >> length;
    if (length < 0)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    // The data must be there before anything reads it.
    archive.CheckCount(length, 1);
    const int dataStart = archive.GetPosition32();
    if (skip)
        archive.Seek32(dataStart + length);
    else
        target->Serialize(archive);
    if (archive.GetPosition32() != dataStart + length)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    if (!skip)
        object = target;
    return className;
}

}  // namespace

void SerializeUnicodeStringInUtf8(PObj::CArchive& archive, PObj::CUnicodeString& text)
{
    if (archive.IsStoring()) {
        archive << PObj::WideToUtf8(text.Ptr(), text.Length());
    } else {
        PObj::CString bytes;
        archive >> bytes;
        text = PObj::Utf8ToWide(bytes.Ptr(), bytes.Length());
    }
}

void SerializeOuterObject(PObj::CArchive& archive, PObj::CPtr<PObj::IObject>& object,
                          const CClassNameList* skipClasses)
{
    if (archive.IsStoring()) {
        if (skipClasses != nullptr || !object) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        StoreOuterObject(archive, object);
    } else {
        LoadOuterObject(archive, object, skipClasses);
    }
}

PObj::CPtr<PObj::IObject> ReadOuterObject(PObj::CArchive& archive)
{
    PObj::CPtr<PObj::IObject> object;
    if (!archive.IsLoading()) {
        POBJ_INTERNAL_ERROR();
        return object;
    }
    LoadOuterObject(archive, object, nullptr);
    return object;
}

void WriteOuterObject(PObj::CArchive& archive, const PObj::IObject* object)
{
    if (!archive.IsStoring() || object == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    StoreOuterObject(archive, object);
}

void SkipOuterObject(PObj::CArchive& archive, const PObj::CUnicodeString& className)
{
    if (!archive.IsLoading()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CClassNameList skipList;
    skipList.Add(className);
    PObj::CPtr<PObj::IObject> object;
    PObj::CUnicodeString stored = LoadOuterObject(archive, object, &skipList);
    if (stored != className) {
        object.Release();
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    }
}

void ReadOuterObjectsArray(PObj::CArchive& archive, COuterObjectArray& objects, const CClassNameList* skipClasses)
{
    if (!archive.IsLoading()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    objects.DeleteAll();
    int count = 0;
    archive >> count;
    // A record takes at least 6 bytes: version, empty name, length.
    archive.CheckCount(count, 6);
    objects.SetBufferSize(count);
    for (int i = 0; i < count; i++) {
        PObj::CPtr<PObj::IObject> object;
        LoadOuterObject(archive, object, skipClasses);
        if (object)
            objects.Add(object);
    }
}

void WriteOuterObjectsArray(PObj::CArchive& archive, const CConstOuterObjectArray& objects)
{
    if (!archive.IsStoring()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    archive << objects.Size();
    for (int i = 0; i < objects.Size(); i++)
        WriteOuterObject(archive, objects[i]);
}

void SafeSeek32(PObj::CArchive& archive, int offset, int origin)
{
    int64_t target = 0;
    switch (origin) {
    case PObj::CBaseFile::begin:
        target = offset;
        break;
    case PObj::CBaseFile::current:
        target = static_cast<int64_t>(archive.GetPosition32()) + offset;
        break;
    case PObj::CBaseFile::end:
        target = static_cast<int64_t>(ArchiveLength32(archive)) + offset;
        break;
    default:
        POBJ_INTERNAL_ERROR();
        target = 0;
        break;
    }
    if (target < 0 || target > 2147483647) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int length = ArchiveLength32(archive);
    if (target <= length) {
        archive.Seek32(static_cast<int>(target));
    } else {
        archive.Seek32(length);
        archive.Skip(static_cast<int>(target - length));
    }
}
