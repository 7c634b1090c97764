// The quadrangles of the perspective frame: validity, containment and the side tests.
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "PelmUI/Quadrangle.h"

namespace {

using PObj::CPoint;
using PObj::CRect;
using PObj::CSize;

TEST(Quadrangle, Validity)
{
    struct Case {
        const char* what;
        CQuadrangle quad;
        bool normal;
    } cases[] = {
        {"a rectangle corner by corner", CQuadrangle(CPoint(0, 0), CPoint(10, 0), CPoint(0, 10), CPoint(10, 10)), true},
        {"a convex trapezium", CQuadrangle(CPoint(2, 0), CPoint(8, 0), CPoint(0, 10), CPoint(10, 10)), true},
        {"two equal corners", CQuadrangle(CPoint(0, 0), CPoint(0, 0), CPoint(0, 10), CPoint(10, 10)), false},
        {"three collinear corners", CQuadrangle(CPoint(0, 0), CPoint(5, 5), CPoint(0, 10), CPoint(10, 10)), false},
        {"crossing sides (bottom corners exchanged)", CQuadrangle(CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(0, 10)), false},
        {"counter-clockwise (mirrored)", CQuadrangle(CPoint(10, 0), CPoint(0, 0), CPoint(10, 10), CPoint(0, 10)), false},
        {"concave", CQuadrangle(CPoint(0, 0), CPoint(10, 0), CPoint(0, 10), CPoint(3, 3)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.quad.IsNormal(), c.normal) << c.what;
}

TEST(Quadrangle, ContainmentAndBoxes)
{
    const CQuadrangle quadrangle(CRect(0, 0, 10, 10));
    const CQuad quad(CRect(0, 0, 10, 10));
    struct Case {
        CPoint p;
        bool inQuadrangle, inQuad;
    } cases[] = {
        {CPoint(5, 0), false, true},   // on the top side
        {CPoint(5, 5), true, true},    {CPoint(0, 5), false, true},  // on the left side
        {CPoint(10, 5), false, false}, // the right side: outside the half-open bounds
        {CPoint(11, 5), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quadrangle.PtInQuadrangle(c.p), c.inQuadrangle) << c.p.x << "," << c.p.y;
        EXPECT_EQ(quad.PtInQuad(c.p), c.inQuad) << c.p.x << "," << c.p.y;
    }
    // A slanted quad: the sides, not the bounds, decide.
    const CQuad slanted(CPoint(10, 0), CPoint(20, 0), CPoint(0, 10), CPoint(10, 10));
    EXPECT_FALSE(slanted.PtInQuad(CPoint(2, 2)));
    EXPECT_TRUE(slanted.PtInQuad(CPoint(10, 5)));
    EXPECT_EQ(quadrangle.BoundBox(), CRect(0, 0, 10, 10));
    EXPECT_EQ(CQuadrangle(CPoint(0, 2), CPoint(10, 0), CPoint(1, 10), CPoint(12, 9)).BoundBox(), CRect(0, 2, 12, 9))
        << "outer horizontally, inner vertically";
    EXPECT_TRUE(CQuad(CPoint(5, 0), CPoint(5, 3), CPoint(5, 8), CPoint(5, 9)).IsQuadEmpty());
    EXPECT_EQ(quad.GetBoundRect(), quad.GetBoundingRect());
    EXPECT_TRUE(quadrangle.IsInRect(CRect(0, 0, 11, 11)));
    EXPECT_FALSE(quadrangle.IsInRect(CRect(0, 0, 10, 10))) << "right and bottom excluded";
    const CQuadBorder border(CQuad(CPoint(1, 2), CPoint(3, 4), CPoint(5, 6), CPoint(7, 8)));
    const tagPOINT* cyclic = border;
    EXPECT_EQ(CPoint(cyclic[2]), CPoint(7, 8)) << "bottom-right third";
    EXPECT_EQ(CPoint(cyclic[3]), CPoint(5, 6));
}

TEST(Quadrangle, PointOnSegment)
{
    using QuadGeometry::isPointOnSegment;
    const CSize delta(15, 15);
    struct Case {
        CPoint a, b, p;
        bool on;
    } cases[] = {
        {CPoint(0, 0), CPoint(0, 10), CPoint(15, 10), true},
        {CPoint(0, 0), CPoint(0, 10), CPoint(16, 5), false},
        {CPoint(0, 0), CPoint(0, 10), CPoint(0, 11), false},
        {CPoint(0, 0), CPoint(100, 10), CPoint(0, 0), false},     // an end of an oblique segment
        {CPoint(0, 0), CPoint(100, 10), CPoint(100, 10), false},
        {CPoint(0, 0), CPoint(100, 10), CPoint(50, 19), true},
        {CPoint(0, 0), CPoint(100, 10), CPoint(50, 20), false},   // strict on oblique segments
        {CPoint(3, 3), CPoint(3, 3), CPoint(3, 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPointOnSegment(c.a, c.b, c.p, delta), c.on) << c.p.x << "," << c.p.y;
    EXPECT_INTERNAL_ERROR(QuadGeometry::signPtInLine(CPoint(1, 1), CPoint(1, 1), CPoint(0, 0)));
    EXPECT_TRUE(QuadGeometry::isPointInDeltaOf(CPoint(0, 0), CPoint(15, -15), delta));
    EXPECT_DOUBLE_EQ(QuadGeometry::distance(CPoint(0, 0), CPoint(3, 4)), 5.0);
}

}  // namespace
