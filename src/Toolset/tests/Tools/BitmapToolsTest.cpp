/*
 * Checks the in-memory layout of Windows bitmap headers, the size and resolution read back from
 * them, and the parsing of resource identifiers from raw bytes. CBitmapInfoHeader builds a header
 * with the palette or masks behind it; BitmapTools reads such a block either directly or through a
 * global memory handle. CStoredResourceID consumes bytes from a cursor and a remaining count that
 * the caller owns, and moves both past what it has read. Bad arguments are expected to raise
 * internal errors, observed through PObjTesting.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PObjTesting.h"
#include "ToolsTesting.h"
#include "Toolset/Tools/BitmapTools.h"
#include "Toolset/Tools/ResourcesTools.h"

namespace {

// bmiColors is declared with one element, but the palette continues behind it in the same block.
// The index must stay below the number of colours of the depth, and the reference is valid only as
// long as info lives.
const RGBQUAD& Entry(const CBitmapInfoHeader& info, int i)
{
    return info.BitmapInfo()->bmiColors[i];
}

}  // namespace

TEST(BitmapInfoHeader, BlockSizesAndFields)
{
    // The size is the 40-byte header plus what follows it. Palettes take 4 bytes per colour: 2
    // colours give 48, 16 give 104, 256 give 1064. At 16 bits three 4-byte masks follow, giving
    // 52; at 24 and 32 bits nothing does.
    const struct {
        int bits;
        int size;
    } cases[] = {{1, 48}, {4, 104}, {8, 1064}, {16, 52}, {24, 40}, {32, 40}};
    for (const auto& c : cases) {
        CBitmapInfoHeader info(PObj::CSize(3, 2), c.bits, 11811, 3937, true, true);
        EXPECT_EQ(c.size, info.GetBitmapInfoSize()) << c.bits;
        const BITMAPINFOHEADER* h = info.BitmapInfoHeader();
        EXPECT_EQ(40u, h->biSize);
        EXPECT_EQ(3, h->biWidth);
        EXPECT_EQ(2, h->biHeight);
        EXPECT_EQ(1, h->biPlanes);
        EXPECT_EQ(c.bits, h->biBitCount);
        EXPECT_EQ(0u, h->biCompression);
        EXPECT_EQ(11811, h->biXPelsPerMeter);
        EXPECT_EQ(3937, h->biYPelsPerMeter);
        // Zero stands for the full palette of the depth in this format.
        EXPECT_EQ(0u, h->biClrUsed);
    }
    // The false flag asks for rows from the top down, which the format expresses as a negative
    // height.
    CBitmapInfoHeader topDown(PObj::CSize(3, 2), 24, 0, 0, false, true);
    EXPECT_EQ(-2, topDown.BitmapInfoHeader()->biHeight);
}

TEST(BitmapInfoHeader, GreyPalettesAndMasks)
{
    CBitmapInfoHeader black(PObj::CSize(3, 2), 8, 0, 0, true, true);
    EXPECT_EQ(0, Entry(black, 0).rgbRed);
    EXPECT_EQ(255, Entry(black, 255).rgbBlue);
    EXPECT_EQ(128, Entry(black, 128).rgbGreen);
    EXPECT_EQ(0, Entry(black, 255).rgbReserved);
    // The last argument picks the direction of the ramp: true runs from black to white, false from
    // white to black.
    CBitmapInfoHeader white(PObj::CSize(3, 2), 8, 0, 0, true, false);
    EXPECT_EQ(255, Entry(white, 0).rgbRed);
    EXPECT_EQ(0, Entry(white, 255).rgbRed);
    CBitmapInfoHeader sixteen(PObj::CSize(1, 1), 4, 0, 0, true, true);
    // Sixteen greys spread over 0 to 255 lie 255 / 15 = 17 apart, so entry 1 is 0x11 and entry 15
    // is 0xFF.
    EXPECT_EQ(0x11, Entry(sixteen, 1).rgbRed);
    EXPECT_EQ(0xFF, Entry(sixteen, 15).rgbRed);

    CBitmapInfoHeader masks(PObj::CSize(1, 1), 16, 0, 0, true, true);
    uint32_t stored[3];
    // The masks directly follow the header where a palette would otherwise start. They give five
    // bits each to red, green and blue, in that order, and leave the top bit unused.
    memcpy(stored, reinterpret_cast<const unsigned char*>(masks.BitmapInfo()) + 40, sizeof(stored));
    EXPECT_EQ(0x7C00u, stored[0]);
    EXPECT_EQ(0x3E0u, stored[1]);
    EXPECT_EQ(0x1Fu, stored[2]);
}

TEST(BitmapInfoHeader, CopiedHeaderRunsWhiteFirst)
{
    CBitmapInfoHeader source(PObj::CSize(5, 7), 1, 100, 200, false, true);
    // Only the 40 header bytes are handed over, and they don't record the order of the greys. The
    // copy therefore starts with white although the source was built black first.
    CBitmapInfoHeader copy(*source.BitmapInfoHeader());
    EXPECT_EQ(48, copy.GetBitmapInfoSize());
    EXPECT_EQ(0, memcmp(source.BitmapInfoHeader(), copy.BitmapInfoHeader(), 40));
    EXPECT_EQ(255, Entry(copy, 0).rgbRed);
}

TEST(BitmapInfoHeader, BadSizesAndDepthsAreInternalErrors)
{
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBitmapInfoHeader(PObj::CSize(0, 1), 8, 0, 0, true, true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBitmapInfoHeader(PObj::CSize(1, 0), 8, 0, 0, true, true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBitmapInfoHeader(PObj::CSize(1, 1), 2, 0, 0, true, true); }));
    // A width of 0 has to be refused on this path too, where the size comes from an existing
    // header and not from a CSize.
    BITMAPINFOHEADER header = {40, 0, 1, 1, 8, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CBitmapInfoHeader copy(header); }));
}

TEST(BitmapTools, ResolutionsAndSizes)
{
    // The expected values fit a division by 39.37 inches per metre, rounded up: 2834 gives 71.98
    // and so 72, and even 1 pixel per metre gives 1, while 0 stays 0. The largest int shows that
    // the calculation doesn't overflow.
    const struct {
        int pixelsPerMeter;
        int dpi;
    } cases[] = {{11811, 300}, {3937, 100}, {1, 1}, {0, 0}, {2834, 72}, {2147483647, 54546194}};
    for (const auto& c : cases) {
        BITMAPINFOHEADER header = {40, 1, 1, 1, 24, 0, 0, c.pixelsPerMeter, c.pixelsPerMeter, 0, 0};
        EXPECT_EQ(c.dpi, BitmapTools::GetXResolution(header)) << c.pixelsPerMeter;
        EXPECT_EQ(c.dpi, BitmapTools::GetYResolution(header)) << c.pixelsPerMeter;
    }
    // Negative dimensions are answered as absolute values, whereas a negative resolution is an
    // error.
    BITMAPINFOHEADER negative = {40, -4, -6, 1, 24, 0, 0, -1, 0, 0, 0};
    EXPECT_EQ(PObj::CSize(4, 6), BitmapTools::GetSize(negative));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { BitmapTools::GetXResolution(negative); }));
    BITMAPINFOHEADER empty = {40, 0, 6, 1, 24, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { BitmapTools::GetSize(empty); }));
}

TEST(BitmapTools, HeadersInGlobalMemory)
{
    CBitmapInfoHeader info(PObj::CSize(640, 480), 8, 11811, 2834, true, true);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(info.GetBitmapInfoSize()));
    ASSERT_NE(nullptr, memory);
    {
        // Moveable memory has no fixed address until it is locked. The holder lives in its own
        // block so that its lock is gone before the functions under test take theirs.
        CDibHolder holder(memory);
        memcpy(holder.Data(), info.BitmapInfo(), static_cast<size_t>(info.GetBitmapInfoSize()));
    }
    EXPECT_EQ(PObj::CSize(640, 480), BitmapTools::GetSize(memory));
    EXPECT_EQ(300, BitmapTools::GetXResolution(memory));
    EXPECT_EQ(72, BitmapTools::GetYResolution(memory));
    // GlobalUnlock answers false when the lock count is already zero, so a lock left behind by the
    // calls above would show here.
    EXPECT_FALSE(GlobalUnlock(memory));  // every lock was given back
    EXPECT_EQ(nullptr, GlobalFree(memory));
    // The handle has been freed by now, and this is the named error expected for it.
    EXPECT_EQ(L"ERR_NO_GDI_RESOURCE", PObjTesting::CheckErrorOf([&] { BitmapTools::GetSize(memory); }));
    EXPECT_FALSE(BitmapTools::IsGdiBitmap(nullptr));
}

TEST(StoredResourceID, NumbersAndTexts)
{
    // The marker FF FF announces a number, stored low byte first, here 7. The fifth byte belongs
    // to whatever follows and must stay unread, so one byte remains.
    const unsigned char numeric[] = {0xFF, 0xFF, 0x07, 0x00, 0xAA};
    const unsigned char* cursor = numeric;
    int remaining = sizeof(numeric);
    ResourcesTools::CStoredResourceID id(cursor, remaining);
    EXPECT_TRUE(id.IsResourceIDNumeric());
    EXPECT_EQ(7u, id.GetLoadedID());
    EXPECT_EQ(numeric + 4, cursor);
    EXPECT_EQ(1, remaining);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { id.GetLoadedString(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { id.GetStringFromResource(); }));

    // Text is stored in 32-bit units up to a zero. Three characters and the terminator take 16 of
    // the 20 bytes, which leaves the last unit for the next reader.
    const uint32_t text[] = {'A', 'b', 0x20AC, 0, 0xFFFF};
    cursor = reinterpret_cast<const unsigned char*>(text);
    remaining = sizeof(text);
    // Loading again replaces the number held so far, so one object can walk through several
    // identifiers.
    id.Load(cursor, remaining);
    EXPECT_FALSE(id.IsResourceIDNumeric());
    EXPECT_EQ(16, id.GetLoadedSize());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(text) + 16, cursor);
    EXPECT_EQ(4, remaining);
    EXPECT_TRUE(id.GetLoadedString() == PObj::CUnicodeString(L"Ab\u20AC"));
    EXPECT_TRUE(id.GetStringFromResource() == PObj::CUnicodeString(L"Ab\u20AC"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { id.GetLoadedID(); }));
}

TEST(StoredResourceID, MalformedDataIsAnInternalError)
{
    const unsigned char shortNumber[] = {0xFF, 0xFF, 0x07};
    const uint32_t unterminated[] = {'A', 'B'};
    // In turn: no data at all, half a marker, a marker with half a number, and a text whose
    // terminator doesn't come before the data ends.
    const struct {
        const unsigned char* data;
        int size;
    } cases[] = {
        {nullptr, 8},
        {shortNumber, 1},
        {shortNumber, 3},
        {reinterpret_cast<const unsigned char*>(unterminated), 8},
    };
    for (const auto& c : cases) {
        const unsigned char* cursor = c.data;
        int remaining = c.size;
        ResourcesTools::CStoredResourceID id;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { id.Load(cursor, remaining); })) << c.size;
        // A failed load must not consume anything from the caller's count.
        EXPECT_EQ(c.size, remaining);
    }
    DWORD size = 5;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { ResourcesTools::WinLoadResourceW(L"A", L"B", size); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ResourcesTools::LoadStringEx(nullptr, 1, 0); }));
}
