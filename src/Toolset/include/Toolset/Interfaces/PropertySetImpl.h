// Property sets: named values, each a counted object that travels in an archive as its registered
// class name and the bytes of its own archive.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

class PELM_EXPORT IPropertySet : public virtual PObj::IObject {
public:
    // The value of the first property of that name; null when there is none or when the value's
    // class is not known to this process.
    virtual const PObj::IObject* GetProperty(const PObj::CUnicodeString& name) const = 0;
    virtual PObj::IObject* GetPropertyRW(const PObj::CUnicodeString& name) = 0;
    // True only for a value of a class unknown to this process: gives its class name and bytes.
    virtual bool GetPropertyRawData(const PObj::CUnicodeString& name, PObj::CUnicodeString& className,
                                    PObj::CArray<unsigned char>& data) const = 0;
    // A null value deletes the property.
    virtual void SetProperty(const PObj::CUnicodeString& name, PObj::IObject* value) = 0;
    virtual bool HasAnyProperty() const = 0;
    virtual void GetPropertyNames(PObj::CArray<PObj::CUnicodeString>& names) const = 0;
    virtual void CopyAllPropertiesFrom(const IPropertySet* source) = 0;
    virtual void DeleteAllProperties() = 0;
    ~IPropertySet() override {}
};

class CPropertySetImpl : public IPropertySet {
public:
    class CProperty {
    public:
        CProperty() {}
        CProperty(const PObj::CUnicodeString& name, PObj::IObject* value) : Name(name), Value(value) {}
        PObj::CUnicodeString Name;
        PObj::CPtr<PObj::IObject> Value;  // never null inside a set
    };

    // A value whose class this process does not know: its archive bytes, kept as they were read.
    class CAbsentClassValue : public virtual PObj::IObject {
    public:
        PObj::CUnicodeString ClassName;
        PObj::CArray<unsigned char> Data;
    };

    CPropertySetImpl() {}
    CPropertySetImpl(const CPropertySetImpl&) = delete;
    CPropertySetImpl& operator=(const CPropertySetImpl&) = delete;

    const PObj::IObject* GetProperty(const PObj::CUnicodeString& name) const override;
    PObj::IObject* GetPropertyRW(const PObj::CUnicodeString& name) override;
    bool GetPropertyRawData(const PObj::CUnicodeString& name, PObj::CUnicodeString& className,
                            PObj::CArray<unsigned char>& data) const override;
    void SetProperty(const PObj::CUnicodeString& name, PObj::IObject* value) override;
    bool HasAnyProperty() const override;
    void GetPropertyNames(PObj::CArray<PObj::CUnicodeString>& names) const override;
    void CopyAllPropertiesFrom(const IPropertySet* source) override;
    void DeleteAllProperties() override;
    void Serialize(PObj::CArchive& archive) override;

private:
    int find(const PObj::CUnicodeString& name) const;
    void store(PObj::CArchive& archive);
    void load(PObj::CArchive& archive);

    PObj::CArray<CProperty> properties;
};
