// The words of paragraphs, kept up to date incrementally from the text's change notifications, and
// the idle spelling check over them.
#include <algorithm>

#include "Engine/Languages.h"
#include "Engine/Text.h"
#include "LangText/LangText.h"
#include "Morphology/Morphology.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/IgnoredWords.h"
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"
#include "PelmUI/SpellAndFind/WordsExtractor.h"
#include "ShellTools/TextSupport.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "VQAppCore/SpellSettings.h"

namespace {

// The order of words: A before B when B starts at or after A's end; a position before a word that
// starts after it.
struct CWordComparer {
    // Words that overlap come before each other in neither direction, while words that only touch
    // are in order: with A at 0 and length 5, a B starting at 5 comes after it and a B starting at
    // 3 does not.
    bool Predicate(const CParagraphWord& a, const CParagraphWord& b) const { return b.Start >= a.Start + a.Length; }
    // The test is strict, so a position equal to a word's start is not before that word.
    // GetLeftWordIndex counts on this to return the word that begins exactly at the position.
    bool Predicate(int position, const CParagraphWord& b) const { return position < b.Start; }
    bool IsEqual(const CParagraphWord& a, const CParagraphWord& b) const
    {
        return a.Start == b.Start && a.Length == b.Length;
    }
};

}  // namespace

// Start and Length are clamped to the text handed in, since a word can outlive the text it was
// found in: with Start 8, Length 5 and a text of 10 characters, 2 characters are taken. Break
// symbols are then removed, so the result can be shorter than Length, or empty, and its indexes
// need not match paragraph positions.
PObj::CUnicodeString CParagraphWord::GetText(const PObj::CUnicodeString& paragraphText) const
{
    const int first = std::clamp(Start, 0, paragraphText.Length());
    const int count = std::clamp(Length, 0, paragraphText.Length() - first);
    PObj::CUnicodeString text(paragraphText.Ptr() + first, count);
    TextSupport::RemoveBreakSymbols(text);
    return text;
}

// --- the word set -------------------------------------------------------------------------------

namespace {
// One counter shared by all the word sets, not one per set. It grows when a set is created,
// invalidated or updated, but not when UpdateWords extracts words. A caller who sees a new value
// knows that some set changed, not which one.
unsigned changeStamp = 0;
}  // namespace

unsigned CParagraphWordSet::ChangeStamp() { return changeStamp; }

CParagraphWordSet::CParagraphWordSet(CBaseToInternalLanguageNameCache* nameCache, const ILanguageDatabase* database)
    : nameCache(nameCache), database(database)
{
    if (nameCache == nullptr || database == nullptr)
        POBJ_INTERNAL_ERROR();
    // A pending offset of 0 makes the first UpdateWords extract the whole paragraph.
    pending.Add(0);
    changeStamp++;
}

// The reference points into the list itself, and the spelling checker sets word flags through it.
// Do not keep it across an insertion or deletion in the list.
CParagraphWord& CParagraphWordSet::GetWord(int index)
{
    if (index < 0 || index >= words.Size())
        POBJ_INTERNAL_ERROR();
    return words[index];
}

const CParagraphWord& CParagraphWordSet::GetWord(int index) const
{
    return const_cast<CParagraphWordSet*>(this)->GetWord(index);
}

PObj::CUnicodeString CParagraphWordSet::GetWordText(int index) const { return GetWord(index).GetText(GetParagraphText()); }

// Returns the last word that starts at or before the position, or -1 when there is none. For words
// starting at 0, 6 and 12, position 6 gives 1 and position 5 gives 0. The word found may already
// end before the position, so callers have to test its end.
int CParagraphWordSet::GetLeftWordIndex(int position) const
{
    CWordComparer comparer;
    return words.FindInsertionPoint(position, &comparer) - 1;
}

// The list is gathered on first use and kept until onUpdate or InvalidateAllWords drops it,
// because any change of the paragraph may bring in a language or take one away.
const PObj::CArray<PObj::CUnicodeString>& CParagraphWordSet::BaseLanguages() const
{
    if (!baseLanguagesKnown) {
        GetAllBaseLanguages(baseLanguages);
        baseLanguagesKnown = true;
    }
    return baseLanguages;
}

// Everything goes, the spelling flags on the words included, so the whole paragraph is extracted
// and checked again. Earlier pending offsets are covered by the single 0.
void CParagraphWordSet::InvalidateAllWords()
{
    baseLanguagesKnown = false;
    words.DeleteAll();
    pending.DeleteAll();
    pending.Add(0);
    changeStamp++;
}

// Replacing 3 characters at 5 with 1 becomes onUpdate(5, 3, -2): the old length selects the words
// affected, the difference moves the words behind them.
void CParagraphWordSet::OnReplace(int start, int oldCount, int newCount) { onUpdate(start, oldCount, newCount - oldCount); }

// The length stays the same, so no word moves, but the words around the range are still dropped
// and extracted again.
void CParagraphWordSet::OnChange(int start, int count) { onUpdate(start, count, 0); }

// Drops the words around a change, moves the later ones and notes where extraction must resume. In
// "one two three four five six", one character inserted at 10 finds "two" before and "four" after,
// widens to "one" and "five", deletes those five words, moves "six" from 24 to 25 and makes 0
// pending.
void CParagraphWordSet::onUpdate(int start, int count, int delta)
{
    baseLanguagesKnown = false;
    const int n = words.Size();
    int before = -1, after = -1;
    for (int i = 0; i < n; i++) {
        // Both tests are strict, so a word that merely touches the changed range counts as
        // affected: a letter typed right at its end makes it longer.
        if (words[i].End() < start)
            before = i;
        if (after == -1 && words[i].Start > start + count)
            after = i;
    }
    // One more word is taken on each side, so that extraction starts a whole word ahead of the
    // nearest untouched one.
    if (before > 0)
        before--;
    if (after != -1 && after + 1 < n)
        after++;
    // Read before the loop below, which deletes the word it comes from.
    const int from = before == -1 ? 0 : words[before].Start;
    const int last = after == -1 ? n - 1 : after;
    // Runs backwards so that a deletion does not shift the indexes still to be visited. Words
    // behind the affected stretch keep their flags and only move by delta.
    for (int i = n - 1; i >= std::max(before, 0); i--) {
        if (i > last)
            words[i].Start += delta;
        else
            words.DeleteAt(i, 1);
    }
    // Keeps the offsets in ascending order, which the backward walk in UpdateWords relies on.
    int at = 0;
    while (at < pending.Size() && pending[at] <= from)
        at++;
    pending.InsertAt(from, at);
    changeStamp++;
}

// Returns false when nothing was pending, true when an extraction ran, even if it ended with the
// same words. Names the database does not know are passed over, so the extractor may get fewer
// languages than were asked for, or none.
bool CParagraphWordSet::UpdateWords(const PObj::CArray<PObj::CUnicodeString>& languageNames)
{
    if (pending.Size() == 0)
        return false;
    PObj::CArray<PObj::CPtr<const IStdSimpleLanguage>> languages;
    ILanguages* known = database->Languages();
    for (int i = 0; i < languageNames.Size(); i++) {
        const int index = known ? known->Find(languageNames[i]) : -1;
        if (index < 0)
            continue;
        PObj::CPtr<IStdLanguage> language = known->Item(index);
        if (!language)
            continue;
        languages.Add(PObj::CPtr<const IStdSimpleLanguage>(PObj::CheckCast<IStdSimpleLanguage>(language.Ptr())));
    }
    // The last offset goes first. An extraction from an earlier offset can then run into the words
    // just found further on and stop there.
    for (int i = pending.Size() - 1; i >= 0; i--)
        extractFrom(pending[i], languages);
    pending.DeleteAll();
    return true;
}

// Reads the text in batches of pieces and puts them in the list, until the text ends, a batch is
// empty or a piece matches a word already listed. It needs later words to have been moved by
// onUpdate, since a match is judged by start and length.
void CParagraphWordSet::extractFrom(int from, const PObj::CArray<PObj::CPtr<const IStdSimpleLanguage>>& languages)
{
    CWordsExtractor extractor(languages);
    const PObj::CUnicodeString text = GetParagraphText();
    const int length = text.Length();
    bool goOn = true;
    PObj::CArray<CWordsExtractor::CWord> pieces;
    while (goOn && from < length) {
        extractor.FindWords(text, from, pieces);
        if (pieces.Size() == 0)
            break;
        for (int i = 0; i < pieces.Size(); i++) {
            CParagraphWord word;
            word.Start = pieces[i].Start;
            word.Length = pieces[i].Length;
            // The list already has this word: the extraction has met the words the change left.
            const int left = GetLeftWordIndex(word.Start);
            // The flag only prevents another batch: the remaining pieces of this one are still
            // handled. The matching word is itself deleted and put in anew below, so its old flags
            // are not carried over.
            if (left >= 0 && words[left].Start == word.Start && words[left].Length == word.Length)
                goOn = false;
            // Done for pieces that are not words too, so a word disappears when its place is now
            // taken by something else.
            deleteOverlapping(word);
            if (pieces[i].Type == CWordsExtractor::WT_Word) {
                setLanguage(word);
                insertWord(word);
            }
        }
        from = pieces.Last().End();
    }
    CWordComparer comparer;
    // The binary searches in the list need this order, so a broken one is reported here and not
    // left for a later lookup.
    if (!words.IsSorted(&comparer))
        POBJ_INTERNAL_ERROR();
}

// Starting from the word at or left of the piece is enough, because listed words do not overlap.
// For a piece from 4 to 9 and words 4-6, 7-9 and 10-12, the first two are deleted and the third
// ends the loop.
void CParagraphWordSet::deleteOverlapping(const CParagraphWord& piece)
{
    int i = std::max(GetLeftWordIndex(piece.Start), 0);
    while (i < words.Size()) {
        const CParagraphWord& word = words[i];
        if (word.End() > piece.Start && word.Start >= piece.End())
            break;
        // After a deletion the next word has moved into index i, so i stays.
        if (word.End() > piece.Start)
            words.DeleteAt(i, 1);
        else
            i++;
    }
}

// The language at the first character counts for the whole word, even if it changes further on.
// Without a language the name is left unset and the id stays NoLanguage, which is a valid outcome;
// any other id has to pass Languages::IsValidId.
void CParagraphWordSet::setLanguage(CParagraphWord& word)
{
    PObj::CUnicodeString baseName;
    uint16_t id = CParagraphWord::NoLanguage;
    GetBaseLanguageInPosition(word.Start, baseName, id);
    word.LanguageId = id;
    if (id == CParagraphWord::NoLanguage)
        return;
    word.Language = nameCache->GetInternalLanguageName(baseName);
    if (!Languages::IsValidId(id))
        POBJ_INTERNAL_ERROR();
}

void CParagraphWordSet::insertWord(const CParagraphWord& word)
{
    CWordComparer comparer;
    const int at = words.FindInsertionPoint(word, &comparer);
    // Both neighbours may touch the new word but not overlap it. Callers run deleteOverlapping
    // first to make room.
    if ((at > 0 && words[at - 1].End() > word.Start) || (at < words.Size() && words[at].Start < word.End()))
        POBJ_INTERNAL_ERROR();
    words.InsertAt(word, at);
}

// --- the word set of a rendered paragraph ------------------------------------------------------

CRenderedParagraphWordSet::CRenderedParagraphWordSet(CBaseToInternalLanguageNameCache* nameCache,
                                                     const ILanguageDatabase* database)
    : CParagraphWordSet(nameCache, database)
{
}

// Ends the subscriptions, or the text and paragraph would go on notifying a destroyed object.
CRenderedParagraphWordSet::~CRenderedParagraphWordSet() { SetParagraph(nullptr, nullptr); }

// Text and paragraph are given together or both null. The old pair must be unsubscribed while the
// members still hold it, so that comes before the assignment. The words are dropped even if the
// same paragraph is set again.
void CRenderedParagraphWordSet::SetParagraph(const TextRendering::IRenderedText* newText,
                                             const TextRendering::IRenderedParagraph* newParagraph)
{
    using TextSource = INotifySource<TextRendering::IRenderedTextNotification>;
    using ParagraphSource = INotifySource<TextRendering::IRenderedParagraphNotification>;
    if ((newText == nullptr) != (newParagraph == nullptr))
        POBJ_INTERNAL_ERROR();
    if (text) {
        PObj::CheckCast<const ParagraphSource>(paragraph.Ptr())->Unadvise(this);
        PObj::CheckCast<const TextSource>(text.Ptr())->Unadvise(this);
    }
    text = newText;
    paragraph = newParagraph;
    // Range changes begun in the old paragraph do not concern the new one.
    rangeChangesUnderWay = 0;
    if (text) {
        PObj::CheckCast<const TextSource>(text.Ptr())->Advise(this, 0);
        PObj::CheckCast<const ParagraphSource>(paragraph.Ptr())->Advise(this, 0);
    }
    InvalidateAllWords();
}

// One closing line feed is cut off, so "abc\n" gives "abc"; positions before it are unaffected. A
// paragraph must be set, which also holds for UpdateWords, since it reads the text through here.
PObj::CUnicodeString CRenderedParagraphWordSet::GetParagraphText() const
{
    if (!paragraph)
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString result = paragraph->GetText();
    if (result.Length() > 0 && result[result.Length() - 1] == L'\n')
        result = PObj::CUnicodeString(result.Ptr(), result.Length() - 1);
    return result;
}

void CRenderedParagraphWordSet::GetBaseLanguageInPosition(int position, PObj::CUnicodeString& baseName,
                                                          uint16_t& languageId) const
{
    if (!paragraph)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->GetCharParams(position, params.Ptr());
    baseName = params->GetLanguageName();
    languageId = params->GetLanguageId();
}

// Goes from one change of language name to the next instead of character by character, and lists
// each name once in order of appearance. An empty paragraph gives an empty list.
void CRenderedParagraphWordSet::GetAllBaseLanguages(PObj::CArray<PObj::CUnicodeString>& baseNames) const
{
    if (!paragraph)
        POBJ_INTERNAL_ERROR();
    baseNames.DeleteAll();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    const int length = paragraph->GetLength();
    for (int position = 0; position < length;) {
        paragraph->GetCharParams(position, params.Ptr());
        const PObj::CUnicodeString name = params->GetLanguageName();
        if (!baseNames.Has(name))
            baseNames.Add(name);
        const int next = paragraph->GetNextChange(position, ICharParams::CP_LanguageName, 0);
        // Without a step forward the loop would not end.
        if (next <= position)
            break;
        position = next;
    }
}

// The text reports changes of its other paragraphs too, so the index has to lead to the very
// paragraph held here. A notification from another text is a fault.
bool CRenderedParagraphWordSet::isHeldParagraph(TextRendering::IRenderedText* notified, int index) const
{
    if (notified != text.Ptr())
        POBJ_INTERNAL_ERROR();
    // A change the renderer reports late may name a paragraph an undo already took away.
    return index >= 0 && index < text->GetParagraphsCount() && text->GetParagraph(index).Ptr() == paragraph.Ptr();
}

// Counts the change as under way, so that the text notification arriving before its end does not
// throw away all words.
void CRenderedParagraphWordSet::NotifyBeforeRenderedParagraphRangeReplace(TextRendering::IRenderedText* notified, int index,
                                                                          int, int, int)
{
    if (isHeldParagraph(notified, index))
        rangeChangesUnderWay++;
}

void CRenderedParagraphWordSet::NotifyBeforeRenderedParagraphRangeChange(TextRendering::IRenderedText* notified, int index,
                                                                         int, int)
{
    if (isHeldParagraph(notified, index))
        rangeChangesUnderWay++;
}

void CRenderedParagraphWordSet::NotifyAfterRenderedParagraphRangeReplace(TextRendering::IRenderedText* notified, int index,
                                                                         int start, int oldEnd, int newEnd)
{
    if (!isHeldParagraph(notified, index))
        return;
    // Stops at 0 because SetParagraph may have reset the count between the two notifications.
    rangeChangesUnderWay = std::max(rangeChangesUnderWay - 1, 0);
    OnReplace(start, oldEnd - start, newEnd - start);
}

void CRenderedParagraphWordSet::NotifyAfterRenderedParagraphRangeChange(TextRendering::IRenderedText* notified, int index,
                                                                        int start, int end)
{
    if (!isHeldParagraph(notified, index))
        return;
    rangeChangesUnderWay = std::max(rangeChangesUnderWay - 1, 0);
    OnChange(start, end - start);
}

// During a range change this does nothing, as the closing notification will name the exact range.
// With no range change under way nothing tells what was altered, so all words are dropped.
void CRenderedParagraphWordSet::NotifyAfterRenderedParagraphTextChanged(TextRendering::IRenderedParagraph* notified)
{
    if (notified != paragraph.Ptr())
        POBJ_INTERNAL_ERROR();
    if (rangeChangesUnderWay == 0)
        InvalidateAllWords();
}

// --- spelling ---------------------------------------------------------------------------------

CInlineSpellingChecker::CInlineSpellingChecker(CParagraphWordSet* words, const PObj::IObject* spellSettings,
                                               ISpellingIgnoredWordsStorage* ignored)
    : words(words), settings(dynamic_cast<const ISpellSettings*>(spellSettings)), ignored(ignored)
{
}

// Cheap answers come first. Empty text, an ignored word and a language that is not checked with a
// dictionary all count as correct, so the dictionary is asked only about the rest.
bool CInlineSpellingChecker::IsWordCorrect(const CParagraphWord& word, const PObj::CUnicodeString& text,
                                           const ISpellSettings* settings, ISpellingIgnoredWordsStorage* ignored,
                                           const ILanguageDatabase* languages)
{
    if (text.Length() == 0)
        return true;
    if (ignored && ignored->HasWord(text, word.Language))
        return true;
    if (!CWordsExtractor::IsCheckedWithDictionary(word.LanguageId))
        return true;
    return CWordSpellingChecker(settings, languages).CheckWord(word, text);
}

// Only a rendered paragraph carries this mark, and it must cover the whole word: for a word at 10
// of length 5, the next change of the mark has to be at 15 or later.
bool CInlineSpellingChecker::isProofedBySpeller(const CParagraphWord& word) const
{
    const auto* rendered = dynamic_cast<const CRenderedParagraphWordSet*>(words);
    const TextRendering::IRenderedParagraph* paragraph = rendered ? rendered->Paragraph() : nullptr;
    if (paragraph == nullptr || word.Length <= 0)
        return false;
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->GetCharParams(word.Start, params);
    if (!(params->GetFlags() & CA_SpellerProofed))
        return false;
    return paragraph->GetNextChange(word.Start, CA_SpellerProofed, 0) >= word.Start + word.Length;
}

// Checks the first unchecked word and returns, so idle time is used in small portions. The caller
// repeats it until it returns false, which means that no unchecked word is left.
bool CInlineSpellingChecker::CheckSpelling()
{
    for (int i = 0; i < words->Count(); i++) {
        CParagraphWord& word = words->GetWord(i);
        if (word.Flags & CParagraphWord::F_Checked)
            continue;
        const PObj::CUnicodeString text = words->GetWordText(i);
        const bool correct = text.Length() == 0 || isProofedBySpeller(word) ||
                             IsWordCorrect(word, text, settings, ignored, words->LanguageDatabase());
        const uint32_t flags = CParagraphWord::F_Checked | (correct ? 0u : static_cast<uint32_t>(CParagraphWord::F_Wrong));
        // Only a changed verdict widens the update range, which grows over several calls: new
        // errors at 4-7 and 12-15 give 4-15. A range whose start is not below its end counts as
        // empty.
        if ((flags & CParagraphWord::F_Wrong) != (word.Flags & CParagraphWord::F_Wrong)) {
            if (updateStart >= updateEnd) {
                updateStart = word.Start;
                updateEnd = word.End();
            } else {
                updateStart = std::min(updateStart, word.Start);
                updateEnd = std::max(updateEnd, word.End());
            }
        }
        // Flags other than these two are kept.
        word.Flags = (word.Flags & ~static_cast<uint32_t>(CParagraphWord::F_Checked | CParagraphWord::F_Wrong)) | flags;
        return true;
    }
    return false;
}

// Both bits are needed: a word marked for a new check still has F_Wrong from the last one and is
// not reported until it is checked again.
bool CInlineSpellingChecker::IsWordSpelledAsBad(const CParagraphWord& word)
{
    const uint32_t bad = CParagraphWord::F_Checked | CParagraphWord::F_Wrong;
    return (word.Flags & bad) == bad;
}

void CInlineSpellingChecker::GetSuggestions(int index, int maximum, PObj::CArray<PObj::CUnicodeString>& out) const
{
    const CParagraphWord& word = words->GetWord(index);
    if (!IsWordSpelledAsBad(word))
        POBJ_INTERNAL_ERROR();
    CWordSpellingChecker(settings, words->LanguageDatabase()).GetSuggestions(word, words->GetWordText(index), maximum, out);
}

// The word is copied, so the call does not depend on the list staying as it is. Its flags are not
// touched here; it counts as bad until it is marked and checked again.
bool CInlineSpellingChecker::AddToDictionary(const WEMU::CWindow* parent, int index) const
{
    const CParagraphWord word = words->GetWord(index);
    const PObj::CUnicodeString text = words->GetWordText(index);
    if (!IsWordSpelledAsBad(word))
        POBJ_INTERNAL_ERROR();
    return CWordSpellingChecker(settings, words->LanguageDatabase()).AddToDictionary(word, text, parent);
}

// An empty language matches words of every language, and case is ignored, so a change to "Word"
// also rechecks "word". F_Wrong stays, so an unchanged verdict causes no update. The result tells
// whether there is new work for CheckSpelling.
bool CInlineSpellingChecker::MarkAsNeedToCheckSpelling(const PObj::CArray<PObj::CUnicodeString>& texts, const PObj::CUnicodeString& language)
{
    bool marked = false;
    for (int i = 0; i < words->Count(); i++) {
        CParagraphWord& word = words->GetWord(i);
        if (language.Length() > 0 && !(word.Language == language))
            continue;
        const PObj::CUnicodeString text = words->GetWordText(i);
        for (int k = 0; k < texts.Size(); k++)
            if (text.CompareNoCase(texts[k]) == 0) {
                word.Flags &= ~static_cast<uint32_t>(CParagraphWord::F_Checked);
                marked = true;
                break;
            }
    }
    return marked;
}

bool CInlineSpellingChecker::MarkAllAsNeedToCheckSpelling()
{
    for (int i = 0; i < words->Count(); i++)
        words->GetWord(i).Flags &= ~static_cast<uint32_t>(CParagraphWord::F_Checked);
    return words->Count() > 0;
}
