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
    return whole() ? false : CEditorFakeDefaultSwitcherItem::CheckSpelling();
}

bool CEditorWholeSelectableOrDefaultItem::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    return whole() ? false : CEditorFakeDefaultSwitcherItem::OnKeyDown(key, shift, control, range);
}

bool CEditorWholeSelectableOrDefaultItem::OnChar(wchar_t c) { return whole() ? false : CEditorFakeDefaultSwitcherItem::OnChar(c); }

HCURSOR CEditorWholeSelectableOrDefaultItem::GetCursor(PObj::CPoint point) const
{
    return whole() ? ViewportSystem()->GetDefaultCursor() : CEditorFakeDefaultSwitcherItem::GetCursor(point);
}

bool CEditorWholeSelectableOrDefaultItem::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::OnLButton(point, flags, down, outside);
    if (!down)
        return false;
    CEditorRange& range = SelectionSystem()->Range();
    if (outside) {
        range.Anchor().SetLocation(this, 0);
        range.SetLocation(this, End, false, 3);
        RenderSystem()->BeginSelection(CRenderSystemX::SM_Line);
        return true;
    }
    if (flags & MF_Shift) {
        range.SetLocation(this, 0, false, 3);
    } else {
        range.Anchor().SetLocation(this, 0);
        range.SetLocation(this, End, false, 3);
    }
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Symbol);
    return true;
}

bool CEditorWholeSelectableOrDefaultItem::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::OnMouseMove(point, flags);
    if (!(flags & 0x1))
        return false;
    SelectionSystem()->Range().SetLocation(this, End, false, 3);
    return true;
}

bool CEditorWholeSelectableOrDefaultItem::GetRange(CEditorRange* range)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::GetRange(range);
    for (const CEditorCursor* end : {&range->Anchor(), &range->Cursor()})
        if (end->GetItem() == this && end->GetIndex() != 0 && end->GetIndex() != End)
            POBJ_INTERNAL_ERROR();
    const bool differ = range->Anchor().GetIndex() != range->Cursor().GetIndex();
    range->GetRangeRegion()->SetRect(differ ? GetRenderedRect() : PObj::CRect());
    return false;
}

bool CEditorWholeSelectableOrDefaultItem::GetCaret(CEditorRange* range)
{
    if (!whole())
        return CEditorFakeDefaultSwitcherItem::GetCaret(range);
    if (range->Cursor().GetItem() != this)
        return false;
    range->SetCaretRect(PObj::CRect());
    range->SetCaretBindingPointRender(GetRenderedRect().TopLeft());
    return true;
}

// --- blocks -------------------------------------------------------------------------------------

CEditorTable::CEditorTable(CRenderSystemX* system, TextRendering::IRenderedTable* table) : CEditorFakeItem(system), table(table)
{
    SetRenderedItem(table);
}

void CEditorTable::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        for (int i = 0; i < table->GetCellsCount(); i++) {
            PObj::CPtr<TextRendering::IRenderedTableCell> cell = table->GetCell(i);
            InsertChild(build<CEditorTableCell>(RenderSystem(), cell.Ptr()));
        }
    });
}

void CEditorTable::Delete()
{
    for (CEditorItem* child = First(); child; child = child->Next())
        child->Delete();
    DiscardAll();
    CListBase::DeleteAll();
}

void CEditorTable::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    DrawChildrenLayered(context, layers, clip);
}

CEditorTableCell::CEditorTableCell(CRenderSystemX* system, TextRendering::IRenderedTableCell* cell) : CEditorDefaultItem(system)
{
    if (cell == nullptr)
        POBJ_INTERNAL_ERROR();
    SetRenderedItem(cell);
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTextTableCellNotification>*>(textCell()))
        source->Advise(this, 0);
}

CEditorTableCell::~CEditorTableCell()
{
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTextTableCellNotification>*>(textCell()))
        source->Unadvise(this);
}

TextRendering::IRenderedTextTableCell* CEditorTableCell::textCell() const
{
    return dynamic_cast<TextRendering::IRenderedTextTableCell*>(RenderedNode());
}

void CEditorTableCell::Create()
{
    CreateWith([&] {
        CEditorItem* content = nullptr;
        if (TextRendering::IRenderedTextTableCell* text = textCell()) {
            if (PObj::CPtr<TextRendering::IRenderedPageElement> element = text->GetPageElement())
                content = CEditorPageElementCreator::CreateEditorPageElement(RenderSystem(), element.Ptr());
        } else if (auto* blockCell = dynamic_cast<TextRendering::IRenderedTableBlockCell*>(RenderedNode())) {
            if (PObj::CPtr<TextRendering::IRenderedBlock> block = blockCell->GetBlock())
                content = CEditorBlockCreator::CreateEditorBlock(RenderSystem(), block.Ptr());
        }
        if (content)
            InsertChild(content);
    });
    SetAttributeUp(A_SpellingPending, true);
}

void CEditorTableCell::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (textCell())
        CPageElementsItemDrawer(this).Draw(context, layers, clip);
    else
        DrawChildren(context, layers, clip);
}

void CEditorTableCell::NotifyBeforeRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell)
{
    if (cell != textCell())
        POBJ_INTERNAL_ERROR();
}

void CEditorTableCell::NotifyAfterRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell)
{
    if (cell != textCell()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    Delete();
    Create();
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
