// "Image.ImageServices": image files (kind and page count) and the PNG codec writing images into
// files of the object library.
#include "ImageFiles.h"
#include "Image/ImageInterfaces.h"
#include "PObj/Archive.h"

namespace Image {
namespace {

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
    PObj::CPtr<IImage> ReadRectsModified(const IImage* image, const IImage* source, const IImageModification* modification,
                                         uint32_t flags, PObj::CPtr<ICoordinatesConverter>* converter) override
    {
        ENGINE_NOT_YET();
        return {};
    }
    void FindBackgroundColors(const IImageDocument* document, const PObj::CArray<CBackgroundColorFinderRegion>& regions,
                              PObj::CArray<CColorValue>& colors, int reserved) override
    {
        ENGINE_NOT_YET();
    }
    int OpenFile(const PObj::CUnicodeString& path, int& pageCount) override
    {
        return EngineImpl::ReadImageFileKind(path, pageCount);
    }
    NSBITMAP* ConvertToBitmap(const IImage* image, const IImageModification* modification, int mode) override
    {
        ENGINE_NOT_YET();
        return {};
    }
};

PObj::CClassRegistrar<CImageServices> registrarImageServices(L"Image.ImageServices");

}  // namespace
}  // namespace Image
