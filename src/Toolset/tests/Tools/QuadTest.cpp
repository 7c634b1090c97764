/*
 * Checks CQuad and CQuadRegion on small coordinates whose results can be worked out by hand. The
 * single-quad tests cover points, intersection, area and distance; the region tests build lists of
 * quads and check lookup, envelope, intersection, area and cutting out a rectangle. Quads are
 * addressed by their position in the region, so the order in which the tests add them decides the
 * expected indexes. The shared diamond stands for shapes that are not upright rectangles and fill
 * only part of their bounds.
 */
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "Toolset/Tools/QuadRegion.h"

using PObj::CPoint;
using PObj::CRect;

namespace {

// The diamond with corners (5, 0), (10, 5), (5, 10) and (0, 5).
const CQuad diamond(CPoint(5, 0), CPoint(10, 5), CPoint(0, 5), CPoint(5, 10));

// Keeps the order of the rectangles. An empty list gives a region without quads, which the Exclude
// cases use for "nothing left".
CQuadRegion RegionOf(const std::vector<CRect>& rects)
{
    CQuadRegion region;
    PObj::CArray<CRect> array;
    for (const CRect& r : rects)
        array.Add(r);
    region.AddRects(array);
    return region;
}

}  // namespace

TEST(Quad, PointInQuad)
{
    const CQuad square(CRect(0, 0, 10, 10));
    // A rectangle owns its left and top border but not its right and bottom one: (0, 0) and (9, 9)
    // are in, (10, 5) and (5, 10) are out. The diamond holds points with |x-5| + |y-5| <= 5: (2,
    // 3) gives 3 + 2 = 5 and is in, (8, 8) gives 6 and is out.
    const struct {
        const CQuad* quad;
        CPoint point;
        bool inside;
    } cases[] = {
        {&square, {0, 0}, true},   {&square, {9, 9}, true},    {&square, {0, 5}, true},
        {&square, {10, 5}, false}, {&square, {5, 10}, false},  {&square, {-1, 0}, false},
        {&diamond, {5, 5}, true},  {&diamond, {1, 1}, false},  {&diamond, {2, 3}, true},  // on the edge
        {&diamond, {8, 8}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, c.quad->PtInQuad(c.point)) << c.point.x << "," << c.point.y;
}

TEST(Quad, Intersection)
{
    // Touching counts as meeting here, though PtInQuad leaves out the right and bottom border.
    // Near the diamond, the edge runs along x + y = 5: the corner (2, 2) gives 4 and stays
    // outside, (3, 3) gives 6 and crosses it.
    const struct {
        CQuad a;
        CQuad b;
        bool meet;
        const char* what;
    } cases[] = {
        {CQuad(CRect(0, 0, 10, 10)), CQuad(CRect(10, 10, 20, 20)), true, "touching at a corner"},
        {CQuad(CRect(0, 0, 10, 10)), CQuad(CRect(10, 0, 20, 10)), true, "sharing a border line"},
        {CQuad(CRect(0, 0, 10, 10)), CQuad(CRect(11, 0, 20, 10)), false, "apart"},
        {CQuad(CRect(0, 0, 10, 10)), CQuad(CRect(5, 5, 15, 15)), true, "overlapping"},
        {CQuad(CRect(0, 0, 100, 100)), CQuad(CRect(40, 40, 60, 60)), true, "inside, no edges cross"},
        {CQuad(CRect(40, 40, 60, 60)), CQuad(CRect(0, 0, 100, 100)), true, "around"},
        {diamond, CQuad(CRect(0, 0, 2, 2)), false, "in the diamond's bounds only"},
        {diamond, CQuad(CRect(0, 0, 3, 3)), true, "crossing the diamond's edge"},
        {diamond, CQuad(CRect(4, 4, 6, 6)), true, "inside the diamond"},
    };
    for (const auto& c : cases) {
        // Asked both ways, as the answer must not depend on which quad contains the other.
        EXPECT_EQ(c.meet, c.a.HasIntersect(c.b)) << c.what;
        EXPECT_EQ(c.meet, c.b.HasIntersect(c.a)) << c.what << " (reversed)";
    }
}

TEST(Quad, AreaDistanceAndRegionsNotProvided)
{
    EXPECT_DOUBLE_EQ(200.0, CQuad(CRect(0, 0, 10, 20)).Square());
    // Half the product of the diagonals: 10 * 10 / 2.
    EXPECT_DOUBLE_EQ(50.0, diamond.Square());
    EXPECT_DOUBLE_EQ(5.0, CQuad::distance(CPoint(0, 0), CPoint(3, 4)));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { diamond.CreateRgn(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { diamond.CreateRgnInRect(CRect(0, 0, 1, 1)); }));
}

TEST(QuadRegion, UnionOfQuads)
{
    // Two overlapping rectangles and the diamond further right.
    CQuadRegion region = RegionOf({CRect(0, 0, 10, 10), CRect(5, 5, 20, 15)});
    CQuad moved(diamond);
    moved.Offset(30, 0);
    // Copied before the diamond joins, so it holds just the two rectangles. In the region "all"
    // they are quads 0 and 1, and the moved diamond is quad 2.
    CQuadRegion both(region);
    PObj::CArray<CQuad> quads;
    region.GetQuads().CopyTo(quads);
    quads.Add(moved);
    CQuadRegion all(quads);

    // First and last differ only where quads overlap: (7, 7) lies in both rectangles. (31, 1) is
    // within the diamond's bounds but outside its edge.
    const struct {
        CPoint point;
        bool in;
        int first;
        int last;
    } cases[] = {
        {{2, 2}, true, 0, 0},   {{7, 7}, true, 0, 1},    {{15, 12}, true, 1, 1},
        {{15, 2}, false, -1, -1}, {{35, 5}, true, 2, 2}, {{31, 1}, false, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.in, all.PtInRegion(c.point)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.first, all.FindFirstQuad(c.point)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.last, all.FindLastQuad(c.point)) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(0, all.FindFirstQuad(CRect(8, 8, 9, 9)));
    EXPECT_EQ(1, all.FindLastQuad(CRect(8, 8, 9, 9)));
    EXPECT_EQ(-1, all.FindFirstQuad(CRect(50, 50, 60, 60)));

    EXPECT_EQ(CRect(0, 0, 40, 15), all.GetEnvelopingRect());
    // The end index is exclusive: 1 and 3 take quads 1 and 2, that is (5, 5, 20, 15) and (30, 0,
    // 40, 10).
    EXPECT_EQ(CRect(5, 0, 40, 15), all.GetEnvelopingRect(1, 3));
    EXPECT_EQ(CRect(), CQuadRegion().GetEnvelopingRect());
    // An empty index range is an error, while a region without quads just gives an empty
    // rectangle.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { all.GetEnvelopingRect(1, 1); }));
    // The middle, -1.5, is rounded towards zero, not down to -2.
    EXPECT_EQ(CPoint(-1, -1), CQuadRegion(CRect(-3, -3, 0, 0)).CenterPoint());

    EXPECT_TRUE(all.HasIntersect(CQuadRegion(CRect(19, 14, 25, 25))));
    EXPECT_FALSE(all.HasIntersect(CQuadRegion(CRect(21, 0, 29, 4))));  // inside the envelope, between the quads
    EXPECT_FALSE(all.HasIntersect(CQuadRegion(CRect(50, 50, 60, 60))));
    EXPECT_TRUE(all.HasIntersect(CRect(31, 1, 34, 4)));
    EXPECT_FALSE(both.HasIntersect(moved));

    // The areas are simply added, so the 5 by 5 overlap of the rectangles counts twice: 300, where
    // the covered area is 275.
    EXPECT_DOUBLE_EQ(100.0 + 150.0 + 50.0, all.Square());
    EXPECT_TRUE(both == region);
    EXPECT_TRUE(all != region);
    all.Offset(1, 2);
    EXPECT_EQ(CRect(1, 2, 41, 17), all.GetEnvelopingRect());
}

TEST(QuadRegion, Exclude)
{
    // The pieces are a full-width band above the cut, the parts left and right of it, and a
    // full-width band below. For the first case their areas are 30 + 9 + 12 + 40 = 91, which is
    // 100 less the 9 cut out.
    const struct {
        CRect cut;
        std::vector<CRect> left;
        const char* what;
    } cases[] = {
        {CRect(3, 3, 6, 6), {CRect(0, 0, 10, 3), CRect(0, 3, 3, 6), CRect(6, 3, 10, 6), CRect(0, 6, 10, 10)},
         "from the middle: four bands"},
        {CRect(-1, -1, 11, 11), {}, "covering: removed"},
        {CRect(0, 0, 10, 10), {}, "exactly covering: removed"},
        {CRect(5, -5, 15, 15), {CRect(0, 0, 5, 10)}, "the right half"},
        {CRect(20, 20, 30, 30), {CRect(0, 0, 10, 10)}, "apart: kept"},
        {CRect(0, 0, 10, 4), {CRect(0, 4, 10, 10)}, "the top band"},
    };
    for (const auto& c : cases) {
        CQuadRegion region(CRect(0, 0, 10, 10));
        region.Exclude(c.cut);
        EXPECT_TRUE(region == RegionOf(c.left)) << c.what;
    }

    // Pieces of a later quad are appended behind the walk; a non-rectangular quad stays as it is; an
    // empty rectangle goes.
    CQuadRegion region = RegionOf({CRect(0, 0, 10, 10), CRect(20, 0, 30, 10), CRect(5, 5, 5, 9)});
    PObj::CArray<CQuad> quads;
    region.GetQuads().CopyTo(quads);
    quads.Add(diamond);
    CQuadRegion mixed(quads);
    // The first rectangle is covered and goes. The second leaves (25, 0, 30, 10), which is
    // appended and so ends up behind the diamond. The diamond is kept although the cut covers it
    // entirely.
    mixed.Exclude(CRect(0, 0, 25, 10));
    EXPECT_EQ(2, mixed.GetQuadCount());
    EXPECT_TRUE(mixed.GetQuads()[0] == diamond);
    EXPECT_TRUE(mixed.GetQuads()[1] == CQuad(CRect(25, 0, 30, 10)));
}
