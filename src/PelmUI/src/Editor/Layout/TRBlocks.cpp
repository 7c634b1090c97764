// The block adapters the text renderer reads.
#include "PelmUI/Editor/Layout/TRLayout.h"

// --- CTRBlock ----------------------------------------------------------------------------------------

CTRBlock::CTRBlock(::IBlock* engineBlock) : block(engineBlock)
{
    if (!engineBlock)
        POBJ_INTERNAL_ERROR();
    // The region object is created once and then only refilled, so it must exist before readRegion
    // runs below.
    region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    // Subscribes the adapter itself to its engine block. The destructor has to undo this on the
    // same source, otherwise the block would go on notifying a destroyed object.
    PObj::CheckCast<INotifySource<::IBlockNotification>>(engineBlock)->Advise(this, NotificationPriority);
    // Notifications report only later changes, so the starting rectangles have to be read here.
    readRegion();
}

CTRBlock::~CTRBlock()
{
    PObj::CheckCast<INotifySource<::IBlockNotification>>(block.Ptr())->Unadvise(this);
}

int CTRBlock::GetType() const
{
    return shellToTRBlockType(block->GetType());
}

PObj::CUnicodeString CTRBlock::GetId() const
{
    return block->GetId();
}

uint32_t CTRBlock::GetBackgroundColor() const
{
    return block->GetBackgroundColor();
}

// Copies the block's current rectangles into the existing region object, replacing its contents
// rather than the object. Called at construction and again on each region change.
void CTRBlock::readRegion()
{
    CRegionRects rects;
    block->GetRegion(rects);
    region->SetRects(rects);
}

// Common exit for the events this adapter forwards. The caller picks the sink method through a
// member pointer, and the sinks receive this adapter in place of the engine block.
void CTRBlock::notifySinks(void (TextRendering::IBlockNotification::*call)(TextRendering::IBlock*))
{
    PObj::CPtr<CTRBlock> keep(this);  // a sink may release the adapter
    ForEachSink([this, call](TextRendering::IBlockNotification* sink) { (sink->*call)(this); });
}

void CTRBlock::NotifyBlockRegionChanged(::IBlock*, const CRegionRects&)
{
    // The block's own rectangles count, not those passed.
    readRegion();
    // Sent only after the region was refilled, so a sink that reads the region inside the call
    // gets the new rectangles.
    notifySinks(&TextRendering::IBlockNotification::NotifyBlockRegionChanged);
}

void CTRBlock::NotifyBeforeBlockAttributesChange(::IBlock*, uint32_t mask)
{
    // Bit 0x2 turns an attribute change into a structure change for the renderer. Without it
    // nothing is sent beforehand: mask 0x1 gives no notice here and an attributes notice
    // afterwards, while 0x6 gives the structure notice both times.
    if (mask & 0x2)
        notifySinks(&TextRendering::IBlockNotification::NotifyBeforeBlockStructureChange);
}

// Uses the same bit test as the "before" handler, so a structure notice sent there gets its
// matching "after" notice. Keep the two tests in step.
void CTRBlock::NotifyAfterBlockAttributesChange(::IBlock*, uint32_t mask)
{
    if (mask & 0x2)
        notifySinks(&TextRendering::IBlockNotification::NotifyAfterBlockStructureChange);
    else
        notifySinks(&TextRendering::IBlockNotification::NotifyAfterBlockAttributesChange);
}

void CTRBlock::NotifyBeforeBlockStructureChange(::IBlock*)
{
    notifySinks(&TextRendering::IBlockNotification::NotifyBeforeBlockStructureChange);
}

void CTRBlock::NotifyAfterBlockStructureChange(::IBlock*)
{
    notifySinks(&TextRendering::IBlockNotification::NotifyAfterBlockStructureChange);
}

void CTRBlock::NotifyAfterBlockStateChange(::IBlock*)
{
    // The renderer gets a state change as a plain attributes change; no separate event is
    // forwarded.
    notifySinks(&TextRendering::IBlockNotification::NotifyAfterBlockAttributesChange);
}

// Translates between two separate enumerations, so a new engine type needs its own case here.
// Containers have none and end in the internal error.
int CTRBlock::shellToTRBlockType(int type)
{
    switch (type) {
    case Engine::BT_Text: return TextRendering::IBlock::BT_Text;
    case Engine::BT_Picture: return TextRendering::IBlock::BT_Picture;
    case Engine::BT_Table: return TextRendering::IBlock::BT_Table;
    case Engine::BT_Barcode: return TextRendering::IBlock::BT_Barcode;
    default: POBJ_INTERNAL_ERROR(); return TextRendering::IBlock::BT_Text;
    }
}

// Not an identity mapping: 1 and 2 trade places and 3 joins 1, so engine kinds 0, 1, 2, 3 become
// 0, 2, 1, 2. The engine kind can't be recovered from the result.
int CTRBlock::shellToTRSeparatorType(int type)
{
    switch (type) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 2;
    default: POBJ_INTERNAL_ERROR(); return 0;
    }
}

// Values 0 to 7 pass through unchanged; -1 or 8 is an internal error.
int CTRBlock::shellToTRTextOrientation(int orientation)
{
    if (orientation < 0 || orientation > 7)
        POBJ_INTERNAL_ERROR();
    return orientation;
}

// Directions 0 and 2 both give reading type 0, and only 1 gives 1.
int CTRBlock::shellToTRReadingType(int direction)
{
    switch (direction) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 0;
    default: POBJ_INTERNAL_ERROR(); return 0;
    }
}

// --- CTRTextBlock --------------------------------------------------------------------------------------

::ITextBlock* CTRTextBlock::text() const
{
    // The cast relies on the creators choosing this class for BT_Text blocks only, as
    // createTRBlock and recreateCellTRBlocks do.
    return PObj::CheckCast<::ITextBlock>(block.Ptr());
}

int CTRTextBlock::GetTextOrientation() const
{
    return shellToTRTextOrientation(text()->GetOrientation());
}

int CTRTextBlock::GetTextReadingType() const
{
    return shellToTRReadingType(text()->GetDirection());
}

bool CTRTextBlock::IsTextInverted() const
{
    // Only the value 1 counts as inverted; any other inversion value reads as false.
    return text()->GetInversion() == 1;
}

int CTRTextBlock::GetTextRole() const
{
    return text()->GetRole();
}

// --- CTRPictureBlock -------------------------------------------------------------------------------------

bool CTRPictureBlock::IsBackground() const
{
    return block->GetLayer() == 0;
}

// --- CTRTableBlock ---------------------------------------------------------------------------------------

CTRTableBlock::CTRTableBlock(::IBlock* engineBlock) : CTRBlock(engineBlock)
{
    // Builds the cell adapters at once, so GetCellBlock can answer before any notification has
    // arrived.
    recreateCellTRBlocks();
}

CTRTableBlock::~CTRTableBlock() = default;

::ITableBlock* CTRTableBlock::table() const
{
    return PObj::CheckCast<::ITableBlock>(block.Ptr());
}

int CTRTableBlock::GetColumnsCount() const
{
    // The outer edges count as separators too: 4 vertical separators enclose 3 columns. Rows are
    // counted the same way.
    return table()->VSeparators()->Count() - 1;
}

int CTRTableBlock::GetRowsCount() const
{
    return table()->HSeparators()->Count() - 1;
}

int CTRTableBlock::GetVertSeparatorPosition(int separator) const
{
    return table()->VSeparators()->Item(separator)->GetPosition();
}

int CTRTableBlock::GetHorzSeparatorPosition(int separator) const
{
    return table()->HSeparators()->Item(separator)->GetPosition();
}

int CTRTableBlock::GetVertSeparatorType(int separator, int segment)
{
    return shellToTRSeparatorType(table()->VSeparators()->Item(separator)->GetSegmentKind(segment));
}

int CTRTableBlock::GetHorzSeparatorType(int separator, int segment)
{
    return shellToTRSeparatorType(table()->HSeparators()->Item(separator)->GetSegmentKind(segment));
}

int CTRTableBlock::GetCellsCount() const
{
    return table()->Cells()->Count();
}

PObj::CRect CTRTableBlock::GetCellRect(int cell) const
{
    return table()->Cells()->Item(cell)->GetGridRect();
}

int CTRTableBlock::FindCellIndex(const PObj::CPoint& point)
{
    return table()->Cells()->IndexAt(point);
}

// Depends on cells running parallel to the engine's cell list. A differing count means the
// adapters are out of date, so the call reports an error and returns null instead of a wrong cell.
TextRendering::IBlock* CTRTableBlock::GetCellBlock(int cell)
{
    const int count = GetCellsCount();
    if (cell < 0 || cell >= count || count != cells.Size()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return cells[cell].Ptr();
}

const TextRendering::IBlock* CTRTableBlock::GetCellBlock(int cell) const
{
    return const_cast<CTRTableBlock*>(this)->GetCellBlock(cell);
}

// Rebuilds all cell adapters in engine order, so that cells[i] belongs to engine cell i. Adapters
// handed out earlier are no longer the table's own after this.
void CTRTableBlock::recreateCellTRBlocks()
{
    cells.DeleteAll();
    ITableCells* list = table()->Cells();
    for (int i = 0; i < list->Count(); i++) {
        ::IBlock* cellBlock = list->Item(i)->GetBlock();
        PObj::CPtr<CTRBlock> adapter;
        // A cell without a block is given -1 and lands in the default branch, together with any
        // type other than picture or text.
        switch (cellBlock ? cellBlock->GetType() : -1) {
        case Engine::BT_Picture: adapter = new CTRPictureBlock(cellBlock); break;
        case Engine::BT_Text: adapter = new CTRTextBlock(cellBlock); break;
        default: POBJ_INTERNAL_ERROR(); break;
        }
        adapter->SetLayout(layout);
        cells.Add(adapter);
    }
    if (cells.Size() != list->Count())
        POBJ_INTERNAL_ERROR();
}

void CTRTableBlock::NotifyBeforeBlockStructureChange(::IBlock* changed)
{
    CTRBlock::NotifyBeforeBlockStructureChange(changed);
}

void CTRTableBlock::NotifyAfterBlockStructureChange(::IBlock* changed)
{
    // The cells are rebuilt before the sinks hear of the change. In the reverse order a sink
    // calling GetCellBlock could meet a count mismatch or an old adapter.
    recreateCellTRBlocks();
    CTRBlock::NotifyAfterBlockStructureChange(changed);
}
