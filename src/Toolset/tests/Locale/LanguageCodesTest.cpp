// The interface language and the preferred languages, from the languages set in the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Cocoa/NSLocale.h"
#include "PObj/LanguageIds.h"
#include "Toolset/Locale/LanguageCodes.h"

namespace {

// The environment cases touch only these four variables. LocaleEnvironment sets or unsets all of
// them for the life of one table row, so the languages of the machine running the tests cannot
// leak into a result. While that guard lives, a test asks for the preferred languages, the
// interface code or the system identifiers; the conversion and identifier tables are tested
// without it.
const char* const localeVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for one case (unset when not given) and restores them afterwards.
class LocaleEnvironment {
public:
    // Walks localeVariables, not the given map, so a name outside that list would be ignored. Each
    // old value is saved before the variable is changed.
    explicit LocaleEnvironment(const std::map<std::string, std::string>& values)
    {
        for (const char* name : localeVariables) {
            const char* old = getenv(name);
            // The flag tells a variable set to an empty text (true, "") from one not set at all
            // (false, ""). The text is copied because a later setenv may invalidate the pointer
            // from getenv.
            saved[name] = old ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string());
            auto found = values.find(name);
            // A name given with an empty value is set to empty, not unset.
            if (found != values.end())
                setenv(name, found->second.c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // Runs at the end of each loop pass, so every row starts from the original environment.
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : saved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::pair<bool, std::string>> saved;
};

// Puts a comma before each element but the first: "fr-ca" and "de" give "fr-ca,de", and an empty
// array gives an empty text.
std::string Joined(const NSArray* array)
{
    std::string text;
    for (NSUInteger i = 0; i < array->count(); i++)
        text += (i ? "," : "") + dynamic_cast<NSString*>(array->objectAtIndex(i))->utf8();
    return text;
}

TEST(PreferredLanguagesTest, ComeFromTheEnvironment)
{
    // LANGUAGE entries come first, then one locale variable, with LC_ALL before LC_MESSAGES before
    // LANG. Codeset and modifier are dropped, and C and POSIX name no language. "fr_CA:de::en"
    // with LANG en_US.UTF-8 loses its empty entry and gains en-us at the end, while pt_BR named
    // twice is listed once.
    const struct {
        std::map<std::string, std::string> env;
        std::string languages;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de-de"},
        {{{"LANG", "C"}}, ""},
        {{}, ""},
        {{{"LANGUAGE", "fr_CA:de::en"}, {"LANG", "en_US.UTF-8"}}, "fr-ca,de,en,en-us"},
        {{{"LC_ALL", "sr_RS@latin"}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "de_DE"}}, "sr-rs"},
        {{{"LC_MESSAGES", "ru_RU.KOI8-R"}, {"LANG", "de_DE"}}, "ru-ru"},
        {{{"LANGUAGE", "pt_BR"}, {"LANG", "pt_BR.UTF-8"}}, "pt-br"},
        {{{"LANG", "POSIX"}, {"LANGUAGE", ""}}, ""},
    };
    for (const auto& c : cases) {
        LocaleEnvironment environment(c.env);
        EXPECT_EQ(c.languages, Joined(NSLocale::preferredLanguages())) << c.languages;
    }
}

// Only the first preferred language counts: "fr:de" gives 3, and pt_PT gives -1 instead of falling
// back to another language. A language without an interface is -1, while naming none at all is 0.
TEST(LangCodeTest, FirstPreferredLanguageGivesTheInterfaceLanguage)
{
    const struct {
        std::map<std::string, std::string> env;
        int code;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, 2},
        {{{"LANG", "de_AT.UTF-8"}}, 2},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}}, 3},
        {{{"LANGUAGE", "zh_Hans"}}, 64},  // through the conversion table: zh-cn
        {{{"LANGUAGE", "zh_Hant"}}, 65},  // zh-tw
        {{{"LANG", "pt.UTF-8"}}, 27},     // pt -> pt-br
        {{{"LANG", "pt_PT.UTF-8"}}, -1},  // no interface in European Portuguese
        {{{"LANG", "xx_YY"}}, -1},
        {{{"LANG", "C"}}, 0},  // nothing named: English
        {{}, 0},
    };
    for (const auto& c : cases) {
        LocaleEnvironment environment(c.env);
        EXPECT_EQ(c.code, GetLangCode()) << Joined(NSLocale::preferredLanguages());
    }
}

TEST(LangCodeTest, ConversionTableAndTags)
{
    const struct {
        const char* tag;
        const char* converted;
    } cases[] = {{"zh-hans", "zh-cn"}, {"zh-hant", "zh-tw"}, {"pt", "pt-br"}, {"de", "de"}, {"pt-pt", "pt-pt"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.converted, additionalConversion(NSStr(c.tag))->utf8());
    // Null passes through as null, and isoLangToCode below answers -1 for it, so the two calls can
    // be chained without a check between them.
    EXPECT_EQ(nullptr, additionalConversion(nullptr).get());

    EXPECT_EQ(-1, isoLangToCode(nullptr));
    EXPECT_EQ(-1, isoLangToCode(NSStr("")));
    EXPECT_EQ(1, isoLangToCode(NSStr("ru")));
    EXPECT_EQ(-1, isoLangToCode(NSStr("pt")));  // the table is not applied here
}

TEST(SystemLanguagesTest, AppendIdentifiersSkippingUnknownTags)
{
    LocaleEnvironment environment({{"LANGUAGE", "de_DE:xx:pt"}, {"LANG", "en_US.UTF-8"}});
    PObj::CArray<uint16_t> ids;
    // An entry present beforehand shows that the call appends and does not replace.
    ids.Add(0x0419);
    GetSystemLanguages(ids);
    // Four entries are the old one plus three of the four tags, as xx adds nothing. The assertion
    // stops the test before the indexes below could leave the array.
    ASSERT_EQ(4, ids.Size());
    EXPECT_EQ(0x0419, ids[0]);  // kept
    EXPECT_EQ(0x0407, ids[1]);
    EXPECT_EQ(0x0816, ids[2]);  // without the conversion table
    EXPECT_EQ(0x0409, ids[3]);
}

TEST(LanguageIdsTest, InterfaceCodesAndSystemIdentifiers)
{
    const struct {
        uint16_t languageId;
        int code;
    } toCode[] = {
        {1033, 0}, {2057, 0}, {3079, 2}, {1031, 2}, {1049, 1}, {1056, -1}, {0x0416, 27}, {0x0816, -1},
        {0x0804, 64}, {0x1004, 64}, {0x0404, 65}, {0x0C04, 65}, {0x041E, 69}, {0, -1},
    };
    for (const auto& c : toCode)
        EXPECT_EQ(c.code, PObj::GetInterfaceCodeFromSystemLanguageId(c.languageId)) << c.languageId;
    // The low ten bits of a system identifier hold the primary language, 9 for English and 7 for
    // German, so these checks leave the region open.
    EXPECT_EQ(9, PObj::GetSystemLanguageIdFromInterfaceCode(0) & 0x3FF);
    EXPECT_EQ(7, PObj::GetSystemLanguageIdFromInterfaceCode(2) & 0x3FF);
    // An unknown interface code gives 0, which the table above maps to -1 in the other direction.
    EXPECT_EQ(0, PObj::GetSystemLanguageIdFromInterfaceCode(99));
    // Every interface language maps back to itself.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 20, 22, 23, 24, 26, 27, 62, 63, 64, 65, 69})
        EXPECT_EQ(code, PObj::GetInterfaceCodeFromSystemLanguageId(PObj::GetSystemLanguageIdFromInterfaceCode(code)));
}

}  // namespace
