// The editor view's spelling, language and character operations over the page's item tree.
#include "PelmUI/Editor/EditorSpellingOperations.h"

#include "PObj/WarningState.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/SelectionUndo.h"

// A null result means that no system is attached or that it has no tree yet, and the methods below
// test for it before they do anything else with the system.
CEditorItem* CEditorSpellingOperations::tree() const { return system ? system->Tree() : nullptr; }

bool CEditorSpellingOperations::readOnly() const { return system && system->EditorStaticConfig()->IsInReadOnlyMode(); }

// Goes through system without a test, so it may be called only after tree() has given a non-null
// root, which implies a system. Passing true also demands the language database;
// AddCurrentWordToIgnoreList is the caller that does so.
void CEditorSpellingOperations::requireSpelling(bool languages) const
{
    if (system->GetSpellSettings() == nullptr || system->IgnoredWordsStorage() == nullptr || (languages && system->LanguageDatabase() == nullptr))
        POBJ_INTERNAL_ERROR();
}

void CEditorSpellingOperations::RecheckSpelling()
{
    if (CEditorItem* root = tree()) {
        CRespellWordsCommand command;
        if (!command.Execute(root))
            POBJ_INTERNAL_ERROR();
    }
}

bool CEditorSpellingOperations::OnIdleAction()
{
    // Inside a warning no idle checking is started. The null test belongs to the same condition
    // because the call below goes straight through system.
    if (PObj::IsInsideWarning() || system == nullptr)
        return false;
    return system->IdleCheckSpelling();
}

bool CEditorSpellingOperations::IsSelectionOnUnknownWord() const
{
    CEditorItem* root = tree();
    if (root == nullptr || !range().IsSet())
        return false;
    CIsSelectionOnUnknownWordCommand command(&range());
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
    return command.IsOnUnknownWord();
}

void CEditorSpellingOperations::GetSuggestions(CEditorStringArray& suggestions, int maximum) const
{
    // Emptied before the tree test, so a caller without a tree gets an empty list and not the
    // words of an earlier call.
    suggestions.DeleteAll();
    CEditorItem* root = tree();
    if (root == nullptr)
        return;
    requireSpelling(false);
    CGetWordSuggestionsCommand command(&range(), maximum);
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
    suggestions.Add(command.GetSuggestions());
}

void CEditorSpellingOperations::ApplySuggestion(const PObj::CUnicodeString& suggestion)
{
    CEditorItem* root = tree();
    if (root == nullptr)
        return;
    // A read-only document is an internal error here, not a quiet refusal, so the caller has to
    // rule it out before offering a replacement.
    if (readOnly())
        POBJ_INTERNAL_ERROR();
    requireSpelling(false);
    // The group is a local object that lasts until the method returns, so whatever the command
    // records for undo falls inside it.
    CSelectionUndoStackGroup group(system, system->UndoStack());
    CApplySuggestionCommand command(&range(), suggestion);
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
}

void CEditorSpellingOperations::AddToDictionary()
{
    CEditorItem* root = tree();
    if (root == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    requireSpelling(false);
    CAddWordToDictionaryCommand command(&range(), window);
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
}

void CEditorSpellingOperations::GetLanguageVariants(CEditorStringArray& languages) const
{
    if (system)
        system->GetAllLanguageNames(languages);
}

bool CEditorSpellingOperations::GetCurrentWordLanguage(PObj::CUnicodeString& language) const
{
    // Without a tree the answer is false and language keeps the value the caller gave it.
    CEditorItem* root = tree();
    if (root == nullptr)
        return false;
    CGetWordLanguageCommand command(&range());
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
    language = command.WordLanguage();
    return true;
}

void CEditorSpellingOperations::SetCurrentWordLanguage(const PObj::CUnicodeString& language)
{
    CEditorItem* root = tree();
    if (root == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CSetWordLanguageCommand command(&range(), language);
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
}

void CEditorSpellingOperations::SetCurrentWordViaDialog()
{
    PObj::CUnicodeString language;
    GetCurrentWordLanguage(language);
}

void CEditorSpellingOperations::AddCurrentWordToIgnoreList()
{
    CEditorItem* root = tree();
    if (root == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    requireSpelling(true);
    CAddWordToIgnoreListCommand command(&range());
    if (!command.Execute(root))
        POBJ_INTERNAL_ERROR();
}

void CEditorSpellingOperations::InsertCharacter(wchar_t c, const PObj::CUnicodeString& font, TFontFamily family)
{
    if (system == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Control characters are keys, not text.
    if (c < 32 || (c >= 127 && c <= 159))
        return;
    // Rendering is brought up to date before the selection is read, and again after the deletion
    // and the insertion. Items depend on it: a table's OnKeyDown, for one, raises an internal
    // error when its rendering is not valid.
    system->RenderItemsNeedToRender();
    {
        // Deleting the old selection and inserting the character share this group. The enclosing
        // braces close it before UpdateControllers runs.
        CSelectionUndoStackGroup group(system, system->UndoStack());
        CEditorRange& selection = range();
        // A selection of text goes first; a selection that is only a picture stays.
        const bool onlyPicture = selection.Cursor().GetItem() == selection.Anchor().GetItem() &&
                                 dynamic_cast<CEditorParagraph*>(selection.Cursor().GetItem()) == nullptr;
        if (selection.IsSet() && !selection.IsEmpty() && !onlyPicture && tree()) {
            // The key handler receives a pointer to a range it may change, so it is given a copy
            // and not the live selection.
            CEditorRange copy = selection;
            // 46 is 0x2E, the code that a table's OnKeyDown knows as VK_Delete.
            tree()->OnKeyDown(46, false, false, &copy);
            system->RenderItemsNeedToRender();
        }
        // Asked for again at this point, so that no root from before the deletion and the
        // rendering is used.
        CEditorItem* root = tree();
        if (root == nullptr)
            return;
        if (!font.IsEmpty()) {
            // The font goes with the character typed next.
            uint32_t mask = 0, fontMask = 0;
            // Starting from the current parameters keeps formatting already chosen for the next
            // character. Only when there are none is a new object created.
            PObj::CPtr<ICharParams> params(system->SelectionSystem()->CurrentCharParams(mask, fontMask));
            if (!params)
                params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            params->GetFontFormatting()->SetFace(font, family, 0);
            // Adds the face bit to the font mask and passes the other bits through unchanged, so a
            // size or style already marked there stays marked.
            system->SelectionSystem()->SetCurrentCharParams(params, mask, fontMask | IFontFormatting::F_FaceName);
        }
        root->OnChar(c);
        system->RenderItemsNeedToRender();
    }
    system->UpdateControllers(true);
}

bool CEditorSpellingOperations::CanInsertCharacter() const
{
    if (system == nullptr || readOnly() || tree() == nullptr)
        return false;
    // The cursor must stand in a paragraph. A cursor on a picture, on a whole table cell or on no
    // item gives a null cast and so false.
    auto* paragraph = dynamic_cast<CEditorParagraph*>(range().Cursor().GetItem());
    return paragraph != nullptr && !paragraph->IsReadOnly();
}
