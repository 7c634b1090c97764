// "Image.ImageServices": image files (kind and page count) and the PNG codec writing images into
// files of the object library.
#include <leptonica/allheaders.h>

#include "ImageFiles.h"
#include "ImageLib.h"
#include "Image/ImageInterfaces.h"
#include "PObj/Archive.h"
#include "CoreGraphics/CGImage.h"
#include "Wemu/Gdi.h"

#include <algorithm>

namespace Image {
namespace {

// Serves image files and pictures to the rest of the program: PNG writing, background colours, the
// kind of a file, and pieces of an image as platform bitmaps. PNG writing goes from the collection
// to the codec to a writer bound to one file. Drawing into a graphics context goes through the
// picture services, created by their registered name, which clip, scale and convert the pixels.
// The services hold no state between calls; only the writer keeps something, its file.
class CPngWriter : public IImageWriter {
public:
    explicit CPngWriter(PObj::CBaseFile* file) : file(file) {}
    void Write(const IImage* image, uint32_t options) override
    {
        if (!image) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        EngineImpl::CPixelsPtr pixels = EngineImpl::PixelsOf(image);
        EngineImpl::CBytes bytes = EngineImpl::EncodePng(*pixels);
        file->Write(bytes.data(), static_cast<int>(bytes.size()));
    }

private:
    // Not owned: the writer never deletes it, so the file has to outlive the writer.
    PObj::CBaseFile* file;
};

class CPngCodec : public IImageCodec {
public:
    PObj::CPtr<IImageWriter> CreateWriter(PObj::CBaseFile* file) const override
    {
        if (!file) {
            POBJ_INTERNAL_ERROR();
            return PObj::CPtr<IImageWriter>();
        }
        return PObj::CPtr<IImageWriter>(new CPngWriter(file));
    }
};

class CCodecCollection : public IImageCodecCollection {
public:
    PObj::CPtr<IImageCodec> GetCodec(TImageFileFormat format) const override
    {
        // A format other than PNG answers a null pointer without raising an error, so callers have
        // to test the codec.
        if (format == IFF_PNG)
            return PObj::CPtr<IImageCodec>(new CPngCodec);
        return PObj::CPtr<IImageCodec>();
    }
};

class CImageServices : public IImageServices, public IImageProcessingServices {
public:
    PObj::CPtr<IImageCodecCollection> GetCodecCollection() const override
    {
        return PObj::CPtr<IImageCodecCollection>(new CCodecCollection);
    }
    CColorValue GetBackgroundColor(const IImage* image, const IRegion* region) const override
    {
        if (!image || !region) {
            POBJ_INTERNAL_ERROR();
            return CColorValue(BWC_White);
        }
        Pix* pix = EngineImpl::PixelsOf(image)->Get();
        // For a region that is exactly the image a null mask stands for all pixels, which saves
        // building one.
        if (region->IsSingleRect() && region->GetBoundingRect() == image->GetRect())
            return EngineImpl::MedianColor(pix, nullptr);
        Pix* mask = EngineImpl::MaskOf(region, image->GetWidth(), image->GetHeight());
        l_int32 count = 0;
        pixCountPixels(mask, &count, nullptr);
        // A median needs at least one pixel. A region lying wholly outside the image gives an
        // empty mask and ends here.
        if (count == 0) {
            pixDestroy(&mask);
            POBJ_INTERNAL_ERROR();  // no pixel of the image in the region
            return CColorValue(BWC_White);
        }
        // The mask is a plain Leptonica pointer that nothing frees by itself, so it is destroyed
        // both on the normal way out and when MedianColor raises.
        try {
            CColorValue color = EngineImpl::MedianColor(pix, mask);
            pixDestroy(&mask);
            return color;
        } catch (...) {
            pixDestroy(&mask);
            throw;
        }
    }
    void FindBackgroundColors(const IImageDocument* document, const PObj::CArray<CBackgroundColorFinderRegion>& regions,
                              PObj::CArray<CColorValue>& colors, int reserved) override
    {
        // The answers run parallel to the regions: each turn of the loop adds one colour, so
        // colors[i] belongs to regions[i]. Without a document the list stays empty.
        colors.DeleteAll();
        if (!document) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CPtr<const IImage> image = document->GetImage();
        for (int i = 0; i < regions.Size(); i++) {
            const IRegion* region = regions[i].Region;
            // A null region takes this way whatever its option, because GetBackgroundColor has the
            // check for it and the ring below would need a real region.
            if (!region || regions[i].Option != 2) {
                colors.Add(GetBackgroundColor(image, region));
                continue;
            }
            // Option 2: the ground around the region (a ring a few pixels wide), which a dark glyph
            // filling most of its own rectangle does not colour; the region itself at the image's edge.
            PObj::CPtr<IRegion> ring = PObj::CreateObject<IRegion>(L"Image.Region");
            ring->CopyFrom(region);
            // The order matters: grow, take the region out, then clip. A region over columns 10 to
            // 19 grows to 7 to 22, and taking the region out leaves 7 to 9 and 20 to 22 beside it.
            ring->Inflate(3, 3);
            ring->SubtractRegion(region);
            ring->IntersectRect(image->GetRect());
            // The ring is empty when the region covers the whole image, since all of the growth is
            // then clipped away.
            colors.Add(GetBackgroundColor(image, ring->IsEmpty() ? region : ring.Ptr()));
        }
    }
    int OpenFile(const PObj::CUnicodeString& path, int& pageCount) override
    {
        return EngineImpl::ReadImageFileKind(path, pageCount);
    }
    NSBITMAP* ConvertToBitmap(const IImage* image, const IImageModification* modification, int mode) override
    {
        if (!image || (mode != 1 && mode != 4)) {
            POBJ_INTERNAL_ERROR();  // no image, or a mode this platform has no bitmap for
            return nullptr;
        }
        // Without a modification the image is used as it is; with one, a modified image is read
        // first.
        PObj::CPtr<IImage> shown = modification ? ReadRectsModified(image, nullptr, modification, 0)
                                                : EngineImpl::SharedImageOf(image);
        if (!shown)
            return nullptr;
        return EngineImpl::BitmapOf(EngineImpl::PixelsOf(shown)->Get());
    }
    int ConvertToBitmap(const IImage* image, const IImageModification* modification, int mode, CGContextRef context,
                        const PObj::CPoint& origin) override
    {
        // A missing modification leaves the clip null and is refused by the next test, so the
        // modification can be used below without another check.
        const IRegion* clip = modification ? modification->RegionToClip() : nullptr;
        if (!image || !context || mode != 5 || !clip || clip->IsEmpty()) {
            POBJ_INTERNAL_ERROR();  // nothing to draw, or nowhere to draw it
            return 1;
        }
        PObj::CRect part = clip->GetBoundingRect();
        part &= image->GetRect();
        // A clip beside the image is no internal error here. Returning now also keeps
        // RenderImageRegion from raising its own error for an empty part.
        if (part.IsRectEmpty())
            return 1;
        PObj::CPtr<IPictureServices> pictures = PObj::CreateObject<IPictureServices>(L"Image.PictureServices");
        const double scale = modification->GetScale().ToDouble();
        NSBITMAP* bitmap = pictures->RenderImageRegion(image, part, scale);
        if (!bitmap)
            return 1;
        // The part keeps its place under the clip's corner: (part - clip corner) at the scale.
        const PObj::CRect bounds = clip->GetBoundingRect();
        // When the clip starts left of the image the part is moved right. With a clip corner at
        // -10, a part at 0, a scale of 2 and an origin of 100, left is 100 + 10 * 2 = 120.
        const double left = origin.x + (part.left - bounds.left) * scale, top = origin.y + (part.top - bounds.top) * scale;
        // The size is taken from the bitmap, not from part times scale, so the rounding done while
        // rendering does not make the drawing stretch it.
        const double width = static_cast<double>(CGImageGetWidth(bitmap->Ptr()));
        const double height = static_cast<double>(CGImageGetHeight(bitmap->Ptr()));
        CGContextSaveGState(context);
        // CGContextDrawImage puts the first row at the larger y, so the drawing is mirrored about
        // the middle of its own rectangle. With top 50 and height 20 the shift is 120, and y 50
        // and 70 change places: the rectangle stays where it was and only its content turns over.
        CGContextTranslateCTM(context, 0, 2 * top + height);
        CGContextScaleCTM(context, 1, -1);
        CGContextDrawImage(context, CGRectMake(left, top, width, height), bitmap->Ptr());
        CGContextRestoreGState(context);
        // The bitmap was made for this call alone and is released once drawn. The answer 0 means
        // drawn, 1 means nothing was.
        DeleteObject(bitmap);
        return 0;
    }
};

PObj::CClassRegistrar<CImageServices> registrarImageServices(L"Image.ImageServices");

}  // namespace
}  // namespace Image

namespace Image {
namespace {

class CPictureServices : public IPictureServices {
public:
    NSBITMAP* RenderImageRegion(const IImage* image, const PObj::CRect& region, double scale) const override;
    void RenderPicture(const IImage* image, const IImageModification* modification,
                       IGetPictureCallback* callback) const override;
};

NSBITMAP* CPictureServices::RenderImageRegion(const IImage* image, const PObj::CRect& region, double scale) const
{
    // Written as a negation so that a scale that is not a number is refused too; `scale <= 0`
    // would let it through.
    if (!image || !(scale > 0)) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CRect part = region;
    part &= image->GetRect();
    if (part.IsRectEmpty()) {
        POBJ_INTERNAL_ERROR();  // nothing of the image to render
        return nullptr;
    }
    // Halves go away from zero: 25 pixels at 0.5 are 12.5 and become 13. The 64-bit result leaves
    // room for sizes beyond int until they have been checked.
    const auto round = [](double x) { return static_cast<int64_t>(x > 0 ? x + 0.5 : x - 0.5); };
    // A side never vanishes: 3 pixels at 0.1 round to 0 and are raised to 1.
    const int64_t width = std::max<int64_t>(1, round(part.Width() * scale));
    const int64_t height = std::max<int64_t>(1, round(part.Height() * scale));
    // Checked before the pixels are fetched or scaled, and before the sizes are narrowed to int
    // below.
    EngineImpl::CheckResultSize(width, height);
    EngineImpl::CPixelsPtr pixels = EngineImpl::PixelsOf(image);
    Pix* source = pixels->Get();
    // The whole image is not copied to be clipped.
    Pix* clipped = nullptr;
    if (part.left == 0 && part.top == 0 && part.Width() == pixGetWidth(source) && part.Height() == pixGetHeight(source)) {
        clipped = pixClone(source);
    } else {
        BOX* box = boxCreate(part.left, part.top, part.Width(), part.Height());
        clipped = EngineImpl::Made(pixClipRectangle(source, box, nullptr));
        boxDestroy(&box);
    }
    // Without scaling this is the same single reference as `clipped`, so it is destroyed once,
    // through `scaled`. With scaling `clipped` is released on its own and `scaled` is a separate
    // image.
    Pix* scaled = clipped;
    if (width != part.Width() || height != part.Height()) {
        try {
            // The whole page shown small is scaled from its reduced copy.
            scaled = clipped == source ? EngineImpl::ScaledDownToSize(*pixels, static_cast<int>(width), static_cast<int>(height))
                                       : EngineImpl::ScaledToSize(clipped, static_cast<int>(width), static_cast<int>(height));
        } catch (...) {
            pixDestroy(&clipped);
            throw;
        }
        pixDestroy(&clipped);
    }
    NSBITMAP* bitmap = nullptr;
    try {
        bitmap = EngineImpl::BitmapOf(scaled);
    } catch (...) {
        pixDestroy(&scaled);
        throw;
    }
    pixDestroy(&scaled);
    return bitmap;
}

void CPictureServices::RenderPicture(const IImage* image, const IImageModification* modification,
                                     IGetPictureCallback* callback) const
{
    if (!image || !modification || !callback) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A missing or empty clip means the whole image.
    PObj::CRect region = image->GetRect();
    const IRegion* clip = modification->RegionToClip();
    if (clip && !clip->IsEmpty())
        region = clip->GetBoundingRect();
    NSBITMAP* bitmap = RenderImageRegion(image, region, modification->GetScale().ToDouble());
    // Nothing was rendered, so the callback is not called at all.
    if (!bitmap)
        return;
    PObj::CRect part = region;
    part &= image->GetRect();
    const double scale = modification->GetScale().ToDouble();
    // The same rounding and minimum of 1 as in RenderImageRegion, so that the tile has the size of
    // the bitmap: a part of 101 x 40 at 0.5 gives 51 x 20 in both. Change the two together.
    const auto round = [](double x) { return static_cast<int>(x > 0 ? x + 0.5 : x - 0.5); };
    const PObj::CRect tile(0, 0, std::max(1, round(part.Width() * scale)), std::max(1, round(part.Height() * scale)));
    // The tile starts at 0, 0 wherever the part lies in the image. The bitmap is not deleted here
    // after it is handed over.
    callback->PictureCallbackPassBitmap(tile, bitmap);
}

PObj::CClassRegistrar<CPictureServices> registrarPictureServices(L"Image.PictureServices");

}  // namespace
}  // namespace Image
