// The highlight of the paragraphs of the style the editor highlights, drawn for one item.
#pragma once

#include "PObj/Base.h"

class CEditorItem;
class CRenderSystemX;
struct CGContext;

class PELM_EXPORT CParagraphStylePainter {
public:
    // A null item or render system is an internal error.
    CParagraphStylePainter(CEditorItem* item, CRenderSystemX* system);
    // Fills the area of the item's text of the highlighted style in the first highlight colour, and
    // the hot part of it (between the two highlight positions) in the second; nothing when no style
    // is highlighted or the item holds none of its text.
    void Draw(CGContext* context) const;

private:
    CEditorItem* item;
    CRenderSystemX* system;
};
