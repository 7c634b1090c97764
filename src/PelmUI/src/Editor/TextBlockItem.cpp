// The item of a text or barcode block: its texts as text flows (running titles kept or shown as
// placeholders), its background, clip, border and markers, and the message of an unread block.
#include <algorithm>

#include "CoreGraphics/CGContext.h"
#include "MessageFontScope.h"
#include "PelmUI/BoxRegion.h"
#include "PelmUI/DrawingSupport.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/Tools/ParagraphStylePainter.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/ImageViewSettings.h"
#include "ShellTools/TextSupport.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"
#include "../RegisteredMessage.h"

namespace {

// Presents a text or barcode block as an editor item with a CEditorText child for each text that
// is shown. Building divides the block's texts between the children and a list of hidden indexes,
// and a change of the texts or of the running-title setting discards both and builds again.
// Drawing takes its area from currentRegion, which depends on the view settings, on activity and
// on printing. A block that counts as unrecognised draws a border or a message in place of its
// contents.
constexpr uint32_t EVF_KeepBlockStructureFlag = 0x1, EVF_HideRunningTitlesFlag = 0x80;
constexpr unsigned MF_Shift = 0x4;
// The grey wash over a running title that is not active.
constexpr uint32_t TitleWashColor = 0xF0F0F0;
// 165 of 255 is about 65 per cent opaque, so the title still shows faintly through.
constexpr uint8_t TitleWashAlpha = 165;
// The text of an unread block: centred on one line.
constexpr unsigned DT_CenteredLine = 0x1 | 0x4;
constexpr int TextAttributeHidden = 16;

PObj::CPtr<Image::IRegion> newRegion() { return PObj::CreateObject<Image::IRegion>(L"Image.Region"); }

}  // namespace

// The block is kept as a plain pointer and is used again by the destructor, so it must outlive the
// item.
CEditorTextOrBarcodeBlock::CEditorTextOrBarcodeBlock(CRenderSystemX* system, TextRendering::IRenderedTextOrBarcodeBlock* block)
    : CEditorFakeDefaultSwitcherItem(system), block(block)
{
    SetRenderedItem(block);
    // Rendered blocks that send no notifications (stand-ins of other renderers) are shown as they are.
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedBlockNotification>*>(block))
        source->Advise(static_cast<TextRendering::IRenderedBlockNotification*>(this), 0);
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTextOrBarcodeBlockNotification>*>(block))
        source->Advise(static_cast<TextRendering::IRenderedTextOrBarcodeBlockNotification*>(this), 0);
}

CEditorTextOrBarcodeBlock::~CEditorTextOrBarcodeBlock()
{
    // Mirrors the constructor: the same casts give the same interface pointers that were advised.
    // Without this the block would go on notifying a destroyed item.
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedBlockNotification>*>(block))
        source->Unadvise(static_cast<TextRendering::IRenderedBlockNotification*>(this));
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTextOrBarcodeBlockNotification>*>(block))
        source->Unadvise(static_cast<TextRendering::IRenderedTextOrBarcodeBlockNotification*>(this));
}

void CEditorTextOrBarcodeBlock::Create()
{
    CreateWith([&] { build(); });
    // Set after each build, rebuilds included, because newly created texts have not been checked
    // yet.
    SetAttributeUp(A_SpellingPending, true);
}

void CEditorTextOrBarcodeBlock::build()
{
    // The list belongs to one build; indexes left from an earlier one would shift the mapping in
    // CorrespondingChildIndex.
    hidden.SetSize(0);
    const bool hideTitles = hidesRunningTitles();
    for (int i = 0; i < block->GetTextsCount(); i++) {
        PObj::CPtr<TextRendering::IRenderedText> text = block->GetText(i);
        if (!text)
            continue;
        if (hideTitles && text->IsRunningTitle()) {
            // The loop adds indexes in ascending order, which the binary search in
            // CorrespondingChildIndex relies on.
            hidden.Add(i);
            continue;
        }
        // The owner frees the item if Create fails by an exception; Detach gives it up only when
        // it is inserted.
        PObjExt::CPtrOwner<CEditorText> item(new CEditorText(RenderSystem(), text.Ptr()));
        item->Create();
        InsertChild(item.Detach());
    }
}

void CEditorTextOrBarcodeBlock::Delete()
{
    for (CEditorItem* child = First(); child; child = child->Next())
        child->Delete();
    DiscardAll();
    // First is read anew each time, since removing a child changes the list that a Next pointer
    // would follow.
    while (CEditorItem* child = First())
        RemoveChild(child);
}

// Rebuilds everything: both the children and the hidden indexes depend on the positions of the
// texts, so a partial update would have to correct both.
void CEditorTextOrBarcodeBlock::NotifyAfterBlockTextsChange(TextRendering::IRenderedTextOrBarcodeBlock*)
{
    Delete();
    Create();
}

void CEditorTextOrBarcodeBlock::HandleEditorSettingsChanged(unsigned changedFlags)
{
    // This flag decides which texts have items at all, so the children are built again. Create
    // reads the setting anew, and the base handling is skipped.
    if (changedFlags & EVF_HideRunningTitlesFlag) {
        Delete();
        Create();
        return;
    }
    CEditorItem::HandleEditorSettingsChanged(changedFlags);
}

// --- predicates ------------------------------------------------------------------------------------

bool CEditorTextOrBarcodeBlock::keepsBlockStructure() const { return (EditorSettings()->GetFlags() & EVF_KeepBlockStructureFlag) != 0; }
bool CEditorTextOrBarcodeBlock::hidesRunningTitles() const { return (EditorSettings()->GetFlags() & EVF_HideRunningTitlesFlag) != 0; }

// True unless the parent is a table cell. Blocks inside cells get no border of their own.
bool CEditorTextOrBarcodeBlock::isLayoutBlock() const { return Parent() == nullptr || dynamic_cast<const CEditorTableCell*>(Parent()) == nullptr; }

bool CEditorTextOrBarcodeBlock::IsRecognized() const
{
    TextRendering::IBlock* engineBlock = block->GetBlock();
    IBlock* layoutBlock = engineBlock ? RenderSystem()->GetBlockById(engineBlock->GetId()) : nullptr;
    if (layoutBlock == nullptr)
        return false;
    if (TextSupport::IsRecognized(layoutBlock))
        return true;
    // A block given its text other than by the reader (an imported or built page) carries no
    // recognised flag: its text in the page's storage counts the same.
    ITextStorage* storage = RenderSystem()->TextStorage();
    if (storage == nullptr)
        return false;
    DocumentProcessing::CBlockId id;
    id.CreateFromString(layoutBlock->GetId());
    const PObj::CArray<PObj::CPtr<IPageElement>>* texts = storage->GetTextsOfTextBlock(id);
    // Either kind of content is enough: texts stored for the block or a page element under its id.
    return (texts && texts->Size() > 0) || storage->GetPageElementByBlock(id);
}

bool CEditorTextOrBarcodeBlock::IsHidden() const
{
    TextRendering::IBlock* engineBlock = block->GetBlock();
    IBlock* layoutBlock = engineBlock ? RenderSystem()->GetBlockById(engineBlock->GetId()) : nullptr;
    // A block without a counterpart on the page counts as hidden, the same as one on the hidden
    // layer.
    if (layoutBlock == nullptr || layoutBlock->GetLayer() == Engine::BLT_Hidden)
        return true;
    switch (layoutBlock->GetType()) {
    case Engine::BT_Barcode:
        // Only the layer can hide a barcode; the attribute tested below applies to text blocks.
        return false;
    case Engine::BT_Text: {
        auto* attributes = dynamic_cast<IBinaryAttributes*>(layoutBlock);
        return attributes != nullptr && attributes->HasAttribute(TextAttributeHidden);
    }
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

bool CEditorTextOrBarcodeBlock::IsFake() const { return !IsRecognized() || IsHidden(); }

// Maps an index among the block's texts to an index among the children, or to -1 for a hidden
// text. The hidden indexes must be ascending. With 1 and 3 hidden, text 0 is child 0, text 1 gives
// -1, text 2 is child 1 and text 4 is child 2.
int CEditorTextOrBarcodeBlock::CorrespondingChildIndex(const PObj::CArray<int>& hidden, int index)
{
    // n = how many hidden indexes are at most the index.
    const int* begin = hidden.GetPtr();
    const int n = begin ? static_cast<int>(std::upper_bound(begin, begin + hidden.Size(), index) - begin) : 0;
    if (n > 0 && hidden[n - 1] == index)
        return -1;
    return index - n;
}

CEditorText* CEditorTextOrBarcodeBlock::FindCorrespondingTextItem(int index) const
{
    const int child = CorrespondingChildIndex(hidden, index);
    // Both a hidden text and an index beyond the children that were built give null.
    if (child < 0 || child >= ChildrenCount())
        return nullptr;
    return dynamic_cast<CEditorText*>(const_cast<CEditorTextOrBarcodeBlock*>(this)->Child(child));
}

PObj::CPtr<Image::IRegion> CEditorTextOrBarcodeBlock::currentRegion() const
{
    const bool printing = RenderSystem()->IsPrinting();
    // Printing treats an active block like an inactive one, so the printed page does not depend on
    // which block is being edited.
    if ((!IsActive() || printing) && keepsBlockStructure())
        return block->GetLayoutRegion();
    return block->GetCurrentRegion();
}

PObj::CRect CEditorTextOrBarcodeBlock::GetChildrenPrintBoundRect() const
{
    PObj::CPtr<Image::IRegion> region = currentRegion();
    return region ? region->GetBoundingRect() : PObj::CRect();
}

// Gives the part of the block's region that belongs to one text. A sole text owns the whole
// region, a text that lies inside it gets its own rectangle, and one that reaches beyond it is cut
// to it. The result is a new region each time, so callers may change it in place.
PObj::CPtr<Image::IRegion> CEditorTextOrBarcodeBlock::buildTextRegion(const Image::IRegion* blockRegion, TextRendering::IRenderedText* text) const
{
    PObj::CPtr<Image::IRegion> result = newRegion();
    const PObj::CRect bounds = text->GetRect();
    if (block->GetTextsCount() == 1) {
        result->CopyFrom(blockRegion);
    } else if (blockRegion->ContainsRect(bounds)) {
        result->SetRect(bounds);
    } else {
        result->CopyFrom(blockRegion);
        result->IntersectRect(bounds);
    }
    return result;
}

// Covers shown and hidden running titles alike, since it goes through the block's texts and not
// the children. The result is null when there are none.
PObj::CPtr<Image::IRegion> CEditorTextOrBarcodeBlock::BuildAllRunningTitlesRegion() const
{
    PObj::CPtr<Image::IRegion> result;
    PObj::CPtr<Image::IRegion> region = currentRegion();
    for (int i = 0; i < block->GetTextsCount(); i++) {
        PObj::CPtr<TextRendering::IRenderedText> text = block->GetText(i);
        if (!text || !text->IsRunningTitle())
            continue;
        PObj::CPtr<Image::IRegion> part = buildTextRegion(region, text.Ptr());
        if (!result)
            result = part;
        else
            result->AddRegion(part);
    }
    return result;
}

// --- input -----------------------------------------------------------------------------------------

HCURSOR CEditorTextOrBarcodeBlock::GetCursor(PObj::CPoint point) const
{
    // When the block structure is kept, the region can be smaller than the item's rectangle; a
    // point between the two is not treated as part of the block.
    if (keepsBlockStructure() && !block->GetCurrentRegion()->ContainsPoint(point))
        return ViewportSystem()->GetDefaultCursor();
    return CEditorFakeDefaultSwitcherItem::GetCursor(point);
}

bool CEditorTextOrBarcodeBlock::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (!outside) {
        // The same test as in GetCursor, so a place that shows the default cursor also refuses the
        // click. Clicks flagged as outside skip it.
        if (keepsBlockStructure() && !block->GetCurrentRegion()->ContainsPoint(point))
            return false;
        // The location is set on the block before the base class handles the click, so anything
        // the base sets afterwards takes precedence.
        if (down)
            SelectionSystem()->Range().SetLocation(this, 0, (flags & MF_Shift) == 0, 3);
    }
    return CEditorFakeDefaultSwitcherItem::OnLButton(point, flags, down, outside);
}

bool CEditorTextOrBarcodeBlock::GetRange(CEditorRange* range)
{
    const bool result = CEditorFakeDefaultSwitcherItem::GetRange(range);
    // The region is extended after the base class has filled the range, and the base's result is
    // returned unchanged.
    if (keepsBlockStructure() && range->GetRangeRegion())
        range->GetRangeRegion()->AddRegion(currentRegion());
    return result;
}

bool CEditorTextOrBarcodeBlock::GetCaret(CEditorRange* range)
{
    // An unrecognised block has no text to place a caret in. It gets an empty caret rectangle but
    // still becomes the current block, with an empty id if it has no engine block.
    if (!IsRecognized() && SelectionSystem()->Range().Cursor().GetItem() == this) {
        range->SetCaretRect(PObj::CRect(0, 0, 0, 0));
        TextRendering::IBlock* engineBlock = block->GetBlock();
        RenderSystem()->SetCurrentBlock(engineBlock ? engineBlock->GetId() : PObj::CUnicodeString());
        return true;
    }
    return CEditorFakeDefaultSwitcherItem::GetCaret(range);
}

// --- drawing ---------------------------------------------------------------------------------------

void CEditorTextOrBarcodeBlock::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (IsHidden())
        return;
    const bool printing = RenderSystem()->IsPrinting();
    if (!IsRecognized()) {
        // The substitute is drawn in the foreground pass only, so a caller that draws the layers
        // one at a time gets it once.
        if (!(layers & EDL_Foreground))
            return;
        // With the structure kept, a block outside a table shows its border on screen; in other
        // cases the message takes its place.
        if (keepsBlockStructure() && isLayoutBlock() && !printing)
            DrawSupport::DrawActiveableItemBorder(context, this, currentRegion());
        else
            drawNotRecognizedMessage(context);
        return;
    }
    if (layers & EDL_Background) {
        // A value beyond the colour bytes (0xFEFFFFFF, and the engine's 0xFFFFFFFF) is no colour of its own.
        const uint32_t color = block->GetBackgroundColor();
        DrawSupport::DrawActiveableItemBackground(context, this, currentRegion(), (color >> 24) != 0 ? EditorNoColor : color, !isLayoutBlock());
    }
    // The children come between the background and the foreground, so the border and markers lie
    // on top of the text.
    drawChildren(context, layers, clip);
    if ((layers & EDL_Foreground) && keepsBlockStructure())
        drawForeground(context);
}

void CEditorTextOrBarcodeBlock::drawChildren(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    const bool margin = IsActive() && !RenderSystem()->IsPrinting();
    const PObj::CSize inflate = margin ? DrawSupport::ActiveBorderInflate() : PObj::CSize(0, 0);
    // The clip lasts until the method returns. For an active block on screen it is widened by the
    // margin of the active border, so drawing in that margin is not cut off.
    CRegionClipSwitcher clipTo(context, currentRegion(), RenderSystem(), inflate.cx, inflate.cy);
    // Moves up one bit at a time, so the layer flags must be neighbouring bits in drawing order.
    // All children draw one layer before the next begins, which keeps one text's background from
    // covering another's characters.
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1) {
        if (!(layers & layer))
            continue;
        // Placeholders and paragraph styles are drawn just before the text layer, so the text lies
        // over them.
        if (layer == EDL_Text) {
            drawHiddenRunningTitles(context, clip);
            CParagraphStylePainter(const_cast<CEditorTextOrBarcodeBlock*>(this), RenderSystem()).Draw(context);
        }
        DrawChildren(context, layer, clip);
        // The wash has to follow the children, because it fades what they have drawn.
        if (layer == EDL_Foreground)
            drawRunningTitlesForeground(context);
    }
}

void CEditorTextOrBarcodeBlock::drawHiddenRunningTitles(CGContext* context, const PObj::CRect& clip) const
{
    // Placeholders are for the screen only; a printed page leaves the place of a hidden title
    // empty.
    if (RenderSystem()->IsPrinting() || hidden.Size() == 0)
        return;
    CHiddenEditorItemDrawer drawer(RenderSystem());
    PObj::CPtr<Image::IRegion> region = currentRegion();
    for (int k = 0; k < hidden.Size(); k++) {
        PObj::CPtr<TextRendering::IRenderedText> text = block->GetText(hidden[k]);
        if (!text)
            continue;
        PObj::CPtr<Image::IRegion> part = buildTextRegion(region, text.Ptr());
        if (part->IntersectsRect(clip))
            drawer.DrawRunningTitle(context, part);
    }
}

void CEditorTextOrBarcodeBlock::drawRunningTitlesForeground(CGContext* context) const
{
    if (RenderSystem()->IsPrinting())
        return;
    PObj::CPtr<Image::IRegion> region = currentRegion();
    for (const CEditorItem* child = First(); child; child = child->Next()) {
        auto* text = dynamic_cast<const CEditorText*>(child);
        if (text == nullptr || !text->Text()->IsRunningTitle())
            continue;
        PObj::CPtr<Image::IRegion> part = buildTextRegion(region, text->Text());
        // Converts the region in place, which is possible because buildTextRegion returned a new
        // one.
        ScaleSystem()->RenderToVisible(part);
        PObj::CArray<PObj::CRect> rects;
        part->GetRects(rects);
        // The title being edited gets an outline and no wash, so its text keeps full contrast.
        if (child->IsActive()) {
            drawActiveOutline(context, rects);
            continue;
        }
        for (int i = 0; i < rects.Size(); i++)
            GDISupport::FillAlphaRect(context, rects[i],
                                      GDISupport::MakeARGB(TitleWashAlpha, GetRValue(TitleWashColor), GetGValue(TitleWashColor),
                                                           GetBValue(TitleWashColor)));
    }
}

void CEditorTextOrBarcodeBlock::drawActiveOutline(CGContext* context, const PObj::CArray<PObj::CRect>& rects) const
{
    if (rects.Size() == 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The pen stays selected until the method returns, early returns included, and the previous
    // one is then put back.
    WEMU::CGdiObjectSwitcher usePen(context, PelmUIGDIStorage().Pen(CPelmUIGDIStorage::P_RunningTitle).Handle());
    PObj::CArray<PObj::CPoint> polygon;
    if (rects.Size() == 1) {
        PObj::CRect r = rects[0];
        // The outline runs just outside the left and top edges or just inside the right and bottom
        // ones. For 10, 10 to 50, 30 it goes from 9, 9 to 50, 30 when the structure is kept, and
        // otherwise from 10, 10 to 49, 29.
        if (keepsBlockStructure()) {
            r.left -= 1;
            r.top -= 1;
        } else {
            r.right -= 1;
            r.bottom -= 1;
        }
        polygon.Add(PObj::CPoint(r.left, r.top));
        polygon.Add(PObj::CPoint(r.right, r.top));
        polygon.Add(PObj::CPoint(r.right, r.bottom));
        polygon.Add(PObj::CPoint(r.left, r.bottom));
    } else {
        // Several rectangles are joined into one contour, so no lines appear where they touch.
        CBoxRectList list;
        for (int i = 0; i < rects.Size(); i++)
            list.Add(rects[i]);
        CBoxRegion box(list);
        box.GetBoxBorder(polygon);
        if (polygon.Size() == 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
    }
    // The outline is stroked with the selected dotted pen, closed back to its first point.
    if (!MoveToEx(context, polygon[0].x, polygon[0].y, nullptr))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    // Runs one step past the last index, and the remainder brings it back to the start: four
    // points are visited as 1, 2, 3, 0.
    for (int i = 1; i <= polygon.Size(); i++) {
        const PObj::CPoint& p = polygon[i % polygon.Size()];
        if (!LineTo(context, p.x, p.y))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
    }
}

void CEditorTextOrBarcodeBlock::drawForeground(CGContext* context) const
{
    const bool printing = RenderSystem()->IsPrinting();
    // An inactive block shows its border only when special marks are shown; blocks in table cells
    // and printed pages have none.
    if ((IsActive() || EditorSettings()->IsShowSpecials()) && isLayoutBlock() && !printing)
        DrawSupport::DrawActiveableItemBorder(context, this, currentRegion());
    // The markers need at least one child, so a block whose texts are all hidden draws none.
    if (!IsActive() && !printing && First() != nullptr) {
        PObj::CPtr<TextRendering::IRenderedBorderMarkers> markers = block->GetBorderMarkers();
        CBorderMarkersPainter(ScaleSystem()).Draw(context, markers.Ptr());
    }
}

void CEditorTextOrBarcodeBlock::drawNotRecognizedMessage(CGContext* context) const
{
    // The font scope must live until the text is drawn, hence the named local.
    CMessageFontScope font(context, RenderSystem(), EditorSettings()->GetDefaultTextFontSize());
    GDISupport::DrawGrayedText(context, PelmUIMessages::BlockNotRecognized().Text(), ScaleSystem()->RenderToVisible(GetRenderedRect()),
                               DT_CenteredLine);
}
