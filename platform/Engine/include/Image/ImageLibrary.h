// The rest of the image library: undoable image documents and their notifications, regions,
// modifications, coordinate converters, transformers and algorithms.
#pragma once

#include "Image/ImageInterfaces.h"
#include "PObj/Array.h"
#include "PObj/Rational.h"
#include "Toolset/Interfaces/UndoImpl.h"

class NSBITMAP;
typedef struct CGContext* CGContextRef;

namespace Image {

// The library's colour value (Image/ImageServices.h).
class CColorValue;

enum TTransformationType : int { TT_Rotate90 = 0, TT_Rotate180 = 1, TT_Rotate270 = 2, TT_FlipHorizontal = 3,
                                 TT_FlipVertical = 4, TT_Other = 5 };
enum TStretchMethod : int { SM_Default = 0, SM_Smooth = 1 };

// Metadata entries of an image by path ("isPhoto" int, "img/sourceFileFormat" TImageFileFormat,
// "img/scannerInfo" string); an interface of the same object as its IImage. Integer entries hold
// 64-bit values.
class PELM_EXPORT IImageMetadata : public virtual PObj::IObject {
public:
    // False when the entry is missing or holds no integer.
    virtual bool GetInt64Entry(const PObj::CUnicodeString& path, int64_t& value) const = 0;
    virtual bool GetStringEntry(const PObj::CUnicodeString& path, PObj::CUnicodeString& value) const = 0;
    // The entry's integer as an int: false when there is none; otherwise the low 32 bits are stored
    // and the answer says whether the value fits in 32 bits.
    bool GetIntEntry(const PObj::CUnicodeString& path, int& value) const
    {
        int64_t wide = 0;
        if (!GetInt64Entry(path, wide))
            return false;
        value = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
        return static_cast<int64_t>(value) == wide;
    }
    bool IsPhoto() const
    {
        int value = 0;
        return GetIntEntry(L"isPhoto", value) && value != 0;
    }
    TImageFileFormat GetSourceFileFormat() const
    {
        int value = IFF_Unknown;
        if (!GetIntEntry(L"img/sourceFileFormat", value))
            return IFF_Unknown;
        return static_cast<TImageFileFormat>(value);
    }
    ~IImageMetadata() override {}
};

// A set of pixels in image coordinates ("Image.Region"), kept as rows from top to bottom: each row
// a band of equal height made of rectangles from left to right; neighbouring rows never have the same
// rectangles' x-ranges. Rectangles of negative size are taken normalised; empty ones add nothing.
class PELM_EXPORT IRegion : public virtual PObj::IObject {
public:
    virtual void SetRects(const PObj::CArray<PObj::CRect>& rects) = 0;
    virtual void SetRect(const PObj::CRect& rect) = 0;
    // A null region is an internal error and changes nothing.
    virtual void CopyFrom(const IRegion* other) = 0;
    virtual void AddRect(const PObj::CRect& rect) = 0;
    virtual void AddRegion(const IRegion* other) = 0;
    virtual void Intersect(const IRegion* other) = 0;
    virtual void IntersectRect(const PObj::CRect& rect) = 0;
    virtual void SubtractRect(const PObj::CRect& rect) = 0;
    virtual void SubtractRegion(const IRegion* other) = 0;
    virtual void Move(int dx, int dy) = 0;
    // Grows every side by (dx, dy); negative values shrink the region by as much.
    virtual void Inflate(int dx, int dy) = 0;
    // Swaps x and y of every pixel.
    virtual void Transpose() = 0;
    virtual void Clear() = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool IsSingleRect() const = 0;
    // True when the rows form one connected stack: each row one rectangle whose top is the previous
    // row's bottom and whose x-range overlaps or touches the previous row's.
    virtual bool IsVerticalStack() const = 0;
    virtual PObj::CRect GetBoundingRect() const = 0;
    virtual int64_t GetArea() const = 0;
    // Every pixel of the rectangle lies in the region (an empty rectangle always does).
    virtual bool ContainsRect(const PObj::CRect& rect) const = 0;
    virtual bool ContainsPoint(const PObj::CPoint& point) const = 0;
    virtual bool IntersectsRect(const PObj::CRect& rect) const = 0;
    // Every pixel of the region lies in the rectangle.
    virtual bool IsRegionInRect(const PObj::CRect& rect) const = 0;
    virtual bool IsEqual(const IRegion* other) const = 0;
    // The rectangles row by row, top to bottom, each row left to right.
    virtual void GetRects(PObj::CArray<PObj::CRect>& rects) const = 0;
    // The same rectangles read as rows (top to bottom).
    void GetRows(PObj::CArray<PObj::CRect>& rows) const { GetRects(rows); }
    virtual int GetRowsCount() const = 0;
    ~IRegion() override {}
};

// An ordered list of regions with a colour ("Image.PaintRegions", "Image.ReplacePaintRegions").
class PELM_EXPORT IPaintRegions : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    // The item's own region (not a copy); an index out of range is an internal error and gives null.
    virtual IRegion* GetRegion(int index) const = 0;
    virtual CColorValue GetColor(int index) const = 0;
    // Keeps a copy of the region.
    virtual void Add(const IRegion* region, const CColorValue& color) = 0;
    virtual void RemoveAll() = 0;
    ~IPaintRegions() override {}
};

// "Image.RegionsWithGarbage": regions with a garbage size (-1 unset) and flags.
class PELM_EXPORT IRegionsWithGarbage : public virtual PObj::IObject {
public:
    enum { F_WhiteGarbage = 1, F_WholeImage = 2 };
    virtual int Count() const = 0;
    virtual IRegion* GetRegion(int index) const = 0;
    virtual int GetSize(int index) const = 0;
    virtual uint32_t GetFlags(int index) const = 0;
    // Keeps a copy of the region.
    virtual void Add(const IRegion* region, int size, uint32_t flags) = 0;
    virtual void Remove(int index) = 0;
    virtual void RemoveAll() = 0;
    ~IRegionsWithGarbage() override {}
};

// "Image.ImageModification": a change of an image, applied by IImageServices::ReadRectsModified.
class PELM_EXPORT IImageModification : public virtual PObj::IObject {
public:
    // The region to keep; empty means the whole image.
    virtual IRegion* RegionToClip() const = 0;
    // The colour outside the clip region.
    virtual CColorValue GetFillColor() const = 0;
    virtual void SetFillColor(const CColorValue& color) = 0;
    virtual IRegion* RegionToInvert() const = 0;
    virtual IPaintRegions* RegionsToPaint() const = 0;
    virtual IPaintRegions* RegionsWithBlackPixelsToReplace() const = 0;
    virtual IPaintRegions* RegionsWithWhitePixelsToReplace() const = 0;
    virtual IRegionsWithGarbage* RegionsWithGarbageToRemove() const = 0;
    // 1 means no scaling.
    virtual PObj::rational GetScale() const = 0;
    virtual void SetScale(const PObj::rational& scale) = 0;
    virtual TStretchMethod GetStretchMethod() const = 0;
    virtual void SetStretchMethod(TStretchMethod method) = 0;
    ~IImageModification() override {}
};

// Relates the coordinates of an image and of the image a transformation made of it.
class PELM_EXPORT ICoordinatesConverter : public virtual PObj::IObject {
public:
    // From the source image to the result, and back.
    virtual PObj::CPoint ConvertPoint(const PObj::CPoint& point) const = 0;
    virtual PObj::CPoint ConvertPointBack(const PObj::CPoint& point) const = 0;
    ~ICoordinatesConverter() override {}
};

// "Image.CompoundCoordinatesConverter": the steps of several transformations in their order.
class PELM_EXPORT ICompoundCoordinatesConverter : public ICoordinatesConverter {
public:
    virtual void Add(ICoordinatesConverter* converter) = 0;
    virtual int Count() const = 0;
    ~ICompoundCoordinatesConverter() override {}
};

// Parameters of one transformer ("Image.<X>Params"); each kind has its interface below.
class PELM_EXPORT IImageTransformerParams : public virtual PObj::IObject {
public:
    ~IImageTransformerParams() override {}
};

// "Image.InversionParams", "Image.IsolatedPointsRemovalParams": the region to work in.
class PELM_EXPORT IRegionParams : public IImageTransformerParams {
public:
    virtual void SetRegion(const IRegion* region) = 0;  // keeps a copy
    virtual const IRegion* GetRegion() const = 0;       // null until set
    ~IRegionParams() override {}
};

// "Image.ColorityConversionParams": the conversion's option (0).
class PELM_EXPORT IColorityConversionParams : public IImageTransformerParams {
public:
    virtual void SetOption(int option) = 0;
    virtual int GetOption() const = 0;
    ~IColorityConversionParams() override {}
};

// "Image.CutParams": the region to keep and the colour around it.
class PELM_EXPORT ICutParams : public virtual IRegionParams {
public:
    virtual void SetFillColor(const CColorValue& color) = 0;
    virtual CColorValue GetFillColor() const = 0;
    ~ICutParams() override {}
};

// "Image.PaintingParams": the regions to paint, in order.
class PELM_EXPORT IPaintingParams : public IImageTransformerParams {
public:
    virtual void SetPaintRegions(const IPaintRegions* regions) = 0;  // keeps a reference
    virtual const IPaintRegions* GetPaintRegions() const = 0;
    ~IPaintingParams() override {}
};

// "Image.BWPixelReplacementParams": which pixels of the source image (0 black, 1 white) are
// replaced in the image, within which regions and by which colours.
class PELM_EXPORT IBWPixelReplacementParams : public IImageTransformerParams {
public:
    virtual void SetReplacedColor(int bwColor) = 0;
    virtual int GetReplacedColor() const = 0;
    virtual void SetSourceImage(const IImage* source) = 0;  // null: the image itself
    virtual const IImage* GetSourceImage() const = 0;
    virtual void SetRegions(const IPaintRegions* regions) = 0;
    virtual const IPaintRegions* GetRegions() const = 0;
    ~IBWPixelReplacementParams() override {}
};

// "Image.GarbageRemovalParams": black specks whose width and height are at most the size, lying in
// the region, are removed.
class PELM_EXPORT IGarbageRemovalParams : public virtual IRegionParams {
public:
    virtual void SetGarbageSize(int size) = 0;
    virtual int GetGarbageSize() const = 0;
    ~IGarbageRemovalParams() override {}
};

// "Image.StretchParams".
class PELM_EXPORT IStretchParams : public IImageTransformerParams {
public:
    virtual void SetScale(double scale) = 0;
    virtual double GetScale() const = 0;
    virtual void SetStretchMethod(TStretchMethod method) = 0;
    virtual TStretchMethod GetStretchMethod() const = 0;
    ~IStretchParams() override {}
};

// "Image.RotationParams": degrees clockwise and the colour of the uncovered corners.
class PELM_EXPORT IRotationParams : public IImageTransformerParams {
public:
    virtual void SetAngle(const PObj::rational& degrees) = 0;
    virtual PObj::rational GetAngle() const = 0;
    virtual void SetFillColor(const CColorValue& color) = 0;
    virtual CColorValue GetFillColor() const = 0;
    ~IRotationParams() override {}
};

// "Image.BrightnessContrastCorrectionParams": each -100 ... 100, 0 changes nothing.
class PELM_EXPORT IBrightnessContrastCorrectionParams : public IImageTransformerParams {
public:
    virtual void SetBrightness(int brightness) = 0;
    virtual int GetBrightness() const = 0;
    virtual void SetContrast(int contrast) = 0;
    virtual int GetContrast() const = 0;
    ~IBrightnessContrastCorrectionParams() override {}
};

// "Image.LevelsAdjustmentParams": input black and white points, the midtone position (0 < m < 1,
// 0.5 leaves the midtones) and output black and white points; defaults 0, 255, 0.5, 0, 255.
class PELM_EXPORT ILevelsAdjustmentParams : public IImageTransformerParams {
public:
    virtual void SetLevels(int inputBlack, int inputWhite, double midtone, int outputBlack, int outputWhite) = 0;
    virtual void GetLevels(int& inputBlack, int& inputWhite, double& midtone, int& outputBlack,
                           int& outputWhite) const = 0;
    ~ILevelsAdjustmentParams() override {}
};

// A transformer: a new image made of the image under the parameters; the input stays unchanged.
// With a converter the transformer adds its step to it.
class PELM_EXPORT IImageTransformer : public virtual PObj::IObject {
public:
    virtual PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params,
                                         ICompoundCoordinatesConverter* converter) const = 0;
    // The size of the image Transform would make.
    virtual PObj::CSize GetResultSize(const IImage* image, const IImageTransformerParams* params) const = 0;
    ~IImageTransformer() override {}
};

// "Image.AlgorithmClass": a transformer's registered name and its parameters.
class PELM_EXPORT IAlgorithm : public virtual PObj::IObject {
public:
    virtual void SetTransformer(const PObj::CUnicodeString& className) = 0;
    virtual PObj::CUnicodeString GetTransformer() const = 0;
    virtual void SetParams(const IImageTransformerParams* params) = 0;  // keeps a reference
    virtual const IImageTransformerParams* GetParams() const = 0;
    ~IAlgorithm() override {}
};

class IUndoableImageDocument;

// Sinks of an image document; Before/After pairs around every change, in this slot order.
class PELM_EXPORT IUndoableImageDocumentNotification {
public:
    virtual void NotifyBeforeImageDocumentReplaced(IUndoableImageDocument* document) = 0;
    virtual void NotifyAfterImageDocumentReplaced(IUndoableImageDocument* document) = 0;
    virtual void NotifyBeforeImageDocumentModified(IUndoableImageDocument* document,
                                                   const IImageModification* modification) = 0;
    virtual void NotifyAfterImageDocumentModified(IUndoableImageDocument* document,
                                                  const IImageModification* modification) = 0;
    virtual void NotifyBeforeImageDocumentTransformed(IUndoableImageDocument* document, TTransformationType type) = 0;
    virtual void NotifyAfterImageDocumentTransformed(IUndoableImageDocument* document, TTransformationType type) = 0;
    virtual void NotifyBeforeImageDocumentResolutionChanged(IUndoableImageDocument* document, int resolution) = 0;
    virtual void NotifyAfterImageDocumentResolutionChanged(IUndoableImageDocument* document, int resolution) = 0;

protected:
    ~IUndoableImageDocumentNotification() {}
};

// A page's image document; also IUndoable (the page's stack) and a notification source.
class PELM_EXPORT IUndoableImageDocument : public IImageDocument {
public:
    virtual PObj::CPtr<const IImage> GetColorImage() const = 0;
    virtual PObj::CPtr<const IImage> GetPlainImage() const = 0;
    virtual bool IsColorMode() const = 0;
    // The recognition and the preview image.
    virtual PObj::CPtr<const IImage> GetFirstImage() const = 0;
    virtual PObj::CPtr<const IImage> GetSecondImage() const = 0;
    // Each change sends its Before and After notifications and is recorded on the page's undo
    // stack, when it has one; undo and redo send the same pair again.
    // The current image becomes the modification applied to it (IImageServices::ReadRectsModified).
    virtual void ApplyModification(const IImageModification* modification) = 0;
    // The current image becomes the given one.
    virtual void ReplaceImage(const IImage* image) = 0;
    // The current image is rotated or flipped (TT_Other is an internal error).
    virtual void TransformImage(TTransformationType type) = 0;
    // The current image takes the resolution; its pixels stay.
    virtual void ChangeResolution(int resolution) = 0;
    ~IUndoableImageDocument() override {}
};

// A region to search for a background colour; option 2.
struct CBackgroundColorFinderRegion {
    PObj::CPtr<IRegion> Region;
    int Option = 2;
};

// "Image.ImageTransformationServices".
class PELM_EXPORT IImageTransformationServices : public virtual PObj::IObject {
public:
    // The size of the image the transformer would make under the parameters (the stretch
    // transformer with stretch parameters gives the stretched size).
    virtual PObj::CSize GetStretchedImageSize(const IImage* image, const IImageTransformer* transformer,
                                              const IImageTransformerParams* params) const = 0;
    // The largest size of a black speck that is garbage on the black-and-white image, estimated from
    // the sizes of its connected components; 0 when nothing is garbage.
    virtual int EstimateGarbageSize(const IImage* image) const = 0;
    ~IImageTransformationServices() override {}
};

// The processing members of "Image.ImageServices" (the same object as its IImageServices).
class PELM_EXPORT IImageProcessingServices : public virtual PObj::IObject {
public:
    // The background colours of the regions of the document's current image, one per region.
    virtual void FindBackgroundColors(const IImageDocument* document,
                                      const PObj::CArray<CBackgroundColorFinderRegion>& regions,
                                      PObj::CArray<CColorValue>& colors, int reserved) = 0;
    // The file's format (3 multi-page) and its page count.
    virtual int OpenFile(const PObj::CUnicodeString& path, int& pageCount) = 0;
    // The image with the modification applied (null: none) as a new platform bitmap that the caller
    // frees with DeleteObject; modes 1 (a bitmap) and 4 (a platform bitmap).
    virtual NSBITMAP* ConvertToBitmap(const IImage* image, const IImageModification* modification, int mode) = 0;
    // Mode 5: draws the modification's clip region of the image (its bounding rectangle; an empty
    // region is refused) at the modification's scale into the drawing context (a print context), its
    // top-left corner at the origin of the context's user space (y down); 0 when drawn.
    virtual int ConvertToBitmap(const IImage* image, const IImageModification* modification, int mode,
                                CGContextRef context, const PObj::CPoint& origin) = 0;
    ~IImageProcessingServices() override {}
};

// Receives the rendered pieces of a requested picture.
class PELM_EXPORT IGetPictureCallback {
public:
    // A piece of the picture: its rectangle in pixels of the picture, relative to the requested
    // region's top-left, and its pixels as a new platform bitmap that the receiver frees with
    // DeleteObject.
    virtual void PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap) = 0;

protected:
    ~IGetPictureCallback() {}
};

// "Image.PictureServices": pictures of images at a scale for the views.
class PELM_EXPORT IPictureServices : public virtual PObj::IObject {
public:
    // The region of the image (image pixels; clipped to the image) at the scale, as a new platform
    // bitmap of (Round(width x scale), Round(height x scale)) pixels that the caller frees with
    // DeleteObject; only the region's pixels are read and made. An empty region, a null image or a
    // scale that is not positive is an internal error and gives null; a result above the library's
    // pixel limit is refused with ERR_EN_IMAGE_TOO_LARGE.
    virtual NSBITMAP* RenderImageRegion(const IImage* image, const PObj::CRect& region, double scale) const = 0;
    // Renders the modification's clip region (its bounding rectangle; the whole image when it is
    // empty) at the modification's scale and hands it to the callback as one piece at (0, 0).
    virtual void RenderPicture(const IImage* image, const IImageModification* modification,
                               IGetPictureCallback* callback) const = 0;
    ~IPictureServices() override {}
};

// Runs the algorithm's transformer over the image with its parameters; the converter (or null)
// receives the step. A null image or algorithm, or an algorithm without transformer or parameters, is
// an internal error and gives null. Inline, so that modules reaching the library only by class
// names can run algorithms too.
inline PObj::CPtr<IImage> ApplyAlgorithm(const IImage* image, const IAlgorithm* algorithm,
                                         ICompoundCoordinatesConverter* converter)
{
    if (!image || !algorithm || algorithm->GetTransformer().IsEmpty() || !algorithm->GetParams()) {
        POBJ_INTERNAL_ERROR();  // nothing to run, or nothing to run it on
        return PObj::CPtr<IImage>();
    }
    PObj::CPtr<IImageTransformer> transformer = PObj::CreateObject<IImageTransformer>(algorithm->GetTransformer());
    if (!transformer)
        return PObj::CPtr<IImage>();  // reported by CreateObject
    return transformer->Transform(image, algorithm->GetParams(), converter);
}

}  // namespace Image
