// The used paragraph style filter.
#include "PelmUI/UsedParagraphStyleFilter.h"

#include "PObj/Core.h"

CUsedParagraphStyleFilter::CUsedParagraphStyleFilter(const IGlobalStyleStorage* globalStyles,
                                                     const IDeletedStylesStorage* deletedStyles)
    : globalStyles(globalStyles), deletedStyles(deletedStyles)
{
    // Both storages are needed by GetUsedStyles, which uses them without testing the pointers
    // again.
    if (!globalStyles)
        POBJ_INTERNAL_ERROR();
    if (!deletedStyles)
        POBJ_INTERNAL_ERROR();
}

void CUsedParagraphStyleFilter::GetUsedStyles(PObj::CArray<const IParagraphStyle*>& styles) const
{
    PObj::CPtr<ITextStyleNameTool> tool = PObj::CreateObject<ITextStyleNameTool>(L"Engine::ITextStyleNameTool");
    PObj::CPtr<IStylesPlacementInfo> placement = globalStyles->StylesPlacementInfo();
    PObj::CArray<const IFontStyle*> fontStyles;
    PObj::CArray<uint32_t> places;
    for (int i = 0; i < globalStyles->GetStylesCount(); i++) {
        const IParagraphStyle* style = globalStyles->GetStyle(i);
        bool used = false;
        fontStyles.DeleteAll();
        globalStyles->GetFontStyles(style, fontStyles);
        // One font style with at least one place is enough, so the search stops at the first hit.
        for (int k = 0; k < fontStyles.Size() && !used; k++) {
            places.DeleteAll();
            placement->GetPlaces(fontStyles[k], places);
            used = !places.IsEmpty();
        }
        // A style without any place still counts as used if the name tool recognizes it and its id
        // is not among the deleted styles.
        if (!used && tool->IsStyleName(style))
            used = !deletedStyles->HasStyle(style->GetId());
        // Results are added to what the array already holds; the caller empties it first if only
        // these styles are wanted.
        if (used)
            styles.Add(style);
    }
}
