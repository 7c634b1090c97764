// Setup values: named settings of a given type kept as text in the settings store.
//
// The store (the core's) keeps registry-style paths ("Software\Zarvo\Pelmark\View") in files under
// the user's configuration folder ($XDG_CONFIG_HOME/Pelmark, by default ~/.config/Pelmark): the user
// store in "UserSettings.ini" and the machine store in "MachineSettings.ini". A value written by one
// process is read by the next (and by running ones on their next read). Paths and value names
// compare without regard to case.
#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

#include "PObj/Array.h"
#include "PObj/EnumNames.h"
#include "PObj/FastArray.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Rational.h"
#include "PObj/TextForms.h"

namespace PObj {

// Where a setting lives: below the machine or the user registry section (relative sections), or at
// an absolute path of the machine or the user store.
enum TSetupType {
    ST_Machine = 0,
    ST_User = 1,
    ST_MachineAbsolute = 2,
    ST_UserAbsolute = 3,
    // The classes root: the machine store below "Software\Classes" (file types, application classes).
    ST_ClassesRoot = 5,
};
// The registry view of the original platform; there is one view here and every value shares it.
enum TSetupRegistryView {
    SRV_Default = 0,
    SRV_32Bit = 1,
    SRV_64Bit = 2,
};

// --- the store (core) -----------------------------------------------------------------------
// The folder of the store files, with a trailing separator; created (mode 0700) on first write.
POBJ_API CUnicodeString GetSetupStoreFolder();
// The registry sections relative settings are kept below ("Software\Zarvo\Pelmark" by default).
POBJ_API void SetSetupRegistrySections(const CUnicodeString& userSection, const CUnicodeString& machineSection);
POBJ_API CUnicodeString GetUserRegistrySection();
POBJ_API CUnicodeString GetMachineRegistrySection();
// The stored text of a value; false when there is none.
POBJ_API bool ReadSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name,
                             CUnicodeString& value);
// Stores a value; a store that cannot be written raises the file exception.
POBJ_API void WriteSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name,
                              const CUnicodeString& value);
// The stored text of a value and the registry type it was written with (1 for text: everything the
// typed settings write; 4 for a 32-bit and 11 for a 64-bit number, kept in decimal; other types as
// upper-case hex pairs of their bytes). False when there is none.
POBJ_API bool ReadTypedSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name,
                                  CUnicodeString& value, DWORD& type);
// Stores a value's text form with its registry type (WriteSetupValue stores type 1).
POBJ_API void WriteTypedSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name,
                                   const CUnicodeString& value, DWORD type);
// Removes a value; false when there was none.
POBJ_API bool DeleteSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name);
// A number that changes whenever any process writes the store (0 while it has no file).
POBJ_API uint64_t GetSetupStoreStamp(bool machine);

// The one lock of every cached setting of the process, in every module.
POBJ_API std::recursive_mutex& getCacheSetupSection();

// One named setting: its section, value name, storage type and registry view. The stored form is
// text; derived classes convert it.
class POBJ_API CSetupBase {
public:
    CSetupBase(const CUnicodeString& section, const CUnicodeString& valueName, TSetupType type = ST_User,
               TSetupRegistryView view = SRV_Default);
    virtual CUnicodeString GetDefaultString() const = 0;
    virtual ~CSetupBase();
    CSetupBase(const CSetupBase&) = delete;
    CSetupBase& operator=(const CSetupBase&) = delete;

    const CUnicodeString& GetSection() const { return section; }
    const CUnicodeString& GetValueName() const { return valueName; }
    TSetupType GetSetupType() const { return type; }
    TSetupRegistryView GetRegistryView() const { return view; }
    // The full store path of the section.
    CUnicodeString GetStorePath() const;

    // The stored text, or GetDefaultString when nothing is stored.
    CUnicodeString GetString() const;
    void SetString(const CUnicodeString& value) const;
    bool IsStored() const;
    void DeleteValue() const;

private:
    bool IsMachine() const { return type == ST_Machine || type == ST_MachineAbsolute || type == ST_ClassesRoot; }

    CUnicodeString section;
    CUnicodeString valueName;
    TSetupType type;
    TSetupRegistryView view;
};

// --- text forms of the setting types ------------------------------------------------------------
// How a value of T becomes text and back. Specialise it for a type of another namespace whose
// UnicodeStr and Value are not found otherwise.
template <typename T>
struct CSetupTextForm {
    static CUnicodeString ToString(const T& value) { return UnicodeStr(value); }
    static bool FromString(const CUnicodeString& text, T& value) { return Value(text, value); }
};
// Truth values are stored as "1" and "0" (and read in every form Value takes).
template <>
struct CSetupTextForm<bool> {
    static CUnicodeString ToString(bool value) { return CUnicodeString(value ? L"1" : L"0"); }
    static bool FromString(const CUnicodeString& text, bool& value) { return Value(text, value); }
};
template <>
struct CSetupTextForm<short> {
    static CUnicodeString ToString(short value) { return UnicodeStr(static_cast<int>(value), 10); }
    static bool FromString(const CUnicodeString& text, short& value) { return Value(text, value, 10); }
};

namespace SetupDetails {

// Inserts a backslash before every comma and every backslash.
inline CUnicodeString maskSpecialChars(const CUnicodeString& text)
{
    CUnicodeString result(text);
    for (int i = result.Length() - 1; i >= 0; i--)
        if (result[i] == L',' || result[i] == L'\\')
            result.CharIns(L'\\', i);
    return result;
}

template <typename E>
CUnicodeString elementToString(const E& element)
{
    if constexpr (std::is_same_v<E, CUnicodeString>)
        return element;
    else
        return UnicodeStr(element, 10);
}
template <typename E>
bool elementFromString(const CUnicodeString& text, E& element)
{
    if constexpr (std::is_same_v<E, CUnicodeString>) {
        element = text;
        return true;
    } else {
        return Value(text, element, 10);
    }
}

// The list text: each element masked, joined with single commas; an empty array gives "".
template <typename TArray>
CUnicodeString listToString(const TArray& array)
{
    CUnicodeString text;
    for (int i = 0; i < array.Size(); i++) {
        if (i > 0)
            text += L',';
        text += maskSpecialChars(elementToString(array[i]));
    }
    return text;
}

// Parses the list text into the array (emptied first). A text ending in a lone backslash, or an
// element that does not parse, leaves the array empty.
template <typename TArray>
void listFromString(const CUnicodeString& text, TArray& array)
{
    typedef typename TArray::TElement TElement;
    array.DeleteAll();
    if (text.IsEmpty())
        return;
    CUnicodeString current;
    bool escaped = false;
    auto appendCurrent = [&]() {
        TElement element{};
        if (!elementFromString(current, element))
            return false;
        array.Add(element);
        current.Empty();
        return true;
    };
    for (int i = 0; i < text.Length(); i++) {
        wchar_t c = text[i];
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == L'\\') {
            escaped = true;
        } else if (c == L',') {
            if (!appendCurrent()) {
                array.DeleteAll();
                return;
            }
        } else {
            current += c;
        }
    }
    if (escaped || !appendCurrent())
        array.DeleteAll();
}

// An enumeration value's name in its table (the number when there is no table yet), and back; a
// name the table does not hold gives the default.
inline CUnicodeString enumToString(int value, const CEnumItem* names)
{
    return names ? UnicodeStr(value, names) : UnicodeStr(value, 10);
}
inline int enumFromString(const CUnicodeString& text, const CEnumItem* names, int defaultValue)
{
    int value = defaultValue;
    if (names && Value(text, value, names))
        return value;
    return defaultValue;
}

}  // namespace SetupDetails

// --- typed settings -------------------------------------------------------------------------

template <typename T>
class CSetup : public CSetupBase {
public:
    CSetup(const CUnicodeString& section, const CUnicodeString& valueName, const T& defaultValue,
           TSetupType type = ST_User, TSetupRegistryView view = SRV_Default)
        : CSetupBase(section, valueName, type, view), defaultValue(defaultValue)
    {
    }

    CUnicodeString GetDefaultString() const override { return ConvertToString(defaultValue); }
    // The stored value; the default when nothing is stored or the text does not parse.
    virtual T Get() const { return ConvertFromString(GetString()); }
    virtual void Set(const T& value) { SetString(ConvertToString(value)); }
    virtual T ConvertFromString(const CUnicodeString& text) const
    {
        T value = T();
        if (CSetupTextForm<T>::FromString(text, value))
            return value;
        return defaultValue;
    }
    virtual CUnicodeString ConvertToString(const T& value) const { return CSetupTextForm<T>::ToString(value); }

    const T& GetDefault() const { return defaultValue; }
    void SetDefault() { Set(defaultValue); }

private:
    T defaultValue;
};

template <>
inline CUnicodeString CSetup<CUnicodeString>::ConvertFromString(const CUnicodeString& text) const
{
    return text;
}

// An enumeration setting whose text form is the value's name in a table of items (ended by an item
// without a name); a null table is an internal error.
class CSetupEnum : public CSetup<int> {
public:
    CSetupEnum(const CUnicodeString& section, const CUnicodeString& valueName, int defaultValue,
               const CEnumItem* names, TSetupType type = ST_User, TSetupRegistryView view = SRV_Default)
        : CSetup<int>(section, valueName, defaultValue, type, view), names(names)
    {
        if (!names)
            POBJ_INTERNAL_ERROR();
    }
    int ConvertFromString(const CUnicodeString& text) const override
    {
        return SetupDetails::enumFromString(text, names, GetDefault());
    }
    CUnicodeString ConvertToString(const int& value) const override { return SetupDetails::enumToString(value, names); }

private:
    const CEnumItem* names;
};

// A setting whose value is read from the store once and then kept. All cached settings of the
// process share the core's one cache lock; an int setting is answered without the lock once cached.
template <typename T>
class CCacheSetup : public CSetup<T> {
public:
    CCacheSetup(const CUnicodeString& section, const CUnicodeString& valueName, const T& defaultValue,
                TSetupType type = ST_User, TSetupRegistryView view = SRV_Default)
        : CSetup<T>(section, valueName, defaultValue, type, view), cachedValue(), cached(false)
    {
    }

    T Get() const override
    {
        if constexpr (std::is_same_v<T, int>) {
            if (cached.load(std::memory_order_acquire))
                return __atomic_load_n(&cachedValue, __ATOMIC_RELAXED);
        }
        std::lock_guard<std::recursive_mutex> guard(getCacheSetupSection());
        if (!cached.load(std::memory_order_relaxed)) {
            CMemoryManagerSwitcher defaultManager(nullptr);
            store(CSetup<T>::Get());
        }
        return cachedValue;
    }
    void Set(const T& value) override
    {
        std::lock_guard<std::recursive_mutex> guard(getCacheSetupSection());
        CMemoryManagerSwitcher defaultManager(nullptr);
        store(value);
        CSetup<T>::Set(value);
    }
    // Forgets the cached value: the next Get reads the store again.
    void ResetCache()
    {
        std::lock_guard<std::recursive_mutex> guard(getCacheSetupSection());
        cached.store(false, std::memory_order_release);
    }

private:
    // The value first, then the flag, so that a reader that sees the flag sees the value.
    void store(const T& value) const
    {
        if constexpr (std::is_same_v<T, int>)
            __atomic_store_n(&cachedValue, value, __ATOMIC_RELAXED);
        else
            cachedValue = value;
        cached.store(true, std::memory_order_release);
    }

    mutable T cachedValue;
    mutable std::atomic<bool> cached;
};

// A list setting over an array of strings or of integers; its default is the empty list.
template <typename TArray>
class CSetupArray : public CSetupBase {
public:
    CSetupArray(const CUnicodeString& section, const CUnicodeString& valueName, TSetupType type = ST_User,
                TSetupRegistryView view = SRV_Default)
        : CSetupBase(section, valueName, type, view)
    {
    }

    CUnicodeString GetDefaultString() const override { return CUnicodeString(); }
    virtual void Get(TArray& array) const { ConvertFromString(GetString(), array); }
    virtual void Set(const TArray& array) { SetString(ConvertToString(array)); }
    virtual void ConvertFromString(const CUnicodeString& text, TArray& array) const
    {
        SetupDetails::listFromString(text, array);
    }
    virtual CUnicodeString ConvertToString(const TArray& array) const { return SetupDetails::listToString(array); }
    void SetDefault()
    {
        TArray empty;
        Set(empty);
    }
};

template <typename TArray>
class CCacheSetupArray : public CSetupArray<TArray> {
public:
    CCacheSetupArray(const CUnicodeString& section, const CUnicodeString& valueName, TSetupType type = ST_User,
                     TSetupRegistryView view = SRV_Default)
        : CSetupArray<TArray>(section, valueName, type, view), cached(false)
    {
    }

    void Get(TArray& array) const override
    {
        std::lock_guard<std::recursive_mutex> guard(getCacheSetupSection());
        CMemoryManagerSwitcher defaultManager(nullptr);
        if (!cached) {
            CSetupArray<TArray>::Get(cachedArray);
            cached = true;
        }
        if (&array != &cachedArray)
            cachedArray.CopyTo(array);
    }
    void Set(const TArray& array) override
    {
        std::lock_guard<std::recursive_mutex> guard(getCacheSetupSection());
        CMemoryManagerSwitcher defaultManager(nullptr);
        if (&array != &cachedArray)
            array.CopyTo(cachedArray);
        cached = true;
        CSetupArray<TArray>::Set(cachedArray);
    }
    void ResetCache()
    {
        std::lock_guard<std::recursive_mutex> guard(getCacheSetupSection());
        cached = false;
    }

private:
    mutable TArray cachedArray;
    mutable bool cached;
};

typedef CSetupArray<CArray<CUnicodeString>> CStringListSetup;
typedef CCacheSetupArray<CFastArray<int, 2>> CCacheIntListSetup;

}  // namespace PObj
