// Word extraction: tokens between hard separators, cut into words of the languages in play, the
// punctuation attached to them and other material.
#include "PelmUI/SpellAndFind/WordsExtractor.h"

#include "Engine/Batch.h"
#include "LangText/LangText.h"
#include "PelmUI/Editor/RendererSupport/Uniscribe.h"

namespace {

// The character classes of word extraction, built once when the library is loaded.
struct CExtractionSets {
    // New lines are skipped before a token but are absent from the separators below, because
    // inside a token a new line may follow a hyphen and then belongs to the word.
    PObj::CUnicodeSet HardWordPrefixes = Unicode::CreateSetFromNames(L"SPACE NewLine 0x9 0xFFFC");
    PObj::CUnicodeSet HardWordSeparators = Unicode::CreateSetFromNames(L"SPACE 0x9 0xFFFC");
    PObj::CUnicodeSet Punctuators = Unicode::CreateSetFromNames(
        L". , # ( ) [ ] ? ?1 !1 ! : ; ' '1 '2 << >> TM (R)  \" \"1 ! _ + < > = - -- --1 * / bl br $ & % (c) pm blt dg Pnd "
        L"Yen Euro Sheqel f1  ar_- ar_. ar_, ar_? ar_! ar_emph ar_etern");
    PObj::CUnicodeSet CarrySymbols = Unicode::CreateSetFromNames(L"CARRY");
    PObj::CUnicodeSet RomanCapitalDigits = Unicode::CreateSetFromNames(L"M D C L X V I");
    PObj::CUnicodeSet RomanSmallDigits = Unicode::CreateSetFromNames(L"m d c l x v i");
    PObj::CUnicodeSet UnknownSymbols = Unicode::CreateSetFromNames(L"UNKNOWN");
    PObj::CUnicodeSet SlashSymbols = Unicode::CreateSetFromNames(L"/");
    PObj::CUnicodeSet InnerWordDelimiters = Unicode::CreateSetFromNames(L"- -- ' /");
    PObj::CUnicodeSet NewLineSymbols = Unicode::CreateSetFromNames(L"NewLine");
    PObj::CUnicodeSet CarryAndHyphenSymbols = Unicode::CreateSetFromNames(L"- CARRY");
};

const CExtractionSets extractionSets;

// Turns the language's string of letters of one kind into a set. Characters outside 0 to 65535 are
// left out, since the set is indexed by 16-bit values.
PObj::CUnicodeSet letterSet(const IStdSimpleLanguage* language, int kind)
{
    const PObj::CUnicodeString letters = language->GetLetters(kind);
    PObj::CUnicodeSet set;
    for (int i = 0; i < letters.Length(); i++)
        if (letters[i] >= 0 && letters[i] < 65536)
            set.Set(static_cast<int>(letters[i]));
    return set;
}

// Whether the languages's words are told apart by the script's word stops rather than by blanks.
bool splitsByWordStops(IBatchSupport* support, uint16_t languageId)
{
    return support->IsCheckedWithLetterRecognitionVariants(languageId) || support->IsWrittenWithoutBlanks(languageId);
}

}  // namespace

CWordsExtractor::CWordsExtractor(const PObj::CArray<PObj::CPtr<const IStdSimpleLanguage>>& given)
    : batchSupport(PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport"))
{
    const CExtractionSets& s = extractionSets;
    // The sets of each language are worked out once here; the search then only tests membership.
    // The index in languages follows the order of the given list, and best, previous and next are
    // such indexes.
    for (int index = 0; index < given.Size(); index++) {
        const IStdSimpleLanguage* language = given[index].Ptr();
        CLanguageInfo info;
        info.LanguageId = language->GetLanguageId();
        const uint16_t id = info.LanguageId;
        PObj::CUnicodeSet letters = letterSet(language, IStdSimpleLanguage::LS_Alphabet);
        // Copied before letters grows below: later additions to letters do not reach this set by
        // themselves, which is why the digits are added to both.
        info.WordSymbols = letters;
        info.WordSymbols |= Languages::GetIgnorableSymbols(id);
        info.WordSymbols |= letterSet(language, IStdSimpleLanguage::LS_WordSymbols);
        info.WordSymbols |= letterSet(language, IStdSimpleLanguage::LS_WordSymbols2);
        info.WordSymbols |= letterSet(language, IStdSimpleLanguage::LS_WordSymbols3);
        info.WordSymbols |= s.CarrySymbols;
        info.WordSymbols |= s.InnerWordDelimiters;
        info.WordSymbols |= s.NewLineSymbols;

        const PObj::CUnicodeSet prefixString = letterSet(language, IStdSimpleLanguage::LS_PrefixChars);
        const PObj::CUnicodeSet suffixString = letterSet(language, IStdSimpleLanguage::LS_SuffixChars);
        info.AttachablePunctuation = Languages::GetPrefixes(id);
        info.AttachablePunctuation |= prefixString;
        info.AttachablePunctuation |= Languages::GetSuffixes(id);
        info.AttachablePunctuation |= suffixString;
        info.AttachablePunctuation |= Languages::GetInterwordPunctuators(id);
        info.AttachablePunctuation |= letterSet(language, IStdSimpleLanguage::LS_Punctuation);
        // The subtraction and the intersection come last, so a character stays attachable only if
        // it is in Punctuators and is no hard separator, whichever source it came from.
        info.AttachablePunctuation -= s.HardWordSeparators;
        info.AttachablePunctuation &= s.Punctuators;

        if (language->GetTypeCode() != 2) {
            letters |= Languages::GetDigits(id);
            info.WordSymbols |= Languages::GetDigits(id);
            letters |= s.RomanCapitalDigits;
            letters |= s.RomanSmallDigits;
            letters |= Languages::GetNumberPrefixes(id);
            letters |= Languages::GetNumberSuffixes(id);
            letters |= Languages::GetNumberSeparators(id);
        }
        // Added for each language, whatever its type, so a slash or an unknown symbol can count as
        // a letter.
        letters |= s.UnknownSymbols;
        letters |= s.SlashSymbols;

        info.PrefixChars = Languages::GetPrefixes(id);
        info.PrefixChars |= prefixString;
        info.SuffixChars = Languages::GetSuffixes(id);
        info.SuffixChars |= suffixString;
        // Letters that may also stand as a prefix or suffix are kept apart from the pure letters.
        // At the edge of a word the former may be stripped as punctuation; a pure letter never is,
        // and a word needs at least one.
        info.PrefixLetters = info.PrefixChars;
        info.PrefixLetters &= letters;
        info.SuffixLetters = info.SuffixChars;
        info.SuffixLetters &= letters;
        info.PureLetters = letters;
        info.PureLetters -= info.PrefixLetters;
        info.PureLetters -= info.SuffixLetters;

        // The unions over all languages serve the steps that run before a language has been chosen
        // for a word.
        allWordSymbols |= info.WordSymbols;
        allWordSymbols |= letters;
        allAttachablePunctuation |= info.AttachablePunctuation;
        languages.Add(info);
    }
}

CWordsExtractor::~CWordsExtractor() = default;

// Static, so the question can be asked without building an extractor; it makes a support object of
// its own for the call.
bool CWordsExtractor::IsCheckedWithLetterRecognitionVariants(uint16_t languageId)
{
    return PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport")->IsCheckedWithLetterRecognitionVariants(languageId);
}

// A character counts unless it is punctuation that no language uses in words. Characters unknown
// to all the languages therefore count too and end up in a piece instead of being lost.
bool CWordsExtractor::counts(wchar_t c) const { return allWordSymbols.Has(c) || !extractionSets.Punctuators.Has(c); }

// Handles one token, the first at or after from, and gives positions in the paragraph. For "Hello
// world" and from 5, the two blanks are skipped, textStart becomes 7, and the word found at 0 in
// the token is returned at 7.
void CWordsExtractor::FindWords(const PObj::CUnicodeString& paragraphText, int from, PObj::CArray<CWord>& result)
{
    prepareToken(paragraphText, from);
    findPieces();
    result.DeleteAll();
    for (int i = 0; i < words.Size(); i++)
        result.Add(CWord(words[i].Start + textStart, words[i].Length, words[i].Type));
}

// Copies the token into text and leaves textStart at its first character. A negative from counts
// as 0. A token longer than MaxTokenLength is cut there, and the rest is not looked at in this
// call.
void CWordsExtractor::prepareToken(const PObj::CUnicodeString& paragraphText, int from)
{
    const CExtractionSets& s = extractionSets;
    text.Empty();
    textStart = from < 0 ? 0 : from;
    const wchar_t* chars = paragraphText.Ptr();
    const int length = paragraphText.Length();
    wchar_t token[MaxTokenLength];
    int taken = 0;
    for (int i = textStart; i < length && taken < MaxTokenLength; i++) {
        const wchar_t c = chars[i];
        if (taken == 0 && s.HardWordPrefixes.Has(c)) {
            // textStart moves along with the skipped characters, so that index 0 of the token
            // keeps matching textStart.
            textStart++;
            continue;
        }
        if (s.HardWordSeparators.Has(c))
            break;
        // A new line ends the token unless it follows a hyphen or carry symbol that has something
        // before it. In "ab-", new line, "cd" three characters are taken by then and the token
        // goes on; after a lone "-" it stops.
        if (s.NewLineSymbols.Has(c) && !(taken > 1 && s.CarryAndHyphenSymbols.Has(token[taken - 1])))
            break;
        token[taken++] = c;
    }
    text = PObj::CUnicodeString(token, taken);
}

// Cuts the token from left to right. Each round adds the material before the next word, then the
// word, and moves pos behind it, so the pieces come out in text order. For "(cat,", with plain
// punctuation at both ends, the pieces are "(", "cat" and ",".
void CWordsExtractor::findPieces()
{
    words.DeleteAll();
    const wchar_t* chars = text.Ptr();
    const int length = text.Length();
    int pos = 0, previous = -1;
    while (pos < length) {
        int first = pos;
        while (first < length && !counts(chars[first]))
            first++;
        if (first >= length)
            break;
        // The end is taken from the last counting character of the whole token, so punctuation in
        // between stays inside the stretch searched for a word.
        int end = first + 1;
        for (int i = first + 1; i < length; i++)
            if (counts(chars[i]))
                end = i + 1;
        CWord word;
        int best = -1;
        bestWord(first, end, word, best);
        // best is -1 both when no language found a word and when several found the same one. The
        // type tells them apart: a word that was found carries WT_Word and goes on below.
        if ((best == -1 && word.Type == WT_Other) || allAttachablePunctuation.Has(chars + word.Start, word.Length)) {
            // With no languages in play, the whole stretch is passed on as one word. A stretch of
            // punctuators gets no entry at all.
            if (languages.Size() == 0) {
                if (!extractionSets.Punctuators.Has(chars + pos, end - pos))
                    words.Add(CWord(pos, end - pos, WT_Word));
            } else {
                addNotForm(pos, end - pos, previous, -1);
            }
            pos = end;
            previous = -1;
            continue;
        }
        if (word.Start > pos)
            addNotForm(pos, word.Start - pos, previous, best);
        addWord(word, best);
        pos = word.End();
        // After a tie this is -1, and the punctuation that follows may then be judged by the sets
        // of all languages.
        previous = best;
    }
    if (pos < length)
        addNotForm(pos, length - pos, previous, -1);
}

// Keeps the least word in the order of CWord. A second language with an equal word resets best to
// -1, as the word belongs to neither alone; a still lesser word from a later language sets it
// again.
void CWordsExtractor::bestWord(int first, int end, CWord& word, int& best) const
{
    word = CWord();
    best = -1;
    for (int i = 0; i < languages.Size(); i++) {
        const CWord found = languageWord(languages[i], first, end);
        if (found < word) {
            word = found;
            best = i;
        } else if (found == word) {
            best = -1;
        }
    }
}

// Finds the word as this one language sees it. For "'cat'", where the apostrophe is attachable and
// no pure letter, i stops at 1 and j at 4, which gives start 1 and length 3. Without a pure letter
// the result is an empty CWord.
CWordsExtractor::CWord CWordsExtractor::languageWord(const CLanguageInfo& language, int first, int end) const
{
    const wchar_t* chars = text.Ptr();
    // Punctuation of any language can be stripped here, not just that of this one, but a pure
    // letter of this language stops the stripping.
    auto attachable = [&](wchar_t c, const PObj::CUnicodeSet& affixLetters) {
        return (allAttachablePunctuation.Has(c) || affixLetters.Has(c)) && !language.PureLetters.Has(c);
    };
    int i = first;
    while (i < end && attachable(chars[i], language.PrefixLetters))
        i++;
    int j = end;
    while (j > first && attachable(chars[j - 1], language.SuffixLetters))
        j--;
    // Of the intervals [a, b) with a from i down to first and b from j up to end, the one with the
    // latest start and then the smallest end that holds a pure letter.
    for (int a = i < end - 1 ? i : end - 1; a >= first; a--) {
        int q = a;
        while (q < end && !language.PureLetters.Has(chars[q]))
            q++;
        if (q < end) {
            const int b = j > q + 1 ? j : q + 1;
            return CWord(a, b - a, WT_Word);
        }
    }
    return CWord();
}

// The neighbouring word decides which punctuation is attachable: first the one that follows, then
// the one before, else all languages together. The run gets a single type and is not split.
void CWordsExtractor::addNotForm(int start, int count, int previous, int next)
{
    const PObj::CUnicodeSet& attachable = next >= 0       ? languages[next].AttachablePunctuation
                                          : previous >= 0 ? languages[previous].AttachablePunctuation
                                                          : allAttachablePunctuation;
    words.Add(CWord(start, count, attachable.Has(text.Ptr() + start, count) ? WT_Punctuation : WT_Other));
}

void CWordsExtractor::addWord(const CWord& word, int best)
{
    // A word shared by several languages has no index to ask the support with and is added whole.
    if (best >= 0 && word.Type == WT_Word && splitsByWordStops(batchSupport.Ptr(), languages[best].LanguageId))
        splitByWordStops(word);
    else
        words.Add(word);
}

// A word of a script written without blanks: one word per run of the script's word stops.
void CWordsExtractor::splitByWordStops(const CWord& word)
{
    // Made at the first word that needs it and kept for later ones.
    if (!uniscribe)
        uniscribe = std::make_unique<CUniscribe>();
    const PObj::CUnicodeString wordText(text.Ptr() + word.Start, word.Length);
    PObj::CArray<TextRendering::CScriptItem> items;
    PObj::CArray<TextRendering::CScriptLogicalAttributes> attributes;
    uniscribe->Itemize(wordText, items, attributes, false);
    // An item holds only its start, so its end is the start of the next item or, for the last, the
    // end of the word.
    for (int item = 0; item < items.Size(); item++) {
        const int itemStart = items[item].iCharPos;
        const int itemEnd = item + 1 < items.Size() ? items[item + 1].iCharPos : word.Length;
        int cut = itemStart;
        // Begins one past the item's start, so a stop at the start makes no empty piece. With
        // word.Start 10, an item from 0 to 6 and stops at 0, 2 and 4, the pieces start at 10, 12
        // and 14, each of length 2; the last is added after the loop.
        for (int p = itemStart + 1; p < itemEnd; p++)
            if (p < attributes.Size() && attributes[p].fWordStop) {
                words.Add(CWord(word.Start + cut, p - cut, WT_Word));
                cut = p;
            }
        if (itemEnd > cut)
            words.Add(CWord(word.Start + cut, itemEnd - cut, WT_Word));
    }
}
