// A picture of the page in the editor: the part of the page image under it, with the recognised
// characters standing there painted out, loaded through the picture manager and selected whole.
#pragma once

#include "PelmUI/Editor/EditorBlocks.h"
#include "Wemu/GdiWrappers.h"

class PELM_EXPORT CEditorPicture : public CEditorWholeSelectableOrDefaultItem,
                                   public TextRendering::IRenderedBlockNotification,
                                   public Image::IUndoableImageDocumentNotification,
                                   public Image::IGetPictureCallback,
                                   public IImageManagerPicture {
public:
    // A picture block, a picture page element or a page background item.
    CEditorPicture(CRenderSystemX* system, TextRendering::IRenderedPicture* picture);
    ~CEditorPicture() override;

    void Create();
    void Delete() override;
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool GetCaret(CEditorRange* range) override;
    // Background pictures take no caret, selection or input.
    bool IsFake() const override { return isBackgroundPicture(); }
    bool IsWholeSelectableItem() const override;

    TextRendering::IRenderedPicture* Picture() const;
    PObj::CUnicodeString GetPictureBlockId() const;
    // Drops the loaded bitmap and, with pictures kept, orders a new load; with reattach the picture
    // image is made again from the page image first.
    void ReloadPicture(bool reattach);

    // What is loaded (image pixels), whether a bitmap is held, and the image the picture shows.
    PObj::CRect LoadedRect() const { return loadedRect; }
    bool HasBitmap() const { return bitmap.Handle() != nullptr; }
    NSBITMAP* LoadedBitmap() const { return bitmap.Handle(); }
    const Image::IImage* PictureImage() const { return pictureImage.Ptr(); }
    // Visible pixels per image pixel.
    PObj::rational StretchRatio() const;
    // Whether the region (image pixels) at the ratio is too large to load whole.
    bool IsImageTooLargeToLoadWhole(const Image::IImage* image, const Image::IRegion* region, const PObj::rational& ratio,
                                    bool gray) const;

    // --- IRenderedBlockNotification ---
    void NotifyBlockRegionChanged(TextRendering::IRenderedBlock*) override {}
    void NotifyAfterBlockAttributesChange(TextRendering::IRenderedBlock* block) override;
    // --- IUndoableImageDocumentNotification ---
    void NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument* document) override { checkDocument(document); }
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* document) override { afterChange(document); }
    void NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument* document, const Image::IImageModification*) override
    {
        checkDocument(document);
    }
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* document, const Image::IImageModification*) override
    {
        afterChange(document);
    }
    void NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument* document, Image::TTransformationType) override
    {
        checkDocument(document);
    }
    void NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* document, Image::TTransformationType) override
    {
        afterChange(document);
    }
    void NotifyBeforeImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int) override { checkDocument(document); }
    void NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int) override { afterChange(document); }
    // --- IGetPictureCallback: the region the picture manager rendered, as one piece ---
    void PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap) override;
    // --- IImageManagerPicture ---
    void CreateNewLoad() override;
    int64_t GetCurrentLoad() const override;
    bool IsNeedToLoadPicture() const override { return !HasBitmap(); }
    void SetPictureLoading(bool value) override { loading = value; }
    bool IsPictureLoading() const override { return loading; }
    bool IsCancelNextPicture() const override;
    void SetCancelNextPicture(bool) override;
    // The picture takes no semaphore: the manager never waits on it.
    dispatch_semaphore_s* DispatchSemaphore() const override { return nullptr; }
    void SetDispatchSemaphore(dispatch_semaphore_s*) override {}
    bool FillGetPictureParams(CGetPictureParams& params, bool& large) override;
    void SetPicture(NSBITMAP* picture) override;
    bool SetError(const PObj::CUnicodeString& text) override;

private:
    bool isBackgroundPicture() const;
    bool isSolidColorPicture() const;
    bool keepsPictures() const;
    PObj::CPtr<const Image::IImage> createPictureImage() const;
    PObj::CPtr<const Image::IImage> createImageWithoutText() const;
    int getAllTextRectsInPicture(PObj::CArray<PObj::CPtr<Image::IRegion>>& regions) const;
    PObj::CPtr<Image::IRegion> getVisibleImageRegion() const;
    PObj::CPtr<Image::IImageModification> createImageModification(const Image::IRegion* region, const PObj::rational& ratio) const;
    bool isNeedToLoadImage(const Image::IRegion* visible) const;
    void loadPicture() const;
    void unloadBitmap();
    void draw(CGContext* context) const;
    void drawBitmap(CGContext* context) const;
    // Where the bitmap of a loaded part (image pixels) starts on screen.
    PObj::CPoint bitmapOrigin(const PObj::CRect& loaded) const;
    void drawSolidColorPicture(CGContext* context) const;
    void print(CGContext* context) const;
    void checkDocument(Image::IUndoableImageDocument* document) const;
    void afterChange(Image::IUndoableImageDocument* document);
    void attach();
    void detach();

    PObj::CPtr<Image::IUndoableImageDocument> document;
    TextRendering::IRenderedBlock* block = nullptr;
    PObj::CPtr<const Image::IImage> pictureImage;
    WEMU::CBitmap bitmap;
    PObj::CRect loadedRect;
    PObj::CPtr<Image::IRegion> loadedArea;
    mutable CGContext* printContext = nullptr;
    bool loading = false;
};
