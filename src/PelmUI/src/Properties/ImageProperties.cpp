// The texts of the page properties pane.
#include "PelmUI/ImageProperties.h"

#include <string>

#include "Image/ImageLibrary.h"
#include "PObj/Core.h"
#include "../RegisteredMessage.h"

namespace {

const PObj::CMessage MSG_PU_IMAGE_WIDTH_X_HEIGHT = PelmUIMessages::Registered(L"MSG_PU_IMAGE_WIDTH_X_HEIGHT", L"%0 x %1 pixels");
const PObj::CMessage MSG_PU_IMAGE_BLACK_AND_WHITE = PelmUIMessages::Registered(L"MSG_PU_IMAGE_BLACK_AND_WHITE", L"Black and White");
const PObj::CMessage MSG_PU_IMAGE_GRAY = PelmUIMessages::Registered(L"MSG_PU_IMAGE_GRAY", L"Grayscale");
const PObj::CMessage MSG_PU_IMAGE_COLOR = PelmUIMessages::Registered(L"MSG_PU_IMAGE_COLOR", L"Color");
const PObj::CMessage MSG_PU_IMAGE_NONE = PelmUIMessages::Registered(L"MSG_PU_IMAGE_NONE", L"(none)");
const PObj::CMessage MSG_PU_IMAGE_FILE = PelmUIMessages::Registered(L"MSG_PU_IMAGE_FILE", L"Image");
const PObj::CMessage MSG_PU_IMAGE_PDF = PelmUIMessages::Registered(L"MSG_PU_IMAGE_PDF", L"PDF");
const PObj::CMessage MSG_PU_IMAGE_PHOTO = PelmUIMessages::Registered(L"MSG_PU_IMAGE_PHOTO", L"Photo");
const PObj::CMessage MSG_PU_IMAGE_SCANNER = PelmUIMessages::Registered(L"MSG_PU_IMAGE_SCANNER", L"Scanned image");

const wchar_t* const ScannerInfo = L"img/scannerInfo";

// The image's metadata; null for an image without any.
const Image::IImageMetadata* metadataOf(const Image::IImage* image)
{
    return dynamic_cast<const Image::IImageMetadata*>(image);
}

bool hasScannerInfo(const Image::IImageMetadata* metadata, PObj::CUnicodeString* text = nullptr)
{
    PObj::CUnicodeString value;
    if (!metadata || !metadata->GetStringEntry(ScannerInfo, value))
        return false;
    if (text)
        *text = value;
    return true;
}

}  // namespace

CImageProperties::CImageProperties(const IImageView* view, IImagePropertiesCallback* callback)
    : view(view), callback(callback)
{
    if (!callback)
        POBJ_INTERNAL_ERROR();  // the host gives no name
}

void CImageProperties::Init(const IImageView* next, IImagePropertiesCallback* nextCallback)
{
    view = next;
    callback = nextCallback;
}

bool CImageProperties::IsValidProperties() const
{
    return view && view->HasImage();
}

PObj::CPtr<const Image::IImage> CImageProperties::image() const
{
    if (!IsValidProperties())
        POBJ_INTERNAL_ERROR();  // no image to describe
    return view->GetImage();
}

PObj::CUnicodeString CImageProperties::GetImageSize() const
{
    const PObj::CPtr<const Image::IImage> shown = image();
    const PObj::CUnicodeString params[2] = {PObj::CUnicodeString(std::to_wstring(shown->GetWidth()).c_str()),
                                            PObj::CUnicodeString(std::to_wstring(shown->GetHeight()).c_str())};
    return MSG_PU_IMAGE_WIDTH_X_HEIGHT.Format(params, 2);
}

PObj::CUnicodeString CImageProperties::GetImageColor() const
{
    switch (Image::GetColorType(image()->GetInternalFormat())) {
    case 0:
        return MSG_PU_IMAGE_BLACK_AND_WHITE.Text();
    case 1:
        return MSG_PU_IMAGE_GRAY.Text();
    case 2:
        return MSG_PU_IMAGE_COLOR.Text();
    default:
        POBJ_INTERNAL_ERROR();  // not a colour type
        return PObj::CUnicodeString();
    }
}

PObj::CUnicodeString CImageProperties::GetImageType() const
{
    const Image::IImageMetadata* metadata = metadataOf(image().Ptr());
    const bool photo = metadata && metadata->IsPhoto();
    const int format = metadata ? static_cast<int>(metadata->GetSourceFileFormat()) : 0;
    if (photo)
        return MSG_PU_IMAGE_PHOTO.Text();
    if (format == 8)
        return MSG_PU_IMAGE_PDF.Text();
    if (format == 0 && hasScannerInfo(metadata))
        return MSG_PU_IMAGE_SCANNER.Text();
    return MSG_PU_IMAGE_FILE.Text();
}

PObj::CUnicodeString CImageProperties::GetImageName() const
{
    const PObj::CPtr<const Image::IImage> shown = image();
    if (!callback)
        POBJ_INTERNAL_ERROR();  // the host gives no name
    PObj::CUnicodeString name = callback->GetImageName();
    if (name.IsEmpty())
        hasScannerInfo(metadataOf(shown.Ptr()), &name);
    return name.IsEmpty() ? MSG_PU_IMAGE_NONE.Text() : name;
}

int CImageProperties::GetImageResolutionValue() const
{
    return image()->GetResolution();
}

PObj::CUnicodeString CImageProperties::GetImageResolution() const
{
    return PObj::CUnicodeString(std::to_wstring(GetImageResolutionValue()).c_str());
}

namespace {
PObj::CClassRegistrar<CImageProperties> registrarImageProperties(L"IImagePropertiesClass");
}  // namespace
