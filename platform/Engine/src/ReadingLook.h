// How the text of a paragraph read from a page image looks: its size from its letters' heights,
// its weight from its strokes, its face (serif or sans) from its letters' feet, its alignment from
// its lines' edges.
#pragma once

#include "../tesseract/TesseractBacking.h"
#include "EngineInternal.h"

struct Pix;

namespace EngineImpl {

struct CParagraphLook {
    int SizeTwips = 0;    // 0: not told
    bool Bold = false;
    int Alignment = -1;  // IParagraphParams: 0 left, 1 centre, 2 right, 3 justified; -1 not told
    int Family = 0;      // IFontFormatting::TFamily: serif or sans where the letters' feet tell it
};

// The look of the paragraph read from the image at the resolution (dots per inch).
PELM_EXPORT CParagraphLook LookOf(const EngineTesseract::CParagraph& paragraph, Pix* pix, int resolution);

}  // namespace EngineImpl
