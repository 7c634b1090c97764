/*
 * Connects a box image view to the Cocoa side of the block editor. The delegate exposes the view's
 * current tool as the observable key "tool" and translates between the two sets of tool numbers
 * through one table. The wrapper creates that delegate, subscribes to the view's notifications and
 * forwards them as optional selectors to the editor's controller or to the selected block's
 * delegate. Page and controller are looked up through the block editing host on every
 * notification, so a missing host or page simply ends the handling.
 */
#include "VQAppCore/BlockEditorViewControllerDelegate.h"

#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "PelmUI/ImageView.h"
#include "VQAppCore/BlockDelegate.h"
#include "VQAppCore/BlockEditingHost.h"

namespace {

// The first number is the editor's tool, the second the view's. Both must stay unique for the
// conversion to work in both directions: tool 13 becomes view id 15, and view id 21 comes back as
// tool 3.
const PObjExt::CEnumConversionPair<TBlocksEditorTool, TBoxEditorToolId> toolPairs[] = {
    {4, 1},  {0, 2},   {1, 3},   {2, 4},   {5, 5},  {6, 6},  {7, 7}, {8, 8},
    {9, 9},  {10, 10}, {11, 11}, {12, 12}, {13, 15}, {3, 21}, {16, 0},
};
// The 15 is the number of pairs above and has to change with the table.
const PObjExt::CEnumConvertor<TBlocksEditorTool, TBoxEditorToolId> toolConvertor(toolPairs, 15);

bool viewToolKnown(TBoxEditorToolId id)
{
    for (const auto& pair : toolPairs)
        if (pair.b == id)
            return true;
    return false;
}

IBlockEditingHost* host()
{
    return GetBlockEditingHost();
}

}  // namespace

TBoxEditorToolId BlocksEditorToolToView(TBlocksEditorTool tool)
{
    return toolConvertor.Convert(tool);
}

TBlocksEditorTool ViewToolToBlocksEditor(TBoxEditorToolId id)
{
    return toolConvertor.ReverseConvert(id);
}

bool IsBlocksEditorTool(TBlocksEditorTool tool)
{
    return toolConvertor.CanConvert(tool);
}

void SendIfAnswered(NSObject* object, SEL selector, NSObject* argument)
{
    // A null object or one without the method is skipped silently, so receivers implement just the
    // messages they want.
    if (object && object->respondsToSelector(selector))
        object->performSelector(selector, argument);
}

// --- the Cocoa delegate ---

NS_IMPLEMENT_CLASS(CBlockEditorViewControllerDelegate, NSObject)

NSRef<CBlockEditorViewControllerDelegate> CBlockEditorViewControllerDelegate::initWithImageView(IBoxImageView* view)
{
    return NSMake<CBlockEditorViewControllerDelegate>(view);
}

TBlocksEditorTool CBlockEditorViewControllerDelegate::tool()
{
    // The view may be on a tool that has no pair in the table. The hand tool is then selected,
    // with its change announced, and the id is read again, so the reverse conversion starts from
    // the view's new state.
    TBoxEditorToolId id = imageView->GetCurrentToolId();
    if (!viewToolKnown(id)) {
        setTool(BET_Hand);
        id = imageView->GetCurrentToolId();
    }
    return ViewToolToBlocksEditor(id);
}

void CBlockEditorViewControllerDelegate::setTool(TBlocksEditorTool tool)
{
    TBoxEditorToolId id = BlocksEditorToolToView(tool);
    NSRef<NSString> key = NSStr("tool");
    // Observers of "tool" need the will and did calls around the actual change. The view holds the
    // current tool; no copy is kept here.
    willChangeValueForKey(key.get());
    imageView->SelectTool(id);
    didChangeValueForKey(key.get());
}

bool CBlockEditorViewControllerDelegate::isToolEnable(TBlocksEditorTool tool) const
{
    // Splitting and merging depend on the cells, so they have checks of their own; the remaining
    // tools are left to the view, asked by its own id.
    switch (tool) {
    case BET_None:
        return false;
    case BET_SplitCells:
        return canSplit();
    case BET_MergeCells:
        return canMerge();
    default:
        return imageView->IsToolEnable(BlocksEditorToolToView(tool));
    }
}

// Reading "tool" can switch the view to the hand tool, hence the cast that drops const. Other keys
// go to NSObject.
NSRef<NSObject> CBlockEditorViewControllerDelegate::valueForKey(const NSString* key) const
{
    if (key->utf8() == "tool")
        return NSNumber::numberWithInt(const_cast<CBlockEditorViewControllerDelegate*>(this)->tool());
    return NSObject::valueForKey(key);
}

void CBlockEditorViewControllerDelegate::setValueForKey(NSObject* value, const NSString* key)
{
    if (key->utf8() == "tool") {
        // The cast gives null both for a null value and for an object of another class, and either
        // is an internal error.
        NSNumber* number = dynamic_cast<NSNumber*>(value);
        if (!number)
            POBJ_INTERNAL_ERROR();
        setTool(number->intValue());
        return;
    }
    NSObject::setValueForKey(value, key);
}

// --- the bridge ---

CBlockViewControllerDelegateWrapper::~CBlockViewControllerDelegateWrapper()
{
    // Ends the subscription made in SetImageView, so the view must still be alive here. Without a
    // delegate nothing was subscribed.
    if (delegate)
        PObj::CheckCast<INotifySource<IBoxImageViewNotification>>(delegate->view())->Unadvise(this);
}

void CBlockViewControllerDelegateWrapper::SetImageView(IImageView* view)
{
    // A wrapper serves one view for its whole life; a second call is an internal error.
    if (delegate)
        POBJ_INTERNAL_ERROR();
    IBoxImageView* boxView = PObj::CheckCast<IBoxImageView>(view);
    delegate = CBlockEditorViewControllerDelegate::initWithImageView(boxView);
    PObj::CheckCast<INotifySource<IBoxImageViewNotification>>(boxView)->Advise(this, 0);
}

void CBlockViewControllerDelegateWrapper::AttachToController(NSObject* controller)
{
    if (!controller || !controller->respondsToSelector("setDelegate:"))
        POBJ_INTERNAL_ERROR();
    controller->performSelector("setDelegate:", delegate.get());
}

void CBlockViewControllerDelegateWrapper::NotifyImageAfterClick(IBoxImageView*, const PObj::CPoint&)
{
    if (IBlockEditingHost* h = host())
        SendIfAnswered(h->BlocksEditorViewController(), "onBlockClick");
}

void CBlockViewControllerDelegateWrapper::NotifyImageAfterDblClick(IBoxImageView*, const PObj::CPoint&, const IBlock*)
{
    if (IBlockEditingHost* h = host())
        SendIfAnswered(h->BlocksEditorViewController(), "onBlockDBClick");
}

namespace {

// Renews the page's selected block; answers the page (null when none is highlighted).
NSObject* renewSelectedBlock()
{
    // Shared first step of two notifications: the active blocks controller takes over the active
    // block before anyone asks the page for its selected block.
    IBlockEditingHost* h = host();
    NSObject* page = h ? h->HighlightedPage() : nullptr;
    if (!page)
        return nullptr;
    if (CBlockDelegateWrapper* controller = h->ActiveBlocksController())
        controller->SetActiveBlock();
    return page;
}

void announceSelectedBlock(NSObject* page)
{
    NSRef<NSString> key = NSStr("selectedBlock");
    // No value is assigned between the two calls; the pair makes observers read "selectedBlock"
    // again.
    page->willChangeValueForKey(key.get());
    page->didChangeValueForKey(key.get());
}

void tellBlockDelegate(NSObject* page, SEL selector)
{
    if (CBlockDelegate* block = GetSelectedBlock(page))
        SendIfAnswered(block->delegate(), selector);
}

}  // namespace

void CBlockViewControllerDelegateWrapper::NotifyImageOnActivateBlock(IBoxImageView*, const IBlock*, const ITableCell* cell)
{
    // The order matters: the selected block is renewed, its cell properties are refreshed if a
    // cell was hit, and then observers and the block's delegate are told, so they see current
    // data.
    NSObject* page = renewSelectedBlock();
    if (!page)
        return;
    if (cell)
        if (CBlockDelegate* block = GetSelectedBlock(page))
            block->updateCellProperties();
    announceSelectedBlock(page);
    tellBlockDelegate(page, "onActivateBlock");
}

void CBlockViewControllerDelegateWrapper::NotifyImageOnBlocksChanged(IBoxImageView*)
{
    NSObject* page = renewSelectedBlock();
    if (page)
        tellBlockDelegate(page, "onBlocksChanged");
}

void CBlockViewControllerDelegateWrapper::NotifyImageOnActiveBlockChanged(IBoxImageView*, const IBlock*)
{
    // Without a layout there are no blocks to report on.
    if (!delegate || !delegate->view()->GetLayout())
        return;
    IBlockEditingHost* h = host();
    NSObject* page = h ? h->HighlightedPage() : nullptr;
    if (!page)
        return;
    CBlockDelegate* block = GetSelectedBlock(page);
    // UpdateBlocks answering false stops the notification here: neither observers nor the block's
    // delegate hear of it. A block without common properties is announced directly.
    if (block && block->commonBlockProperty() && !block->commonBlockProperty()->UpdateBlocks())
        return;
    announceSelectedBlock(page);
    tellBlockDelegate(page, "onActiveBlockChanged");
}
