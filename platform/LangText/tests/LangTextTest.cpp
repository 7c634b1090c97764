// Unicode conversions and language identifiers.
#include <gtest/gtest.h>

#include "LangText/LangText.h"

namespace {

TEST(LangText, ConvertsBothWaysWithSurrogates)
{
    PObj::CString utf8;
    Unicode::Utf16ToUtf8(PObj::CUnicodeString(L"\u00fc\U0001D11E"), utf8);
    EXPECT_TRUE(utf8 == "\xC3\xBC\xF0\x9D\x84\x9E");
    PObj::CUnicodeString back;
    Unicode::Utf8ToUtf16(utf8, back);
    ASSERT_EQ(3, back.Length());
    EXPECT_EQ(0xD834, back[1]);
    EXPECT_EQ(0xDD1E, back[2]);
    Unicode::Utf8ToUtf16(PObj::CString("\xC3"), back);
    EXPECT_EQ(PObj::CUnicodeString(L"\xFFFD"), back);
}

TEST(LangText, LanguageIdentifiersOfTags)
{
    struct {
        const wchar_t* tag;
        uint16_t id;
    } cases[] = {
        {L"en", 0x0409}, {L"en-GB", 0x0809}, {L"de_DE", 0x0407}, {L"FR", 0x040C}, {L"zh-Hant", 0x0404},
        {L"pt-BR", 0x0416}, {L"ru", 0x0419}, {L"xx", 0}, {L"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, Languages::GetIdFromIso(c.tag, false)) << c.tag;
}

}  // namespace
