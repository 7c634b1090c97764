// The image library's inner helpers: pixels of images as Leptonica images, the pixel limit, masks of
// regions, colours as pixel values, and the undoable image document of a page.
#pragma once

#include <cstdint>
#include <functional>

#include "EngineInternal.h"
#include "ImageFiles.h"
#include "ImageOperations.h"
#include "Image/ImageServices.h"

struct Pix;
class NSBITMAP;

namespace EngineImpl {

// The most pixels an image the library makes may have: the image operations' limit. Larger results
// are refused before their pixels are allocated.
const int64_t MaxImagePixels = kMaxImagePixels;

// Refuses a result of the size above the pixel limit (ERR_EN_IMAGE_TOO_LARGE naming the size) or
// empty (the internal error).
void CheckResultSize(int64_t width, int64_t height);
// The pixels Leptonica made; null (its allocation failed) raises the memory exception.
Pix* Made(Pix* pix);
// Pixels with equal resolutions: an unequal pair is resampled to the higher one (an unset one takes
// the other, both unset 300 dpi). Takes the reference and answers the one to keep (a result
// past the pixel limit raises ERR_EN_IMAGE_TOO_LARGE and gives the reference back);
// shared pixels are never changed.
Pix* SquarePixels(Pix* pix, bool shared = false);
// A new image of the pixels (the reference is taken) with the metadata of the model image.
PObj::CPtr<Image::IImage> ImageOf(Pix* pix, const Image::IImage* model);
// An image sharing the pixels of the image.
PObj::CPtr<Image::IImage> SharedImageOf(const Image::IImage* image);
// The value of a pixel of the colour at the depth (1: 1 black; 8: the luminance; 32: RGB).
uint32_t PixelValueOf(const Image::CColorValue& color, int depth);
// A 1-bit mask of the region's pixels inside (0, 0, width, height).
Pix* MaskOf(const Image::IRegion* region, int width, int height);
// Sets the region's pixels inside the image to the colour.
void FillRegion(Pix* pix, const Image::IRegion* region, const Image::CColorValue& color);
// The median colour of the pixels under the mask (null: all).
Image::CColorValue MedianColor(Pix* pix, Pix* mask);

// A new platform bitmap (a Core Graphics image over cairo) of the pixels, owned by the caller.
NSBITMAP* BitmapOf(Pix* pix);
// The pixels scaled to the size, the same pixels as Leptonica's pixScaleToSize makes (the reference
// stays the caller's). Where that scaling treats a colour image's channels apart and takes its time
// (area mapping and sharpening, between 0.2 and 0.7), a large image's three channels are scaled side
// by side.
PELM_EXPORT Pix* ScaledToSize(Pix* pix, int width, int height);
// The pixels scaled down to the size as ScaledToSize scales them, but, where it reduces them by 4
// or more, from their reduced copy (CPixels::Reduced, by 2 or 4) rather than from every pixel: the
// copy's mean pixels are what area mapping would average anyway, and the factor is so chosen that
// what is left to do stays on the same side of ScaledToSize's choices (area mapping, and sharpening
// or none), so that the picture looks the same. A large page shown small is scaled from a quarter
// or a sixteenth of its pixels.
PELM_EXPORT Pix* ScaledDownToSize(const CPixels& pixels, int width, int height);

// part(0) ... part(parts - 1), side by side: part 0 on the calling thread, the others on threads of
// their own (or here, when no thread can be started); returns when all have ended.
void SideBySide(int parts, const std::function<void(int)>& part);

// A step of a transformation: point' = (point * scale rotated by quarter turns or flipped) + offset.
PObj::CPtr<Image::ICoordinatesConverter> MakeOffsetConverter(int dx, int dy);
PObj::CPtr<Image::ICoordinatesConverter> MakeScaleConverter(double sx, double sy);
// A rotation by a clockwise angle (degrees) about the source's centre into a result of the size.
PObj::CPtr<Image::ICoordinatesConverter> MakeRotationConverter(double degrees, const PObj::CSize& source,
                                                              const PObj::CSize& result);

// The image document of a page: its current image, with notifications and undo on the page's stack.
class CImageDocument : public Image::IUndoableImageDocument, public IUndoable,
                       public CNotifySourceImpl<Image::IUndoableImageDocumentNotification> {
public:
    CImageDocument(const IUndoable* page, const PObj::CPtr<const Image::IImage>& image) : page(page), image(image) {}
    PObj::CPtr<const Image::IImage> GetImage() const override { return image; }
    PObj::CSize GetPageSize(Image::TImagePageType type) const override;
    PObj::CPtr<const Image::IImage> GetColorImage() const override { return image; }
    // Without colour: the grey of a colour image (made once per image), the image itself otherwise.
    PObj::CPtr<const Image::IImage> GetPlainImage() const override;
    bool IsColorMode() const override { return image->GetInternalFormat() == Image::IIF_Color; }
    PObj::CPtr<const Image::IImage> GetFirstImage() const override { return image; }
    PObj::CPtr<const Image::IImage> GetSecondImage() const override { return image; }
    void ApplyModification(const Image::IImageModification* modification) override;
    void ReplaceImage(const Image::IImage* next) override;
    void TransformImage(Image::TTransformationType type) override;
    void ChangeResolution(int resolution) override;
    void AttachUndoStack(IUndoStack* stack) override
    {
        POBJ_INTERNAL_ERROR();  // the image document answers its page's stack: attach it to the page
    }
    IUndoStack* GetUndoStack() const override { return page ? page->GetUndoStack() : nullptr; }
    // Sets the image without notification or undo: the page's pixels are decoded while it is locked
    // and dropped after.
    void Replace(const PObj::CPtr<const Image::IImage>& next) { image = next; }
    // An edit of the image (or its undo or redo): the page stores the new image first, then the
    // document shows it.
    void Store(const PObj::CPtr<const Image::IImage>& next)
    {
        if (onStore)
            onStore(next);
        image = next;
    }

    const IUndoable* page;
    // Set by the page: keeps its image file and its size record in step with the image.
    std::function<void(const PObj::CPtr<const Image::IImage>&)> onStore;

private:
    PObj::CPtr<const Image::IImage> image;
    mutable PObj::CPtr<const Image::IImage> plainOf, plain;  // the grey of the colour image plainOf
};

}  // namespace EngineImpl
