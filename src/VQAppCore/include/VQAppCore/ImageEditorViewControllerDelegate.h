// The Cocoa image editor's delegate over the image-editing view and the document: the page-image
// tools, the crop frame, resolution and size in inches, and the core's bridge that makes it for the
// view and refreshes it after the view's actions.
#pragma once

#include "Cocoa/NSObject.h"
#include "CoreGraphics/CGGeometry.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PelmUI/ImageView.h"
#include "PelmUI/ModifyImageView.h"
#include "VQAppCore/BlockEditorViewControllerDelegate.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPacketDoc;
class IBatchPage;

// What the image editor's delegate reaches of the application: the document, its Cocoa object and
// the free-space guard of long image operations. Installed by the application; tests stand in.
class VQAPPCORE_API IImageEditingHost {
public:
    // The document; null when none is open.
    virtual CPacketDoc* PacketDocument() const = 0;
    // The current page of the document; null when none.
    virtual IBatchPage* CurrentPage() const = 0;
    // The Cocoa document object ("cleanDocumentMessage", "uddateSelectedPages"); null when none.
    virtual NSObject* DocumentDelegate() const = 0;
    // Whether the disk has room for an image operation; tells the user when not.
    virtual bool ValidateFreeSpace() = 0;
    virtual void BeginFreeSpaceValidate() = 0;
    virtual void EndFreeSpaceValidate() = 0;
    // Whether the document's options read pages from right to left.
    virtual bool IsRightToLeftOrder() const = 0;

protected:
    ~IImageEditingHost() {}
};

VQAPPCORE_API IImageEditingHost* GetImageEditingHost();
VQAPPCORE_API void SetImageEditingHost(IImageEditingHost* host);

// --- units: pixels of the current page's image, inches and thousandths of an inch ---
// The current page's image resolution (dots per inch) and rectangle; internal errors without a page.
VQAPPCORE_API int getImageResolution();
VQAPPCORE_API PObj::CRect getImageRect();
// A pixel length at the resolution in thousandths of an inch.
VQAPPCORE_API int millimetreToMinches(int value, int resolution);
VQAPPCORE_API PObj::CPoint millimetreToMinches(const PObj::CPoint& point, int resolution);
VQAPPCORE_API PObj::CRect millimetreToMinches(const PObj::CRect& rect, int resolution);
VQAPPCORE_API PObj::CRect CRectFromCGRect(const CGRect& rect);
VQAPPCORE_API CGRect CGRectFromCRect(const PObj::CRect& rect);
// Two rectangles side by side change places when the document reads from right to left.
VQAPPCORE_API void correctRightToLeftRects(PObj::CArray<PObj::CRect>& rects);

class VQAPPCORE_API ImageEditorViewControllerDelegate : public NSObject {
    NS_DECLARE_CLASS(ImageEditorViewControllerDelegate)

    ImageEditorViewControllerDelegate() = default;
    explicit ImageEditorViewControllerDelegate(IModifyImageView* view) : imageView(view) {}
    // Keeps the view and takes the current page's resolution.
    static NSRef<ImageEditorViewControllerDelegate> initWithImageView(IModifyImageView* view);
    IModifyImageView* view() const { return imageView; }

    void selectTool(int tool);
    int currentTool() const { return tool; }
    void applyDeskewImage();
    void applyPhotoCorrection();
    void applyPerspectiveCorrection();
    void resetGrid() { proposePerspective(); }
    void rotateImage(int kind);
    void flipImage(int kind);
    void applySplitAutomatically(bool automatically);
    void clearSeparators();
    void applyCrop();
    // The detected resolution, or NSNotFound when the page's resolution could not be found.
    NSInteger autodetectResolution();
    void applyResize();
    void applyInvert();
    void applyGammaAdjustment();
    void resetGammaAdjustment();
    CGSize basicImageSize() const;

    bool straightenText() const { return straighten; }
    void setStraightenText(bool value) { straighten = value; }
    bool removeBlur() const { return blur; }
    void setRemoveBlur(bool value) { blur = value; }
    bool reduseNoise() const { return noise; }
    void setReduseNoise(bool value) { noise = value; }
    int splitDirection() const { return direction; }
    void setSplitDirection(int value);

    double cropFrameWidth() const { return cropRect().size.width; }
    double cropFrameHeight() const { return cropRect().size.height; }
    double cropFramePositionX() const { return cropRect().origin.x; }
    double cropFramePositionY() const { return cropRect().origin.y; }
    void setCropFrameWidth(double value);
    void setCropFrameHeight(double value);
    void setCropFramePositionX(double value);
    void setCropFramePositionY(double value);
    CGRect cropRect() const;
    bool setCropRect(const CGRect& rect);

    CGSize imageSize() const { return size; }
    // Sizes that are not positive and finite are refused; the resolution stays.
    void setImageSize(const CGSize& value);
    double imageResolution() const { return resolution; }
    void setImageResolution(double value);
    double brightness() const { return brightnessValue; }
    void setBrightness(double value);
    double contrast() const { return contrastValue; }
    void setContrast(double value);

    // Key-value validation of the controller's edits; the value is replaced in place.
    bool validateValue(NSRef<NSObject>& value, const NSString* key);

    void correctPerspective();
    void proposePerspective();
    void onSplitImage();
    void onAutoSplit();
    void onCropImage();
    void onCorrectImage();
    void synchronize();

private:
    template <typename F>
    void guarded(F&& action);
    void processImage(int command);
    void announce(const char* key);

    IModifyImageView* imageView = nullptr;
    int tool = 0;
    int direction = 0;
    bool straighten = false, blur = false, noise = false;
    double brightnessValue = 0, contrastValue = 0;
    double resolution = 0;
    CGSize size = CGSizeMake(0, 0);
};

class VQAPPCORE_API CImageEditorViewControllerDelegate final : public ICocoaCmdDelegateWrapper,
                                                        public IModifyImageViewNotification,
                                                        public IImageViewNotification {
public:
    CImageEditorViewControllerDelegate() {}
    ~CImageEditorViewControllerDelegate();
    CImageEditorViewControllerDelegate(const CImageEditorViewControllerDelegate&) = delete;
    CImageEditorViewControllerDelegate& operator=(const CImageEditorViewControllerDelegate&) = delete;

    void SetImageView(IImageView* view) override;
    void AttachToController(NSObject* controller) override;
    ImageEditorViewControllerDelegate* GetDelegate() const { return delegate.get(); }

    void NotifyToolActionComplete(TModifyImageTool) override { delegate->synchronize(); }
    void NotifyImageChanged(IImageView*) override { delegate->synchronize(); }

private:
    NSRef<ImageEditorViewControllerDelegate> delegate;
};
