// The image library's inner helpers and the undoable image document of a page.
#include "ImageLib.h"
#include "Image/ImagePix.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGImage.h"
#include "Wemu/Gdi.h"

namespace EngineImpl {

// Returns only for a size that may be allocated, so callers run it before they ask Leptonica for
// pixels. The 64-bit parameters let them pass computed sizes without narrowing them to int first.
void CheckResultSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) {
        POBJ_INTERNAL_ERROR();  // an empty image
        PObj::ThrowMemoryException();  // never a partial result, whatever the internal-error policy
    }
    if (!IsImageSizeAllowed(width, height))
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE,
                            PObj::CUnicodeString::Formatted(L"%lld x %lld", static_cast<long long>(width),
                                                            static_cast<long long>(height)));
}

// Passes the pointer through with its reference count untouched, so it can wrap a Leptonica call
// in place. Because it throws on null, a caller that holds other references has to release them
// first or catch the exception.
Pix* Made(Pix* pix)
{
    if (!pix)
        PObj::ThrowMemoryException();
    return pix;
}

// Works in three cases: resolutions already equal and stored are returned as they are, equal ones
// that still have to be written are set, and unequal ones lead to resampling. For example, 300 by
// 0 only needs its second value written, while 200 by 100 is scaled.
Pix* SquarePixels(Pix* pix, bool shared)
{
    int x = pixGetXRes(pix), y = pixGetYRes(pix);
    if (x <= 0 && y <= 0)
        x = y = 300;
    else if (x <= 0)
        x = y;
    else if (y <= 0)
        y = x;
    if (x == y) {
        // True when at least one value was filled in above. With both unset, x and y are equal at
        // 300 here but the pixels still say 0.
        if (pixGetXRes(pix) != x || pixGetYRes(pix) != y) {
            // shared pixels keep theirs: the resolution goes on a copy
            Pix* copy = shared ? Made(pixCopy(nullptr, pix)) : pix;
            // On the copy path the reference that was taken is given up here; otherwise copy and
            // pix are the same pointer and that reference is the one returned.
            if (copy != pix)
                pixDestroy(&pix);
            pixSetResolution(copy, x, y);
            return copy;
        }
        return pix;
    }
    // The lower resolution is resampled up to the higher one; a refused result gives the
    // reference back too.
    const int target = std::max(x, y);
    // One of the factors is 1 and the other is above 1. Pixels of 1000 x 500 at 200 by 100 dpi get
    // sx = 1 and sy = 2, giving 1000 x 1000 at 200 dpi.
    const double sx = static_cast<double>(target) / x, sy = static_cast<double>(target) / y;
    Pix* scaled = nullptr;
    try {
        CheckResultSize(static_cast<int64_t>(std::lround(pixGetWidth(pix) * sx)),
                        static_cast<int64_t>(std::lround(pixGetHeight(pix) * sy)));
        scaled = Made(pixScale(pix, static_cast<float>(sx), static_cast<float>(sy)));
    } catch (...) {
        pixDestroy(&pix);
        throw;
    }
    pixDestroy(&pix);
    // Set outright, so both values are exactly the target whatever rounding the float factors
    // brought.
    pixSetResolution(scaled, target, target);
    return scaled;
}

// The part must not throw. An exception leaving a helper thread ends the program, and so does one
// from part 0, since it would destroy threads that are not yet joined. Parts report failure
// through what they write instead.
void SideBySide(int parts, const std::function<void(int)>& part)
{
    // Parts 1 and on on threads of their own; a part no thread could be started for runs here.
    std::vector<std::thread> helpers;
    try {
        for (int i = 1; i < parts; i++)
            helpers.emplace_back(part, i);
    } catch (const std::system_error&) {
    }
    // Starting stops at the first failure, so the parts already running are exactly 1 to
    // helpers.size(). With three parts and the second thread refused, helpers holds one thread and
    // part 2 runs here.
    for (int i = static_cast<int>(helpers.size()) + 1; i < parts; i++)
        part(i);
    part(0);
    // Joining also makes everything the helpers wrote visible to the caller, which may read it
    // without a lock afterwards.
    for (std::thread& helper : helpers)
        helper.join();
}

Pix* ScaledToSize(Pix* pix, int width, int height)
{
    // pixScaleToSize's factors and pixScale's choice of method for them.
    const int w = pixGetWidth(pix), h = pixGetHeight(pix);
    // Single precision matters, as the thresholds below are compared in it. From 4000 x 3000 to
    // 800 x 600 both factors are exactly 0.2f, which is not above 0.2f and so takes the
    // unsharpened path; to 2000 x 1500 they are 0.5 and the channels are scaled apart.
    const float sx = static_cast<float>(width) / static_cast<float>(w), sy = static_cast<float>(height) / static_cast<float>(h);
    const float larger = std::max(sx, sy), smaller = std::min(sx, sy);
    // Sharpened area mapping; unsharpened it is quick, and below a megapixel the threads would cost
    // about what they save.
    const bool areaMapped = larger < 0.7f && smaller >= 0.02f, sharpened = larger > 0.2f;
    // Everything but a large three-channel colour image without a colormap goes to Leptonica
    // unchanged, including sizes of zero or below. The product is taken in 64 bits so that it
    // cannot overflow int.
    if (!areaMapped || !sharpened || pixGetDepth(pix) != 32 || pixGetSpp(pix) != 3 || pixGetColormap(pix) != nullptr ||
        static_cast<int64_t>(w) * h < 1000000 || width <= 0 || height <= 0)
        return Made(pixScaleToSize(pix, width, height));
    const l_int32 channels[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
    Pix* scaled[3] = {nullptr, nullptr, nullptr};
    // Runs on several threads at once: each call reads the shared source and writes only its own
    // slot of scaled. It does not throw on a failed step but leaves the slot null, to be found
    // after the join.
    auto scale = [&](int i) {
        Pix* channel = pixGetRGBComponent(pix, channels[i]);
        if (!channel)
            return;
        Pix* mapped = pixScaleAreaMap(channel, sx, sy);
        pixDestroy(&channel);
        // Half-width 1 and fraction 0.2 are the sharpening pixScale itself uses for factors below
        // 0.7; other values would break the match with the single-threaded path.
        if (mapped)
            scaled[i] = pixUnsharpMasking(mapped, 1, 0.2f);
        pixDestroy(&mapped);
    };
    SideBySide(3, scale);
    // One missing channel makes the whole result null. The check by Made waits until the channels
    // are destroyed, so that its exception leaks none of them.
    Pix* result = scaled[0] && scaled[1] && scaled[2] ? pixCreateRGBImage(scaled[0], scaled[1], scaled[2]) : nullptr;
    for (Pix*& channel : scaled)
        pixDestroy(&channel);
    Made(result);
    // Copied first and then scaled, so the picture keeps its physical size: 300 dpi scaled by 0.5
    // becomes 150 dpi.
    pixCopyResolution(result, pix);
    pixScaleResolution(result, sx, sy);
    pixCopyText(result, pix);
    pixCopyInputFormat(result, pix);
    return result;
}

namespace {

// The factor of the reduced copy to scale pixels of the size from to reach the factors (1: the
// pixels themselves). A copy of sides not evenly reduced would shift the picture by a fraction of
// a pixel.
int ReductionFor(int w, int h, float sx, float sy)
{
    // The larger factor decides the method, as in ScaledToSize, so these thresholds have to change
    // together with the ones there.
    const float larger = std::max(sx, sy), smaller = std::min(sx, sy);
    if (!(larger < 0.7f && smaller >= 0.02f))
        return 1;  // not area mapped
    // Unsharpened at 0.2 and below, sharpened above: what is left stays so, and well within the
    // area mapping.
    const float limit = larger <= 0.2f ? 0.2f : 0.5f;
    // The greater reduction is tried first. A larger factor up to 0.05 gives 4 and one up to 0.1
    // gives 2; between 0.1 and 0.2 nothing fits, as doubling would cross into sharpening. Above
    // 0.2 only 2 can fit, up to 0.25. So 4000 x 3000 to 200 x 150 (0.05) uses 4, but a width of
    // 4001 uses 1.
    for (int factor : {4, 2})
        if (larger * static_cast<float>(factor) <= limit && w % factor == 0 && h % factor == 0)
            return factor;
    return 1;
}

}  // namespace

Pix* ScaledDownToSize(const CPixels& pixels, int width, int height)
{
    Pix* pix = pixels.Get();
    const int w = pixGetWidth(pix), h = pixGetHeight(pix);
    // Handled before the divisions below, which need sides above zero.
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return ScaledToSize(pix, width, height);
    const int factor = ReductionFor(w, h, static_cast<float>(width) / static_cast<float>(w),
                                    static_cast<float>(height) / static_cast<float>(h));
    // Null here, whether no reduction suits or no reduced copy was given, just means scaling from
    // the full pixels. The reduced copy is not destroyed in this function.
    Pix* reduced = factor > 1 ? pixels.Reduced(factor) : nullptr;
    if (!reduced)
        return ScaledToSize(pix, width, height);
    Pix* scaled = ScaledToSize(reduced, width, height);
    // The picture's resolution is the one the pixels would give.
    pixCopyResolution(scaled, pix);
    // ScaledToSize worked from the reduced copy's resolution and factors, so its value is replaced
    // by one computed from the full picture's.
    pixScaleResolution(scaled, static_cast<float>(width) / static_cast<float>(w),
                       static_cast<float>(height) / static_cast<float>(h));
    return scaled;
}

PObj::CPtr<Image::IImage> ImageOf(Pix* pix, const Image::IImage* model)
{
    // Made runs before the owner is built, so a null from a Leptonica call passed straight in
    // raises the memory exception here. From this point CPixels holds the reference.
    CPixelsPtr pixels = std::make_shared<CPixels>(Made(pix));
    // A null model is allowed: the cast then yields null and the image is not marked as a photo.
    const auto* metadata = dynamic_cast<const Image::IImageMetadata*>(model);
    return PObj::CPtr<Image::IImage>(new CPixImage(pixels, metadata && metadata->IsPhoto()));
}

PObj::CPtr<Image::IImage> SharedImageOf(const Image::IImage* image)
{
    const auto* metadata = dynamic_cast<const Image::IImageMetadata*>(image);
    return PObj::CPtr<Image::IImage>(new CPixImage(PixelsOf(image), metadata && metadata->IsPhoto()));
}

uint32_t PixelValueOf(const Image::CColorValue& color, int depth)
{
    switch (depth) {
    case 1:
        // In a 1-bit Pix a set bit is black. Every colour other than white becomes black, however
        // light it is.
        return color.IsWhite() ? 0 : 1;
    case 8:
        // GetGray runs opposite to an 8-bit pixel, where 255 is white: a gray of 0 gives 255 and a
        // gray of 255 gives 0.
        return 255u - color.GetGray();
    // Any other depth gets a packed RGB value, which only suits 32-bit pixels.
    default: {
        l_uint32 value = 0;
        composeRGBPixel(color.Red(), color.Green(), color.Blue(), &value);
        return value;
    }
    }
}

namespace {

// The region's rectangles inside (0, 0, width, height).
std::vector<PObj::CRect> rectsInside(const Image::IRegion* region, int width, int height)
{
    // A null region gives no rectangles, the same as a region wholly outside the frame. Clipping
    // here means callers can pass the rectangles on without checking bounds.
    std::vector<PObj::CRect> out;
    if (!region)
        return out;
    PObj::CArray<PObj::CRect> rects;
    region->GetRects(rects);
    const PObj::CRect frame(0, 0, width, height);
    for (int i = 0; i < rects.Size(); i++) {
        PObj::CRect r = rects[i] & frame;
        if (!r.IsRectEmpty())
            out.push_back(r);
    }
    return out;
}

}  // namespace

Pix* MaskOf(const Image::IRegion* region, int width, int height)
{
    CheckResultSize(width, height);
    // pixCreate clears the pixels, so an empty or null region gives a mask with nothing set. The
    // caller owns the mask.
    Pix* mask = Made(pixCreate(width, height, 1));
    for (const PObj::CRect& r : rectsInside(region, width, height))
        pixRasterop(mask, r.left, r.top, r.Width(), r.Height(), PIX_SET, nullptr, 0, 0);
    return mask;
}

// Writes into the pixels in place, so pix should not be one that another image still shares.
void FillRegion(Pix* pix, const Image::IRegion* region, const Image::CColorValue& color)
{
    const int depth = pixGetDepth(pix);
    const uint32_t value = PixelValueOf(color, depth);
    for (const PObj::CRect& r : rectsInside(region, pixGetWidth(pix), pixGetHeight(pix))) {
        if (depth == 1) {
            pixRasterop(pix, r.left, r.top, r.Width(), r.Height(), value ? PIX_SET : PIX_CLR, nullptr, 0, 0);
            continue;
        }
        Box* box = boxCreate(r.left, r.top, r.Width(), r.Height());
        pixSetInRectArbitrary(pix, box, value);
        boxDestroy(&box);
    }
}

Image::CColorValue MedianColor(Pix* pix, Pix* mask)
{
    const int depth = pixGetDepth(pix);
    const double pixels = static_cast<double>(pixGetWidth(pix)) * pixGetHeight(pix);
    // Sampling step for the deeper images, about a million samples at least: 12 million pixels
    // give sqrt(12) = 3.46, cut to 3, so every third pixel of every third row is read.
    const int factor = std::max(1, static_cast<int>(std::sqrt(pixels / 1000000.0)));
    if (depth == 1) {
        l_int32 all = 0, black = 0;
        if (mask) {
            Pix* under = Made(pixAnd(nullptr, pix, mask));
            pixCountPixels(under, &black, nullptr);
            pixDestroy(&under);
            pixCountPixels(mask, &all, nullptr);
        } else {
            pixCountPixels(pix, &black, nullptr);
            all = pixGetWidth(pix) * pixGetHeight(pix);
        }
        // Black needs a strict majority. A tie, or a mask with no pixels set, gives white.
        return Image::CColorValue(black * 2 > all ? Image::BWC_Black : Image::BWC_White);
    }
    if (depth == 8) {
        l_float32 value = 255;
        if (pixGetRankValueMasked(pix, mask, 0, 0, factor, 0.5, &value, nullptr) != 0)
            POBJ_INTERNAL_ERROR();
        const uint8_t level = static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
        return Image::CColorValue(level, level, level);
    }
    l_float32 r = 255, g = 255, b = 255;
    if (pixGetRankValueMaskedRGB(pix, mask, 0, 0, factor, 0.5, &r, &g, &b) != 0)
        POBJ_INTERNAL_ERROR();
    // The rank value lies inside its histogram bin: the bin is the level.
    auto level = [](l_float32 v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); };
    return Image::CColorValue(level(r), level(g), level(b));
}

NSBITMAP* BitmapOf(Pix* pix)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), depth = pixGetDepth(pix);
    // The context keeps its own hold on the colour space, so it is released right after, before
    // the null check can throw.
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, static_cast<size_t>(width), static_cast<size_t>(height), 8, 0,
                                                 rgb, kCGImageAlphaNoneSkipFirst);
    CGColorSpaceRelease(rgb);
    if (!context)
        PObj::ThrowMemoryException();
    auto* rows = static_cast<unsigned char*>(CGBitmapContextGetData(context));
    // The row length was passed as 0, leaving Core Graphics to choose it. It may include padding,
    // so rows are found by this stride and not by width * 4.
    const size_t stride = CGBitmapContextGetBytesPerRow(context);
    const int wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    // One loop per depth, without a call per pixel: a page's picture is millions of them.
    const auto grey = [](uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; };
    for (int y = 0; y < height; y++) {
        const l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        auto* out = reinterpret_cast<uint32_t*>(rows + stride * static_cast<size_t>(y));
        if (depth == 1) {
            for (int x = 0; x < width; x++)
                out[x] = GET_DATA_BIT(line, x) ? 0xFF000000u : 0xFFFFFFFFu;
        } else if (depth == 8) {
            for (int x = 0; x < width; x++)
                out[x] = grey(GET_DATA_BYTE(line, x));
        } else {
            // Leptonica's 32-bit pixel is red, green, blue, then a spare byte.
            static_assert(L_RED_SHIFT == 24 && L_GREEN_SHIFT == 16 && L_BLUE_SHIFT == 8);
            // Shifting drops the spare byte and moves the colours into place: 0x11223300 becomes
            // 0x00112233, and the filled top byte makes it 0xFF112233.
            for (int x = 0; x < width; x++)
                out[x] = 0xFF000000u | line[x] >> 8;
        }
    }
    // The image stands on its own after this, so the context can go at once, before the null
    // check.
    CGImageRef picture = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    if (!picture)
        PObj::ThrowMemoryException();
    NSBITMAP* bitmap = new NSBITMAP(picture);
    CGImageRelease(picture);
    return bitmap;
}

namespace {

// point' = (a x + b y + c, d x + e y + f), rounded.
class CAffineConverter : public Image::ICoordinatesConverter {
public:
    CAffineConverter(double a, double b, double c, double d, double e, double f) : a(a), b(b), c(c), d(d), e(e), f(f) {}
    PObj::CPoint ConvertPoint(const PObj::CPoint& p) const override
    {
        return PObj::CPoint(static_cast<int>(std::lround(a * p.x + b * p.y + c)),
                            static_cast<int>(std::lround(d * p.x + e * p.y + f)));
    }
    PObj::CPoint ConvertPointBack(const PObj::CPoint& p) const override
    {
        // Inverts the 2 x 2 part by its determinant after taking off the offset. Both directions
        // round, so a round trip may miss: scaled by 0.5, x = 3 goes to 2 and comes back as 4.
        const double det = a * e - b * d;
        // Happens for a scale factor of 0, where no inverse exists; the point is then answered
        // unchanged.
        if (det == 0) {
            POBJ_INTERNAL_ERROR();
            return p;
        }
        const double x = p.x - c, y = p.y - f;
        return PObj::CPoint(static_cast<int>(std::lround((e * x - b * y) / det)),
                            static_cast<int>(std::lround((a * y - d * x) / det)));
    }

private:
    double a, b, c, d, e, f;
};

}  // namespace

PObj::CPtr<Image::ICoordinatesConverter> MakeOffsetConverter(int dx, int dy)
{
    return PObj::CPtr<Image::ICoordinatesConverter>(new CAffineConverter(1, 0, dx, 0, 1, dy));
}

PObj::CPtr<Image::ICoordinatesConverter> MakeScaleConverter(double sx, double sy)
{
    return PObj::CPtr<Image::ICoordinatesConverter>(new CAffineConverter(sx, 0, 0, 0, sy, 0));
}

PObj::CPtr<Image::ICoordinatesConverter> MakeRotationConverter(double degrees, const PObj::CSize& source,
                                                              const PObj::CSize& result)
{
    const double angle = degrees * M_PI / 180.0;
    // Quarter turns are exact.
    double cs = std::cos(angle), sn = std::sin(angle);
    // The cosine of 90 degrees comes out near 6e-17 rather than 0, because M_PI is itself rounded.
    if (std::fabs(cs) < 1e-12)
        cs = 0;
    if (std::fabs(sn) < 1e-12)
        sn = 0;
    // The offsets carry the source's centre onto the result's. For 90 degrees, 100 x 200 into 200
    // x 100: cs = 0, sn = 1, so x' = 200 - y and y' = x, and the corner (0, 0) lands at (200, 0),
    // the top right.
    const double cx = source.cx / 2.0, cy = source.cy / 2.0, rx = result.cx / 2.0, ry = result.cy / 2.0;
    return PObj::CPtr<Image::ICoordinatesConverter>(
        new CAffineConverter(cs, -sn, rx - cs * cx + sn * cy, sn, cs, ry - sn * cx - cs * cy));
}

// --- the page's image document -----------------------------------------------------------------------

PObj::CSize CImageDocument::GetPageSize(Image::TImagePageType type) const
{
    // The page type makes no difference: every type has the one image's size.
    return PObj::CSize(image->GetWidth(), image->GetHeight());
}

PObj::CPtr<const Image::IImage> CImageDocument::GetPlainImage() const
{
    if (image->GetInternalFormat() != Image::IIF_Color)
        return image;
    // The cache is keyed by the image's identity, so a new image needs no explicit reset. plainOf
    // holds a reference, which keeps a later image from appearing at the same address and matching
    // by mistake.
    if (plainOf != image) {
        plain = Image::ConvertToGrayImage(image).Ptr();
        plainOf = image;
    }
    return plain;
}

namespace {

// Sets the document's image between the Before and After notifications of the change.
template <typename Before, typename After>
void change(CImageDocument* document, const PObj::CPtr<const Image::IImage>& next, Before before, After after)
{
    // The order is what sinks rely on: during the first call GetImage still answers the old image,
    // during the last the new one.
    document->ForEachSink(before);
    document->Store(next);
    document->ForEachSink(after);
}

}  // namespace

void CImageDocument::ApplyModification(const Image::IImageModification* modification)
{
    if (!modification) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    // Held for the undo step as well as for the computation, as the member is about to change.
    PObj::CPtr<const Image::IImage> old = image;
    // The whole result is made before anything is told or changed.
    PObj::CPtr<const Image::IImage> next(services->ReadRectsModified(old, old, modification, 0).Ptr());
    // No result means no change: nothing is notified and no undo step is recorded.
    if (!next)
        return;
    // The undo and redo closures carry this reference, so the modification lives as long as they
    // do.
    PObj::CPtr<const Image::IImageModification> kept(modification);
    // Shared by the first run, undo and redo, so all three notify alike. It holds the document by
    // plain pointer, so the closures must not run after the document is gone.
    auto apply = [this, kept](const PObj::CPtr<const Image::IImage>& to) {
        change(
            this, to,
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyBeforeImageDocumentModified(this, kept); },
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyAfterImageDocumentModified(this, kept); });
    };
    apply(next);
    // Recorded after the change has gone through, undo first and redo second. Both put back a
    // stored image; nothing is recomputed.
    RecordUndo(this, [apply, old] { apply(old); }, [apply, next] { apply(next); });
}

void CImageDocument::ReplaceImage(const Image::IImage* replacement)
{
    if (!replacement) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Both images are held by counted references, so the old one survives for undo after the
    // member moves on.
    PObj::CPtr<const Image::IImage> old = image, next(replacement);
    auto apply = [this](const PObj::CPtr<const Image::IImage>& to) {
        change(
            this, to, [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyBeforeImageDocumentReplaced(this); },
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyAfterImageDocumentReplaced(this); });
    };
    apply(next);
    RecordUndo(this, [apply, old] { apply(old); }, [apply, next] { apply(next); });
}

void CImageDocument::TransformImage(Image::TTransformationType type)
{
    Pix* source = PixelsOf(image)->Get();
    Pix* made = nullptr;
    // Each branch makes new pixels, with quarter turns counted clockwise. The source is left alone
    // because the old image still needs it for undo.
    switch (type) {
    case Image::TT_Rotate90:
        made = pixRotateOrth(source, 1);
        break;
    case Image::TT_Rotate180:
        made = pixRotateOrth(source, 2);
        break;
    case Image::TT_Rotate270:
        made = pixRotateOrth(source, 3);
        break;
    case Image::TT_FlipHorizontal:
        made = pixFlipLR(nullptr, source);
        break;
    case Image::TT_FlipVertical:
        made = pixFlipTB(nullptr, source);
        break;
    default:
        POBJ_INTERNAL_ERROR();  // no transformation of this type
        return;
    }
    // A failed Leptonica call left made null; ImageOf raises the memory exception for it here,
    // before any sink has been told.
    PObj::CPtr<const Image::IImage> old = image, next(ImageOf(made, image).Ptr());
    // Sinks get the same type on undo as on the first run: undoing a Rotate90 also reports
    // TT_Rotate90, with the old image stored.
    auto apply = [this, type](const PObj::CPtr<const Image::IImage>& to) {
        change(
            this, to,
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyBeforeImageDocumentTransformed(this, type); },
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyAfterImageDocumentTransformed(this, type); });
    };
    apply(next);
    RecordUndo(this, [apply, old] { apply(old); }, [apply, next] { apply(next); });
}

void CImageDocument::ChangeResolution(int resolution)
{
    if (resolution <= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A full copy rather than a clone, as the resolution belongs to the Pix and a clone would
    // change the old image too.
    Pix* copy = Made(pixCopy(nullptr, PixelsOf(image)->Get()));
    pixSetResolution(copy, resolution, resolution);
    PObj::CPtr<const Image::IImage> old = image, next(ImageOf(copy, image).Ptr());
    // Undo reports the resolution it restores: after a change from 300 to 200, undo tells the
    // sinks 300 and redo 200.
    const int before = old->GetResolution();
    auto apply = [this](const PObj::CPtr<const Image::IImage>& to, int value) {
        change(
            this, to,
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyBeforeImageDocumentResolutionChanged(this, value); },
            [&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyAfterImageDocumentResolutionChanged(this, value); });
    };
    apply(next, resolution);
    RecordUndo(this, [apply, old, before] { apply(old, before); }, [apply, next, resolution] { apply(next, resolution); });
}

}  // namespace EngineImpl

namespace Image {

// Brings any depth to 1, 8 or 32 bits without a colormap, and to square pixels. The caller's
// reference stays its own; the function works on a new Pix or on a clone.
PObj::CPtr<IImage> ImageFromPix(Pix* pix)
{
    if (!pix) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IImage>();
    }
    Pix* own = nullptr;
    const int depth = pixGetDepth(pix);
    // Checked before the depth, since the pixel values of an image with a colormap are indexes and
    // converting them as greys would lose the colours.
    if (pixGetColormap(pix))
        own = pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC);
    else if (depth == 24)
        own = pixConvert24To32(pix);
    else if (depth != 1 && depth != 8 && depth != 32)
        own = pixConvertTo8(pix, 0);
    else
        own = pixClone(pix);
    own = EngineImpl::Made(own);
    // Catches a depth the step above may still have left, so that the rest of the library meets
    // only the three it handles.
    if (pixGetDepth(own) != 1 && pixGetDepth(own) != 8 && pixGetDepth(own) != 32) {
        Pix* converted = pixConvertTo32(own);
        pixDestroy(&own);
        own = EngineImpl::Made(converted);
    }
    // pixClone returns the same pointer with a raised count, so equality means the caller shares
    // these pixels and the resolution must go on a copy.
    own = EngineImpl::SquarePixels(own, own == pix);
    return EngineImpl::ImageOf(own, nullptr);
}

Pix* PixFromImage(const IImage* image)
{
    EngineImpl::CPixelsPtr pixels = EngineImpl::PixelsOf(image);
    // The clone is the caller's to destroy, but it shares the image's pixels, so writing to it
    // would change the image.
    return pixels ? pixClone(pixels->Get()) : nullptr;
}

}  // namespace Image
