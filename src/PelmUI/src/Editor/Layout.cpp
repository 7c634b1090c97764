// The exact page, its layout of blocks and its black separator lines.
#include <algorithm>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "MessageFontScope.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/EditorViewSettings.h"
#include "../RegisteredMessage.h"
#include "ShellTools/TextSupport.h"
#include "Toolset/Drawing/GDISupport.h"

namespace {

const PObj::CMessage MSG_PU_NO_BLOCKS = PelmUIMessages::Registered(L"MSG_PU_NO_BLOCKS", L"Blank page");

constexpr uint32_t EVF_KeepBlockStructureFlag = 0x1;
constexpr uint32_t EVF_BlackSeparatorsFlag = 0x10000;

PObj::CRect normalized(PObj::CRect r)
{
    r.NormalizeRect();
    return r;
}

// Gives null when the child's node is not a block, so callers have to test the result or compare
// it.
TextRendering::IRenderedBlock* renderedBlock(const CEditorItem* child)
{
    return dynamic_cast<TextRendering::IRenderedBlock*>(child->RenderedNode());
}

}  // namespace

// --- layout -------------------------------------------------------------------------------------

CEditorLayout::CEditorLayout(CRenderSystemX* system, TextRendering::IRenderedLayout* layout) : CEditorFakeDefaultSwitcherItem(system)
{
    SetRenderedItem(layout);
    PObj::CheckCast<INotifySource<TextRendering::IRenderedLayoutNotification>>(layout)->Advise(this, 0);
}

// The subscription is ended on the same rendered layout that the constructor subscribed to.
CEditorLayout::~CEditorLayout()
{
    PObj::CheckCast<INotifySource<TextRendering::IRenderedLayoutNotification>>(RenderedNode())->Unadvise(this);
}

TextRendering::IRenderedLayout* CEditorLayout::Layout() const { return PObj::CheckCast<TextRendering::IRenderedLayout>(RenderedNode()); }

void CEditorLayout::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        // Block i follows block i - 1: each goes to the end.
        TextRendering::IRenderedLayout* layout = Layout();
        // A block for which no item is made is left out here, and checkCount then reports the
        // difference.
        for (int i = 0; i < layout->GetBlocksCount(); i++)
            if (CEditorItem* item = CEditorBlockCreator::CreateEditorBlock(RenderSystem(), layout->GetBlock(i).Ptr()))
                AddLast(item);
        checkCount();
    });
}

bool CEditorLayout::isSavingBlockStructure() const { return (EditorSettings()->GetFlags() & EVF_KeepBlockStructureFlag) != 0; }

bool CEditorLayout::IsFake() const { return RenderSystem()->IsFullScreenMessage(); }

// Child i must show block i of the rendered layout. The notifications and the hit search pair the
// two by position, so a differing count would match items with the wrong blocks.
void CEditorLayout::checkCount() const
{
    if (ChildrenCount() != Layout()->GetBlocksCount())
        POBJ_INTERNAL_ERROR();
}

void CEditorLayout::checkLayout(const TextRendering::IRenderedLayout* layout) const
{
    if (layout != Layout())
        POBJ_INTERNAL_ERROR();
}

void CEditorLayout::doInsertBlock(int index, TextRendering::IRenderedBlock* block)
{
    CEditorItem* item = CEditorBlockCreator::CreateEditorBlock(RenderSystem(), block);
    if (item == nullptr)
        return;
    // The second argument is the child that now stands at the index, or null for the end. With
    // children A, B, C and index 2, Child(1) is B and its successor is C, so the new item goes
    // between them.
    InsertChild(item, index == 0 ? First() : (Child(index - 1) ? Child(index - 1)->Next() : nullptr));
}

// Discards the item and clears the selection and the current block while the child is still in the
// tree, so that neither goes on referring to it.
void CEditorLayout::doDeleteBlock(int index)
{
    CEditorItem* child = Child(index);
    if (child == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Detaching takes the child out of the tree, so this owner is what frees it at the end of the
    // method.
    PObjExt::CPtrOwner<CEditorItem> owner(child);
    child->DiscardAll();
    SelectionSystem()->Range().Reset();
    RenderSystem()->SetCurrentBlock(PObj::CUnicodeString());
    child->Delete();
    child->Detach();
}

CEditorItem* CEditorLayout::findActiveItem() const { return ActiveArea::FirstActiveChild(this); }

void CEditorLayout::NotifyLayoutBlocksAdded(TextRendering::IRenderedLayout* layout, const PObj::CArray<int>& indices)
{
    checkLayout(layout);
    std::vector<int> sorted(indices.GetPtr(), indices.GetPtr() + indices.Size());
    // Indices count in the new layout, so they are taken in ascending order. Adding 1 and 3 to A,
    // B gives A, X, B and then A, X, B, Y; starting with 3 would find no child 2 to stand behind.
    std::sort(sorted.begin(), sorted.end());
    for (int index : sorted)
        doInsertBlock(index, layout->GetBlock(index).Ptr());
    checkCount();
    SelectionSystem()->Range().Invalidate();
}

void CEditorLayout::NotifyLayoutBlocksDeleted(TextRendering::IRenderedLayout* layout, const PObj::CArray<int>& indices,
                                              const PObj::CArray<PObj::CPtr<TextRendering::IRenderedBlock>>&)
{
    checkLayout(layout);
    std::vector<int> sorted(indices.GetPtr(), indices.GetPtr() + indices.Size());
    // Indices count in the old layout, so the highest goes first. Deleting 1 before 3 would shift
    // the later children down, and 3 would then hit the wrong one.
    std::sort(sorted.begin(), sorted.end(), [](int a, int b) { return a > b; });
    for (int index : sorted)
        doDeleteBlock(index);
    SelectionSystem()->Range().Invalidate();
}

// newIndices[i] is the new position of the child now at i: with {2, 0, 1} the children A, B, C
// become B, C, A.
void CEditorLayout::NotifyLayoutBlocksRenumbered(TextRendering::IRenderedLayout* layout, const PObj::CArray<int>& newIndices)
{
    checkLayout(layout);
    const int count = ChildrenCount();
    // Checked before anything is detached, so a refused call leaves the tree as it was.
    if (count != layout->GetBlocksCount() || count != newIndices.Size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::vector<CEditorItem*> children;
    // The items are only detached, not deleted, so they keep their state. They are collected in
    // their old order, which the fallback below needs.
    while (CEditorItem* child = First()) {
        child->Detach();
        children.push_back(child);
    }
    std::vector<CEditorItem*> order(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; i++) {
        const int to = newIndices[i];
        // A slot already taken means that a target index occurs twice.
        if (to < 0 || to >= count || order[static_cast<size_t>(to)] != nullptr) {
            // Not a permutation: keep the old order.
            POBJ_INTERNAL_ERROR();
            order.assign(children.begin(), children.end());
            break;
        }
        order[static_cast<size_t>(to)] = children[static_cast<size_t>(i)];
    }
    // The detached children are put back whichever order was chosen, so none is lost.
    for (CEditorItem* child : order)
        AddLast(child);
    checkCount();
    for (int i = 0; i < count; i++)
        if (renderedBlock(Child(i)) != layout->GetBlock(i).Ptr())
            POBJ_INTERNAL_ERROR();
    SelectionSystem()->Range().Invalidate();
}

// --- hit search ---------------------------------------------------------------------------------

CEditorItem* CEditorLayout::FindBlockByPoint(const PObj::CPoint& point, bool& inRegion)
{
    checkCount();
    // Background pictures are searched only if no other block is hit, so a block lying on such a
    // picture is found before it.
    CEditorItem* found = findItemByPointOnLayer(point, false, inRegion);
    return found ? found : findItemByPointOnLayer(point, true, inRegion);
}

// A point hits a block by its region, or failing that by the region's bounding rectangle. inRegion
// tells the caller which of the two applied to the block returned.
CEditorItem* CEditorLayout::findItemByPointOnLayer(const PObj::CPoint& point, bool background, bool& inRegion)
{
    inRegion = false;
    TextRendering::IRenderedLayout* layout = Layout();
    CEditorItem* best = nullptr;
    bool bestInRegion = false;
    int64_t bestArea = 0;
    CEditorItem* child = First();
    // Index and child advance together, which relies on the order that checkCount guards.
    for (int i = 0; i < layout->GetBlocksCount() && child; i++, child = child->Next()) {
        PObj::CPtr<TextRendering::IRenderedBlock> block = layout->GetBlock(i);
        auto* picture = dynamic_cast<TextRendering::IRenderedPictureBlock*>(block.Ptr());
        if ((picture && picture->IsBackground()) != background)
            continue;
        PObj::CPtr<Image::IRegion> region = block->GetLayoutRegion();
        if (!region)
            continue;
        const bool inside = region->ContainsPoint(point);
        const PObj::CRect bounds = region->GetBoundingRect();
        if (!inside && !bounds.PtInRect(point))
            continue;
        // Widened before the multiplication, so large rectangles cannot overflow an int.
        const int64_t area = static_cast<int64_t>(bounds.Width()) * bounds.Height();
        if (best == nullptr || (inside && !bestInRegion) || area < bestArea) {
            best = child;
            bestInRegion = inside;
            bestArea = area;
        }
    }
    inRegion = best != nullptr && bestInRegion;
    return best;
}

// With the block structure kept, the active item is asked first and wins where blocks overlap. A
// hit in the bounding rectangle is enough here, unlike in the mouse handlers.
CEditorItem* CEditorLayout::FindItemByPoint(const PObj::CPoint& point)
{
    if (!isSavingBlockStructure())
        return CEditorItem::FindItemByPoint(point);
    CEditorItem* active = findActiveItem();
    if (active && active->GetRenderedRect().PtInRect(point))
        return active;
    bool inRegion = false;
    return FindBlockByPoint(point, inRegion);
}

// --- mouse --------------------------------------------------------------------------------------

bool CEditorLayout::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (IsFake())
        return false;
    // Only a press inside the view is handled below; releases, presses outside and plain text mode
    // take the default path.
    if (outside || !isSavingBlockStructure() || !down)
        return CEditorFakeDefaultSwitcherItem::OnLButton(point, flags, down, outside);
    CEditorItem* active = findActiveItem();
    // The active item gets the first try, and the search goes on if it declines the click.
    if (active && active->GetRenderedRect().PtInRect(point) && active->OnLButton(point, flags, down, outside))
        return true;
    bool inRegion = false;
    CEditorItem* found = FindBlockByPoint(point, inRegion);
    // The point must lie in the block's region; the empty corner of an irregular block does not
    // count as a click on it.
    if (found && inRegion && found->OnLButton(point, flags, down, false))
        return true;
    // A click that nobody took clears the selection, except in redaction mode.
    if (!EditorSettings()->IsInRedactionMode())
        SelectionSystem()->Range().Reset();
    return false;
}

// Follows the order of OnLButton, the active item first and then the block whose region holds the
// point, but never touches the selection.
bool CEditorLayout::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    if (IsFake())
        return false;
    if (!isSavingBlockStructure())
        return CEditorFakeDefaultSwitcherItem::OnMouseMove(point, flags);
    CEditorItem* active = findActiveItem();
    if (active && active->GetRenderedRect().PtInRect(point) && active->OnMouseMove(point, flags))
        return true;
    bool inRegion = false;
    CEditorItem* found = FindBlockByPoint(point, inRegion);
    return found && inRegion && found->OnMouseMove(point, flags);
}

HCURSOR CEditorLayout::GetCursor(PObj::CPoint point) const
{
    // An active item decides the cursor for the entire layout, even where the point lies outside
    // it.
    if (isSavingBlockStructure())
        if (const CEditorItem* active = findActiveItem())
            return active->GetCursor(point);
    return CEditorFakeDefaultSwitcherItem::GetCursor(point);
}

// --- active area --------------------------------------------------------------------------------

PObj::CRect CEditorLayout::updateActiveBlockAreaRect()
{
    // Without an active item an empty rectangle is passed on, so the stored area does not keep the
    // place of an item that is no longer active.
    const CEditorItem* active = findActiveItem();
    return ActiveArea::Update(activeArea, active ? ActiveArea::ItemRect(active) : PObj::CRect());
}

void CEditorLayout::UpdateActiveArea()
{
    PObj::CRect r = updateActiveBlockAreaRect();
    if (r.IsRectEmpty())
        return;
    // Widened by the border, which would otherwise be repainted only in part.
    r.InflateRect(DrawSupport::ActiveBorderWidth().cx, DrawSupport::ActiveBorderWidth().cy);
    ViewportSystem()->InvalidateRect(r);
}

// --- drawing ------------------------------------------------------------------------------------

void CEditorLayout::DrawNoBlocksMessage(CGContext* context, const CRenderSystemX* system)
{
    CMessageFontScope font(context, system, system->EditorSettings()->GetDefaultTextFontSize());
    PObj::CRect screen = const_cast<CRenderSystemX*>(system)->ViewportSystem()->GetViewScreenRect();
    GDISupport::DrawGrayedText(context, MSG_PU_NO_BLOCKS.Text(), screen, 0x1 | 0x4);
}

// The test for blocks comes first, so an empty page shows its message in either mode.
void CEditorLayout::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid() || layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    if (!RenderSystem()->HasBlocks())
        DrawNoBlocksMessage(context, RenderSystem());
    else if (isSavingBlockStructure())
        drawLayout(context, clip);
    else
        drawInPlainText(context, clip);
}

// Looks the block up by its id in place of relying on the one the rendered node holds. A child
// without a block also counts as not recognised.
bool CEditorLayout::isBlockRecognized(const CEditorItem* child) const
{
    TextRendering::IRenderedBlock* block = renderedBlock(child);
    if (block == nullptr || block->GetBlock() == nullptr)
        return false;
    // A block the engine no longer has counts as not recognised.
    ::IBlock* engineBlock = RenderSystem()->GetBlockById(block->GetBlock()->GetId());
    return engineBlock != nullptr && TextSupport::IsRecognized(engineBlock);
}

// Draws the blocks in passes, and what comes later covers what came before: pictures, unrecognised
// blocks, inactive text and barcode blocks, other inactive blocks, and finally what is still
// active.
void CEditorLayout::drawLayout(CGContext* context, const PObj::CRect& clip) const
{
    const CEditorItem* active = findActiveItem();
    const PObj::CRect visibleClip = ScaleSystem()->RenderToVisible(clip);
    std::vector<const CEditorItem*> pending;
    for (const CEditorItem* child = First(); child; child = child->Next()) {
        PObj::CRect part;
        // The active item is also taken when only its active area meets the clip. That area is in
        // visible coordinates, so it is tested against the converted clip.
        if (part.IntersectRect(child->GetRenderedRect(), clip) || (child == active && part.IntersectRect(visibleClip, activeArea)))
            pending.push_back(child);
    }
    // Draws the items the test accepts and removes them from the list, so an item is drawn once,
    // in the first pass that fits it.
    auto pass = [&](auto&& take) {
        for (auto it = pending.begin(); it != pending.end();) {
            if (!take(*it)) {
                ++it;
                continue;
            }
            PObj::CRect part;
            part.IntersectRect(clip, (*it)->GetRenderedRect());
            (*it)->Draw(context, EDL_All, part);
            it = pending.erase(it);
        }
    };
    pass([](const CEditorItem* item) { return dynamic_cast<const CEditorPicture*>(item) != nullptr; });
    pass([&](const CEditorItem* item) { return !isBlockRecognized(item); });
    pass([](const CEditorItem* item) { return dynamic_cast<const CEditorTextOrBarcodeBlock*>(item) && !item->IsActive(); });
    pass([](const CEditorItem* item) { return !item->IsActive(); });
    // Lets a single item through: exchange returns true the first time and false from then on.
    // After the pass before, only active items can be left.
    bool first = true;
    pass([&](const CEditorItem*) { return std::exchange(first, false); });
}

void CEditorLayout::drawInPlainText(CGContext* context, const PObj::CRect& clip) const
{
    // The dotted lines are an aid on screen and are left out in print. They come first, so the
    // blocks are drawn over them.
    if (!RenderSystem()->IsPrinting())
        drawSeparators(context, clip);
    for (const CEditorItem* child = First(); child; child = child->Next())
        DrawChild(context, EDL_All, clip, child);
}

void CEditorLayout::drawSeparators(CGContext* context, const PObj::CRect& clip) const
{
    const CScaleSystemX* scale = ScaleSystem();
    const PObj::CRect page = scale->RenderToVisible(Tree()->GetRenderedRect());
    const PObj::CRect visibleClip = scale->RenderToVisible(clip);
    // The saved state keeps the dash pattern and line width away from the blocks drawn afterwards.
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    CGContextSetLineWidth(context, 1);
    const CGFloat dots[] = {1, 1};
    CGContextSetLineDash(context, 0, dots, 2);
    // One line for each pair of neighbours, so three blocks give two lines and a single block
    // gives none.
    for (const CEditorItem* child = First(); child && child->Next(); child = child->Next()) {
        // The next block may begin above the bottom of this one, so the rectangle between them is
        // normalized before it is used.
        const PObj::CRect r = normalized(PObj::CRect(page.left, scale->RenderToVisible(child->GetRenderedRect().bottom), page.right,
                                                     scale->RenderToVisible(child->Next()->GetRenderedRect().top)));
        PObj::CRect part;
        // A rectangle without height still carries its line.
        PObj::CRect tall = r;
        tall.bottom = std::max(tall.bottom, tall.top + 1);
        if (!part.IntersectRect(tall, visibleClip))
            continue;
        // The line runs through the middle of the gap, and the added half centres it on a pixel
        // row. A gap from 100 to 111 gives y 105 and a line at 105.5, which fills the row from 105
        // to 106.
        const int y = (r.top + r.bottom) / 2;
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, r.left, y + 0.5);
        CGContextAddLineToPoint(context, r.right, y + 0.5);
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}

// --- black separators ---------------------------------------------------------------------------

CEditorBlackSeparator::CEditorBlackSeparator(CRenderSystemX* system, TextRendering::IRenderedBlackSeparator* separator)
    : CEditorDefaultItem(system)
{
    SetRenderedItem(separator);
}

void CEditorBlackSeparator::Draw(CGContext* context, unsigned layers, const PObj::CRect&) const
{
    if (!IsRenderedValid() || layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    doDraw(context);
}

void CEditorBlackSeparator::doDraw(CGContext* context) const
{
    auto* separator = PObj::CheckCast<TextRendering::IRenderedBlackSeparator>(RenderedNode());
    // A thin line can shrink to zero at a small scale, and is then not drawn.
    const int width = ScaleSystem()->RenderToVisible(separator->GetWidth());
    if (width == 0)
        return;
    // One black line of the visible width from start to end.
    const PObj::CPoint start = ScaleSystem()->RenderToVisible(separator->GetStart());
    const PObj::CPoint end = ScaleSystem()->RenderToVisible(separator->GetEnd());
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    // A stroke needs a positive width, whatever sign the scaled one has.
    CGContextSetLineWidth(context, std::abs(width));
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, start.x, start.y);
    CGContextAddLineToPoint(context, end.x, end.y);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

CEditorBlackSeparators::CEditorBlackSeparators(CRenderSystemX* system, TextRendering::IRenderedBlackSeparators* separators)
    : CEditorDefaultItem(system)
{
    SetRenderedItem(separators);
}

// Builds one item per rendered line. If one of them fails, those already added are deleted before
// the exception goes on, so no half-filled set remains.
void CEditorBlackSeparators::Create()
{
    try {
        TextRendering::IRenderedItem* set = RenderedItem();
        for (int i = 0; set && i < set->GetChildrenCount(); i++) {
            PObj::CPtr<TextRendering::IRenderedItem> line = set->GetChild(i);
            AddLast(new CEditorBlackSeparator(RenderSystem(), PObj::CheckCast<TextRendering::IRenderedBlackSeparator>(line.Ptr())));
        }
    } catch (...) {
        Delete();
        throw;
    }
}

void CEditorBlackSeparators::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid() || layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    for (const CEditorItem* child = First(); child; child = child->Next()) {
        // A line's rectangle may have no width or height: widen it by the line before the test.
        PObj::CRect bounds = child->GetRenderedRect();
        // Half the line's width plus one on each side gives even a flat rectangle an area. For a
        // horizontal line of width 5 this is 3, so a height of 0 becomes 6.
        const int half = PObj::CheckCast<TextRendering::IRenderedBlackSeparator>(child->RenderedNode())->GetWidth() / 2 + 1;
        bounds.InflateRect(half, half);
        PObj::CRect part;
        if (part.IntersectRect(bounds, clip))
            child->Draw(context, EDL_All, part);
    }
}

// --- exact page ---------------------------------------------------------------------------------

CEditorExactPage::CEditorExactPage(CRenderSystemX* system, TextRendering::IRenderedExactPage* page) : CEditorDefaultItem(system)
{
    SetRenderedItem(page);
}

// The layout goes in first and the separators last. The two child getters, the hit search and the
// drawing order depend on these positions.
void CEditorExactPage::Create()
{
    CreateWith([&] {
        auto* page = PObj::CheckCast<TextRendering::IRenderedExactPage>(RenderedNode());
        // The owner frees the new item if its Create throws; after that, Detach hands it over to
        // the tree.
        PObjExt::CPtrOwner<CEditorLayout> layout(new CEditorLayout(RenderSystem(), page->GetLayout().Ptr()));
        layout->Create();
        AddLast(layout.Detach());
        PObjExt::CPtrOwner<CEditorBlackSeparators> separators(new CEditorBlackSeparators(RenderSystem(), page->GetBlackSeparators().Ptr()));
        separators->Create();
        AddLast(separators.Detach());
    });
}

CEditorLayout* CEditorExactPage::GetLayoutChildItem() { return dynamic_cast<CEditorLayout*>(First()); }

CEditorBlackSeparators* CEditorExactPage::GetSeparatorsChildItem() { return dynamic_cast<CEditorBlackSeparators*>(Last()); }

// Sends every point to the layout, so a separator line is never hit.
CEditorItem* CEditorExactPage::FindItemByPoint(const PObj::CPoint&) { return First(); }

void CEditorExactPage::HandleEditorSettingsChanged(unsigned changedFlags)
{
    if (changedFlags & EVF_BlackSeparatorsFlag) {
        CEditorBlackSeparators* separators = GetSeparatorsChildItem();
        if (separators == nullptr) {
            POBJ_INTERNAL_ERROR();
        } else {
            // Delete clears out the line items while the set itself stays in the tree, so Create
            // can fill it again from the rendered lines.
            separators->Delete();
            separators->Create();
        }
    }
    CEditorDefaultItem::HandleEditorSettingsChanged(changedFlags);
}

void CEditorExactPage::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid() || layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    // Goes from last to first, so the separators are drawn before the layout and the blocks lie on
    // top of them.
    for (const CEditorItem* child = Last(); child; child = child->Prev()) {
        // The separators test each line against the clip; a layout without blocks has no area but
        // still shows its message.
        if (dynamic_cast<const CEditorBlackSeparators*>(child) || !RenderSystem()->HasBlocks())
            child->Draw(context, EDL_All, clip);
        else
            DrawChild(context, EDL_All, clip, child);
    }
}
