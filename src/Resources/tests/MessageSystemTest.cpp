// The message system: texts of message ids through the libraries of the interface language.
#include <gtest/gtest.h>

#include "PObj/Messages.h"
#include "PObj/Object.h"

namespace {

// The prefixes and modules are added once for the whole suite and stay in place for its tests;
// only the interface language is put back after each one.
class MessageSystem : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const PObj::CUnicodeString folder = PObj::FileSystem::GetCurrentModuleDir();
        PObj::AddResourcePrefix(folder, L"ResSample");
        PObj::AddResourcePrefix(folder, L"Shell");
        PObj::AddResourcePrefix(folder, L"PelmUI");
        // The languages offered follow the libraries present: TrainerText brings language 69.
        PObj::AddResourcePrefix(folder, L"TrainerText");
        ASSERT_TRUE(PObj::AddResourceModule(folder + L"libResSampleRes.so"));
    }
    // The language outlives a single test, so without this reset a test that ends in Ukrainian
    // would change the texts the next one sees.
    void TearDown() override { PObj::SetCurrentLanguageCode(0); }

    // The conversion to std::wstring copies the characters before the temporary message text is
    // destroyed.
    static std::wstring Text(const wchar_t* id) { return PObj::CMessage(id).Text().Ptr(); }
};

// A language number and its index are different things: they agree for 4, but 10 and 13 are
// unknown numbers, so 14 has index 10 and 69 has index 24.
TEST_F(MessageSystem, InterfaceLanguageTakesOnlyKnownNumbers)
{
    EXPECT_EQ(0, PObj::GetCurrentLanguageCode());
    EXPECT_EQ(0, PObj::FindLanguageIndex(0));
    EXPECT_EQ(4, PObj::FindLanguageIndex(4));
    EXPECT_EQ(10, PObj::FindLanguageIndex(14));
    EXPECT_EQ(24, PObj::FindLanguageIndex(69));
    for (int unknown : {-1, 10, 13, 70})
        EXPECT_EQ(-1, PObj::FindLanguageIndex(unknown)) << unknown;
    EXPECT_TRUE(PObj::SetCurrentLanguageCode(4));
    // A refused number returns false and leaves the earlier choice of 4 in force.
    EXPECT_FALSE(PObj::SetCurrentLanguageCode(10));
    EXPECT_EQ(4, PObj::GetCurrentLanguageCode());
}

TEST_F(MessageSystem, TextsComeFromTheLibrariesOfTheInterfaceLanguage)
{
    // Each row sets its own language, so rows can be added or reordered freely. A name found
    // nowhere comes back as its own text, which is how the rows for missing messages recognize it.
    struct Case {
        int language;
        const wchar_t* id;
        const wchar_t* text;
    } cases[] = {
        {0, L"MSG_SAMPLE", L"Sample"},
        {4, L"MSG_SAMPLE", L"\u0417\u0440\u0430\u0437\u043e\u043a"},
        {1, L"MSG_SAMPLE", L"Sample"},                     // the language's own library, English texts
        {2, L"MSG_SAMPLE", L"Sample"},                     // no library for the language: English
        {4, L"MSG_SAMPLE_UNTRANSLATED", L"Not translated"},
        {4, L"MSG_SAMPLE_EXTRA", L"\u041b\u0438\u0448\u0435 \u0443\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u043e\u044e"},
        {0, L"MSG_SAMPLE_EXTRA", L"MSG_SAMPLE_EXTRA"},     // in no library of English: the id
        {0, L"MSG_SAMPLE_NEUTRAL", L"%0..."},              // the neutral module serves every language
        {4, L"MSG_SAMPLE_NEUTRAL", L"%0..."},
        {4, L"MSG_MESSAGEBOX_NOALL", L"No to A&ll"},       // a shipped component
        {0, L"CURRENT_LANGUAGE_NAME", L"English (English)"},
        {0, L"MSG_NOT_A_MESSAGE", L"MSG_NOT_A_MESSAGE"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PObj::SetCurrentLanguageCode(c.language));
        EXPECT_EQ(std::wstring(c.text), Text(c.id)) << c.language << " " << PObj::CUnicodeString(c.id).CreateString().Ptr();
    }
}

// One message object is formatted under two languages, which shows that the text is looked up in
// Format and not when the message is constructed. The Ukrainian text names the parameters in
// reverse, so %5 comes first and yields "f".
TEST_F(MessageSystem, ParametersFillTheTextOfTheInterfaceLanguage)
{
    const PObj::CUnicodeString params[] = {L"a", L"b", L"c", L"d", L"e", L"f"};
    const PObj::CMessage message(L"ERR_SAMPLE_PARAMS");
    EXPECT_EQ(PObj::CUnicodeString(L"a of b failed: c, d, e, f."), message.Format(params, 6));
    PObj::SetCurrentLanguageCode(4);
    EXPECT_EQ(PObj::CUnicodeString(L"f/e/d/c/b/a"), message.Format(params, 6));
}

TEST_F(MessageSystem, LibrariesComeBeforeTheCoresOwnTexts)
{
    // This name is also in the sample library, and the library's text wins. The next name is in no
    // library, so its registered text is used.
    PObj::RegisterMessageText(L"MSG_SAMPLE", L"Registered");
    PObj::RegisterMessageText(L"MSG_SAMPLE_ONLY_REGISTERED", L"Registered");
    EXPECT_EQ(L"Sample", Text(L"MSG_SAMPLE"));
    EXPECT_EQ(L"Registered", Text(L"MSG_SAMPLE_ONLY_REGISTERED"));

    // The core's own messages are carried by the component tables.
    PObj::CUnicodeString text;
    // This asks the resource libraries directly, so the success can't come from a registered text.
    EXPECT_TRUE(PObj::FindResourceMessageText(L"ERR_BAD_ARCHIVE", &text));
    const PObj::CUnicodeString file[] = {L"x.set"};
    EXPECT_EQ(PObj::CUnicodeString(L"x.set is corrupted."), PObj::ERR_BAD_ARCHIVE.Format(file, 1));
    EXPECT_EQ(PObj::CUnicodeString(L"Invalid version of x.set."), PObj::ERR_BAD_ARCHIVE_VERSION.Format(file, 1));
}

// A failed addition is answered with false. The last call repeats the one made in SetUpTestSuite
// and must still succeed.
TEST_F(MessageSystem, OnlyMessageLibrariesCanBeAdded)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetCurrentModuleDir();
    EXPECT_FALSE(PObj::AddResourceModule(folder + L"libResSampleMissing.so"));
    EXPECT_FALSE(PObj::AddResourceModule(folder + L"libCocoa.so"));
    EXPECT_TRUE(PObj::AddResourceModule(folder + L"libResSampleRes.so"));  // again: still fine
}

}  // namespace
