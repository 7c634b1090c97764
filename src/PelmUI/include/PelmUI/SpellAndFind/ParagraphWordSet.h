// The words of one paragraph for spelling: where each lies, its language and its spelling state,
// kept up to date incrementally as the paragraph's text changes.
#pragma once

#include <cstdint>

#include "Engine/Languages.h"
#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "TextRendering/Renderer.h"

class CBaseToInternalLanguageNameCache;

// A word of a paragraph.
struct PELM_EXPORT CParagraphWord {
    enum : uint32_t { F_Checked = 1, F_Wrong = 2 };
    enum : uint16_t { NoLanguage = 255 };
    int Start = 0;
    int Length = 0;
    // The internal language name; empty when the word has none.
    PObj::CUnicodeString Language;
    uint16_t LanguageId = 0;
    uint32_t Flags = 0;

    int End() const { return Start + Length; }
    // The word's characters in the paragraph text, without the line-end break symbols.
    PObj::CUnicodeString GetText(const PObj::CUnicodeString& paragraphText) const;
};

// The words of a paragraph, ordered and never overlapping. Changes of the text only drop the words
// around them and queue the positions to extract from again; UpdateWords extracts them.
class PELM_EXPORT CParagraphWordSet {
public:
    // Neither may be null (internal error).
    CParagraphWordSet(CBaseToInternalLanguageNameCache* nameCache, const ILanguageDatabase* database);
    CParagraphWordSet(const CParagraphWordSet&) = delete;
    CParagraphWordSet& operator=(const CParagraphWordSet&) = delete;

    int Count() const { return words.Size(); }
    // An index out of range is an internal error.
    CParagraphWord& GetWord(int index);
    const CParagraphWord& GetWord(int index) const;
    PObj::CUnicodeString GetWordText(int index) const;
    // The last word that starts at or before the position; -1 when none.
    int GetLeftWordIndex(int position) const;
    const ILanguageDatabase* LanguageDatabase() const { return database.Ptr(); }

    // Extracts the words from the queued positions, the highest first, with the letters of the
    // languages of the internal names: false when nothing was queued.
    bool UpdateWords(const PObj::CArray<PObj::CUnicodeString>& languageNames);
    // Whether changes wait for UpdateWords.
    bool HasChanges() const { return pending.Size() > 0; }
    // Counts every change queued by any word set of the process: while it stays the same, no set
    // has gained changes.
    static unsigned ChangeStamp();
    // GetAllBaseLanguages, kept until the text changes.
    const PObj::CArray<PObj::CUnicodeString>& BaseLanguages() const;
    // Drops every word and queues the whole paragraph.
    void InvalidateAllWords();
    // A range was replaced (old count characters by new count).
    void OnReplace(int start, int oldCount, int newCount);
    // Characters changed in place.
    void OnChange(int start, int count);

    virtual PObj::CUnicodeString GetParagraphText() const = 0;
    virtual void GetBaseLanguageInPosition(int position, PObj::CUnicodeString& baseName, uint16_t& languageId) const = 0;
    virtual void GetAllBaseLanguages(PObj::CArray<PObj::CUnicodeString>& baseNames) const = 0;

protected:
    ~CParagraphWordSet() {}

private:
    void onUpdate(int start, int count, int delta);
    void extractFrom(int from, const PObj::CArray<PObj::CPtr<const IStdSimpleLanguage>>& languages);
    void deleteOverlapping(const CParagraphWord& piece);
    void setLanguage(CParagraphWord& word);
    void insertWord(const CParagraphWord& word);

    CBaseToInternalLanguageNameCache* nameCache;
    PObj::CPtr<const ILanguageDatabase> database;
    PObj::CArray<CParagraphWord> words;
    PObj::CFastArray<int, 2> pending;
    mutable PObj::CArray<PObj::CUnicodeString> baseLanguages;
    mutable bool baseLanguagesKnown = false;
};

// The word set of a paragraph of the text renderer, following its change notifications.
class PELM_EXPORT CRenderedParagraphWordSet : public CParagraphWordSet,
                                              public TextRendering::IRenderedTextNotification,
                                              public TextRendering::IRenderedParagraphNotification {
public:
    CRenderedParagraphWordSet(CBaseToInternalLanguageNameCache* nameCache, const ILanguageDatabase* database);
    ~CRenderedParagraphWordSet();

    // Both null (unbinds) or both set (internal error otherwise). Binding drops every word.
    void SetParagraph(const TextRendering::IRenderedText* text, const TextRendering::IRenderedParagraph* paragraph);
    const TextRendering::IRenderedParagraph* Paragraph() const { return paragraph.Ptr(); }

    // The paragraph's text without its closing line feed.
    PObj::CUnicodeString GetParagraphText() const override;
    void GetBaseLanguageInPosition(int position, PObj::CUnicodeString& baseName, uint16_t& languageId) const override;
    void GetAllBaseLanguages(PObj::CArray<PObj::CUnicodeString>& baseNames) const override;

    // The renderer lays a changed paragraph out again between the before and after notifications
    // of its range changes, and tells its paragraph sinks the text changed; that change is the one
    // the range notifications give, and keeps the words the range change leaves.
    void NotifyBeforeRenderedParagraphRangeReplace(TextRendering::IRenderedText* text, int index, int start, int oldEnd,
                                                   int newEnd) override;
    void NotifyBeforeRenderedParagraphRangeChange(TextRendering::IRenderedText* text, int index, int start, int end) override;
    void NotifyAfterRenderedParagraphRangeReplace(TextRendering::IRenderedText* text, int index, int start, int oldEnd,
                                                  int newEnd) override;
    void NotifyAfterRenderedParagraphRangeChange(TextRendering::IRenderedText* text, int index, int start, int end) override;
    void NotifyAfterRenderedParagraphTextChanged(TextRendering::IRenderedParagraph* paragraph) override;

private:
    bool isHeldParagraph(TextRendering::IRenderedText* text, int index) const;

    PObj::CPtr<const TextRendering::IRenderedText> text;
    PObj::CPtr<const TextRendering::IRenderedParagraph> paragraph;
    // Range changes of the paragraph announced and not yet done.
    int rangeChangesUnderWay = 0;
};
