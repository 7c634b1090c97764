// The Cocoa wrappers of the core's page-image views: each holds one view, publishes its zoom as the
// observable "scaleType" (1 to 5) and "scaleValue" (percent), lets the application change it, lets
// a long drawing be cancelled and forwards page navigation to the document's command target.
#pragma once

#include <memory>

#include "Cocoa/NSObject.h"
#include "VQAppCore/VQAppCoreBase.h"

class IImageView;
class IChangingImageView;
class IBoxImageView;
class IModifyImageView;
class IOverView;
class IZoomView;
class CImageViewCallback;

class VQAPPCORE_API CVQImageWrapper : public NSObject {
    NS_DECLARE_CLASS(CVQImageWrapper)

    CVQImageWrapper();
    ~CVQImageWrapper() override;

    IImageView* imageView() const { return view; }
    // Listens to the new view (null: none) instead of the old one.
    void setImageView(IImageView* newView);

    // 0 without a view.
    int scaleType() const;
    void setScaleType(int type);
    // 0 without a view or image.
    long long scaleValue() const;
    void setScaleValue(long long value);
    // The view's scale of the view's type (0 by value in percent, 1 to 4 the fitting kinds).
    void setScale(int viewType, int value);
    // The view's zoom changed: "scaleType", and "scaleValue" unless the type is being changed.
    void updateScale();

    void beginDrawing();
    // Spelled so; only while a drawing runs.
    void cacelDrawing();
    // Ends a cancelled drawing by the object library's user exception.
    void drawing(int progress);
    void endDrawing();
    bool isDrawing() const { return drawingNow; }

    void nextPage();
    void previousPage();

private:
    IImageView* view = nullptr;
    std::unique_ptr<CImageViewCallback> callback;
    bool drawingNow = false;
    bool cancelled = false;
    bool scaleTypeChanging = false;
};

class VQAPPCORE_API CChangingVQImageView : public CVQImageWrapper {
    NS_DECLARE_CLASS(CChangingVQImageView)
public:
    IChangingImageView* changingVQImageView() const;
    void setChangingVQImageView(IChangingImageView* value);
};

class VQAPPCORE_API CBoxVQImageView : public CChangingVQImageView {
    NS_DECLARE_CLASS(CBoxVQImageView)
public:
    IBoxImageView* boxImageView() const;
    void setBoxImageView(IBoxImageView* value);
};

class VQAPPCORE_API CModifyVQImageView : public CBoxVQImageView {
    NS_DECLARE_CLASS(CModifyVQImageView)
public:
    IModifyImageView* modifyImageView() const;
    void setModifyImageView(IModifyImageView* value);
};

class VQAPPCORE_API COverVQImageView : public CBoxVQImageView {
    NS_DECLARE_CLASS(COverVQImageView)
public:
    IOverView* overView() const;
    void setOverView(IOverView* value);
};

class VQAPPCORE_API CZoomVQImageView : public CBoxVQImageView {
    NS_DECLARE_CLASS(CZoomVQImageView)
public:
    IZoomView* zoomView() const;
    void setZoomView(IZoomView* value);
};
