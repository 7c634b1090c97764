// Two drawing tools of the item tree: a scoped clip of a drawing context to a rectangle or region of
// the page, and the drawer of the page elements an item holds.
#pragma once

#include "PelmUI/Editor/EditorItem.h"

// Limits drawing to a rectangle or region (render units) widened by a margin in visible pixels (dx
// on the left and right, dy on the top and bottom) for its lifetime; the previous clip comes back
// when it goes.
class PELM_EXPORT CRegionClipSwitcher {
public:
    CRegionClipSwitcher(CGContext* context, const PObj::CRect& rect, const CRenderSystemX* system, int dx, int dy);
    CRegionClipSwitcher(CGContext* context, const Image::IRegion* region, const CRenderSystemX* system, int dx, int dy);
    ~CRegionClipSwitcher();
    CRegionClipSwitcher(const CRegionClipSwitcher&) = delete;
    CRegionClipSwitcher& operator=(const CRegionClipSwitcher&) = delete;
    // The rectangles clipped to (visible coordinates).
    const PObj::CArray<PObj::CRect>& ClipRects() const { return rects; }

private:
    void clip();

    CGContext* context;
    PObj::CArray<PObj::CRect> rects;
};

// Draws the children of an item that holds page elements: text flows layer by layer, then tables,
// pictures and captioned items whole.
class PELM_EXPORT CPageElementsItemDrawer {
public:
    // A null item is an internal error.
    explicit CPageElementsItemDrawer(const CEditorItem* item);
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const;

private:
    const CEditorItem* item;
};

// The area kept around an active item, shared by the items that repaint it when the active item
// changes.
namespace ActiveArea {

// The item's rendered rectangle in visible coordinates widened by the active border's inflation
// and width; a null item is an internal error.
PELM_EXPORT PObj::CRect ItemRect(const CEditorItem* item);
// Stores the fresh area; answers what to invalidate: both areas when they differ, else nothing.
PELM_EXPORT PObj::CRect Update(PObj::CRect& stored, const PObj::CRect& fresh);
// The first active child, or null.
PELM_EXPORT CEditorItem* FirstActiveChild(const CEditorItem* item);
// Invalidates on the item's viewport what changed: keeping the page structure, the area around the
// active item given (none: empty) against the stored one; flowing, the stored area, which empties.
PELM_EXPORT void Refresh(const CEditorItem* item, PObj::CRect& stored, const CEditorItem* active, bool keep);

}  // namespace ActiveArea

// Whether the page keeps its layout (view flag 0x1000) rather than flowing.
PELM_EXPORT bool IsSavingPageStructure(const CEditorItem* item);
