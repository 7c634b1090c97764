// Languages: the built-in table, group languages, the user's languages, recognition languages and
// their frozen archive forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"

namespace LanguagesTesting {

using Bytes = std::vector<unsigned char>;

// A wide string as archived: its length as a small value, then UTF-16LE code units.
Bytes Str(const std::string& ascii)
{
    // The length takes one byte and counts characters, not bytes: "German" gives 6 followed by 12
    // bytes. This suits only short names.
    Bytes b{static_cast<unsigned char>(ascii.size())};
    for (char c : ascii) {
        b.push_back(static_cast<unsigned char>(c));
        // The zero is the high byte of the code unit, which is right for ASCII only.
        b.push_back(0);
    }
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    // Each part is a list of byte values, so {0x02, 0, 0, 0} stands for a 32-bit 2 with its lowest
    // byte first.
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<std::pair<std::wstring, uint16_t>> BasesOf(ILanguageDatabase* database, std::vector<std::wstring> names)
{
    PObj::CArray<PObj::CUnicodeString> array;
    for (const std::wstring& n : names)
        array.Add(n.c_str());
    PObj::CPtr<IRecognitionLanguage> built = database->BuildRecognitionLanguage(array, 0);
    std::vector<std::pair<std::wstring, uint16_t>> bases;
    for (int i = 0; i < built->GetBaseLanguagesCount(); i++) {
        CBaseLanguage base = built->GetBaseLanguage(i);
        // The name is copied into a standard string, which gtest can compare and which no longer
        // depends on the built language.
        bases.emplace_back(base.Name.Ptr(), base.LanguageId);
    }
    return bases;
}

TEST(Languages, BuildingARecognitionLanguageGivesTheBaseLanguagesWithTheirIds)
{
    // The database gets one user language, based on German, next to the built-in ones.
    PObj::CPtr<ILanguageDatabase> database =
        EngineTesting::CreateLanguageDatabase({{L"MyGerman", L"My German", {L"German"}}});
    using Bases = std::vector<std::pair<std::wstring, uint16_t>>;
    // Names are resolved down to base languages in the order given. A group splits into its
    // members, a base that comes up twice (English in the third row) is listed once, and a user
    // language is replaced by its base. An unknown name and an empty list both give no bases and
    // no error.
    struct {
        std::vector<std::wstring> names;
        Bases expected;
    } cases[] = {
        {{L"Japanese+English"}, {{L"Japanese", 0x0411}, {L"English", 0x0409}}},
        {{L"ChinesePRC+English"}, {{L"ChinesePRC", 0x0804}, {L"English", 0x0409}}},
        {{L"Korean+English", L"English"}, {{L"Korean", 0x0412}, {L"English", 0x0409}}},
        {{L"German", L"PortugueseBrazilian"}, {{L"German", 0x0407}, {L"PortugueseBrazilian", 0x0416}}},
        {{L"MyGerman"}, {{L"German", 0x0407}}},
        {{L"Klingon"}, {}},
        {{}, {}},
    };
    // The message shows the length of the first name, so a failure for "Klingon" prints 7.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, BasesOf(database, c.names)) << (c.names.empty() ? L"" : c.names[0]).size();
}

TEST(Languages, TheBuiltInTableHasTheDocumentSettingsNamesAndTheirKinds)
{
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    ILanguages* languages = database->Languages();
    // No user languages were passed in, so this counts the built-in ones alone and changes
    // whenever one is added or removed.
    EXPECT_EQ(194, languages->Count());
    // An id of 0 means that the id isn't compared. For the group row neither id nor morphology is
    // read, since only simple languages have them.
    struct {
        const wchar_t* name;
        int type, category;
        bool simple;
        uint16_t id;
        int morphology;
    } cases[] = {
        {L"English", 1, 1, true, 0x0409, 1},         {L"Abkhaz", 1, 2, true, 0, 0},
        {L"Esperanto", 2, 3, true, 0, 0},            {L"OldEnglish", 4, 2, true, 0, 0},
        {L"Korean+English", 3, 1, false, 0, 0},      {L"SerbianLatin", 1, 2, true, 0x081A, 0},
    };
    for (const auto& c : cases) {
        int index = languages->Find(c.name);
        // The index is used in the next line, so a missing name has to end the test here.
        ASSERT_GE(index, 0) << c.name;
        PObj::CPtr<IStdLanguage> language = languages->Item(index);
        EXPECT_EQ(c.type, language->GetLanguageType()) << c.name;
        EXPECT_EQ(c.category, language->GetCategory()) << c.name;
        EXPECT_TRUE(language->IsPredefined());
        EXPECT_EQ(database.Ptr(), language->LanguageDatabase());
        auto* simple = dynamic_cast<IStdSimpleLanguage*>(language.Ptr());
        EXPECT_EQ(c.simple, simple != nullptr) << c.name;
        // Each language is either simple or a group: the two casts must give opposite answers.
        EXPECT_EQ(!c.simple, dynamic_cast<IStdGroupLanguage*>(language.Ptr()) != nullptr) << c.name;
        if (simple) {
            if (c.id) {
                EXPECT_EQ(c.id, simple->GetLanguageId()) << c.name;
            }
            EXPECT_EQ(c.morphology, simple->GetMorphologyKind()) << c.name;
        }
    }
    // The search is case-sensitive, and -1 means not found.
    EXPECT_EQ(-1, languages->Find(L"english"));
    auto* group = PObj::CheckCast<IStdGroupLanguage>(languages->Item(languages->Find(L"Japanese+English")).Ptr());
    ASSERT_EQ(2, group->GetMembersCount());
    EXPECT_EQ(PObj::CUnicodeString(L"English"), group->GetMemberName(1));

    PObj::CArray<PObj::CUnicodeString> parsed;
    // Blanks around a name are dropped and the empty part between the two semicolons is skipped,
    // which leaves three names.
    database->ParseBlockLanguageText(L"German; English;;Russian", parsed);
    ASSERT_EQ(3, parsed.Size());
    EXPECT_EQ(PObj::CUnicodeString(L"English"), parsed[1]);
}

TEST(Languages, ALanguageTurnsInvalidWhenANameLeavesTheDatabase)
{
    PObj::CPtr<ILanguageDatabase> database =
        EngineTesting::CreateLanguageDatabase({{L"MyGerman", L"My German", {L"German"}}});
    // The language is made from names alone and isn't tied to a database. IsValid() looks the
    // names up in the database it is given, so the same object can change from valid to invalid.
    PObj::CPtr<IBatchRecognitionLanguage> language = EngineTesting::MakeRecognitionLanguage({L"MyGerman", L"English"});
    EXPECT_TRUE(language->IsValid(database));
    EXPECT_TRUE(database->RemoveUserLanguage(L"MyGerman"));
    // English is still known, but a single missing name is enough to make the language invalid.
    EXPECT_FALSE(language->IsValid(database));
    EXPECT_FALSE(database->RemoveUserLanguage(L"English"));  // built in
    EXPECT_FALSE(EngineTesting::MakeRecognitionLanguage({L"Klingon"})->IsValid(database));
    // A language without any names is invalid too, as is any check against no database at all.
    EXPECT_FALSE(EngineTesting::MakeRecognitionLanguage({})->IsValid(database));
    EXPECT_FALSE(language->IsValid(nullptr));
}

TEST(Languages, TheArchiveFormsAreFrozenAndReadBackEqual)
{
    PObj::CPtr<IBatchRecognitionLanguage> language =
        EngineTesting::MakeRecognitionLanguage({L"German", L"English"}, IBatchRecognitionLanguage::A_Combined);
    // The bytes are written out by hand, so a change made to both saving and loading, which a
    // round trip would miss, still fails here. The 2 is the number of names that follow.
    Bytes languageBytes = Join({{0x00}, {0x01, 0, 0, 0}, {0x02, 0, 0, 0}, Str("German"), Str("English")});
    EXPECT_EQ(languageBytes, EngineTesting::ArchivedBytes(language));
    // The target starts with another language, so equality afterwards shows that loading replaced
    // its content and didn't add to it.
    PObj::CPtr<IBatchRecognitionLanguage> readLanguage = EngineTesting::MakeRecognitionLanguage({L"French"});
    EngineTesting::LoadFromBytes(readLanguage, languageBytes);
    EXPECT_TRUE(readLanguage->IsEqual(language));
    EXPECT_TRUE(PObj::IsEqualBySerialization(readLanguage, language));

    PObj::CPtr<ILanguageDatabase> database =
        EngineTesting::CreateLanguageDatabase({{L"MyGerman", L"My German", {L"German"}}});
    // Only user languages are archived: a count, then for each its name, its external name, the
    // number of bases and their names. The built-in table isn't part of the form.
    Bytes databaseBytes =
        Join({{0x01}, {0x01, 0, 0, 0}, Str("MyGerman"), Str("My German"), {0x01, 0, 0, 0}, Str("German")});
    EXPECT_EQ(databaseBytes, EngineTesting::ArchivedBytes(database));
    // This database starts without user languages, so finding MyGerman in it proves that it came
    // from the bytes.
    PObj::CPtr<ILanguageDatabase> readDatabase = EngineTesting::CreateLanguageDatabase();
    EngineTesting::LoadFromBytes(readDatabase, databaseBytes);
    int index = readDatabase->Languages()->Find(L"MyGerman");
    ASSERT_GE(index, 0);
    EXPECT_EQ(0, readDatabase->Languages()->Item(index)->GetLanguageType());
    EXPECT_EQ(PObj::CUnicodeString(L"My German"), readDatabase->Languages()->Item(index)->GetExternalName());
    EXPECT_TRUE(PObj::IsEqualBySerialization(readDatabase, database));
}

TEST(Languages, ADamagedArchiveNamesItselfAndLeavesTheObjectAsItWas)
{
    PObj::CPtr<IBatchRecognitionLanguage> language = EngineTesting::MakeRecognitionLanguage({L"French"}, 0);
    PObj::CPtr<ILanguageDatabase> database =
        EngineTesting::CreateLanguageDatabase({{L"Mine", L"Mine", {L"French"}}});
    // The saved bytes serve as a snapshot, to be compared after each failed load.
    Bytes databaseBefore = EngineTesting::ArchivedBytes(database);
    struct {
        const char* what;
        PObj::IObject* object;
        Bytes bytes;
    } cases[] = {
        {"language ends in a name", language, Join({{0x00}, {0, 0, 0, 0}, {0x02, 0, 0, 0}, Str("German"), {0x07, 'E', 0}})},
        {"language count beyond the data", language, Join({{0x00}, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0x7F}})},
        {"language count negative", language, Join({{0x00}, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}})},
        {"database count beyond the data", database, Join({{0x01}, {0x00, 0x00, 0x10, 0x00}, Str("A")})},
        {"base count beyond the data", database,
         Join({{0x01}, {0x01, 0, 0, 0}, Str("X"), Str("X"), {0xFF, 0xFF, 0, 0}})},
        {"a user language named like a built-in one", database,
         Join({{0x01}, {0x01, 0, 0, 0}, Str("English"), Str("E"), {0, 0, 0, 0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring param;
        // The name handed to the loader has to come back as the error's parameter, so that a user
        // can be told which archive is damaged.
        EXPECT_EQ(L"ERR_BAD_ARCHIVE",
                  PObjTesting::CheckErrorOf([&] { EngineTesting::LoadFromBytes(c.object, c.bytes, L"shared.db"); },
                                            &param));
        EXPECT_EQ(L"shared.db", param);
        // Both objects are checked after each row, whichever was loaded. A failed load must leave
        // nothing half read, and the next row relies on that, as the objects are shared by all
        // rows.
        EXPECT_EQ(std::vector<std::wstring>{L"French"}, EngineTesting::NamesOf(language));
        EXPECT_EQ(databaseBefore, EngineTesting::ArchivedBytes(database));
    }
}

TEST(Languages, TheDefaultLanguageAndListsComeFromTheBatchSupport)
{
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    PObj::CPtr<IBatchRecognitionLanguage> byDefault = support->GetDefaultRecognitionLanguage(1, database);
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(std::vector<std::wstring>{L"English"}, EngineTesting::NamesOf(byDefault));
    // A default is available even without a database.
    EXPECT_TRUE(support->GetDefaultRecognitionLanguage(1, nullptr));

    PObj::CArray<PObj::CUnicodeString> single, combined;
    support->GetDefaultLanguageLists(database, single, combined);
    EXPECT_GT(single.Size(), 0);
    EXPECT_GT(combined.Size(), 1);
    // Each single language offered must exist in the database, or choosing it would give an
    // invalid recognition language.
    for (int i = 0; i < single.Size(); i++)
        EXPECT_GE(database->Languages()->Find(single[i]), 0);
}

}  // namespace LanguagesTesting
