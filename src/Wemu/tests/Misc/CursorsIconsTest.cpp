// Cursors and icons loaded from the main bundle's resources, and the mouse position.
#include <tiffio.h>

#include <fstream>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSCursor.h"
#include "Cocoa/NSEvent.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGImage.h"
#include "MiscTesting.h"
#include "PObj/PortResources.h"
#include "Wemu/Cursors.h"

namespace {

// Name is the file name without ".pdf". Pencil leads to pencil.pdf and mixes a real and an integer
// hot spot, so both number forms are read. Lost names a file that SetUp does not create, so
// loading it has to fail.
const char CursorsPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Pencil</key><dict><key>Name</key><string>pencil</string>
<key>HotPointX</key><real>2.5</real><key>HotPointY</key><integer>14</integer></dict>
<key>Lost</key><dict><key>Name</key><string>lost</string>
<key>HotPointX</key><real>0</real><key>HotPointY</key><real>0</real></dict>
</dict></plist>
)";

// A little-endian TIFF of 2 x 1 RGBA pixels, uncompressed: red, then half-transparent blue.
std::string TwoPixelTiff()
{
    // The header is the byte order mark II, the number 42 and the offset 8, where the directory
    // starts. The length is passed because the literal holds zero bytes, at which a plain C string
    // would end.
    std::string t("II*\0\x08\0\0\0", 8);
    auto u16 = [&](uint16_t v) { t += char(v & 0xFF); t += char(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xFFFF)); u16(uint16_t(v >> 16)); };
    // Writes one 12-byte directory entry. TIFF wants the entries sorted by tag, so a new one has
    // to go in at its place and be counted in entries.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag); u16(type); u32(count);
        // A single 16-bit value sits in the first two bytes of the four-byte field and is padded
        // behind. Anything else here is a 32-bit number or an offset.
        if (type == 3 && count == 1) { u16(uint16_t(value)); u16(0); } else u32(value);
    };
    const uint16_t entries = 9;
    // The directory takes 2 bytes of count, 9 * 12 = 108 of entries and 4 for the next offset.
    // Pixels therefore start at 8 + 114 = 122, and the sample sizes follow 8 bytes later at 130.
    const uint32_t pixels = 8 + 2 + 12 * entries + 4, bits = pixels + 8;
    u16(entries);
    entry(256, 3, 1, 2);        // width
    entry(257, 3, 1, 1);        // height
    // Four 16-bit sizes do not fit into the field, so it holds their offset.
    entry(258, 3, 4, bits);     // 8 bits per sample
    entry(259, 3, 1, 1);        // uncompressed
    entry(262, 3, 1, 2);        // RGB
    entry(273, 4, 1, pixels);   // strip offset
    entry(277, 3, 1, 4);        // samples per pixel
    entry(279, 4, 1, 8);        // strip size
    entry(338, 3, 1, 2);        // unassociated alpha
    // A next offset of zero ends the list of directories.
    u32(0);
    // The pixels and then the four sample sizes must be appended in this order, because the
    // offsets above were worked out for it.
    t += std::string("\xFF\0\0\xFF\0\0\xFF\x80", 8);
    for (int i = 0; i < 4; i++)
        u16(8);
    return t;
}

// Runs each test against a temporary main bundle with its own cursors and icons.
class CursorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path resources = bundle.path / "Resources";
        std::filesystem::create_directories(resources / "cursors");
        std::filesystem::create_directories(resources / "icons");
        std::ofstream(resources / "cursors" / "Zoom.pdf") << "%PDF-1.4 zoom";
        std::ofstream(resources / "cursors" / "pencil.pdf") << "%PDF-1.4 pencil";
        std::ofstream(resources / "cursors" / "Cursors.plist") << CursorsPlist;
        std::ofstream(resources / "icons" / "Open.tif", std::ios::binary) << TwoPixelTiff();
        // The right name with unreadable contents, for the case where a file is found but cannot
        // be decoded.
        std::ofstream(resources / "icons" / "Broken.tif") << "not a picture";
        NSBundle::setMainBundlePath(NSStr(bundle.path.string()));
    }
    // Points the main bundle back at the module's folder. The temporary folder is a member and
    // outlives this call, so the bundle path never names a deleted folder.
    void TearDown() override { NSBundle::setMainBundlePath(NSStr(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr())); }

    // The description is the file name for a cursor from the bundle and the cursor's own name for
    // a standard one.
    static std::string NameOf(HCURSOR cursor) { return reinterpret_cast<NSObject*>(cursor)->description()->utf8(); }

    MiscTesting::TempFolder bundle;
    // Read while the fixture is constructed, before SetUp moves the main bundle.
    PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
};

TEST_F(CursorsTest, NamedCursorsComeFromTheirFileOrTheirDescription)
{
    const struct {
        const wchar_t* name;
        const char* file;
        CGFloat x, y;
    } cases[] = {
        {L"Zoom.pdf", "Zoom.pdf", 0, 0},  // a file of exactly that name: hot spot 0, 0
        {L"Pencil", "pencil.pdf", 2.5, 14},
    };
    for (const auto& c : cases) {
        HCURSOR cursor = LoadCursorW(nullptr, c.name);
        ASSERT_NE(nullptr, cursor) << c.name;
        EXPECT_EQ(c.file, NameOf(cursor));
        // SetCursor answers the cursor just set, where Win32 would answer the previous one.
        EXPECT_EQ(cursor, SetCursor(cursor));
        EXPECT_EQ(c.x, NSCursor::currentCursor()->hotSpot().x) << c.name;
        EXPECT_EQ(c.y, NSCursor::currentCursor()->hotSpot().y) << c.name;
        EXPECT_TRUE(DestroyCursor(cursor));
    }
    // No cursor changes with no handle.
    NSCursor* current = NSCursor::currentCursor();
    // Win32 would hide the cursor on null; here the call answers null and the current cursor
    // stays.
    EXPECT_EQ(nullptr, SetCursor(nullptr));
    EXPECT_EQ(current, NSCursor::currentCursor());
}

TEST_F(CursorsTest, StandardAndMissingCursors)
{
    HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
    ASSERT_NE(nullptr, arrow);
    EXPECT_EQ("arrowCursor", NameOf(arrow));
    SetCursor(arrow);
    EXPECT_EQ(NSCursor::arrowCursor(), NSCursor::currentCursor());
    ReleaseCocoaCursor(arrow);
    // The standard cursors are shared: every load answers the same one, which a release or a
    // destroy leaves standing (no wrapper made per load, none freed under another holder).
    for (int id : {IDC_ARROW, IDC_HAND}) {
        HCURSOR first = LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
        HCURSOR second = LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
        EXPECT_EQ(first, second) << id;
        EXPECT_TRUE(DestroyCursor(second));
        ReleaseCocoaCursor(second);
        EXPECT_EQ(id == IDC_HAND ? "pointingHandCursor" : "arrowCursor", NameOf(first));
        // The handle is used once more after the destroy and the release, which must not have
        // freed the shared cursor.
        SetCursor(first);
    }

    MiscTesting::ReportAndReturn errors;
    // A number with no cursor behind it, an unknown name, a description whose file is absent, an
    // empty name and a name with a path in it.
    for (const wchar_t* missing : {MAKEINTRESOURCEW(32513), L"NoSuchCursor", L"Lost", L"", L"../Zoom.pdf"}) {
        errors.Clear();
        EXPECT_EQ(nullptr, LoadCursorW(nullptr, missing));
        // At least one report, since a load may report more than once. Clearing first keeps the
        // last name's reports from passing for this one's.
        EXPECT_GE(errors.Count(), 1u);
    }
    // Without the description only cursors with their own file load.
    MiscTesting::TempFolder plain;
    // The second bundle gets both PDF files but no Cursors.plist.
    std::filesystem::create_directories(plain.path / "Resources" / "cursors");
    std::filesystem::copy(bundle.path / "Resources" / "cursors" / "Zoom.pdf", plain.path / "Resources" / "cursors");
    std::filesystem::copy(bundle.path / "Resources" / "cursors" / "pencil.pdf", plain.path / "Resources" / "cursors");
    NSBundle::setMainBundlePath(NSStr(plain.path.string()));
    errors.Clear();
    // pencil.pdf is there, but only the description links "Pencil" to it. "Zoom.pdf" below still
    // loads because it is the exact file name.
    EXPECT_EQ(nullptr, LoadCursorW(nullptr, L"Pencil"));
    EXPECT_EQ(1u, errors.Count());
    WEMU::CCursor zoom(LoadCursorW(nullptr, L"Zoom.pdf"));
    EXPECT_NE(nullptr, zoom.Handle());
}

TEST_F(CursorsTest, CursorObjectsLoadCursorResources)
{
    MiscTesting::ReportAndReturn errors;
    WEMU::CCursor missing;
    missing.LoadCursorW(L"Pencil");  // no cursor resource of that name
    EXPECT_GE(errors.Count(), 1u);
    // Takes out whatever the reported load may have left in the owner and destroys it here.
    if (HCURSOR loaded = missing.Detach())
        DestroyCursor(loaded);

    static int module;
    // The resource only has to exist under this type and name. Its data is a single zero byte, and
    // the picture still comes from pencil.pdf in the bundle.
    PortLayer::AddResourceW(&module, L"CURSOR", L"Pencil", "", 1);
    errors.Clear();
    {
        // The block ends before the errors are counted, so a report from the owner's cleanup would
        // fail the test too.
        WEMU::CCursor pencil;
        EXPECT_NE(nullptr, pencil.LoadCursorW(L"Pencil"));
        EXPECT_EQ("pencil.pdf", NameOf(pencil.Handle()));
    }
    PortLayer::DeleteResources(&module);
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(CursorsTest, MousePositionIsInScreenCoordinatesTruncated)
{
    // The fractions are cut off and not rounded: 10.7 gives 10, and 899.9 gives 899 instead of
    // 900.
    NSEvent::setMouseLocation(NSMakePoint(10.7, 899.9));
    tagPOINT point{-1, -1};
    EXPECT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(10, point.x);
    EXPECT_EQ(899, point.y);  // y grows upwards: near the top of the screen it is large
    EXPECT_TRUE(GetCursorPos() == PObj::CPoint(10, 899));
    // Answers TRUE but does not move the pointer: the next line still reads 899 and not 0.
    EXPECT_TRUE(SetCursorPos(0, 0));
    EXPECT_EQ(899, GetCursorPos().y);
}

TEST_F(CursorsTest, IconsLoadFromTheIconsFolder)
{
    WEMU::CIcon icon;
    // The name comes without its extension; the file is Open.tif.
    icon.LoadIcon(L"Open");
    ASSERT_NE(nullptr, icon.Handle());
    EXPECT_TRUE(WEMU::CIcon::GetIconSize(icon.Handle()) == PObj::CSize(2, 1));

    // The pixels arrive in place: red, then half-transparent blue.
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // A new bitmap starts out transparent, so the alpha read back below is the icon's own.
    CGContextRef c = CGBitmapContextCreate(nullptr, 2, 1, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), icon.Handle()->Ptr());
    const CGPixelRGBA left = CGBitmapContextGetPixel(c, 0, 0), right = CGBitmapContextGetPixel(c, 1, 0);
    CGContextRelease(c);
    EXPECT_EQ(255, left.red);
    EXPECT_EQ(255, left.alpha);
    // The context stores blue multiplied by alpha, about 128 here. Getting 255 shows that the
    // pixel reader divides the alpha out again.
    EXPECT_EQ(255, right.blue);
    // The file says 0x80, which is 128; one step is allowed for rounding.
    EXPECT_NEAR(128, right.alpha, 1);

    MiscTesting::ReportAndReturn errors;
    // One icon object serves all the failing loads, and its handle must be null after each of
    // them.
    WEMU::CIcon other;
    // One file does not exist, the other exists but is no picture. Both end in a null handle and
    // exactly one report.
    for (const wchar_t* name : {L"Missing", L"Broken"}) {
        errors.Clear();
        other.LoadIcon(name);
        EXPECT_EQ(nullptr, other.Handle()) << name;
        EXPECT_EQ(1u, errors.Count()) << name;
    }
    errors.Clear();
    // The icon itself exists and loaded above; asking for it at 16 x 16 with this mode is what
    // gets refused.
    other.LoadIcon(L"Open", 16, 16, WEMU::CIcon::LIM_Default);
    EXPECT_EQ(nullptr, other.Handle());
    EXPECT_EQ(1u, errors.Count());
}


// Icons come in whatever compression the artwork was saved with: an LZW icon of 2 x 1 pixels.
TEST_F(CursorsTest, CompressedIconsLoadToo)
{
    // SetUp has already created the icons folder, so only the file is new.
    const std::string path = (bundle.path / "Resources" / "icons" / "Packed.tif").string();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(nullptr, tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // Three samples leave no alpha channel, so the icon must come out opaque, which the alpha of
    // 255 below checks.
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One row of two pixels with three bytes each: green, then 10, 20, 30.
    uint8_t row[6] = {0, 255, 0, 10, 20, 30};
    TIFFWriteScanline(tiff, row, 0, 0);
    // Closing writes the directory to the file, so it has to come before the icon is loaded.
    TIFFClose(tiff);

    WEMU::CIcon icon;
    icon.LoadIcon(L"Packed");
    ASSERT_NE(nullptr, icon.Handle());
    EXPECT_TRUE(WEMU::CIcon::GetIconSize(icon.Handle()) == PObj::CSize(2, 1));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, 2, 1, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), icon.Handle()->Ptr());
    const CGPixelRGBA left = CGBitmapContextGetPixel(c, 0, 0), right = CGBitmapContextGetPixel(c, 1, 0);
    CGContextRelease(c);
    EXPECT_EQ(255, left.green);
    EXPECT_EQ(0, left.red);
    EXPECT_EQ(255, left.alpha);
    // Exact values can be expected because LZW loses nothing and an opaque pixel is not changed by
    // premultiplying.
    EXPECT_EQ(10, right.red);
    EXPECT_EQ(20, right.green);
    EXPECT_EQ(30, right.blue);
}

}  // namespace
