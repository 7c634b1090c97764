// Rectangles and affine transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CGGeometry.h"

namespace {

// Checks rectangle arithmetic and affine transforms against results worked out by hand. The tests
// share no state, so they can run in any order; what they share is this comparison. It takes a
// null expectation as a demand for a null result and otherwise compares the four stored numbers to
// within 1e-9. Nothing is standardized first, so a result with a negative size would not match its
// positive equivalent.
void ExpectRect(CGRect actual, CGRect expected)
{
    if (CGRectIsNull(expected)) {
        EXPECT_TRUE(CGRectIsNull(actual));
        return;
    }
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST(CGGeometry, IntersectionAndUnion)
{
    // Touching edges are the subtle row: x runs from max(0, 10) to min(10, 15), which leaves an
    // empty but non-null rectangle, yet the two do not count as intersecting. Null absorbs an
    // intersection and is neutral in a union.
    struct Case {
        CGRect a, b, intersection, unionRect;
        bool intersects;
    } cases[] = {
        {CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 10, 10), CGRectMake(5, 5, 5, 5), CGRectMake(0, 0, 15, 15), true},
        {CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 5, 5), CGRectMake(10, 0, 0, 5), CGRectMake(0, 0, 15, 10), false},
        {CGRectMake(0, 0, 10, 10), CGRectMake(20, 20, 1, 1), CGRectNull, CGRectMake(0, 0, 21, 21), false},
        // A negative size is read in its standard form.
        {CGRectMake(10, 10, -10, -10), CGRectMake(2, 2, 2, 2), CGRectMake(2, 2, 2, 2), CGRectMake(0, 0, 10, 10), true},
        {CGRectNull, CGRectMake(1, 2, 3, 4), CGRectNull, CGRectMake(1, 2, 3, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.origin.x << "," << c.b.origin.x);
        ExpectRect(CGRectIntersection(c.a, c.b), c.intersection);
        ExpectRect(CGRectIntersection(c.b, c.a), c.intersection);
        ExpectRect(CGRectUnion(c.a, c.b), c.unionRect);
        EXPECT_EQ(CGRectIntersectsRect(c.a, c.b), c.intersects);
    }
}

TEST(CGGeometry, ContainmentAndAdjustments)
{
    CGRect r = CGRectMake(10, 20, 30, 40);
    // The minimum edges belong to the rectangle and the maximum edges do not: x = 10 is inside, x
    // = 40 (10 + 30) and y = 60 (20 + 40) are outside.
    struct Point {
        CGFloat x, y;
        bool inside;
    } points[] = {{10, 20, true}, {39.9, 59.9, true}, {40, 30, false}, {20, 60, false}, {9.9, 30, false}};
    for (const Point& p : points)
        EXPECT_EQ(CGRectContainsPoint(r, CGPointMake(p.x, p.y)), p.inside) << p.x << "," << p.y;
    // Unlike a point, a contained rectangle may reach the maximum edges, so a rectangle contains
    // itself.
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(10, 20, 30, 40)));
    EXPECT_FALSE(CGRectContainsRect(r, CGRectMake(10, 20, 31, 40)));
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, CGPointZero));

    EXPECT_DOUBLE_EQ(CGRectGetMaxX(r), 40);
    EXPECT_DOUBLE_EQ(CGRectGetMidY(r), 40);
    ExpectRect(CGRectInset(r, 5, 10), CGRectMake(15, 30, 20, 20));
    // Taking 16 from both sides needs 32 of a width of 30; the result is null, not a negative
    // width.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(r, 16, 0)));
    ExpectRect(CGRectOffset(r, -10, 5), CGRectMake(0, 25, 30, 40));
    // Edges round outwards: x 0.5 to 1.7 becomes 0 to 2, y -0.5 to 0.5 becomes -1 to 1.
    ExpectRect(CGRectIntegral(CGRectMake(0.5, -0.5, 1.2, 1.0)), CGRectMake(0, -1, 2, 2));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(5, 5, 0, 3)));
    EXPECT_FALSE(CGRectIsNull(CGRectZero));
    EXPECT_TRUE(CGRectEqualToRect(CGRectMake(10, 10, -5, -5), CGRectMake(5, 5, 5, 5)));
}

TEST(CGGeometry, TransformsComposeInOrder)
{
    // Scale first, then translate.
    CGAffineTransform t = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3), CGAffineTransformMakeTranslation(10, 20));
    // (1, 1) scales to (2, 3), then moves to (12, 23); the opposite order would give (22, 63).
    CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    // Translate(t, …) applies the translation before t.
    p = CGPointApplyAffineTransform(CGPointMake(1, 1), CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 1, 1));
    EXPECT_DOUBLE_EQ(p.x, 4);
    EXPECT_DOUBLE_EQ(p.y, 6);

    CGAffineTransform rotation = CGAffineTransformRotate(CGAffineTransformMakeTranslation(5, 0), M_PI / 2);
    CGAffineTransform back = CGAffineTransformConcat(rotation, CGAffineTransformInvert(rotation));
    EXPECT_NEAR(back.a, 1, 1e-12);
    EXPECT_NEAR(back.b, 0, 1e-12);
    EXPECT_NEAR(back.tx, 0, 1e-12);
    EXPECT_NEAR(back.ty, 0, 1e-12);
    // A quarter turn maps (1, 0) to (0, 1): counter-clockwise with y up.
    p = CGPointApplyAffineTransform(CGPointMake(1, 0), CGAffineTransformMakeRotation(M_PI / 2));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    // Each (x, y) goes to (-y, x), so the corners span x -2 to 0 and y 0 to 4.
    ExpectRect(CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), CGAffineTransformMakeRotation(M_PI / 2)),
               CGRectMake(-2, 0, 2, 4));
    // The half turn of a rectangle onto itself.
    CGRect box = CGRectMake(3, 4, 10, 6);
    // Here x becomes 16 - x, which swaps the edges 3 and 13, and y becomes 14 - y, which swaps 4
    // and 10.
    ExpectRect(CGRectApplyAffineTransform(box, CGAffineTransformMake(-1, 0, 0, -1, 3 + 3 + 10, 4 + 4 + 6)), box);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformInvert(CGAffineTransformIdentity)));
    // A zero scale has determinant 0 and no inverse; inverting hands back the input unchanged.
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(singular), singular));
}

}  // namespace
