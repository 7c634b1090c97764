// The properties of the selected blocks: the snapshot, block type, layer and order number, and the
// text, table and barcode properties.
#include "PelmUI/BlockProperties.h"

#include "PObj/Core.h"
#include "PelmUI/ImageView.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Wemu/Window.h"

namespace {

IBoxImageView* attachedView(IBoxImageView* view)
{
    if (!view)
        POBJ_INTERNAL_ERROR();  // no block view attached
    return view;
}

}  // namespace

// ---------------------------------------------------------------------------------------- snapshot

bool CBlockProperties::UpdateBlocks()
{
    if (locked)
        return false;
    PObj::CArray<IBlock*> selected;
    if (view)
        view->GetSelectedBlocks(selected);
    layout = selected.IsEmpty() ? nullptr : selected[0]->GetLayout();
    blocks.DeleteAll();
    cells.DeleteAll();
    for (int i = 0; i < selected.Size(); i++) {
        IBlock* block = selected[i];
        blocks.Add(PObj::CPtr<IBlock>(block));
        if (block->GetLayout() != layout.Ptr())
            POBJ_INTERNAL_ERROR();  // blocks of two layouts
        ITableBlock* table = dynamic_cast<ITableBlock*>(block);
        if (!table)
            continue;
        const PObj::CRect chosen = attachedView(view)->GetTableSelectionRect(table);
        ITableCells* all = table->Cells();
        for (int k = 0; k < all->Count(); k++) {
            ITableCell* cell = all->Item(k);
            const PObj::CRect grid = cell->GetGridRect();
            if (applyToWholeTable || (grid & chosen) == grid)
                cells.Add(PObj::CPtr<ITableCell>(cell));
            else if (!(grid & chosen).IsRectEmpty())
                POBJ_INTERNAL_ERROR();  // a cell partly inside the selection
        }
    }
    return true;
}

void CBlockProperties::SetBoxImageView(IBoxImageView* next)
{
    view = next;
    UpdateBlocks();
}

void CBlockProperties::AfterChangeProperties()
{
    UpdateBlocks();
    if (auto* base = dynamic_cast<IImageViewBase*>(view))
        if (WEMU::CWindow* window = base->GetWindow())
            window->SetFocus();
}

IUndoStack* CBlockProperties::GetUndoStack() const
{
    return PObj::CheckCast<IUndoable>(layout.Ptr())->GetUndoStack();
}

int CBlockProperties::getBlockIndex(const IContainerBlock* container, const IBlock* block)
{
    IBlocks* children = container->GetBlocks();
    for (int i = 0; i < children->Count(); i++)
        if (children->Item(i) == block)
            return i;
    return -1;
}

CBoolLockProperties::~CBoolLockProperties()
{
    flag = previous;
    try {
        properties->AfterChangeProperties();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

template <typename F>
void CBlockProperties::change(F&& apply)
{
    CBoolLockProperties guard(this, locked);
    CUndoStackGroup group(GetUndoStack());
    apply();
}

bool CBlockProperties::HasBlocks(Engine::TBlockType type) const
{
    if (blocks.IsEmpty())
        return false;
    for (int i = 0; i < blocks.Size(); i++)
        if (blocks[i]->GetType() != type)
            return false;
    return true;
}

// ------------------------------------------------------------------------------------ type and layer

void CBlockProperties::SetBlockType(Engine::TBlockType type)
{
    UpdateBlocks();
    CBoolLockProperties guard(this, locked);
    PObj::CArray<IBlock*> plain;
    for (int i = 0; i < blocks.Size(); i++)
        plain.Add(blocks[i].Ptr());
    attachedView(view)->ReplaceBlocksByType(plain, type);
}

void CBlockProperties::SetBlockLayerType(int layer)
{
    PObj::CArray<IBlock*> plain;
    for (int i = 0; i < blocks.Size(); i++)
        plain.Add(blocks[i].Ptr());
    attachedView(view)->SetBlockLayerType(plain, layer);
}

// ------------------------------------------------------------------------------------ order numbers

int CBlockProperties::GetNumber() const
{
    if (blocks.Size() != 1 || blocks[0]->GetType() == Engine::BT_Separator)
        return -1;
    return view->GetBlockNumber(blocks[0].Ptr());
}

int CBlockProperties::GetMaxNumber() const
{
    if (blocks.Size() != 1 || blocks[0]->GetType() == Engine::BT_Separator)
        POBJ_INTERNAL_ERROR();  // not one numbered block
    return view->NumberedBlocksCount() - 1;
}

void CBlockProperties::SetNumber(int number)
{
    if (blocks.Size() != 1 || blocks[0]->GetType() == Engine::BT_Separator)
        POBJ_INTERNAL_ERROR();  // not one numbered block
    if (GetNumber() == number)
        return;
    const int old = view->GetBlockNumber(blocks[0].Ptr());
    CUndoStackGroup group(layout.Ptr());
    layout->PrepareRenumber();
    UpdateBlocks();
    {
        CBoolLockProperties guard(this, locked);
        IBlock* moved = view->BlockByNumber(old);
        IBlock* target = view->BlockByNumber(number);
        IBlock* owner = moved->GetOwnerBlock();
        if (owner != target->GetOwnerBlock() || !owner)
            POBJ_INTERNAL_ERROR();  // the blocks are not children of one container
        IContainerBlock* container = PObj::CheckCast<IContainerBlock>(owner);
        const int from = getBlockIndex(container, moved), to = getBlockIndex(container, target);
        if (from < 0 || to < 0)
            POBJ_INTERNAL_ERROR();  // a block not found among its owner's children
        container->GetBlocks()->Move(from, to);
    }
}

// ------------------------------------------------------------------------------------ text blocks

namespace {

ITextBlock* textOf(IBlock* block)
{
    return PObj::CheckCast<ITextBlock>(block);
}

bool isTextCell(const ITableCell* cell)
{
    return cell->GetBlock()->GetType() == Engine::BT_Text;
}

bool isPictureCell(const ITableCell* cell)
{
    return cell->GetBlock()->GetType() == Engine::BT_Picture;
}

}  // namespace

// ------------------------------------------------------------------------------- text settings

template <typename G>
int CTextSettingsProperties::common(G&& get, bool ignoreOthers) const
{
    if (!hasTextItems()) {
        if (!ignoreOthers)
            POBJ_INTERNAL_ERROR();  // nothing selected whose text is set
        return -1;
    }
    PObj::CArray<ITextBlock*> texts;
    int others = 0;
    textBlocks(texts, others);
    if ((others > 0 && !ignoreOthers) || texts.IsEmpty())
        return -1;
    const int first = get(texts[0]);
    for (int i = 1; i < texts.Size(); i++)
        if (get(texts[i]) != first)
            return -1;
    return first;
}

PObj::CUnicodeString CTextSettingsProperties::commonLanguage(bool& empty, bool ignoreOthers) const
{
    empty = false;
    if (!hasTextItems()) {
        if (!ignoreOthers)
            POBJ_INTERNAL_ERROR();  // nothing selected whose text is set
        return PObj::CUnicodeString();
    }
    PObj::CArray<ITextBlock*> texts;
    int others = 0;
    textBlocks(texts, others);
    if ((others > 0 && !ignoreOthers) || texts.IsEmpty())
        return PObj::CUnicodeString();
    const PObj::CUnicodeString first = texts[0]->GetLanguage();
    for (int i = 1; i < texts.Size(); i++)
        if (texts[i]->GetLanguage() != first)
            return PObj::CUnicodeString();
    empty = first.IsEmpty();
    return first;
}

template <typename S>
void CTextSettingsProperties::setAll(S&& set)
{
    if (!hasTextItems())
        POBJ_INTERNAL_ERROR();  // nothing selected whose text is set
    PObj::CArray<ITextBlock*> texts;
    int others = 0;
    textBlocks(texts, others);
    change([&] {
        for (int i = 0; i < texts.Size(); i++)
            set(texts[i]);
    });
}

void CTextSettingsProperties::SetLanguage(const PObj::CUnicodeString& language)
{
    setAll([&](ITextBlock* t) { t->SetLanguage(language); });
}

int CTextSettingsProperties::GetTextOrientation() const
{
    return common([](ITextBlock* t) { return t->GetOrientation(); }, false);
}

void CTextSettingsProperties::SetTextOrientation(int value)
{
    setAll([&](ITextBlock* t) { t->SetOrientation(value); });
}

int CTextSettingsProperties::GetTextDirection() const
{
    return common([](ITextBlock* t) { return t->GetDirection(); }, false);
}

void CTextSettingsProperties::SetTextDirection(int value)
{
    setAll([&](ITextBlock* t) { t->SetDirection(value); });
}

int CTextSettingsProperties::GetTextType() const
{
    return common([](ITextBlock* t) { return t->GetTextType(); }, false);
}

void CTextSettingsProperties::SetTextType(int value)
{
    setAll([&](ITextBlock* t) { t->SetTextType(value); });
}

int CTextSettingsProperties::GetTextInvertion() const
{
    return common([](ITextBlock* t) { return t->GetInversion(); }, false);
}

void CTextSettingsProperties::SetTextInvertion(int value)
{
    setAll([&](ITextBlock* t) { t->SetInversion(value); });
}

// ------------------------------------------------------------------------------------------- text

void CTextBlockProperties::textBlocks(PObj::CArray<ITextBlock*>& texts, int& others) const
{
    others = 0;
    for (int i = 0; i < blocks.Size(); i++)
        texts.Add(textOf(blocks[i].Ptr()));
}

int CTextBlockProperties::GetTextBlockRole() const
{
    return common([](ITextBlock* t) { return t->GetRole(); }, false);
}

void CTextBlockProperties::SetTextBlockRole(int value)
{
    setAll([&](ITextBlock* t) { t->SetRole(value); });
}

// ------------------------------------------------------------------------------------------ table

void CTableBlockProperties::SetApplyToWholeTable(bool value)
{
    if (value == applyToWholeTable)
        return;
    applyToWholeTable = value;
    if (locked)
        POBJ_INTERNAL_ERROR();  // changed while a change runs
    UpdateBlocks();
}

void CTableBlockProperties::textBlocks(PObj::CArray<ITextBlock*>& texts, int& others) const
{
    others = 0;
    for (int i = 0; i < cells.Size(); i++) {
        if (isTextCell(cells[i].Ptr()))
            texts.Add(textOf(cells[i]->GetBlock()));
        else
            others++;
    }
}

int CTableBlockProperties::GetOrientationIgnorePicture() const
{
    return common([](ITextBlock* t) { return t->GetOrientation(); }, true);
}

int CTableBlockProperties::GetDirectionIgnorePicture() const
{
    return common([](ITextBlock* t) { return t->GetDirection(); }, true);
}

int CTableBlockProperties::GetTextTypeIgnorePicture() const
{
    return common([](ITextBlock* t) { return t->GetTextType(); }, true);
}

int CTableBlockProperties::GetInvertionIgnorePicture() const
{
    return common([](ITextBlock* t) { return t->GetInversion(); }, true);
}

int CTableBlockProperties::GetTreatAsPicture() const
{
    if (!HasCells())
        POBJ_INTERNAL_ERROR();  // no cells chosen
    int pictures = 0;
    for (int i = 0; i < cells.Size(); i++)
        pictures += isPictureCell(cells[i].Ptr()) ? 1 : 0;
    return pictures == cells.Size() ? 1 : pictures == 0 ? 0 : -1;
}

bool CTableBlockProperties::IsAllCellsArePicture() const
{
    if (cells.IsEmpty())
        return false;
    for (int i = 0; i < cells.Size(); i++)
        if (!isPictureCell(cells[i].Ptr()))
            return false;
    return true;
}

void CTableBlockProperties::SetTreatAsPicture(int value)
{
    if (!HasCells())
        POBJ_INTERNAL_ERROR();  // no cells chosen
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    // The cells are converted after the list is copied: a conversion replaces the table's cell views.
    PObj::CArray<IBlock*> targets;
    for (int i = 0; i < cells.Size(); i++)
        targets.Add(cells[i]->GetBlock());
    change([&] {
        for (int i = 0; i < targets.Size(); i++) {
            if (value != 0 && value != 1)
                POBJ_INTERNAL_ERROR();  // neither text nor picture
            const Engine::TBlockType type = value == 1 ? Engine::BT_Picture : Engine::BT_Text;
            if (targets[i]->GetType() != type)
                support->ConvertBlock(targets[i], type);
        }
    });
}

// ---------------------------------------------------------------------------------------- barcode

int CBarcodeBlockProperties::GetBarcodeType() const
{
    if (!HasBarcodeBlocks())
        POBJ_INTERNAL_ERROR();  // no barcode blocks selected
    const int first = PObj::CheckCast<IBarcodeBlock>(blocks[0].Ptr())->GetBarcodeType();
    for (int i = 1; i < blocks.Size(); i++)
        if (PObj::CheckCast<IBarcodeBlock>(blocks[i].Ptr())->GetBarcodeType() != first)
            return -1;
    return first;
}

void CBarcodeBlockProperties::SetBarcodeType(int type)
{
    if (!HasBarcodeBlocks())
        POBJ_INTERNAL_ERROR();  // no barcode blocks selected
    change([&] {
        for (int i = 0; i < blocks.Size(); i++)
            PObj::CheckCast<IBarcodeBlock>(blocks[i].Ptr())->SetBarcodeType(type);
    });
}

namespace {
PObj::CClassRegistrar<CBlockProperties> registrarBlockProperties(L"PelmUI::IBlockProperties");
PObj::CClassRegistrar<CTextBlockProperties> registrarTextBlockProperties(L"PelmUI::ITextBlockProperties");
PObj::CClassRegistrar<CTableBlockProperties> registrarTableBlockProperties(L"PelmUI::ITableBlockProperties");
PObj::CClassRegistrar<CBarcodeBlockProperties> registrarBarcodeBlockProperties(L"PelmUI::IBarcodeBlockProperties");
}  // namespace
