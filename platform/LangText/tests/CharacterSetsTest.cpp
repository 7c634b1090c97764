// Character sets from names and the per-language sets from the locale data.
#include <gtest/gtest.h>

#include "LangText/LangText.h"
#include "PObj/PagedBitSet.h"

namespace {

TEST(CharacterSets, NamesOfTheTableNumbersAndSingleCharacters)
{
    struct {
        const wchar_t* names;
        const wchar_t* in;
        const wchar_t* out;
    } const cases[] = {
        {L"SPACE NewLine 0x9 0xFFFC", L" \u00A0\u2028\t\uFFFC", L"x0"},
        {L"CARRY", L"\u00AC", L"-"},
        {L"UNKNOWN", L"\uFFFD", L"?"},
        {L"- -- --1 ' /", L"-\u2013\u2014'/", L"\u00AC"},
        // Runs of blanks count as one; a lone double quote and one followed by 1 are two names.
        {L"(R)  \" \"1 TM", L"\u00AE\"\u201C\u201D\u2122", L"1R("},
        {L"<< >> Euro Pnd ar_, ar_etern", L"\u00AB\u00BB\u20AC\u00A3\u060C\uFD3E\uFD3F", L","},
        // Unknown names and numbers beyond the plane add nothing.
        {L"NoSuchName 0x110000 0xZZ", L"", L"N0"},
    };
    for (const auto& c : cases) {
        const PObj::CUnicodeSet set = Unicode::CreateSetFromNames(c.names);
        EXPECT_TRUE(set.Has(c.in)) << testing::PrintToString(std::wstring(c.names));
        for (const wchar_t* p = c.out; *p != 0; p++)
            EXPECT_FALSE(set.Has(*p)) << testing::PrintToString(std::wstring(c.names)) << " " << static_cast<int>(*p);
    }
    EXPECT_EQ(0, Unicode::CreateSetFromNames(L"").ElementsCount());
    EXPECT_EQ(0, Unicode::CreateSetFromNames(nullptr).ElementsCount());
}

TEST(CharacterSets, LanguageSetsFromLocaleData)
{
    const uint16_t english = 0x0409, german = 0x0407, russian = 0x0419, arabic = 0x0401, thai = 0x041E;
    EXPECT_TRUE(Languages::GetAlphabet(english).Has(L"abcxyzABCXYZ"));
    EXPECT_FALSE(Languages::GetAlphabet(english).HasOneOf(L"\u00DF\u0436 1."));
    EXPECT_TRUE(Languages::GetAlphabet(german).Has(L"\u00E4\u00F6\u00FC\u00DF\u00C4\u00D6\u00DC"));
    EXPECT_TRUE(Languages::GetAlphabet(russian).Has(L"\u0436\u0416\u0451"));
    EXPECT_FALSE(Languages::GetAlphabet(russian).Has(L'a'));
    EXPECT_TRUE(Languages::GetAlphabet(thai).Has(L'\u0E01'));
    // German opens quotes with the low mark and writes 1.234,5.
    EXPECT_TRUE(Languages::GetPrefixes(german).Has(L"\u201E(\"'"));
    EXPECT_TRUE(Languages::GetSuffixes(english).Has(L".,;:!?)\""));
    EXPECT_FALSE(Languages::GetSuffixes(english).HasOneOf(L"(#"));
    EXPECT_TRUE(Languages::GetNumberSeparators(german).Has(L".,"));
    EXPECT_TRUE(Languages::GetDigits(arabic).Has(L"0123456789\u0660\u0669"));
    EXPECT_TRUE(Languages::GetDigits(thai).Has(L"\u0E50\u0E59"));
    EXPECT_TRUE(Languages::GetNumberSuffixes(english).Has(L'%'));
    EXPECT_TRUE(Languages::GetInterwordPunctuators(english).Has(L'-'));
    EXPECT_TRUE(Languages::GetIgnorableSymbols(english).Has(L'\u00AD'));
    // The same set each time; an identifier without locale data has no letters but the common signs.
    EXPECT_EQ(&Languages::GetAlphabet(english), &Languages::GetAlphabet(english));
    EXPECT_TRUE(Languages::GetAlphabet(0x0600).IsEmpty());
    EXPECT_TRUE(Languages::GetDigits(0x0600).Has(L"0123456789"));
}

}  // namespace
