// The Cocoa blocks editor's delegate over a block view (its tools, cell splitting and merging,
// picture layers, deleting), and the core's bridge that makes it for a pane's view and turns the
// view's block events into messages to the Cocoa side.
#pragma once

#include <cstdint>

#include "Cocoa/NSObject.h"
#include "PObj/Geometry.h"
#include "PelmUI/BoxImageView.h"
#include "VQAppCore/VQAppCoreBase.h"

class IImageView;

// The tools of the Cocoa blocks editor; 14 (merge cells) and 15 (split cells) are actions without a
// tool of the view, -1 no value.
typedef int32_t TBlocksEditorTool;
enum : TBlocksEditorTool {
    BET_None = -1,
    BET_Hand = 13,
    BET_MergeCells = 14,
    BET_SplitCells = 15,
    BET_NoTool = 16,
};

// The view's tool of a Cocoa tool; an internal error when it has none.
VQAPPCORE_API TBoxEditorToolId BlocksEditorToolToView(TBlocksEditorTool tool);
// The Cocoa tool of a view's tool; an internal error when it has none.
VQAPPCORE_API TBlocksEditorTool ViewToolToBlocksEditor(TBoxEditorToolId id);
VQAPPCORE_API bool IsBlocksEditorTool(TBlocksEditorTool tool);

class VQAPPCORE_API CBlockEditorViewControllerDelegate : public NSObject {
    NS_DECLARE_CLASS(CBlockEditorViewControllerDelegate)

    CBlockEditorViewControllerDelegate() = default;
    explicit CBlockEditorViewControllerDelegate(IBoxImageView* view) : imageView(view) {}
    static NSRef<CBlockEditorViewControllerDelegate> initWithImageView(IBoxImageView* view);

    IBoxImageView* view() const { return imageView; }

    // The view's tool as a Cocoa tool; a tool the Cocoa side does not know gives way to the hand.
    TBlocksEditorTool tool();
    void setTool(TBlocksEditorTool tool);
    void selectTool(TBlocksEditorTool tool) { setTool(tool); }
    bool isToolEnable(TBlocksEditorTool tool) const;

    void split() { imageView->Split(); }
    bool canSplit() const { return imageView->CanSplit(); }
    void merge() { imageView->Merge(); }
    bool canMerge() const { return imageView->CanMerge(); }
    void mergeRows() { imageView->MergeRows(); }
    bool canMergeRows() const { return imageView->CanMergeRows(); }
    void movePictureToBackground() { imageView->MovePictureToBackground(true); }
    void movePictureToForeground() { imageView->MovePictureToBackground(false); }
    void deleteSelectedBlocks() { imageView->DeleteSelectedBlocks(); }

    // "tool"
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    IBoxImageView* imageView = nullptr;
};

// How the main frame attaches a pane's Cocoa delegate to its controller.
class VQAPPCORE_API ICocoaCmdDelegateWrapper {
public:
    virtual void SetImageView(IImageView* view) = 0;
    virtual void AttachToController(NSObject* controller) = 0;

protected:
    ~ICocoaCmdDelegateWrapper() {}
};

class VQAPPCORE_API CBlockViewControllerDelegateWrapper final : public ICocoaCmdDelegateWrapper,
                                                         public IBoxImageViewNotification {
public:
    CBlockViewControllerDelegateWrapper() {}
    ~CBlockViewControllerDelegateWrapper();
    CBlockViewControllerDelegateWrapper(const CBlockViewControllerDelegateWrapper&) = delete;
    CBlockViewControllerDelegateWrapper& operator=(const CBlockViewControllerDelegateWrapper&) = delete;

    // Once: makes the delegate for the view (a block view) and follows the view's block events.
    void SetImageView(IImageView* view) override;
    // Gives the controller the delegate ("setDelegate:"); a controller without it is an internal error.
    void AttachToController(NSObject* controller) override;
    CBlockEditorViewControllerDelegate* GetBlockEditorViewControllerDelegate() const { return delegate.get(); }

    void NotifyImageAfterClick(IBoxImageView* view, const PObj::CPoint& point) override;
    void NotifyImageAfterDblClick(IBoxImageView* view, const PObj::CPoint& point, const IBlock* block) override;
    void NotifyImageOnActivateBlock(IBoxImageView* view, const IBlock* block, const ITableCell* cell) override;
    void NotifyImageOnBlocksChanged(IBoxImageView* view) override;
    void NotifyImageOnActiveBlockChanged(IBoxImageView* view, const IBlock* block) override;

private:
    NSRef<CBlockEditorViewControllerDelegate> delegate;
};

// Sends the message to the object when it takes it; a nil object or one without it is left alone.
VQAPPCORE_API void SendIfAnswered(NSObject* object, SEL selector, NSObject* argument = nullptr);
