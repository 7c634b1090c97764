// The picture manager: for every image that some view shows, the views attached to it; orders
// gathered by a 100 ms one-shot timer lead to one pass in which every view that needs a picture says
// what it wants and gets it. A whole picture is the image's bitmap scaled to the requested size; a
// region (large images, draft mode) is rendered alone at the scale and handed to the view's picture
// callback. Main thread only.
#pragma once

#include <cstdint>

#include "Image/ImageLibrary.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Cocoa/Timer.h"

class NSBITMAP;
struct dispatch_semaphore_s;

// What a view asks for.
class PELM_EXPORT CGetPictureParams {
public:
    enum { F_Gray = 1, F_DoNotPass = 4 };
    PObj::CPtr<const Image::IImageModification> modification;
    uint32_t flags = 0;
    Image::IGetPictureCallback* callback = nullptr;
    bool operator==(const CGetPictureParams& other) const { return modification.Ptr() == other.modification.Ptr(); }
};

// The side of a view that takes pictures.
class PELM_EXPORT IImageManagerPicture {
public:
    virtual void CreateNewLoad() = 0;
    virtual int64_t GetCurrentLoad() const = 0;
    virtual bool IsNeedToLoadPicture() const = 0;
    virtual void SetPictureLoading(bool loading) = 0;
    virtual bool IsPictureLoading() const = 0;
    virtual bool IsCancelNextPicture() const = 0;
    virtual void SetCancelNextPicture(bool cancel) = 0;
    virtual dispatch_semaphore_s* DispatchSemaphore() const = 0;
    virtual void SetDispatchSemaphore(dispatch_semaphore_s* semaphore) = 0;
    // Fills what the view wants now; false: nothing now.
    virtual bool FillGetPictureParams(CGetPictureParams& params, bool& large) = 0;
    // A whole picture; the view takes its own reference to the image, the caller deletes the handle.
    virtual void SetPicture(NSBITMAP* picture) = 0;
    virtual bool SetError(const PObj::CUnicodeString& text) = 0;

protected:
    ~IImageManagerPicture() {}
};

// One picture in production: the asking view and a copy of what it asked for. The image library
// reports each rendered piece to the job's callback, which passes it on to the view's own callback and,
// once the job is cancelled, ends the production with the user exception. The manager itself never
// cancels a job.
class PELM_EXPORT CImageToProcess : public Image::IGetPictureCallback, public virtual PObj::IObject {
public:
    CImageToProcess(IImageManagerPicture* view, const CGetPictureParams& params);
    // The view, or null once the job is cancelled.
    IImageManagerPicture* GetView() const { return cancelled ? nullptr : view; }
    const CGetPictureParams& GetParams() const { return params; }
    bool IsCancel() const { return cancelled; }
    void Cancel();
    void PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* bitmap) override;

private:
    IImageManagerPicture* view;
    CGetPictureParams params;
    bool cancelled = false;
};

// One image and its views, in ascending order of their addresses.
class PELM_EXPORT CImageDocumentPictures {
public:
    CImageDocumentPictures() = default;
    ~CImageDocumentPictures();
    CImageDocumentPictures(const CImageDocumentPictures&) = delete;
    CImageDocumentPictures& operator=(const CImageDocumentPictures&) = delete;

    void SetVQImage(const Image::IImage* image);
    const Image::IImage* VQImage() const { return image; }
    // Binary search; without a match, index is where the view would go.
    bool Has(const IImageManagerPicture* view, int& index) const;
    void SetView(IImageManagerPicture* view);
    // True when no view is left.
    bool RemoveView(IImageManagerPicture* view);
    int ViewCount() const { return views.Size(); }
    // The whole image at the size last asked for, made when a whole picture is first asked for.
    NSBITMAP* ImageBitmap() const { return bitmap; }
    void Load();

private:
    void loadImageBlock(CImageToProcess& job);

    const Image::IImage* image = nullptr;
    NSBITMAP* bitmap = nullptr;
    PObj::CArray<IImageManagerPicture*> views;
};

class PELM_EXPORT CImageManager : public PObjExt::CTimer {
public:
    CImageManager() = default;
    ~CImageManager() override;

    void Attach(const Image::IImage* image, IImageManagerPicture* view);
    void Detach(const Image::IImage* image, IImageManagerPicture* view);
    bool HasPicture(const Image::IImage* image, const IImageManagerPicture* view) const;
    void LoadPicture(const Image::IImage* image);
    void OrderReload();
    void OnTimer() override;

    // The entry of the image, or null (for tests and diagnostics).
    CImageDocumentPictures* Find(const Image::IImage* image) const;

private:
    PObj::CArray<CImageDocumentPictures*> entries;
};

// The process's picture manager, made on first use.
PELM_EXPORT CImageManager& ImageManager();
