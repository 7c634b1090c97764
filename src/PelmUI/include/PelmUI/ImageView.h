// The base image view ("PelmUI.ImageView"): a window of the Windows API layer that shows one page
// image zoomed and scrolled inside a scroll view, with its four coordinate spaces (image pixels,
// bitmap pixels = image × ratio, client = bitmap, scroll = bitmap + the settings' border), the zoom
// ratio that follows the scale (percentage or fit mode) within its limits, scrolling, the keyboard and
// wheel handling and the geometry notifications.
#pragma once

#include <cstdint>
#include <utility>

#include "CoreGraphics/CGGeometry.h"
#include "Image/ImageInterfaces.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Rational.h"
#include "PelmUI/ImageManager.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/Scale.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "Wemu/Window.h"

class CCmdTarget;
class NSImage;
struct CGContext;
class IImageView;
class IImageViewBase;

class PELM_EXPORT IImageViewNotification {
public:
    virtual void NotifyImageChanged(IImageView* view) {}
    // The visible rectangle in image coordinates.
    virtual void NotifyImageVisibleRectChanged(IImageView* view, const PObj::CRect& visible) {}
    virtual void NotifyZoomIn(IImageView* view) {}
    virtual void NotifyZoomOut(IImageView* view) {}
    virtual void NotifyZoomChanged(IImageView* view) {}
    // Direction 2: Page Up could not scroll further; 3: Page Down.
    virtual void NotifyScrollBump(IImageView* view, uint32_t direction, int32_t value) {}

protected:
    ~IImageViewNotification() {}
};

class PELM_EXPORT IImageViewBaseNotification {
public:
    virtual void NotifyImageOnDestroy(IImageViewBase* view) {}

protected:
    ~IImageViewBaseNotification() {}
};

class PELM_EXPORT IImageViewBase : public virtual PObj::IObject {
public:
    virtual WEMU::CWindow* GetWindow() = 0;
    const WEMU::CWindow* GetWindow() const { return const_cast<IImageViewBase*>(this)->GetWindow(); }
    virtual void LockUpdate(bool lock) = 0;
    virtual bool IsUpdateLocked() const = 0;
    virtual bool HasOuterCmdTarget() const = 0;
    virtual CCmdTarget* GetOuterCmdTarget() = 0;
    virtual void SetOuterCmdTarget(CCmdTarget* target) = 0;
    ~IImageViewBase() override {}
};

enum TScrollViewMode : int {
    SVM_TopLeft = 0,
};

class PELM_EXPORT IImageView : public virtual PObj::IObject {
public:
    virtual void SetSettings(const IImageViewSettings* settings) = 0;
    virtual PObj::CPtr<const IImageViewSettings> GetSettings() const = 0;
    virtual bool HasImage() const = 0;
    virtual PObj::CPtr<const Image::IImage> GetImage() const = 0;
    virtual void SetImage(const Image::IImage* image) = 0;
    virtual void SetErrorMessage(const PObj::CUnicodeString& text) = 0;
    virtual IScale* GetScale() const = 0;
    virtual void SetScale(const IScale* scale) = 0;
    virtual int GetScaleValue() const = 0;
    virtual int CalcScaleValue(const IScale* scale) const = 0;
    virtual bool IsScaleAvailable(const IScale* scale) const = 0;
    virtual int GetMaxScale() const = 0;
    virtual int GetMinScale() const = 0;
    virtual PObj::CRect GetImageRect() const = 0;
    virtual void ZoomRect(const PObj::CRect& rect) = 0;
    virtual bool SetCenterPoint(const PObj::CPoint& point) = 0;
    virtual bool ShowImageRect(const PObj::CRect& rect) = 0;
    virtual PObj::CRect GetVisibleImageRect() const = 0;
    // Not provided on this platform: internal errors.
    virtual void ScrollToImagePosition(TScrollViewMode mode) = 0;
    virtual void SetAdditionalScrollVector(PObj::CSize vector, bool flag) = 0;
    virtual PObj::CPtr<const PObj::IObject> GetBitmapDataObject() const = 0;
    virtual void SetBitmapDataObject(const PObj::IObject* object) = 0;
    ~IImageView() override {}
};

namespace PelmUI {

// The view's exact ratio arithmetic: 64-bit cross products, results reduced only when they leave
// the 32-bit range; a zero denominator is the check error ERR_DIVIDE_ZERO, a result that does not
// fit ERR_RATIONAL_OVERFLOW.
namespace Ratio {
PELM_EXPORT PObj::rational Make(int64_t numerator, int64_t denominator);
PELM_EXPORT PObj::rational Multiply(const PObj::rational& a, const PObj::rational& b);
PELM_EXPORT PObj::rational Divide(const PObj::rational& a, const PObj::rational& b);
PELM_EXPORT PObj::rational Multiply(const PObj::rational& a, int k);
PELM_EXPORT bool Less(const PObj::rational& a, const PObj::rational& b);
// floor((n + floor(d / 2)) / d): halves upwards (5/2 gives 3, -5/2 gives -2).
PELM_EXPORT int Round(const PObj::rational& r);
// Halves away from zero.
PELM_EXPORT int Round(double x);
}  // namespace Ratio

// Whether a picture of the size is too large to make whole: a side above 29260 pixels, or more
// bytes (1 a pixel in grey, 3 in colour) than the budget of the machine's physical memory, whose
// size is read as a 32-bit value that saturates at 0xFFFFFFFF.
PELM_EXPORT bool IsLargePicture(const PObj::CSize& size, bool gray, uint64_t totalMemory);

}  // namespace PelmUI

class PELM_EXPORT CImageView : public WEMU::CWindow,
                               public IImageViewBase,
                               public IImageView,
                               public CNotifySourceImpl<INotifySource<IImageViewNotification>>,
                               public CNotifySourceImpl<INotifySource<IImageViewBaseNotification>>,
                               private Image::IGetPictureCallback,
                               private IImageManagerPicture {
public:
    CImageView();
    ~CImageView() override;

    // --- IImageView ---
    void SetSettings(const IImageViewSettings* settings) override;
    PObj::CPtr<const IImageViewSettings> GetSettings() const override { return settings; }
    bool HasImage() const override { return image.Ptr() != nullptr; }
    PObj::CPtr<const Image::IImage> GetImage() const override;
    void SetImage(const Image::IImage* image) override;
    void SetErrorMessage(const PObj::CUnicodeString& text) override;
    IScale* GetScale() const override { return scale; }
    void SetScale(const IScale* scale) override;
    int GetScaleValue() const override;
    int CalcScaleValue(const IScale* scale) const override;
    bool IsScaleAvailable(const IScale* scale) const override;
    int GetMaxScale() const override;
    int GetMinScale() const override;
    PObj::CRect GetImageRect() const override;
    void ZoomRect(const PObj::CRect& rect) override;
    bool SetCenterPoint(const PObj::CPoint& point) override;
    bool ShowImageRect(const PObj::CRect& rect) override;
    PObj::CRect GetVisibleImageRect() const override;
    void ScrollToImagePosition(TScrollViewMode mode) override;
    void SetAdditionalScrollVector(PObj::CSize vector, bool flag) override;
    PObj::CPtr<const PObj::IObject> GetBitmapDataObject() const override;
    void SetBitmapDataObject(const PObj::IObject* object) override;

    // --- IImageViewBase ---
    WEMU::CWindow* GetWindow() override { return this; }
    void LockUpdate(bool lock) override { updateLockCount += lock ? 1 : -1; }
    bool IsUpdateLocked() const override { return updateLockCount > 0; }
    bool HasOuterCmdTarget() const override { return outerCmdTarget != nullptr; }
    CCmdTarget* GetOuterCmdTarget() override { return outerCmdTarget; }
    void SetOuterCmdTarget(CCmdTarget* target) override { outerCmdTarget = target; }

    // --- window handlers ---
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseWheel(UINT flags, short delta, PObj::CPoint point) override;
    void DoScroll(PObj::CSize distance) override;
    void ResolutionDidChange() override;
    void OnPaint() override;

    // --- painting ---
    // A picture is present and no draw runs.
    virtual bool CanDraw() const;
    // Draws the picture into the context of the paint.
    virtual void OnDraw(CGContext* context);
    // Where derived views draw over the picture; nothing here.
    virtual void OnDrawBitmap(CGContext* context, const PObj::CRect& rect) {}
    // The bitmap rectangle, in client coordinates, needs redisplay; nothing without an image.
    void InvalidateBitmapRect(const PObj::CRect& rect) const;
    // The picture held now, or null (not retained for the caller).
    NSImage* Picture() const { return picture; }
    // The image region the last picture request covered.
    PObj::CRect PictureRect() const { return pictureRect; }
    // The picture's owner and the image library reach the view through these.
    IImageManagerPicture* PictureSink() { return this; }
    Image::IGetPictureCallback* PictureCallback() { return this; }

    virtual PObj::CPoint GetCenterPoint() const;
    // Whether a picture of the whole image at the current ratio would be too large; needs an image.
    virtual bool IsLargeImage() const;
    // Blended drawing, unless the debug switch "DisableBlending" is set.
    bool IsHighColorWindow() const;
    // Not provided on this platform: internal errors.
    virtual void OnAfterLockUpdate();
    virtual void DoAutoHScroll(unsigned int flags);
    virtual void DoAutoVScroll(unsigned int flags);

    // The ratio of bitmap to image pixels.
    PObj::rational GetRatio() const { return ratio; }
    // The ratio at which one image inch shows as one inch of the screen.
    PObj::rational GetRealSizeRatio() const;
    // The visible rectangle of the view (client coordinates), truncated.
    PObj::CRect GetClientRect() const;

    // --- coordinate conversions, in place ---
    void ImageToBitmap(CGPoint& p) const;
    void ImageToBitmap(PObj::CPoint& p) const;
    void ImageToBitmap(CGRect& r) const;
    void ImageToBitmap(PObj::CRect& r) const;
    void BitmapToImage(CGPoint& p) const;
    void BitmapToImage(PObj::CPoint& p) const;
    void BitmapToImage(CGRect& r) const;
    void BitmapToImage(PObj::CRect& r) const;
    template <typename T>
    void BitmapToClient(T&) const
    {
    }
    template <typename T>
    void ClientToBitmap(T&) const
    {
    }
    template <typename T>
    void ImageToClient(T& v) const
    {
        ImageToBitmap(v);
        BitmapToClient(v);
    }
    template <typename T>
    void ClientToImage(T& v) const
    {
        ClientToBitmap(v);
        BitmapToImage(v);
    }

    // Hooks that derived views fill; empty here.
    virtual void NotifyImageScrolledFloat() {}

protected:
    // --- IImageManagerPicture ---
    void CreateNewLoad() override { currentLoad++; }
    int64_t GetCurrentLoad() const override { return currentLoad; }
    bool IsNeedToLoadPicture() const override;
    void SetPictureLoading(bool loading) override { isPictureLoading = loading; }
    bool IsPictureLoading() const override { return isPictureLoading; }
    bool IsCancelNextPicture() const override { return cancelNextPicture; }
    void SetCancelNextPicture(bool cancel) override { cancelNextPicture = cancel; }
    dispatch_semaphore_s* DispatchSemaphore() const override { return dispatchSemaphore; }
    void SetDispatchSemaphore(dispatch_semaphore_s* semaphore) override { dispatchSemaphore = semaphore; }
    bool FillGetPictureParams(CGetPictureParams& params, bool& large) override;
    void SetPicture(NSBITMAP* picture) override;
    bool SetError(const PObj::CUnicodeString& text) override;
    // --- Image::IGetPictureCallback ---
    void PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap) override;

    bool isNeedReload() const;
    void orderReload();
    void releasePicture();
    void drawErrorMessage(CGContext* context) const;
    void fillBackground(CGContext* context) const;
    // The bitmap rectangle a region picture covers.
    PObj::CRect regionBitmapRect() const;

    PObj::rational minRatio() const;
    PObj::rational maxRatio() const;
    PObj::rational clamp(const PObj::rational& r) const;
    int percent(const PObj::rational& r) const;
    bool updateRatio();
    void updateImageWithRatio();
    void forceUpdate();
    void onSizeChanged();
    void setScale(const IScale* scale);
    void setRatio(const PObj::rational& r, const IScale* scale);
    bool scrollToBitmapRect(const PObj::CRect& rect);
    bool scrollToImageRect(const PObj::CRect& rect);
    PObj::CRect visibleImagePart() const;
    void notifyVisibleRectChanged();
    void notifyZoomChanged();
    template <typename F>
    void notifyViewSinks(F&& call)
    {
        CNotifySourceImpl<INotifySource<IImageViewNotification>>::ForEachSink(std::forward<F>(call));
    }

    PObj::CPtr<const Image::IImage> image;
    PObj::CPtr<const IImageViewSettings> settings;
    PObj::rational ratio{1, 1};
    PObj::CPtr<IScale> scale;
    PObj::CUnicodeString errorMessage;
    bool reloadOrderedOnPaint = false;
    NSImage* picture = nullptr;  // retained
    PObj::CRect pictureRect;
    // The picture shows only pictureRect (a region request) rather than the whole image.
    bool regionPicture = false;
    bool isDrawing = false;
    // No picture of the image has come since it was set: what the view showed before is of another
    // page (or none).
    bool showsOtherPage = false;
    bool isPictureLoading = false;
    dispatch_semaphore_s* dispatchSemaphore = nullptr;
    bool cancelNextPicture = false;
    int64_t currentLoad = 0;
    PObj::CUnicodeString pictureError;

private:
    CCmdTarget* outerCmdTarget = nullptr;
    int32_t updateLockCount = 0;
};
