// Regions: combining by mode, filling, framing and the clip.
#include "GdiTesting.h"
#include "Wemu/GdiWrappers.h"

using namespace GdiTesting;

namespace {

class Regions : public GdiTest {
protected:
    // The brush is handed to FillRgn directly and never selected into the context, so a test can
    // select another one and see which was used.
    void Fill(RGN* region)
    {
        WEMU::CBrush brush;
        brush.CreateSolidBrush(RGB(0, 255, 0));
        EXPECT_TRUE(FillRgn(c, region, brush.Handle()));
    }
    // White has full green as well, so only the missing red tells a filled pixel from the
    // background.
    bool Filled(int x, int y) const { return At(x, y).g == 255 && At(x, y).r == 0; }
};

TEST_F(Regions, CombineByModeAsWin32Does)
{
    // The flags say which probes must turn green: (5, 5) lies in a alone, (15, 15) in both and
    // (25, 25) in b alone.
    const struct {
        int mode;
        int kind;
        bool aOnly, both, bOnly;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, false, true, false},  {RGN_OR, COMPLEXREGION, true, true, true},
        {RGN_XOR, COMPLEXREGION, true, false, true},  {RGN_DIFF, COMPLEXREGION, true, false, false},
        {RGN_COPY, SIMPLEREGION, true, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        // Repainted in every round, or green from the last mode would count for this one: (25, 25)
        // filled by RGN_XOR would fail RGN_DIFF.
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, W, H));
        WEMU::CRgn a, b, result;
        a.CreateRectRgn(0, 0, 20, 20);
        b.CreateRectRgn(10, 10, 30, 30);
        // CombineRgn writes into a region that exists already, so an empty one is made first.
        result.CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(result, a, b, k.mode), k.kind);
        Fill(result);
        EXPECT_EQ(Filled(5, 5), k.aOnly);
        EXPECT_EQ(Filled(15, 15), k.both);
        EXPECT_EQ(Filled(25, 25), k.bOnly);
        EXPECT_FALSE(Filled(35, 35));
        // This point is within the box around both squares but in neither of them, so filling the
        // bounding box of the union would be noticed.
        EXPECT_FALSE(Filled(25, 5));
    }
    WritePng("regions.png");
}

TEST_F(Regions, DisjointIntersectionIsEmptyAndSourcesMayBeTheDestination)
{
    WEMU::CRgn a, b;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(20, 0, 30, 10);
    WEMU::CRgn empty;
    empty.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(empty, a, b, RGN_AND), NULLREGION);
    Fill(empty);
    EXPECT_FALSE(Filled(5, 5));

    // b now holds both rectangles, x 0 to 10 and 20 to 30. The next line depends on that: a minus
    // b is empty only because b has taken in a.
    EXPECT_EQ(CombineRgn(b, a, b, RGN_OR), COMPLEXREGION);  // destination = source 2
    EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), NULLREGION);   // destination = source 1
    Fill(b);
    EXPECT_TRUE(Filled(5, 5));
    EXPECT_TRUE(Filled(25, 5));
    // The gap between the two rectangles stays unpainted.
    EXPECT_FALSE(Filled(15, 5));

    // Created only here, so that the two bad calls below return 0 and are counted: one has a mode
    // past RGN_COPY, the last valid one, the other has no destination.
    ReportAndReturn reporting;
    EXPECT_EQ(CombineRgn(a, a, b, 6), 0);
    EXPECT_EQ(CombineRgn(nullptr, a, b, RGN_OR), 0);
    EXPECT_EQ(reporting.Count(), 2u);
}

TEST_F(Regions, FillAndFrameUseTheirBrushAndLeaveTheContext)
{
    WEMU::CBrush selected;
    selected.CreateSolidBrush(RGB(255, 0, 0));
    // With red selected, the green pixel below proves that FillRgn took the brush it was given.
    WEMU::CGdiObjectSwitcher use(c, selected.Handle());
    WEMU::CRgn region;
    region.CreateRectRgn(10, 10, 20, 20);
    Fill(region);
    EXPECT_TRUE(Filled(15, 15));
    // A green fill colour left behind in the context would read 0 here.
    EXPECT_DOUBLE_EQ(CGContextGetFillColor(c).red, 1.0);

    WEMU::CBrush blue;
    blue.CreateSolidBrush(RGB(0, 0, 255));
    WEMU::CRgn framed;
    framed.CreateRectRgn(30, 10, 50, 30);
    // The left edge at x = 30 gets a line from 28.5 to 31.5. Columns 29 and 30 are covered whole,
    // and column 32 is clear of it.
    EXPECT_TRUE(FrameRgn(c, framed, blue.Handle(), 1, 3));  // line width 3, centred on the box
    ExpectAt(29, 20, Blue);
    ExpectAt(30, 20, Blue);
    ExpectAt(32, 20, White);
    EXPECT_FALSE(FillRgn(nullptr, region, blue.Handle()));
    WritePng("fill-frame.png");
}

TEST_F(Regions, BoundingBoxAndClipRegionFollowTheClip)
{
    WEMU::CRgn region;
    region.CreateRectRgn(40, 30, 80, 60);
    CGRect box;
    // The region runs to 80 x 60, so the picture's edge cuts it to 60 - 40 = 20 wide and 40 - 30 =
    // 10 high.
    region.Handle()->BoundingBox(c, &box);  // the picture is 60 x 40
    EXPECT_TRUE(CGRectEqualToRect(box, CGRectMake(40, 30, 20, 10)));

    CGContextClipToRect(c, CGRectMake(5, 6, 10, 10));
    WEMU::CRgn clip;
    clip.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c, clip), 1);
    clip.Handle()->BoundingBox(c, &box);
    EXPECT_TRUE(CGRectEqualToRect(box, CGRectMake(5, 6, 10, 10)));
    Fill(clip);
    // The clip spans x 5 to 15 and y 6 to 16 with the far edges left out, so (14, 15) is its last
    // pixel and x = 15 is already outside.
    EXPECT_TRUE(Filled(5, 6));
    EXPECT_TRUE(Filled(14, 15));
    EXPECT_FALSE(Filled(15, 15));
    EXPECT_EQ(GetClipRgn(nullptr, clip), 0);
}

TEST_F(Regions, OnlyRectangularRegionsAreSupported)
{
    ReportAndReturn reporting;
    RECT rect{0, 0, 10, 10};
    POINT points[3] = {{0, 0}, {5, 0}, {0, 5}};
    EXPECT_EQ(CreateEllipticRgn(0, 0, 10, 10), nullptr);
    EXPECT_EQ(CreateEllipticRgnIndirect(&rect), nullptr);
    EXPECT_EQ(CreateRoundRectRgn(0, 0, 10, 10, 2, 2), nullptr);
    EXPECT_EQ(CreatePolygonRgn(points, 3, 1), nullptr);
    EXPECT_EQ(PathToRegion(c), nullptr);
    RGN* region = CreateRectRgnIndirect(&rect);
    EXPECT_EQ(GetRgnBox(region, &rect), 0);
    // One report for each of the five refused ways to make a region, and one for GetRgnBox. The
    // rectangular region adds none.
    EXPECT_EQ(reporting.Count(), 6u);
    EXPECT_TRUE(DeleteObject(region));
}

}  // namespace
