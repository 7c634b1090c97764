// The image view over an undoable image document.
#include "PelmUI/ChangingImageView.h"

#include "PObj/Core.h"
#include "Toolset/Interfaces/NotifyImpl.h"

namespace {

// Shows the image of an attached undoable document in the base view and keeps it current by
// subscribing to that document's notifications. SetImageDocument moves the subscription from the
// old document to the next one, and the destructor ends it. The handlers called before a change
// only check the sender, while those called after it also fetch the image again through reload.
// Both attaching and reloading take the image from GetImageBySettings, so they agree on the colour
// or the plain one.
INotifySource<Image::IUndoableImageDocumentNotification>* sourceOf(Image::IUndoableImageDocument* document)
{
    return PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document);
}

}  // namespace

// Advise gave the document a pointer to this view, so it is withdrawn before the view goes.
CChangingImageView::~CChangingImageView()
{
    if (document)
        sourceOf(document)->Unadvise(this);
}

// A null next detaches: the image is cleared and the subscription ended, but
// NotifyImageDocumentChanged is not called, as only a non-null document gets that far.
void CChangingImageView::SetImageDocument(Image::IUndoableImageDocument* next)
{
    if (document) {
        SetImage(nullptr);
        sourceOf(document)->Unadvise(this);
    }
    document = next;
    if (document) {
        sourceOf(document)->Advise(this, 0);
        SetImage(GetImageBySettings());
        NotifyImageDocumentChanged();
    }
}

Image::IUndoableImageDocument* CChangingImageView::GetImageDocument() const
{
    if (!document)
        POBJ_INTERNAL_ERROR();  // no document attached
    return document;
}

void CChangingImageView::SetErrorText(const PObj::CUnicodeString& text)
{
    // The document (and with it the image) goes first, so that the text replaces no image.
    SetImageDocument(nullptr);
    SetErrorMessage(text);
}

const Image::IImage* CChangingImageView::GetImageBySettings() const
{
    if (!document) {
        POBJ_INTERNAL_ERROR();  // no document attached
        return nullptr;
    }
    // The colour mode is read on each call, so a changed setting shows the next time the image is
    // fetched here.
    const PObj::CPtr<const Image::IImage> shown =
        GetSettings()->IsColorMode() ? document->GetColorImage() : document->GetPlainImage();
    return shown.Ptr();
}

// Without a document the result is false, which keeps the After handlers from reloading.
bool CChangingImageView::checkSender(Image::IUndoableImageDocument* sender) const
{
    if (!document) {
        POBJ_INTERNAL_ERROR();  // a notification without a document
        return false;
    }
    if (sender != GetImageDocument())
        POBJ_INTERNAL_ERROR();  // another document's notification
    return true;
}

void CChangingImageView::reload()
{
    SetImage(GetImageBySettings());
}

void CChangingImageView::NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument* sender)
{
    checkSender(sender);
}

void CChangingImageView::NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* sender)
{
    if (checkSender(sender))
        reload();
}

void CChangingImageView::NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument* sender,
                                                           const Image::IImageModification*)
{
    checkSender(sender);
}

void CChangingImageView::NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* sender,
                                                          const Image::IImageModification*)
{
    if (checkSender(sender))
        reload();
}

void CChangingImageView::NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument* sender,
                                                              Image::TTransformationType)
{
    checkSender(sender);
}

void CChangingImageView::NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* sender,
                                                             Image::TTransformationType)
{
    if (checkSender(sender))
        reload();
}

void CChangingImageView::NotifyBeforeImageDocumentResolutionChanged(Image::IUndoableImageDocument* sender, int)
{
    checkSender(sender);
}

void CChangingImageView::NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* sender, int)
{
    if (checkSender(sender))
        reload();
}
