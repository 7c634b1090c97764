// The settings objects of the image views and their archive layouts (a file format: the shell's
// settings file holds them).
#include "PelmUI/ImageViewSettings.h"

#include "PObj/Archive.h"
#include "PObj/Core.h"

namespace {

// The alpha of a fraction: f × 255 in single precision, truncated (0.21 gives 53, 0.19 gives 48).
uint8_t ALPHA(float fraction)
{
    // The cast to int drops the fraction instead of rounding: 0.4 gives 102, 0.15 gives 38 (from
    // 38.25) and 0.3 gives 76 (from 76.5). Rounding would change some default colours, 0.21
    // becoming 54 for instance. The mask keeps the low byte and does not clamp, so callers should
    // stay within 0 to 1; 2.0 would give 510, masked to 254.
    return static_cast<uint8_t>(static_cast<int>(fraction * 255.0f) & 0xFF);
}

uint32_t rgba(uint8_t red, uint8_t green, uint8_t blue, float alpha)
{
    // Alpha comes last in this helper but first in MakeARGB.
    return GDISupport::MakeARGB(ALPHA(alpha), red, green, blue);
}

// These bits are written to the archive as one word, so changing a value would change the meaning
// of stored settings.
constexpr uint32_t FlagCenterImage = 1;
constexpr uint32_t FlagDraftMode = 2;
constexpr uint32_t FlagColorMode = 4;
constexpr uint32_t FlagScaleToGray = 16;

// Four on/off switches share one flags word; the border size and four small frame colour numbers
// sit beside it. The constructor and every load start from Reset, so its defaults also serve as
// the values for fields an old archive lacks.
class CImageViewSettings : public IImageViewSettings {
public:
    CImageViewSettings() { Reset(); }

    bool IsScaleToGray() const override { return (flags & FlagScaleToGray) != 0; }
    void SetScaleToGray(bool on) override { setFlag(FlagScaleToGray, on); }
    bool IsColorMode() const override { return (flags & FlagColorMode) != 0; }
    void SetColorMode(bool on) override { setFlag(FlagColorMode, on); }
    bool IsDraftMode() const override { return (flags & FlagDraftMode) != 0; }
    void SetDraftMode(bool on) override { setFlag(FlagDraftMode, on); }
    bool IsCenterImageEnabled() const override { return (flags & FlagCenterImage) != 0; }
    void SetCenterImageEnabled(bool on) override { setFlag(FlagCenterImage, on); }
    PObj::CSize GetBitmapBorderSize() const override { return borderSize; }
    void SetBitmapBorderSize(const PObj::CSize& size) override { borderSize = size; }
    void SetFrameColors(int color1, int color2, int color3, int color4) override
    {
        frameColors[0] = color1;
        frameColors[1] = color2;
        frameColors[2] = color3;
        frameColors[3] = color4;
    }
    void GetFrameColors(int& color1, int& color2, int& color3, int& color4) const override
    {
        color1 = frameColors[0];
        color2 = frameColors[1];
        color3 = frameColors[2];
        color4 = frameColors[3];
    }
    void Reset() override
    {
        // The flags start at 4 + 16 = 20: colour and scale-to-gray on, centring and draft off.
        flags = FlagColorMode | FlagScaleToGray;
        borderSize = PObj::CSize(2, 2);
        SetFrameColors(15, 18, 16, 21);
    }
    // Version 3; older archives lack the frame colours (before 1) and always show colour (before 3).
    void Serialize(PObj::CArchive& archive) override
    {
        // Only loading resets first. A version 0 archive then ends up with the frame colours 15,
        // 18, 16, 21 rather than whatever the object held before; resetting while storing would
        // wipe the settings about to be saved.
        if (archive.IsLoading())
            Reset();
        const int version = archive.SerializeVersion(3);
        // The order of these calls is the archive layout, so storing and loading share one
        // sequence; a new field needs a higher version and a version check.
        archive.Serialize(flags);
        archive.Serialize(borderSize);
        if (version >= 1) {
            for (int& color : frameColors) {
                // The small-value form has separate write and read calls, so the direction has to
                // be chosen here, unlike with Serialize.
                if (archive.IsStoring())
                    archive.WriteSmallValue(color);
                else
                    color = archive.ReadSmallValue();
            }
        }
        // This must follow the reading of flags, which overwrites the bit Reset had set. A version
        // 2 archive holding 17 (centring and gray) ends up as 21.
        if (archive.IsLoading() && version <= 2)
            flags |= FlagColorMode;
    }

private:
    // Touches only the given bit: from 20, switching draft mode on gives 22, and switching colour
    // mode off gives 16. Other bits of a loaded word stay as they were.
    void setFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    uint32_t flags = 0;
    PObj::CSize borderSize;
    int frameColors[4] = {};
};

// The block kinds whose colours the block view settings hold, in archive order; the changed group is
// last and never archived.
enum TBlockGroup { BG_Recognition, BG_Text, BG_Table, BG_Picture, BG_BkPicture, BG_Barcode, BG_Changed, BG_Count };

// Colours sit in a table indexed by block group and then by painting (active or inactive, outline
// or fill). The generated accessors go through get and set, which check the painting; Reset fills
// the whole table, while Serialize covers only part of it.
class CBoxImageViewSettings : public IBoxImageViewSettingsEx {
public:
    CBoxImageViewSettings() { Reset(); }

    void SetPresentationBoxWidth(int width) override { boxWidth = width; }
    int GetPresentationBoxWidth() const override { return boxWidth; }
// Each use expands to a getter and a setter bound to one group, so a new block kind needs an enum
// entry, a line here and a setGroup call in Reset.
#define PELMUI_BLOCK_COLOR(Name, group)                                                                        \
    uint32_t Get##Name##BlockColor(TBlockTypePainting painting) const override { return get(group, painting); } \
    void Set##Name##BlockColor(TBlockTypePainting painting, uint32_t color) override { set(group, painting, color); }
    PELMUI_BLOCK_COLOR(Recognition, BG_Recognition)
    PELMUI_BLOCK_COLOR(Text, BG_Text)
    PELMUI_BLOCK_COLOR(Table, BG_Table)
    PELMUI_BLOCK_COLOR(Picture, BG_Picture)
    PELMUI_BLOCK_COLOR(BkPicture, BG_BkPicture)
    PELMUI_BLOCK_COLOR(Barcode, BG_Barcode)
    PELMUI_BLOCK_COLOR(Changed, BG_Changed)
#undef PELMUI_BLOCK_COLOR
    bool GetOnlyVerticalStackBlockAllowed() const override { return onlyVerticalStack; }
    void SetOnlyVerticalStackBlockAllowed(bool allowed) override { onlyVerticalStack = allowed; }
    bool GetAlwaysShowBlockNumbers() const override { return alwaysShowNumbers; }
    void SetAlwaysShowBlockNumbers(bool show) override { alwaysShowNumbers = show; }

    void Reset() override
    {
        boxWidth = 1;
        // Active outline, inactive outline, active fill, inactive fill.
        setGroup(BG_Recognition, rgba(115, 111, 111, 1.0f), rgba(115, 111, 111, 1.0f), rgba(128, 124, 124, 0.4f),
                 rgba(128, 124, 124, 0.21f));
        // The one group whose active and inactive outlines differ by default.
        setGroup(BG_Text, rgba(62, 157, 62, 1.0f), rgba(0, 140, 0, 1.0f), rgba(0, 160, 12, 0.4f), rgba(0, 128, 0, 0.15f));
        setGroup(BG_Table, rgba(68, 68, 203, 1.0f), rgba(68, 68, 203, 1.0f), rgba(0, 0, 255, 0.15f),
                 rgba(0, 0, 255, 0.15f));
        setGroup(BG_Picture, rgba(245, 0, 255, 1.0f), rgba(245, 0, 255, 1.0f), rgba(255, 0, 229, 0.3f),
                 rgba(255, 0, 229, 0.15f));
        setGroup(BG_BkPicture, rgba(255, 84, 0, 1.0f), rgba(255, 84, 0, 1.0f), rgba(255, 60, 0, 0.4f),
                 rgba(255, 84, 0, 0.15f));
        setGroup(BG_Barcode, rgba(87, 138, 0, 1.0f), rgba(87, 138, 0, 1.0f), rgba(162, 255, 0, 0.5f),
                 rgba(162, 255, 0, 0.19f));
        setGroup(BG_Changed, rgba(0, 0, 0, 1.0f), rgba(0, 0, 0, 1.0f), rgba(128, 128, 128, 0.15f),
                 rgba(128, 128, 128, 0.15f));
        onlyVerticalStack = false;
        alwaysShowNumbers = false;
    }

    // Version 7. Loading keeps what the archive does not carry; only the active outlines of the first
    // six groups are archived.
    void Serialize(PObj::CArchive& archive) override
    {
        // There is no Reset before loading here, so inactive outlines, fills and the changed group
        // keep their current values.
        const int version = archive.SerializeVersion(7);
        archive.Serialize(boxWidth);
        // The loop bound relies on BG_Changed following the archived groups. Another kind placed
        // before it would add a colour to the layout and shift everything after it, which would
        // need a new version.
        for (int group = BG_Recognition; group < BG_Changed; group++)
            archive.Serialize(colors[group][BTP_ActiveBorder]);
        if (version >= 1)
            archive.Serialize(onlyVerticalStack);
        // A version 1 archive does carry this flag, so it is read above to move past it and then
        // dropped: a stored true still ends as false. Version 0 has nothing to read and gets false
        // too.
        if (archive.IsLoading() && version <= 1)
            onlyVerticalStack = false;
        if (version >= 3) {
            archive.Serialize(alwaysShowNumbers);
        } else if (archive.IsStoring()) {
            // Storing at a version below 3 would lose the flag, so it is treated as an internal
            // error.
            POBJ_INTERNAL_ERROR();
        } else {
            alwaysShowNumbers = false;
        }
        // Versions 4 and 5 hold one more bool that no field keeps; reading it leaves the archive
        // positioned at whatever comes next.
        if (version == 4 || version == 5) {
            bool discarded = false;
            archive.Serialize(discarded);
        }
    }

private:
    // The range matches the four columns of the colour table. Outside it, get returns 0 and set
    // does nothing, so a bad painting never indexes past a row.
    static bool validPainting(TBlockTypePainting painting) { return painting >= 0 && painting <= 3; }
    uint32_t get(int group, TBlockTypePainting painting) const
    {
        return validPainting(painting) ? colors[group][painting] : 0;
    }
    void set(int group, TBlockTypePainting painting, uint32_t color)
    {
        if (validPainting(painting))
            colors[group][painting] = color;
    }
    // Takes both outlines first, then both fills; all four share a type, so the compiler will not
    // catch swapped arguments.
    void setGroup(int group, uint32_t activeBorder, uint32_t inactiveBorder, uint32_t activeFill, uint32_t inactiveFill)
    {
        colors[group][BTP_ActiveBorder] = activeBorder;
        colors[group][BTP_InactiveBorder] = inactiveBorder;
        colors[group][BTP_ActiveFill] = activeFill;
        colors[group][BTP_InactiveFill] = inactiveFill;
    }

    int boxWidth = 1;
    uint32_t colors[BG_Count][4] = {};
    bool onlyVerticalStack = false;
    bool alwaysShowNumbers = false;
};

class COverViewSettings : public IOverViewSettings {
public:
    COverViewSettings() { Reset(); }
    uint32_t GetZoomRectColor() const override { return zoomRectColor; }
    void SetZoomRectColor(uint32_t color) override { zoomRectColor = color; }
    uint32_t GetRecognitionColor1() const override { return recognitionColor1; }
    void SetRecognitionColor1(uint32_t color) override { recognitionColor1 = color; }
    uint32_t GetRecognitionColor2() const override { return recognitionColor2; }
    void SetRecognitionColor2(uint32_t color) override { recognitionColor2 = color; }
    void Reset() override
    {
        // These defaults are plain literals with a zero top byte, not values built by rgba as in
        // the box view settings.
        zoomRectColor = 0xff0000;
        recognitionColor1 = 0xffff00;
        recognitionColor2 = 0xff0000;
    }
    void Serialize(PObj::CArchive& archive) override
    {
        // With a single layout the returned version is not needed; adding a field would mean
        // raising the number and testing the result.
        archive.SerializeVersion(0);
        archive.Serialize(zoomRectColor);
        archive.Serialize(recognitionColor1);
        archive.Serialize(recognitionColor2);
    }

private:
    uint32_t zoomRectColor = 0;
    uint32_t recognitionColor1 = 0;
    uint32_t recognitionColor2 = 0;
};

class CZoomViewSettings : public IZoomViewSettings {
public:
    CZoomViewSettings() { Reset(); }
    uint32_t GetLetterBoxBackgroundColor() const override { return backgroundColor; }
    void SetLetterBoxBackgroundColor(uint32_t color) override { backgroundColor = color; }
    uint32_t GetLetterBoxColor() const override { return boxColor; }
    void SetLetterBoxColor(uint32_t color) override { boxColor = color; }
    void Reset() override
    {
        boxColor = 0xff0000;
        backgroundColor = 0x80ffff;
    }
    void Serialize(PObj::CArchive& archive) override
    {
        archive.SerializeVersion(0);
        // The box colour precedes the background. Both are 32-bit values, so reversing the calls
        // would load old archives without an error but with the two colours exchanged.
        archive.Serialize(boxColor);
        archive.Serialize(backgroundColor);
    }

private:
    uint32_t boxColor = 0;
    uint32_t backgroundColor = 0;
};

class CModifyViewSettings : public IModifyViewSettings {
public:
    CModifyViewSettings() { Reset(); }
    void SetCropBlockColor(uint32_t color) override { cropColor = color; }
    uint32_t GetCropBlockColor() const override { return cropColor; }
    void SetSplitBlockColor(uint32_t color) override { splitColor = color; }
    uint32_t GetSplitBlockColor() const override { return splitColor; }
    void SetPerspectiveBlockColor(uint32_t color) override { perspectiveColor = color; }
    uint32_t GetPerspectiveBlockColor() const override { return perspectiveColor; }
    void Reset() override
    {
        cropColor = 0;
        splitColor = 0xff0000;
        perspectiveColor = 0xff0000;
    }
    // Version 1; a version-0 archive has no perspective colour.
    void Serialize(PObj::CArchive& archive) override
    {
        const int version = archive.SerializeVersion(1);
        archive.Serialize(cropColor);
        archive.Serialize(splitColor);
        if (version >= 1) {
            archive.Serialize(perspectiveColor);
        } else if (archive.IsStoring()) {
            POBJ_INTERNAL_ERROR();
        } else {
            // Loading does not call Reset, so the default is repeated here; without it a version 0
            // archive would leave the object's previous colour in place. Keep it equal to the
            // value in Reset.
            perspectiveColor = 0xff0000;
        }
    }

private:
    uint32_t cropColor = 0;
    uint32_t splitColor = 0;
    uint32_t perspectiveColor = 0;
};

// The classes are local to this file, so these objects, constructed during static initialisation,
// are what ties them to names usable elsewhere. Each string must stay matched to its class.
PObj::CClassRegistrar<CImageViewSettings> registrarImageViewSettings(L"PelmUI.ImageViewSettings");
PObj::CClassRegistrar<CBoxImageViewSettings> registrarBoxImageViewSettings(L"PelmUI.BoxImageViewSettings");
PObj::CClassRegistrar<COverViewSettings> registrarOverViewSettings(L"PelmUI.OverViewSettings");
PObj::CClassRegistrar<CZoomViewSettings> registrarZoomViewSettings(L"PelmUI.ZoomViewSettings");
PObj::CClassRegistrar<CModifyViewSettings> registrarModifyViewSettings(L"PelmUI.ModifyViewSettings");

}  // namespace
