// Cutting a paragraph's text into words to check, punctuation that belongs to a word, and other
// material, by the letters, affixes and punctuation of the languages in play.
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/Languages.h"
#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

class IBatchSupport;
class CUniscribe;

class PELM_EXPORT CWordsExtractor {
public:
    enum TWordType { WT_Word = 0, WT_Punctuation = 1, WT_Other = 2 };
    // The longest text analysed as one token.
    enum { MaxTokenLength = 80 };

    // One piece of a token, in paragraph positions.
    struct PELM_EXPORT CWord {
        int Start = 0;
        int Length = 0;
        TWordType Type = WT_Other;
        CWord() = default;
        CWord(int start, int length, TWordType type) : Start(start), Length(length), Type(type) {}
        int End() const { return Start + Length; }
        // Better: a smaller type; then a later start; then a shorter length.
        bool operator<(const CWord& other) const
        {
            if (Type != other.Type)
                return Type < other.Type;
            if (Start != other.Start)
                return Start > other.Start;
            return Length < other.Length;
        }
        bool operator==(const CWord& other) const
        {
            return Type == other.Type && Start == other.Start && Length == other.Length;
        }
    };

    // What the extractor knows of one language.
    struct CLanguageInfo {
        uint16_t LanguageId = 0;
        PObj::CUnicodeSet PrefixLetters;
        PObj::CUnicodeSet SuffixLetters;
        PObj::CUnicodeSet PureLetters;
        PObj::CUnicodeSet WordSymbols;
        PObj::CUnicodeSet PrefixChars;
        PObj::CUnicodeSet SuffixChars;
        PObj::CUnicodeSet AttachablePunctuation;
    };

    explicit CWordsExtractor(const PObj::CArray<PObj::CPtr<const IStdSimpleLanguage>>& languages);
    ~CWordsExtractor();
    CWordsExtractor(const CWordsExtractor&) = delete;
    CWordsExtractor& operator=(const CWordsExtractor&) = delete;

    // The pieces of the token that starts at or after the position, in order; none when the text
    // holds no further token.
    void FindWords(const PObj::CUnicodeString& text, int from, PObj::CArray<CWord>& words);

    // Whether the engine checks the language's words by the reader's letter variants; its other
    // languages are checked against dictionaries.
    static bool IsCheckedWithLetterRecognitionVariants(uint16_t languageId);
    static bool IsCheckedWithDictionary(uint16_t languageId) { return !IsCheckedWithLetterRecognitionVariants(languageId); }

private:
    void prepareToken(const PObj::CUnicodeString& text, int from);
    void findPieces();
    bool counts(wchar_t c) const;
    void bestWord(int first, int end, CWord& word, int& best) const;
    CWord languageWord(const CLanguageInfo& language, int first, int end) const;
    void addNotForm(int start, int count, int previous, int next);
    void addWord(const CWord& word, int best);
    void splitByWordStops(const CWord& word);

    PObj::CPtr<IBatchSupport> batchSupport;
    PObj::CUnicodeString text;
    PObj::CArray<CLanguageInfo> languages;
    PObj::CFastArray<CWord, 2> words;
    int textStart = 0;
    PObj::CUnicodeSet allWordSymbols;
    PObj::CUnicodeSet allAttachablePunctuation;
    std::unique_ptr<CUniscribe> uniscribe;
};
