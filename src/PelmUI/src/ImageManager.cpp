// The picture manager.
#include "PelmUI/ImageManager.h"

#include <cstdint>

#include "CoreGraphics/CGImage.h"
#include "PObj/Core.h"
#include "ShellTools/LongOperation.h"
#include "Wemu/Gdi.h"

namespace {

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_QX_LOADING_IMAGE = registeredMessage(L"MSG_QX_LOADING_IMAGE", L"Loading the image...");

int roundHalfAway(double x)
{
    return x > 0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5);
}

// The region the parameters ask for, when it is less than the whole image.
bool requestedRegion(const Image::IImage* image, const CGetPictureParams& params, PObj::CRect& region)
{
    const Image::IRegion* clip = params.modification ? params.modification->RegionToClip() : nullptr;
    if (!clip || clip->IsEmpty())
        return false;
    region = clip->GetBoundingRect();
    region &= image->GetRect();
    return region != image->GetRect();
}

}  // namespace

// --- one job ------------------------------------------------------------------------------------

CImageToProcess::CImageToProcess(IImageManagerPicture* view, const CGetPictureParams& params)
    : view(view), params(params)
{
}

void CImageToProcess::Cancel()
{
    // The job is known in traces by its modification's address.
    PObj::DebugTrace(L"Process %i cancel.", static_cast<int>(reinterpret_cast<intptr_t>(params.modification.Ptr())));
    cancelled = true;
}

void CImageToProcess::PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap)
{
    if (cancelled) {
        if (bitmap)
            DeleteObject(bitmap);
        PObj::ThrowUserException();
    }
    if (params.callback)
        params.callback->PictureCallbackPassBitmap(tile, bitmap);
    else if (bitmap)
        DeleteObject(bitmap);
}

// --- one image ----------------------------------------------------------------------------------

CImageDocumentPictures::~CImageDocumentPictures()
{
    if (bitmap)
        DeleteObject(bitmap);
}

void CImageDocumentPictures::SetVQImage(const Image::IImage* newImage)
{
    if (image) {
        POBJ_INTERNAL_ERROR();  // an entry keeps its image
        return;
    }
    image = newImage;
}

bool CImageDocumentPictures::Has(const IImageManagerPicture* view, int& index) const
{
    int lo = 0, hi = views.Size();
    while (lo < hi) {
        const int middle = lo + (hi - lo) / 2;
        if (view < views[middle])
            hi = middle;
        else if (view == views[middle]) {
            index = middle;
            return true;
        } else
            lo = middle + 1;
    }
    if (lo != hi)
        POBJ_INTERNAL_ERROR();
    index = lo;
    return false;
}

void CImageDocumentPictures::SetView(IImageManagerPicture* view)
{
    int index = 0;
    if (Has(view, index)) {
        POBJ_INTERNAL_ERROR();  // attached twice
        return;
    }
    views.InsertAt(view, index);
}

bool CImageDocumentPictures::RemoveView(IImageManagerPicture* view)
{
    int index = 0;
    if (!view || !Has(view, index)) {
        POBJ_INTERNAL_ERROR();  // not attached
        return views.Size() == 0;
    }
    views.DeleteAt(index, 1);
    return views.Size() == 0;
}

void CImageDocumentPictures::Load()
{
    PObj::DebugTrace(L"Load CImageDocumentPictures");
    // A view may detach itself while it takes its picture: go over a copy, skipping the gone.
    PObj::CArray<IImageManagerPicture*> pass;
    pass.Add(views);
    for (int i = 0; i < pass.Size(); i++) {
        IImageManagerPicture* view = pass[i];
        int index = 0;
        if (!Has(view, index) || !view->IsNeedToLoadPicture())
            continue;
        CGetPictureParams params;
        bool large = false;
        if (!view->FillGetPictureParams(params, large))
            continue;
        PObj::CPtr<CImageToProcess> job(new CImageToProcess(view, params));
        loadImageBlock(*job);
    }
}

void CImageDocumentPictures::loadImageBlock(CImageToProcess& job)
{
    // Shown only when the owner asks after the delay: a quick picture changes no cursor.
    CLongOperation operation(MSG_QX_LOADING_IMAGE.Text(), 500);
    IImageManagerPicture* view = job.GetView();
    const CGetPictureParams& params = job.GetParams();
    if (!view)
        return;
    if (!params.modification) {
        POBJ_INTERNAL_ERROR();  // nothing asked for
        return;
    }
    const double scale = params.modification->GetScale().ToDouble();
    PObj::CRect region;
    if (requestedRegion(image, params, region) && params.callback) {
        // Only the asked region is rendered: a large page at a high zoom never becomes one bitmap.
        PObj::CPtr<Image::IPictureServices> services =
            PObj::CreateObject<Image::IPictureServices>(L"Image.PictureServices");
        if (params.flags & CGetPictureParams::F_DoNotPass) {
            if (NSBITMAP* rendered = services->RenderImageRegion(image, region, scale))
                DeleteObject(rendered);
            return;
        }
        services->RenderPicture(image, params.modification, &job);
        return;
    }
    const int width = roundHalfAway(image->GetWidth() * scale);
    const int height = roundHalfAway(image->GetHeight() * scale);
    if (width < 1 || height < 1) {
        POBJ_INTERNAL_ERROR();  // no picture of that size
        return;
    }
    // The entry's bitmap is the whole image at the size last asked for, shared by the views that ask
    // for that size; it is rendered from the image at the scale, never at the image's own size.
    if (bitmap && (CGImageGetWidth(bitmap->Ptr()) != static_cast<size_t>(width) ||
                   CGImageGetHeight(bitmap->Ptr()) != static_cast<size_t>(height))) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    if (!bitmap) {
        PObj::CPtr<Image::IPictureServices> services =
            PObj::CreateObject<Image::IPictureServices>(L"Image.PictureServices");
        bitmap = services->RenderImageRegion(image, image->GetRect(), scale);
    }
    NSBITMAP* handle = bitmap ? new NSBITMAP(bitmap->Ptr()) : nullptr;
    if (!(params.flags & CGetPictureParams::F_DoNotPass)) {
        if (!handle)
            POBJ_INTERNAL_ERROR();  // no picture to hand over
        else
            view->SetPicture(handle);
    }
    if (handle)
        DeleteObject(handle);
}

// --- the manager ----------------------------------------------------------------------------------

CImageManager::~CImageManager()
{
    for (int i = 0; i < entries.Size(); i++)
        delete entries[i];
}

CImageDocumentPictures* CImageManager::Find(const Image::IImage* image) const
{
    for (int i = 0; i < entries.Size(); i++)
        if (entries[i]->VQImage() == image)
            return entries[i];
    return nullptr;
}

void CImageManager::Attach(const Image::IImage* image, IImageManagerPicture* view)
{
    CImageDocumentPictures* entry = Find(image);
    if (!entry) {
        entry = new CImageDocumentPictures;
        entry->SetVQImage(image);
        entries.Add(entry);
    }
    entry->SetView(view);
    view->SetDispatchSemaphore(nullptr);
}

void CImageManager::Detach(const Image::IImage* image, IImageManagerPicture* view)
{
    CImageDocumentPictures* entry = Find(image);
    if (!entry) {
        POBJ_INTERNAL_ERROR();  // the image has no views
        return;
    }
    if (entry->RemoveView(view)) {
        for (int i = 0; i < entries.Size(); i++)
            if (entries[i] == entry) {
                entries.DeleteAt(i, 1);
                break;
            }
        delete entry;
    }
    // No producer of this system works off the main thread, so no semaphore is ever set to wait on.
    if (view && view->DispatchSemaphore())
        view->SetDispatchSemaphore(nullptr);
}

bool CImageManager::HasPicture(const Image::IImage* image, const IImageManagerPicture* view) const
{
    CImageDocumentPictures* entry = Find(image);
    int index = 0;
    return entry && entry->Has(view, index);
}

void CImageManager::LoadPicture(const Image::IImage* image)
{
    CImageDocumentPictures* entry = Find(image);
    if (!entry) {
        POBJ_INTERNAL_ERROR();  // the image has no views
        return;
    }
    entry->Load();
}

void CImageManager::OrderReload()
{
    if (!IsTimerActive())
        SetTimer(100);
}

void CImageManager::OnTimer()
{
    // A view may detach (and an entry go) during the pass: go by image, finding each again.
    PObj::CArray<const Image::IImage*> images;
    for (int i = 0; i < entries.Size(); i++)
        images.Add(entries[i]->VQImage());
    for (int i = 0; i < images.Size(); i++)
        if (CImageDocumentPictures* entry = Find(images[i]))
            entry->Load();
}

CImageManager& ImageManager()
{
    static CImageManager manager;
    return manager;
}
