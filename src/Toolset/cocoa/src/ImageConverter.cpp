// Images of the image library as Cocoa images.
#include "Toolset/Cocoa/ImageConverter.h"

#include "Cocoa/NSImage.h"
#include "Image/ImageInterfaces.h"
#include "PObj/MemoryFile.h"
#include "Wemu/Gdi.h"

namespace VQImageConverter {

NSImage* initWithIImage(NSImage* image, const Image::IImage* source)
{
    if (!image || !source) {
        POBJ_INTERNAL_ERROR();  // nothing to convert, or nothing to fill
        return nullptr;
    }
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    if (!services)
        return nullptr;  // reported by CreateObject
    PObj::CPtr<Image::IImageCodecCollection> codecs = services->GetCodecCollection();
    if (!codecs) {
        POBJ_INTERNAL_ERROR();  // no codec collection
        return nullptr;
    }
    PObj::CPtr<Image::IImageCodec> codec = codecs->GetCodec(Image::IFF_PNG);
    if (!codec) {
        POBJ_INTERNAL_ERROR();  // no codec of format 1
        return nullptr;
    }
    PObj::CMemoryFile file(1024);
    {
        PObj::CPtr<Image::IImageWriter> writer = codec->CreateWriter(&file);
        if (!writer) {
            POBJ_INTERNAL_ERROR();  // the codec made no writer
            return nullptr;
        }
        writer->Write(source, 0);
    }
    NSRef<NSData> data = NSData::dataWithBytes(file.GetBuffer(), static_cast<NSUInteger>(file.GetLength()));
    if (!image->initWithData(data)) {
        POBJ_INTERNAL_ERROR();  // the codec wrote nothing NSImage reads
        return nullptr;
    }
    return image;
}

NSImage* imageWithVQImage(const Image::IImage* source)
{
    NSRef<NSImage> image = NSMake<NSImage>();
    if (!initWithIImage(image, source))
        return nullptr;
    return NSAutorelease(std::move(image));
}

}  // namespace VQImageConverter

NSImage* VQImageToNSImage(const Image::IImage* image)
{
    return VQImageConverter::imageWithVQImage(image);
}

NSBITMAP* VQImageToNSImage_void(const Image::IImage* image)
{
    NSImage* converted = VQImageConverter::imageWithVQImage(image);
    return converted ? CreateBitmap(converted) : nullptr;
}
