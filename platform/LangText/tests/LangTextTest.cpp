// Unicode conversions and language identifiers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "LangText/LangText.h"

namespace {

// Checks the UTF-8 and UTF-16 conversions, the identifiers of language tags, and the default
// languages taken from the locale variables. The last test changes the environment of the whole
// process and puts it back at its end.
TEST(LangText, ConvertsBothWaysWithSurrogates)
{
    PObj::CString utf8;
    Unicode::Utf16ToUtf8(PObj::CUnicodeString(L"\u00fc\U0001D11E"), utf8);
    EXPECT_TRUE(utf8 == "\xC3\xBC\xF0\x9D\x84\x9E");
    PObj::CUnicodeString back;
    Unicode::Utf8ToUtf16(utf8, back);
    ASSERT_EQ(3, back.Length());
    // U+1D11E less 0x10000 is 0xD11E. Its upper ten bits, 0x34, added to 0xD800 give 0xD834, and
    // its lower ten, 0x11E, added to 0xDC00 give 0xDD1E.
    EXPECT_EQ(0xD834, back[1]);
    EXPECT_EQ(0xDD1E, back[2]);
    // A lead byte without its continuation becomes the replacement character instead of vanishing
    // or failing.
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

TEST(LangText, DefaultLanguagesFromTheLocaleVariables)
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An empty optional means the variable was unset, which differs from set but empty; the
    // restoring loop needs to tell them apart.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; i++)
        if (const char* value = getenv(names[i]))
            saved[i] = value;
    struct {
        const char* all;
        const char* messages;
        const char* lang;
        uint16_t user;
        uint16_t system;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 0x0407, 0x0407},
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", 0x0C0C, 0x0407},
        {"ru_RU.UTF-8", "fr_FR", "en_GB.UTF-8", 0x0419, 0x0809},
        {"", "", "sr_RS@latin", 0x0C1A, 0x0C1A},
        {"C", "fr_FR", "POSIX", 0, 0},
        {nullptr, nullptr, "C.UTF-8", 0, 0},
        {nullptr, nullptr, nullptr, 0, 0},
        {nullptr, nullptr, "xx_YY", 0, 0},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; i++) {
            // A null in a case removes the variable, while "" sets it to an empty value; both must
            // let the next variable decide.
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(c.user, Languages::GetUserDefaultLanguage()) << (c.lang ? c.lang : "-");
        EXPECT_EQ(c.system, Languages::GetSystemDefaultLanguage()) << (c.lang ? c.lang : "-");
    }
    // The checks above are EXPECT, which don't leave the test on failure, so this restoring still
    // runs.
    for (int i = 0; i < 3; i++) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

}  // namespace
