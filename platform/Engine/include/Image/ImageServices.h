// The image library's header operations: colour values, one-call transformations, the preparation of
// a modification's regions, garbage sizes and IImageServices::ReadRectsModified, which applies a
// whole image modification in a fixed order. Internal errors name "Image/inc/ImageServices".
#pragma once

#include <cstdint>

#include "Image/ImageLibrary.h"
#include "PObj/Object.h"

namespace Image {

// Darkness: 255 - luminance (0 white, 255 black).
typedef uint8_t CGrayColor;

// Black or white: 0 black, 1 (any other value) white.
enum TBWColor : uint32_t {
    BWC_Black = 0,
    BWC_White = 1,
};

// Three bytes stored blue, green, red.
struct CRGBColor {
    uint8_t bytes[3] = {0, 0, 0};
    uint8_t Blue() const { return bytes[0]; }
    uint8_t Green() const { return bytes[1]; }
    uint8_t Red() const { return bytes[2]; }
    // The arguments come red first while the bytes are stored blue first: Set(10, 20, 30) leaves
    // bytes {30, 20, 10}.
    void Set(uint8_t red, uint8_t green, uint8_t blue)
    {
        bytes[0] = blue;
        bytes[1] = green;
        bytes[2] = red;
    }
    bool operator==(const CRGBColor& other) const
    {
        return bytes[0] == other.bytes[0] && bytes[1] == other.bytes[1] && bytes[2] == other.bytes[2];
    }
};

// (9798 R + 19235 G + 3735 B + 16384) >> 15: BT.601 luma in 15-bit fixed point, rounded.
inline uint8_t fromRGBToLuminance(const CRGBColor& color)
{
    // The weights add up to 32768, exactly 1.0 in this fixed point, so a grey with three equal
    // components v gives v again and white gives 255. The largest sum, 255 * 32768 + 16384, fits
    // easily in 32 bits. Pure red gives (9798 * 255 + 16384) >> 15 = 76.
    return static_cast<uint8_t>((9798u * color.Red() + 19235u * color.Green() + 3735u * color.Blue() + 16384u) >> 15);
}

inline void fromRGBToGray(const CRGBColor& color, CGrayColor& gray)
{
    gray = static_cast<CGrayColor>(255 - fromRGBToLuminance(color));
}

// Exact inverse of fromRGBToGray for greys: gray 55 becomes level 200 in all three components,
// whose luminance is 200, which gives gray 55 again. A colour that went through gray comes back as
// a grey, its hue lost.
inline void fromGrayToRGB(CGrayColor gray, CRGBColor& color)
{
    const uint8_t level = static_cast<uint8_t>(255 - gray);
    color.Set(level, level, level);
}

// A colour with its grey and black-or-white forms and its packed value (red | green << 8 | blue << 16).
class CColorValue {
public:
    // Black in all four forms; the three-argument overload overwrites every member, so the initial
    // values below only have to describe the same black.
    CColorValue() { SetColor(0, 0, 0); }
    explicit CColorValue(TBWColor bw) { SetColor(bw); }
    CColorValue(uint8_t red, uint8_t green, uint8_t blue) { SetColor(red, green, blue); }

    // White when the luminance is 129 or more.
    void SetColor(uint8_t red, uint8_t green, uint8_t blue)
    {
        // All four members are set together in both SetColor overloads. Equality compares all of
        // them, so a change that updates only one form would make equal colours compare unequal.
        packed = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
        color.Set(red, green, blue);
        fromRGBToGray(color, gray);
        // gray is already inverted here, hence the "less than": luminance 129 gives gray 126 and
        // white, luminance 128 gives gray 127 and black.
        bw = gray < 127 ? BWC_White : BWC_Black;
    }
    void SetColor(TBWColor value)
    {
        bw = value;
        // The comparison is with black, as in IsWhite, so a value other than 0 or 1 also gets the
        // grey, RGB and packed forms of white. White packs to 0xFFFFFF.
        gray = value != BWC_Black ? 0 : 255;
        fromGrayToRGB(gray, color);
        packed = static_cast<uint32_t>(color.Red()) | static_cast<uint32_t>(color.Green()) << 8 |
                 static_cast<uint32_t>(color.Blue()) << 16;
    }
    TBWColor GetBWValue() const { return bw; }
    bool IsWhite() const { return bw != BWC_Black; }
    CGrayColor GetGray() const { return gray; }
    const CRGBColor& GetRGB() const { return color; }
    uint32_t GetPackedColor() const { return packed; }
    uint8_t Red() const { return color.Red(); }
    uint8_t Green() const { return color.Green(); }
    uint8_t Blue() const { return color.Blue(); }
    bool operator==(const CColorValue& other) const
    {
        return color == other.color && gray == other.gray && bw == other.bw && packed == other.packed;
    }
    bool operator!=(const CColorValue& other) const { return !(*this == other); }

private:
    CRGBColor color;
    CGrayColor gray = 255;
    TBWColor bw = BWC_Black;
    uint32_t packed = 0;
};

namespace ImageServicesDetail {

// The number is a literal chosen at each call, so what is reported stays the same when code in
// this header moves.
inline void Error(int line)
{
    ::PObj::GenerateInternalError(0, "Image/inc/ImageServices", line);
}

// Runs the transformer of the class name over the image with the parameters.
inline PObj::CPtr<IImage> Apply(const IImage* image, const wchar_t* transformer, const IImageTransformerParams* params,
                                ICompoundCoordinatesConverter* converter)
{
    // Each call builds a fresh algorithm object, so no parameters carry over from one
    // transformation to the next. The transformer is found by its class name string, which the
    // compiler cannot check, and the parameters object must be of the kind that transformer
    // expects. The converter may be null when the caller does not follow coordinates.
    PObj::CPtr<IAlgorithm> algorithm = PObj::CreateObject<IAlgorithm>(L"Image.AlgorithmClass");
    algorithm->SetTransformer(transformer);
    algorithm->SetParams(params);
    return ApplyAlgorithm(image, algorithm, converter);
}

// Returns a region object even for a null source, then an empty one, so callers test IsEmpty
// instead of null. They later intersect and move the copy, which must not touch the modification's
// own region.
inline PObj::CPtr<IRegion> CopyRegion(const IRegion* region)
{
    PObj::CPtr<IRegion> copy = PObj::CreateObject<IRegion>(L"Image.Region");
    if (region)
        copy->CopyFrom(region);
    return copy;
}

// A null source gives an empty list rather than null. The class name lets the same loop serve both
// painting lists and pixel replacement lists; the order of the items is kept.
inline PObj::CPtr<IPaintRegions> CopyPaintRegions(const IPaintRegions* from, const wchar_t* className)
{
    PObj::CPtr<IPaintRegions> copy = PObj::CreateObject<IPaintRegions>(className);
    if (from)
        for (int i = 0; i < from->Count(); i++)
            copy->Add(from->GetRegion(i), from->GetColor(i));
    return copy;
}

}  // namespace ImageServicesDetail

// --- one-call transformations ---------------------------------------------------------------------

inline PObj::CPtr<IImage> InvertImage(const IImage* image, const IRegion* region,
                                      ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IRegionParams> params = PObj::CreateObject<IRegionParams>(L"Image.InversionParams");
    params->SetRegion(region);
    return ImageServicesDetail::Apply(image, L"Image.InversionTransformer", params, converter);
}

inline PObj::CPtr<IImage> ConvertToGrayImage(const IImage* image, ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IColorityConversionParams> params =
        PObj::CreateObject<IColorityConversionParams>(L"Image.ColorityConversionParams");
    params->SetOption(0);
    return ImageServicesDetail::Apply(image, L"Image.ColorityConversionToGrayTransformer", params, converter);
}

// ReadRectsModified relies on the result starting at the top-left corner of the region's bounding
// rectangle: after cutting it shifts the other regions by that corner. The fill is for what the
// result covers outside the region.
inline PObj::CPtr<IImage> CutImage(const IImage* image, const IRegion* region, const CColorValue& fill,
                                   ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<ICutParams> params = PObj::CreateObject<ICutParams>(L"Image.CutParams");
    params->SetRegion(region);
    params->SetFillColor(fill);
    return ImageServicesDetail::Apply(image, L"Image.CutTransformer", params, converter);
}

inline PObj::CPtr<IImage> RemoveIsolatedPoints(const IImage* image, const IRegion* region,
                                               ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IRegionParams> params = PObj::CreateObject<IRegionParams>(L"Image.IsolatedPointsRemovalParams");
    params->SetRegion(region);
    return ImageServicesDetail::Apply(image, L"Image.IsolatedPointsFilter", params, converter);
}

inline PObj::CPtr<IImage> PaintImage(const IImage* image, const IPaintRegions* regions,
                                     ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IPaintingParams> params = PObj::CreateObject<IPaintingParams>(L"Image.PaintingParams");
    params->SetPaintRegions(regions);
    return ImageServicesDetail::Apply(image, L"Image.PaintingTransformer", params, converter);
}

// Shared body of ReplaceBlackPixels and ReplaceWhitePixels. bwColor is a TBWColor value naming the
// pixels to be replaced, not the new colour; the new content is described by the source image and
// the coloured regions.
inline PObj::CPtr<IImage> ReplaceBWPixels(const IImage* image, int bwColor, const IImage* source,
                                          const IPaintRegions* regions, ICompoundCoordinatesConverter* converter)
{
    PObj::CPtr<IBWPixelReplacementParams> params =
        PObj::CreateObject<IBWPixelReplacementParams>(L"Image.BWPixelReplacementParams");
    params->SetReplacedColor(bwColor);
    params->SetSourceImage(source);
    params->SetRegions(regions);
    return ImageServicesDetail::Apply(image, L"Image.BWPixelReplacementTransformer", params, converter);
}

inline PObj::CPtr<IImage> ReplaceBlackPixels(const IImage* image, const IImage* source, const IPaintRegions* regions,
                                             ICompoundCoordinatesConverter* converter = nullptr)
{
    return ReplaceBWPixels(image, BWC_Black, source, regions, converter);
}

inline PObj::CPtr<IImage> ReplaceWhitePixels(const IImage* image, const IImage* source, const IPaintRegions* regions,
                                             ICompoundCoordinatesConverter* converter = nullptr)
{
    return ReplaceBWPixels(image, BWC_White, source, regions, converter);
}

// The size is passed on as given. An unset size (-1) in a modification's list is resolved by
// completeGarbageRegions before it gets here.
inline PObj::CPtr<IImage> RemoveGarbage(const IImage* image, const IRegion* region, int garbageSize,
                                        ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IGarbageRemovalParams> params = PObj::CreateObject<IGarbageRemovalParams>(L"Image.GarbageRemovalParams");
    params->SetRegion(region);
    params->SetGarbageSize(garbageSize);
    return ImageServicesDetail::Apply(image, L"Image.GarbageRemovalTransformer", params, converter);
}

inline PObj::CPtr<IImage> StretchImage(const IImage* image, double scale, TStretchMethod method,
                                       ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IStretchParams> params = PObj::CreateObject<IStretchParams>(L"Image.StretchParams");
    params->SetScale(scale);
    params->SetStretchMethod(method);
    return ImageServicesDetail::Apply(image, L"Image.StretchTransformer", params, converter);
}

inline PObj::CPtr<IImage> RotateImage(const IImage* image, const IRotationParams* params,
                                      ICompoundCoordinatesConverter* converter = nullptr)
{
    return ImageServicesDetail::Apply(image, L"Image.RotationalImageTransformer", params, converter);
}

// Convenience form that fills a parameters object with the angle and the fill colour and hands it
// to the overload above.
inline PObj::CPtr<IImage> RotateImage(const IImage* image, const PObj::rational& degrees, const CColorValue& fill,
                                      ICompoundCoordinatesConverter* converter = nullptr)
{
    PObj::CPtr<IRotationParams> params = PObj::CreateObject<IRotationParams>(L"Image.RotationParams");
    params->SetAngle(degrees);
    params->SetFillColor(fill);
    return RotateImage(image, params, converter);
}

// The size a stretch by the scale gives the image (the stretch transformer's own answer).
inline PObj::CSize GetStretchedImageSize(const IImage* image, double scale, TStretchMethod method = SM_Default)
{
    // Sets up the same transformer class and parameters as StretchImage but only asks for the
    // size, so no stretched image is made. Pass the scale and method that StretchImage will get,
    // as both go into the question.
    PObj::CPtr<IImageTransformationServices> services =
        PObj::CreateObject<IImageTransformationServices>(L"Image.ImageTransformationServices");
    PObj::CPtr<IImageTransformer> transformer = PObj::CreateObject<IImageTransformer>(L"Image.StretchTransformer");
    PObj::CPtr<IStretchParams> params = PObj::CreateObject<IStretchParams>(L"Image.StretchParams");
    params->SetScale(scale);
    params->SetStretchMethod(method);
    return services->GetStretchedImageSize(image, transformer, params);
}

// --- regions of a modification ----------------------------------------------------------------------

inline PObj::CPtr<IRegion> getModificationClipRegion(const IImageModification* modification)
{
    return ImageServicesDetail::CopyRegion(modification->RegionToClip());
}

inline PObj::CPtr<IRegion> getModificationInvertRegion(const IImageModification* modification)
{
    return ImageServicesDetail::CopyRegion(modification->RegionToInvert());
}

inline PObj::CPtr<IPaintRegions> getModificationPaintRegions(const IImageModification* modification)
{
    return ImageServicesDetail::CopyPaintRegions(modification->RegionsToPaint(), L"Image.PaintRegions");
}

// Sizes and flags are copied unchanged, including the size -1 that marks an item whose size is
// still to be detected.
inline PObj::CPtr<IRegionsWithGarbage> getModificationGarbageRegions(const IImageModification* modification)
{
    PObj::CPtr<IRegionsWithGarbage> copy = PObj::CreateObject<IRegionsWithGarbage>(L"Image.RegionsWithGarbage");
    if (const IRegionsWithGarbage* from = modification->RegionsWithGarbageToRemove())
        for (int i = 0; i < from->Count(); i++)
            copy->Add(from->GetRegion(i), from->GetSize(i), from->GetFlags(i));
    return copy;
}

// Black first, then white.
inline void getModificationReplacePixelRegions(const IImageModification* modification, PObj::CPtr<IPaintRegions>& black,
                                               PObj::CPtr<IPaintRegions>& white)
{
    // The names tell which pixels are replaced; the colour stored with each item is what they
    // become.
    black = ImageServicesDetail::CopyPaintRegions(modification->RegionsWithBlackPixelsToReplace(),
                                                  L"Image.ReplacePaintRegions");
    white = ImageServicesDetail::CopyPaintRegions(modification->RegionsWithWhitePixelsToReplace(),
                                                  L"Image.ReplacePaintRegions");
}

// Restricts every item's region to the region, from the last item to the first.
inline void clipRegions(IPaintRegions* list, const IRegion* region)
{
    // An item whose region becomes empty stays in the list, so the count, the indices and the
    // colours belonging to them do not change.
    for (int i = list->Count() - 1; i >= 0; i--)
        list->GetRegion(i)->Intersect(region);
}

inline void clipRegions(IRegionsWithGarbage* list, const IRegion* region)
{
    for (int i = list->Count() - 1; i >= 0; i--)
        list->GetRegion(i)->Intersect(region);
}

inline void offsetRegions(IPaintRegions* list, int dx, int dy)
{
    for (int i = list->Count() - 1; i >= 0; i--)
        list->GetRegion(i)->Move(dx, dy);
}

inline void offsetRegions(IRegionsWithGarbage* list, int dx, int dy)
{
    for (int i = list->Count() - 1; i >= 0; i--)
        list->GetRegion(i)->Move(dx, dy);
}

// The clip region is deliberately not among the arguments: the callers derive the shift from it,
// and it stays in the coordinates of the uncut image.
inline void offsetRegions(int dx, int dy, IPaintRegions* paint, IRegion* invert, IPaintRegions* black,
                          IPaintRegions* white, IRegionsWithGarbage* garbage)
{
    offsetRegions(paint, dx, dy);
    invert->Move(dx, dy);
    offsetRegions(black, dx, dy);
    offsetRegions(white, dx, dy);
    offsetRegions(garbage, dx, dy);
}

// The regions of a modification, ready for an image of the rectangle.
struct CModificationRegions {
    // getModificationRegions sets all six, each to an object of its own and none to null. They are
    // in the coordinates of the uncut image until offsetRegions moves all but the clip.
    PObj::CPtr<IRegion> clip, invert;
    PObj::CPtr<IPaintRegions> paint, black, white;
    PObj::CPtr<IRegionsWithGarbage> garbage;
};

inline void getModificationRegions(const IImageModification* modification, const PObj::CRect& imageRect,
                                   CModificationRegions& out)
{
    // The clip must be settled before anything is intersected with it. An empty clip means the
    // whole image; used as it is, it would empty every other region.
    out.clip = getModificationClipRegion(modification);
    if (out.clip->IsEmpty())
        out.clip->SetRect(imageRect);
    out.invert = getModificationInvertRegion(modification);
    out.invert->Intersect(out.clip);
    out.paint = getModificationPaintRegions(modification);
    clipRegions(out.paint, out.clip);
    getModificationReplacePixelRegions(modification, out.black, out.white);
    clipRegions(out.black, out.clip);
    clipRegions(out.white, out.clip);
    out.garbage = getModificationGarbageRegions(modification);
    clipRegions(out.garbage, out.clip);
    // This follows the clipping because these items are meant to cover the full image rectangle;
    // clipping afterwards would cut them down again.
    for (int i = out.garbage->Count() - 1; i >= 0; i--)
        if (out.garbage->GetFlags(i) & IRegionsWithGarbage::F_WholeImage)
            out.garbage->GetRegion(i)->SetRect(imageRect);
}

// On a black-and-white image replacing the pixels of one colour by the other is painting.
inline void translateReplacePointsRegionsToPaintRegions(IPaintRegions* black, IPaintRegions* white, IPaintRegions* paint)
{
    // With only two colours, turning the black pixels of a region white leaves the whole region
    // white, so it can simply be painted white. Items that would replace black by black change
    // nothing and are dropped when the list is emptied.
    for (int i = 0; i < black->Count(); i++)
        if (black->GetColor(i).GetBWValue() == BWC_White)
            paint->Add(black->GetRegion(i), black->GetColor(i));
    // Both lists end up empty, so ReadRectsModified skips its two replacement steps for
    // black-and-white images and their source image is not used.
    black->RemoveAll();
    for (int i = 0; i < white->Count(); i++)
        if (white->GetColor(i).GetBWValue() == BWC_Black)
            paint->Add(white->GetRegion(i), white->GetColor(i));
    white->RemoveAll();
}

// --- garbage sizes -----------------------------------------------------------------------------------

// The garbage size of the black (or, with white, the white) specks of a black-and-white image in the
// region.
inline int detectGarbageSize(const IImage* image, const IRegion* region, bool white)
{
    // Each failed check reports an internal error and returns 0, which completeGarbageRegions
    // takes as "no garbage removal here".
    if (!image || image->GetInternalFormat() != IIF_BlackWhite) {
        ImageServicesDetail::Error(80);
        return 0;
    }
    if (!region || region->IsEmpty()) {
        ImageServicesDetail::Error(81);
        return 0;
    }
    const PObj::CRect imageRect = image->GetRect();
    if (!region->IsRegionInRect(imageRect)) {
        ImageServicesDetail::Error(88);
        return 0;
    }
    PObj::CPtr<const IImage> current(image);
    PObj::CPtr<IImage> made;
    // Cutting is needed only when the region is not exactly the whole image. The fill is the
    // background colour, the opposite of the specks looked for, so the area outside the region
    // adds no specks of its own.
    if (!(region->IsSingleRect() && region->GetBoundingRect() == imageRect)) {
        made = CutImage(current, region, CColorValue(white ? BWC_Black : BWC_White));
        current = made.Ptr();
    }
    // Taken after the cut, so it covers the cut image and not the original one.
    PObj::CPtr<IRegion> whole = PObj::CreateObject<IRegion>(L"Image.Region");
    whole->SetRect(current->GetRect());
    // White specks are turned into black ones, so that the filter and the estimate below work on
    // black specks in both cases. The black fill of the cut becomes white background at the same
    // time.
    if (white) {
        made = InvertImage(current, whole);
        current = made.Ptr();
    }
    // Isolated points are filtered out before the estimate, so they do not influence the detected
    // size.
    made = RemoveIsolatedPoints(current, whole);
    current = made.Ptr();
    PObj::CPtr<IImageTransformationServices> services =
        PObj::CreateObject<IImageTransformationServices>(L"Image.ImageTransformationServices");
    return services->EstimateGarbageSize(current);
}

// Gives every item of the list without a size a detected one: the unset items are gathered into one
// black and one white region; a region whose detected size is not above 0 loses its garbage removal.
inline void completeGarbageRegions(const IImage* image, IRegionsWithGarbage* list)
{
    if (!image) {
        ImageServicesDetail::Error(111);
        return;
    }
    if (!list) {
        ImageServicesDetail::Error(112);
        return;
    }
    PObj::CPtr<IRegion> black = PObj::CreateObject<IRegion>(L"Image.Region");
    PObj::CPtr<IRegion> white = PObj::CreateObject<IRegion>(L"Image.Region");
    // Goes backwards because Remove shifts the items behind the removed one; those have been
    // handled already.
    for (int i = list->Count() - 1; i >= 0; i--) {
        // Only -1 counts as unset; an explicit size, even 0, stays in the list as it is.
        if (list->GetSize(i) != -1)
            continue;
        if (list->GetFlags(i) & IRegionsWithGarbage::F_WhiteGarbage)
            white->AddRegion(list->GetRegion(i));
        else
            black->AddRegion(list->GetRegion(i));
        list->Remove(i);
    }
    // All unset black items share one size. With black items of sizes 4, -1 and -1 and a detected
    // size of 7, the list becomes 4 and 7; with a detected size of 0, only the 4 remains.
    if (!black->IsEmpty()) {
        const int size = detectGarbageSize(image, black, false);
        if (size > 0)
            list->Add(black, size, 0);
    }
    if (!white->IsEmpty()) {
        const int size = detectGarbageSize(image, white, true);
        if (size > 0)
            list->Add(white, size, IRegionsWithGarbage::F_WhiteGarbage);
    }
}

// --- the whole modification --------------------------------------------------------------------------

inline PObj::CPtr<IImage> IImageServices::ReadRectsModified(const IImage* image, const IImage* source,
                                                            const IImageModification* modification, uint32_t flags,
                                                            PObj::CPtr<ICoordinatesConverter>& converter)
{
    PObj::CPtr<ICompoundCoordinatesConverter> steps =
        PObj::CreateObject<ICompoundCoordinatesConverter>(L"Image.CompoundCoordinatesConverter");
    // Set before the null check, so the caller gets a converter object even when the image is
    // null. Every step below receives the same one, in the order in which the steps are applied.
    converter = steps.Ptr();
    if (!image) {
        ImageServicesDetail::Error(294);
        return PObj::CPtr<IImage>();
    }
    PObj::CPtr<const IImage> current(image);
    PObj::CPtr<IImage> made;
    // Moves on to the next image: current is what the following step reads, made is the last image
    // produced here and stays null until a step has run. The argument is evaluated first, so a
    // step still reads the previous image.
    auto take = [&](const PObj::CPtr<IImage>& next) {
        made = next;
        current = made.Ptr();
    };
    // The inversion comes before everything else, so painting, replacement and garbage removal
    // work on the inverted picture.
    if (flags & 1) {
        PObj::CPtr<IRegion> whole = PObj::CreateObject<IRegion>(L"Image.Region");
        whole->SetRect(current->GetRect());
        take(InvertImage(current, whole, steps));
    }
    if ((flags & 8) && current->GetInternalFormat() == IIF_Color)
        take(ConvertToGrayImage(current, steps));
    // Without a modification only the two flags above have an effect.
    if (!modification) {
        if (!made)  // the result is always a new reference the caller may keep
            take(PaintImage(current, ImageServicesDetail::CopyPaintRegions(nullptr, L"Image.PaintRegions"), steps));
        return made;
    }

    CModificationRegions regions;
    getModificationRegions(modification, current->GetRect(), regions);

    CColorValue fill = modification->GetFillColor();
    // The modification's fill colour is replaced by the image's background colour if flag 4 is
    // set, or if flag 16 is set and the clip is not a single rectangle. Black-and-white images
    // keep the modification's colour in either case.
    if ((((flags & 16) && !regions.clip->IsSingleRect()) || (flags & 4)) && image->GetInternalFormat() != IIF_BlackWhite)
        fill = GetBackgroundColor(image, regions.clip);

    // Extends the clip to the left edge of the image: bounds (100, 50, 400, 300) add the strip (0,
    // 50, 100, 300), which is then painted with the fill. This comes after the background colour
    // was taken, so the strip does not influence it, and before the cut, which must include it. A
    // clip already starting at 0 gives an empty strip and no painting.
    if (flags & 4) {
        const PObj::CRect bounds = regions.clip->GetBoundingRect();
        const PObj::CRect strip(0, bounds.top, bounds.left, bounds.bottom);
        regions.clip->AddRect(strip);
        if (!strip.IsRectEmpty()) {
            PObj::CPtr<IRegion> stripRegion = PObj::CreateObject<IRegion>(L"Image.Region");
            stripRegion->SetRect(strip);
            regions.paint->Add(stripRegion, fill);
        }
    }

    // A clip equal to the image's rectangle would change nothing, so the cut is skipped.
    if (!(regions.clip->IsSingleRect() && regions.clip->GetBoundingRect() == image->GetRect()))
        take(CutImage(current, regions.clip, fill, steps));

    const PObj::CRect clipBounds = regions.clip->GetBoundingRect();
    // From here on the regions are relative to the cut image: with the clip's corner at (100, 50),
    // a region starting at (120, 60) now starts at (20, 10). The steps below depend on this, as
    // does the bounds check in detectGarbageSize.
    offsetRegions(-clipBounds.left, -clipBounds.top, regions.paint, regions.invert, regions.black, regions.white,
                  regions.garbage);

    // Decided once, after the grey conversion and the cut, and used again for garbage removal
    // below; garbage regions have no effect on images of other formats.
    const bool blackWhite = current->GetInternalFormat() == IIF_BlackWhite;
    if (blackWhite) {
        // Missing sizes are estimated before the isolated points are removed and before painting,
        // so painted areas do not affect them.
        completeGarbageRegions(current, regions.garbage);
        if (flags & 2) {
            PObj::CPtr<IRegion> whole = PObj::CreateObject<IRegion>(L"Image.Region");
            whole->SetRect(current->GetRect());
            take(RemoveIsolatedPoints(current, whole, steps));
        }
        translateReplacePointsRegionsToPaintRegions(regions.black, regions.white, regions.paint);
    }

    // Runs even when there is nothing to paint. That way made holds a new image at the end, though
    // all the other steps may be skipped.
    take(PaintImage(current, regions.paint, steps));
    // Follows the painting, so painted colours inside an inverted region are inverted too.
    if (!regions.invert->IsEmpty())
        take(InvertImage(current, regions.invert, steps));
    // Works on the picture after painting and inversion: the black pixels replaced are those that
    // are black by now.
    if (regions.black->Count())
        take(ReplaceBlackPixels(current, source, regions.black, steps));
    if (regions.white->Count())
        take(ReplaceWhitePixels(current, source, regions.white, steps));

    if (blackWhite) {
        // The items are applied one after another, each to the result of the one before.
        for (int i = 0; i < regions.garbage->Count(); i++) {
            PObj::CPtr<IRegion> whole = PObj::CreateObject<IRegion>(L"Image.Region");
            whole->SetRect(current->GetRect());
            const bool whiteGarbage = (regions.garbage->GetFlags(i) & IRegionsWithGarbage::F_WhiteGarbage) != 0;
            // RemoveGarbage is not told the colour of the specks, so for white ones the whole
            // image is inverted, cleaned as for black ones and inverted back.
            if (whiteGarbage)
                take(InvertImage(current, whole, steps));
            take(RemoveGarbage(current, regions.garbage->GetRegion(i), regions.garbage->GetSize(i), steps));
            if (whiteGarbage)
                take(InvertImage(current, whole, steps));
        }
    }

    // Scaling comes last because all regions and garbage sizes are in pixels of the unscaled
    // image. The scale is compared as an exact fraction, and a scale of 1 skips the step.
    const PObj::rational scale = modification->GetScale();
    if (scale != PObj::rational(1))
        take(StretchImage(current, scale.ToDouble(), modification->GetStretchMethod(), steps));
    return made;
}

inline PObj::CPtr<IImage> IImageServices::ReadRectsModified(const IImage* image, const IImage* source,
                                                            const IImageModification* modification, uint32_t flags)
{
    // For callers that do not need to map coordinates: the converter is still built and filled,
    // then dropped on return.
    PObj::CPtr<ICoordinatesConverter> converter;
    return ReadRectsModified(image, source, modification, flags, converter);
}

}  // namespace Image
