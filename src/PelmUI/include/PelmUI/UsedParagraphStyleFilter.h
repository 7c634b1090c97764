// Picks the paragraph styles of a document that count as used: text carries one of their font
// styles, or they are styles of the engine's own that the user has not deleted.
#pragma once

#include "Engine/Text.h"
#include "PObj/Array.h"

class PELM_EXPORT CUsedParagraphStyleFilter {
public:
    // Both storages are required (internal errors otherwise) and stay the caller's.
    CUsedParagraphStyleFilter(const IGlobalStyleStorage* globalStyles, const IDeletedStylesStorage* deletedStyles);

    // Appends the used styles, in the storage's order, behind what the array holds.
    void GetUsedStyles(PObj::CArray<const IParagraphStyle*>& styles) const;

private:
    const IGlobalStyleStorage* globalStyles;
    const IDeletedStylesStorage* deletedStyles;
};
