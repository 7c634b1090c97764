// Layout of a page image from the blocks the backing found: block types, tables built from the
// rules in and around them, separators, and the reading order with containers for columns.
#pragma once

#include <vector>

#include "../tesseract/TesseractBacking.h"
#include "PageReader.h"

namespace EngineImpl {

// The page's blocks in reading order. Noise is dropped; rules around a table become its grid,
// other rules separators; text found inside a table goes (its cells are read instead), and so do
// the blocks the barcodes given (decoded apart) cover: their bars and printed digits.
void ArrangeLayout(Pix* pix, const std::vector<EngineTesseract::CLayoutBlock>& found, uint32_t ocrAttributes,
                   std::vector<CReaderBlock> barcodes, std::vector<CReaderBlock>& blocks);

// The grid of a table in the rectangle: its rules (pixel runs of at least a tenth of an inch),
// and, unless rules alone are asked for, projection gaps where rules are missing (segment kind
// 2, ruled segments 1). The rectangle
// is narrowed to the outer rules when they lie inside it, unless it is kept (a table the user
// placed: rules inside its edges are lines of its grid).
void FindTableGrid(Pix* pix, uint32_t ocrAttributes, CReaderBlock& table, bool keepRect);

// Blocks in reading order: bands from top to bottom, within a band columns from left to right;
// a column of several blocks becomes a container.
std::vector<CReaderBlock> ReadingOrder(std::vector<CReaderBlock> blocks);

}  // namespace EngineImpl
