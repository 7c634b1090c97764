// Typed settings: every kind through the default cycle, cached settings, absolute sections, machine
// settings found through the registry calls with their value types, array settings, and long and
// multi-script strings.
#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/Geometry.h"
#include "PObj/RegistryKey.h"
#include "PObj/Setup.h"
#include "PObj/ShellPortCalls.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../SetupTest";

PObj::CCacheSetup<CUnicodeString> cacheSetup(L"Section", L"Key", L"ABCD", PObj::ST_User, PObj::SRV_Default);
PObj::CSetup<CUnicodeString> longString(L"Section", L"LongStr", L"", PObj::ST_User, PObj::SRV_Default);

const CUnicodeString MultiCodePagesConstant(L"abc\u00E0\u00E8\u00EE\u03BD\u03BE\u03BF\u0430\u0431\u0432\u51D0\u51D1\u51D2");

const PObj::CEnumItem colorItems[] = {{1, L"Red0"}, {2, L"Red1"}, {3, L"Red2"}, {0, nullptr}};

bool same(const PObj::rational& a, const PObj::rational& b)
{
    return static_cast<long long>(a.numerator) * b.denominator ==
           static_cast<long long>(b.numerator) * a.denominator;
}
template <typename T>
bool same(const T& a, const T& b)
{
    return a == b;
}

// (a) the default, (b) the value set, (c) the default asked for, (d) the default set again.
template <typename TSetting, typename T>
void defaultCycle(TSetting& setting, const T& value)
{
    const T defaultValue = setting.GetDefault();
    SELF_CHECK(same(setting.Get(), defaultValue));
    setting.Set(value);
    SELF_CHECK(same(setting.Get(), value));
    SELF_CHECK(same(setting.GetDefault(), defaultValue));
    setting.SetDefault();
    SELF_CHECK(same(setting.Get(), defaultValue));
}

// The same for a cached setting, whose cache is dropped before (d) reads the store again.
template <typename T>
void cachedDefaultCycle(PObj::CCacheSetup<T>& setting, const T& value)
{
    const T defaultValue = setting.GetDefault();
    SELF_CHECK(setting.Get() == defaultValue);
    setting.Set(value);
    SELF_CHECK(setting.Get() == value);
    SELF_CHECK(setting.GetDefault() == defaultValue);
    setting.SetDefault();
    setting.ResetCache();
    SELF_CHECK(setting.Get() == defaultValue);
}

// The default, the value set, and the default set back without reading it.
template <typename T>
void shortCycle(PObj::CSetup<T>& setting, const T& value)
{
    SELF_CHECK(setting.Get() == setting.GetDefault());
    setting.Set(value);
    SELF_CHECK(setting.Get() == value);
    setting.SetDefault();
}

void testFirstGroup()
{
    PObj::CSetup<CUnicodeString> text(L"Test String", L"String", L"Hello !", PObj::ST_User, PObj::SRV_Default);
    defaultCycle(text, CUnicodeString(L"qwqw"));
    PObj::CSetup<int> number(L"Test Int", L"Int", -1, PObj::ST_Machine, PObj::SRV_Default);
    defaultCycle(number, 4095);
    PObj::CSetupEnum color(L"Sec 0", L"Key01", 1, colorItems, PObj::ST_User, PObj::SRV_Default);
    defaultCycle(color, 2);
    PObj::CSetupEnum secondColor(L"Sec 0", L"Key01", 1, colorItems, PObj::ST_User, PObj::SRV_Default);
    secondColor.Set(1);
    SELF_CHECK(secondColor.Get() == 1);
    secondColor.Set(2);
    SELF_CHECK(secondColor.Get() == 2);
    SELF_CHECK(secondColor.GetDefault() == 1);
    secondColor.SetDefault();
    SELF_CHECK(secondColor.Get() == 1);
    PObj::CSetup<bool> flag(L"Sec 1", L"Key 0", false, PObj::ST_User, PObj::SRV_Default);
    defaultCycle(flag, true);
    PObj::CSetup<double> real(L"Sec 2", L"KeyDouble", 0.145, PObj::ST_User, PObj::SRV_Default);
    defaultCycle(real, 1.3);
    PObj::CCacheSetup<double> cachedReal(L"Sec 2", L"KeyDouble", 0.145, PObj::ST_User, PObj::SRV_Default);
    cachedDefaultCycle(cachedReal, 1.3);
    PObj::CCacheSetup<int> cachedNumber(L"Sec 2", L"KeyIntCache", 145, PObj::ST_User, PObj::SRV_Default);
    cachedDefaultCycle(cachedNumber, 13);
}

void testStrings()
{
    PObj::CSetup<PObj::rational> ratio(L"Sec 0", L"KeyRat", PObj::rational(251, 112), PObj::ST_User,
                                       PObj::SRV_Default);
    SELF_CHECK(same(ratio.Get(), PObj::rational(251, 112)));
    ratio.Set(PObj::rational(12984, 21640));
    SELF_CHECK(same(ratio.Get(), PObj::rational(3, 5)));
    ratio.Set(PObj::rational(10, 12));
    SELF_CHECK(same(ratio.Get(), PObj::rational(5, 6)));
    SELF_CHECK(same(ratio.GetDefault(), PObj::rational(251, 112)));
    ratio.SetDefault();
    SELF_CHECK(same(ratio.Get(), PObj::rational(251, 112)));

    SELF_CHECK(cacheSetup.Get() == L"ABCD");
    cacheSetup.Set(CUnicodeString());
    SELF_CHECK(cacheSetup.Get().IsEmpty());
    SELF_CHECK(cacheSetup.GetDefault() == L"ABCD");
    cacheSetup.SetDefault();
    cacheSetup.ResetCache();
    SELF_CHECK(cacheSetup.Get() == L"ABCD");

    PObj::CSetup<CUnicodeString> unicode(L"Section", L"Unicode", L"Test", PObj::ST_User, PObj::SRV_Default);
    SELF_CHECK(unicode.Get() == L"Test");
    unicode.Set(L"---");
    SELF_CHECK(unicode.Get() == L"---");
    unicode.Set(L" ");
    SELF_CHECK(unicode.Get() == L" ");
    unicode.SetDefault();

    PObj::CCacheSetup<CUnicodeString> cacheUnicode(L"Section", L"CacheUnicode", L"Test", PObj::ST_User,
                                                   PObj::SRV_Default);
    SELF_CHECK(cacheUnicode.Get() == L"Test");
    cacheUnicode.Set(L"---");
    SELF_CHECK(cacheUnicode.Get() == L"---");
    cacheUnicode.SetDefault();
}

void testAbsoluteSections()
{
    const CUnicodeString section = CUnicodeString(L"Software\\Zarvo\\Test Pelm Objects") + L"Values";
    PObj::CSetup<CUnicodeString> text(section, L"Value", L"Default", PObj::ST_UserAbsolute, PObj::SRV_Default);
    text.Set(L"ABCD");
    SELF_CHECK(text.Get() == L"ABCD");
    text.Set(L"Empty");
    PObj::CSetup<int> number(section, L"Value", 20, PObj::ST_MachineAbsolute, PObj::SRV_Default);
    number.Set(30);
    SELF_CHECK(number.Get() == 30);
    number.Set(1);
    PObj::CSetup<CUnicodeString> test(L"Software\\Zarvo\\Test", L"Test", L"A", PObj::ST_UserAbsolute,
                                      PObj::SRV_Default);
    SELF_CHECK(test.Get() == L"A");
    test.Set(L"B");
    SELF_CHECK(test.Get() == L"B");
    test.SetDefault();
}

// A machine setting, then the same value read through the registry calls with its type, and a
// 32-bit value written, read back and deleted there.
void testRegistry()
{
    PObj::CSetupColor color(L"Test", L"Color", 0, PObj::ST_Machine, PObj::SRV_Default);
    PObj::CSetup<CUnicodeString> colorText(L"Test", L"Color", L"", PObj::ST_Machine, PObj::SRV_Default);
    PObj::CSetup<CUnicodeString> machine(L"Test", L"Test", L"Default", PObj::ST_Machine, PObj::SRV_64Bit);
    SELF_CHECK(machine.Get() == L"Default");
    machine.Set(L"A");
    SELF_CHECK(machine.Get() == L"A");
    machine.SetDefault();

    PObj::CRegistryKey key;
    SELF_CHECK(key.Open(HKEY_LOCAL_MACHINE, PObj::GetMachineRegistrySection() + L"\\Test", 1, 2) == ERROR_SUCCESS);
    SELF_CHECK(key.QueryStringValue(L"Test", CUnicodeString()) == L"Default");
    SELF_CHECK(key.GetValueType(L"Test") == REG_SZ);
    const DWORD five = 5;
    key.SetValue(L"DWordValue", REG_DWORD, &five, sizeof five);
    SELF_CHECK(key.QueryValue(L"DWordValue") == 4);
    SELF_CHECK(key.GetValueType(L"DWordValue") == REG_DWORD);
    DWORD read = 0;
    key.QueryValue(L"DWordValue", &read, sizeof read);
    SELF_CHECK(read == 5);
    key.DeleteValue(L"DWordValue");
    SELF_CHECK(key.GetValueType(L"DWordValue") == REG_NONE);
    key.Close();

    key.Open(HKEY_LOCAL_MACHINE, PObj::GetMachineRegistrySection(), 1, 0);
    colorText.SetDefault();
    key.DeleteSubKey(L"Test");
    key.Close();
}

void testLongAndMixedStrings()
{
    // A section may hold a value and a sub-section of the same name.
    PObj::CSetup<CUnicodeString> below(L"Test\\Key", L"Key", L"", PObj::ST_User, PObj::SRV_Default);
    PObj::CSetup<CUnicodeString> beside(L"Test", L"Key", L"", PObj::ST_User, PObj::SRV_Default);
    below.Set(CUnicodeString());
    beside.Set(L"ABC");

    const CUnicodeString as(L'a', 2000);
    longString.Set(as);
    SELF_CHECK(longString.Get() == as);
    longString.SetDefault();

    PObj::CSetup<CUnicodeString> unicode(L"Test", L"Unicode", L"", PObj::ST_User, PObj::SRV_Default);
    unicode.SetDefault();
    unicode.Set(MultiCodePagesConstant);
    SELF_CHECK(unicode.Get() == MultiCodePagesConstant);
}

void testFurtherKinds()
{
    PObj::CSetup<short> small(L"Test", L"Short", -1, PObj::ST_User, PObj::SRV_Default);
    shortCycle(small, static_cast<short>(120));
    PObj::CSetup<PObj::CRect> rect(L"Test", L"Rect", PObj::CRect(0, 0, 0, 0), PObj::ST_User, PObj::SRV_Default);
    shortCycle(rect, PObj::CRect(1, 2, 3, 4));
    PObj::CSetup<PObj::CSize> size(L"Test", L"Size", PObj::CSize(0, 0), PObj::ST_User, PObj::SRV_Default);
    shortCycle(size, PObj::CSize(1, 2));
    PObj::CSetup<PObj::CPoint> point(L"Test", L"Point", PObj::CPoint(0, 0), PObj::ST_User, PObj::SRV_Default);
    shortCycle(point, PObj::CPoint(1, 2));
}

void testArrays()
{
    PObj::CSetupArray<PObj::CArray<CUnicodeString>> strings(L"Test", L"ArrayString", PObj::ST_User,
                                                            PObj::SRV_Default);
    PObj::CArray<CUnicodeString> texts;
    texts.Add(CUnicodeString());
    strings.Get(texts);
    SELF_CHECK(texts.Size() == 0);
    const wchar_t* const elements[] = {L"abcd\\", L"a,b,c", L"d,", L""};
    for (const wchar_t* element : elements)
        texts.Add(CUnicodeString(element));
    strings.Set(texts);
    texts.DeleteAll();
    strings.Get(texts);
    SELF_CHECK(texts.Size() == 4);
    for (int i = 0; i < 4 && i < texts.Size(); i++)
        SELF_CHECK(texts[i] == elements[i]);
    strings.SetDefault();
    strings.Get(texts);
    SELF_CHECK(texts.Size() == 0);

    PObj::CCacheSetupArray<PObj::CFastArray<int, 2>> numbers(L"Test", L"CacheArrayInt", PObj::ST_User,
                                                             PObj::SRV_Default);
    PObj::CFastArray<int, 2> values;
    values.Add(0);
    numbers.Get(values);
    SELF_CHECK(values.Size() == 0);
    values.Add(2);
    values.Add(3);
    numbers.Set(values);
    values.DeleteAll();
    numbers.Get(values);
    SELF_CHECK(values.Size() == 2 && values[0] == 2 && values[1] == 3);
    numbers.ResetCache();
    numbers.SetDefault();
}

void cleanUpUserKeys()
{
    PObj::CRegistryKey key;
    for (int view : {2, 1}) {
        key.Open(HKEY_CURRENT_USER, L"Software\\Zarvo\\Test", 1, view);
        key.Close();
        if (key.Open(HKEY_CURRENT_USER, L"Software\\Zarvo", 1, view) == ERROR_SUCCESS)
            key.DeleteSubKey(L"Test");
        key.Close();
    }
}

}  // namespace

void testSetup()
{
    SetProgressText(L"Testing Setup");
    testFirstGroup();
    testStrings();
    testAbsoluteSections();
    testRegistry();
    testLongAndMixedStrings();
    testFurtherKinds();
    testArrays();
    cleanUpUserKeys();
}
