// Property sets and their archive form.
#include "Toolset/Interfaces/PropertySetImpl.h"

#include <climits>

#include "PObj/MemoryFile.h"

namespace {

typedef CPropertySetImpl::CAbsentClassValue CAbsentClassValue;

const CAbsentClassValue* asAbsent(const PObj::IObject* value)
{
    return dynamic_cast<const CAbsentClassValue*>(value);
}

// The class name of a record stored before names were written as text: one byte, or 255 and a GUID.
PObj::CUnicodeString readOldClassName(PObj::CArchive& archive)
{
    unsigned char code = 0;
    archive >> code;
    if (code != 255)
        return PObj::CUnicodeString::Formatted(L"Pelm5StdPropertyClass%02X", static_cast<unsigned>(code));
    unsigned char g[16];
    archive.Read(g, sizeof g);
    unsigned data1 = g[0] | (g[1] << 8) | (g[2] << 16) | (static_cast<unsigned>(g[3]) << 24);
    unsigned data2 = g[4] | (g[5] << 8);
    unsigned data3 = g[6] | (g[7] << 8);
    return PObj::CUnicodeString::Formatted(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2,
                                           data3, g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
}

void writeRecord(PObj::CArchive& archive, const PObj::CUnicodeString& name, const PObj::CUnicodeString& className,
                 const unsigned char* bytes, int length)
{
    archive << name;
    archive << className.CreateString(PObj::CP_ACP);
    archive.WriteSmallValue(length);
    archive.Write(bytes, length);
}

}  // namespace

int CPropertySetImpl::find(const PObj::CUnicodeString& name) const
{
    for (int i = 0; i < properties.Size(); i++)
        if (properties[i].Name == name)
            return i;
    return -1;
}

const PObj::IObject* CPropertySetImpl::GetProperty(const PObj::CUnicodeString& name) const
{
    int i = find(name);
    if (i == -1 || asAbsent(properties[i].Value))
        return nullptr;
    return properties[i].Value;
}

PObj::IObject* CPropertySetImpl::GetPropertyRW(const PObj::CUnicodeString& name)
{
    int i = find(name);
    if (i == -1 || asAbsent(properties[i].Value))
        return nullptr;
    return properties[i].Value;
}

bool CPropertySetImpl::GetPropertyRawData(const PObj::CUnicodeString& name, PObj::CUnicodeString& className,
                                          PObj::CArray<unsigned char>& data) const
{
    int i = find(name);
    const CAbsentClassValue* absent = i == -1 ? nullptr : asAbsent(properties[i].Value);
    if (!absent)
        return false;
    className = absent->ClassName;
    absent->Data.CopyTo(data);
    return true;
}

void CPropertySetImpl::SetProperty(const PObj::CUnicodeString& name, PObj::IObject* value)
{
    if (name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int i = find(name);
    if (i != -1) {
        if (value)
            properties[i].Value = value;
        else
            properties.DeleteAt(i, 1);
    } else if (value) {
        properties.Add(CProperty(name, value));
    }
}

bool CPropertySetImpl::HasAnyProperty() const
{
    return !properties.IsEmpty();
}

void CPropertySetImpl::GetPropertyNames(PObj::CArray<PObj::CUnicodeString>& names) const
{
    names.DeleteAll();
    for (int i = 0; i < properties.Size(); i++)
        names.Add(properties[i].Name);
}

void CPropertySetImpl::DeleteAllProperties()
{
    properties.DeleteAll();
}

void CPropertySetImpl::CopyAllPropertiesFrom(const IPropertySet* source)
{
    if (!source) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (source == static_cast<const IPropertySet*>(this))
        return;  // a copy of itself: emptying first would lose everything
    DeleteAllProperties();
    PObj::CArray<PObj::CUnicodeString> names;
    source->GetPropertyNames(names);
    for (int i = 0; i < names.Size(); i++) {
        const PObj::IObject* value = source->GetProperty(names[i]);
        if (!value) {
            PObj::CPtr<CAbsentClassValue> absent(new CAbsentClassValue);
            if (!source->GetPropertyRawData(names[i], absent->ClassName, absent->Data)) {
                POBJ_INTERNAL_ERROR();
                continue;
            }
            properties.Add(CProperty(names[i], absent.Ptr()));
        } else if (!PObj::GetObjectClassName(value).IsEmpty()) {
            PObj::CPtr<PObj::IObject> copy = PObj::DuplicateObject(value);
            properties.Add(CProperty(names[i], copy.Ptr()));
        }
        // A value whose class has no registered name cannot be copied and is left out.
    }
}

void CPropertySetImpl::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring())
        store(archive);
    else
        load(archive);
}

void CPropertySetImpl::store(PObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    for (int i = 0; i < properties.Size(); i++) {
        const CProperty& property = properties[i];
        if (const CAbsentClassValue* absent = asAbsent(property.Value)) {
            writeRecord(archive, property.Name, absent->ClassName, absent->Data.GetPtr(), absent->Data.Size());
            continue;
        }
        PObj::CUnicodeString className = PObj::GetObjectClassName(property.Value);
        if (className.IsEmpty())
            continue;  // cannot be read back anywhere
        PObj::CMemoryFile file;
        {
            PObj::CArchive nested(&file, PObj::CArchive::store, 4096);
            property.Value->Serialize(nested);
            nested.Close();
        }
        file.Seek(0, PObj::CBaseFile::begin);
        int64_t length = file.GetLength();
        if (length > INT_MAX) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        writeRecord(archive, property.Name, className, file.GetBuffer(), static_cast<int>(length));
    }
    archive << PObj::CUnicodeString();
}

void CPropertySetImpl::load(PObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(1);
    DeleteAllProperties();
    for (;;) {
        PObj::CUnicodeString name;
        archive >> name;
        if (name.IsEmpty())
            break;
        PObj::CUnicodeString className;
        if (version >= 1) {
            PObj::CString text;
            archive >> text;
            className = text.ToUnicode(PObj::CP_ACP);
        } else {
            className = readOldClassName(archive);
        }
        const int length = archive.ReadSmallValue();
        // A negative length is damage; zero is the archive of a value that writes nothing.
        archive.CheckCount(length, 1);
        PObj::CPtr<CAbsentClassValue> bytes(new CAbsentClassValue);
        bytes->ClassName = className;
        bytes->Data.SetSize(length);
        archive.Read(bytes->Data.GetPtr(), length);

        PObj::CPtr<PObj::IObject> value;
        if (PObj::IsClassRegistered(className)) {
            value = PObj::DoCreateObject(className);
            if (!value) {
                POBJ_INTERNAL_ERROR();
            } else {
                PObj::CMemoryFile file;
                file.Write(bytes->Data.GetPtr(), length);
                file.Seek(0, PObj::CBaseFile::begin);
                PObj::CArchive nested(&file, PObj::CArchive::load, 4096);
                value->Serialize(nested);
            }
        }
        // Unknown here (or not creatable): kept as the bytes read, and written back unchanged.
        properties.Add(CProperty(name, value ? value.Ptr() : static_cast<PObj::IObject*>(bytes.Ptr())));
    }
}
