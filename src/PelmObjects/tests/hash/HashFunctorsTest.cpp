// Hash functors and composite keys: the hash of every key kind, equality, and the archive form of
// composite keys.
#include <gtest/gtest.h>

#include <cstring>

#include "HashTesting.h"
#include "PObj/HashFunctors.h"
#include "PObj/Map.h"

using HashTesting::Bytes;
using HashTesting::CArchiveFolder;
using HashTesting::IntBytes;
using PObj::CCaseInsensitiveUnicodeHash;
using PObj::CDefaultHash;
using PObj::CDoubleKey;
using PObj::CTripleKey;
using PObj::CUnicodeString;

namespace {

enum TColour { C_Red = 7, C_Blue = -3 };

TEST(HashFunctors, IntegersHashToTheirValueByWidthAndSign)
{
    EXPECT_EQ(42, CDefaultHash<int>::HashKey(42));
    EXPECT_EQ(-1, CDefaultHash<unsigned>::HashKey(0xFFFFFFFFu));
    EXPECT_EQ(0x41, CDefaultHash<wchar_t>::HashKey(L'A'));
    EXPECT_EQ(-3, CDefaultHash<TColour>::HashKey(C_Blue));
    // char sign-extends, unsigned short zero-extends.
    EXPECT_EQ(-128, CDefaultHash<char>::HashKey(static_cast<char>(0x80)));
    EXPECT_EQ(0xFFFF, CDefaultHash<unsigned short>::HashKey(static_cast<unsigned short>(0xFFFF)));
    // 64-bit values: low word XOR high word.
    EXPECT_EQ(0x2001, CDefaultHash<long long>::HashKey(0x0000200000000001LL));
    EXPECT_EQ(0x2001, CDefaultHash<unsigned long long>::HashKey(0x0000200000000001ULL));
    EXPECT_EQ(0, CDefaultHash<long long>::HashKey(-1LL));
}

TEST(HashFunctors, TextPointersAreKeysByTextOnlyWhenConst)
{
    char first[] = "same";
    char second[] = "same";
    EXPECT_FALSE(CDefaultHash<char*>::IsEqual(first, second));
    EXPECT_TRUE(CDefaultHash<char*>::IsEqual(first, first));
    const char* a = first;
    const char* b = second;
    EXPECT_TRUE(CDefaultHash<const char*>::IsEqual(a, b));
    EXPECT_EQ(CDefaultHash<const char*>::HashKey(a), CDefaultHash<const char*>::HashKey(b));
    EXPECT_EQ(static_cast<int>('a' * 33 + 'b'), CDefaultHash<const char*>::HashKey("ab"));

    // A map keyed by non-const pointers holds two entries, one keyed by const pointers holds one.
    PObj::CMap<char*, int> byAddress;
    byAddress.Set(first, 1);
    byAddress.Set(second, 2);
    EXPECT_EQ(2, byAddress.Size());
    PObj::CMap<const char*, int> byText;
    byText.Set(a, 1);
    byText.Set(b, 2);
    EXPECT_EQ(1, byText.Size());
    EXPECT_EQ(b, byText.GetKey(byText.GetFirstPosition()));  // the pointer is kept, not a copy

    const wchar_t* w1 = L"wide";
    std::wstring w2(L"wide");
    EXPECT_TRUE(CDefaultHash<const wchar_t*>::IsEqual(w1, w2.c_str()));
    EXPECT_EQ(static_cast<int>(PObj::GetUnicodeStringHash(L"wide")), CDefaultHash<const wchar_t*>::HashKey(w1));
}

TEST(HashFunctors, StringsHashByTheirCharacters)
{
    EXPECT_EQ(static_cast<int>(97u * 33u + 98u), CDefaultHash<CUnicodeString>::HashKey(CUnicodeString(L"ab")));
    EXPECT_EQ(static_cast<int>(97u * 33u + 98u), CDefaultHash<PObj::CString>::HashKey(PObj::CString("ab")));
    EXPECT_TRUE(CDefaultHash<PObj::CString>::IsEqual(PObj::CString("x"), PObj::CString("x")));
    EXPECT_FALSE(CDefaultHash<CUnicodeString>::IsEqual(CUnicodeString(L"Name"), CUnicodeString(L"name")));
}

TEST(HashFunctors, CaseInsensitiveKeysShareHashAndCompareEqual)
{
    const CUnicodeString upper(L"README.TXT"), mixed(L"ReadMe.txt"), other(L"ReadMe.tx");
    EXPECT_EQ(CCaseInsensitiveUnicodeHash::HashKey(upper), CCaseInsensitiveUnicodeHash::HashKey(mixed));
    EXPECT_TRUE(CCaseInsensitiveUnicodeHash::IsEqual(upper, mixed));
    EXPECT_FALSE(CCaseInsensitiveUnicodeHash::IsEqual(upper, other));
    EXPECT_NE(CDefaultHash<CUnicodeString>::HashKey(upper), CDefaultHash<CUnicodeString>::HashKey(mixed));
}

TEST(HashFunctors, CompositeKeysCombinePartHashesWithWrapping)
{
    EXPECT_EQ(101, (CDefaultHash<CDoubleKey<int, int>>::HashKey(CDoubleKey<int, int>(3, 5))));
    EXPECT_EQ(1091, (CDefaultHash<CTripleKey<int, int, int>>::HashKey(CTripleKey<int, int, int>(1, 2, 3))));
    // Overflow wraps in 32 bits: 0x08000000 * 32 is 2^32.
    EXPECT_EQ(7, (CDefaultHash<CDoubleKey<int, int>>::HashKey(CDoubleKey<int, int>(0x08000000, 7))));
    typedef CDoubleKey<CUnicodeString, long long> TKey;
    EXPECT_EQ(static_cast<int>(PObj::GetUnicodeStringHash(L"k") * 32u + 0x2001u),
              CDefaultHash<TKey>::HashKey(TKey(L"k", 0x0000200000000001LL)));
}

TEST(HashFunctors, CompositeKeysAreEqualOnlyWhenEveryPartIs)
{
    typedef CTripleKey<int, CUnicodeString, char> TKey;
    const TKey key(1, L"a", 'x');
    const TKey copy(key);
    EXPECT_TRUE(CDefaultHash<TKey>::IsEqual(key, copy));
    EXPECT_FALSE(CDefaultHash<TKey>::IsEqual(key, TKey(2, L"a", 'x')));
    EXPECT_FALSE(CDefaultHash<TKey>::IsEqual(key, TKey(1, L"b", 'x')));
    EXPECT_FALSE(CDefaultHash<TKey>::IsEqual(key, TKey(1, L"a", 'y')));

    PObj::CMap<TKey, int> map;
    map.Add(key, 100);
    EXPECT_EQ(1, key.First);  // adding leaves the caller's key unchanged
    EXPECT_TRUE(map.Has(copy));
    EXPECT_FALSE(map.Has(TKey(1, L"a", 'y')));
}

TEST(HashFunctors, CompositeKeysArchiveTheirPartsInOrder)
{
    CArchiveFolder folder;
    typedef CTripleKey<int, CUnicodeString, char> TKey;
    const Bytes bytes = folder.Store([](PObj::CArchive& archive) { archive << TKey(0x01020304, L"ab", 'z'); });
    const Bytes expected = {0x04, 0x03, 0x02, 0x01, 0x02, 'a', 0, 'b', 0, 'z'};
    EXPECT_EQ(expected, bytes);

    TKey loaded;
    folder.Load(bytes, [&](PObj::CArchive& archive) { archive >> loaded; });
    EXPECT_EQ(0x01020304, loaded.First);
    EXPECT_TRUE(loaded.Second == L"ab");
    EXPECT_EQ('z', loaded.Third);
}

}  // namespace
