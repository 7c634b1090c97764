// Recognition languages as identifier texts, and the recently used languages of batch options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "ShellTools/LanguageHolder.h"

namespace LanguageHolderTests {

// Takes recognition languages through identifier texts, holders with their own language object,
// and the recently used list that follows the options. The first two tests turn names and an
// attribute into an identifier and back, then compare holders by content and by pointer. The
// fixture's tests change the language in the options, let the attached list react, and read it
// back through StoreMRU, newest entry first. Initialize has to tie a list to the options before it
// can follow a selection.
TEST(LanguageHolderTest, IdentifierTexts)
{
    // The attribute is the last part, in decimal. A semicolon, percent sign or tab inside a name
    // becomes % and four hex digits, so "Semi;colon" gives Semi%003Bcolon and is not split when
    // read back. No names at all leaves just the number.
    struct Case {
        std::vector<std::wstring> names;
        uint32_t attribute;
        const wchar_t* identifier;
    } cases[] = {
        {{L"A", L"B"}, 0, L"A;B;0"},
        {{L"Semi;colon"}, 1, L"Semi%003Bcolon;1"},
        {{L"100%"}, 4294967295u, L"100%0025;4294967295"},
        {{L"Tab\there"}, 0, L"Tab%0009here;0"},
        {{}, 7, L"7"},
    };
    for (const Case& c : cases) {
        PObj::CPtr<IBatchRecognitionLanguage> language = EngineTesting::MakeRecognitionLanguage(c.names, c.attribute);
        EXPECT_STREQ(c.identifier, CLanguageHolder::createIDFromLanguage(language.Ptr()).Ptr());
        PObj::CPtr<IBatchRecognitionLanguage> back = CLanguageHolder::createLanguageFromID(c.identifier);
        EXPECT_EQ(c.names, EngineTesting::NamesOf(back.Ptr())) << EngineTesting::Utf8Of(c.identifier);
        EXPECT_EQ(c.attribute, back->GetAttribute());
    }

    // Doubled separators are skipped; a lone escape character stays.
    PObj::CPtr<IBatchRecognitionLanguage> doubled = CLanguageHolder::createLanguageFromID(L"A;;B;0");
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), EngineTesting::NamesOf(doubled.Ptr()));
    // An escape needs four digits after the percent sign: "5%" has none and "%00" has two, so both
    // are read as plain text.
    PObj::CPtr<IBatchRecognitionLanguage> lone = CLanguageHolder::createLanguageFromID(L"5%;%00;2");
    EXPECT_EQ((std::vector<std::wstring>{L"5%", L"%00"}), EngineTesting::NamesOf(lone.Ptr()));

    // The last part must be a whole unsigned number: a missing part, a word, a sign, a trailing
    // letter or a leading blank raises an error.
    for (const wchar_t* damaged : {L"", L";;", L"A;B", L"A;-1", L"A;1x", L"A; 1"})
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CLanguageHolder::createLanguageFromID(damaged); }))
            << EngineTesting::Utf8Of(damaged);
}

TEST(LanguageHolderTest, HoldersOwnTheirLanguages)
{
    PObj::CPtr<IBatchRecognitionLanguage> language = EngineTesting::MakeRecognitionLanguage({L"English", L"German"});
    CLanguageHolder holder(language.Ptr());
    // Different pointers show that the holder keeps an object of its own; the copy below does the
    // same, yet compares equal by content.
    EXPECT_NE(language.Ptr(), holder.Language());
    CLanguageHolder copy = holder;
    EXPECT_NE(holder.Language(), copy.Language());
    EXPECT_TRUE(copy == holder);
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    EXPECT_STREQ(L"English; German", holder.GetExternalName(database.Ptr()).Ptr());
    // One name unknown to the database empties the whole external name, not just its own part.
    CLanguageHolder missing(EngineTesting::MakeRecognitionLanguage({L"English", L"Quenya"}).Ptr());
    EXPECT_STREQ(L"", missing.GetExternalName(database.Ptr()).Ptr());
    EXPECT_TRUE(copy != missing);
}

class LanguagesMRUTest : public ::testing::Test {
protected:
    void SetUp() override { options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions"); }
    void select(const std::vector<std::wstring>& names, uint32_t attribute = 0)
    {
        options->OCROptions()->SetRecognitionLanguage(EngineTesting::MakeRecognitionLanguage(names, attribute).Ptr());
    }
    // Reads the list through its stored form, so the tests compare order and content as plain
    // strings.
    static std::vector<std::wstring> identifiersOf(const CBatchOptionsLanguagesMRU& mru)
    {
        PObj::CArray<PObj::CUnicodeString> stored;
        mru.StoreMRU(stored);
        std::vector<std::wstring> list;
        for (int i = 0; i < stored.Size(); i++)
            list.push_back(stored[i].Ptr());
        return list;
    }
    PObj::CPtr<IBatchOptions> options;
};

TEST_F(LanguagesMRUTest, FollowsTheOptionsAndLoadsWithinItsLimit)
{
    select({L"English"});
    CBatchOptionsLanguagesMRU mru(3);
    // Without options there is no selection to take over, so the call raises an error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { mru.UpdateSelectedLanguage(); }));
    mru.Initialize(options.Ptr());
    // Initialize takes over the current language at once, before any change of the options.
    EXPECT_EQ(std::vector<std::wstring>{L"English;0"}, identifiersOf(mru));
    EXPECT_STREQ(L"English", mru.GetSelectedExternalName().Ptr());

    select({L"German"});
    select({L"French", L"German"}, 1);
    // Selecting German again moves its entry to the front instead of adding a second one: German,
    // French;German, English.
    select({L"German"});
    EXPECT_EQ((std::vector<std::wstring>{L"German;0", L"French;German;1", L"English;0"}), identifiersOf(mru));
    EXPECT_STREQ(L"German;0", mru.GetSelectedIdentifier().Ptr());

    PObj::CArray<PObj::CUnicodeString> ten;
    for (int i = 0; i < 10; i++)
        ten.Add(PObj::CUnicodeString::Formatted(L"L%d;0", i));
    // Loading replaces the older entries but keeps the selected German in front. Of L0 to L9 the
    // first four follow it, five entries in all although the list was made with 3.
    mru.LoadMRU(ten);
    EXPECT_EQ((std::vector<std::wstring>{L"German;0", L"L0;0", L"L1;0", L"L2;0", L"L3;0"}), identifiersOf(mru));

    // A damaged identifier leaves the list as it was.
    PObj::CArray<PObj::CUnicodeString> damaged;
    // A good entry stands before the broken one, so a list filled while parsing would show English
    // here.
    damaged.Add(PObj::CUnicodeString(L"English;0"));
    damaged.Add(PObj::CUnicodeString(L"broken"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { mru.LoadMRU(damaged); }));
    EXPECT_EQ((std::vector<std::wstring>{L"German;0", L"L0;0", L"L1;0", L"L2;0", L"L3;0"}), identifiersOf(mru));

    // The queries skip what the database lacks.
    PObj::CArray<PObj::CUnicodeString> names;
    PObj::CArray<PObj::CUnicodeString> identifiers;
    mru.GetValidLanguagesMRUList(names, identifiers, false, 5);
    ASSERT_EQ(1, names.Size());
    EXPECT_STREQ(L"German", names[0].Ptr());
    // German is valid but has attribute 0; the default found in the next test has the lowest
    // attribute bit set.
    EXPECT_EQ(nullptr, mru.FindDefaultLanguage().Ptr());

    // Detached: changes of the options no longer reach the list.
    mru.Initialize(nullptr);
    select({L"Italian"});
    EXPECT_EQ(L"German;0", identifiersOf(mru)[0]);
}

TEST_F(LanguagesMRUTest, DefaultListsAndQueries)
{
    // Selected before Initialize, so CreateMRU is expected to keep this language ahead of the
    // default entries.
    select({L"Russian", L"English"}, 1);
    CBatchOptionsLanguagesMRU mru(10);
    mru.Initialize(options.Ptr());
    mru.CreateMRU();
    std::vector<std::wstring> created = identifiersOf(mru);
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(L"Russian;English;1", created[0]);

    PObj::CPtr<IBatchRecognitionLanguage> combined = mru.FindDefaultLanguage();
    ASSERT_NE(nullptr, combined.Ptr());
    EXPECT_EQ(1u, combined->GetAttribute() & 1);

    PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>> last;
    mru.GetLastLanguages(last);
    // The selected language comes first, followed by one whose lowest attribute bit is clear.
    ASSERT_EQ(2, last.Size());
    EXPECT_EQ((std::vector<std::wstring>{L"Russian", L"English"}), EngineTesting::NamesOf(last[0].Ptr()));
    EXPECT_EQ(0u, last[1]->GetAttribute() & 1);

    PObj::CPtr<IBatchRecognitionLanguage> found = mru.FindValidLanguageByExternalName(L"Russian; English");
    ASSERT_NE(nullptr, found.Ptr());
    // The search by external name is case-sensitive.
    EXPECT_EQ(nullptr, mru.FindValidLanguageByExternalName(L"russian; english").Ptr());

    // Only combined entries: the last languages are the selected one alone.
    std::vector<CLanguageHolder> onlyCombined;
    onlyCombined.emplace_back(EngineTesting::MakeRecognitionLanguage({L"Russian", L"English"}, 1).Ptr());
    // SetMRU replaces the created defaults, which leaves no entry with a clear lowest bit to
    // follow the selected one.
    mru.SetMRU(onlyCombined);
    PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>> alone;
    mru.GetLastLanguages(alone);
    EXPECT_EQ(1, alone.Size());
}

}  // namespace LanguageHolderTests
