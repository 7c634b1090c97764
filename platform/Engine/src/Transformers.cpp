// The image library's transformers over Leptonica, and its transformation services. Every
// transformer makes a new image and leaves its input unchanged; a result above the pixel limit is
// refused before its pixels are allocated.
#include <algorithm>
#include <cmath>
#include <vector>

#include <leptonica/allheaders.h>

#include "ImageLib.h"

namespace Image {
namespace {

using EngineImpl::CheckResultSize;
using EngineImpl::ImageOf;
using EngineImpl::Made;

// Leptonica images this code owns for a while.
class CPixHolder {
public:
    // Takes over the caller's reference to the image. Null is allowed, because pixDestroy does
    // nothing when the pointer it is given holds null.
    explicit CPixHolder(Pix* pix = nullptr) : pix(pix) {}
    ~CPixHolder() { pixDestroy(&pix); }
    // A copied holder would destroy the same Pix a second time, so a holder cannot be copied.
    CPixHolder(const CPixHolder&) = delete;
    CPixHolder& operator=(const CPixHolder&) = delete;
    Pix* Get() const { return pix; }
    // The pointer itself, for calls that take a Pix** and for putting another image into the
    // holder. An image still held must be destroyed before the pointer is overwritten, or it
    // leaks.
    Pix*& Hold() { return pix; }
    // Passes ownership to the caller. The pointer is cleared, so the destructor then has nothing
    // to destroy.
    Pix* Release()
    {
        Pix* out = pix;
        pix = nullptr;
        return out;
    }

private:
    Pix* pix;
};

// A copy of the pixels, refused before allocation when too large.
Pix* copyOf(Pix* source)
{
    CheckResultSize(pixGetWidth(source), pixGetHeight(source));
    return Made(pixCopy(nullptr, source));
}

// Gives every pixel the colour, expressed as a value of the image's depth. In a 1-bit image a set
// bit is black, so any nonzero value fills with black and zero fills with white.
void fillAll(Pix* pix, const CColorValue& color)
{
    const int depth = pixGetDepth(pix);
    const uint32_t value = EngineImpl::PixelValueOf(color, depth);
    if (depth == 1)
        value ? pixSetAll(pix) : pixClearAll(pix);
    else
        pixSetAllArbitrary(pix, value);
}

// Clips each rectangle of the region to the image and drops those left empty, so callers can
// address pixels without bounds checks. In an image 100 wide, a rectangle from 90 to 120 becomes
// 90 to 100. Rectangles are not merged: a pixel covered by two of them is visited twice.
std::vector<PObj::CRect> rectsInImage(const IRegion* region, int width, int height)
{
    std::vector<PObj::CRect> out;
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

// A transformer of the parameters P: checks the image and the parameters, refuses a result above
// the pixel limit, then runs.
template <typename P>
class CTransformer : public IImageTransformer {
public:
    // The order matters: the parameters are checked first, then the result's size is worked out,
    // then the size is held against the limit, and only then does run allocate anything. The
    // converter may be null, so each run that uses it tests it first.
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params,
                                 ICompoundCoordinatesConverter* converter) const override
    {
        const P* own = checked(image, params);
        if (!own)
            return PObj::CPtr<IImage>();
        const PObj::CSize size = resultSize(image, *own);
        if (size.cx <= 0 || size.cy <= 0)
            return PObj::CPtr<IImage>();  // reported by resultSize
        CheckResultSize(size.cx, size.cy);
        return run(image, EngineImpl::PixelsOf(image)->Get(), *own, converter);
    }
    // Makes the same parameter checks as Transform but creates no pixels and does not call
    // CheckResultSize. A size of zero stands for refused parameters.
    PObj::CSize GetResultSize(const IImage* image, const IImageTransformerParams* params) const override
    {
        const P* own = checked(image, params);
        return own ? resultSize(image, *own) : PObj::CSize();
    }

protected:
    // By default the result is as large as the image. A transformer that changes the size
    // overrides this, and its run must then produce exactly the size given here.
    virtual PObj::CSize resultSize(const IImage* image, const P& params) const { return image->GetSize(); }
    // The source is the image's own Pix, only borrowed: run must neither change nor destroy it.
    // The parameters have already passed resultSize, so an override may rely on what its
    // resultSize has checked.
    virtual PObj::CPtr<IImage> run(const IImage* image, Pix* source, const P& params,
                                   ICompoundCoordinatesConverter* converter) const = 0;

private:
    static const P* checked(const IImage* image, const IImageTransformerParams* params)
    {
        // The cast of a null pointer is null as well, so missing parameters and parameters of
        // another transformer are both caught by the one test below.
        const P* own = dynamic_cast<const P*>(params);
        if (!image || !own) {
            POBJ_INTERNAL_ERROR();  // no image, or no parameters of this transformer
            return nullptr;
        }
        return own;
    }
};

// The region of region parameters; a missing one is an internal error.
const IRegion* regionOf(const IRegionParams& params)
{
    const IRegion* region = params.GetRegion();
    if (!region)
        POBJ_INTERNAL_ERROR();
    // Callers test this for null before they use the region.
    return region;
}

// "Image.InversionTransformer": the pixels in the region are inverted.
class CInversionTransformer : public CTransformer<IRegionParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IRegionParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        const IRegion* region = regionOf(params);
        if (!region)
            return PObj::CPtr<IImage>();
        CPixHolder made(copyOf(source));
        // The operation reads the destination only, which is why no source image is passed. It
        // works on bits, so it swaps black and white in a 1-bit image and turns a grey value v
        // into 255 - v.
        for (const PObj::CRect& r : rectsInImage(region, pixGetWidth(source), pixGetHeight(source)))
            pixRasterop(made.Get(), r.left, r.top, r.Width(), r.Height(), PIX_NOT(PIX_DST), nullptr, 0, 0);
        // The holder has to let go here: ImageOf keeps the Pix for the new image, and the holder's
        // destructor would otherwise destroy it on return.
        return ImageOf(made.Release(), image);
    }
};

// "Image.ColorityConversionToGrayTransformer": 8-bit grey of the colour's luminance.
class CColorityConversionToGrayTransformer : public CTransformer<IColorityConversionParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IColorityConversionParams&,
                           ICompoundCoordinatesConverter*) const override
    {
        const int depth = pixGetDepth(source);
        // Already grey, so the pixels are copied as they are.
        if (depth == 8)
            return ImageOf(copyOf(source), image);
        // The two values are for clear and set bits: a clear bit (white) becomes 255, a set bit
        // (black) becomes 0.
        if (depth == 1)
            return ImageOf(pixConvert1To8(nullptr, source, 255, 0), image);
        const int width = pixGetWidth(source), height = pixGetHeight(source);
        CPixHolder made(Made(pixCreate(width, height, 8)));
        // A Pix fresh from pixCreate has no resolution, so it is taken over from the source.
        pixCopyResolution(made.Get(), source);
        // Line lengths are counted in 32-bit words and differ between the two images: a line of 10
        // pixels takes 10 words in colour but 3 words in 8-bit grey.
        const int wpls = pixGetWpl(source), wpld = pixGetWpl(made.Get());
        const l_uint32* lines = pixGetData(source);
        l_uint32* lined = pixGetData(made.Get());
        for (int y = 0; y < height; y++) {
            // The cast makes the product pointer-sized, so the offset of a line far down a large
            // image does not overflow int.
            const l_uint32* s = lines + static_cast<ptrdiff_t>(y) * wpls;
            l_uint32* d = lined + static_cast<ptrdiff_t>(y) * wpld;
            for (int x = 0; x < width; x++) {
                l_int32 r = 0, g = 0, b = 0;
                extractRGBValues(s[x], &r, &g, &b);
                CRGBColor color;
                color.Set(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
                // The macro finds the byte within its 32-bit word. Leptonica orders pixels from
                // the word's high end, so plain byte indexing would swap them on little-endian
                // machines.
                SET_DATA_BYTE(d, x, fromRGBToLuminance(color));
            }
        }
        return ImageOf(made.Release(), image);
    }
};

// "Image.CutTransformer": the region's bounding rectangle, its pixels outside the region (and
// outside the image) in the fill colour.
class CCutTransformer : public CTransformer<ICutParams> {
protected:
    // The size is that of the region's bounds, not clipped to the image: bounds from (80, 80) to
    // (130, 120) give 50 x 40 even when the image is only 100 x 100. The checks for a missing and
    // an empty region are made here on behalf of run as well.
    PObj::CSize resultSize(const IImage*, const ICutParams& params) const override
    {
        const IRegion* region = regionOf(params);
        if (!region)
            return PObj::CSize();
        if (region->IsEmpty()) {
            POBJ_INTERNAL_ERROR();  // nothing to cut
            return PObj::CSize();
        }
        return region->GetBoundingRect().Size();
    }
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const ICutParams& params,
                           ICompoundCoordinatesConverter* converter) const override
    {
        // No null test is needed: Transform gets here only after resultSize has returned a
        // positive size, which it does not do without a region.
        const IRegion* region = params.GetRegion();
        const PObj::CRect bounds = region->GetBoundingRect();
        CPixHolder made(Made(pixCreate(bounds.Width(), bounds.Height(), pixGetDepth(source))));
        pixCopyResolution(made.Get(), source);
        std::vector<PObj::CRect> rects = rectsInImage(region, pixGetWidth(source), pixGetHeight(source));
        // The fill can be skipped only if the copy below covers every pixel: the region is one
        // rectangle and clipping has left it equal to the bounds. With bounds from 80 to 130 in an
        // image 100 wide, the clipped rectangle ends at 100, so the rest needs the fill colour.
        // The test for an empty list must come before rects[0].
        const bool whole = region->IsSingleRect() && !rects.empty() && rects[0] == bounds;
        if (!whole)
            fillAll(made.Get(), params.GetFillColor());
        // Everything moves by the corner of the bounds: with bounds starting at (80, 80), the
        // source pixel (85, 90) lands at (5, 10).
        for (const PObj::CRect& r : rects)
            pixRasterop(made.Get(), r.left - bounds.left, r.top - bounds.top, r.Width(), r.Height(), PIX_SRC, source,
                        r.left, r.top);
        // Records the same shift as the copy above, so that converted coordinates match the moved
        // pixels.
        if (converter)
            converter->Add(EngineImpl::MakeOffsetConverter(-bounds.left, -bounds.top));
        return ImageOf(made.Release(), image);
    }
};

// The callers go on to read single bits or connected components, which needs one bit per pixel;
// other depths are reported and refused.
bool blackWhiteOnly(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return true;
    POBJ_INTERNAL_ERROR();  // works on black-and-white images only
    return false;
}

// "Image.IsolatedPointsFilter": black pixels in the region whose eight neighbours are white become
// white.
class CIsolatedPointsFilter : public CTransformer<IRegionParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IRegionParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        const IRegion* region = regionOf(params);
        if (!region || !blackWhiteOnly(source))
            return PObj::CPtr<IImage>();
        const int width = pixGetWidth(source), height = pixGetHeight(source);
        CPixHolder made(copyOf(source));
        // One line length serves both images, since the copy has the source's size and depth.
        const int wpl = pixGetWpl(source);
        const l_uint32* data = pixGetData(source);
        l_uint32* out = pixGetData(made.Get());
        // Places outside the image count as white, so a pixel on the edge can be isolated too. The
        // neighbours are looked up in the whole image, not just in the region: a black pixel just
        // outside the region keeps its neighbour inside.
        auto black = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height && GET_DATA_BIT(data + static_cast<ptrdiff_t>(y) * wpl, x);
        };
        for (const PObj::CRect& r : rectsInImage(region, width, height))
            for (int y = r.top; y < r.bottom; y++)
                for (int x = r.left; x < r.right; x++) {
                    if (!black(x, y))
                        continue;
                    // Both loops stop at the first black neighbour. The pixel itself, where dx and
                    // dy are both 0, is left out, because it is known to be black.
                    bool alone = true;
                    for (int dy = -1; dy <= 1 && alone; dy++)
                        for (int dx = -1; dx <= 1 && alone; dx++)
                            if ((dx || dy) && black(x + dx, y + dy))
                                alone = false;
                    if (alone)
                        CLEAR_DATA_BIT(out + static_cast<ptrdiff_t>(y) * wpl, x);
                }
        return ImageOf(made.Release(), image);
    }
};

// "Image.PaintingTransformer": each region in its colour, in list order.
class CPaintingTransformer : public CTransformer<IPaintingParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IPaintingParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        const IPaintRegions* regions = params.GetPaintRegions();
        if (!regions) {
            POBJ_INTERNAL_ERROR();
            return PObj::CPtr<IImage>();
        }
        if (regions->Count() == 0)
            return EngineImpl::SharedImageOf(image);  // images never change: the pixels are shared
        CPixHolder made(copyOf(source));
        // Where regions overlap, the later one paints over the earlier one.
        for (int i = 0; i < regions->Count(); i++)
            EngineImpl::FillRegion(made.Get(), regions->GetRegion(i), regions->GetColor(i));
        return ImageOf(made.Release(), image);
    }
};

// 1 where the pixel of the image is black (luminance below 129).
Pix* blackMaskOf(Pix* pix)
{
    // A 1-bit image is its own mask, but it is copied because the caller may invert the mask in
    // place. pixThresholdToBinary sets the bits of values below the threshold, so 128 is black and
    // 129 is white, the same border as in the colour branch. The two limits have to change
    // together.
    switch (pixGetDepth(pix)) {
    case 1:
        return Made(pixCopy(nullptr, pix));
    case 8:
        return Made(pixThresholdToBinary(pix, 129));
    default: {
        const int width = pixGetWidth(pix), height = pixGetHeight(pix);
        // pixCreate clears the pixels, so only the dark ones need to be set below.
        CPixHolder mask(Made(pixCreate(width, height, 1)));
        const int wpls = pixGetWpl(pix), wpld = pixGetWpl(mask.Get());
        for (int y = 0; y < height; y++) {
            const l_uint32* s = pixGetData(pix) + static_cast<ptrdiff_t>(y) * wpls;
            l_uint32* d = pixGetData(mask.Get()) + static_cast<ptrdiff_t>(y) * wpld;
            for (int x = 0; x < width; x++) {
                l_int32 r = 0, g = 0, b = 0;
                extractRGBValues(s[x], &r, &g, &b);
                CRGBColor color;
                color.Set(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
                if (fromRGBToLuminance(color) < 129)
                    SET_DATA_BIT(d, x);
            }
        }
        return mask.Release();
    }
    }
}

// "Image.BWPixelReplacementTransformer": in each region, the pixels that are black (or white) in the
// source image take the region's colour.
class CBWPixelReplacementTransformer : public CTransformer<IBWPixelReplacementParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IBWPixelReplacementParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        const IPaintRegions* regions = params.GetRegions();
        if (!regions) {
            POBJ_INTERNAL_ERROR();
            return PObj::CPtr<IImage>();
        }
        if (regions->Count() == 0)
            return EngineImpl::SharedImageOf(image);
        // The image that decides which pixels are chosen is optional; without it the image being
        // changed decides for itself.
        const IImage* from = params.GetSourceImage() ? params.GetSourceImage() : image;
        // The mask made from one image is laid over the other pixel by pixel, so the sizes have to
        // be equal.
        if (from->GetSize() != image->GetSize()) {
            POBJ_INTERNAL_ERROR();  // the source image must have the image's size
            return PObj::CPtr<IImage>();
        }
        const int width = pixGetWidth(source), height = pixGetHeight(source);
        // Chosen once, before any painting, so the colour given to one region does not affect
        // which pixels a later region replaces.
        CPixHolder chosen(blackMaskOf(EngineImpl::PixelsOf(from)->Get()));
        // The mask marks black pixels; inverted, it marks the white ones. Every value other than
        // BWC_Black is taken to mean white.
        if (params.GetReplacedColor() != BWC_Black)
            pixInvert(chosen.Get(), chosen.Get());
        CPixHolder made(copyOf(source));
        for (int i = 0; i < regions->Count(); i++) {
            // Each region needs a fresh mask, because the next line narrows it in place to the
            // chosen pixels. The chosen mask itself stays whole for the regions that follow.
            CPixHolder mask(EngineImpl::MaskOf(regions->GetRegion(i), width, height));
            pixAnd(mask.Get(), mask.Get(), chosen.Get());
            const uint32_t value = EngineImpl::PixelValueOf(regions->GetColor(i), pixGetDepth(source));
            // In a 1-bit image the colour is a single bit: the union with the mask turns its
            // pixels black, the subtraction turns them white. Deeper images have the value written
            // wherever the mask is set.
            if (pixGetDepth(source) == 1) {
                if (value)
                    pixOr(made.Get(), made.Get(), mask.Get());
                else
                    pixSubtract(made.Get(), made.Get(), mask.Get());
            } else {
                pixSetMasked(made.Get(), mask.Get(), value);
            }
        }
        return ImageOf(made.Release(), image);
    }
};

// "Image.GarbageRemovalTransformer": black connected components (8-connected) whose width and height
// are at most the garbage size and which lie in the region are removed.
class CGarbageRemovalTransformer : public CTransformer<IGarbageRemovalParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IGarbageRemovalParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        const IRegion* region = regionOf(params);
        if (!region || !blackWhiteOnly(source))
            return PObj::CPtr<IImage>();
        const int size = params.GetGarbageSize();
        CPixHolder made(copyOf(source));
        // Nothing can qualify for removal, so the result is an unchanged copy and the search for
        // components is spared.
        if (size <= 0 || region->IsEmpty())
            return ImageOf(made.Release(), image);
        Pixa* parts = nullptr;
        // Fills two lists in step: the box at index i bounds the component whose pixels are at
        // index i of parts.
        Boxa* boxes = pixConnComp(source, &parts, 8);
        // One of the two may exist without the other, so both are destroyed; the destroy calls
        // accept null.
        if (!boxes || !parts) {
            boxaDestroy(&boxes);
            pixaDestroy(&parts);
            PObj::ThrowMemoryException();
        }
        const int count = boxaGetCount(boxes);
        for (int i = 0; i < count; i++) {
            l_int32 x = 0, y = 0, w = 0, h = 0;
            boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
            // Both sides must fit: with a size of 5, a component of 5 x 3 goes and one of 6 x 1
            // stays. The region has to contain the whole box, so a component that crosses its
            // border is kept.
            if (w > size || h > size || !region->ContainsRect(PObj::CRect(x, y, x + w, y + h)))
                continue;
            Pix* part = pixaGetPix(parts, i, L_CLONE);
            // Clears only the bits that are set in the component. Clearing the whole box would
            // also wipe out parts of other components that reach into it.
            pixRasterop(made.Get(), x, y, w, h, PIX_DST & PIX_NOT(PIX_SRC), part, 0, 0);
            // L_CLONE gave another reference to the same image, not a copy. Destroying it returns
            // that reference, while the list keeps its own until pixaDestroy.
            pixDestroy(&part);
        }
        boxaDestroy(&boxes);
        pixaDestroy(&parts);
        return ImageOf(made.Release(), image);
    }
};

// "Image.StretchTransformer": the image scaled to (round(width * scale), round(height * scale)),
// at least one pixel each way.
class CStretchTransformer : public CTransformer<IStretchParams> {
protected:
    PObj::CSize resultSize(const IImage* image, const IStretchParams& params) const override
    {
        const double scale = params.GetScale();
        // Written as a negation so that NaN, which fails every comparison, is refused too.
        if (!(scale > 0) || !std::isfinite(scale)) {
            POBJ_INTERNAL_ERROR();  // a scale must be positive
            return PObj::CSize();
        }
        // With a scale of 0.5, a width of 101 gives 50.5 and so 51; with a scale of 0.1, a width
        // of 3 gives 0 after rounding and is raised to 1.
        const double width = std::max(1.0, std::round(image->GetWidth() * scale));
        const double height = std::max(1.0, std::round(image->GetHeight() * scale));
        // The limit is tested while the sizes are still doubles, because converting a value too
        // large for int is undefined.
        if (width * height > static_cast<double>(EngineImpl::MaxImagePixels))
            PObj::ThrowMemoryException();
        return PObj::CSize(static_cast<int>(width), static_cast<int>(height));
    }
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IStretchParams& params,
                           ICompoundCoordinatesConverter* converter) const override
    {
        const PObj::CSize size = resultSize(image, params);
        const int width = pixGetWidth(source), height = pixGetHeight(source);
        // The factors come from the rounded size rather than from the scale asked for, so the
        // converter agrees with the pixels: 101 scaled to 51 gives about 0.505, not 0.5.
        const float sx = static_cast<float>(size.cx) / width, sy = static_cast<float>(size.cy) / height;
        if (converter)
            converter->Add(EngineImpl::MakeScaleConverter(sx, sy));
        // A scale near 1 can round back to the same size, as 1.001 does for 100 pixels. The pixels
        // are then shared, and the resolution step below is not reached. The converter has been
        // given its step before this return.
        if (size.cx == width && size.cy == height)
            return EngineImpl::SharedImageOf(image);
        // pixScaleSmooth does not take 1-bit images, so these go through pixScale whatever method
        // is asked for.
        const bool smooth = params.GetStretchMethod() == SM_Smooth && pixGetDepth(source) != 1;
        CPixHolder made(Made(smooth ? pixScaleSmooth(source, sx, sy) : pixScale(source, sx, sy)));
        // Leptonica rounds the size from the float factors by itself and may differ from
        // resultSize. pixResizeToMatch then crops or repeats edge pixels, without scaling again,
        // to reach the promised size.
        if (pixGetWidth(made.Get()) != size.cx || pixGetHeight(made.Get()) != size.cy) {
            CPixHolder exact(Made(pixResizeToMatch(made.Get(), nullptr, size.cx, size.cy)));
            // The old image can go only after the exact one has been made from it, and it must go
            // before its pointer is replaced.
            pixDestroy(&made.Hold());
            made.Hold() = exact.Release();
        }
        // The resolution follows the scale, equal both ways.
        const int resolution = std::max(1, static_cast<int>(std::lround(pixGetXRes(source) * params.GetScale())));
        // At a scale of 0.5, 300 dpi becomes 150. Both directions take the value derived from the
        // horizontal resolution, which is kept at 1 or more.
        pixSetResolution(made.Get(), resolution, resolution);
        return ImageOf(made.Release(), image);
    }
};

// The angle in degrees, in [0, 360).
double degreesOf(const IRotationParams& params)
{
    const PObj::rational angle = params.GetAngle();
    // fmod keeps the sign of the angle, hence the correction: 450 gives 90, while -90 stays -90
    // and becomes 270.
    double degrees = std::fmod(angle.ToDouble(), 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

// The number of quarter turns, or -1 for any other angle. The comparison is exact, which suits
// whole multiples of 90 since a double holds them exactly; 89.999 is not a quarter turn.
int quartersOf(double degrees)
{
    for (int q = 0; q < 4; q++)
        if (degrees == 90.0 * q)
            return q;
    return -1;
}

// "Image.RotationalImageTransformer": clockwise by the angle; quarter turns are exact, other angles
// make a result that holds the whole turned image, its corners in white or black (the fill colour's
// black-or-white value).
class CRotationalImageTransformer : public CTransformer<IRotationParams> {
protected:
    // An odd number of quarter turns swaps the sides. For other angles it is the box around the
    // turned rectangle: 100 x 50 turned by 30 degrees gives 86.6 + 25 and 50 + 43.3, rounded up to
    // 112 x 94. The 1e-9 keeps a tiny rounding error above a whole number from adding a pixel.
    PObj::CSize resultSize(const IImage* image, const IRotationParams& params) const override
    {
        const double degrees = degreesOf(params);
        const int width = image->GetWidth(), height = image->GetHeight();
        const int quarters = quartersOf(degrees);
        if (quarters >= 0)
            return quarters % 2 ? PObj::CSize(height, width) : PObj::CSize(width, height);
        const double a = degrees * M_PI / 180.0;
        const double w = std::ceil(std::fabs(width * std::cos(a)) + std::fabs(height * std::sin(a)) - 1e-9);
        const double h = std::ceil(std::fabs(width * std::sin(a)) + std::fabs(height * std::cos(a)) - 1e-9);
        if (w * h > static_cast<double>(EngineImpl::MaxImagePixels))
            PObj::ThrowMemoryException();
        return PObj::CSize(static_cast<int>(w), static_cast<int>(h));
    }
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IRotationParams& params,
                           ICompoundCoordinatesConverter* converter) const override
    {
        const double degrees = degreesOf(params);
        const PObj::CSize size = resultSize(image, params);
        // Added before the returns below, so the converter gets its step for quarter turns and for
        // the zero angle as well.
        if (converter)
            converter->Add(EngineImpl::MakeRotationConverter(degrees, image->GetSize(), size));
        const int quarters = quartersOf(degrees);
        if (quarters == 0)
            return EngineImpl::SharedImageOf(image);
        if (quarters > 0)
            return ImageOf(pixRotateOrth(source, quarters), image);
        // The image, centred on a canvas of the result's size in the fill colour, turns about the
        // canvas's centre.
        const int depth = pixGetDepth(source);
        CPixHolder canvas(Made(pixCreate(size.cx, size.cy, depth)));
        pixCopyResolution(canvas.Get(), source);
        fillAll(canvas.Get(), params.GetFillColor());
        pixRasterop(canvas.Get(), (size.cx - pixGetWidth(source)) / 2, (size.cy - pixGetHeight(source)) / 2,
                    pixGetWidth(source), pixGetHeight(source), PIX_SRC, source, 0, 0);
        // pixRotate can bring in only white or black from beyond the canvas, so a fill colour that
        // is not white brings in black.
        const int in = params.GetFillColor().IsWhite() ? L_BRING_IN_WHITE : L_BRING_IN_BLACK;
        // The angle is passed in radians, and a positive one turns clockwise. Area mapping blends
        // neighbouring pixels and has no 1-bit form, so black-and-white images are sampled. The
        // zero width and height tell Leptonica not to enlarge the canvas.
        Pix* made = pixRotate(canvas.Get(), static_cast<float>(degrees * M_PI / 180.0),
                              depth == 1 ? L_ROTATE_SAMPLING : L_ROTATE_AREA_MAP, in, 0, 0);
        return ImageOf(made, image);
    }
};

// Applies the 256-entry table to the grey or colour pixels; black-and-white images stay.
PObj::CPtr<IImage> mapped(const IImage* image, Pix* source, const std::vector<int>& table)
{
    // Black and white have no levels in between for a table to map, so the pixels are shared.
    if (pixGetDepth(source) == 1)
        return EngineImpl::SharedImageOf(image);
    Numa* curve = numaCreate(256);
    if (!curve)
        PObj::ThrowMemoryException();
    // Callers may put values outside 0 to 255 into the table; they are cut off here. pixTRCMap
    // needs all 256 entries, one for each pixel value.
    for (int value : table)
        numaAddNumber(curve, static_cast<float>(std::clamp(value, 0, 255)));
    Pix* made = pixCopy(nullptr, source);
    // The curve is not in a holder, so it has to be freed by hand before the throw.
    if (!made) {
        numaDestroy(&curve);
        PObj::ThrowMemoryException();
    }
    // Changes the copy in place. No mask is given, so the whole image is mapped; in colour images
    // red, green and blue each go through the same table.
    pixTRCMap(made, nullptr, curve);
    numaDestroy(&curve);
    return ImageOf(made, image);
}

// "Image.BrightnessContrastCorrectionTransformer".
class CBrightnessContrastCorrectionTransformer : public CTransformer<IBrightnessContrastCorrectionParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const IBrightnessContrastCorrectionParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        const int brightness = params.GetBrightness(), contrast = params.GetContrast();
        if (brightness < -100 || brightness > 100 || contrast < -100 || contrast > 100) {
            POBJ_INTERNAL_ERROR();  // out of -100 ... 100
            return PObj::CPtr<IImage>();
        }
        const double c = contrast / 100.0;
        // The factor is the slope around the middle value 127.5. The 0.99 keeps the divisor above
        // zero: contrast 100 gives a slope of 100, contrast 0 gives 1, and contrast -100 gives 0,
        // which turns every value into the same grey.
        const double factor = c >= 0 ? 1.0 / (1.0 - 0.99 * c) : 1.0 + c;
        std::vector<int> table(256);
        // Brightness shifts by its percentage of 255: at brightness 20 and contrast 0, 10 becomes
        // 61 and 230 becomes 281, which mapped cuts to 255.
        for (int v = 0; v < 256; v++)
            table[static_cast<size_t>(v)] =
                static_cast<int>(std::lround((v - 127.5) * factor + 127.5 + brightness * 255.0 / 100.0));
        return mapped(image, source, table);
    }
};

// "Image.LevelsAdjustmentTransformer".
class CLevelsAdjustmentTransformer : public CTransformer<ILevelsAdjustmentParams> {
protected:
    PObj::CPtr<IImage> run(const IImage* image, Pix* source, const ILevelsAdjustmentParams& params,
                           ICompoundCoordinatesConverter*) const override
    {
        int inBlack = 0, inWhite = 255, outBlack = 0, outWhite = 255;
        double midtone = 0.5;
        params.GetLevels(inBlack, inWhite, midtone, outBlack, outWhite);
        // inWhite must be above inBlack because their difference is a divisor below. The midtone
        // must lie strictly between 0 and 1, as the logarithm of 1 is zero and would be a divisor
        // too; the negated form also refuses NaN. outBlack may be above outWhite, which reverses
        // the tones.
        if (inBlack < 0 || inWhite > 255 || inBlack >= inWhite || !(midtone > 0 && midtone < 1) || outBlack < 0 ||
            outWhite > 255) {
            POBJ_INTERNAL_ERROR();  // levels out of range
            return PObj::CPtr<IImage>();
        }
        // Chosen so that the midtone raised to this power is 0.5, the middle of the output. A
        // midtone of 0.25 gives a power of 0.5, which brightens; a midtone of 0.5 gives 1, a
        // straight line.
        const double power = std::log(0.5) / std::log(midtone);
        std::vector<int> table(256);
        for (int v = 0; v < 256; v++) {
            // The position between the input levels, held to 0 to 1: with levels 50 and 200, 125
            // gives 0.5, and everything up to 50 gives 0.
            const double t = std::clamp((v - inBlack) / static_cast<double>(inWhite - inBlack), 0.0, 1.0);
            table[static_cast<size_t>(v)] = static_cast<int>(std::lround(outBlack + (outWhite - outBlack) * std::pow(t, power)));
        }
        return mapped(image, source, table);
    }
};

// "Image.ImageTransformationServices".
class CImageTransformationServices : public IImageTransformationServices {
public:
    PObj::CSize GetStretchedImageSize(const IImage* image, const IImageTransformer* transformer,
                                      const IImageTransformerParams* params) const override
    {
        if (!image || !transformer || !params) {
            POBJ_INTERNAL_ERROR();
            return PObj::CSize();
        }
        // The transformer answers by itself, so this works for any transformer and its own
        // parameters, not just for stretching.
        return transformer->GetResultSize(image, params);
    }
    // A histogram of the components' sizes (the larger side) weighted by their square: the letters'
    // size L is where half the weight of the components up to 256 pixels lies below; garbage is up to
    // L / 4.
    int EstimateGarbageSize(const IImage* image) const override
    {
        if (!image || image->GetInternalFormat() != IIF_BlackWhite) {
            POBJ_INTERNAL_ERROR();  // black-and-white images only
            return 0;
        }
        Pix* pix = EngineImpl::PixelsOf(image)->Get();
        // Only the boxes are needed, so no list of component images is asked for.
        Boxa* boxes = pixConnComp(pix, nullptr, 8);
        if (!boxes)
            PObj::ThrowMemoryException();
        // One entry more than the largest size counted, so that a size is its own index.
        std::vector<double> weight(257, 0.0);
        double total = 0;
        const int count = boxaGetCount(boxes);
        for (int i = 0; i < count; i++) {
            l_int32 x = 0, y = 0, w = 0, h = 0;
            boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
            const int size = std::max(w, h);
            if (size > 256)
                continue;
            // The square lets a few letters outweigh many specks: one component of size 30 weighs
            // 900, while a hundred of size 2 weigh 400 together.
            weight[static_cast<size_t>(size)] += static_cast<double>(size) * size;
            total += static_cast<double>(size) * size;
        }
        boxaDestroy(&boxes);
        // There are no components, or all of them are larger than 256.
        if (total <= 0)
            return 0;
        double below = 0;
        for (int size = 1; size <= 256; size++) {
            below += weight[static_cast<size_t>(size)];
            // With the 900 and 400 from above the total is 1300: at size 2 the doubled sum is 800,
            // too little, and at size 30 it is 2600, so the result is 30 / 4 = 7. Sizes below 4
            // give 0, which the garbage removal takes as nothing to remove.
            if (below * 2 >= total)
                return size / 4;
        }
        return 0;
    }
};

// These objects are built during static initialisation. Each pairs a class with the name that also
// stands in the comment above that class, so the two have to be changed together.
PObj::CClassRegistrar<CInversionTransformer> registrarInversionTransformer(L"Image.InversionTransformer");
PObj::CClassRegistrar<CColorityConversionToGrayTransformer> registrarColorityConversionToGrayTransformer(
    L"Image.ColorityConversionToGrayTransformer");
PObj::CClassRegistrar<CCutTransformer> registrarCutTransformer(L"Image.CutTransformer");
PObj::CClassRegistrar<CIsolatedPointsFilter> registrarIsolatedPointsFilter(L"Image.IsolatedPointsFilter");
PObj::CClassRegistrar<CPaintingTransformer> registrarPaintingTransformer(L"Image.PaintingTransformer");
PObj::CClassRegistrar<CBWPixelReplacementTransformer> registrarBWPixelReplacementTransformer(
    L"Image.BWPixelReplacementTransformer");
PObj::CClassRegistrar<CGarbageRemovalTransformer> registrarGarbageRemovalTransformer(L"Image.GarbageRemovalTransformer");
PObj::CClassRegistrar<CStretchTransformer> registrarStretchTransformer(L"Image.StretchTransformer");
PObj::CClassRegistrar<CRotationalImageTransformer> registrarRotationalImageTransformer(
    L"Image.RotationalImageTransformer");
PObj::CClassRegistrar<CBrightnessContrastCorrectionTransformer> registrarBrightnessContrastCorrectionTransformer(
    L"Image.BrightnessContrastCorrectionTransformer");
PObj::CClassRegistrar<CLevelsAdjustmentTransformer> registrarLevelsAdjustmentTransformer(
    L"Image.LevelsAdjustmentTransformer");
PObj::CClassRegistrar<CImageTransformationServices> registrarImageTransformationServices(
    L"Image.ImageTransformationServices");

}  // namespace
}  // namespace Image
