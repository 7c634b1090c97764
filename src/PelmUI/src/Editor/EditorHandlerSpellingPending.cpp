// The editor view's spelling, language and character operations that are not offered yet: each
// reports an internal error. This file goes when they are built.
#include "PelmUI/Editor/EditorHandler.h"

void CEditorHandler::RecheckSpelling() { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::IsSelectionOnUnknownWord() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CEditorHandler::GetSuggestions(CEditorStringArray&, int) const { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::ApplySuggestion(const PObj::CUnicodeString&) { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::AddToDictionary() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::GetLanguageVariants(CEditorStringArray&) const { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::GetCurrentWordLanguage(PObj::CUnicodeString&) const { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::SetCurrentWordLanguage(PObj::CUnicodeString) { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::SetCurrentWordViaDialog() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::AddCurrentWordToIgnoreList() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray&, CEditorSymbolImageInfo*) const
{
    POBJ_INTERNAL_ERROR();
}
void CEditorHandler::ApplyRecognitionVariant(const PObj::CUnicodeString&, const PObj::CUnicodeString&) { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::CanInsertCharacter() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
bool CEditorHandler::IsPointInRunningTitle(const PObj::CPoint&) const
{
    POBJ_INTERNAL_ERROR();
    return false;
}

// The first forms the window events and the host's idle processing need.

bool CEditorHandler::OnIdleAction() { return system ? system->IdleCheckSpelling() : false; }

void CEditorHandler::InsertCharacter(wchar_t c, const PObj::CUnicodeString& font, TFontFamily)
{
    renderSystem();
    if (!font.IsEmpty()) {
        POBJ_INTERNAL_ERROR();  // a character in a font of its own is not offered yet
        return;
    }
    // Replaces a selection that is not only a picture, as one undo step.
    system->OnChar(c);
    controllerUpdate();
}
