// The spelling and language commands on the word at the selection, the respelling of words and the
// languages of the page.
#include <algorithm>

#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/IgnoredWords.h"
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"
#include "ShellTools/LangSupport.h"
#include "ShellTools/TextSupport.h"

namespace {

// The attributes a language change sets: the language id and name, and the speller's mark cleared.
constexpr uint32_t LanguageChangeMask = ICharParams::CP_LanguageId | ICharParams::CP_LanguageName | CInlineSpellingChecker::CA_SpellerProofed;

// Builds a checker over the paragraph's own word set, so what it marks is marked in the paragraph
// itself. It holds a pointer into the paragraph and is meant as a short-lived local.
CInlineSpellingChecker checkerOf(CEditorParagraph* paragraph)
{
    CRenderSystemX* system = paragraph->RenderSystem();
    return CInlineSpellingChecker(&paragraph->ParagraphWordSet(), system->GetSpellSettings(), system->IgnoredWordsStorage());
}

// The word's text as the paragraph holds it, without line-break characters.
PObj::CUnicodeString wordText(CEditorParagraph* paragraph, int index)
{
    return paragraph->ParagraphWordSet().GetWord(index).GetText(paragraph->Paragraph()->GetText());
}

// Marks the word of the language for a new check all over the page.
void respell(CEditorItem* item, const PObj::CUnicodeString& text, const PObj::CUnicodeString& language)
{
    CEditorStringArray list;
    list.Add(text);
    CRespellWordsCommand command(list, language);
    // The walk starts at the top parent, so other paragraphs that hold the same word are reached
    // too.
    if (!command.Execute(item->GetTopParent()))
        POBJ_INTERNAL_ERROR();
}

}  // namespace

// Turns the selection into a word index for executeOnWord. Without a local range the index is -1,
// and the overrides test for a negative index before they touch the word set. Items other than
// paragraphs go to the default handling.
bool CSelectedWordCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        const CEditorRange* range = GetLocalRange();
        return executeOnWord(paragraph, range ? paragraph->GetWordIndex(range) : -1);
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CIsSelectionOnUnknownWordCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (index < 0)
        return false;
    onUnknownWord = CInlineSpellingChecker::IsWordSpelledAsBad(paragraph->ParagraphWordSet().GetWord(index));
    return true;
}

// Returns true even when no word was found: "not on an unknown word" is a valid answer, not a
// failure. Clearing the flag here drops a value left by an earlier execution.
bool CIsSelectionOnUnknownWordCommand::AfterExecute(bool handled)
{
    if (!handled)
        onUnknownWord = false;
    return true;
}

bool CGetWordSuggestionsCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (index < 0)
        return false;
    // Emptied before the check, so a read-only paragraph or a well-spelled word yields an empty
    // list and still counts as handled. With no word the method has already left and the list is
    // untouched.
    suggestions.DeleteAll();
    if (!paragraph->IsReadOnly() && CInlineSpellingChecker::IsWordSpelledAsBad(paragraph->ParagraphWordSet().GetWord(index)))
        checkerOf(paragraph).GetSuggestions(index, maximum, suggestions);
    return true;
}

bool CApplySuggestionCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (paragraph->IsReadOnly() || index < 0)
        return false;
    // A local copy: the start and length describe the text before the edit and are needed until
    // the old word is deleted.
    const CParagraphWord word = paragraph->ParagraphWordSet().GetWord(index);
    const int s = word.Start, c = word.Length, n = suggestion.Length();
    if (c < 1) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    CRenderSystemX* system = paragraph->RenderSystem();
    // The refusals are all above this line, so a call that changes nothing creates no selection
    // event.
    system->CreateSelectionUndoEvent();
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    // The new text goes in behind the old word first, so that the paragraph never empties.
    for (int i = 0; i < n; i++) {
        // Each new character takes the params of the old one at the same offset, and the surplus
        // ones take those of the last. With s = 10, c = 3 and a suggestion of 5 characters, the
        // sources are 10, 11, 12, 12, 12 and the insert positions 13 to 17.
        rendered->GetCharParams(std::max(0, std::min(s + i, s + c - 1)), params);
        TextSupport::ResetRecAttributes(params);
        rendered->InsertChars(s + c + i, PObj::CUnicodeString(suggestion.Ptr() + i, 1), params);
    }
    // The inserts went in behind the old word, so s and c still address it. In the example 10 to
    // 12 are removed and the new text moves to 10 to 14.
    rendered->DeleteChars(s, c);
    system->RenderItemsNeedToRender();
    CEditorRange& range = system->SelectionSystem()->Range();
    // The position just behind the new text, 15 in the example. An empty suggestion only deletes
    // the word, and the position is then its old start.
    range.SetLocation(paragraph, s + n, true, 1);
    return true;
}

bool CAddWordToDictionaryCommand::ExecuteOnItem(CEditorItem* item)
{
    if (item->RenderSystem()->GetSpellSettings() == nullptr)
        POBJ_INTERNAL_ERROR();
    return CSelectedWordCommand::ExecuteOnItem(item);
}

bool CAddWordToDictionaryCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (index < 0)
        return false;
    // The page is respelled only when the checker reports the word as added; otherwise the
    // existing marks stay as they are.
    if (checkerOf(paragraph).AddToDictionary(parent, index))
        respell(paragraph, wordText(paragraph, index), paragraph->ParagraphWordSet().GetWord(index).Language);
    return true;
}

bool CAddWordToIgnoreListCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (index < 0)
        return false;
    // Text and language together form the key of an ignored word, so the same text in another
    // language is a separate entry.
    const PObj::CUnicodeString text = wordText(paragraph, index);
    const PObj::CUnicodeString language = paragraph->ParagraphWordSet().GetWord(index).Language;
    ISpellingIgnoredWordsStorage* storage = paragraph->RenderSystem()->IgnoredWordsStorage();
    if (storage == nullptr) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    // A word already in the storage is neither added again nor respelled, which spares a walk over
    // the whole page.
    if (!storage->HasWord(text, language)) {
        storage->AddWord(text, language);
        respell(paragraph, text, language);
    }
    return true;
}

bool CGetWordLanguageCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (index < 0)
        return false;
    language = paragraph->ParagraphWordSet().GetWord(index).Language;
    return true;
}

bool CSetWordLanguageCommand::executeOnWord(CEditorParagraph* paragraph, int index)
{
    if (paragraph->IsReadOnly() || index < 0)
        return false;
    const CParagraphWord word = paragraph->ParagraphWordSet().GetWord(index);
    PObj::CUnicodeString baseName;
    uint16_t id = 0;
    // Resolved before anything is applied: if no base language suits the requested one, the
    // command returns false and the word keeps its language.
    if (!LangSupport::GetMostSuitableBaseLanguageName(language, paragraph->RenderSystem()->LanguageDatabase(), baseName, id))
        return false;
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    params->SetLanguageId(id);
    params->SetLanguageName(baseName);
    params->ChangeFlags(CInlineSpellingChecker::CA_SpellerProofed, 0);
    // The params object is fresh and holds just the language and the cleared mark, so the mask
    // must limit the change to these. A wider mask would also overwrite the word's other
    // attributes with the values of the new object.
    paragraph->Paragraph()->ApplyParams(word.Start, word.Length, params, LanguageChangeMask, 0, true);
    return true;
}

// --- respelling ------------------------------------------------------------------------------------

CRespellWordsCommand::CRespellWordsCommand(const CEditorStringArray& wordList, const PObj::CUnicodeString& languageName)
    : CDefaultEditorCommand(DM_All), language(languageName)
{
    // ExecuteOnItem takes an empty list to mean every word, so a caller that names words must name
    // at least one.
    if (wordList.Size() == 0)
        POBJ_INTERNAL_ERROR();
    words.Add(wordList);
}

bool CRespellWordsCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    CInlineSpellingChecker checker = checkerOf(paragraph);
    // With a list only its words of the given language are marked; without one the whole paragraph
    // is.
    const bool marked = words.Size() > 0 ? checker.MarkAsNeedToCheckSpelling(words, language) : checker.MarkAllAsNeedToCheckSpelling();
    // The attribute is raised only when a word was marked, so paragraphs without a match are not
    // queued for the speller.
    if (marked)
        paragraph->SetAttributeUp(CEditorItem::A_SpellingPending, true);
    return true;
}

// --- the page's languages --------------------------------------------------------------------------

CGetAllLanguagesCommand::CGetAllLanguagesCommand(CRenderSystemX* renderSystem) : CDefaultEditorCommand(DM_All), system(renderSystem)
{
    if (system == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Both sources of names go through here, which keeps empty names and duplicates out of the list.
void CGetAllLanguagesCommand::addLanguage(const PObj::CUnicodeString& name)
{
    if (!name.IsEmpty() && !languages.Has(name))
        languages.Add(name);
}

// Collects from two places: the language setting of a text block and the characters of a
// paragraph. A block goes on to the default handling after its setting is read, while a paragraph
// ends the descent.
bool CGetAllLanguagesCommand::ExecuteOnItem(CEditorItem* item)
{
    if (system == nullptr)
        return false;
    if (auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(item); block && block->TextOrBarcodeBlock()->IsTextBlock()) {
        TextRendering::IBlock* rendered = block->Block()->GetBlock();
        // The rendered block and the page's block are matched by id. If the page's block or the
        // database is missing, the setting is skipped and the walk goes on.
        IBlock* layoutBlock = rendered ? system->GetBlockById(rendered->GetId()) : nullptr;
        auto* textBlock = PObj::CheckCast<ITextBlock>(layoutBlock);
        const ILanguageDatabase* database = system->LanguageDatabase();
        if (textBlock && database) {
            PObj::CArray<PObj::CUnicodeString> names;
            database->ParseBlockLanguageText(textBlock->GetLanguage(), names);
            ILanguages* all = database->Languages();
            for (int i = 0; i < names.Size(); i++) {
                const int found = all->Find(names[i]);
                if (found < 0)
                    continue;
                PObj::CPtr<IStdLanguage> language = all->Item(found);
                // A group is replaced by its members, and its own name is not listed.
                if (auto* group = dynamic_cast<IStdGroupLanguage*>(language.Ptr())) {
                    for (int k = 0; k < group->GetMembersCount(); k++)
                        addLanguage(group->GetMemberName(k));
                } else {
                    addLanguage(names[i]);
                }
            }
        }
        return CDefaultEditorCommand::ExecuteOnItem(item);
    }
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    CBaseToInternalLanguageNameCache* names = system->LanguageNameCache();
    for (int position = 0; rendered && position < rendered->GetLength();) {
        rendered->GetCharParams(position, params);
        // The text carries base names. With a cache the name is translated before it is listed;
        // without one it is listed as it stands.
        const PObj::CUnicodeString base = params->GetLanguageName();
        if (!base.IsEmpty())
            addLanguage(names ? names->GetInternalLanguageName(base) : base);
        // Jumps to the next change of language name, so a run is read once and not character by
        // character. From 0 with a change at 12 the next position is 12. The maximum forces at
        // least one step, so an answer that does not advance cannot stall the loop.
        position = std::max(position + 1, rendered->GetNextChange(position, ICharParams::CP_LanguageName, 0));
    }
    return true;
}
