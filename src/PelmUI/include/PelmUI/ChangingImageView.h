// The image view over an undoable image document: it shows the document's image (colour or plain, as
// the view settings say) and follows the document's replacements, modifications, transformations
// and resolution changes.
#pragma once

#include "Image/ImageLibrary.h"
#include "PObj/Ptr.h"
#include "PelmUI/ImageView.h"

class PELM_EXPORT IChangingImageView : public virtual PObj::IObject {
public:
    virtual bool HasImageDocument() const = 0;
    virtual void SetImageDocument(Image::IUndoableImageDocument* document) = 0;
    virtual Image::IUndoableImageDocument* GetImageDocument() const = 0;
    virtual void SetErrorText(const PObj::CUnicodeString& text) = 0;
    ~IChangingImageView() override {}
};

class PELM_EXPORT CChangingImageView : public CImageView,
                                       public IChangingImageView,
                                       public Image::IUndoableImageDocumentNotification {
public:
    CChangingImageView() = default;
    // Leaves the document's notification list when still attached.
    ~CChangingImageView() override;

    bool HasImageDocument() const override { return document.Ptr() != nullptr; }
    void SetImageDocument(Image::IUndoableImageDocument* document) override;
    // The document without a reference; none is an internal error and gives null.
    Image::IUndoableImageDocument* GetImageDocument() const override;
    // Drops the document, then shows the text in place of the page image.
    void SetErrorText(const PObj::CUnicodeString& text) override;

    void NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument* document) override;
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* document) override;
    void NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument* document,
                                           const Image::IImageModification* modification) override;
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* document,
                                          const Image::IImageModification* modification) override;
    void NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument* document,
                                              Image::TTransformationType type) override;
    void NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* document,
                                             Image::TTransformationType type) override;
    void NotifyBeforeImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int resolution) override;
    void NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int resolution) override;

protected:
    // Called whenever a document has just been attached; nothing here.
    virtual void NotifyImageDocumentChanged() {}
    // The document's colour or plain image, as the settings' colour mode says; held by the document.
    const Image::IImage* GetImageBySettings() const;

private:
    // Whether the notification comes from the attached document (internal errors otherwise).
    bool checkSender(Image::IUndoableImageDocument* sender) const;
    void reload();

    PObj::CPtr<Image::IUndoableImageDocument> document;
};
