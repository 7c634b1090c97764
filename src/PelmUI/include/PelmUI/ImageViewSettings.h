// The appearance of the page-image views, one settings object per kind of view. Each is created by
// its registered name ("PelmUI.ImageViewSettings", "PelmUI.BoxImageViewSettings",
// "PelmUI.OverViewSettings", "PelmUI.ZoomViewSettings", "PelmUI.ModifyViewSettings"), starts with its
// defaults and is kept by the application shell in its settings file through Serialize.
//
// Colours are 32-bit values: red in bits 0-7, green 8-15, blue 16-23, alpha (opacity) 24-31.
#pragma once

#include <cstdint>

#include "PObj/Geometry.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

class PELM_EXPORT IImageViewSettings : public virtual PObj::IObject {
public:
    virtual bool IsScaleToGray() const = 0;
    virtual void SetScaleToGray(bool on) = 0;
    virtual bool IsColorMode() const = 0;
    virtual void SetColorMode(bool on) = 0;
    virtual bool IsDraftMode() const = 0;
    virtual void SetDraftMode(bool on) = 0;
    virtual bool IsCenterImageEnabled() const = 0;
    virtual void SetCenterImageEnabled(bool on) = 0;
    // The margin between the scroll area and the bitmap, in bitmap pixels.
    virtual PObj::CSize GetBitmapBorderSize() const = 0;
    virtual void SetBitmapBorderSize(const PObj::CSize& size) = 0;
    // System colour indexes; the view paints its background in the first.
    virtual void SetFrameColors(int color1, int color2, int color3, int color4) = 0;
    virtual void GetFrameColors(int& color1, int& color2, int& color3, int& color4) const = 0;
    virtual void Reset() = 0;
    ~IImageViewSettings() override {}
};

// Which colour of a block kind's group: 0 active outline, 1 inactive outline, 2 active fill, 3
// inactive fill. Any other index reads as 0 and is ignored by the setters.
enum TBlockTypePainting : int {
    BTP_ActiveBorder = 0,
    BTP_InactiveBorder = 1,
    BTP_ActiveFill = 2,
    BTP_InactiveFill = 3,
};

class PELM_EXPORT IBoxImageViewSettings : public virtual PObj::IObject {
public:
    virtual void SetPresentationBoxWidth(int width) = 0;
    virtual int GetPresentationBoxWidth() const = 0;
    virtual uint32_t GetRecognitionBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetRecognitionBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual uint32_t GetTextBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetTextBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual uint32_t GetTableBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetTableBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual uint32_t GetPictureBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetPictureBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual uint32_t GetBkPictureBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetBkPictureBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual uint32_t GetBarcodeBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetBarcodeBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual uint32_t GetChangedBlockColor(TBlockTypePainting painting) const = 0;
    virtual void SetChangedBlockColor(TBlockTypePainting painting, uint32_t color) = 0;
    virtual bool GetOnlyVerticalStackBlockAllowed() const = 0;
    virtual void SetOnlyVerticalStackBlockAllowed(bool allowed) = 0;
    virtual void Reset() = 0;
    ~IBoxImageViewSettings() override {}
};

class PELM_EXPORT IOverViewSettings : public virtual PObj::IObject {
public:
    virtual uint32_t GetZoomRectColor() const = 0;
    virtual void SetZoomRectColor(uint32_t color) = 0;
    virtual uint32_t GetRecognitionColor1() const = 0;
    virtual void SetRecognitionColor1(uint32_t color) = 0;
    virtual uint32_t GetRecognitionColor2() const = 0;
    virtual void SetRecognitionColor2(uint32_t color) = 0;
    virtual void Reset() = 0;
    ~IOverViewSettings() override {}
};

class PELM_EXPORT IZoomViewSettings : public virtual PObj::IObject {
public:
    virtual uint32_t GetLetterBoxBackgroundColor() const = 0;
    virtual void SetLetterBoxBackgroundColor(uint32_t color) = 0;
    virtual uint32_t GetLetterBoxColor() const = 0;
    virtual void SetLetterBoxColor(uint32_t color) = 0;
    virtual void Reset() = 0;
    ~IZoomViewSettings() override {}
};

class PELM_EXPORT IModifyViewSettings : public virtual PObj::IObject {
public:
    virtual void SetCropBlockColor(uint32_t color) = 0;
    virtual uint32_t GetCropBlockColor() const = 0;
    virtual void SetSplitBlockColor(uint32_t color) = 0;
    virtual uint32_t GetSplitBlockColor() const = 0;
    virtual void SetPerspectiveBlockColor(uint32_t color) = 0;
    virtual uint32_t GetPerspectiveBlockColor() const = 0;
    virtual void Reset() = 0;
    ~IModifyViewSettings() override {}
};

// The block image view's settings class adds the block-number switch, which the interface lacks.
class PELM_EXPORT IBoxImageViewSettingsEx : public IBoxImageViewSettings {
public:
    virtual bool GetAlwaysShowBlockNumbers() const = 0;
    virtual void SetAlwaysShowBlockNumbers(bool show) = 0;
    ~IBoxImageViewSettingsEx() override {}
};

namespace GDISupport {
// red | green << 8 | blue << 16 | alpha << 24.
inline uint32_t MakeARGB(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16 |
           static_cast<uint32_t>(alpha) << 24;
}
}  // namespace GDISupport
