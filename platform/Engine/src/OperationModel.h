// How operations and the processor's synchronous calls change pages: through the model's public
// interfaces only. Every function runs on the batch's thread; the page must be locked.
#pragma once

#include <functional>
#include <vector>

#include "PageReader.h"

namespace EngineImpl {

IBlocks* RootBlocks(IBatchPage* page);
// Removes every block of the page (their texts go with them); or every one but the analysis areas.
void RemoveAllBlocks(IBatchPage* page, bool keepAnalysisAreas = false);
// The rectangles of the page's analysis areas, in document order.
std::vector<PObj::CRect> AnalysisAreasOf(IBatchPage* page);
// Whether the page has blocks other than analysis areas.
bool HasBlocksToRead(IBatchPage* page);
// Empties every text of the page's blocks.
void ClearTexts(IBatchPage* page);
// A new block at the index of the container; a table gets its grid lines.
IBlock* InsertBlock(IBlocks* container, int index, const CReaderBlock& block);
// Puts the text into the block's first text element (made when it has none), emptying it first.
void SetBlockText(IBatchPage* page, IBlock* block, const CReaderText& text);
// A block the reader gave its text is recognised (flag 2): a text or barcode block with its text,
// a table whose cells were read.
void MarkRecognized(IBlock* block);
// Gives a barcode block its kind and a barcode element with the decoded text.
void SetBarcodeText(IBatchPage* page, IBlock* block, const CReaderBlock& read);
// Characters of the page's texts, blanks apart, and the uncertain ones.
void CountSymbols(IBatchPage* page, int& total, int& uncertain);
PObj::CRect BoundsOf(const IBlock* block);
// The page's block with the id, or null.
IBlock* FindBlock(IBatchPage* page, const PObj::CUnicodeString& id);
// The text blocks and table cells of the block (the block itself when it is one), with their
// ids, in document order.
void ReadableBlocks(const IBlock* block, std::vector<CReaderBlock>& blocks);
// The rectangles of a table's cells for the grid lines, row by row.
std::vector<PObj::CRect> CellRects(const CReaderBlock& table);
// Sets the event (IBatchPageEditor::TEvent) with the user, the application and the text, now;
// or clears it.
void SetPageEvent(IBatchPage* page, int event, const PObj::CUnicodeString& text);
void ClearPageEvent(IBatchPage* page, int event);

}  // namespace EngineImpl

namespace EngineImpl {

// Runs the work on each page of a synchronous call, the page locked: Start, per page Begin and
// End with progress, End; PumpMessages and IsCancelled between pages. A page the work refuses with
// a check error gets a page message and bit 2; a cancellation gives 1 (and 2 when pages are left).
uint32_t RunOnPages(IBatchPages* collection, const CBatchPagesArray& pages, IProcessingCallback* callback,
                    IPagesProcessingCallback* pagesCallback, const std::function<void(IBatchPage*)>& work);

}  // namespace EngineImpl
