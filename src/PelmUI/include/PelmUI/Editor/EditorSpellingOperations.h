// The editor view's spelling, language and character operations: each checks its preconditions,
// runs one editor command on the item tree of the page shown and hands back the command's result.
// The editor view forwards its operations of this kind here.
#pragma once

#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/EditorViewSettings.h"

namespace WEMU {
class CWindow;
}

class PELM_EXPORT CEditorSpellingOperations {
public:
    // The render system of the page shown (null: no page) and the view's window (the parent of the
    // dictionary's dialogs; may be null).
    CEditorSpellingOperations(CRenderSystemX* system, const WEMU::CWindow* window) : system(system), window(window) {}

    // Every word of the page is checked again.
    void RecheckSpelling();
    // One further word checked; false while a warning box is up, without a page, or when nothing is
    // left to check.
    bool OnIdleAction();
    bool IsSelectionOnUnknownWord() const;
    // The list is emptied, then filled with at most maximum corrections of the word at the selection.
    void GetSuggestions(CEditorStringArray& suggestions, int maximum) const;
    // The word at the selection replaced by the suggestion, one undo step.
    void ApplySuggestion(const PObj::CUnicodeString& suggestion);
    // The word at the selection goes to its language's user dictionary; the dictionary's failure
    // reaches the caller.
    void AddToDictionary();
    void GetLanguageVariants(CEditorStringArray& languages) const;
    // False without a page (the output is left as it was).
    bool GetCurrentWordLanguage(PObj::CUnicodeString& language) const;
    void SetCurrentWordLanguage(const PObj::CUnicodeString& language);
    // There is no dialog: the current word's language is read and nothing more happens.
    void SetCurrentWordViaDialog();
    void AddCurrentWordToIgnoreList();
    // A typed character (empty font name) or one of the host's symbol table in its font: over a
    // selection of text the selection goes first; one undo step.
    void InsertCharacter(wchar_t c, const PObj::CUnicodeString& font, TFontFamily family);
    bool CanInsertCharacter() const;

private:
    // The item tree; an operation that needs one and finds none reports an internal error.
    CEditorItem* tree() const;
    bool readOnly() const;
    // Spell settings and the ignored-words storage (and the language database when asked) must be there.
    void requireSpelling(bool languages) const;
    CEditorRange& range() const { return system->SelectionSystem()->Range(); }

    CRenderSystemX* system;
    const WEMU::CWindow* window;
};
