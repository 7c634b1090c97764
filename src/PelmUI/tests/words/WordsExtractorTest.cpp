// Word extraction: tokens, words of the languages, attached punctuation and other pieces; words of
// scripts written without blanks split at the script's word stops; the language tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PelmUI/Editor/Tools/LanguageToLetterSetMap.h"
#include "PelmUI/SpellAndFind/WordsExtractor.h"
#include "WordsTesting.h"

namespace WordsTesting {

// The database is created on the first call and shared by later calls. The cast yields null for a
// language that is not an IStdSimpleLanguage, and that null is passed on to the caller unchecked.
PObj::CPtr<const IStdSimpleLanguage> EngineLanguage(const wchar_t* internalName)
{
    static PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    ILanguages* languages = database->Languages();
    PObj::CPtr<IStdLanguage> language = languages->Item(languages->Find(internalName));
    return PObj::CPtr<const IStdSimpleLanguage>(dynamic_cast<const IStdSimpleLanguage*>(language.Ptr()));
}

}  // namespace WordsTesting

namespace {

using WordsTesting::CTestLanguage;
using TWordType = CWordsExtractor::TWordType;
using CLanguages = PObj::CArray<PObj::CPtr<const IStdSimpleLanguage>>;

// Short names for the three types keep the rows of the case table readable.
const TWordType W = CWordsExtractor::WT_Word, P = CWordsExtractor::WT_Punctuation, O = CWordsExtractor::WT_Other;

// One expected or found piece: its text, its position in the whole input and its type. Equality
// needs all three, so a right text at a wrong position still fails.
struct CPiece {
    std::wstring text;
    int start;
    TWordType type;
    bool operator==(const CPiece& other) const { return text == other.text && start == other.start && type == other.type; }
};

// Google Test finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of CPiece. Characters from 128 up print as '?', so for the Thai pieces the start and type tell
// more than the text.
std::ostream& operator<<(std::ostream& out, const CPiece& piece)
{
    std::string narrow;
    for (wchar_t c : piece.text)
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return out << "{\"" << narrow << "\", " << piece.start << ", " << piece.type << "}";
}

// Runs one FindWords call and cuts the reported ranges out of the text. The cut is made in the
// whole text, so starts count from its beginning and not from the search position: "one two"
// searched from 3 gives "two" at 4. One call covers one token, which may give several pieces:
// "(word), x" gives "(", "word" and "),", but not "x".
std::vector<CPiece> Pieces(CWordsExtractor& extractor, const std::wstring& text, int from)
{
    PObj::CArray<CWordsExtractor::CWord> words;
    extractor.FindWords(PObj::CUnicodeString(text.c_str(), static_cast<int>(text.size())), from, words);
    std::vector<CPiece> result;
    // substr throws std::out_of_range for a start past the end of the text, so such a result fails
    // the test instead of giving an empty piece.
    for (int i = 0; i < words.Size(); i++)
        result.push_back({text.substr(static_cast<size_t>(words[i].Start), static_cast<size_t>(words[i].Length)),
                          words[i].Start, words[i].Type});
    return result;
}

// A language of the tests that marks '#' as its punctuation; its identifier has no locale data.
PObj::CPtr<const IStdSimpleLanguage> HashLanguage()
{
    // CTestLanguage copies the letters into its own std::wstring, so the temporary from Latin()
    // need only last until the constructor returns.
    return PObj::CPtr<const IStdSimpleLanguage>(new CTestLanguage(0x0600, WordsTesting::Latin().c_str(), L"#"));
}

TEST(WordsExtractor, TokensAndPiecesOfTheLanguages)
{
    const auto english = WordsTesting::EngineLanguage(L"English");
    // Has the same letters as HashLanguage but no punctuation, and type code 2 instead of the
    // default 0. The row with "12345" expects O for it, where English gives W.
    const auto withoutDigits =
        PObj::CPtr<const IStdSimpleLanguage>(new CTestLanguage(0x0601, WordsTesting::Latin().c_str(), L"", 2));
    // Tests both sides of the 80-character limit: a search from 0 gives 80 letters, a search from
    // 80 the remaining 20.
    const std::wstring hundred(100, L'a');
    // Each row describes one search. The rows with "word#" belong together: with English alone '#'
    // comes out as O, with HashLanguage added it comes out as P.
    struct CCase {
        const char* name;
        std::vector<PObj::CPtr<const IStdSimpleLanguage>> languages;
        std::wstring text;
        int from;
        // In the last row the text literal is split after \x01 because 'b' is a hexadecimal digit:
        // unsplit, \x01b would be read as one character.
        std::vector<CPiece> pieces;
    } const cases[] = {
        {"blanks, tabs, objects and line breaks before a token", {english}, L" \t\uFFFC\u2028word rest", 0, {{L"word", 4, W}}},
        {"the next token from a position", {english}, L"one two", 3, {{L"two", 4, W}}},
        {"hyphenated at the line end: one token", {english}, L"exam-\u2028ple next", 0, {{L"exam-\u2028ple", 0, W}}},
        {"a line break without hyphen ends the token", {english}, L"exam\u2028ple", 0, {{L"exam", 0, W}}},
        {"a line break after a leading hyphen ends it too", {english}, L"-\u2028ple", 0, {{L"-", 0, P}}},
        {"100 letters: the first 80", {english}, hundred, 0, {{hundred.substr(0, 80), 0, W}}},
        {"100 letters: the next token starts at the 81st", {english}, hundred, 80, {{hundred.substr(80), 80, W}}},
        {"punctuation alone: one not-form", {english}, L"?!", 0, {{L"?!", 0, P}}},
        {"a letter before a sign of no language", {english}, L"a#", 0, {{L"a", 0, W}, {L"#", 1, O}}},
        {"two letters before it", {english}, L"ab#", 0, {{L"ab", 0, W}, {L"#", 2, O}}},
        {"a word in parentheses before a comma", {english}, L"(word), x", 0, {{L"(", 0, P}, {L"word", 1, W}, {L"),", 5, P}}},
        {"an inner apostrophe stays in the word", {english}, L"don't.", 0, {{L"don't", 0, W}, {L".", 5, P}}},
        {"no languages: runs of non-punctuators are words", {}, L"abc, def", 0, {{L"abc", 0, W}, {L",", 3, O}}},
        {"no languages: punctuation alone", {}, L"#", 0, {{L"#", 0, O}}},
        {"one language: the sign is not its punctuation", {english}, L"word#", 0, {{L"word", 0, W}, {L"#", 4, O}}},
        {"two languages find the word: no previous language for the sign", {english, HashLanguage()}, L"word#", 0,
         {{L"word", 0, W}, {L"#", 4, P}}},
        {"digits are words of a language with digits", {english}, L"12345", 0, {{L"12345", 0, W}}},
        {"digits are no word of a language of type 2", {withoutDigits}, L"12345", 0, {{L"12345", 0, O}}},
        {"only blanks: no token", {english}, L"   ", 0, {}},
        {"unpaired surrogates and controls", {english}, L"a\xD800\x01" L"b", 0, {{L"a\xD800\x01" L"b", 0, W}}},
    };
    // Every row gets its own extractor, so nothing an earlier search left behind can change a
    // later row.
    for (const CCase& c : cases) {
        CLanguages languages;
        for (const auto& language : c.languages)
            languages.Add(language);
        CWordsExtractor extractor(languages);
        EXPECT_EQ(c.pieces, Pieces(extractor, c.text, c.from)) << c.name;
    }
}

TEST(WordsExtractor, ThaiIsSplitAtTheScriptsWordStops)
{
    // Thai, written without blanks: "good day" and "teacher" read as one run of letters.
    CLanguages languages;
    // The letters include the vowel signs and tone marks as well as the consonants, so the whole
    // phrase counts as letters and no split can come from a character outside the alphabet.
    languages.Add(PObj::CPtr<const IStdSimpleLanguage>(new CTestLanguage(
        0x041E, std::wstring(L"\u0E01\u0E02\u0E03\u0E04\u0E05\u0E06\u0E07\u0E08\u0E09\u0E0A\u0E0B\u0E0C\u0E0D\u0E0E\u0E0F"
                             L"\u0E10\u0E11\u0E12\u0E13\u0E14\u0E15\u0E16\u0E17\u0E18\u0E19\u0E1A\u0E1B\u0E1C\u0E1D\u0E1E"
                             L"\u0E1F\u0E20\u0E21\u0E22\u0E23\u0E24\u0E25\u0E26\u0E27\u0E28\u0E29\u0E2A\u0E2B\u0E2C\u0E2D"
                             L"\u0E2E\u0E2F\u0E30\u0E31\u0E32\u0E33\u0E34\u0E35\u0E36\u0E37\u0E38\u0E39\u0E3A\u0E40\u0E41"
                             L"\u0E42\u0E43\u0E44\u0E45\u0E46\u0E47\u0E48\u0E49\u0E4A\u0E4B\u0E4C\u0E4D\u0E4E")
                     .c_str())));
    CWordsExtractor extractor(languages);
    // Nine characters: the first six are one word, the last three the other, so the second piece
    // is expected at 6.
    const std::wstring phrase = L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E39";  // sawatdi khru
    const std::vector<CPiece> pieces = Pieces(extractor, phrase, 0);
    // Stops the test when the number of pieces is wrong, before pieces[1] could be read past the
    // end.
    ASSERT_EQ(2u, pieces.size());
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // argument at the commas inside the braces.
    EXPECT_EQ((CPiece{L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", 0, W}), pieces[0]);
    EXPECT_EQ((CPiece{L"\u0E04\u0E23\u0E39", 6, W}), pieces[1]);
    // The pieces cover the word and keep paragraph positions after a blank.
    const std::vector<CPiece> later = Pieces(extractor, L"  " + phrase, 0);
    ASSERT_EQ(2u, later.size());
    // Two blanks plus the six letters of the first word give 8.
    EXPECT_EQ(8, later[1].start);
}

TEST(WordsExtractor, LanguagesCheckedWithDictionariesAndTheirLetterSets)
{
    EXPECT_TRUE(CWordsExtractor::IsCheckedWithDictionary(0x0409));
    EXPECT_TRUE(CWordsExtractor::IsCheckedWithDictionary(0x041E));
    // A failure prints the identifier in decimal, so 0x0411 shows up as 1041.
    for (uint16_t id : {0x0411, 0x0412, 0x0804, 0x0404})
        EXPECT_TRUE(CWordsExtractor::IsCheckedWithLetterRecognitionVariants(id)) << id;
    // The reference is used after the expression that produced it has ended, so the set has to
    // live longer than that expression.
    const PObj::CUnicodeSet& german = LanguageToLetterSetMap().GetLetterSet(0x0407);
    EXPECT_TRUE(german.Has(L"a\u00DF\u00C4\u201E1%-"));
    EXPECT_FALSE(german.Has(L'\u0436'));
    // Compares addresses, not contents: a second lookup has to return the same set object, not an
    // equal copy.
    EXPECT_EQ(&german, &LanguageToLetterSetMap().GetLetterSet(0x0407));
}

}  // namespace
