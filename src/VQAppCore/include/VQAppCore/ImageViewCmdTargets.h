// The command targets of the image panes: the base that holds a pane's view from its creation to its
// destruction, the image-editing pane's target with the Cocoa image editor's delegate, and the block
// view's target with its tools, block commands and their enabling.
#pragma once

#include "PObj/Ptr.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/ImageView.h"
#include "PelmUI/ModifyImageView.h"
#include "VQAppCore/ImageEditorViewControllerDelegate.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/Shells.h"

class CCmdUI;

namespace WEMU {
class CWindow;
}

class VQAPPCORE_API CImageViewCmdTarget : public CCmdTarget {
public:
    CImageViewCmdTarget() {}
    ~CImageViewCmdTarget() override;

    virtual void OnCreateView(PObj::IObject* view);
    virtual void OnDestroyView();
    virtual void DoUpdateDebugOptions() {}
    void UpdateShellDebugOptions() { DoUpdateDebugOptions(); }

    IImageView* ImageView() const;
    bool HasImageView() const { return imageView.Ptr() != nullptr; }

private:
    PObj::CPtr<IImageView> imageView;
};

class VQAPPCORE_API CModifyViewCmdTarget : public CImageViewCmdTarget, public IImageViewBaseNotification {
public:
    CModifyViewCmdTarget();
    ~CModifyViewCmdTarget() override;

    // Binds the view made at construction and hands it to the image editor's delegate.
    void CreateView();
    void OnCreateView(PObj::IObject* view) override;
    void OnDestroyView() override;
    void DoUpdateDebugOptions() override {}

    IModifyImageView* ModifyView() const;
    bool HasModifyView() const { return modifyView.Ptr() != nullptr; }
    IBoxImageView* BoxImageView() const;
    WEMU::CWindow* ViewWindow() const;
    ICocoaCmdDelegateWrapper* CocoaCmdDelegateWrapper() { return &editorDelegate; }
    PObj::IObject* ViewObject() const { return viewObject.Ptr(); }

    void NotifyImageOnDestroy(IImageViewBase* view) override;

private:
    PObj::CPtr<IModifyImageView> modifyView;
    PObj::CPtr<PObj::IObject> viewObject;
    CImageEditorViewControllerDelegate editorDelegate;
};

// The engine values of the id-taking block commands; an id outside a table is an internal error.
namespace BoxCommandIds {
VQAPPCORE_API Engine::TBlockType blockTypeFromID(unsigned id);
VQAPPCORE_API int textOrientationFromID(unsigned id);
VQAPPCORE_API int textDirectionFromID(unsigned id);
VQAPPCORE_API int textBlockRoleFromId(unsigned id);
VQAPPCORE_API bool isBlockTypeForAnalysis(Engine::TBlockType type);
VQAPPCORE_API bool isBlockTypeForRead(Engine::TBlockType type);
}  // namespace BoxCommandIds

// "No areas have been selected, or areas outside the image have been selected."
extern VQAPPCORE_API const PObj::CError ERR_SH_NO_BLOCK_SELECTED;

// The document operations the block commands run on the current page; the application installs
// them (the document and the main frame), tests stand in.
class VQAPPCORE_API IBoxCommandsDocument {
public:
    virtual void AnalyzeBlock(IBlock* block) = 0;
    virtual void AnalyzeTable(IBlock* block) = 0;
    virtual void ReadAndCopyBlocks(const PObj::CArray<IBlock*>& blocks) = 0;
    // Whether the blocks were read.
    virtual bool ReadBlocks(const PObj::CArray<IBlock*>& blocks) = 0;
    virtual void ActivateImageView() = 0;
    virtual bool IsImageEditPaneVisible() const = 0;
    // Opens the current page again with the image view active.
    virtual void ReopenCurrentPage() = 0;
    virtual void OnRenumberToolSelected() = 0;

protected:
    ~IBoxCommandsDocument() {}
};
VQAPPCORE_API IBoxCommandsDocument* GetBoxCommandsDocument();
VQAPPCORE_API void SetBoxCommandsDocument(IBoxCommandsDocument* document);

class VQAPPCORE_API CBoxImageViewCmdTarget : public CImageViewCmdTarget {
public:
    void OnCreateView(PObj::IObject* view) override;
    void OnDestroyView() override;
    IBoxImageView* BoxImageView() const;
    bool HasBoxImageView() const { return boxView.Ptr() != nullptr; }

    // The commands by id: the block type, orientation, direction and role ids. The dispatch is a
    // boundary: an error is logged, and an update that fails leaves its item disabled. Answers
    // whether the id is a command of this target.
    bool OnCommand(unsigned id);
    bool OnUpdateCommand(CCmdUI* ui);

    // Tools of the view (tool ids of the block view).
    void OnToolCommand(TBoxEditorToolId tool);
    void OnUpdateToolCommand(TBoxEditorToolId tool, CCmdUI* ui);

    void OnScaleToBlock();
    void OnUpdateScaleToBlock(CCmdUI* ui);
    void OnDeleteBlock();
    void OnUpdateDeleteBlock(CCmdUI* ui);
    void OnSelectAll();
    void OnUpdateSelectAll(CCmdUI* ui);
    void OnCancelOperation();
    void OnUpdateCancelOperation(CCmdUI* ui);
    void OnSplit();
    void OnUpdateSplit(CCmdUI* ui);
    void OnMerge();
    void OnUpdateMerge(CCmdUI* ui);
    void OnMergeRows();
    void OnUpdateMergeRows(CCmdUI* ui);
    void OnCopy();
    void OnUpdateCopy(CCmdUI*) {}

    bool OnBlockType(unsigned id);
    void OnUpdateBlockType(CCmdUI* ui);
    bool OnBlockOrientation(unsigned id);
    void OnUpdateBlockOrientation(CCmdUI* ui);
    bool OnBlockDirection(unsigned id);
    void OnUpdateBlockDirection(CCmdUI* ui);
    bool OnTextBlockRole(unsigned id);
    void OnUpdateTextBlockRole(CCmdUI* ui);

    void OnAnalyzeBlock();
    void OnAnalyzeTable();
    void OnReadAndCopyBlock();
    void OnReadBlock();
    void OnUpdateHasOneSelectedBlockForAnalysis(CCmdUI* ui);
    void OnUpdateHasOneSelectedTableBlock(CCmdUI* ui);
    void OnUpdateHasSelectedBlockForRead(CCmdUI* ui);

private:
    void selected(PObj::CArray<IBlock*>& blocks) const;
    void updateTextValue(CCmdUI* ui, int wanted, int (*valueOf)(const IBlock*));

    PObj::CPtr<IBoxImageView> boxView;
};
