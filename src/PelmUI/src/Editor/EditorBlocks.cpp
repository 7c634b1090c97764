// Items of blocks and page elements, and the factories choosing them.
#include "PelmUI/Editor/EditorBlocks.h"

#include "PelmUI/Editor/EditorCaptions.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorPicture.h"

namespace {

constexpr int End = CEditorCursor::End;
enum : unsigned { MF_Shift = 0x4 };

// Builds an item held by an owner while it is half built; a throw destroys it.
template <typename TItem, typename TNode>
CEditorItem* build(CRenderSystemX* system, TNode* node)
{
    PObjExt::CPtrOwner<TItem> item(new TItem(system, node));
    item->Create();
    PObjExt::CPtrOwner<CEditorItem> built(item.Detach());
    return built.Detach();
}

}  // namespace

// --- whole-selectable items -----------------------------------------------------------------------

bool CEditorWholeSelectableOrDefaultItem::CheckSpelling()
{
    return IsWholeSelectableItem() ? false : CEditorFakeDefaultSwitcherItem::CheckSpelling();
}

bool CEditorWholeSelectableOrDefaultItem::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    return whole() ? false : CEditorFakeDefaultSwitcherItem::OnKeyDown(key, shift, control, range);
}

bool CEditorWholeSelectableOrDefaultItem::OnChar(wchar_t c)
{
    return IsWholeSelectableItem() ? false : CEditorFakeDefaultSwitcherItem::OnChar(c);
}

HCURSOR CEditorWholeSelectableOrDefaultItem::GetCursor(PObj::CPoint point) const
{
    return IsWholeSelectableItem() ? ViewportSystem()->GetDefaultCursor() : CEditorFakeDefaultSwitcherItem::GetCursor(point);
}

bool CEditorWholeSelectableOrDefaultItem::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::OnLButton(point, flags, down, outside);
    if (!down)
        return false;
    return outside ? mouseLineSelect() : mouseSymbolSelect(flags);
}

bool CEditorWholeSelectableOrDefaultItem::mouseSymbolSelect(unsigned flags)
{
    CEditorRange& range = SelectionSystem()->Range();
    if (flags & MF_Shift) {
        range.SetLocation(this, 0, false, 3);
    } else {
        range.Anchor().SetLocation(this, 0);
        range.SetLocation(this, End, false, 3);
    }
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Symbol);
    return true;
}

bool CEditorWholeSelectableOrDefaultItem::mouseLineSelect()
{
    CEditorRange& range = SelectionSystem()->Range();
    range.Anchor().SetLocation(this, 0);
    range.SetLocation(this, End, false, 3);
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Line);
    return true;
}

bool CEditorWholeSelectableOrDefaultItem::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::OnMouseMove(point, flags);
    if (!(flags & 0x1))
        return false;
    switch (RenderSystem()->GetSelectionMode()) {
    case CRenderSystemX::SM_Line: return mouseLineMove();
    case CRenderSystemX::SM_Symbol: SelectionSystem()->Range().SetLocation(this, End, false, 3); return true;
    default: return false;
    }
}

bool CEditorWholeSelectableOrDefaultItem::mouseLineMove()
{
    CEditorRange& range = SelectionSystem()->Range();
    CEditorItem* anchor = range.Anchor().GetItem();
    if (anchor == this) {
        range.Anchor().SetLocation(this, 0);
        range.Cursor().SetLocation(this, End);
        return true;
    }
    const bool before = anchor != nullptr && CEditorItem::Compare(anchor, this) < 0;
    range.Cursor().SetLocation(this, before ? End : 0);
    CMoveAnchorToLineBeginOrEndCommand command(&range, before);
    if (!RenderSystem()->ExecuteCommand(command))
        POBJ_INTERNAL_ERROR();
    return true;
}

bool CEditorWholeSelectableOrDefaultItem::GetRange(CEditorRange* range)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::GetRange(range);
    for (const CEditorCursor* end : {&range->Anchor(), &range->Cursor()})
        if (end->GetIndex() != 0 && end->GetIndex() != End)
            POBJ_INTERNAL_ERROR();
    const bool differ = range->Anchor().GetIndex() != range->Cursor().GetIndex();
    range->GetRangeRegion()->SetRect(differ ? GetRenderedRect() : PObj::CRect());
    return true;
}

bool CEditorWholeSelectableOrDefaultItem::GetCaret(CEditorRange* range)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::GetCaret(range);
    if (range->Cursor().GetItem() != this)
        return false;
    range->SetCaretRect(PObj::CRect(0, 0, 0, 0));
    const PObj::CRect rect = GetRenderedRect();
    range->SetCaretBindingPointRender(PObj::CPoint(rect.left, rect.bottom));
    return true;
}

// --- factories ----------------------------------------------------------------------------------

CEditorItem* CEditorBlockCreator::CreateEditorBlock(CRenderSystemX* system, TextRendering::IRenderedBlock* block)
{
    if (block == nullptr || block->GetBlock() == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    switch (block->GetBlock()->GetType()) {
    case TextRendering::IBlock::BT_Text:
    case TextRendering::IBlock::BT_Barcode:
        return build<CEditorTextOrBarcodeBlock>(system, PObj::CheckCast<TextRendering::IRenderedTextOrBarcodeBlock>(block));
    case TextRendering::IBlock::BT_Picture:
        return build<CEditorPicture>(system, PObj::CheckCast<TextRendering::IRenderedPicture>(block));
    case TextRendering::IBlock::BT_Table:
        return build<CEditorTable>(system, PObj::CheckCast<TextRendering::IRenderedTable>(block));
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

CEditorItem* CEditorPageElementCreator::CreateEditorPageElement(CRenderSystemX* system, TextRendering::IRenderedPageElement* element)
{
    if (element == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (auto* captioned = dynamic_cast<TextRendering::IRenderedCaptionedPageElement*>(element))
        return build<CEditorCaptionedItem>(system, captioned);
    switch (element->GetKind()) {
    case TextRendering::IRenderedPageElement::PEK_Text:
        return build<CEditorText>(system, PObj::CheckCast<TextRendering::IRenderedText>(element));
    case TextRendering::IRenderedPageElement::PEK_Table:
        return build<CEditorTable>(system, PObj::CheckCast<TextRendering::IRenderedTable>(element));
    case TextRendering::IRenderedPageElement::PEK_Picture:
        return build<CEditorPicture>(system, PObj::CheckCast<TextRendering::IRenderedPicture>(element));
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}
