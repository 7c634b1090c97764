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

// Element archiving used by the hash containers and the composite keys. Every value goes through its
// archive operator, except the integer widths the archive has no operator for: those are written in
// their own size (a char is one byte, a short two), so they never widen silently to an int.
namespace HashArchive {

template <typename T>
inline constexpr bool isPlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> &&
    (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 8);

template <typename T>
void Store(CArchive& archive, const T& value)
{
    if constexpr (isPlainInteger<T>) {
        using U = std::make_unsigned_t<T>;
        U bits = static_cast<U>(value);
        unsigned char bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); i++)
            bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        archive.Write(bytes, static_cast<int>(sizeof(T)));
    } else if constexpr (std::is_enum_v<T>) {
        archive << static_cast<int>(value);
    } else {
        archive << value;
    }
}

template <typename T>
void Load(CArchive& archive, T& value)
{
    if constexpr (isPlainInteger<T>) {
        using U = std::make_unsigned_t<T>;
        unsigned char bytes[sizeof(T)];
        archive.Read(bytes, static_cast<int>(sizeof(T)));
        U bits = 0;
        for (size_t i = 0; i < sizeof(T); i++)
            bits = static_cast<U>(bits | (static_cast<U>(bytes[i]) << (8 * i)));
        value = static_cast<T>(bits);
    } else if constexpr (std::is_enum_v<T>) {
        int stored = 0;
        archive >> stored;
        value = static_cast<T>(stored);
    } else {
        archive >> value;
    }
}

// The fewest bytes one value of the type takes in an archive; used to check a stored count against
// the bytes the archive still holds before anything is allocated for it.
template <typename T>
struct CMinimalSize {
    static constexpr int value = std::is_arithmetic_v<T> ? static_cast<int>(sizeof(T)) : std::is_enum_v<T> ? 4 : 1;
};
template <typename A, typename B>
struct CMinimalSize<CDoubleKey<A, B>> {
    static constexpr int value = CMinimalSize<A>::value + CMinimalSize<B>::value;
};
template <typename A, typename B, typename C>
struct CMinimalSize<CTripleKey<A, B, C>> {
    static constexpr int value = CMinimalSize<A>::value + CMinimalSize<B>::value + CMinimalSize<C>::value;
};

}  // namespace HashArchive

// Composite keys appear in an archive as their parts in order, each in its own form.
template <typename A, typename B>
CArchive& operator<<(CArchive& archive, const CDoubleKey<A, B>& key)
{
    HashArchive::Store(archive, key.First);
    HashArchive::Store(archive, key.Second);
    return archive;
}
template <typename A, typename B>
CArchive& operator>>(CArchive& archive, CDoubleKey<A, B>& key)
{
    HashArchive::Load(archive, key.First);
    HashArchive::Load(archive, key.Second);
    return archive;
}
template <typename A, typename B, typename C>
CArchive& operator<<(CArchive& archive, const CTripleKey<A, B, C>& key)
{
    HashArchive::Store(archive, key.First);
    HashArchive::Store(archive, key.Second);
    HashArchive::Store(archive, key.Third);
    return archive;
}
template <typename A, typename B, typename C>
CArchive& operator>>(CArchive& archive, CTripleKey<A, B, C>& key)
{
    HashArchive::Load(archive, key.First);
    HashArchive::Load(archive, key.Second);
    HashArchive::Load(archive, key.Third);
    return archive;
}

}  // namespace PObj
