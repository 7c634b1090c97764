// Maps and hash sets: the string hash, maps of size 0, maps keyed by character pointers, maps built
// from static tables, maps of reference-counted pointers, case-insensitive keys and enumeration keys.
#include <cwchar>

#include "MapTests.h"
#include "PObj/Array.h"
#include "PObj/Map.h"
#include "Tests.h"

namespace {

enum TMyEnum { MyEnumZero, MyEnumOne };

struct CTestInitStruct {
    wchar_t* Key;
    wchar_t Value;
};

// One object per key text: the maps built from these tables compare keys by address.
wchar_t keyFirst[] = L"First string";
wchar_t keySecond[] = L"Second string";
wchar_t keyThird[] = L"Third string";
wchar_t keyFourth[] = L"Fourth string";
wchar_t keyFifth[] = L"Fifth string";
wchar_t keySixth[] = L"Sixth string";
wchar_t keySeventh[] = L"Seventh string";
wchar_t keyEighth[] = L"Eighth string";
wchar_t keyNinth[] = L"Ninth string";
wchar_t keyTenth[] = L"Tenth string";
wchar_t keyEleventh[] = L"Eleventh string";
wchar_t keyTwelfth[] = L"Twelfth string";
wchar_t keyThirteenth[] = L"Thirteenth string";
wchar_t keyFourteenth[] = L"Fourteenth string";
wchar_t keyFifteenth[] = L"Fifteenth string";
wchar_t keySixteenth[] = L"Sixteenth string";
wchar_t keySeventeenth[] = L"Seventeenth string";
wchar_t keyEighteenth[] = L"Eighteenth string";
wchar_t keyNineteenth[] = L"Nineteenth string";
wchar_t keyTwentieth[] = L"Twentieth string";
wchar_t keyTwentyFirst[] = L"Twenty first string";
wchar_t keyTwentySecond[] = L"Twenty second string";
wchar_t keyTwentyThird[] = L"Twenty third string";
wchar_t keyTwentyFourth[] = L"Twenty fourth string";
wchar_t keyTwentyFifth[] = L"Twenty fifth string";
wchar_t keyTwentySixth[] = L"Twenty sixth string";
wchar_t keyTwentySeventh[] = L"Twenty seventh string";
wchar_t keyTwentyEighth[] = L"Twenty eighth string";
wchar_t keyTwentyNinth[] = L"Twenty ninth string";
wchar_t keyThirtieth[] = L"Thirtieth string";
wchar_t keyThirtyFirst[] = L"Thirty first string";
wchar_t keyThirtySecond[] = L"Thirty second string";
wchar_t keyThirtyThird[] = L"Thirty third string";
wchar_t keyThirtyFourth[] = L"Thirty fourth string";
wchar_t keyThirtyFifth[] = L"Thirty fifth string";
wchar_t keyThirtySixth[] = L"Thirty sixth string";
wchar_t keyThirtySeventh[] = L"Thirty seventh string";
wchar_t keyThirtyEighth[] = L"Thirty eighth string";
wchar_t keyFortieth[] = L"Fortieth string";

// The value of row n is the multi-character constant of its decimal digits.
constexpr wchar_t digits(int n)
{
    return n < 10 ? static_cast<wchar_t>('0' + n) : static_cast<wchar_t>(('0' + n / 10) * 256 + '0' + n % 10);
}

const CTestInitStruct TestInitLarge[40] = {
    {keyFirst, digits(1)},           {keySecond, digits(2)},          {keyThird, digits(3)},
    {keyFourth, digits(4)},          {keyFifth, digits(5)},           {keySixth, digits(6)},
    {keySeventh, digits(7)},         {keyEighth, digits(8)},          {keyNinth, digits(9)},
    {keyTenth, digits(10)},          {keyEleventh, digits(11)},       {keyTwelfth, digits(12)},
    {keyThirteenth, digits(13)},     {keyFourteenth, digits(14)},     {keyFifteenth, digits(15)},
    {keySixteenth, digits(16)},      {keySeventeenth, digits(17)},    {keyEighteenth, digits(18)},
    {keyNineteenth, digits(19)},     {keyTwentieth, digits(20)},      {keyTwentyFirst, digits(21)},
    {keyTwentySecond, digits(22)},   {keyTwentyThird, digits(23)},    {keyTwentyFourth, digits(24)},
    {keyTwentyFifth, digits(25)},    {keyTwentySixth, digits(26)},    {keyTwentySeventh, digits(27)},
    {keyTwentyEighth, digits(28)},   {keyTwentyNinth, digits(29)},    {keyThirtieth, digits(30)},
    {keyThirtyFirst, digits(31)},    {keyThirtySecond, digits(32)},   {keyThirtyThird, digits(33)},
    {keyThirtyFourth, digits(34)},   {keyThirtyFifth, digits(35)},    {keyThirtySixth, digits(36)},
    {keyThirtySeventh, digits(37)},  {keyThirtyEighth, digits(38)},   {keyTwentyNinth, digits(39)},
    {keyFortieth, digits(40)},
};

const CTestInitStruct TestInitSmall[5] = {
    {keyFirst, digits(1)}, {keySecond, digits(2)}, {keyThird, digits(3)}, {keyFourth, digits(4)}, {keyFifth, digits(5)},
};

typedef PObj::CMap<wchar_t*, wchar_t> CStaticMap;

class CCharMapObject : public virtual PObj::IObject {
public:
    explicit CCharMapObject(signed char value) : value(value) {}
    virtual int CharValue() const { return value; }

private:
    signed char value;
};

class CIntMapObject : public virtual PObj::IObject {
public:
    explicit CIntMapObject(int value) : value(value) {}
    virtual int IntValue() const { return value; }

private:
    int value;
};

void testZeroSizeMap()
{
    PObj::CMap<int, int> map(0);
    SELF_CHECK(!map.Has(1));
    SELF_CHECK(map.Size() == 0);
    SELF_CHECK(map.GetFirstPosition() == -1);
    SELF_CHECK(!map.Has(0));
    SELF_CHECK(!map.Has(0));
    map.Set(0, 1);
    SELF_CHECK(map.Get(0) == 1);
}

void charPtrMapTest()
{
    {
        const PObj::CString k1("abc"), k2("abc"), k3("abc"), k4("abc");
        PObj::CMap<const char*, int> map;
        map.Set(k1.Ptr(), 1);
        SELF_CHECK(map.Get(k2.Ptr()) == 1);
        map.Set(k3.Ptr(), 2);
        SELF_CHECK(map.Get(k4.Ptr()) == 2);
    }
    {
        const PObj::CUnicodeString k1(L"abc"), k2(L"abc"), k3(L"abc"), k4(L"abc");
        PObj::CMap<const wchar_t*, int> map;
        map.Set(k1.Ptr(), 1);
        SELF_CHECK(map.Get(k2.Ptr()) == 1);
        map.Set(k3.Ptr(), 2);
        SELF_CHECK(map.Get(k4.Ptr()) == 2);
    }
}

void testStaticMap()
{
    CStaticMap small(TestInitSmall, 5);
    SELF_CHECK(small.Size() == 5);
    SELF_CHECK(small.Get(keyFourth) == L'4');
    SELF_CHECK(!small.Has(nullptr));
    small.Delete(keyFirst);
    SELF_CHECK(!small.Has(keyFirst));
    small.Add(keyFirst, L'4');
    SELF_CHECK(small.Get(keyFourth) == L'4');

    CStaticMap large(TestInitLarge, 40);
    SELF_CHECK(large.Size() == 40);
    SELF_CHECK(large.Get(keyThirtySeventh) == 13111);
    SELF_CHECK(!large.Has(nullptr));
    large.Delete(keyFortieth);
    SELF_CHECK(!large.Has(keyFortieth));
    large.Add(keyFortieth, 13360);
    SELF_CHECK(large.Get(keyFortieth) == 13360);
}

void testCPtrMap()
{
    typedef PObj::CPtr<PObj::IObject> CObjectPtr;
    PObj::CMap<CObjectPtr, CObjectPtr> map;
    CObjectPtr key, value;
    for (int i = 1; i < 50; i++) {
        key = new CCharMapObject(static_cast<signed char>(i));
        value = new CIntMapObject(2147483647 - i);
        map.Add(key, value);
    }
    for (int pos = map.GetFirstPosition(); pos != -1; pos = map.GetNextPosition(pos)) {
        const int sum = PObj::CheckCast<CCharMapObject>(map.GetKey(pos).Ptr())->CharValue() +
                        PObj::CheckCast<CIntMapObject>(map.GetValue(pos).Ptr())->IntValue();
        SELF_CHECK(sum == 2147483647);
    }
    SELF_CHECK(map.Get(key).Ptr() == value.Ptr());
    const CObjectPtr first = map.GetKey(map.GetFirstPosition());
    SELF_CHECK(map.Has(first));
    map.Delete(first);
    SELF_CHECK(!map.Has(first));
    const CObjectPtr sameContent = new CCharMapObject(1);
    SELF_CHECK(!map.Has(sameContent));
}

void testCaseInsensitiveMap()
{
    PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString, PObj::CCaseInsensitiveUnicodeHash> map;
    map.Add(L"AAA", L"bbb");
    map.Add(L"aaa", L"BBB");
    map.SetHashTableSize(100);
    SELF_CHECK(map.Size() == 2);
    PObj::CArray<PObj::CUnicodeString> values;
    map.LookupAllValues(L"AaA", values);
    SELF_CHECK(values.Size() == 2 && ((values[0] == L"bbb" && values[1] == L"BBB") ||
                                      (values[0] == L"BBB" && values[1] == L"bbb")));
    map.Set(L"aAa", L"");
    values.DeleteAt(0, values.Size());
    map.LookupAllValues(L"AaA", values);
    SELF_CHECK(values.Size() == 1 && values[0].IsEmpty());
    map.Delete(L"AAa");
    SELF_CHECK(map.Size() == 0);
}

}  // namespace

PObj::CMap<int, int> CMapGlobalInstance;
CStaticMap staticMapGlobal(TestInitLarge, 40);

void testMap()
{
    SetProgressText(L"Testing map");

    wchar_t text[28];
    wcscpy(text, L"sdfdfsvbdfs235n54ogn34og34g");
    unsigned hash = 0;
    for (const wchar_t* c = text; *c != 0; c++)
        hash = hash * 33 + static_cast<unsigned>(*c);
    SELF_CHECK(PObj::GetUnicodeStringHash(text) == hash);

    testMapBase();
    testHashTable();
    testZeroSizeMap();
    {
        PObj::CMap<int, PObj::CUnicodeString> byInt;
        byInt.Set(0, L"Second");
        PObj::CMap<TMyEnum, PObj::CUnicodeString> byEnum;
        byEnum.Set(MyEnumOne, L"First");
    }
    testZeroSizeHashTable();
    charPtrMapTest();
    charPtrHashTableTest();
    testCompositeKeys();
    testStaticMap();
    testStaticHashTable();
    testCPtrMap();
    testCaseInsensitiveMap();
}
