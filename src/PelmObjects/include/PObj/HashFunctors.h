// Hash functors of the maps and hash sets, and the composite keys.
//
// A hash functor is a class with two static operations: HashKey reduces a key to a 32-bit signed
// hash, IsEqual decides whether two keys are equal (the containers pass the stored key first). Equal
// keys must have equal hashes.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "PObj/Archive.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

namespace PObj {

namespace HashDetail {
template <typename T>
inline constexpr bool alwaysFalse = false;

// The low 32 bits of an address.
inline int AddressHash(const void* p)
{
    return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
}
}  // namespace HashDetail

// The default functor: integers and enumerations hash to their value (64-bit ones to the low word
// XOR the high word), pointers by identity. Other key types specialise it.
template <typename T>
class CDefaultHash {
public:
    static int HashKey(const T& key)
    {
        if constexpr (std::is_same_v<T, char>) {
            return static_cast<int>(static_cast<signed char>(key));  // sign-extended on every platform
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<int>(key);
        } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
            return static_cast<int>(key);  // signed types sign-extend, unsigned ones zero-extend
        } else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
            const uint64_t value = static_cast<uint64_t>(key);
            return static_cast<int>(static_cast<uint32_t>(value) ^ static_cast<uint32_t>(value >> 32));
        } else {
            static_assert(HashDetail::alwaysFalse<T>, "CDefaultHash needs a specialisation for this key type");
            return 0;
        }
    }
    static bool IsEqual(const T& stored, const T& key) { return stored == key; }
};

// Object pointers and non-const character pointers are keys by identity.
template <typename T>
class CDefaultHash<T*> {
public:
    static int HashKey(T* const& key) { return HashDetail::AddressHash(key); }
    static bool IsEqual(T* const& stored, T* const& key) { return stored == key; }
};

template <typename T>
class CDefaultHash<CPtr<T>> {
public:
    static int HashKey(const CPtr<T>& key) { return HashDetail::AddressHash(key.Ptr()); }
    static bool IsEqual(const CPtr<T>& stored, const CPtr<T>& key) { return stored.Ptr() == key.Ptr(); }
};

// Constant text pointers are keys by their text; the container keeps the pointer, not a copy.
template <>
class CDefaultHash<const char*> {
public:
    static int HashKey(const char* const& key) { return static_cast<int>(GetMBCStringHash(key)); }
    static bool IsEqual(const char* const& stored, const char* const& key) { return strcmp(stored, key) == 0; }
};

template <>
class CDefaultHash<const wchar_t*> {
public:
    static int HashKey(const wchar_t* const& key) { return static_cast<int>(GetUnicodeStringHash(key)); }
    static bool IsEqual(const wchar_t* const& stored, const wchar_t* const& key)
    {
        return wcscmp(stored, key) == 0;
    }
};

template <>
class CDefaultHash<CUnicodeString> {
public:
    static int HashKey(const CUnicodeString& key) { return static_cast<int>(key.HashKey()); }
    static bool IsEqual(const CUnicodeString& stored, const CUnicodeString& key) { return stored == key; }
};

template <>
class CDefaultHash<CString> {
public:
    static int HashKey(const CString& key) { return static_cast<int>(GetMBCStringHash(key.Ptr())); }
    static bool IsEqual(const CString& stored, const CString& key) { return strcmp(stored.Ptr(), key.Ptr()) == 0; }
};

// Wide-string keys compared without regard to letter case.
class CCaseInsensitiveUnicodeHash {
public:
    static int HashKey(const CUnicodeString& key) { return static_cast<int>(GetUnicodeStringNoCaseHash(key.Ptr())); }
    static bool IsEqual(const CUnicodeString& stored, const CUnicodeString& key)
    {
        return WcCompareNoCase(stored.Ptr(), key.Ptr(), 2147483647) == 0;
    }
};

// A key of two parts, held by value.
template <typename A, typename B>
class CDoubleKey {
public:
    CDoubleKey() : First(), Second() {}
    CDoubleKey(const A& first, const B& second) : First(first), Second(second) {}

    bool operator==(const CDoubleKey& other) const
    {
        return CDefaultHash<A>::IsEqual(First, other.First) && CDefaultHash<B>::IsEqual(Second, other.Second);
    }
    bool operator!=(const CDoubleKey& other) const { return !(*this == other); }

    A First;
    B Second;
};

// A key of three parts, held by value.
template <typename A, typename B, typename C>
class CTripleKey {
public:
    CTripleKey() : First(), Second(), Third() {}
    CTripleKey(const A& first, const B& second, const C& third) : First(first), Second(second), Third(third) {}

    bool operator==(const CTripleKey& other) const
    {
        return CDefaultHash<A>::IsEqual(First, other.First) && CDefaultHash<B>::IsEqual(Second, other.Second) &&
               CDefaultHash<C>::IsEqual(Third, other.Third);
    }
    bool operator!=(const CTripleKey& other) const { return !(*this == other); }

    A First;
    B Second;
    C Third;
};

template <typename A, typename B>
class CDefaultHash<CDoubleKey<A, B>> {
public:
    static int HashKey(const CDoubleKey<A, B>& key)
    {
        const uint32_t h1 = static_cast<uint32_t>(CDefaultHash<A>::HashKey(key.First));
        const uint32_t h2 = static_cast<uint32_t>(CDefaultHash<B>::HashKey(key.Second));
        return static_cast<int>((h1 << 5) + h2);
    }
    static bool IsEqual(const CDoubleKey<A, B>& stored, const CDoubleKey<A, B>& key) { return stored == key; }
};

template <typename A, typename B, typename C>
class CDefaultHash<CTripleKey<A, B, C>> {
public:
    static int HashKey(const CTripleKey<A, B, C>& key)
    {
        const uint32_t h1 = static_cast<uint32_t>(CDefaultHash<A>::HashKey(key.First));
        const uint32_t h2 = static_cast<uint32_t>(CDefaultHash<B>::HashKey(key.Second));
        const uint32_t h3 = static_cast<uint32_t>(CDefaultHash<C>::HashKey(key.Third));
        return static_cast<int>((((h1 << 5) + h2) << 5) + h3);
    }
    static bool IsEqual(const CTripleKey<A, B, C>& stored, const CTripleKey<A, B, C>& key) { return stored == key; }
};

// The archive size of composite keys: their parts in order.
template <typename A, typename B>
struct CArchiveElementSize<CDoubleKey<A, B>> {
    static constexpr int Value = CArchiveElementSize<A>::Value + CArchiveElementSize<B>::Value;
};
template <typename A, typename B, typename C>
struct CArchiveElementSize<CTripleKey<A, B, C>> {
    static constexpr int Value =
        CArchiveElementSize<A>::Value + CArchiveElementSize<B>::Value + CArchiveElementSize<C>::Value;
};

// Composite keys appear in an archive as their parts in order, each in its own form.
template <typename A, typename B>
CArchive& operator<<(CArchive& archive, const CDoubleKey<A, B>& key)
{
    ArchiveElement::Store(archive, key.First);
    ArchiveElement::Store(archive, key.Second);
    return archive;
}
template <typename A, typename B>
CArchive& operator>>(CArchive& archive, CDoubleKey<A, B>& key)
{
    ArchiveElement::Load(archive, key.First);
    ArchiveElement::Load(archive, key.Second);
    return archive;
}
template <typename A, typename B, typename C>
CArchive& operator<<(CArchive& archive, const CTripleKey<A, B, C>& key)
{
    ArchiveElement::Store(archive, key.First);
    ArchiveElement::Store(archive, key.Second);
    ArchiveElement::Store(archive, key.Third);
    return archive;
}
template <typename A, typename B, typename C>
CArchive& operator>>(CArchive& archive, CTripleKey<A, B, C>& key)
{
    ArchiveElement::Load(archive, key.First);
    ArchiveElement::Load(archive, key.Second);
    ArchiveElement::Load(archive, key.Third);
    return archive;
}

}  // namespace PObj
