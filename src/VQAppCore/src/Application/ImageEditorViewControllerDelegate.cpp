/*
 * Carries the Cocoa image editor's commands to the document and the image view: perspective,
 * split, crop, rotation, resolution, brightness and contrast. The delegate keeps the values being
 * edited, while the crop frame, separators and perspective points live in the view. Cocoa works in
 * inches, the view in pixels and the document in thousandths of an inch, so each command converts
 * on its way through. After an operation the document object is told and synchronize reads the
 * image's values back. The host supplies the current page and document, and must be set before the
 * delegate is made.
 */
#include "VQAppCore/ImageEditorViewControllerDelegate.h"

#include <algorithm>
#include <cmath>

#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Engine/Batch.h"
#include "Image/ImageLibrary.h"
#include "PObj/MessageBox.h"
#include "PObj/ShellPortCalls.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "Wemu/CocoaMessageBox.h"
#include "Wemu/Window.h"

namespace {

// Borrowed pointer. Most functions below reach the document and the page through host(), which
// treats null as an internal error.
IImageEditingHost* currentHost = nullptr;

IImageEditingHost& host()
{
    if (!currentHost)
        POBJ_INTERNAL_ERROR();
    return *currentHost;
}

CPacketDoc& document()
{
    CPacketDoc* doc = host().PacketDocument();
    if (!doc)
        POBJ_INTERNAL_ERROR();
    return *doc;
}

IBatchPage* currentPage()
{
    IBatchPage* page = host().CurrentPage();
    if (!page)
        POBJ_INTERNAL_ERROR();
    return page;
}

PObj::CPtr<const Image::IImage> currentImage()
{
    // Asked for anew each time, because an operation can replace the page's image; resolution and
    // rectangle must come from the present one.
    PObj::CPtr<const Image::IImage> image = currentPage()->GetImage()->GetImage();
    if (!image)
        POBJ_INTERNAL_ERROR();
    return image;
}

void tellDocument(SEL selector)
{
    // Both the delegate and its method are optional; a missing one is skipped without a message.
    NSObject* delegate = host().DocumentDelegate();
    if (delegate && delegate->respondsToSelector(selector))
        delegate->performSelector(selector);
}

void cleanDocumentMessage()
{
    tellDocument("cleanDocumentMessage");
}

void updateSelectedPages()
{
    tellDocument("uddateSelectedPages");
}

// The document's selected pages, kept while the operation runs.
struct CSelectedPages {
    // The selection is read when the object is constructed. Used as a temporary in a call, it
    // lives until that call has returned.
    CSelectedPages() { document().GetSelection(pages); }
    CBatchPagesArray pages;
};

bool finitePositive(double value)
{
    // The finiteness test is needed beside the comparison, since infinity is also greater than
    // zero.
    return std::isfinite(value) && value > 0;
}

const PObj::CMessage MSG_SH_FAILED_AUTODETECT_RESOLUTION(L"MSG_SH_FAILED_AUTODETECT_RESOLUTION");
const UINT MB_Information = 64;

}  // namespace

IImageEditingHost* GetImageEditingHost()
{
    return currentHost;
}

void SetImageEditingHost(IImageEditingHost* host)
{
    currentHost = host;
}

// --- units ---

int getImageResolution()
{
    return currentImage()->GetResolution();
}

PObj::CRect getImageRect()
{
    return currentImage()->GetRect();
}

int millimetreToMinches(int value, int resolution)
{
    // By its arithmetic this turns pixels into thousandths of an inch: 600 pixels at 300 per inch
    // give 2000. MulDiv uses a 64-bit intermediate product and rounds to the nearest whole number.
    return MulDiv(1000, value, resolution);
}

PObj::CPoint millimetreToMinches(const PObj::CPoint& point, int resolution)
{
    return PObj::CPoint(millimetreToMinches(point.x, resolution), millimetreToMinches(point.y, resolution));
}

PObj::CRect millimetreToMinches(const PObj::CRect& rect, int resolution)
{
    // Converting the corners, not the width and height, keeps touching rectangles touching after
    // rounding.
    return PObj::CRect(millimetreToMinches(rect.TopLeft(), resolution), millimetreToMinches(rect.BottomRight(), resolution));
}

PObj::CRect CRectFromCGRect(const CGRect& rect)
{
    // The far edges are added up first and cut to whole numbers afterwards: origin 10.6 and width
    // 5.6 give edges 10 and 16, a width of 6 rather than 5.
    return PObj::CRect(static_cast<int>(rect.origin.x), static_cast<int>(rect.origin.y),
                       static_cast<int>(rect.origin.x + rect.size.width), static_cast<int>(rect.origin.y + rect.size.height));
}

CGRect CGRectFromCRect(const PObj::CRect& rect)
{
    return CGRectMake(rect.left, rect.top, rect.Width(), rect.Height());
}

void correctRightToLeftRects(PObj::CArray<PObj::CRect>& rects)
{
    // Just two parts lying side by side are put in reading order. Equal left edges mean one part
    // above the other, where the reading direction changes nothing.
    if (rects.Size() != 2 || rects[0].left == rects[1].left)
        return;
    if (host().IsRightToLeftOrder())
        std::swap(rects[0], rects[1]);
}

// --- the Cocoa delegate ---

NS_IMPLEMENT_CLASS(ImageEditorViewControllerDelegate, NSObject)

NSRef<ImageEditorViewControllerDelegate> ImageEditorViewControllerDelegate::initWithImageView(IModifyImageView* view)
{
    NSRef<ImageEditorViewControllerDelegate> made = NSMake<ImageEditorViewControllerDelegate>(view);
    // Starts from the current image's resolution, so a host with a page and an image must already
    // be there.
    made->setImageResolution(getImageResolution());
    return made;
}

void ImageEditorViewControllerDelegate::announce(const char* key)
{
    // For values held elsewhere or already changed: the pair of calls only makes observers read
    // the key again.
    NSRef<NSString> name = NSStr(key);
    willChangeValueForKey(name.get());
    didChangeValueForKey(name.get());
}

void ImageEditorViewControllerDelegate::selectTool(int value)
{
    // Stored before anything else, because synchronize at the end looks at it to decide whether to
    // announce the crop frame.
    tool = value;
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 7:
    case 8:
    case 9:
        imageView->SelectModifyTool(MIT_Hand);
        break;
    case 3:
        imageView->SelectModifyTool(MIT_Perspective);
        // Must follow the selection of the perspective tool, which proposePerspective checks.
        proposePerspective();
        break;
    case 5:
        // Splitting starts with a vertical separator; setSplitDirection selects the view's tool
        // for it.
        setSplitDirection(1);
        break;
    case 6:
        imageView->SelectModifyTool(MIT_Crop);
        break;
    case 10:
        imageView->SelectModifyTool(MIT_Erase);
        break;
    default:
        POBJ_INTERNAL_ERROR();
    }
    synchronize();
}

// Frame for operations that need disk space: nothing runs if the host finds too little. A PObj
// exception from the action is shown as a warning and freed, and the validation begun here is
// still ended. The selected pages are not reported as updated in that case.
template <typename F>
void ImageEditorViewControllerDelegate::guarded(F&& action)
{
    if (!host().ValidateFreeSpace())
        return;
    host().BeginFreeSpaceValidate();
    try {
        cleanDocumentMessage();
        action();
        updateSelectedPages();
    } catch (PObj::CException* e) {
        // For the life of this object messages go to the Cocoa handler, so the warning appears
        // there.
        PObj::CMessageHandlerSwitcher switcher(GetCocoaMessageHandler());
        PObj::Warning(e);
        e->Delete();
    }
    host().EndFreeSpaceValidate();
}

void ImageEditorViewControllerDelegate::processImage(int command)
{
    GetPacketCmdTarget()->OnProcessImage(command);
}

void ImageEditorViewControllerDelegate::applyDeskewImage()
{
    guarded([&] { processImage(41053); });
}

void ImageEditorViewControllerDelegate::applyPhotoCorrection()
{
    guarded([&] { GetPacketCmdTarget()->OnProcessImage(noise, blur, straighten); });
}

void ImageEditorViewControllerDelegate::applyPerspectiveCorrection()
{
    guarded([&] { correctPerspective(); });
}

void ImageEditorViewControllerDelegate::rotateImage(int kind)
{
    cleanDocumentMessage();
    // Kinds 0, 1 and 2 map to the consecutive commands 40062 to 40064. Another kind processes
    // nothing, though the document messages are still sent.
    if (kind >= 0 && kind <= 2)
        processImage(40062 + kind);
    updateSelectedPages();
}

void ImageEditorViewControllerDelegate::flipImage(int kind)
{
    cleanDocumentMessage();
    // Kind 0 gives command 40065 and kind 1 gives 40066.
    if (kind == 0 || kind == 1)
        processImage(40065 + kind);
    updateSelectedPages();
}

void ImageEditorViewControllerDelegate::applySplitAutomatically(bool automatically)
{
    cleanDocumentMessage();
    // The separators are cleared last, since onSplitImage reads its rectangles from the view.
    if (automatically)
        onAutoSplit();
    else
        onSplitImage();
    updateSelectedPages();
    clearSeparators();
}

void ImageEditorViewControllerDelegate::clearSeparators()
{
    imageView->SetSplitRects(PObj::CArray<PObj::CRect>());
}

void ImageEditorViewControllerDelegate::applyCrop()
{
    onCropImage();
    updateSelectedPages();
    synchronize();
}

NSInteger ImageEditorViewControllerDelegate::autodetectResolution()
{
    const int detected = document().DoAutoDetectResolution(currentPage());
    // On failure the user gets a message, the caller NSNotFound, and the resolution being edited
    // stays as it was.
    if (detected == -1) {
        PObj::MessageBoxW(nullptr, MSG_SH_FAILED_AUTODETECT_RESOLUTION.Text(), PObj::CUnicodeString(), MB_Information);
        return NSNotFound;
    }
    // This changes the delegate's value; applyResize is the step that passes it to the selected
    // pages.
    setImageResolution(detected);
    size = CGSizeMake(0, 0);
    announce("imageSize");
    return detected;
}

void ImageEditorViewControllerDelegate::applyResize()
{
    onCorrectImage();
    updateSelectedPages();
}

void ImageEditorViewControllerDelegate::applyInvert()
{
    processImage(40067);
    updateSelectedPages();
}

void ImageEditorViewControllerDelegate::applyGammaAdjustment()
{
    // Two zeros mean no adjustment, so the pages are not processed.
    if (brightnessValue == 0 && contrastValue == 0)
        return;
    document().DoCorrectBrightnessContrast(CSelectedPages().pages, static_cast<int>(brightnessValue), static_cast<int>(contrastValue));
    updateSelectedPages();
    // The change is now in the pages, so the view's preview goes back to zero; otherwise it would
    // be applied on top a second time.
    resetGammaAdjustment();
}

void ImageEditorViewControllerDelegate::resetGammaAdjustment()
{
    // Each setter also updates the view and tells the document, which is avoided when there is
    // nothing to reset.
    if (brightnessValue == 0 && contrastValue == 0)
        return;
    setBrightness(0);
    setContrast(0);
}

CGSize ImageEditorViewControllerDelegate::basicImageSize() const
{
    // Normalised so that width and height are positive. The result is in inches: 3000 by 2000
    // pixels at 300 per inch give 10 by 6.67.
    PObj::CRect rect = getImageRect();
    rect.NormalizeRect();
    const double dpi = getImageResolution();
    return CGSizeMake(rect.Width() / dpi, rect.Height() / dpi);
}

void ImageEditorViewControllerDelegate::setSplitDirection(int value)
{
    // Values other than 0 and 1 are stored but leave the view's tool as it is.
    direction = value;
    if (value == 1)
        imageView->SelectModifyTool(MIT_SplitVertical);
    else if (value == 0)
        imageView->SelectModifyTool(MIT_SplitHorizontal);
}

CGRect ImageEditorViewControllerDelegate::cropRect() const
{
    // A frame dragged up or to the left can have its edges reversed; normalising keeps the size
    // positive. Pixels then become inches, so 600 at 300 per inch read as 2.
    PObj::CRect rect = imageView->GetCropRect();
    rect.NormalizeRect();
    CGRect inches = CGRectFromCRect(rect);
    const double scale = 1.0 / getImageResolution();
    return CGRectMake(inches.origin.x * scale, inches.origin.y * scale, inches.size.width * scale,
                      inches.size.height * scale);
}

bool ImageEditorViewControllerDelegate::setCropRect(const CGRect& rect)
{
    // Crop frames from the Cocoa side must be numbers.
    for (double v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height})
        if (!std::isfinite(v))
            POBJ_INTERNAL_ERROR();
    // The way back from cropRect: inches times the resolution, cut to whole pixels. The finiteness
    // check above has to come first, as converting infinity or NaN to int is undefined.
    const double dpi = getImageResolution();
    CGRect pixels = CGRectMake(rect.origin.x * dpi, rect.origin.y * dpi, rect.size.width * dpi, rect.size.height * dpi);
    return imageView->SetCropRect(CRectFromCGRect(pixels), true);
}

namespace {

// The rectangle with one of its numbers changed.
template <typename Change>
CGRect changed(CGRect rect, Change change)
{
    change(rect);
    return rect;
}

}  // namespace

void ImageEditorViewControllerDelegate::setCropFrameWidth(double value)
{
    // The four setters each read the frame from the view, replace one number in inches and send
    // the whole frame back. The other numbers pass through the pixel conversion as well.
    setCropRect(changed(cropRect(), [value](CGRect& rect) { rect.size.width = value; }));
}

void ImageEditorViewControllerDelegate::setCropFrameHeight(double value)
{
    setCropRect(changed(cropRect(), [value](CGRect& rect) { rect.size.height = value; }));
}

void ImageEditorViewControllerDelegate::setCropFramePositionX(double value)
{
    setCropRect(changed(cropRect(), [value](CGRect& rect) { rect.origin.x = value; }));
}

void ImageEditorViewControllerDelegate::setCropFramePositionY(double value)
{
    setCropRect(changed(cropRect(), [value](CGRect& rect) { rect.origin.y = value; }));
}

void ImageEditorViewControllerDelegate::setImageSize(const CGSize& value)
{
    // A size without area gives no scale: it is refused and the resolution stays.
    if (!finitePositive(value.width) || !finitePositive(value.height))
        POBJ_INTERNAL_ERROR();
    // The size is stored directly and the resolution assigned below without setImageResolution,
    // which would clear this size again.
    size = value;
    const CGSize basic = basicImageSize();
    // The smaller ratio wins, so the image keeps its proportions and covers the requested size. An
    // image of 10 by 6.67 inches at 300, asked for 5 by 4, gets the scale 1.67 and the resolution
    // 500, which makes it 6 by 4.
    const double scale = std::min(basic.width / value.width, basic.height / value.height);
    NSRef<NSString> key = NSStr("imageResolution");
    willChangeValueForKey(key.get());
    resolution = scale * getImageResolution();
    didChangeValueForKey(key.get());
}

void ImageEditorViewControllerDelegate::setImageResolution(double value)
{
    if (!finitePositive(value))
        POBJ_INTERNAL_ERROR();
    resolution = value;
    // A new resolution makes an earlier requested size obsolete, so it is cleared and observers of
    // "imageSize" are told.
    NSRef<NSString> key = NSStr("imageSize");
    willChangeValueForKey(key.get());
    size = CGSizeMake(0, 0);
    didChangeValueForKey(key.get());
}

void ImageEditorViewControllerDelegate::setBrightness(double value)
{
    // Checked before the conversion to int below, which has no defined result for NaN or infinity.
    if (!std::isfinite(value))
        POBJ_INTERNAL_ERROR();
    brightnessValue = value;
    // The view takes whole steps, so 12.7 shows as 12, while the stored value keeps its fraction.
    imageView->SetBrightness(static_cast<int>(value));
    updateSelectedPages();
}

void ImageEditorViewControllerDelegate::setContrast(double value)
{
    if (!std::isfinite(value))
        POBJ_INTERNAL_ERROR();
    // Kept with its fraction like the brightness; applyGammaAdjustment cuts it to a whole number
    // when it goes to the pages.
    contrastValue = value;
    imageView->SetContract(static_cast<int>(value));
    updateSelectedPages();
}

bool ImageEditorViewControllerDelegate::validateValue(NSRef<NSObject>& value, const NSString* key)
{
    const std::string name = key->utf8();
    // With the crop tool, validating a frame key already applies it: the number goes to the view
    // and the resulting frame is read back. Other keys pass unchanged in this mode.
    if (tool == 6) {
        const bool crop = name == "cropFramePositionX" || name == "cropFramePositionY" || name == "cropFrameWidth" ||
                          name == "cropFrameHeight";
        if (!crop)
            return true;
        NSNumber* number = dynamic_cast<NSNumber*>(value.get());
        if (!number || !std::isfinite(number->doubleValue()))
            POBJ_INTERNAL_ERROR();
        double answer = 0;
        if (name == "cropFramePositionX") {
            setCropFramePositionX(number->doubleValue());
            answer = cropFramePositionX();
        } else if (name == "cropFramePositionY") {
            setCropFramePositionY(number->floatValue());
            answer = cropFramePositionY();
        } else if (name == "cropFrameWidth") {
            // The lower bound of 0.01 inch replaces zero and negative sizes before they reach the
            // view.
            setCropFrameWidth(std::max(0.01, static_cast<double>(number->floatValue())));
            answer = cropFrameWidth();
        } else {
            setCropFrameHeight(std::max(0.01, static_cast<double>(number->floatValue())));
            answer = cropFrameHeight();
        }
        // The caller's value is replaced by what the frame really holds. At 300 pixels per inch
        // and origin 0, a width of 1.005 becomes 301 pixels and is answered as about 1.0033, if
        // the view keeps the frame as sent.
        value = NSNumber::numberWithDouble(answer);
        return true;
    }
    if (name == "imageResolution") {
        NSNumber* number = dynamic_cast<NSNumber*>(value.get());
        // A resolution that is not a number is refused like one out of range: the lowest.
        const float proposed = number && std::isfinite(number->floatValue()) ? number->floatValue() : 50.0f;
        // Out-of-range resolutions are corrected, not rejected: 20 becomes 50 and 5000 becomes
        // 3200. The method therefore answers true here too.
        value = NSNumber::numberWithFloat(std::clamp(proposed, 50.0f, 3200.0f));
    }
    return true;
}

void ImageEditorViewControllerDelegate::proposePerspective()
{
    if (imageView->GetSelectedModifyTool() != MIT_Perspective)
        POBJ_INTERNAL_ERROR();
    PObj::CPoint p[4];
    // The document suggests the four corners for the current page. They are placed in the view,
    // and the window is redrawn to show them.
    document().GetDefaultPerspactivePoints(currentPage(), p[0], p[1], p[2], p[3]);
    imageView->SetPerspectivePoints(p[0], p[1], p[2], p[3]);
    PObj::CheckCast<IImageViewBase>(imageView)->GetWindow()->Invalidate(true);
}

void ImageEditorViewControllerDelegate::correctPerspective()
{
    if (!imageView || imageView->GetSelectedModifyTool() != MIT_Perspective)
        POBJ_INTERNAL_ERROR();
    PObj::CPoint p[4];
    imageView->GetPerspectivePoints(p[0], p[1], p[2], p[3]);
    // Only the current page is corrected, not the whole selection: the four points were set on
    // this page's image and would not fit another.
    CBatchPagesArray pages;
    pages.Add(currentPage());
    document().DoCorrectPerspective(pages, p[0], p[1], p[2], p[3]);
    synchronize();
}

void ImageEditorViewControllerDelegate::onSplitImage()
{
    PObj::CArray<PObj::CRect> rects;
    imageView->GetSplitRects(rects);
    if (rects.Size() == 0)
        POBJ_INTERNAL_ERROR();
    // A single rectangle means no separator has been placed, so there is nothing to split.
    if (rects.Size() == 1)
        return;
    // The view's pixels become thousandths of an inch by the current image's resolution: an edge
    // at 1240 pixels and 300 per inch becomes 4133. The order of the parts is settled before the
    // document receives them.
    const int dpi = getImageResolution();
    for (int i = 0; i < rects.Size(); i++)
        rects[i] = millimetreToMinches(rects[i], dpi);
    correctRightToLeftRects(rects);
    document().DoSplitPages(CSelectedPages().pages, rects);
    synchronize();
}

void ImageEditorViewControllerDelegate::onAutoSplit()
{
    // An empty list of rectangles is passed where onSplitImage passes the user's own.
    document().DoSplitPages(CSelectedPages().pages, PObj::CArray<PObj::CRect>());
    synchronize();
}

void ImageEditorViewControllerDelegate::onCropImage()
{
    if (!imageView)
        POBJ_INTERNAL_ERROR();
    // Resolution and frame are read before the crop, because the operation changes the image they
    // refer to.
    const int dpi = getImageResolution();
    const PObj::CRect crop = imageView->GetCropRect();
    // The current page is asked for again after the crop; without one there is no image to compare
    // the frame with.
    if (document().DoCropPages(CSelectedPages().pages, millimetreToMinches(crop, dpi)) && host().CurrentPage()) {
        const PObj::CRect image = getImageRect();
        PObj::CRect joined;
        // A frame lies inside the image when their union equals the image. Cropping to
        // 100,100-900,700 leaves an image of 800 by 600; the union with the old frame reaches
        // 900,700, so the frame is reset to the whole new image. An empty frame is left alone.
        const bool inside = crop.IsRectEmpty() || (joined.UnionRect(image, crop) && joined == image);
        if (!inside)
            imageView->SetCropRect(image, true);
    }
    synchronize();
}

void ImageEditorViewControllerDelegate::onCorrectImage()
{
    // The document takes a whole number, so a resolution of 299.9 arrives as 299.
    document().DoCorrectResolution(CSelectedPages().pages, static_cast<int>(resolution));
    synchronize();
}

void ImageEditorViewControllerDelegate::synchronize()
{
    // Without an image there is no resolution to read, and getImageResolution would raise an
    // internal error.
    if (!PObj::CheckCast<IImageView>(imageView)->HasImage())
        return;
    // The frame belongs to the view, so its four keys are just announced, and only while the crop
    // tool is selected.
    if (tool == 6)
        for (const char* key : {"cropFrameWidth", "cropFrameHeight", "cropFramePositionX", "cropFramePositionY"})
            announce(key);
    NSRef<NSString> key = NSStr("imageResolution");
    willChangeValueForKey(key.get());
    // The image's own resolution replaces the edited one, so a value not yet applied is lost at
    // this point.
    resolution = getImageResolution();
    didChangeValueForKey(key.get());
}

// --- the bridge ---

CImageEditorViewControllerDelegate::~CImageEditorViewControllerDelegate()
{
    if (!delegate)
        return;
    // Both subscriptions from SetImageView are ended. The view is reached through the delegate and
    // has to be alive still.
    IModifyImageView* view = delegate->view();
    PObj::CheckCast<INotifySource<IModifyImageViewNotification>>(view)->Unadvise(this);
    PObj::CheckCast<INotifySource<IImageViewNotification>>(view)->Unadvise(this);
}

void CImageEditorViewControllerDelegate::SetImageView(IImageView* view)
{
    // One view for each bridge; a second call would leave the first view's subscriptions behind.
    if (delegate)
        POBJ_INTERNAL_ERROR();
    IModifyImageView* modifyView = PObj::CheckCast<IModifyImageView>(view);
    // The delegate is made before the subscriptions, so it exists when the first notification
    // arrives. Making it reads the current image's resolution.
    delegate = ImageEditorViewControllerDelegate::initWithImageView(modifyView);
    PObj::CheckCast<INotifySource<IModifyImageViewNotification>>(modifyView)->Advise(this, 0);
    PObj::CheckCast<INotifySource<IImageViewNotification>>(modifyView)->Advise(this, 0);
}

void CImageEditorViewControllerDelegate::AttachToController(NSObject* controller)
{
    // The controller must accept a delegate; unlike the optional document messages, a missing
    // method is an internal error here. SetImageView comes first, as the delegate handed over is
    // null before it.
    if (!controller || !controller->respondsToSelector("setDelegate:"))
        POBJ_INTERNAL_ERROR();
    controller->performSelector("setDelegate:", delegate.get());
}
