// The layout windows of the page-image views: they keep the view's window, follow its notifications,
// keep the zoom steps the view offers and zoom it step by step or to a scale chosen by command id.
// They are not shown themselves: the main window's controllers take the views' own windows.
#pragma once

#include "PObj/Ptr.h"
#include "PelmUI/ImageView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "PelmUI/Scale.h"
#include "VQAppCore/ScrollPagesController.h"
#include "VQAppCore/VQAppCoreBase.h"

class CCmdUI;
class IBoxImageView;
class IModifyImageView;
class COverViewBaseCmdTarget;
class CModifyViewCmdTarget;

// The lists of the zoom steps.
enum : unsigned {
    ScaleComboList = 1,
    SmallStepList = 2,
    LargeStepList = 4,
};

class VQAPPCORE_API CViewLayoutWindowBase : public CScrollPagesController, public IImageViewNotification {
public:
    CViewLayoutWindowBase(uint32_t style, const PObj::CUnicodeString& toolbarName, unsigned zoomInId = 40508,
                          unsigned zoomOutId = 40509);
    ~CViewLayoutWindowBase() override;

    void Create(WEMU::CWindow* parent) {}
    void InitView(WEMU::CWindow* view);
    WEMU::CWindow* GetViewWindow() const { return viewWindow; }
    WEMU::CWindow* GetRoutingChild() const { return viewWindow; }
    IImageView* GetImageView() const;
    IBoxImageView* GetBoxImageView() const;
    IOverViewBase* GetOverViewBase() const;
    IScaleArray* GetScaleArray() const { return scales.Ptr(); }

    void SetRelativeScales(const PObj::CArray<TScaleType>& list);
    const PObj::CArray<TScaleType>& GetRelativeScales() const { return relativeScales; }
    void SetVerticalAdditionalScrollVector(int dy, bool flag) override;

    void ZoomIn() { zoomStep(LargeStepList, true); }
    void ZoomOut() { zoomStep(LargeStepList, false); }
    bool IsZoomInEnable() const;
    bool IsZoomOutEnable() const;
    // The zoom commands of the window (zoom in and zoom out ids); another id is an internal error.
    void OnScale(unsigned id);
    void OnUpdateScaleZoom(CCmdUI* ui);
    // The scale commands by id (idToScale).
    bool OnScaleCommand(unsigned id);
    void OnUpdateScaleValue(CCmdUI* ui);
    // The window's commands by id; a boundary: errors are logged, a failed update leaves its item
    // disabled. Answers whether the id is a command of the window.
    bool OnCommand(unsigned id);
    bool OnUpdateCommand(CCmdUI* ui);

    void NotifyImageChanged(IImageView* view) override;
    void NotifyImageVisibleRectChanged(IImageView* view, const PObj::CRect& visible) override;
    void NotifyZoomIn(IImageView* view) override;
    void NotifyZoomOut(IImageView* view) override;
    void NotifyZoomChanged(IImageView* view) override { checkView(view); }
    void NotifyScrollBump(IImageView* view, uint32_t direction, int32_t value) override;

protected:
    virtual void OnInitView(WEMU::CWindow* view) = 0;
    void ShowScrollBars(bool show);
    void updateScaleArray();
    // The steps for the view's least zoom and its fit-width and fit-height values.
    void rebuildScaleArray(int minScale, int fitWidth, int fitHeight);
    void fillScaleArray(unsigned mask, int low, int high, int percent);

private:
    void zoomStep(unsigned list, bool in);
    void checkView(IImageView* view) const;

    uint32_t style;
    PObj::CArray<TScaleType> relativeScales;
    PObj::CUnicodeString toolbarName;
    WEMU::CWindow* viewWindow = nullptr;
    PObj::CPtr<IScaleArray> scales;
    unsigned zoomInId, zoomOutId;
};

// The scale of a scale command id; another id is an internal error.
VQAPPCORE_API PObj::CPtr<IScale> idToScale(unsigned id);

class VQAPPCORE_API CViewLayoutWindow : public CViewLayoutWindowBase {
public:
    CViewLayoutWindow();
    void Create(COverViewBaseCmdTarget* target);
    IOverView* GetOverView() const;

protected:
    void OnInitView(WEMU::CWindow*) override {}
};

class VQAPPCORE_API CZoomViewLayoutWindow : public CViewLayoutWindowBase {
public:
    CZoomViewLayoutWindow();
    void Create(COverViewBaseCmdTarget* target);
    IZoomView* GetZoomView() const;
    void SetShowScrollbars(bool show);
    bool GetShowScrollbars() const { return showScrollbars; }

protected:
    void OnInitView(WEMU::CWindow*) override {}

private:
    bool showScrollbars = true;
};

class VQAPPCORE_API CEditViewLayoutWindow : public CViewLayoutWindowBase {
public:
    CEditViewLayoutWindow();
    void Create(CModifyViewCmdTarget* target);
    IModifyImageView* GetModifyImageView() const;

protected:
    void OnInitView(WEMU::CWindow*) override {}
};
