// The image library's interfaces: images and their information, image documents, and the image
// services with their codecs. Objects are reference counted (PObj::CPtr) and made by registered
// class name ("Image.ImageServices"); the inline members here are what every caller relies on.
#pragma once

#include <cstdint>

#include "PObj/Archive.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"

namespace Image {

// How an image keeps its pixels.
enum TImageInternalFormat : int {
    IIF_BlackWhite = 0,  // one bit per pixel
    IIF_Gray = 1,        // 8-bit grey
    IIF_Color = 2,       // 24-bit colour
};

// The colour type shown to the user.
enum TImageColorType : int {
    ICT_BlackWhite = 0,
    ICT_Gray = 1,
    ICT_Color = 2,
};

// The page of an image document whose rectangle is asked for.
enum TImagePageType : int {
    IPT_Current = 0,      // the current image
    IPT_Recognition = 1,  // the image the recogniser reads
    IPT_Page = 2,         // the page as shown to the user
};

// File formats of the codecs; 0 when unknown.
enum TImageFileFormat : int {
    IFF_Unknown = 0,
    IFF_PNG = 1,
    IFF_TIFF = 2,
    IFF_JPEG = 3,
    IFF_BMP = 4,
    IFF_GIF = 5,
    IFF_JPEG2000 = 6,
    IFF_WebP = 7,
    IFF_PDF = 8,
    IFF_PNM = 9,
};

// The colour type of an internal format; another value is an internal error and gives black and
// white.
inline TImageColorType GetColorType(TImageInternalFormat format)
{
    switch (format) {
    case IIF_BlackWhite:
        return ICT_BlackWhite;
    case IIF_Gray:
        return ICT_Gray;
    case IIF_Color:
        return ICT_Color;
    }
    POBJ_INTERNAL_ERROR();  // not an internal format
    return ICT_BlackWhite;
}

// A run of one image row, from Start to End.
struct CRleStroke {
    int16_t Start;
    int16_t End;

    CRleStroke() : Start(0), End(0) {}
    CRleStroke(int start, int end) : Start(PObj::to<int16_t>(start)), End(PObj::to<int16_t>(end)) {}
};

// Size and resolution of an image.
class PELM_EXPORT IImageInfo : public virtual PObj::IObject {
public:
    // In pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // In dots per inch; the two are equal for every image the library makes.
    virtual int GetXResolution() const = 0;
    virtual int GetYResolution() const = 0;

    PObj::CSize GetSize() const { return PObj::CSize(GetWidth(), GetHeight()); }
    // (0, 0, width, height).
    PObj::CRect GetRect() const { return PObj::CRect(PObj::CPoint(0, 0), GetSize()); }
    // The horizontal resolution; unequal resolutions are an internal error.
    int GetResolution() const
    {
        const int x = GetXResolution();
        const int y = GetYResolution();
        if (x != y)
            ::PObj::GenerateInternalError(0, "Image/inc/ImageInfo", 33);  // a non-square resolution
        return x;
    }
};

// An image: its information and its pixels.
class PELM_EXPORT IImage : public IImageInfo {
public:
    virtual TImageInternalFormat GetInternalFormat() const = 0;
};

// A page image with its history: the image now current and its pages.
class PELM_EXPORT IImageDocument : public virtual PObj::IObject {
public:
    // The current image; never null.
    virtual PObj::CPtr<const IImage> GetImage() const = 0;
    // The size in pixels of the page of the type.
    virtual PObj::CSize GetPageSize(TImagePageType type) const = 0;

    PObj::CRect GetPageRect(TImagePageType type) const { return PObj::CRect(PObj::CPoint(0, 0), GetPageSize(type)); }
    // The colour type of the current image.
    TImageColorType GetImageColorType() const
    {
        PObj::CPtr<const IImage> image = GetImage();
        return GetColorType(image->GetInternalFormat());
    }
};

// Writes images into a file in its codec's format.
class PELM_EXPORT IImageWriter : public virtual PObj::IObject {
public:
    // Writes the image at the file's position; the options are the codec's (0: its defaults).
    virtual void Write(const IImage* image, uint32_t options) = 0;
};

// The reader and writer of one file format.
class PELM_EXPORT IImageCodec : public virtual PObj::IObject {
public:
    // A writer over the file, which must outlive it.
    virtual PObj::CPtr<IImageWriter> CreateWriter(PObj::CBaseFile* file) const = 0;
};

// The codecs the library has.
class PELM_EXPORT IImageCodecCollection : public virtual PObj::IObject {
public:
    // The codec of the format, or null when there is none.
    virtual PObj::CPtr<IImageCodec> GetCodec(TImageFileFormat format) const = 0;
};

class CColorValue;
class IRegion;
class IImageModification;
class ICoordinatesConverter;

// The library's services, registered as "Image.ImageServices".
class PELM_EXPORT IImageServices : public virtual PObj::IObject {
public:
    virtual PObj::CPtr<IImageCodecCollection> GetCodecCollection() const = 0;
    // The background colour of the image within the region (the median colour of its pixels there).
    // A null image or region, or a region without a pixel of the image, is an internal error and gives
    // white.
    virtual CColorValue GetBackgroundColor(const IImage* image, const IRegion* region) const = 0;

    // The image with the modification (or null) applied under the flags (inline in
    // Image/ImageServices.h): 1 invert first, 2 remove isolated points of a black-and-white image, 4
    // extend the clip region to the left edge with the background colour, 8 colour to grey first, 16
    // background colour around a clip region that is no rectangle. The source image serves the pixel
    // replacement. The second form also hands back the coordinates converter from the image to the
    // result.
    PObj::CPtr<IImage> ReadRectsModified(const IImage* image, const IImage* source,
                                         const IImageModification* modification, uint32_t flags);
    PObj::CPtr<IImage> ReadRectsModified(const IImage* image, const IImage* source,
                                         const IImageModification* modification, uint32_t flags,
                                         PObj::CPtr<ICoordinatesConverter>& converter);
};

}  // namespace Image
