// Points, sizes and rectangles.
#include <gtest/gtest.h>

#include "ArchiveTesting.h"
#include "PObj/GeometryTools.h"

using PObj::CPoint;
using PObj::CRect;
using PObj::CSize;

namespace {

// Compares edge by edge, so a failure shows which edge is wrong; a plain tagRECT converts to CRect
// on the way in.
void ExpectRect(const CRect& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(l, r.left);
    EXPECT_EQ(t, r.top);
    EXPECT_EQ(rr, r.right);
    EXPECT_EQ(b, r.bottom);
}

TEST(Rect, DefaultIsEmptyAndNull)
{
    CRect r;
    EXPECT_TRUE(r.IsRectEmpty());
    EXPECT_TRUE(r.IsRectNull());
}

// The left and top edges belong to the rectangle: with left 0 and width 10, x runs from 0 to 9.
TEST(Rect, PointsOnTheRightAndBottomEdgeAreOutside)
{
    CRect r(0, 0, 10, 5);
    struct {
        CPoint p;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{9, 4}, true}, {{10, 0}, false}, {{0, 5}, false}, {{-1, 2}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, r.PtInRect(c.p)) << c.p.x << "," << c.p.y;
}

TEST(Rect, InflateAndDeflateNeverInvert)
{
    CRect r(0, 0, 15, 15);
    // Taking 10 off both sides would give left 10 and right 5; the right edge stops at the left
    // one, so the width is 0 instead of -5.
    r.DeflateRect(10, 10);
    ExpectRect(r, 10, 10, 10, 10);
    EXPECT_TRUE(r.IsRectEmpty());

    CRect s(0, 0, 10, 10);
    s.InflateRect(1, 2, 3, 4);
    ExpectRect(s, -1, -2, 13, 14);
    s.DeflateRect(CSize(1, 1));
    ExpectRect(s, 0, -1, 12, 13);
}

TEST(Rect, Semantics)
{
    CRect n(10, 20, 0, 5);
    EXPECT_LT(n.Width(), 0);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    ExpectRect(n, 0, 5, 10, 20);

    // The edges add up to -3, halved towards zero to -1; rounding down would give -2.
    EXPECT_EQ(CPoint(-1, -1), CRect(-3, -3, 0, 0).CenterPoint());
    EXPECT_TRUE(CRect(0, 0, 1, 1).IncludesRect(CRect(50, 50, 50, 60)));  // empty, even outside
    // Inclusion compares edges, so sharing the right and bottom edge still counts as inside.
    EXPECT_TRUE(CRect(0, 0, 10, 10).IncludesRect(CRect(2, 2, 10, 10)));
    EXPECT_FALSE(CRect(0, 0, 10, 10).IncludesRect(CRect(2, 2, 11, 10)));

    CRect o(1, 2, 3, 4);
    o.OffsetRect(CSize(10, 20));
    ExpectRect(o, 11, 22, 13, 24);
    EXPECT_EQ(CSize(2, 2), o.Size());
    EXPECT_EQ(CPoint(13, 22), o.TopRight());
    EXPECT_EQ(CPoint(11, 24), o.BottomLeft());
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

// Rectangles that lie apart meet in all zeros, not in the inverted {20, 20, 10, 10} that the
// larger left and smaller right edges would give. The union is the bounding box, so it also covers
// the gap between them.
TEST(Rect, IntersectionAndUnion)
{
    struct {
        CRect a, b, meet, join;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}},  // touching edges share nothing
        {{0, 0, 0, 0}, {2, 2, 4, 4}, {0, 0, 0, 0}, {2, 2, 4, 4}},        // empty rectangles add nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.meet, c.a & c.b);
        EXPECT_EQ(c.join, c.a | c.b);
        CRect m = c.a;
        m &= c.b;
        EXPECT_EQ(c.meet, m);
    }
}

TEST(PointAndSize, Arithmetic)
{
    CPoint p(1, 2);
    p += CSize(3, 4);
    EXPECT_EQ(CPoint(4, 6), p);
    p -= CSize(1, 1);
    EXPECT_EQ(CPoint(3, 5), p);
    EXPECT_EQ(CSize(2, 3), CPoint(3, 5) - CPoint(1, 2));
    EXPECT_EQ(CPoint(0, 0), CPoint(3, 5) - CSize(3, 5));
    EXPECT_EQ(CSize(-2, -3), -CSize(2, 3));
    EXPECT_EQ(CSize(3, 5), CSize(1, 2) + CSize(2, 3));
    EXPECT_TRUE(CSize(1, 2) != CSize(2, 1));
}

}  // namespace

TEST(Rect, ScalingManyRectanglesAndThePortLayerIntersection)
{
    ExpectRect(CRect(1, 10, 20, 30) * 3, 3, 30, 60, 90);
    ExpectRect(CRect(3, 31, 60, -91) / 3, 1, 10, 20, -30);  // truncating

    PObj::CArray<CRect> rects;
    ExpectRect(PObj::UnionRect(rects), 0, 0, 0, 0);
    rects.Add(CRect(5, 5, 5, 9));  // empty: left out
    ExpectRect(PObj::UnionRect(rects), 0, 0, 0, 0);
    rects.Add(CRect(10, 20, 30, 50));
    rects.Add(CRect(-4, 30, 0, 31));
    // The empty rectangle's top of 5 would have replaced 20 here if it had counted.
    ExpectRect(PObj::UnionRect(rects), -4, 20, 30, 50);

    tagRECT out = {1, 2, 3, 4};
    const CRect a(-10, -10, 10, 10), b(0, -5, 20, 100), line(0, -100, 0, 100);
    EXPECT_EQ(TRUE, IntersectRect(&out, &a, &b));
    ExpectRect(out, 0, -5, 10, 10);
    // The rectangle line crosses a but has no width, so nothing is shared; the output is cleared
    // and does not keep the earlier result.
    EXPECT_EQ(FALSE, IntersectRect(&out, &a, &line));
    ExpectRect(out, 0, 0, 0, 0);
    out = b;
    EXPECT_EQ(TRUE, IntersectRect(&out, &a, &out));  // the output may be an input
    ExpectRect(out, 0, -5, 10, 10);
}

// No version or class name goes before the fields: x, y, then left, top, right, bottom make six
// integers in 24 bytes. The load takes negative values too, so signs must survive.
TEST(PointAndRect, ArchiveFormsAreTheirFieldsAsIntegers)
{
    PObjTesting::CArchiveFolder folder;
    EXPECT_EQ(PObjTesting::IntBytes({13, 14, 11, 834, 143, 10066329}),
              folder.Store([](PObj::CArchive& archive) { archive << CPoint(13, 14) << CRect(11, 834, 143, 10066329); }));
    CPoint point;
    CRect rect;
    folder.Load(PObjTesting::IntBytes({-23, 635, 1, -2, 3, -4}),
                [&](PObj::CArchive& archive) { archive >> point >> rect; });
    EXPECT_TRUE(point == CPoint(-23, 635));
    ExpectRect(rect, 1, -2, 3, -4);
}
