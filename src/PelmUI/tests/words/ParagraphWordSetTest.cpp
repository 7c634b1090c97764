// Paragraph word sets: incremental upkeep over a text of the test's own, and the set of a rendered
// paragraph following the renderer's notifications while the user types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTesting.h"
#include "PelmUI/SpellAndFind/ParagraphWordSet.h"
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"

namespace {

using EditorTesting::RaisesInternalError;
using EditorTesting::Wide;

// A word set over a text held here; edits call the set as the renderer's notifications do.
class CTextWordSet : public CParagraphWordSet {
public:
    CTextWordSet(CBaseToInternalLanguageNameCache* cache, const ILanguageDatabase* database)
        : CParagraphWordSet(cache, database)
    {
    }
    PObj::CUnicodeString GetParagraphText() const override { return PObj::CUnicodeString(text.c_str()); }
    void GetBaseLanguageInPosition(int position, PObj::CUnicodeString& baseName, uint16_t& id) const override
    {
        asked.push_back(position);
        baseName = base.c_str();
        id = languageId;
    }
    void GetAllBaseLanguages(PObj::CArray<PObj::CUnicodeString>& names) const override
    {
        names.DeleteAll();
        names.Add(PObj::CUnicodeString(base.c_str()));
    }
    void Replace(int start, int oldCount, const std::wstring& with)
    {
        text.replace(static_cast<size_t>(start), static_cast<size_t>(oldCount), with);
        OnReplace(start, oldCount, static_cast<int>(with.size()));
    }
    std::vector<std::wstring> Words() const
    {
        std::vector<std::wstring> result;
        for (int i = 0; i < Count(); i++)
            result.push_back(Wide(GetWordText(i)));
        return result;
    }
    std::vector<int> Starts() const
    {
        std::vector<int> result;
        for (int i = 0; i < Count(); i++)
            result.push_back(GetWord(i).Start);
        return result;
    }
    void MarkAll(uint32_t flags)
    {
        for (int i = 0; i < Count(); i++)
            GetWord(i).Flags = flags;
    }
    std::vector<uint32_t> Flags() const
    {
        std::vector<uint32_t> result;
        for (int i = 0; i < Count(); i++)
            result.push_back(GetWord(i).Flags);
        return result;
    }

    std::wstring text;
    std::wstring base = L"English";
    uint16_t languageId = 0x0409;
    mutable std::vector<int> asked;
};

// A list of language names.
struct Languages : PObj::CArray<PObj::CUnicodeString> {
    Languages(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* name : names)
            Add(PObj::CUnicodeString(name));
    }
};

class WordSet : public ::testing::Test {
protected:
    void SetUp() override { cache.Create(database.Ptr()); }
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    CBaseToInternalLanguageNameCache cache;
    Languages english{L"English"};
};

TEST_F(WordSet, ANewOrInvalidatedSetExtractsTheWholeParagraphOnce)
{
    CTextWordSet set(&cache, database.Ptr());
    set.text = L"one, two\u00AC\u2028three";
    EXPECT_EQ(0, set.Count());
    EXPECT_TRUE(set.UpdateWords(english));
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"twothree"}), set.Words());
    EXPECT_EQ(L"English", Wide(set.GetWord(0).Language));
    EXPECT_EQ(0x0409, set.GetWord(0).LanguageId);
    EXPECT_FALSE(set.UpdateWords(english));
    set.InvalidateAllWords();
    EXPECT_EQ(0, set.Count());
    EXPECT_TRUE(set.UpdateWords(english));
    EXPECT_EQ(2, set.Count());
}

TEST_F(WordSet, TypingBetweenWordsFindsTwoWordsOnEachSideAnewAndShiftsTheLaterOnes)
{
    CTextWordSet set(&cache, database.Ptr());
    set.text = L"aa bb cc dd ee ff gg hh ii";
    set.UpdateWords(english);
    set.MarkAll(CParagraphWord::F_Checked | CParagraphWord::F_Wrong);
    set.asked.clear();
    set.Replace(9, 0, L"zz ");
    // At once: bb to ff are gone, the later words have moved by three.
    EXPECT_EQ((std::vector<std::wstring>{L"aa", L"gg", L"hh", L"ii"}), set.Words());
    EXPECT_EQ((std::vector<int>{0, 21, 24, 27}), set.Starts());
    EXPECT_TRUE(set.UpdateWords(english));
    EXPECT_EQ((std::vector<std::wstring>{L"aa", L"bb", L"cc", L"zz", L"dd", L"ee", L"ff", L"gg", L"hh", L"ii"}),
              set.Words());
    // The extraction stopped at gg, where it met the words the change left; gg was found anew too.
    EXPECT_EQ((std::vector<uint32_t>{3, 0, 0, 0, 0, 0, 0, 0, 3, 3}), set.Flags());
    EXPECT_EQ((std::vector<int>{3, 6, 9, 12, 15, 18, 21}), set.asked);
}

TEST_F(WordSet, ChangesAtTheEdgesAndInPlace)
{
    CTextWordSet set(&cache, database.Ptr());
    set.text = L"aa bb cc dd ee ff gg hh";
    set.UpdateWords(english);
    set.MarkAll(CParagraphWord::F_Checked);
    // Before every word: from position 0.
    set.Replace(0, 0, L"x");
    EXPECT_EQ((std::vector<int>{10, 13, 16, 19, 22}), set.Starts());
    set.UpdateWords(english);
    EXPECT_EQ((std::vector<std::wstring>{L"xaa", L"bb", L"cc", L"dd", L"ee", L"ff", L"gg", L"hh"}), set.Words());
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1}), set.Flags());
    // After the last word: the last three words go, nothing moves.
    set.MarkAll(CParagraphWord::F_Checked);
    set.Replace(24, 0, L" ii");
    EXPECT_EQ((std::vector<int>{0, 4, 7, 10, 13}), set.Starts());
    set.UpdateWords(english);
    EXPECT_EQ(9, set.Count());
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0}), set.Flags());
    // A character changed in place ("dd" to "dD").
    set.MarkAll(CParagraphWord::F_Checked);
    set.text[11] = L'D';
    set.OnChange(11, 1);
    set.UpdateWords(english);
    EXPECT_EQ((std::vector<std::wstring>{L"xaa", L"bb", L"cc", L"dD", L"ee", L"ff", L"gg", L"hh", L"ii"}), set.Words());
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 0, 0, 0, 0, 0, 1, 1}), set.Flags());
}

TEST_F(WordSet, TwoChangesBeforeOneUpdateAreExtractedFromTheHigherFirst)
{
    CTextWordSet set(&cache, database.Ptr());
    set.text = L"a1 b1 c1 d1 e1 f1 g1 h1 i1 j1";
    set.UpdateWords(english);
    set.Replace(24, 2, L"I2");
    set.Replace(3, 2, L"B2");
    set.asked.clear();
    EXPECT_TRUE(set.UpdateWords(english));
    EXPECT_EQ((std::vector<std::wstring>{L"a1", L"B2", L"c1", L"d1", L"e1", L"f1", L"g1", L"h1", L"I2", L"j1"}), set.Words());
    // From g1's start (two words before i1) to the end, then from a1's.
    ASSERT_GE(set.asked.size(), 5u);
    EXPECT_EQ((std::vector<int>{18, 21, 24, 27, 0}), std::vector<int>(set.asked.begin(), set.asked.begin() + 5));
}

TEST_F(WordSet, LeftWordsLanguagesAndBrokenInvariants)
{
    CTextWordSet set(&cache, database.Ptr());
    set.text = L"  one two";
    set.UpdateWords(english);
    struct {
        int position, index;
    } const left[] = {{0, -1}, {1, -1}, {2, 0}, {4, 0}, {5, 0}, {6, 1}, {100, 1}};
    for (const auto& c : left)
        EXPECT_EQ(c.index, set.GetLeftWordIndex(c.position)) << c.position;
    EXPECT_TRUE(RaisesInternalError([&] { set.GetWord(2); }));
    EXPECT_TRUE(RaisesInternalError([&] { set.GetWord(-1); }));

    // Characters without a language: the word's language is empty.
    set.languageId = CParagraphWord::NoLanguage;
    set.InvalidateAllWords();
    set.UpdateWords(english);
    EXPECT_EQ(L"", Wide(set.GetWord(0).Language));
    EXPECT_EQ(255, set.GetWord(0).LanguageId);
    // A name the database does not know is left out: each run of letters is a word.
    set.InvalidateAllWords();
    EXPECT_TRUE(set.UpdateWords(Languages({L"Quenya"})));
    EXPECT_EQ(2, set.Count());
    // A group language is no language to extract with; an unknown identifier is broken data.
    set.InvalidateAllWords();
    EXPECT_TRUE(RaisesInternalError([&] { set.UpdateWords(Languages({L"ChinesePRC+English"})); }));
    set.languageId = 0x7777;
    set.InvalidateAllWords();
    EXPECT_TRUE(RaisesInternalError([&] { set.UpdateWords(english); }));
    EXPECT_TRUE(RaisesInternalError([&] { CTextWordSet broken(nullptr, database.Ptr()); }));
    EXPECT_TRUE(RaisesInternalError([&] { CTextWordSet broken(&cache, nullptr); }));
}

TEST_F(WordSet, LongTextsWithoutBlanksAndDamagedCharacters)
{
    CTextWordSet set(&cache, database.Ptr());
    set.text = std::wstring(100000, L'x');
    EXPECT_TRUE(set.UpdateWords(english));
    EXPECT_EQ(1250, set.Count());
    set.text = L"\xDC00\x01\x1F\xD800 ab\x7F";
    set.InvalidateAllWords();
    EXPECT_TRUE(set.UpdateWords(english));
    EXPECT_EQ((std::vector<std::wstring>{L"ab\x7F"}), set.Words());
}

// --- on a rendered paragraph -------------------------------------------------------------------

class RenderedWordSet : public EditorTesting::EditorFixture {};

std::vector<std::wstring> WordsOf(const CParagraphWordSet& set)
{
    std::vector<std::wstring> result;
    for (int i = 0; i < set.Count(); i++)
        result.push_back(Wide(set.GetWordText(i)));
    return result;
}

TEST_F(RenderedWordSet, TypingBetweenWordsThroughTheEditor)
{
    Show({L"alpha beta gamma delta epsilon zeta eta theta iota"});
    CEditorParagraph* p = P(0);
    CParagraphWordSet& words = p->ParagraphWordSet();
    ASSERT_EQ(9, words.Count());
    for (int i = 0; i < words.Count(); i++)
        words.GetWord(i).Flags = CParagraphWord::F_Checked;
    // Between "gamma" and "delta".
    Place(p, 17);
    for (wchar_t c : std::wstring(L"new "))
        ASSERT_TRUE(Char(c));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"gamma", L"new", L"delta", L"epsilon", L"zeta", L"eta", L"theta",
                                         L"iota"}),
              WordsOf(words));
    std::vector<uint32_t> flags;
    for (int i = 0; i < words.Count(); i++)
        flags.push_back(words.GetWord(i).Flags);
    // Two words on each side of the typing were found anew, and "eta" where the extraction met the
    // words behind the change; "theta" and "iota" only moved.
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}), flags);
    EXPECT_EQ(50, words.GetWord(9).Start);
}

// A rendered paragraph's word set that notes where it asks for languages.
class CRecordingWordSet : public CRenderedParagraphWordSet {
public:
    using CRenderedParagraphWordSet::CRenderedParagraphWordSet;
    void GetBaseLanguageInPosition(int position, PObj::CUnicodeString& baseName, uint16_t& id) const override
    {
        asked.push_back(position);
        CRenderedParagraphWordSet::GetBaseLanguageInPosition(position, baseName, id);
    }
    mutable std::vector<int> asked;
};

TEST_F(RenderedWordSet, TwoEditsBeforeOneUpdateAreExtractedFromTheHigherPlaceFirst)
{
    Show({L"a1 b1 c1 d1 e1 f1 g1 h1 i1 j1"});
    CRecordingWordSet set(system->LanguageNameCache(), system->LanguageDatabase());
    set.SetParagraph(P(0)->RenderedText(), P(0)->Paragraph());
    PObj::CArray<PObj::CUnicodeString> none;
    ASSERT_TRUE(set.UpdateWords(none));
    set.asked.clear();
    // Into "i1", then into "b1", through the rendered paragraph; one update afterwards.
    P(0)->Paragraph()->InsertChars(24, L"x", nullptr);
    P(0)->Paragraph()->InsertChars(3, L"y", nullptr);
    system->RenderItemsNeedToRender();
    EXPECT_TRUE(set.UpdateWords(none));
    EXPECT_EQ((std::vector<std::wstring>{L"a1", L"yb1", L"c1", L"d1", L"e1", L"f1", L"g1", L"h1", L"xi1", L"j1"}), WordsOf(set));
    // From the place queued for "i1" (two words before it) first, then from the paragraph's start.
    ASSERT_GE(set.asked.size(), 5u);
    EXPECT_GE(set.asked[0], 18);
    EXPECT_EQ(0, set.asked[4]);
}

TEST_F(RenderedWordSet, BindingTextEndAndForeignNotifications)
{
    Show({L"one two", L"three"});
    CEditorParagraph* p = P(0);
    auto& set = dynamic_cast<CRenderedParagraphWordSet&>(p->ParagraphWordSet());
    // The paragraph's text ends with its line feed; the words' text does not.
    EXPECT_EQ(L'\n', p->Paragraph()->GetText()[p->Paragraph()->GetLength() - 1]);
    EXPECT_EQ(L"one two", Wide(set.GetParagraphText()));
    EXPECT_EQ(2, set.Count());
    // Binding the same paragraph again drops the words and queues the whole paragraph.
    set.SetParagraph(p->RenderedText(), p->Paragraph());
    EXPECT_EQ(0, set.Count());
    PObj::CArray<PObj::CUnicodeString> none;
    EXPECT_TRUE(set.UpdateWords(none));
    EXPECT_EQ(2, set.Count());
    EXPECT_TRUE(RaisesInternalError([&] { set.SetParagraph(p->RenderedText(), nullptr); }));
    EXPECT_TRUE(RaisesInternalError([&] { set.NotifyAfterRenderedParagraphTextChanged(P(1)->Paragraph()); }));
    EXPECT_TRUE(RaisesInternalError([&] { set.NotifyAfterRenderedParagraphRangeChange(nullptr, 0, 0, 1); }));
}

}  // namespace
