// The base image view: geometry, zoom and scrolling.
#include "PelmUI/ImageView.h"

#include <cmath>
#include <numeric>

#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSScreen.h"
#include "Cocoa/NSWindow.h"
#include "Image/ImageLibrary.h"
#include "PObj/Core.h"
#include "PObj/PortSystem.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Events.h"
#include "Wemu/Gdi.h"

namespace {

// Shows one image at a zoom kept as a fraction of bitmap pixels per image pixel. The scale object
// holds what was asked for, a percentage or a fit mode; updateRatio turns it into the clamped
// ratio, and updateImageWithRatio gives the frame the zoomed size. Rendering is left to the image
// manager: a missing or stale picture leads to a reload, for which the manager calls
// FillGetPictureParams and then delivers a whole picture to SetPicture or tiles to
// PictureCallbackPassBitmap. The fields picture, pictureRect and regionPicture describe that
// result together. Coordinate conversions read the current ratio, so the order of changing it and
// converting matters.
const PObj::CError ERR_DIVIDE_ZERO(L"ERR_DIVIDE_ZERO");
const PObj::CError ERR_RATIONAL_OVERFLOW(L"ERR_RATIONAL_OVERFLOW");

// The smallest zoom relative to real size, and the bitmap's smallest and largest extent in pixels.
const int MinRatioDenominator = 100;
// Both extents limit the zoomed image through minRatio and maxRatio, which turn them into ratios
// for the image at hand.
const int MinBitmapExtent = 50;
const int MaxBitmapExtent = 32512;

// These are Windows virtual-key numbers, the form in which OnKeyDown compares its key.
constexpr UINT KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36, KeyLeft = 37, KeyUp = 38,
               KeyRight = 39, KeyDown = 40, KeyShift = 16;

// Of two equal values the second, as the object library's min and max.
PObj::rational minOf(const PObj::rational& a, const PObj::rational& b)
{
    // Fractions are not kept reduced, so equal values can differ in their fields: for 1/2 and 2/4
    // the answer is 2/4.
    return PelmUI::Ratio::Less(a, b) ? a : b;
}
PObj::rational maxOf(const PObj::rational& a, const PObj::rational& b)
{
    return PelmUI::Ratio::Less(b, a) ? a : b;
}

// Both extents are raised to at least 1. A window smaller than its borders thus gives a tiny
// positive ratio, and an empty image causes no division by zero. An image of 1000 pixels in a
// space of 500 gives 500/1000.
PObj::rational calcRatio(int imageExtent, int available)
{
    return PelmUI::Ratio::Make(std::max(1, available), std::max(1, imageExtent));
}

CGRect toCG(const PObj::CRect& r)
{
    return CGRectMake(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
                      static_cast<float>(r.Height()));
}

PObj::CRect fromCG(const CGRect& r)
{
    return PObj::CRect(static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                       static_cast<int>(r.origin.x + r.size.width), static_cast<int>(r.origin.y + r.size.height));
}

}  // namespace

namespace PelmUI {
namespace Ratio {

// Builds a fraction with a positive denominator and both parts within 32 bits. It reduces only
// when a part is too large, so 300/100 stays as it is, while 6000000000/4000000000 becomes 3/2. A
// zero denominator, or a value too large even when reduced, raises an error.
PObj::rational Make(int64_t n, int64_t d)
{
    if (d == 0)
        PObj::GenerateCheck(ERR_DIVIDE_ZERO);
    // The sign moves to the numerator. Less relies on this, because its cross-multiplication would
    // turn the comparison round with a negative denominator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (n < -2147483647 || n > 2147483647 || d > 2147483647) {
        const int64_t g = std::gcd(n < 0 ? -n : n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
    }
    if (n < -2147483647 || n > 2147483647 || d > 2147483647)
        PObj::GenerateCheck(ERR_RATIONAL_OVERFLOW);
    PObj::rational r;
    r.numerator = static_cast<int32_t>(n);
    r.denominator = static_cast<int32_t>(d);
    return r;
}

// The parts are widened before multiplying, because the product of two 32-bit values needs up to
// 64 bits; Make then brings it back into range.
PObj::rational Multiply(const PObj::rational& a, const PObj::rational& b)
{
    return Make(static_cast<int64_t>(a.numerator) * b.numerator, static_cast<int64_t>(a.denominator) * b.denominator);
}

// Dividing by a zero fraction puts zero in the denominator, which Make reports. Otherwise 1/2
// divided by 3/4 gives 4/6, left unreduced.
PObj::rational Divide(const PObj::rational& a, const PObj::rational& b)
{
    return Make(static_cast<int64_t>(a.numerator) * b.denominator, static_cast<int64_t>(a.denominator) * b.numerator);
}

PObj::rational Multiply(const PObj::rational& a, int k)
{
    return Make(static_cast<int64_t>(a.numerator) * k, a.denominator);
}

// Compares by cross-multiplication, without rounding: 1/3 is less than 2/5 because 5 is less than
// 6.
bool Less(const PObj::rational& a, const PObj::rational& b)
{
    return static_cast<int64_t>(a.numerator) * b.denominator < static_cast<int64_t>(b.numerator) * a.denominator;
}

int Round(const PObj::rational& r)
{
    return PObj::Round(r);
}

// Halves go away from zero, since the cast cuts off the fraction: 2.5 gives 3 and -2.5 gives -3.
int Round(double x)
{
    return x > 0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5);
}

}  // namespace Ratio

bool IsLargePicture(const PObj::CSize& size, bool gray, uint64_t totalMemory)
{
    // A side beyond this limit makes the picture large whatever the memory or the colour mode.
    if (size.cx > 29260 || size.cy > 29260)
        return true;
    // One byte per pixel for gray and three for colour, with a negative side counted as zero.
    // Under the largest budget, 4200 by 3000 pixels take 37800000 bytes in colour and are large,
    // but 12600000 in gray and are not.
    const uint64_t bytes = static_cast<uint64_t>(std::max(0, size.cx)) * static_cast<uint64_t>(std::max(0, size.cy)) *
                           (gray ? 1u : 3u);
    // The memory size is capped before it is narrowed. A plain cast would turn 8 GB into 0 and
    // choose the smallest budget.
    const uint32_t memory = totalMemory > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(totalMemory);
    uint64_t budget = 37748736;
    if (memory <= 33554432u)
        budget = 6291456;
    else if (memory <= 67108864u)
        budget = 9437184;
    else if (memory <= 134217728u)
        budget = 18874368;
    return bytes > budget;
}

}  // namespace PelmUI

using PelmUI::Ratio::Make;
using PelmUI::Ratio::Multiply;

CImageView::CImageView()
    : settings(PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings")),
      scale(PelmUI::CreateScale(ST_Normal, 100))
{
}

CImageView::~CImageView()
{
    // The manager holds a plain pointer to the view, so the view must detach before it goes.
    // HasPicture is asked first because detaching a view that is not attached is an internal
    // error.
    if (image && ImageManager().HasPicture(image, this))
        ImageManager().Detach(image, this);
    if (picture)
        picture->release();
    picture = nullptr;
}

// --- settings and image -------------------------------------------------------------------------

void CImageView::SetSettings(const IImageViewSettings* newSettings)
{
    if (!newSettings) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Settings that serialize alike count as unchanged, which spares a new layout and repaint.
    if (PObj::IsEqualBySerialization(settings.Ptr(), newSettings))
        return;
    // The view keeps its own duplicate, so later changes to the caller's object do not reach it.
    settings = PObj::DuplicateObject<IImageViewSettings>(newSettings).Ptr();
    if (HasImage())
        forceUpdate();
}

PObj::CPtr<const Image::IImage> CImageView::GetImage() const
{
    if (!image)
        POBJ_INTERNAL_ERROR();
    return image;
}

void CImageView::SetImage(const Image::IImage* newImage)
{
    if (newImage) {
        // The resolution is needed for every ratio: a broken one fails here, before anything changes.
        if (newImage->GetResolution() == 0)
            PObj::GenerateCheck(ERR_DIVIDE_ZERO);
    }
    // Detaching must come before image is replaced, because the manager looks its entry up by the
    // old image.
    if (image && ImageManager().HasPicture(image, this))
        ImageManager().Detach(image, this);
    releasePicture();
    // Read before the assignment below: only a view that was empty scrolls to the origin, while
    // changing from one image to another makes no such jump.
    const bool hadImage = HasImage();
    // Tells OnPaint to cover the old page with background while the new picture is awaited.
    // Setting the same image again leaves the old pixels in place.
    if (newImage != image.Ptr())
        showsOtherPage = true;
    image = newImage;
    if (image) {
        errorMessage = PObj::CUnicodeString();
        // Attaching comes before forceUpdate, because updateImageWithRatio asks the manager for a
        // picture only if the view is attached.
        ImageManager().Attach(image, this);
        if (!hadImage)
            Scroll(PObj::CPoint(0, 0));
        forceUpdate();
        notifyVisibleRectChanged();
    } else {
        if (GetNSView())
            Invalidate(false);
        forceUpdate();
    }
    // The sinks come last, when the image, ratio and frame already agree.
    notifyViewSinks([this](IImageViewNotification* sink) { sink->NotifyImageChanged(this); });
}

PObj::CRect CImageView::GetImageRect() const
{
    return image ? image->GetRect() : PObj::CRect(0, 0, 0, 0);
}

// --- ratio --------------------------------------------------------------------------------------

PObj::rational CImageView::GetRealSizeRatio() const
{
    // The ratio at which the image appears at its physical size: screen points per inch over the
    // image's resolution. With 144 dots per inch and a backing scale of 2 it is 72 points, so an
    // image of 300 dpi gets 72/300 and 2480 pixels take about 595 points. An image must be set.
    CGSize resolution = CGSizeMake(0, 0);
    NSWindow* window = GetNSView() ? GetNSView()->window() : nullptr;
    if (window) {
        NSRef<NSDictionary> description = window->deviceDescription();
        NSObject* entry = description ? description->objectForKey(NSDeviceResolution) : nullptr;
        if (entry) {
            resolution = CastObjCType<NSValue>(entry)->sizeValue();
        }
    }
    // The smaller of the two directions counts, with 72 as the floor. The floor also serves when
    // the zero size is left because there is no window or no resolution entry.
    const int screenDpi = std::max(72, static_cast<int>(std::min(resolution.width, resolution.height)));
    const int pointDpi = static_cast<int>(screenDpi / NSScreen::mainScreen()->backingScaleFactor());
    return Make(pointDpi, GetImage()->GetResolution());
}

// Expresses a ratio as a whole percentage of real size: 36/300 against a real size of 72/300 gives
// 50.
int CImageView::percent(const PObj::rational& r) const
{
    return PelmUI::Ratio::Round(Multiply(PelmUI::Ratio::Divide(r, GetRealSizeRatio()), 100));
}

PObj::rational CImageView::minRatio() const
{
    const PObj::CRect rect = GetImage()->GetRect();
    const PObj::rational least = Multiply(Make(1, MinRatioDenominator), GetRealSizeRatio());
    // The largest of three lower limits wins: one per cent of real size, and 50 pixels for each
    // side. For 2480 by 3508 pixels with a real size of 72/300 these are 0.0024, 0.0202 and
    // 0.0143, so the width decides and GetMinScale answers 8. An image with a zero side raises the
    // division error in Make.
    return maxOf(least, maxOf(Make(MinBitmapExtent, rect.Width()), Make(MinBitmapExtent, rect.Height())));
}

PObj::rational CImageView::maxRatio() const
{
    const PObj::CRect rect = GetImage()->GetRect();
    // The smaller quotient belongs to the longer side, so neither side exceeds the largest extent:
    // 3508 pixels allow a ratio of about 9.27.
    return minOf(Make(MaxBitmapExtent, rect.Width()), Make(MaxBitmapExtent, rect.Height()));
}

PObj::rational CImageView::clamp(const PObj::rational& r) const
{
    // The lower limit is applied last and wins when the two cross. An image of 10 by 100000 pixels
    // has a minimum of 5 and a maximum of about 0.33, and gets 5.
    return maxOf(minRatio(), minOf(r, maxRatio()));
}

int CImageView::GetMinScale() const
{
    return percent(minRatio());
}

int CImageView::GetMaxScale() const
{
    return percent(maxRatio());
}

int CImageView::GetScaleValue() const
{
    // A fit mode has no percentage of its own, so it is worked out from the ratio now in force.
    return scale->GetType() == ST_Normal ? scale->GetValue() : percent(ratio);
}

// Answers the percentage another scale would give, without changing the view. A normal scale is
// only raised to the minimum; the fit modes are worked out from the visible rectangle and clamped
// at both ends.
int CImageView::CalcScaleValue(const IScale* other) const
{
    if (!other || !image) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    if (other->GetType() == ST_Normal)
        return std::max(GetMinScale(), other->GetValue());
    const PObj::CRect client = GetClientRect();
    const PObj::CSize border = settings->GetBitmapBorderSize();
    const PObj::CRect rect = GetImageRect();
    // The border is taken off on both sides. A client of 820 by 620 with borders of 10 leaves 800
    // by 600; an image of 1000 by 2000 then gets 0.8 for the width and 0.3 for the height, and
    // fitting it whole takes 0.3.
    const PObj::rational height = calcRatio(rect.Height(), client.Height() - 2 * border.cy);
    const PObj::rational width = calcRatio(rect.Width(), client.Width() - 2 * border.cx);
    PObj::rational r;
    switch (other->GetType()) {
    case ST_Width:
        r = width;
        break;
    case ST_Height:
        r = height;
        break;
    case ST_Whole:
        r = minOf(height, width);
        break;
    case ST_PixelToPixel:
        r = Make(1, 1);
        break;
    default:
        POBJ_INTERNAL_ERROR();
        r = PObj::rational(0, 1);
        break;
    }
    return percent(clamp(r));
}

bool CImageView::IsScaleAvailable(const IScale* other) const
{
    if (!image || !other)
        return false;
    // Every other scale type is available, because its ratio is clamped into the allowed range
    // when it is applied.
    if (other->GetType() != ST_Normal)
        return true;
    const PObj::rational r = Multiply(Make(other->GetValue(), 100), GetRealSizeRatio());
    // Both limits themselves are allowed, so the minimum and maximum ratios pass.
    return !PelmUI::Ratio::Less(r, minRatio()) && !PelmUI::Ratio::Less(maxRatio(), r);
}

// Derives the ratio from the scale and answers whether it changed. It leaves the frame alone, so
// callers follow it with updateImageWithRatio where the size must change too.
bool CImageView::updateRatio()
{
    if (!image)
        return false;
    const CGRect container = GetContainerRect();
    // A container without room, such as a collapsed pane, would give a meaningless fit, so the
    // last ratio is kept.
    if (container.size.width <= 0 || container.size.height <= 0)
        return false;
    const PObj::CSize border = settings->GetBitmapBorderSize();
    const PObj::CRect rect = GetImageRect();
    const PObj::rational height = calcRatio(rect.Height(), static_cast<int>(container.size.height - 2 * border.cy));
    const PObj::rational width = calcRatio(rect.Width(), static_cast<int>(container.size.width - 2 * border.cx));
    PObj::rational r;
    switch (scale->GetType()) {
    case ST_Normal:
        r = Multiply(Make(std::min(scale->GetValue(), 800), 100), GetRealSizeRatio());
        break;
    case ST_Width:
        r = width;
        break;
    case ST_Height:
        r = height;
        break;
    case ST_Whole:
        r = minOf(height, width);
        break;
    case ST_PixelToPixel:
        r = Make(1, 1);
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
    r = clamp(r);
    // The percentage really used is written back into the scale, so that GetScaleValue agrees with
    // what is shown. If 1000 is asked for and the image's limits allow 800, the scale becomes 800
    // and the sinks are told. They run before ratio is assigned below.
    if (scale->GetType() == ST_Normal && scale->GetValue() != percent(r)) {
        scale->SetScale(percent(r));
        notifyZoomChanged();
    }
    const bool changed = r != ratio;
    ratio = r;
    return changed;
}

void CImageView::updateImageWithRatio()
{
    if (!image)
        return;
    // The frame takes the zoomed size of the image (the size its picture is shown at).
    const double factor = ratio.ToDouble();
    // Width and height are rounded separately from the image's own size, so errors do not build up
    // over repeated zooms.
    const CGSize size = CGSizeMake(PelmUI::Ratio::Round(image->GetWidth() * factor),
                                   PelmUI::Ratio::Round(image->GetHeight() * factor));
    SetCGClientSize(size);
    if (picture) {
        // A whole picture is stretched to the new size at once and serves until a sharper one
        // comes. A region picture covers only part of the frame and must not be stretched over it.
        if (!regionPicture)
            picture->setSize(size);
    } else if (ImageManager().HasPicture(image, this)) {
        // The manager can deliver the picture before this call returns. SetPicture assigns it
        // before it comes back to this method, so the branch above is taken then and loading does
        // not start again.
        ImageManager().LoadPicture(image);
    }
}

// Applies the frame size even when the ratio has not changed, as is needed when an image of
// another size arrives.
void CImageView::forceUpdate()
{
    updateRatio();
    updateImageWithRatio();
    if (GetNSView())
        Invalidate(false);
}

void CImageView::onSizeChanged()
{
    const bool changed = updateRatio();
    if (!HasImage())
        return;
    // A frame that a container resized (a view put into a scroll view takes the scroll view's size)
    // goes back to the image's zoomed size.
    const double factor = ratio.ToDouble();
    const CGSize zoomed = CGSizeMake(PelmUI::Ratio::Round(image->GetWidth() * factor),
                                     PelmUI::Ratio::Round(image->GetHeight() * factor));
    const CGSize frame = GetCGClientRect().size;
    if (changed || isNeedReload() || frame.width != zoomed.width || frame.height != zoomed.height)
        updateImageWithRatio();
}

bool CImageView::IsLargeImage() const
{
    PObj::CPtr<const Image::IImage> shown = GetImage();
    if (!shown)
        return false;
    PObj::CPtr<Image::IImageTransformationServices> services =
        PObj::CreateObject<Image::IImageTransformationServices>(L"Image.ImageTransformationServices");
    PObj::CPtr<Image::IImageTransformer> stretch =
        PObj::CreateObject<Image::IImageTransformer>(L"Image.StretchTransformer");
    PObj::CPtr<Image::IStretchParams> params = PObj::CreateObject<Image::IStretchParams>(L"Image.StretchParams");
    params->SetScale(ratio.ToDouble());
    PObj::CSize size;
    // The library computes the stretched size without rendering, so a huge zoom is judged before
    // any bitmap is made.
    try {
        size = services->GetStretchedImageSize(shown, stretch, params);
    } catch (PObj::CException* e) {
        // The library refuses to size a stretch beyond its pixel limit: that picture is large.
        e->Delete();
        return true;
    }
    MEMORYSTATUSEX status{};
    // The Windows call requires the structure's length to be filled in beforehand.
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    return PelmUI::IsLargePicture(size, settings->IsScaleToGray(), status.ullTotalPhys);
}

bool CImageView::IsHighColorWindow() const
{
    return !CPelmUIDebugOptions::HasDebugAttribute(CPelmUIDebugOptions::DisableBlending);
}

// --- zoom ---------------------------------------------------------------------------------------

void CImageView::SetScale(const IScale* other)
{
    if (!other) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!image) {
        // Without an image there is no resolution to work with, so the scale is only remembered;
        // SetImage applies it through forceUpdate.
        scale->SetScale(other);
        return;
    }
    setScale(other);
    notifyVisibleRectChanged();
}

// A percentage and pixel-to-pixel go through setRatio, which keeps the centre of the view in
// place. The fit modes are laid out anew without recentring.
void CImageView::setScale(const IScale* other)
{
    switch (other->GetType()) {
    case ST_Normal:
        setRatio(Multiply(Make(other->GetValue(), 100), GetRealSizeRatio()), other);
        break;
    case ST_PixelToPixel:
        setRatio(clamp(Make(1, 1)), other);
        break;
    default:
        scale->SetScale(other);
        forceUpdate();
        break;
    }
}

void CImageView::setRatio(const PObj::rational& r, const IScale* other)
{
    // The centre must be taken before ratio changes, because the conversion to image coordinates
    // uses the ratio.
    PObj::CPoint center = GetCenterPoint();
    ratio = clamp(r);
    const int value = percent(ratio);
    const bool samePercentage = scale->GetType() == ST_Normal && scale->GetValue() == value;
    scale->SetScale(other);
    if (samePercentage)
        updateRatio();
    else
        updateImageWithRatio();
    const PObj::CRect visible = visibleImagePart();
    // Puts a rectangle of the newly visible size around the old centre: centre (500, 400) with 200
    // by 100 visible starts at (400, 350).
    center.Offset(-visible.Width() / 2, -visible.Height() / 2);
    scrollToImageRect(PObj::CRect(center, visible.Size()));
}

void CImageView::ZoomRect(const PObj::CRect& rect)
{
    if (rect.IsRectEmpty())
        POBJ_INTERNAL_ERROR();
    const PObj::CRect client = GetClientRect();
    // The tighter direction decides, so the whole rectangle fits.
    const PObj::rational r =
        minOf(calcRatio(rect.Height(), client.Height()), calcRatio(rect.Width(), client.Width()));
    // The ratio becomes a whole percentage here, so the fit is close but not exact: 66.6 per cent
    // is applied as 67.
    PObj::CPtr<IScale> zoom = PelmUI::CreateScale(ST_Normal, percent(r));
    SetScale(zoom);
    // SetScale kept the old centre, so the rectangle still has to be brought into view.
    scrollToImageRect(rect);
}

// --- visible parts and scrolling ------------------------------------------------------------------

PObj::CRect CImageView::GetClientRect() const
{
    // This is the visible part of the frame, so its top left is the scroll position and not always
    // (0, 0).
    return fromCG(GetCGVisibleRect());
}

// The visible part of the image in image coordinates. It is clipped to the image, unlike
// GetVisibleImageRect, which reaches past the edges when the window shows more than the image.
PObj::CRect CImageView::visibleImagePart() const
{
    PObj::CRect part = GetImageRect();
    ImageToClient(part);
    part &= GetClientRect();
    ClientToImage(part);
    return part;
}

PObj::CPoint CImageView::GetCenterPoint() const
{
    PObj::CRect part = GetImageRect();
    ImageToClient(part);
    part &= GetClientRect();
    // The centre is found in client coordinates and converted once, which loses less to truncation
    // than converting two corners first.
    PObj::CPoint center = part.CenterPoint();
    ClientToImage(center);
    return center;
}

PObj::CRect CImageView::GetVisibleImageRect() const
{
    PObj::CRect visible = GetClientRect();
    ClientToImage(visible);
    return visible;
}

// Scrolls so that the rectangle is seen, and answers whether a scroll was made. OnKeyDown uses the
// answer to notice the end of the page.
bool CImageView::scrollToBitmapRect(const PObj::CRect& rect)
{
    const PObj::CRect visible = GetClientRect();
    const PObj::CRect shown = visible & rect;
    const CGRect frame = GetCGClientRect();
    const PObj::CRect whole(0, 0, static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    if ((rect & whole).IsRectEmpty())
        return false;
    // Nothing moves when the rectangle is fully visible already, or when it covers all that is
    // visible.
    if (shown == rect || shown == visible)
        return false;
    PObj::CPoint target = visible.TopLeft();
    // An axis moves only if the rectangle sticks out on it, and is then centred. With 0 to 800
    // visible, a rectangle from 1000 to 1200 gives (2200 - 800) / 2 = 700, before the border is
    // added.
    if (rect.left < visible.left || rect.right > visible.right)
        target.x = (rect.left + rect.right - visible.Width()) / 2;
    if (rect.top < visible.top || rect.bottom > visible.bottom)
        target.y = (rect.top + rect.bottom - visible.Height()) / 2;
    const PObj::CSize border = settings->GetBitmapBorderSize();
    target.Offset(border.cx, border.cy);
    Scroll(target);
    return true;
}

bool CImageView::scrollToImageRect(const PObj::CRect& rect)
{
    PObj::CRect bitmap = rect;
    ImageToBitmap(bitmap);
    return scrollToBitmapRect(bitmap);
}

bool CImageView::SetCenterPoint(const PObj::CPoint& point)
{
    PObj::CPoint q = point;
    ImageToBitmap(q);
    const PObj::CRect visible = GetClientRect();
    PObj::CSize d(q.x - (visible.left + visible.right) / 2, q.y - (visible.top + visible.bottom) / 2);
    PObj::CRect moved = visible;
    moved.OffsetRect(d.cx, d.cy);
    const CGRect frame = GetCGClientRect();
    const PObj::CRect whole(0, 0, static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    // The shift is cut back so that the view stays inside the frame. In a frame 1000 wide with 0
    // to 400 visible, centring on 900 needs a shift of 700, which would end at 1100; 100 is taken
    // off and 600 to 1000 is shown.
    if (moved.left < whole.left)
        d.cx += whole.left - moved.left;
    if (moved.right > whole.right)
        d.cx -= moved.right - whole.right;
    if (moved.top < whole.top)
        d.cy += whole.top - moved.top;
    if (moved.bottom > whole.bottom)
        d.cy -= moved.bottom - whole.bottom;
    PObj::CRect target = visible;
    target.OffsetRect(d.cx, d.cy);
    return scrollToBitmapRect(target);
}

bool CImageView::ShowImageRect(const PObj::CRect& rect)
{
    if (!image || rect.IsRectEmpty())
        return false;
    const PObj::CRect visible = GetVisibleImageRect();
    PObj::CPoint d(0, 0);
    // Each axis shifts only if the rectangle sticks out on it, by the distance between the two
    // centres.
    if (rect.top < visible.top || rect.bottom > visible.bottom)
        d.y = (rect.top + rect.bottom) / 2 - (visible.top + visible.bottom) / 2;
    if (rect.left < visible.left || rect.right > visible.right)
        d.x = (rect.left + rect.right) / 2 - (visible.left + visible.right) / 2;
    if (d.x == 0 && d.y == 0)
        return false;
    // The value is a distance and not a position, but it converts correctly because the conversion
    // is a pure scaling without an offset.
    ImageToBitmap(d);
    PObj::CRect target = GetClientRect();
    target.OffsetRect(d.x, d.y);
    scrollToBitmapRect(target);
    return true;
}

void CImageView::ScrollToImagePosition(TScrollViewMode)
{
    POBJ_INTERNAL_ERROR();
}

void CImageView::SetAdditionalScrollVector(PObj::CSize, bool)
{
    POBJ_INTERNAL_ERROR();
}

void CImageView::OnAfterLockUpdate()
{
    POBJ_INTERNAL_ERROR();
}

void CImageView::DoAutoHScroll(unsigned int)
{
    POBJ_INTERNAL_ERROR();
}

void CImageView::DoAutoVScroll(unsigned int)
{
    POBJ_INTERNAL_ERROR();
}

// --- handlers -----------------------------------------------------------------------------------

void CImageView::OnKeyDown(UINT key, UINT, UINT)
{
    if (!image)
        return;
    const CGRect container = GetContainerRect();
    const int cw = static_cast<int>(container.size.width);
    const int ch = static_cast<int>(container.size.height);
    // The keys do not scroll directly: each moves or replaces this rectangle, which is then handed
    // to scrollToBitmapRect. The page keys step by the visible size and the arrows by the
    // container's size.
    PObj::CRect r = GetClientRect();
    PObj::CRect bitmap = GetImageRect();
    ImageToBitmap(bitmap);
    const bool shift = GetKeyState(KeyShift) < 0;
    switch (key) {
    case KeyPageUp:
        shift ? r.OffsetRect(-r.Width(), 0) : r.OffsetRect(0, -r.Height());
        break;
    case KeyPageDown:
        shift ? r.OffsetRect(r.Width(), 0) : r.OffsetRect(0, r.Height());
        break;
    case KeyEnd:
        // A strip one pixel high at the last row is the target. Left and right stay as they are,
        // so the horizontal position is kept.
        r.top = bitmap.bottom - 1;
        r.bottom = bitmap.bottom;
        break;
    case KeyHome:
        r.top = 0;
        r.bottom = 1;
        break;
    case KeyLeft:
        r.OffsetRect(-cw, 0);
        break;
    case KeyUp:
        r.OffsetRect(0, -ch);
        break;
    case KeyRight:
        r.OffsetRect(cw, 0);
        break;
    case KeyDown:
        r.OffsetRect(0, ch);
        break;
    default:
        return;
    }
    if (scrollToBitmapRect(r))
        return;
    // Reached when nothing scrolled. With rows 400 to 1000 of a 1000-pixel frame visible, Page
    // Down asks for 1000 to 1600, which lies outside the frame, so the sinks are told of the bump:
    // 2 for up, 3 for down.
    if (key == KeyPageUp || key == KeyPageDown) {
        const uint32_t direction = key == KeyPageUp ? 2 : 3;
        notifyViewSinks(
            [this, direction](IImageViewNotification* sink) { sink->NotifyScrollBump(this, direction, 0); });
    }
}

void CImageView::OnMouseWheel(UINT flags, short delta, PObj::CPoint)
{
    // Only the wheel with Control held is handled here. The view does not zoom by itself but tells
    // its sinks, which may set a new scale.
    if ((flags & MK_CONTROL) == 0 || !image)
        return;
    if (delta < 0)
        notifyViewSinks([this](IImageViewNotification* sink) { sink->NotifyZoomOut(this); });
    else
        notifyViewSinks([this](IImageViewNotification* sink) { sink->NotifyZoomIn(this); });
}

void CImageView::OnSize(UINT, int cx, int cy)
{
    SetCGClientSize(CGSizeMake(cx, cy));
    // While updates are locked the ratio and zoomed frame are not recomputed, so a size change
    // cannot disturb a state being restored.
    if (!IsUpdateLocked())
        onSizeChanged();
    if (GetNSView())
        Invalidate(false);
    notifyVisibleRectChanged();
}

void CImageView::DoScroll(PObj::CSize)
{
    if (image)
        notifyVisibleRectChanged();
}

void CImageView::ResolutionDidChange()
{
    // The real-size ratio depends on the window's resolution, so the same percentage can now mean
    // another ratio.
    onSizeChanged();
}

void CImageView::notifyVisibleRectChanged()
{
    NotifyImageScrolledFloat();
    const PObj::CRect visible = GetVisibleImageRect();
    notifyViewSinks(
        [this, &visible](IImageViewNotification* sink) { sink->NotifyImageVisibleRectChanged(this, visible); });
}

void CImageView::notifyZoomChanged()
{
    notifyViewSinks([this](IImageViewNotification* sink) { sink->NotifyZoomChanged(this); });
}

// --- conversions ----------------------------------------------------------------------------------

void CImageView::ImageToBitmap(CGPoint& p) const
{
    // The fraction is dropped before scaling, not after: at 72/300 an x of 100.9 counts as 100 and
    // gives 24.
    const int64_t x = static_cast<int64_t>(p.x);
    const int64_t y = static_cast<int64_t>(p.y);
    p.x = static_cast<double>(x * ratio.numerator) / ratio.denominator;
    p.y = static_cast<double>(y * ratio.numerator) / ratio.denominator;
}

void CImageView::BitmapToImage(CGPoint& p) const
{
    // A zero ratio would divide by zero, so every point maps to the origin.
    if (ratio.numerator == 0) {
        p = CGPointMake(0, 0);
        return;
    }
    const int64_t x = static_cast<int64_t>(p.x);
    const int64_t y = static_cast<int64_t>(p.y);
    p.x = static_cast<double>(x * ratio.denominator) / ratio.numerator;
    p.y = static_cast<double>(y * ratio.denominator) / ratio.numerator;
}

void CImageView::ImageToBitmap(PObj::CPoint& p) const
{
    CGPoint c = CGPointMake(static_cast<float>(p.x), static_cast<float>(p.y));
    ImageToBitmap(c);
    // The result is truncated to whole pixels, so going there and back can lose some: at 72/300,
    // 101 becomes 24, and 24 comes back as 100.
    p = PObj::CPoint(static_cast<int>(c.x), static_cast<int>(c.y));
}

void CImageView::BitmapToImage(PObj::CPoint& p) const
{
    CGPoint c = CGPointMake(static_cast<float>(p.x), static_cast<float>(p.y));
    BitmapToImage(c);
    p = PObj::CPoint(static_cast<int>(c.x), static_cast<int>(c.y));
}

void CImageView::ImageToBitmap(CGRect& r) const
{
    // Both corners are converted instead of the origin and size, so rectangles that share an edge
    // still share it afterwards.
    CGPoint a = CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r));
    CGPoint b = CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r));
    ImageToBitmap(a);
    ImageToBitmap(b);
    r = CGRectMake(a.x, a.y, b.x - a.x, b.y - a.y);
}

void CImageView::BitmapToImage(CGRect& r) const
{
    CGPoint a = CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r));
    CGPoint b = CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r));
    BitmapToImage(a);
    BitmapToImage(b);
    r = CGRectMake(a.x, a.y, b.x - a.x, b.y - a.y);
}

void CImageView::ImageToBitmap(PObj::CRect& r) const
{
    CGRect c = toCG(r);
    ImageToBitmap(c);
    r = fromCG(c);
}

void CImageView::BitmapToImage(PObj::CRect& r) const
{
    CGRect c = toCG(r);
    BitmapToImage(c);
    r = fromCG(c);
}

// --- pictures -------------------------------------------------------------------------------------

namespace {

// What GetBitmapDataObject saves: the scale, the position and a copy of the picture.
class CImageViewBitmapData : public virtual PObj::IObject {
public:
    // For a view without a picture: bitmap stays null, and restoring then sets only the scale and
    // position.
    CImageViewBitmapData(IScale* scale, const PObj::CPoint& topLeft) : scale(scale), topLeft(topLeft) {}
    CImageViewBitmapData(const Image::IImage* image, NSImage* picture, const PObj::CRect& rect,
                         const PObj::rational& ratio, IScale* scale, const PObj::CPoint& topLeft)
        : scale(scale), topLeft(topLeft), rect(rect), ratio(ratio), image(image)
    {
        // A copy is kept, because the view releases or resizes its own picture later.
        if (picture)
            bitmap = picture->copy();
    }
    PObj::CPtr<IScale> scale;
    PObj::CPoint topLeft;
    NSRef<NSImage> bitmap;
    PObj::CRect rect;
    // The ratio the picture was made for; restoring uses the picture only if the view arrives at
    // the same ratio.
    PObj::rational ratio{0, 1};
    PObj::CPtr<const Image::IImage> image;
};

}  // namespace

// Drops the picture and the region mark together, so that a later whole picture is not drawn as a
// region. pictureRect stays, because an incoming tile still needs it after this call.
void CImageView::releasePicture()
{
    PreprocessEvent(false);
    if (picture)
        picture->release();
    picture = nullptr;
    regionPicture = false;
}

void CImageView::SetErrorMessage(const PObj::CUnicodeString& text)
{
    if (image || text.IsEmpty())
        POBJ_INTERNAL_ERROR();  // the text shows only in place of an image
    errorMessage = text;
    if (GetNSView())
        Invalidate(false);
}

// pictureRect is in image coordinates, so this result follows the current ratio. After a zoom it
// no longer matches the size of the old region picture, which is how isNeedReload and OnDraw
// recognise a stale one.
PObj::CRect CImageView::regionBitmapRect() const
{
    PObj::CRect rect = pictureRect;
    ImageToBitmap(rect);
    return rect;
}

bool CImageView::isNeedReload() const
{
    if (!picture)
        return true;
    const PObj::CRect client = GetClientRect();
    // With nothing visible, or in the middle of a resize, the present picture is good enough.
    if (client.IsRectEmpty() || CGRectIsEmpty(GetCGVisibleRect()) || IsResizing())
        return false;
    const NSSize size = picture->size();
    if (regionPicture) {
        // A region picture serves while it covers what is shown, at the current ratio.
        const PObj::CRect covered = regionBitmapRect();
        PObj::CRect shown = GetImageRect();
        ImageToBitmap(shown);
        shown &= client;
        // A difference of one pixel is tolerated, as sizes reach this point through rounding. The
        // picture must also cover the whole visible part of the image, so scrolling beyond it
        // calls for a new one.
        return std::abs(size.width - covered.Width()) > 1 || std::abs(size.height - covered.Height()) > 1 ||
               !covered.IncludesRect(shown);
    }
    // The picture's own pixels, not the size it is shown at: a zoom gives the old picture the new
    // frame size to show at once, and the next paint orders one made for that size.
    const CGRect frame = GetCGClientRect();
    const double width = static_cast<double>(CGImageGetWidth(picture->CGImage()));
    const double height = static_cast<double>(CGImageGetHeight(picture->CGImage()));
    return std::abs(width - frame.size.width) > 1 || std::abs(height - frame.size.height) > 1;
}

// The manager works from a timer and ignores an order while the timer is active, so many orders in
// a row lead to one pass.
void CImageView::orderReload()
{
    if (image)
        ImageManager().OrderReload();
}

bool CImageView::IsNeedToLoadPicture() const
{
    if (!IsWindowVisible() && reloadOrderedOnPaint)
        return false;
    // A view of a window that shows none of it (a collapsed pane) or paints nothing (disabled) takes
    // its picture when it is painted: a page's picture is not made for nobody.
    if (GetNSView() && GetNSView()->window() && (!IsWindowVisible() || !IsWindowEnabled()))
        return false;
    return !picture || isNeedReload();
}

bool CImageView::FillGetPictureParams(CGetPictureParams& params, bool& isLarge)
{
    const bool large = IsLargeImage();
    const PObj::CRect imageRect = GetImageRect();
    PObj::CRect region = imageRect;
    // A large picture or draft mode asks only for the visible part; otherwise the whole image is
    // requested.
    if (large || settings->IsDraftMode()) {
        region = GetClientRect();
        // The margin is about one image pixel at the current zoom, against the truncation of the
        // conversions: ratio 4 adds 4 bitmap pixels on each side, ratio 0.24 adds none.
        const int margin = PelmUI::Ratio::Round(ratio);
        region.InflateRect(margin, margin);
        ClientToImage(region);
        region &= imageRect;
    }
    // Must be set before rendering starts, because incoming tiles are placed and sized by it.
    pictureRect = region;
    if (region.IsRectEmpty()) {
        orderReload();
        return false;
    }
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->SetScale(ratio);
    modification->RegionToClip()->SetRect(pictureRect);
    // Smoothing is asked for only when enlarging, that is above one bitmap pixel per image pixel.
    if (PelmUI::Ratio::Less(PObj::rational(1, 1), ratio))
        modification->SetStretchMethod(Image::SM_Smooth);
    params.modification = modification.Ptr();
    params.flags = settings->IsScaleToGray() ? CGetPictureParams::F_Gray : 0;
    // The manager uses this callback for a region smaller than the image and sends tiles through
    // it. A whole image comes through SetPicture.
    params.callback = this;
    isLarge = large;
    return true;
}

void CImageView::SetPicture(NSBITMAP* bitmap)
{
    releasePicture();
    reloadOrderedOnPaint = false;
    if (!bitmap) {
        POBJ_INTERNAL_ERROR();  // no picture
        return;
    }
    pictureError = PObj::CUnicodeString();
    NSImage* taken = new NSImage;
    // The handle is only read here and not deleted, since the manager deletes it after SetPicture
    // returns.
    if (!taken->initWithCGImage(bitmap->Ptr(), NSZeroSize)) {
        taken->release();
        POBJ_INTERNAL_ERROR();  // a handle without a picture
        return;
    }
    // Assigned before onSizeChanged, which would otherwise find no picture and ask the manager to
    // load one again.
    picture = taken;
    regionPicture = false;
    showsOtherPage = false;
    // The frame first takes the picture's size; onSizeChanged then corrects it if the zoomed size
    // has become different.
    SetCGClientSize(picture->size());
    onSizeChanged();
    PreprocessEvent(true);
    if (GetNSView())
        Invalidate(false);
    notifyZoomChanged();
}

bool CImageView::SetError(const PObj::CUnicodeString& text)
{
    if (picture)
        POBJ_INTERNAL_ERROR();  // an error while a picture is shown
    SetScale(PelmUI::CreateScale(ST_Whole, -1));
    orderReload();
    // True means the same error is already recorded, so a caller can avoid reporting it twice. The
    // text is cleared as soon as a picture or tile arrives.
    if (text == pictureError)
        return true;
    pictureError = text;
    return false;
}

void CImageView::PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap)
{
    if (!bitmap) {
        POBJ_INTERNAL_ERROR();  // no tile
        return;
    }
    NSRef<NSImage> piece = NSMake<NSImage>();
    piece->initWithCGImage(bitmap->Ptr(), NSZeroSize);
    // The tile belongs to this method, unlike the bitmap in SetPicture, so it is deleted once the
    // image has been made from it.
    DeleteObject(bitmap);
    // The frame keeps the zoomed size of the whole image, so that scrolling and every conversion stay
    // as they are; the picture covers the requested region only and is drawn at its place.
    const PObj::CRect covered = regionBitmapRect();
    const bool region = pictureRect != GetImageRect();
    // The first tile of a new request finds no picture of the right kind and size and starts one;
    // the tiles after it match and are drawn into the same picture.
    if (!picture || regionPicture != region ||
        picture->size().width != covered.Width() || picture->size().height != covered.Height()) {
        releasePicture();
        NSImage* made = new NSImage;
        if (!made->initWithSize(NSMakeSize(covered.Width(), covered.Height()))) {
            made->release();
            return;
        }
        picture = made;
        regionPicture = region;
        showsOtherPage = false;
    }
    PObj::CRect target(tile.TopLeft(), tile.Size());
    // Tile positions count from the region's corner and not from the image's. A region from (100,
    // 100) to (500, 300) at ratio 2 gives a picture of 800 by 400, and a tile at (0, 0) goes into
    // its top left corner.
    target &= PObj::CRect(0, 0, covered.Width(), covered.Height());
    if (target.IsRectEmpty())
        return;
    // The flipped focus makes y grow downwards, as it does in the tile rectangles.
    picture->lockFocusFlipped(true);
    piece->drawInRect(NSMakeRect(target.left, target.top, target.Width(), target.Height()), NSZeroRect,
                      NSCompositingOperationCopy, 1.0, true, nullptr);
    picture->unlockFocus();
    reloadOrderedOnPaint = false;
    pictureError = PObj::CUnicodeString();
    PreprocessEvent(true);
    if (GetNSView())
        Invalidate(false);
}

bool CImageView::CanDraw() const
{
    // The flag stops a paint that starts inside another one from drawing the picture a second
    // time.
    return picture && !isDrawing;
}

void CImageView::fillBackground(CGContext* context) const
{
    int color1 = 0, color2 = 0, color3 = 0, color4 = 0;
    settings->GetFrameColors(color1, color2, color3, color4);
    const COLORREF color = GetSysColor(color1);
    const PObj::CRect client = GetClientRect();
    CGContextSetRGBFillColor(context, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, 1.0);
    CGContextFillRect(context, CGRectMake(client.left, client.top, client.Width(), client.Height()));
}

void CImageView::drawErrorMessage(CGContext* context) const
{
    // The text in the middle of the visible part, words wrapped at its width, over the background.
    fillBackground(context);
    PObj::CRect visible = GetVisibleRect();
    // Without a visible rectangle the text falls back to the client rectangle.
    if (visible.IsRectEmpty())
        visible = GetClientRect();
    visible.DeflateRect(8, 8);
    GDIObject* previous = SelectObject(context, PelmUIGDIStorage().Font(CPelmUIGDIStorage::F_Interface).Handle());
    GDISupport::DrawGrayedText(context, errorMessage, visible, DT_CENTER | 0x4 | DT_WORDBREAK);
    // The former font goes back into the context, which is used on after this call.
    SelectObject(context, previous);
}

void CImageView::OnPaint()
{
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    CGContextRef context = graphics ? graphics->graphicsPort() : nullptr;
    if (!context) {
        POBJ_INTERNAL_ERROR();  // nothing to paint into
        return;
    }
    CGContextSaveGState(context);
    try {
        if (image && isNeedReload()) {
            // The order does not hold up this paint: what is there is still drawn below. The flag
            // also keeps IsNeedToLoadPicture from loading for a view that is hidden in the
            // meantime, until a picture or tile clears it.
            reloadOrderedOnPaint = true;
            orderReload();
        }
        if (CanDraw()) {
            isDrawing = true;
            try {
                OnDraw(context);
            } catch (PObj::CException* e) {
                // A library exception from drawing becomes a warning, so the paint still ends
                // normally and the flag is reset.
                PObj::Warning(e);
                e->Delete();
            }
            isDrawing = false;
        } else if (!errorMessage.IsEmpty()) {
            drawErrorMessage(context);
        } else if (!picture && image && !showsOtherPage) {
            // The picture is on its way: what the page showed before stays until it comes (another
            // page's picture, or none, does not).
        } else {
            fillBackground(context);
        }
    } catch (...) {
        // Without this reset CanDraw would refuse every later paint after an exception of another
        // type.
        isDrawing = false;
        CGContextRestoreGState(context);
        throw;
    }
    CGContextRestoreGState(context);
}

void CImageView::OnDraw(CGContext* context)
{
    if (!picture || CGRectIsEmpty(GetCGVisibleRect()))
        return;
    const CGRect frame = GetCGClientRect();
    const NSSize size = picture->size();
    const PObj::CRect covered = regionPicture ? regionBitmapRect() : PObj::CRect();
    // A picture of the wrong size is not drawn at all. A whole picture is resized along with the
    // frame and normally passes; a region picture made for another ratio waits here for its
    // replacement.
    if (regionPicture ? (size.width != covered.Width() || size.height != covered.Height())
                      : (size.width != frame.size.width || size.height != frame.size.height))
        return;
    const int width = static_cast<int>(frame.size.width), height = static_cast<int>(frame.size.height);
    if (width < 1 || height < 1)
        POBJ_INTERNAL_ERROR();  // no room to draw in
    NSGraphicsContext::saveGraphicsState();
    // The axes are turned so that y grows upwards for the picture. That is why the region is
    // placed from its bottom edge: in a frame 1000 high, rows 200 to 600 start at 1000 - 600 =
    // 400.
    CGContextTranslateCTM(context, 0, height);
    CGContextScaleCTM(context, 1, -1);
    if (regionPicture)
        picture->drawInRect(NSMakeRect(covered.left, height - covered.bottom, covered.Width(), covered.Height()),
                            NSZeroRect, NSCompositingOperationCopy, 1.0, false, nullptr);
    else
        picture->drawAtPoint(NSMakePoint(0, 0), NSZeroRect, NSCompositingOperationCopy, 1.0);
    // Restored before OnDrawBitmap, so whatever that draws works in the view's own top-down
    // coordinates.
    NSGraphicsContext::restoreGraphicsState();
    if (!IsResizing())
        OnDrawBitmap(context, PObj::CRect(0, 0, width, height));
}

void CImageView::InvalidateBitmapRect(const PObj::CRect& rect) const
{
    if (!image || !GetNSView())
        return;
    PObj::CRect client = rect;
    BitmapToClient(client);
    const_cast<CImageView*>(this)->InvalidateRect(client, false);
}

PObj::CPtr<const PObj::IObject> CImageView::GetBitmapDataObject() const
{
    PObj::CPoint topLeft = GetClientRect().TopLeft();
    // The position is saved in image coordinates, so it still points at the same spot if the ratio
    // differs on restoring.
    ClientToImage(topLeft);
    // The view changes its scale object in place: the saved state keeps a copy of it.
    const PObj::CPtr<IScale> scale = PObj::DuplicateObject<IScale>(this->scale.Ptr());
    if (picture)
        return PObj::CPtr<const PObj::IObject>(
            new CImageViewBitmapData(image, picture, pictureRect, ratio, scale, topLeft));
    return PObj::CPtr<const PObj::IObject>(new CImageViewBitmapData(scale, topLeft));
}

void CImageView::SetBitmapDataObject(const PObj::IObject* object)
{
    const CImageViewBitmapData* saved = dynamic_cast<const CImageViewBitmapData*>(object);
    if (!saved) {
        POBJ_INTERNAL_ERROR();  // not saved by a view
        return;
    }
    // The lock keeps OnSize from recomputing the ratio midway. It is released on both ways out,
    // the exception included.
    LockUpdate(true);
    try {
        releasePicture();
        SetScale(saved->scale);
        forceUpdate();
        // The saved picture is used only for the same image object at the same ratio, which is why
        // the scale had to be applied first. Otherwise just the scale and position are restored.
        if (saved->bitmap && image && saved->image.Ptr() == image.Ptr() && saved->ratio == ratio) {
            // Applying the scale may already have loaded a picture, which must be released before
            // the saved one takes its place.
            releasePicture();
            NSRef<NSImage> copy = saved->bitmap->copy();
            // The view's picture is a plain pointer that releasePicture releases, so it needs a
            // reference besides the one the local holder gives up at the end of the block.
            copy->retain();
            picture = copy.get();
            showsOtherPage = false;
            pictureRect = saved->rect;
            regionPicture = pictureRect != GetImageRect();
        }
        PObj::CPoint topLeft = saved->topLeft;
        // Converted only now, because it must use the restored ratio.
        ImageToBitmap(topLeft);
        Scroll(topLeft);
    } catch (...) {
        LockUpdate(false);
        throw;
    }
    LockUpdate(false);
}

namespace {
// Registers the class at program start under the name by which the object library can create it.
PObj::CClassRegistrar<CImageView> registrarImageView(L"PelmUI.ImageView");
}  // namespace
