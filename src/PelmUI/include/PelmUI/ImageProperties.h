// The texts of the page properties pane ("IImagePropertiesClass"): size, colour type, source kind,
// name and resolution of the image an image view shows.
#pragma once

#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/ImageView.h"

// The host's side: the image's name (empty when it has none).
class PELM_EXPORT IImagePropertiesCallback {
public:
    // Asked of the host because neither the view nor the image interface used here supplies a
    // name; empty is a valid answer, not an error.
    virtual PObj::CUnicodeString GetImageName() = 0;

protected:
    // Protected and not virtual: the object cannot be deleted through this interface, so its
    // lifetime stays with the host.
    ~IImagePropertiesCallback() {}
};

class PELM_EXPORT IImageProperties : public virtual PObj::IObject {
public:
    // Must come before the getters when the object was made by the default constructor, which
    // leaves both the view and the callback null.
    virtual void Init(const IImageView* view, IImagePropertiesCallback* callback) = 0;
    virtual bool IsValidProperties() const = 0;
    virtual PObj::CUnicodeString GetImageSize() const = 0;
    virtual PObj::CUnicodeString GetImageColor() const = 0;
    virtual PObj::CUnicodeString GetImageType() const = 0;
    virtual PObj::CUnicodeString GetImageName() const = 0;
    virtual PObj::CUnicodeString GetImageResolution() const = 0;
    virtual int GetImageResolutionValue() const = 0;
    virtual IImagePropertiesCallback* GetCallback() = 0;
    virtual const IImagePropertiesCallback* GetCallback() const = 0;
    ~IImageProperties() override {}
};

class PELM_EXPORT CImageProperties : public IImageProperties {
public:
    CImageProperties() = default;
    CImageProperties(const IImageView* view, IImagePropertiesCallback* callback);
    void Init(const IImageView* view, IImagePropertiesCallback* callback) override;
    bool IsValidProperties() const override;
    PObj::CUnicodeString GetImageSize() const override;
    PObj::CUnicodeString GetImageColor() const override;
    PObj::CUnicodeString GetImageType() const override;
    PObj::CUnicodeString GetImageName() const override;
    PObj::CUnicodeString GetImageResolution() const override;
    int GetImageResolutionValue() const override;
    IImagePropertiesCallback* GetCallback() override { return callback; }
    const IImagePropertiesCallback* GetCallback() const override { return callback; }

private:
    // Taken from the view at each call rather than stored, so the texts follow the view when it is
    // given another image.
    PObj::CPtr<const Image::IImage> image() const;

    // A counted reference, so the view stays alive as long as this object does.
    PObj::CPtr<const IImageView> view;
    // A plain pointer that keeps nothing alive: the host must outlive this object or pass another
    // callback through Init.
    IImagePropertiesCallback* callback = nullptr;
};
