// Table cells read from images of their own: the ink inside the cell's rules, cut with a white
// margin and read with the segmentation that fits it (one character, one word, one line or a block
// of lines), so that a cell holding a single digit or word reads as it stands.
#pragma once

#include <vector>

#include "../tesseract/TesseractBacking.h"
#include "EngineInternal.h"

struct Pix;

namespace EngineImpl {

// What a cell holds: the box of its ink (page pixels; empty when it holds none) and the
// segmentation that fits it.
struct CCellContent {
    PObj::CRect Ink;
    EngineTesseract::TSegmentation Segmentation = EngineTesseract::SG_Block;
};

// The content of the cell's inside (its rectangle less the rules), on the page's image: rules
// left along the edges and specks are no ink.
PELM_EXPORT CCellContent FindCellContent(Pix* page, int resolution, const PObj::CRect& inside);

// Reads the cell's content with the reader (as one line at most with `oneLine`): when the fitting
// segmentation reads nothing, the others are tried. A lone letter whose capital looks the same
// ("x", "X") takes its case from the page's x-height in pixels (0: unknown). Boxes in page pixels;
// nothing for a cell without ink. With `inColour`, a cut from an 8-bit page is read as colour.
void ReadCellImage(EngineTesseract::IReader& reader, Pix* page, int resolution, const PObj::CRect& inside,
                   bool oneLine, int xHeight, std::vector<EngineTesseract::CParagraph>& paragraphs,
                   bool inColour = false);

// The median height of the letters without ascenders or descenders among the lines; 0 when
// there are too few.
int XHeightOf(const std::vector<EngineTesseract::CLine>& lines);

// Whether words read with the whole page may stand for a cell's text: enough of them, all read
// with confidence. Short content is read on its own, where the page's reading often loses it.
bool CellReadAlongHolds(const std::vector<EngineTesseract::CParagraph>& paragraphs);

}  // namespace EngineImpl
