// The words of paragraphs and the idle spelling check over them.
#include <algorithm>
#include <cwchar>
#include <glib.h>

#include "Engine/Languages.h"
#include "Morphology/Morphology.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/IgnoredWords.h"

namespace {

// Letters and digits of every script start and continue a word; combining marks continue one.
bool isWordStart(wchar_t c) { return g_unichar_isalnum(static_cast<gunichar>(c)) != 0; }
bool isWordChar(wchar_t c) { return isWordStart(c) || g_unichar_ismark(static_cast<gunichar>(c)); }
bool isLetter(wchar_t c) { return g_unichar_isalpha(static_cast<gunichar>(c)) != 0; }
bool isApostrophe(wchar_t c) { return c == L'\'' || c == 0x2019; }

// The language a word is checked in when its characters name none.
const wchar_t* const DefaultLanguage = L"English";

}  // namespace

int CParagraphWordSet::Count() const
{
    ensure();
    return static_cast<int>(words.size());
}

const CParagraphWord& CParagraphWordSet::GetWord(int index) const
{
    ensure();
    if (index < 0 || index >= static_cast<int>(words.size())) {
        POBJ_INTERNAL_ERROR();
        static const CParagraphWord none;
        return none;
    }
    return words[static_cast<size_t>(index)];
}

void CParagraphWordSet::SetWordFlags(int index, uint32_t flags)
{
    ensure();
    if (index < 0 || index >= static_cast<int>(words.size())) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    words[static_cast<size_t>(index)].Flags = flags;
}

PObj::CUnicodeString CParagraphWordSet::WordText(int index) const
{
    const CParagraphWord& word = GetWord(index);
    if (word.Start + word.Length > wordsText.Length())
        return PObj::CUnicodeString();
    return PObj::CUnicodeString(wordsText.Ptr() + word.Start, word.Length);
}

void CParagraphWordSet::SetText(const PObj::CUnicodeString& text, const std::vector<PObj::CUnicodeString>& languages)
{
    ExtractWords(text, languages, words);
    wordsText = text;
}

int CParagraphWordSet::GetLeftWordIndex(int position) const
{
    ensure();
    int found = -1;
    for (size_t i = 0; i < words.size() && words[i].Start <= position; i++)
        found = static_cast<int>(i);
    return found;
}

void CParagraphWordSet::ExtractWords(const PObj::CUnicodeString& text, const std::vector<PObj::CUnicodeString>& languages,
                                     std::vector<CParagraphWord>& out)
{
    out.clear();
    const wchar_t* chars = text.Ptr();
    const int length = text.Length();
    for (int i = 0; i < length;) {
        if (!isWordStart(chars[i])) {
            i++;
            continue;
        }
        int end = i + 1;
        while (end < length && (isWordChar(chars[end]) ||
                                (isApostrophe(chars[end]) && end + 1 < length && isLetter(chars[end + 1]) && isLetter(chars[end - 1]))))
            end++;
        CParagraphWord word;
        word.Start = i;
        word.Length = end - i;
        word.Language = i < static_cast<int>(languages.size()) && languages[static_cast<size_t>(i)].Length() > 0
                            ? languages[static_cast<size_t>(i)]
                            : PObj::CUnicodeString(DefaultLanguage);
        out.push_back(word);
        i = end;
    }
}

// --- the word set of a rendered paragraph ------------------------------------------------------

CRenderedParagraphWordSet::~CRenderedParagraphWordSet()
{
    if (paragraph)
        PObj::CheckCast<INotifySource<TextRendering::IRenderedParagraphNotification>>(paragraph.Ptr())->Unadvise(this);
}

void CRenderedParagraphWordSet::SetParagraph(TextRendering::IRenderedText*, TextRendering::IRenderedParagraph* value)
{
    if (paragraph)
        PObj::CheckCast<INotifySource<TextRendering::IRenderedParagraphNotification>>(paragraph.Ptr())->Unadvise(this);
    paragraph = value;
    stale = true;
    if (paragraph)
        PObj::CheckCast<INotifySource<TextRendering::IRenderedParagraphNotification>>(paragraph.Ptr())->Advise(this, 0);
}

void CRenderedParagraphWordSet::NotifyAfterRenderedParagraphTextChanged(TextRendering::IRenderedParagraph*) { stale = true; }

void CRenderedParagraphWordSet::ensure() const
{
    if (!paragraph || !stale)
        return;
    stale = false;
    const PObj::CUnicodeString text = paragraph->GetText();
    std::vector<PObj::CUnicodeString> languages(static_cast<size_t>(text.Length()));
    if (IAbstractTextParagraph* source = paragraph->GetSource()) {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        for (int i = 0; i < source->GetLength(); i++) {
            if (!isWordStart(text.Ptr()[i]) || (i > 0 && isWordChar(text.Ptr()[i - 1])))
                continue;
            source->GetParams(i, params);
            languages[static_cast<size_t>(i)] = params->GetLanguageName();
        }
    }
    std::vector<CParagraphWord> fresh;
    ExtractWords(text, languages, fresh);
    // Words that keep their text and language, at the same distance from the text's start or end
    // (an edit before or after them), keep their spelling marks.
    const int oldLength = wordsText.Length(), newLength = text.Length();
    for (CParagraphWord& word : fresh)
        for (const CParagraphWord& old : words)
            if ((old.Start == word.Start || old.Start - oldLength == word.Start - newLength) && old.Length == word.Length &&
                old.Language == word.Language && old.Start + old.Length <= oldLength &&
                std::wmemcmp(wordsText.Ptr() + old.Start, text.Ptr() + word.Start, static_cast<size_t>(word.Length)) == 0) {
                word.Flags = old.Flags;
                break;
            }
    words.swap(fresh);
    wordsText = text;
}

// --- spelling ---------------------------------------------------------------------------------

CInlineSpellingChecker::CInlineSpellingChecker(CParagraphWordSet* words, ISpellingIgnoredWordsStorage* ignored,
                                               ILanguageDatabase* languages)
    : words(words), ignored(ignored), languages(languages)
{
}

bool CInlineSpellingChecker::IsWordCorrect(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language,
                                           ISpellingIgnoredWordsStorage* ignored, ILanguageDatabase* languages)
{
    if (word.Length() == 0)
        return true;
    if (ignored && ignored->HasWord(word, language))
        return true;
    if (!languages)
        return true;
    PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>> processors;
    languages->GetLanguageProcessors(language, processors);
    if (processors.Size() == 0)
        return true;  // no dictionary serves the language
    for (int i = 0; i < processors.Size(); i++) {
        Morphology::CCheckWordResult result;
        processors[i]->CheckWord(word, result, Morphology::PM_CheckSpelling);
        if (result.Status == Morphology::CCheckWordResult::S_Known)
            return true;
    }
    return false;
}

bool CInlineSpellingChecker::CheckSpelling()
{
    for (int i = 0; i < words->Count(); i++) {
        const CParagraphWord& word = words->GetWord(i);
        if (word.Flags & CParagraphWord::F_Checked)
            continue;
        const int start = word.Start, length = word.Length;
        const bool correct = IsWordCorrect(words->WordText(i), word.Language, ignored, languages);
        const uint32_t flags = CParagraphWord::F_Checked | (correct ? 0u : static_cast<uint32_t>(CParagraphWord::F_Wrong));
        if (flags != word.Flags) {
            if (updateStart >= updateEnd) {
                updateStart = start;
                updateEnd = start + length;
            } else {
                updateStart = std::min(updateStart, start);
                updateEnd = std::max(updateEnd, start + length);
            }
        }
        words->SetWordFlags(i, flags);
        return true;
    }
    return false;
}
