// The command targets of the page pane's block views: the overview ("PelmUI.OverView") and the zoom
// view ("PelmUI.ZoomView"). Each makes its view, binds it when the layout window creates it, gives it
// the stored zoom of the settings and stores the zoom back when the view goes.
#pragma once

#include "VQAppCore/BlockEditorViewControllerDelegate.h"
#include "PelmUI/OverViewInterfaces.h"
#include "VQAppCore/ImageViewCmdTargets.h"

class CShellSettings;

extern VQAPPCORE_API const wchar_t* const OverViewClass;  // "PelmUI.OverView"
extern VQAPPCORE_API const wchar_t* const ZoomViewClass;  // "PelmUI.ZoomView"

class VQAPPCORE_API COverViewBaseCmdTarget : public CBoxImageViewCmdTarget, public IImageViewBaseNotification {
public:
    // The view made by name; an empty one is an internal error.
    COverViewBaseCmdTarget(PObj::IObject* view, CShellSettings* settings);
    ~COverViewBaseCmdTarget() override;

    // Binds the view, applies the debug options, routes its commands here and attaches the blocks
    // editor's delegate.
    void CreateView();
    void OnCreateView(PObj::IObject* view) override;
    void OnDestroyView() override;
    void NotifyImageOnDestroy(IImageViewBase* view) override;

    IOverViewBase* OverViewBase() const;
    bool HasOverViewBase() const { return viewBase != nullptr; }
    WEMU::CWindow* ViewWindow() const;
    PObj::IObject* ViewObject() const { return createdView.Ptr(); }
    ICocoaCmdDelegateWrapper* CocoaCmdDelegateWrapper() { return &blockEditorDelegate; }
    CBlockViewControllerDelegateWrapper* BlockViewControllerDelegateWrapper() { return &blockEditorDelegate; }

protected:
    CShellSettings* Settings() const { return settings; }

private:
    PObj::CPtr<PObj::IObject> createdView;
    IOverViewBase* viewBase = nullptr;
    CBlockViewControllerDelegateWrapper blockEditorDelegate;
    CShellSettings* settings;
};

class VQAPPCORE_API COverViewCmdTarget : public COverViewBaseCmdTarget {
public:
    explicit COverViewCmdTarget(CShellSettings* settings);
    void OnCreateView(PObj::IObject* view) override;
    void OnDestroyView() override;
    void DoUpdateDebugOptions() override;
    IOverView* OverView() const;
    bool HasOverView() const { return overView.Ptr() != nullptr; }

private:
    PObj::CPtr<IOverView> overView;
};

class VQAPPCORE_API CZoomViewCmdTarget : public COverViewBaseCmdTarget {
public:
    explicit CZoomViewCmdTarget(CShellSettings* settings);
    void OnCreateView(PObj::IObject* view) override;
    void OnDestroyView() override;
    void DoUpdateDebugOptions() override {}
    IZoomView* ZoomView() const;
    bool HasZoomView() const { return zoomView != nullptr; }

private:
    IZoomView* zoomView = nullptr;
};
