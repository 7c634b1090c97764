// Small text and geometry functions over the engine's text model.
#pragma once

#include <cstdint>

#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

namespace TextSupport {

extern const wchar_t* const AbstractTextClass;  // "Text::AbstractText"
extern const wchar_t* const CharParamsClass;    // "Text::CharParams"
extern const wchar_t* const UndefinedListTemplateId;
extern const wchar_t* const UndefinedListInstanceId;

struct CTextPos {
    int Paragraph = 0;
    int Position = 0;
};

PObj::CPtr<IAbstractText> CreateText(const PObj::CUnicodeString& text, const ICharParams* params);
void ParagraphRangeReplace(IAbstractTextParagraph* paragraph, int position, int length,
                           const PObj::CUnicodeString& text);
void MarkReadOnlyTextAsModifiedByUser(IText* text);

void ResetRecAttributes(ICharParams* params);
void ResetRecAttributes(IAbstractTextParagraph* paragraph);
void ResetRecAttributes(IAbstractText* text);
void CopyCharParams(ICharParams* destination, const ICharParams* source, uint32_t mask, uint32_t formattingMask);

// The first rectangle holding the point (index), or false and the number of rectangles.
bool PtInRegion(const PObj::CPoint& point, const PObj::CArray<PObj::CRect>& rects, int& index);
PObj::CRect GetBlockBox(const IBlock* block);
PObj::CRect GetAllBlocksBox(const ILayout* layout);
bool IsRecognized(const IBlock* block);

bool IsBreakSymbol(wchar_t c);
void RemoveBreakSymbols(PObj::CUnicodeString& text);
void RemoveLineBreaks(PObj::CUnicodeString& text);
int CompareTextPos(const CTextPos& a, const CTextPos& b);
// Not available on this platform: internal error.
int GetDraftFontFamily(void* context, const PObj::CUnicodeString& fontName);

}  // namespace TextSupport
