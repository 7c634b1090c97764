// The titled two-column page generated, read by the engine with Tesseract and given its page
// structure: the top text line is the header, the bottom one the footer, one section of two
// columns parted at the rule between them; the column rule the reader found as a separator is
// given to the renderer as the thin picture it reads rules from.
#pragma once

#include <memory>

#include "Engine/Batch.h"
#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "PageGenerator.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"

namespace EditorPageTesting {

// An item of a page structure (image pixels), of the block when one is given.
inline CPageStructureItem StructureItem(int kind, const PObj::CRect& rect, ::IBlock* block = nullptr, int columns = 0)
{
    CPageStructureItem value;
    value.Kind = kind;
    value.Rect = rect;
    value.Columns = columns;
    if (block)
        value.Block.CreateFromString(block->GetId());
    return value;
}

// A page read by the engine, locked while the object lives.
class CSheetRead {
public:
    virtual ~CSheetRead() {}
    virtual IBatch* Batch() const = 0;
    virtual IBatchPage* Page() const = 0;
};

// The generated sheet read by the engine (with Tesseract; barcodes sought when asked). Null (after
// a test failure) when the page cannot be read or has no blocks.
std::unique_ptr<CSheetRead> ReadSheet(PageGenerator::CPage sheet, bool barcodes = false);

class CTitledRead : public CSheetRead {
public:
    // Image pixels.
    virtual PObj::CRect Rule() const = 0;
    virtual PObj::CRect Header() const = 0;
    virtual PObj::CRect Footer() const = 0;
};

// Null (after a test failure) when the page cannot be read. The page is locked while the object
// lives.
std::unique_ptr<CTitledRead> ReadTitledPage();

}  // namespace EditorPageTesting
