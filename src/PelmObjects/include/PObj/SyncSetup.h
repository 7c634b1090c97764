// Synchronised setup values: settings kept in the user defaults that follow the stored value. When
// it changes (through any setting, the user defaults, or another process), the setting reads it
// again, updates the program variable bound to it and calls its callback. The storage and the change
// notification are the Windows API layer's (CSetupBaseAutoSync, libWemu).
//
// Int and bool settings, and so enumeration settings, are stored as numbers; every other type as
// its text form (CSetupTextForm), lists in the list text form of the setup values.
#pragma once

#include <type_traits>

#include "PObj/EnumNames.h"
#include "PObj/Setup.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace PObj {

template <typename T>
class CValueSyncSetup : public CSetupBaseAutoSync {
public:
    // The storage type and the registry view play no part here.
    CValueSyncSetup(const CUnicodeString& section, const CUnicodeString& valueName, TSetupType = ST_User,
                    TSetupRegistryView = SRV_Default)
        : CSetupBaseAutoSync(section, valueName), boundVariable(nullptr)
    {
        InitForType();
    }
    void Synchronize() override {}
    virtual void InitForType()
    {
        if constexpr (std::is_same_v<T, int>)
            InitForInt();
        else if constexpr (std::is_same_v<T, bool>)
            InitForBool();
        else
            InitForString();
    }
    T* GetVarPtr() const { return boundVariable; }

protected:
    T* boundVariable;
};

template <typename T>
class CSyncSetup : public CValueSyncSetup<T> {
public:
    CSyncSetup(const CUnicodeString& section, const CUnicodeString& valueName, const T& defaultValue,
               TSetupType type = ST_User, TSetupRegistryView view = SRV_Default)
        : CValueSyncSetup<T>(section, valueName, type, view), defaultValue(defaultValue)
    {
        Synchronize();
    }

    CUnicodeString GetDefaultString() const override { return ConvertToString(defaultValue); }
    // Reads the stored value into the bound variable; a missing value, or one of the wrong kind, is
    // replaced by the default. Then the callback runs.
    void Synchronize() override
    {
        T value = Get();
        if (this->boundVariable)
            *this->boundVariable = value;
        if (this->CheckLastError())
            SetDefault();
        this->Callback();
    }
    virtual T Get()
    {
        if constexpr (std::is_same_v<T, int>)
            return this->GetInt();
        else if constexpr (std::is_same_v<T, bool>)
            return this->GetBool();
        else
            return ConvertFromString(this->GetString());
    }
    virtual void Set(const T& value)
    {
        if constexpr (std::is_same_v<T, int>)
            this->SetInt(value);
        else if constexpr (std::is_same_v<T, bool>)
            this->SetBool(value);
        else
            this->SetString(ConvertToString(value));
    }
    virtual T ConvertFromString(const CUnicodeString& text) const
    {
        T value = T();
        if (CSetupTextForm<T>::FromString(text, value))
            return value;
        return defaultValue;
    }
    virtual CUnicodeString ConvertToString(const T& value) const { return CSetupTextForm<T>::ToString(value); }

    void AttachVar(T* variable)
    {
        this->boundVariable = variable;
        Synchronize();
    }
    const T& GetDefault() const { return defaultValue; }
    void SetDefault()
    {
        Set(defaultValue);
        Synchronize();
    }

protected:
    T defaultValue;
};

// An int setting bound to a variable of an enumeration type.
template <typename E>
class CSyncSetupIntWithSync : public CSyncSetup<int> {
public:
    CSyncSetupIntWithSync(const CUnicodeString& section, const CUnicodeString& valueName, int defaultValue,
                          TSetupType type = ST_User, TSetupRegistryView view = SRV_Default)
        : CSyncSetup<int>(section, valueName, defaultValue, type, view), enumVariable(nullptr)
    {
    }
    void Synchronize() override
    {
        int value = Get();
        if (enumVariable)
            *enumVariable = static_cast<E>(value);
        if (CheckLastError())
            SetDefault();
        Callback();
    }
    void AttachVar(E* variable)
    {
        enumVariable = variable;
        Synchronize();
    }
    // The bound variable; none bound is an internal error.
    E* GetVarPtr() const
    {
        if (!enumVariable)
            POBJ_INTERNAL_ERROR();
        return enumVariable;
    }

private:
    E* enumVariable;
};

// An enumeration setting whose text form is the value's name in a table.
template <typename E>
class CSyncSetupEnum : public CSyncSetupIntWithSync<E> {
public:
    CSyncSetupEnum(const CUnicodeString& section, const CUnicodeString& valueName, int defaultValue,
                   const CEnumItem* names, TSetupType type = ST_User, TSetupRegistryView view = SRV_Default)
        : CSyncSetupIntWithSync<E>(section, valueName, defaultValue, type, view), names(names)
    {
        if (!names)
            POBJ_INTERNAL_ERROR();
    }
    int ConvertFromString(const CUnicodeString& text) const override
    {
        return SetupDetails::enumFromString(text, names, this->defaultValue);
    }
    CUnicodeString ConvertToString(const int& value) const override
    {
        // The base constructor asks for text before the table is kept.
        return SetupDetails::enumToString(value, names);
    }

private:
    const CEnumItem* names = nullptr;
};

// A list setting over an array of strings, ints or unsigned ints; its default is the empty list.
template <typename TArray>
class CSyncSetupArray : public CValueSyncSetup<TArray> {
public:
    CSyncSetupArray(const CUnicodeString& section, const CUnicodeString& valueName, TSetupType type = ST_User,
                    TSetupRegistryView view = SRV_Default)
        : CValueSyncSetup<TArray>(section, valueName, type, view)
    {
        Synchronize();
    }

    CUnicodeString GetDefaultString() const override { return CUnicodeString(); }
    void Synchronize() override
    {
        if (this->boundVariable) {
            Get(*this->boundVariable);
        } else {
            TArray scratch;
            Get(scratch);
        }
        if (this->CheckLastError())
            SetDefault();
        this->Callback();
    }
    virtual void Get(TArray& array) { ConvertFromString(this->GetString(), array); }
    virtual void Set(const TArray& array) { this->SetString(ConvertToString(array)); }
    virtual void ConvertFromString(const CUnicodeString& text, TArray& array) const
    {
        SetupDetails::listFromString(text, array);
    }
    virtual CUnicodeString ConvertToString(const TArray& array) const { return SetupDetails::listToString(array); }

    void AttachVar(TArray* array)
    {
        this->boundVariable = array;
        Synchronize();
    }
    void SetDefault()
    {
        TArray empty;
        Set(empty);
    }
};

// A synchronised colour setting; only its destructor is carried here.
class CSyncSetupColor;

}  // namespace PObj
