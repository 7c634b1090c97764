// The view settings objects: defaults, their archive bytes and the rules for older archives.
#include <gtest/gtest.h>

#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUITesting.h"

namespace {

using PelmUITesting::AppendU32;
using PelmUITesting::Bytes;

// Compares settings objects with the exact bytes they archive, and loads hand-written archives of
// several versions into them. Each archive starts with a version byte, and its 32-bit fields
// follow with the least significant byte first. Several tests load or change one object
// repeatedly, so what an earlier step left in it is part of the next check and the order of steps
// matters. The byte lists are joined from a head, the shared outline colours and a tail.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The six archived active outlines of the default block settings.
const Bytes defaultOutlines = {0x73, 0x6F, 0x6F, 0xFF, 0x3E, 0x9D, 0x3E, 0xFF, 0x44, 0x44, 0xCB, 0xFF,
                               0xF5, 0x00, 0xFF, 0xFF, 0xFF, 0x54, 0x00, 0xFF, 0x57, 0x8A, 0x00, 0xFF};

TEST(ViewSettingsTest, DefaultsAtTheirCurrentVersions)
{
    // In the first row, version 3 is followed by the flags 0x14, a border of 2 by 2 and four
    // one-byte frame colours 15, 18, 16 and 21. The block settings hold version 7, a box width of
    // 1, the outlines and two bools. A change of any default or of the field order must show up
    // here.
    struct Case {
        const wchar_t* name;
        Bytes bytes;
    } cases[] = {
        {L"PelmUI.ImageViewSettings", {0x03, 0x14, 0, 0, 0, 0x02, 0, 0, 0, 0x02, 0, 0, 0, 0x0F, 0x12, 0x10, 0x15}},
        {L"PelmUI.BoxImageViewSettings", concat({{0x07, 0x01, 0, 0, 0}, defaultOutlines, {0x00, 0x00}})},
        {L"PelmUI.OverViewSettings", {0x00, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0}},
        {L"PelmUI.ZoomViewSettings", {0x00, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0x80, 0}},
        {L"PelmUI.ModifyViewSettings", {0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        PObj::CPtr<PObj::IObject> settings = PObj::DoCreateObject(c.name);
        // Stops the test on a name that creates nothing, because the object is used right after.
        ASSERT_TRUE(settings) << PObjTesting::W(c.name);
        EXPECT_EQ(c.bytes, PelmUITesting::StoreObject(settings)) << PObjTesting::W(c.name);
        // And back: a changed object reads the defaults again.
        PObj::CPtr<PObj::IObject> other = PObj::DoCreateObject(c.name);
        PelmUITesting::LoadObject(other, c.bytes);
        EXPECT_TRUE(PObj::IsEqualBySerialization(settings, other)) << PObjTesting::W(c.name);
    }
}

TEST(ViewSettingsTest, ImageSettingsOfOlderVersions)
{
    PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    // Version 2, flags 0, border (5, 6), frame colours 1 to 4: colour mode comes on.
    PelmUITesting::LoadObject(settings, Bytes{0x02, 0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 1, 2, 3, 4});
    // The stored flags are 0, so colour mode comes from the rule for old versions and not from the
    // archive, while the other switches stay off as stored.
    EXPECT_TRUE(settings->IsColorMode());
    EXPECT_FALSE(settings->IsScaleToGray());
    EXPECT_FALSE(settings->IsDraftMode());
    EXPECT_FALSE(settings->IsCenterImageEnabled());
    EXPECT_EQ(5, settings->GetBitmapBorderSize().cx);
    EXPECT_EQ(6, settings->GetBitmapBorderSize().cy);
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    settings->GetFrameColors(c1, c2, c3, c4);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{c1, c2, c3, c4}));
    // Version 0 has no frame colours: the defaults stay, whatever the object held.
    PelmUITesting::LoadObject(settings, Bytes{0x00, 0x02, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    settings->GetFrameColors(c1, c2, c3, c4);
    // The object held 1 to 4 from the load before, so these values show that loading puts the
    // defaults in place of a missing field instead of keeping the old content.
    EXPECT_EQ((std::vector<int>{15, 18, 16, 21}), (std::vector<int>{c1, c2, c3, c4}));
    // Flag bit 0x02 is draft mode. Colour mode is again on without being stored, as for version 2.
    EXPECT_TRUE(settings->IsDraftMode());
    EXPECT_TRUE(settings->IsColorMode());
    // Version 3 keeps the flags as stored.
    PelmUITesting::LoadObject(settings, Bytes{0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
    // Only bit 0x01 is stored, which is the centring switch. From version 3 on, a clear colour
    // flag really means off.
    EXPECT_FALSE(settings->IsColorMode());
    EXPECT_TRUE(settings->IsCenterImageEnabled());
}

TEST(ViewSettingsTest, BlockSettingsOfOlderVersions)
{
    PObj::CPtr<IBoxImageViewSettingsEx> settings =
        PObj::CreateObject<IBoxImageViewSettingsEx>(L"PelmUI.BoxImageViewSettings");
    // These three are moved off their defaults so that a value reset by the load can be told from
    // one it leaves alone.
    settings->SetAlwaysShowBlockNumbers(true);
    settings->SetOnlyVerticalStackBlockAllowed(true);
    settings->SetChangedBlockColor(BTP_ActiveBorder, 0x123456);
    // Version 1 with the vertical-stack byte 1: read and dropped.
    PelmUITesting::LoadObject(settings, concat({{0x01, 0x03, 0, 0, 0}, defaultOutlines, {0x01}}));
    EXPECT_EQ(3, settings->GetPresentationBoxWidth());
    // False although the object held true and the archive has a 1: the byte of this old version
    // does not count, and the setting falls back to its default.
    EXPECT_FALSE(settings->GetOnlyVerticalStackBlockAllowed());
    // Version 1 stores nothing for the block numbers, so the load turns them off too.
    EXPECT_FALSE(settings->GetAlwaysShowBlockNumbers());
    EXPECT_EQ(0x123456u, settings->GetChangedBlockColor(BTP_ActiveBorder));  // not archived, kept
    // Version 5 carries a trailing bool that is read and dropped: a bad byte there shows it is read.
    const Bytes v5 = concat({{0x05, 0x02, 0, 0, 0}, defaultOutlines, {0x01, 0x01, 0x01}});
    PelmUITesting::LoadObject(settings, v5);
    EXPECT_TRUE(settings->GetOnlyVerticalStackBlockAllowed());
    EXPECT_TRUE(settings->GetAlwaysShowBlockNumbers());
    // Only the last byte differs from the archive just accepted. A bool byte of 2 is refused, so
    // the error proves that the dropped byte is still read.
    Bytes badTrailer = v5;
    badTrailer.back() = 0x02;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", PelmUITesting::LoadError(settings, badTrailer));
    // Version 8 is one above the current 7. The rest has the shape of a valid version 7 archive,
    // so the version alone causes the refusal.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION",
              PelmUITesting::LoadError(settings, concat({{0x08, 0x02, 0, 0, 0}, defaultOutlines, {0, 0}})));
}

TEST(ViewSettingsTest, BlockColoursAndAlpha)
{
    PObj::CPtr<IBoxImageViewSettings> settings =
        PObj::CreateObject<IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings");
    // Fractions truncated in single precision: 0.21 gives 53, 0.19 gives 48, 0.4 gives 102.
    EXPECT_EQ(GDISupport::MakeARGB(53, 128, 124, 124), settings->GetRecognitionBlockColor(BTP_InactiveFill));
    EXPECT_EQ(GDISupport::MakeARGB(48, 162, 255, 0), settings->GetBarcodeBlockColor(BTP_InactiveFill));
    EXPECT_EQ(GDISupport::MakeARGB(102, 0, 160, 12), settings->GetTextBlockColor(BTP_ActiveFill));
    EXPECT_EQ(GDISupport::MakeARGB(255, 0, 140, 0), settings->GetTextBlockColor(BTP_InactiveBorder));
    // Half of 255 is 127.5 and is cut to 127; rounding would give 128.
    EXPECT_EQ(GDISupport::MakeARGB(127, 162, 255, 0), settings->GetBarcodeBlockColor(BTP_ActiveFill));
    // A painting outside 0 to 3 reads 0 and is ignored.
    EXPECT_EQ(0u, settings->GetTextBlockColor(static_cast<TBlockTypePainting>(4)));
    // An untouched object to compare against after the changes below.
    PObj::CPtr<IBoxImageViewSettings> defaults =
        PObj::CreateObject<IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings");
    // Must change nothing: the comparison with the defaults further down would fail if this write
    // reached an archived colour.
    settings->SetTextBlockColor(static_cast<TBlockTypePainting>(4), 0x1);
    // Fills, inactive outlines and the changed group are not archived: still equal to the defaults.
    settings->SetTextBlockColor(BTP_InactiveFill, 0x11);
    settings->SetTableBlockColor(BTP_InactiveBorder, 0x22);
    settings->SetChangedBlockColor(BTP_ActiveBorder, 0x33);
    // Equality here means equal archive bytes, so two objects can count as equal while their fills
    // or inactive outlines differ.
    EXPECT_TRUE(PObj::IsEqualBySerialization(settings, defaults));
    // An active outline is archived, so this single change is enough to make the objects differ.
    settings->SetTextBlockColor(BTP_ActiveBorder, 0x44);
    EXPECT_FALSE(PObj::IsEqualBySerialization(settings, defaults));
    settings->Reset();
    // The same colour stands in the default outlines as 0x3E, 0x9D, 0x3E, 0xFF: blue, green, red
    // and alpha, as the lowest byte comes first.
    EXPECT_EQ(GDISupport::MakeARGB(255, 62, 157, 62), settings->GetTextBlockColor(BTP_ActiveBorder));
}

TEST(ViewSettingsTest, ModifySettingsOfVersionZeroAndDamagedArchives)
{
    PObj::CPtr<IModifyViewSettings> settings = PObj::CreateObject<IModifyViewSettings>(L"PelmUI.ModifyViewSettings");
    // Any value other than the default will do; it makes the reset by the old archive visible.
    settings->SetPerspectiveBlockColor(0x7);
    // Version 0 holds two colours only, first the crop colour and then the split colour.
    Bytes v0 = {0x00};
    AppendU32(v0, 0x10);
    AppendU32(v0, 0x20);
    PelmUITesting::LoadObject(settings, v0);
    EXPECT_EQ(0x10u, settings->GetCropBlockColor());
    EXPECT_EQ(0x20u, settings->GetSplitBlockColor());
    // The missing third colour becomes the default; the 0x7 set before is not kept.
    EXPECT_EQ(0xff0000u, settings->GetPerspectiveBlockColor());

    PObj::CPtr<IZoomViewSettings> zoom = PObj::CreateObject<IZoomViewSettings>(L"PelmUI.ZoomViewSettings");
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", PelmUITesting::LoadError(zoom, Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0}));
    PObj::CPtr<IOverViewSettings> over = PObj::CreateObject<IOverViewSettings>(L"PelmUI.OverViewSettings");
    // The version byte alone is enough: it is refused before any colour is read, so the missing
    // body does not matter.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", PelmUITesting::LoadError(over, Bytes{0x05}));
    PObj::CPtr<IBoxImageViewSettings> box = PObj::CreateObject<IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings");
    // The version and the outlines are valid here. The first bool after them is 2, which gives the
    // general archive error and not the version error.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE",
              PelmUITesting::LoadError(box, concat({{0x07, 0x01, 0, 0, 0}, defaultOutlines, {0x02, 0x00}})));
}

}  // namespace
