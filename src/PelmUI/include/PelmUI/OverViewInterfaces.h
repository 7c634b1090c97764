// The interfaces of the page views that show one page of a batch with its blocks: the overview
// ("PelmUI.OverView") with its zoom frame and the engine's processed rectangles, and the zoom view
// ("PelmUI.ZoomView") with its letter box.
#pragma once

#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

class IBatchPage;
class IBoxImageViewSync;
class IOverViewSettings;
class IZoomViewSettings;

class PELM_EXPORT IOverViewBase : public virtual PObj::IObject {
public:
    virtual void SetPageLayout(IBatchPage* page, IBoxImageViewSync* sync) = 0;
    virtual void ReleasePageLayout() = 0;
    virtual bool HasAnyPageLayout() const = 0;
    virtual void SetErrorLayout(const PObj::CUnicodeString& text) = 0;
    ~IOverViewBase() override {}
};

class PELM_EXPORT IOverView : public virtual PObj::IObject {
public:
    virtual void SetSettings(const IOverViewSettings* settings) = 0;
    // The part of the page the zoom view shows (image pixels); empty while it is hidden.
    virtual void SetZoomFrame(const PObj::CRect& rect) = 0;
    // The kind as the engine reports it (0, 1, 2); the rectangle in image pixels.
    virtual void ReportProcessRect(int kind, const PObj::CRect& rect) = 0;
    // Clears the processing marks.
    virtual void NotifyRecognitionEnd() = 0;
    ~IOverView() override {}
};

class PELM_EXPORT IZoomView : public virtual PObj::IObject {
public:
    virtual void SetSettings(const IZoomViewSettings* settings) = 0;
    virtual void SetSymbolRect(const PObj::CRect& rect) = 0;
    virtual void SetSymbolRect(const PObj::CRect& symbol, const PObj::CRect& context, bool show) = 0;
    ~IZoomView() override {}
};
