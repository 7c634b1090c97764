// Layout of a page image from the blocks the backing found: block types, tables built from the
// rules in and around them, separators, and the reading order with containers for columns.
#pragma once

#include <vector>

#include "../tesseract/TesseractBacking.h"
#include "PageReader.h"

namespace EngineImpl {

// A picture block's box fitted to its picture (the bands of its region are cut to it): the rows and columns of plain paper along its edges
// (nothing darker than a light grey) are left out. The box stays as it is when it holds no such
// margin, or when what is left would be less than half its width or height.
PELM_EXPORT PObj::CRect FittedPicture(Pix* pix, const PObj::CRect& rect);

// The alignment of the paragraphs of a single line, which their lines cannot tell, from the
// other paragraphs near them that share some of their width (their column, or the page's
// columns under a heading across them): equally inset from both edges it is centred, at
// the right edge and well inset from the left it is set right; else it stays as read.
PELM_EXPORT void AlignLoneLines(std::vector<EngineTesseract::CLayoutBlock>& found);

// The page's blocks in reading order. Noise is dropped; rules around a table become its grid,
// other rules separators; a table block without rules or aligned cell gaps is text. Text found
// inside a table goes (its cells are read instead), and so do the blocks whose text lines a
// barcode given (decoded apart) covers, unless Tesseract reads real words in them. Words read with
// the page that no kept block, table or barcode holds become text blocks of their own, appended to
// the found blocks (read, with those words) so that they are read like the others; a word of no
// character (a picture read through) is none. The lone lines of the blocks are aligned first
// (AlignLoneLines).
PELM_EXPORT void ArrangeLayout(Pix* pix, std::vector<EngineTesseract::CLayoutBlock>& found, uint32_t ocrAttributes,
                               std::vector<CReaderBlock> barcodes, std::vector<CReaderBlock>& blocks);

// How many text blocks the check for lost words added in this process, and with how many words.
PELM_EXPORT void PageCheckCounts(size_t& blocks, size_t& words);

// The grid of a table in the rectangle: its rules (pixel runs of at least a tenth of an inch),
// and, unless rules alone are asked for, projection gaps where rules are missing (segment kind
// 2, ruled segments 1). The rectangle
// is narrowed to the outer rules when they lie inside it, unless it is kept (a table the user
// placed: rules inside its edges are lines of its grid).
void FindTableGrid(Pix* pix, uint32_t ocrAttributes, CReaderBlock& table, bool keepRect);

// Blocks (given in the reader's own order) in reading order: columns where a gutter wider than the
// line spacing runs through the text, left to right, a column of several blocks becoming a
// container; else bands from top to bottom. On a page of one column the reader's order stands.
PELM_EXPORT std::vector<CReaderBlock> ReadingOrder(std::vector<CReaderBlock> blocks, int lineSpacing = 0);

}  // namespace EngineImpl
