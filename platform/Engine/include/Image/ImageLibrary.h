// The rest of the image library: undoable image documents and their notifications, regions,
// modifications, coordinate converters, transformers and algorithms.
#pragma once

#include "Image/ImageInterfaces.h"
#include "PObj/Array.h"
#include "PObj/Rational.h"
#include "Toolset/Interfaces/UndoImpl.h"

struct NSBITMAP;

namespace Image {

// A colour; luminance (9798 R + 19235 G + 3735 B + 16384) >> 15.
struct CColorValue {
    uint8_t R = 255, G = 255, B = 255;
    CColorValue() = default;
    CColorValue(uint8_t r, uint8_t g, uint8_t b) : R(r), G(g), B(b) {}
    int Luminance() const { return (9798 * R + 19235 * G + 3735 * B + 16384) >> 15; }
    int Gray() const { return 255 - Luminance(); }
    bool IsWhite() const { return Gray() < 127; }
};

enum TTransformationType : int { TT_Rotate90 = 0, TT_Rotate180 = 1, TT_Rotate270 = 2, TT_FlipHorizontal = 3,
                                 TT_FlipVertical = 4, TT_Other = 5 };
enum TStretchMethod : int { SM_Default = 0, SM_Smooth = 1 };

// Metadata entries of an image by path ("isPhoto" int, "img/sourceFileFormat" TImageFileFormat,
// "img/scannerInfo" string); an interface of the same object as its IImage.
class PELM_EXPORT IImageMetadata : public virtual PObj::IObject {
public:
    // False when the entry is missing.
    virtual bool GetIntEntry(const PObj::CUnicodeString& path, int& value) const = 0;
    virtual bool GetStringEntry(const PObj::CUnicodeString& path, PObj::CUnicodeString& value) const = 0;
    bool IsPhoto() const
    {
        int value = 0;
        return GetIntEntry(L"isPhoto", value) && value != 0;
    }
    TImageFileFormat GetSourceFileFormat() const
    {
        int value = IFF_Unknown;
        GetIntEntry(L"img/sourceFileFormat", value);
        return static_cast<TImageFileFormat>(value);
    }
    ~IImageMetadata() override {}
};

// A set of pixels as rectangles, kept in rows top to bottom ("Image.Region").
class PELM_EXPORT IRegion : public virtual PObj::IObject {
public:
    virtual void SetRects(const PObj::CArray<PObj::CRect>& rects) = 0;
    virtual void SetRect(const PObj::CRect& rect) = 0;
    virtual void CopyFrom(const IRegion* other) = 0;
    virtual void AddRect(const PObj::CRect& rect) = 0;
    virtual void AddRegion(const IRegion* other) = 0;
    virtual void Intersect(const IRegion* other) = 0;
    virtual void SubtractRect(const PObj::CRect& rect) = 0;
    virtual void Move(int dx, int dy) = 0;
    virtual void Inflate(int dx, int dy) = 0;
    virtual void Transpose() = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool IsSingleRect() const = 0;
    virtual bool IsVerticalStack() const = 0;
    virtual PObj::CRect GetBoundingRect() const = 0;
    virtual int64_t GetArea() const = 0;
    virtual bool ContainsRect(const PObj::CRect& rect) const = 0;
    virtual bool ContainsPoint(const PObj::CPoint& point) const = 0;
    virtual bool IntersectsRect(const PObj::CRect& rect) const = 0;
    virtual bool IsRegionInRect(const PObj::CRect& rect) const = 0;
    virtual void GetRects(PObj::CArray<PObj::CRect>& rects) const = 0;
    virtual int GetRowsCount() const = 0;
    ~IRegion() override {}
};

// An ordered list of regions with a colour ("Image.PaintRegions", "Image.ReplacePaintRegions").
class PELM_EXPORT IPaintRegions : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    virtual PObj::CPtr<IRegion> GetRegion(int index) const = 0;
    virtual CColorValue GetColor(int index) const = 0;
    virtual void Add(const IRegion* region, const CColorValue& color) = 0;
    ~IPaintRegions() override {}
};

// "Image.RegionsWithGarbage": regions with a size (-1 unset) and flags (1 white, 2 whole image).
class PELM_EXPORT IRegionsWithGarbage : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    virtual PObj::CPtr<IRegion> GetRegion(int index) const = 0;
    virtual int GetSize(int index) const = 0;
    virtual uint32_t GetFlags(int index) const = 0;
    virtual void Add(const IRegion* region, int size, uint32_t flags) = 0;
    ~IRegionsWithGarbage() override {}
};

// "Image.ImageModification".
class PELM_EXPORT IImageModification : public virtual PObj::IObject {
public:
    virtual IRegion* RegionToClip() const = 0;
    virtual CColorValue GetFillColor() const = 0;
    virtual void SetFillColor(const CColorValue& color) = 0;
    virtual IRegion* RegionToInvert() const = 0;
    virtual IPaintRegions* RegionsToPaint() const = 0;
    virtual IPaintRegions* RegionsWithBlackPixelsToReplace() const = 0;
    virtual IPaintRegions* RegionsWithWhitePixelsToReplace() const = 0;
    virtual IRegionsWithGarbage* RegionsWithGarbageToRemove() const = 0;
    virtual PObj::rational GetScale() const = 0;
    virtual void SetScale(const PObj::rational& scale) = 0;
    virtual TStretchMethod GetStretchMethod() const = 0;
    virtual void SetStretchMethod(TStretchMethod method) = 0;
    ~IImageModification() override {}
};

class PELM_EXPORT ICoordinatesConverter : public virtual PObj::IObject {
public:
    virtual PObj::CPoint ConvertPoint(const PObj::CPoint& point) const = 0;
    virtual PObj::CPoint ConvertPointBack(const PObj::CPoint& point) const = 0;
    ~ICoordinatesConverter() override {}
};

// "Image.CompoundCoordinatesConverter".
class PELM_EXPORT ICompoundCoordinatesConverter : public ICoordinatesConverter {
public:
    virtual void Add(ICoordinatesConverter* converter) = 0;
    ~ICompoundCoordinatesConverter() override {}
};

// Parameters of one transformer ("Image.<X>Params").
class PELM_EXPORT IImageTransformerParams : public virtual PObj::IObject {
public:
    virtual int GetValue(int index) const = 0;
    virtual void SetValue(int index, int value) = 0;
    ~IImageTransformerParams() override {}
};

// A transformer: a new image; the input stays unchanged.
class PELM_EXPORT IImageTransformer : public virtual PObj::IObject {
public:
    virtual PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params,
                                         PObj::CPtr<ICoordinatesConverter>* converter) = 0;
    ~IImageTransformer() override {}
};

// "Image.AlgorithmClass": a sequence of transformers.
class PELM_EXPORT IAlgorithm : public virtual PObj::IObject {
public:
    virtual void Add(IImageTransformer* transformer, const IImageTransformerParams* params) = 0;
    virtual int Count() const = 0;
    ~IAlgorithm() override {}
};

class IUndoableImageDocument;

// Sinks of an image document; Before/After pairs around every change.
class PELM_EXPORT IUndoableImageDocumentNotification {
public:
    virtual void NotifyBeforeImageReplaced(IUndoableImageDocument* document) = 0;
    virtual void NotifyAfterImageReplaced(IUndoableImageDocument* document) = 0;
    virtual void NotifyBeforeImageModified(IUndoableImageDocument* document, const IImageModification* modification) = 0;
    virtual void NotifyAfterImageModified(IUndoableImageDocument* document, const IImageModification* modification) = 0;
    virtual void NotifyBeforeImageTransformed(IUndoableImageDocument* document, TTransformationType type) = 0;
    virtual void NotifyAfterImageTransformed(IUndoableImageDocument* document, TTransformationType type) = 0;
    virtual void NotifyBeforeResolutionChanged(IUndoableImageDocument* document, int resolution) = 0;
    virtual void NotifyAfterResolutionChanged(IUndoableImageDocument* document, int resolution) = 0;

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
    virtual void ApplyModification(const IImageModification* modification) = 0;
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
    virtual PObj::CSize GetStretchedImageSize(const IImage* image, const PObj::rational& scale) const = 0;
    virtual int EstimateGarbageSize(const IImage* image) const = 0;
    ~IImageTransformationServices() override {}
};

// The processing members of "Image.ImageServices" (the same object as its IImageServices).
class PELM_EXPORT IImageProcessingServices : public virtual PObj::IObject {
public:
    // Flags: 1 invert first, 2 remove isolated points, 4 extend the clip left with background
    // fill, 8 colour to grey first, 16 background fill for a clip that is no rectangle.
    virtual PObj::CPtr<IImage> ReadRectsModified(const IImage* image, const IImage* source,
                                                 const IImageModification* modification, uint32_t flags,
                                                 PObj::CPtr<ICoordinatesConverter>* converter) = 0;
    virtual void FindBackgroundColors(const IImageDocument* document,
                                      const PObj::CArray<CBackgroundColorFinderRegion>& regions,
                                      PObj::CArray<CColorValue>& colors, int reserved) = 0;
    // The file's format (3 multi-page) and its page count.
    virtual int OpenFile(const PObj::CUnicodeString& path, int& pageCount) = 0;
    virtual NSBITMAP* ConvertToBitmap(const IImage* image, const IImageModification* modification, int mode) = 0;
    ~IImageProcessingServices() override {}
};

// Runs an algorithm over an image.
PELM_EXPORT PObj::CPtr<IImage> ApplyAlgorithm(const IImage* image, const IAlgorithm* algorithm,
                                               ICoordinatesConverter* converter);

}  // namespace Image
