// Spelling of one word: its language's morphology processors under the user's spelling options;
// adding words to the user dictionary; flag translation; internal names of base languages.
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"

#include "PelmUI/Services.h"
#include "PelmUI/SpellAndFind/ParagraphWordSet.h"
#include "ShellTools/LangSupport.h"
#include "VQAppCore/SpellSettings.h"

namespace {

// The registration of the text and the CError below share this id, so both must go on using the
// same constant.
const wchar_t* const TooLongWordId = L"MSG_PU_TOO_LONG_WORD_TO_ADD";

// The comma expression throws away the result of the call and yields true, which lets the text be
// registered while the statics of this file are initialised.
const bool tooLongWordRegistered =
    (PObj::RegisterMessageText(TooLongWordId, L"You cannot add words longer than 40 characters."), true);

}  // namespace

const PObj::CError MSG_PU_TOO_LONG_WORD_TO_ADD(TooLongWordId);

// --- the word spelling checker ----------------------------------------------------------------

CWordSpellingChecker::CWordSpellingChecker(const ISpellSettings* settings, const ILanguageDatabase* database)
    : settings(settings), database(database),
      morphologyHolder(PObj::CreateObject<IMorphologyHolder>(PelmUI::MorphologyHolderName))
{
    (void)tooLongWordRegistered;
}

CWordSpellingChecker::~CWordSpellingChecker() = default;

// Fills the list for the word's language. Without a database the list ends up empty, and each
// caller treats an empty list as its own special case.
void CWordSpellingChecker::processors(const CParagraphWord& word,
                                      PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& out) const
{
    out.DeleteAll();
    if (database)
        const_cast<ILanguageDatabase*>(database.Ptr())->GetLanguageProcessors(word.Language, out);
}

// True means that the word is not to be reported, which is wider than being spelled right: a word
// without a language, or one whose language has no processors, passes too.
bool CWordSpellingChecker::CheckWord(const CParagraphWord& word, const PObj::CUnicodeString& text) const
{
    if (word.LanguageId == CParagraphWord::NoLanguage || word.Language.IsEmpty())
        return true;
    // Missing settings do not switch the check off; the word is then still looked up.
    if (settings && !settings->StopOnNonLexical())
        return true;
    PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>> found;
    processors(word, found);
    if (found.Size() == 0)
        return true;
    bool known = false;
    int compounds = 0, forgivable = 0;
    // One processor that knows the word as a plain, non-compound word settles the matter and ends
    // the loop. The weaker answers are only counted, because a later processor may still know the
    // word.
    for (int i = 0; i < found.Size() && !known; i++) {
        Morphology::CCheckWordResult result;
        found[i]->CheckWord(text, result, Morphology::PM_CheckSpelling);
        if (result.Status == Morphology::CCheckWordResult::S_Known) {
            if ((result.Flags & Morphology::CCheckWordResult::F_Compound) == 0)
                known = true;
            else
                compounds++;
        } else if ((result.Flags & Morphology::CCheckWordResult::F_NumberLike) != 0) {
            // Reached only for words the processor does not know.
            forgivable++;
        }
    }
    if (known)
        return true;
    // A compound known to at least one processor outweighs the processors that do not know it.
    // With answers "compound" and "unknown", compounds is 1 and StopOnComposits alone decides;
    // without settings the word passes.
    if (compounds > 0)
        return !(settings && settings->StopOnComposits());
    // All processors must have called the word number-like. The list is not empty here, so zero
    // matches cannot pass for all. Without settings such a word is reported, unlike a compound.
    if (forgivable == found.Size())
        return settings && settings->IgnoreNumbers();
    return false;
}

// Gathers suggestions in processor order until maxCount is reached. If the language has no
// processors, the caller's list is left as it was, not emptied.
void CWordSpellingChecker::GetSuggestions(const CParagraphWord& word, const PObj::CUnicodeString& text, int maxCount,
                                          PObj::CArray<PObj::CUnicodeString>& suggestions) const
{
    PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>> found;
    processors(word, found);
    if (found.Size() == 0)
        return;
    suggestions.DeleteAll();
    for (int i = 0; i < found.Size() && suggestions.Size() < maxCount; i++) {
        PObj::CArray<PObj::CUnicodeString> more;
        found[i]->GetSuggestions(text, Morphology::PM_Suggestions, maxCount, more, nullptr);
        // Each processor is asked for the full maxCount, and the surplus is dropped here: with
        // maxCount 5 and 3 suggestions already taken, only the first 2 of the next processor are
        // added.
        for (int k = 0; k < more.Size() && suggestions.Size() < maxCount; k++)
            suggestions.Add(more[k]);
    }
}

// The word goes only to the first processor of the language. Unlike the check, a language without
// processors is an internal error here, so callers need a word whose language has one.
bool CWordSpellingChecker::AddToDictionary(const CParagraphWord& word, const PObj::CUnicodeString& text,
                                           const WEMU::CWindow*) const
{
    PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>> found;
    processors(word, found);
    if (found.Size() == 0)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<CSimpleWordFormsIterator> forms(new CSimpleWordFormsIterator(text));
    PObj::CPtr<CAddWordErrorHandler> errors(new CAddWordErrorHandler);
    found[0]->AddWordForms(forms.Ptr(), Morphology::PM_AddToUserDictionary, errors.Ptr());
    // The handler has only noted the error during the call; it is raised here, once the processor
    // has returned.
    errors->CheckForErrors();
    return true;
}

// --- adding words -----------------------------------------------------------------------------

bool CAddWordErrorHandler::ProcessError(const Morphology::CWordForm&, Morphology::TCompilingErrorType type)
{
    // Too long a word is the one error expected from adding; other kinds are reported as internal
    // errors.
    if (type != Morphology::CET_TooLong)
        POBJ_INTERNAL_ERROR();
    tooLong = true;
    return true;
}

void CAddWordErrorHandler::CheckForErrors() const
{
    if (tooLong)
        PObj::GenerateCheck(MSG_PU_TOO_LONG_WORD_TO_ADD);
}

// Gives each stored form once, with a zero attribute. The position is not rewound, so a new pass
// needs a new iterator.
bool CSimpleWordFormsIterator::GetNextWordForm(Morphology::CWordForm& form)
{
    if (next >= forms.Size())
        return false;
    form.Attribute = 0;
    form.Text = forms[next++];
    return true;
}

// --- internal names of base languages -----------------------------------------------------------

void CBaseToInternalLanguageNameCache::Create(const ILanguageDatabase* value)
{
    if (value == nullptr)
        POBJ_INTERNAL_ERROR();
    database = value;
    // Names found through the earlier database must not answer for the new one.
    names.DeleteAll();
}

// The first request for a base name asks the database, later ones the cache, so a change within
// the database stays unnoticed until Create is called again. Create must have run before the first
// request.
PObj::CUnicodeString CBaseToInternalLanguageNameCache::GetInternalLanguageName(const PObj::CUnicodeString& baseName)
{
    if (names.Has(baseName))
        return names.Get(baseName);
    const PObj::CUnicodeString internal = LangSupport::GetInternalLanguageNameByBaseName(database.Ptr(), baseName);
    names.Add(baseName, internal);
    return internal;
}
