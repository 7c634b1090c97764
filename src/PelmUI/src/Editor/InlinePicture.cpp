// Pictures standing in a line of text.
#include <cmath>

#include "CoreGraphics/CGImage.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"
#include "Wemu/Gdi.h"

// Shows a part of the page image within a line of text. The constructor subscribes to the
// document's notifications and attaches the object to the image manager under the current image.
// FillGetPictureParams describes the picture that is wanted, SetPicture takes the bitmap, and Draw
// places it so that only the part under rect is seen. When the page image changes, the object
// moves to the new image and drops its bitmap. Without a document nothing is attached and image
// stays null.
CEditorInlinePicture::CEditorInlinePicture(CEditorItem* owner, const PObj::CRect& rect) : owner(owner), rect(rect)
{
    document = owner->RenderSystem()->ImageDocument();
    if (!document) {
        POBJ_INTERNAL_ERROR();  // no page image
        return;
    }
    PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr())->Advise(this, 0);
    image = document->GetImage();
    ImageManager().Attach(image.Ptr(), this);
}

// Undoes the constructor's steps in reverse. Image and document are tested one by one, because the
// constructor may have stopped before setting them.
CEditorInlinePicture::~CEditorInlinePicture()
{
    if (image)
        ImageManager().Detach(image.Ptr(), this);
    if (document)
        PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr())->Unadvise(this);
    dropBitmap();
}

// This and the next two methods are not meant to be called on an inline picture; each reports an
// internal error.
void CEditorInlinePicture::CreateNewLoad() { POBJ_INTERNAL_ERROR(); }

int64_t CEditorInlinePicture::GetCurrentLoad() const
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

void CEditorInlinePicture::SetCancelNextPicture(bool) { POBJ_INTERNAL_ERROR(); }

bool CEditorInlinePicture::keepsPictures() const
{
    return (owner->EditorSettings()->GetFlags() & EVF_KeepPictures) != 0;
}

// Clips the rectangles to the page image and returns null if nothing is left of them, which
// FillGetPictureParams passes on as a refusal.
PObj::CPtr<Image::IImageModification> CEditorInlinePicture::createImageModification(const PObj::CArray<PObj::CRect>& rects) const
{
    PObj::CPtr<Image::IUndoableImageDocument> held = document;
    PObj::CPtr<const Image::IImage> current = held->GetImage();
    const PObj::CRect bounds = current->GetRect();
    PObj::CArray<PObj::CRect> clipped;
    for (int i = 0; i < rects.Size(); i++) {
        PObj::CRect part;
        if (part.IntersectRect(rects[i], bounds))
            clipped.Add(part);
    }
    PObj::CPtr<Image::IImageModification> modification = PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRects(clipped);
    if (region->IsEmpty())
        return {};
    modification->RegionToClip()->CopyFrom(region);
    // The percentage and the image resolution are joined in one fraction: a scale of 15000 with a
    // resolution of 300 gives 15000 / 30000, or one half.
    modification->SetScale(PObj::rational(owner->ScaleSystem()->GetScale(), 100 * current->GetResolution()));
    return modification;
}

bool CEditorInlinePicture::FillGetPictureParams(CGetPictureParams& params, bool& large)
{
    PObj::CArray<PObj::CRect> rects;
    rects.Add(rect);
    PObj::CPtr<Image::IImageModification> modification = createImageModification(rects);
    // Assigned before the test, so a refused request leaves a null modification in params and not
    // an older one.
    params.modification = modification.Ptr();
    if (!modification)
        return false;
    params.flags = CGetPictureParams::F_Gray;
    params.callback = nullptr;
    large = true;
    return true;
}

void CEditorInlinePicture::SetPicture(NSBITMAP* picture)
{
    dropBitmap();
    if (picture) {
        // The object makes its own NSBITMAP around the picture and owns it until dropBitmap
        // deletes it. A null picture just leaves it without a bitmap.
        bitmap = new NSBITMAP(picture->Ptr());
    }
}

void CEditorInlinePicture::dropBitmap()
{
    if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

void CEditorInlinePicture::check(Image::IUndoableImageDocument* changed) const
{
    if (changed != document.Ptr())
        POBJ_INTERNAL_ERROR();
}

void CEditorInlinePicture::after(Image::IUndoableImageDocument* changed)
{
    // The picture follows the page image even when the notification came from elsewhere.
    if (changed != document.Ptr()) {
        // The reload comes before the error report, so that it takes place whatever the report
        // does.
        ReloadPicture(true);
        POBJ_INTERNAL_ERROR();
        return;
    }
    ReloadPicture(true);
}

// With reattach set, the registration moves from the old image to the document's current one.
void CEditorInlinePicture::ReloadPicture(bool reattach)
{
    if (reattach && document) {
        // Detach needs the old image, so it must run before image is overwritten.
        if (image)
            ImageManager().Detach(image.Ptr(), this);
        image = document->GetImage();
        ImageManager().Attach(image.Ptr(), this);
    }
    // The bitmap goes in either case, as it no longer matches; a new one is ordered only if the
    // settings keep pictures.
    dropBitmap();
    if (keepsPictures())
        ImageManager().OrderReload();
}

void CEditorInlinePicture::Draw(CGContext* context, const PObj::CRect& target) const
{
    CRenderSystemX* system = owner->RenderSystem();
    if (keepsPictures()) {
        // Loads on demand at the first drawing after the bitmap was dropped. If there is still
        // none afterwards, nothing is drawn this time.
        if (!bitmap && image)
            ImageManager().LoadPicture(image.Ptr());
        if (!bitmap || !image)
            return;
        // The bitmap is the whole page image at the editor's scale: the picture's part of it is
        // placed on the target.
        const PObj::CRect visible = owner->ScaleSystem()->RenderToVisible(target);
        const double width = static_cast<double>(CGImageGetWidth(bitmap->Ptr()));
        const double height = static_cast<double>(CGImageGetHeight(bitmap->Ptr()));
        // An empty picture or target would lead to a division by zero below.
        if (rect.Width() <= 0 || rect.Height() <= 0 || visible.IsRectEmpty())
            return;
        // sx and sy are the size of the picture's part in bitmap pixels, kx and ky the stretch
        // that fits this part to the target. Take an image 2000 wide, a bitmap 1000 wide, and a
        // picture at 400 with width 200: sx is 100. For a target at 30 with width 50, kx is 0.5,
        // the page is drawn from -70 with width 500, and the part lands at 30.
        const double sx = width / image->GetWidth() * rect.Width(), sy = height / image->GetHeight() * rect.Height();
        const double kx = visible.Width() / sx, ky = visible.Height() / sy;
        const double left = visible.left - rect.left * (width / image->GetWidth()) * kx;
        const double top = visible.top - rect.top * (height / image->GetHeight()) * ky;
        const double w = width * kx, h = height * ky;
        PObj::CArray<PObj::CRect> clip;
        // The full page bitmap is drawn, so the clip is what hides everything around the picture.
        clip.Add(visible);
        DrawSupport::DrawBitmap(context, bitmap, PObj::CRect(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                                                             static_cast<int>(std::lround(left + w)), static_cast<int>(std::lround(top + h))),
                                clip);
    } else if (!system->IsPrinting()) {
        // Without pictures a substitute is drawn on screen; in print the place stays empty.
        CHiddenEditorItemDrawer(system).DrawInlinePicture(context, rect);
    }
}
