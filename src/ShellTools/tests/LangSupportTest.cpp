// Language support on the engine's language database: scoring of simple languages, simple
// languages of lists, base languages, names without regard to case and the offered identifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "LangText/LangText.h"
#include "PObjTesting.h"
#include "ShellTools/LangSupport.h"

namespace LangSupportTests {

// A list of names made from a list of texts.
struct NamesOf {
    explicit NamesOf(const std::vector<std::wstring>& list)
    {
        for (const std::wstring& name : list)
            names.Add(PObj::CUnicodeString(name.c_str()));
    }
    LangSupport::CNames names;
};

std::vector<std::wstring> listOf(const LangSupport::CNames& names)
{
    std::vector<std::wstring> list;
    for (int i = 0; i < names.Size(); i++)
        list.push_back(names[i].Ptr());
    return list;
}

class LangSupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = EngineTesting::CreateLanguageDatabase({{L"MyLang", L"My Language", {L"German"}}});
    }
    PObj::CPtr<ILanguageDatabase> database;
};

TEST_F(LangSupportTest, BestSimpleLanguageForAnIdentifier)
{
    struct Case {
        uint16_t id;
        std::vector<std::wstring> recognition;
        const wchar_t* expected;
    } cases[] = {
        {0x0409, {}, L"English"},
        {0x0809, {}, L"English"},                        // the primary language only
        {0x0407, {}, L"German"},                         // equal scores: the earlier language
        {0x0407, {L"GermanNewSpelling"}, L"GermanNewSpelling"},
        {0x0407, {L"MyLang"}, L"MyLang"},                // the user's language, recognised with
        {0x1007, {}, L"GermanLuxembourg"},
        {0x0807, {}, L"German"},
        {0x0419, {L"RussianOldSpelling"}, L"RussianOldSpelling"},
        {0x0499, {L"English"}, L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, LangSupport::GetLanguageNameUsingRecognitionLanguages(c.id, database.Ptr(),
                                                                                      NamesOf(c.recognition).names)
                                     .Ptr())
            << std::hex << c.id;
}

TEST_F(LangSupportTest, NamesWithoutRegardToCase)
{
    struct Case {
        std::vector<std::wstring> asked;
        std::vector<std::wstring> found;
        std::vector<std::wstring> notFound;
    } cases[] = {
        {{L"english", L"Klingon"}, {L"English"}, {L"Klingon"}},
        {{L"GERMAN", L"english", L"english"}, {L"English", L"German"}, {}},
        {{L"zulu", L"Quenya", L"mylang", L"Sindarin"}, {L"MyLang", L"Zulu"}, {L"Quenya", L"Sindarin"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        NamesOf foundList({L"kept"});
        NamesOf notFoundList({L"kept"});
        LangSupport::CNames& found = foundList.names;
        LangSupport::CNames& notFound = notFoundList.names;
        LangSupport::FindInternalNamesNoCase(database.Ptr(), NamesOf(c.asked).names, found, notFound);
        std::vector<std::wstring> expectedFound = {L"kept"};
        expectedFound.insert(expectedFound.end(), c.found.begin(), c.found.end());
        std::vector<std::wstring> expectedNotFound = {L"kept"};
        expectedNotFound.insert(expectedNotFound.end(), c.notFound.begin(), c.notFound.end());
        EXPECT_EQ(expectedFound, listOf(found));
        EXPECT_EQ(expectedNotFound, listOf(notFound));
    }
}

TEST_F(LangSupportTest, SimpleLanguagesOfListsAndBaseLanguages)
{
    NamesOf simpleList({L"old"});
    LangSupport::CNames& simple = simpleList.names;
    LangSupport::ParseToSimpleLanguages(database.Ptr(), NamesOf({L"Japanese+English", L"English", L"Nope", L"German"}).names,
                                        simple);
    EXPECT_EQ((std::vector<std::wstring>{L"Japanese", L"English", L"German"}), listOf(simple));

    NamesOf targetList({L"A", L"B"});
    LangSupport::CNames& target = targetList.names;
    LangSupport::MergeLanguageArrays(target, NamesOf({L"B", L"C", L"C", L"a"}).names);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"a"}), listOf(target));

    LangSupport::CNames bases;
    LangSupport::GetAllBaseLanguageNames(L"MyLang", database.Ptr(), bases);
    EXPECT_EQ(std::vector<std::wstring>{L"German"}, listOf(bases));
    // The first simple language with that base language in collection order.
    EXPECT_STREQ(L"German", LangSupport::GetInternalLanguageNameByBaseName(database.Ptr(), L"German").Ptr());
    EXPECT_STREQ(L"", LangSupport::GetInternalLanguageNameByBaseName(database.Ptr(), L"Quenya").Ptr());
    PObj::CUnicodeString name = L"unchanged";
    uint16_t id = 7;
    EXPECT_FALSE(LangSupport::GetMostSuitableBaseLanguageName(L"Nope", database.Ptr(), name, id));
    EXPECT_STREQ(L"unchanged", name.Ptr());
    EXPECT_TRUE(LangSupport::GetMostSuitableBaseLanguageName(L"MyLang", database.Ptr(), name, id));
    EXPECT_STREQ(L"German", name.Ptr());
    EXPECT_EQ(0x0407, id);

    EXPECT_STREQ(L"My Language", LangSupport::GetExternalLanguageName(L"MyLang", database.Ptr()).Ptr());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { LangSupport::GetExternalLanguageName(L"Nope", database.Ptr()); }));
    EXPECT_TRUE(LangSupport::IsMorphologyLanguage(database.Ptr(), L"English"));
    EXPECT_FALSE(LangSupport::IsMorphologyLanguage(database.Ptr(), L"Abkhaz"));
    EXPECT_FALSE(LangSupport::IsMorphologyLanguage(database.Ptr(), L"Japanese+English"));

    LangSupport::CNames external;
    LangSupport::GetAllExternalLanguageNames(external, database.Ptr(), false);
    EXPECT_STREQ(L"My Language", external[external.Size() - 1].Ptr());  // the user's languages last
}

TEST_F(LangSupportTest, OfferedIdentifiersAndTheUsersLanguages)
{
    PObj::CArray<uint16_t> base;
    LangSupport::FillBaseLanguages(database.Ptr(), base);
    for (int i = 1; i < base.Size(); i++)
        EXPECT_LT(base[i - 1], base[i]);
    EXPECT_EQ(Languages::GetId("User"), base[base.Size() - 1]);

    struct Case {
        std::vector<EngineTesting::CUserLanguage> users;
        bool userOffered;
    } cases[] = {
        {{{L"MyLang", L"My Language", {L"German"}}}, false},
        {{{L"Free", L"Free Language", {}}}, true},  // a language of the user without base languages
    };
    for (const Case& c : cases) {
        PObj::CPtr<ILanguageDatabase> db = EngineTesting::CreateLanguageDatabase(c.users);
        PObj::CArray<LangSupport::CLanguageNameInfo> offered;
        LangSupport::BuildAvalableLanguagesSet(db.Ptr(), offered);
        bool english = false;
        bool user = false;
        for (int i = 0; i < offered.Size(); i++) {
            english |= offered[i].LanguageId == 0x0409 && offered[i].Name == L"English";
            user |= offered[i].LanguageId == 0x0400 && offered[i].Name == L"User";
            EXPECT_TRUE(Languages::IsValidId(offered[i].LanguageId));
        }
        EXPECT_TRUE(english);
        EXPECT_EQ(c.userOffered, user);
    }

    // Every simple language of the engine has a known identifier with an English name.
    ILanguages* languages = database->Languages();
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        const IStdSimpleLanguage* simple = dynamic_cast<const IStdSimpleLanguage*>(language.Ptr());
        if (simple) {
            EXPECT_FALSE(Languages::GetDisplayName(simple->GetLanguageId()).IsEmpty())
                << EngineTesting::Utf8Of(language->GetInternalName());
        }
    }
}

}  // namespace LangSupportTests
