// The editor view's recognition-variant and running-title operations that are not offered yet: each
// reports an internal error. This file goes when they are built.
#include "PelmUI/Editor/EditorHandler.h"

void CEditorHandler::GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray&, CEditorSymbolImageInfo*) const
{
    POBJ_INTERNAL_ERROR();
}
void CEditorHandler::ApplyRecognitionVariant(const PObj::CUnicodeString&, const PObj::CUnicodeString&) { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::IsPointInRunningTitle(const PObj::CPoint&) const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
