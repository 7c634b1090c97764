// The editor view's spelling, language and character operations: thin forwards to the operations
// over the page's item tree.
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/EditorSpellingOperations.h"

namespace {

// Builds a short-lived CEditorSpellingOperations over the render system for each call, so no
// spelling state is kept here between calls. The const queries pass a null window, while the other
// operations pass the view's frame. No method checks for a render tree at this level; the pointer
// goes on as it is.
CEditorSpellingOperations operationsOf(CRenderSystemX* system, WEMU::CFrameWindow* window)
{
    return CEditorSpellingOperations(system, window);
}

}  // namespace

void CEditorHandler::RecheckSpelling() { operationsOf(system.get(), &frame).RecheckSpelling(); }
bool CEditorHandler::OnIdleAction() { return operationsOf(system.get(), &frame).OnIdleAction(); }
bool CEditorHandler::IsSelectionOnUnknownWord() const { return operationsOf(system.get(), nullptr).IsSelectionOnUnknownWord(); }
void CEditorHandler::GetSuggestions(CEditorStringArray& suggestions, int maximum) const
{
    operationsOf(system.get(), nullptr).GetSuggestions(suggestions, maximum);
}
void CEditorHandler::ApplySuggestion(const PObj::CUnicodeString& suggestion) { operationsOf(system.get(), &frame).ApplySuggestion(suggestion); }
void CEditorHandler::AddToDictionary() { operationsOf(system.get(), &frame).AddToDictionary(); }
void CEditorHandler::GetLanguageVariants(CEditorStringArray& languages) const { operationsOf(system.get(), nullptr).GetLanguageVariants(languages); }
void CEditorHandler::GetCurrentWordLanguage(PObj::CUnicodeString& language) const
{
    operationsOf(system.get(), nullptr).GetCurrentWordLanguage(language);
}
void CEditorHandler::SetCurrentWordLanguage(PObj::CUnicodeString language) { operationsOf(system.get(), &frame).SetCurrentWordLanguage(language); }
void CEditorHandler::SetCurrentWordViaDialog() { operationsOf(system.get(), &frame).SetCurrentWordViaDialog(); }
void CEditorHandler::AddCurrentWordToIgnoreList() { operationsOf(system.get(), &frame).AddCurrentWordToIgnoreList(); }
void CEditorHandler::InsertCharacter(wchar_t c, const PObj::CUnicodeString& font, TFontFamily family)
{
    // Characters typed in OnChar also arrive here, with an empty font name. OnChar has by then
    // dropped control characters, read-only views and keys typed at a message. None of that is
    // checked again, so a direct caller has to make its own checks.
    operationsOf(system.get(), &frame).InsertCharacter(c, font, family);
}
bool CEditorHandler::CanInsertCharacter() const { return operationsOf(system.get(), nullptr).CanInsertCharacter(); }
