// Block regions: the polygon construction and its reading back, point types, resizing, dividing,
// union and cut; random row stacks as a property check.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Image/ImageLibrary.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/BoxRegion.h"

namespace {

using PObj::CPoint;
using PObj::CRect;
using PObj::CSize;

CBoxRectList& fill(CBoxRectList& list, std::initializer_list<CRect> rects)
{
    list.DeleteAll();
    for (const CRect& r : rects)
        list.Add(r);
    return list;
}

std::string text(const CRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string text(const CBoxRectList& list)
{
    std::string s;
    for (int i = 0; i < list.Size(); i++)
        s += (i ? " " : "") + text(list[i]);
    return s;
}

// Renders the rows read back through GetRegion, so an expected string depends on their order as
// well as their coordinates. An empty region gives an empty string.
std::string rowsOf(const CBoxRegion& region)
{
    CBoxRectList rects;
    region.GetRegion(rects);
    return text(rects);
}

// Prints the stored points as they are, including a point that occurs twice in a row. The overload
// for a region goes through GetBoxBorder instead, which reports such a pair once; DivideBorder
// below shows both results for the same region.
std::string pointsOf(const CBoxRegionBorder& border)
{
    std::string s;
    for (int i = 0; i < border.Size(); i++)
        s += (i ? " " : "") + std::string("(") + std::to_string(border[i].x) + "," + std::to_string(border[i].y) + ")";
    return s;
}

std::string pointsOf(const CBoxRegion& region)
{
    PObj::CArray<CPoint> points;
    region.GetBoxBorder(points);
    std::string s;
    for (int i = 0; i < points.Size(); i++)
        s += (i ? " " : "") + std::string("(") + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + ")";
    return s;
}

// An edge is hit when the point lies less than 6 away: on a box ending at y 100, y 105 hits and y
// 106 misses. Resizing stops 3 short of the opposite edge, so the expected 97s below change along
// with this value.
const CSize tolerance(6, 6);

}  // namespace

TEST(BoxEdge, DistanceAndIntersection)
{
    const CBoxEdge top(CPoint(0, 0), CPoint(100, 0));
    EXPECT_EQ(top.Type(), CBoxEdge::EO_Horizontal);
    EXPECT_EQ(top.DistanceFromPoint(CPoint(50, 7)), 7);
    // Beyond the end of an edge, the distance along it is added to the distance across it: 10 past
    // x 100 plus 7 below gives 17, not the straight-line distance.
    EXPECT_EQ(top.DistanceFromPoint(CPoint(110, 7)), 17);
    EXPECT_EQ(top.DistanceFromPoint(CPoint(-5, -2)), 7);
    // With equal end points both directions would fit; such an edge counts as vertical and as
    // null.
    const CBoxEdge same(CPoint(5, 5), CPoint(5, 5));
    EXPECT_EQ(same.Type(), CBoxEdge::EO_Vertical);
    EXPECT_TRUE(same.IsEdgeNull());
    struct Case {
        CPoint a1, a2, b1, b2;
        bool expected;
    } cases[] = {
        {{0, 0}, {100, 0}, {100, 0}, {100, 50}, true},    // touching at a corner
        {{0, 0}, {100, 0}, {50, -10}, {50, 10}, true},    // crossing
        {{0, 0}, {100, 0}, {101, 0}, {101, 50}, false},   // apart
        {{0, 0}, {100, 0}, {100, 0}, {150, 0}, true},     // collinear, touching
        {{0, 0}, {100, 0}, {101, 0}, {150, 0}, false},    // collinear, apart
        {{40, 0}, {40, 0}, {0, 0}, {100, 0}, true},       // a point on an edge
        {{40, 0}, {40, 0}, {40, 0}, {40, 0}, true},       // equal points
        {{40, 1}, {40, 1}, {0, 0}, {100, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBoxEdge(c.a1, c.a2).HasIntersection(CBoxEdge(c.b1, c.b2)), c.expected)
            << c.a1.x << "," << c.a1.y << " " << c.b1.x << "," << c.b1.y;
    // Only horizontal and vertical edges can be constructed; a diagonal pair of points raises an
    // internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBoxEdge(CPoint(0, 0), CPoint(1, 1)); }));
}

TEST(BoxRegionBorder, ConstructionAndReadingBack)
{
    // Points is the expected polygon, or nullptr where only type and rows are compared. In the
    // type column 2 stands for shapes readable both as rows and as columns, 1 for the U that reads
    // only as columns, and 0 for the C that reads only as rows. The inputs also cover a rectangle
    // of no width, swapped corners, rows given bottom first, and stacked or overlapping rows of
    // equal width, which come back as one rectangle.
    struct Case {
        std::initializer_list<CRect> rects;
        const char* points;
        int type;
        const char* rows;
    } cases[] = {
        {{CRect(10, 10, 10, 50)}, "", 2, ""},
        {{CRect(100, 50, 0, 0)}, "(0,0) (100,0) (100,50) (0,50)", 2, "(0,0)-(100,50)"},
        {{CRect(0, 50, 200, 100), CRect(0, 0, 100, 50)},
         "(0,100) (0,0) (100,0) (100,50) (200,50) (200,100)",
         2,
         "(0,0)-(100,50) (0,50)-(200,100)"},
        {{CRect(0, 0, 100, 50), CRect(0, 50, 100, 100)}, "(0,100) (0,0) (100,0) (100,100)", 2, "(0,0)-(100,100)"},
        {{CRect(0, 0, 30, 100), CRect(30, 70, 70, 100), CRect(70, 0, 100, 100)},
         nullptr,
         1,
         "(0,0)-(30,100) (30,70)-(70,100) (70,0)-(100,100)"},
        {{CRect(0, 0, 100, 30), CRect(0, 30, 20, 60), CRect(0, 60, 100, 90)},
         nullptr,
         0,
         "(0,0)-(100,30) (0,30)-(20,60) (0,60)-(100,90)"},
        {{CRect(0, 0, 100, 60), CRect(0, 40, 100, 100)}, "(0,100) (0,0) (100,0) (100,100)", 2, "(0,0)-(100,100)"},
    };
    for (const Case& c : cases) {
        CBoxRectList rects;
        CBoxRegionBorder border;
        border.SetRegion(fill(rects, c.rects));
        if (c.points) {
            EXPECT_EQ(pointsOf(border), c.points);
        }
        EXPECT_TRUE(border.IsValid());
        EXPECT_EQ(border.CalcRegionType(), c.type) << c.rows;
        CBoxRectList back;
        // BuildRegion returns the simplest stack for the polygon, not the input list: two rows
        // (0,0)-(100,50) and (0,50)-(100,100) come back as (0,0)-(100,100). The U comes back as
        // three columns, left to right.
        border.BuildRegion(back);
        EXPECT_EQ(text(back), c.rows);
    }
}

// The first pair meets only in the point (10,10), the second leaves a gap of 20 between the boxes.
// Neither can be enclosed by a single polygon.
TEST(BoxRegionBorder, StacksThatFormNoRegionAreInternalErrors)
{
    for (auto rects : {std::initializer_list<CRect>{CRect(0, 0, 10, 10), CRect(10, 10, 20, 20)},
                       std::initializer_list<CRect>{CRect(0, 0, 10, 10), CRect(30, 0, 40, 10)}}) {
        CBoxRectList list;
        fill(list, rects);
        CBoxRegionBorder border;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { border.SetRegion(list); })) << text(list);
    }
}

TEST(BoxRegionBorder, NeitherRowsNorColumnsIsInvalidTransposeKeepsClockwise)
{
    // A C whose lower arm turns up at its tip: a horizontal and a vertical line each meet it twice.
    CBoxRegionBorder cross;
    // The vertical line x = 90 meets the shape at y 0 to 10 and again at 40 to 60, so it is no
    // stack of columns. The horizontal line y = 45 meets it at x 0 to 10 and at 80 to 100, so it
    // is no stack of rows either.
    const CPoint points[] = {{0, 0},  {100, 0},  {100, 10}, {10, 10},  {10, 50},
                             {80, 50}, {80, 40}, {100, 40}, {100, 60}, {0, 60}};
    // Inserting at the current size appends, which keeps the points in outline order.
    for (const CPoint& p : points)
        cross.InsertPoint(p, cross.Size());
    EXPECT_EQ(cross.CalcRegionType(), CBoxRegionBorder::RT_None);
    EXPECT_FALSE(cross.IsValid());
    CBoxRectList rects;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { cross.BuildRegion(rects); }));

    CBoxRegionBorder rect;
    rect.SetRect(CRect(0, 0, 100, 50));
    // Swapping x and y mirrors the outline and would turn it anticlockwise, so the order of the
    // points is reversed too: the last corner (0,50) becomes the first, (50,0).
    rect.Transpose();
    EXPECT_EQ(pointsOf(rect), "(50,0) (50,100) (0,100) (0,0)");
    EXPECT_EQ(rect.GetOuterRect(), CRect(0, 0, 50, 100));
    CBoxRegionBorder empty;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.GetTopLeftPoint(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.GetEdge(0); }));
}

TEST(BoxRegion, EmptyRegion)
{
    CBoxRegion empty;
    CBoxRectList rects;
    empty.GetRegion(rects);
    EXPECT_TRUE(rects.IsEmpty());
    EXPECT_EQ(empty.Area(), 0);
    EXPECT_FALSE(empty.HasIntersection(CRect(0, 0, 10, 10)));
    EXPECT_FALSE(empty.IsPointInRegion(CPoint(0, 0)));
    EXPECT_EQ(empty.GetPointType(CPoint(0, 0), tolerance), RPT_None);
    EXPECT_EQ(pointsOf(empty), "");
    EXPECT_EQ(empty.GetOuterRect(), CRect(0, 0, 0, 0));
    EXPECT_EQ(empty.GetTopLeftRect(CSize(10, 10)), CRect(0, 0, 0, 0));
    CBoxRegion region(CRect(0, 0, 100, 100));
    // Adding an empty region changes nothing, and adding to an empty one takes over the other
    // region, so neither raises the error that separate regions do.
    region.AddRegion(empty, false);
    EXPECT_EQ(rowsOf(region), "(0,0)-(100,100)");
    empty.AddRegion(region, true);
    EXPECT_EQ(rowsOf(empty), "(0,0)-(100,100)");
}

TEST(BoxRegion, PointTypes)
{
    const CBoxRegion region(CRect(0, 0, 100, 100));
    // Opposite corners share a type. A corner wins over the two edges that meet there, and a point
    // well inside, such as (50,50), hits nothing.
    struct Case {
        CPoint point;
        TRegionPointType type;
    } cases[] = {{{0, 0}, RPT_Corner_NW_SE},  {{100, 100}, RPT_Corner_NW_SE}, {{100, 0}, RPT_Corner_NE_SW},
                 {{0, 100}, RPT_Corner_NE_SW}, {{50, 2}, RPT_HorzEdge},        {{98, 50}, RPT_VertEdge},
                 {{50, 50}, RPT_None},         {{50, 106}, RPT_None},          {{50, 105}, RPT_HorzEdge}};
    for (const Case& c : cases)
        EXPECT_EQ(region.GetPointType(c.point, tolerance), c.type) << c.point.x << "," << c.point.y;
}

TEST(BoxRegion, Resize)
{
    CBoxRectList stairs;
    fill(stairs, {CRect(0, 0, 100, 50), CRect(50, 50, 200, 100)});
    // The grabbed edge goes to the target coordinate itself and is not shifted by the drag
    // distance: grabbing at x 1 and dropping at -20 gives -20, not -21. A target of 150 would pass
    // the right edge at 100, so the edge stops at 97. In the last case the lower row reaches to
    // 200, but its left edge still stops at 97 because it must keep overlapping the upper row,
    // which ends at 100.
    struct Case {
        std::initializer_list<CRect> start;
        CPoint grab, target;
        TRegionPointType type;
        const char* rows;
    } cases[] = {
        {{CRect(0, 0, 100, 100)}, {1, 50}, {150, 50}, RPT_VertEdge, "(97,0)-(100,100)"},
        {{CRect(0, 0, 100, 100)}, {1, 50}, {-20, 50}, RPT_VertEdge, "(-20,0)-(100,100)"},
        {{CRect(0, 0, 100, 100)}, {100, 100}, {120, 130}, RPT_Corner_NW_SE, "(0,0)-(120,130)"},
        {{CRect(0, 0, 100, 100)}, {50, 50}, {120, 130}, RPT_None, "(0,0)-(100,100)"},
        {{CRect(0, 0, 100, 50), CRect(50, 50, 200, 100)}, {51, 75}, {150, 75}, RPT_VertEdge,
         "(0,0)-(100,50) (97,50)-(200,100)"},
    };
    for (const Case& c : cases) {
        CBoxRectList rects;
        CBoxRegion region(fill(rects, c.start));
        // Resize reports what was grabbed and changes the region in place; with RPT_None it leaves
        // the region as it was.
        EXPECT_EQ(region.Resize(c.grab, tolerance, c.target, false), c.type);
        EXPECT_EQ(rowsOf(region), c.rows);
    }
    CBoxRegion empty;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.Resize(CPoint(), tolerance, CPoint(), false); }));
}

TEST(BoxRegion, DivideBorder)
{
    CBoxRegion region(CRect(0, 0, 100, 100));
    // A point near a corner or away from the border divides nothing.
    EXPECT_FALSE(region.DivideBorder(CPoint(1, 1), tolerance));
    EXPECT_FALSE(region.DivideBorder(CPoint(50, 50), tolerance));
    EXPECT_TRUE(region.DivideBorder(CPoint(40, 1), tolerance));
    // The click at (40,1) lands on the edge as (40,0), which is stored twice. The null edge
    // between the two copies lets the halves later move apart while the outline stays closed.
    EXPECT_EQ(pointsOf(region.Border()), "(0,0) (40,0) (40,0) (100,0) (100,100) (0,100)");
    EXPECT_EQ(pointsOf(region), "(0,0) (40,0) (100,0) (100,100) (0,100)");

    CBoxRegion left(CRect(0, 0, 100, 100));
    EXPECT_TRUE(left.DivideBorder(CPoint(2, 40), tolerance));
    EXPECT_EQ(rowsOf(left), "(0,0)-(100,40) (0,40)-(100,100)");
    // The area covered is the same, but a divided border makes the regions unequal.
    EXPECT_FALSE(left == CBoxRegion(CRect(0, 0, 100, 100)));
    // The lower half of the divided edge moves on its own.
    left.Resize(CPoint(1, 70), tolerance, CPoint(30, 70), false);
    EXPECT_EQ(rowsOf(left), "(0,0)-(100,40) (30,40)-(100,100)");
}

TEST(BoxRegion, QueriesUnionAndCut)
{
    CBoxRegion region(CRect(0, 0, 100, 100));
    // Right and bottom borders lie outside the region: a box starting at x 100 only touches it,
    // while one starting at 99 shares a column.
    EXPECT_FALSE(region.HasIntersection(CRect(100, 0, 120, 50)));
    EXPECT_TRUE(region.HasIntersection(CRect(99, 0, 120, 50)));
    EXPECT_FALSE(region.IsPointInRegion(CPoint(100, 50)));
    EXPECT_FALSE(region.IsPointInRegion(CPoint(50, 100)));
    EXPECT_TRUE(region.IsPointInRegion(CPoint(0, 0)));

    CBoxRegion whole(CRect(0, 0, 100, 100));
    whole.CutRect(CRect(-5, -5, 200, 200), false);
    EXPECT_TRUE(whole.IsEmpty());
    CBoxRegion band(CRect(0, 0, 100, 100));
    // Removing the band from y 40 to 60 would leave two separate pieces, which one polygon cannot
    // hold.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { band.CutRect(CRect(-5, 40, 200, 60), false); }));
    CBoxRegion corner(CRect(0, 0, 100, 100));
    corner.CutRect(CRect(50, 50, 100, 100), false);
    EXPECT_EQ(rowsOf(corner), "(0,0)-(100,50) (0,50)-(50,100)");
    EXPECT_EQ(corner.Area(), 7500);

    CBoxRegion added(CRect(0, 0, 100, 100));
    added.AddRegion(CBoxRegion(CRect(50, 50, 150, 150)), false);
    // Between y 50 and 100 both squares contribute, so that row spans 0 to 150.
    EXPECT_EQ(rowsOf(added), "(0,0)-(100,50) (0,50)-(150,100) (50,100)-(150,150)");
    CBoxRegion apart(CRect(0, 0, 10, 10));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { apart.AddRegion(CBoxRegion(CRect(20, 0, 30, 10)), false); }));

    CBoxRectList stairsList;
    const CBoxRegion stairs(fill(stairsList, {CRect(0, 0, 100, 50), CRect(50, 50, 200, 100)}));
    EXPECT_EQ(stairs.GetTopLeftRect(CSize(10, 10)), CRect(0, 0, 10, 10));
    // A width of 150 does not fit the upper row, which is 100 wide, so the result starts at the
    // lower row. A width of 300 fits nowhere and gives an empty rectangle.
    EXPECT_EQ(stairs.GetTopLeftRect(CSize(150, 10)), CRect(50, 50, 200, 60));
    EXPECT_EQ(stairs.GetTopLeftRect(CSize(300, 10)), CRect(0, 0, 0, 0));
    EXPECT_EQ(CBoxRegion::GetIntersectionArea(stairs, CBoxRegion(CRect(0, 0, 60, 60))), 60 * 50 + 10 * 10);

    CBoxRegion inflated;
    // InflateRegion writes to its last argument and leaves the source alone; OffsetRegion moves
    // the region itself, here still from (0,0).
    region.InflateRegion(5, 3, inflated);
    EXPECT_EQ(rowsOf(inflated), "(-5,-3)-(105,103)");
    region.OffsetRegion(10, 20);
    EXPECT_EQ(rowsOf(region), "(10,20)-(110,120)");
}

TEST(BoxRegion, ColumnsOnlyUnderTheVerticalSetting)
{
    // A U shape reads as columns; under the vertical-stack setting its cut must be readable as rows.
    CBoxRegion u(CRect(0, 0, 100, 100));
    u.CutRect(CRect(30, 0, 70, 70), false);
    EXPECT_EQ(u.Border().CalcRegionType(), CBoxRegionBorder::RT_Columns);
    CBoxRegion strict(CRect(0, 0, 100, 100));
    // The same cut as above, refused only because the last argument is true.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { strict.CutRect(CRect(30, 0, 70, 70), true); }));
}

// Random stacks of rows survive the round trip, their area is the image library's, and resizing them
// anywhere keeps them valid.
TEST(BoxRegion, RandomRowStacks)
{
    // The fixed seed repeats the sequence, so a failing stack turns up again on the next run.
    std::mt19937 random(4711);
    for (int round = 0; round < 300; round++) {
        CBoxRectList rows;
        int top = static_cast<int>(random() % 50);
        int left = static_cast<int>(random() % 100), right = left + 5 + static_cast<int>(random() % 100);
        const int count = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < count; i++) {
            // Heights run from 4 to 43, and each row starts where the previous one ends, so the
            // stack has no gaps.
            const int height = 4 + static_cast<int>(random() % 40);
            rows.Add(CRect(left, top, right, top + height));
            top += height;
            // The next row overlaps this one (rows touching at a corner only make no polygon).
            const int nextLeft = left - 30 + static_cast<int>(random() % (right - left + 30));
            // The left side drawn above is at most right - 1, and this right side is at least left
            // + 1, so neighbouring rows share at least one unit of width. The other bound keeps
            // every row at least 5 wide.
            const int nextRight = std::max(nextLeft + 5, left + 1 + static_cast<int>(random() % (right - left + 40)));
            left = nextLeft;
            right = nextRight;
        }
        CBoxRegion region(rows);
        ASSERT_TRUE(region.IsValid()) << text(rows);
        CBoxRectList back;
        region.GetRegion(back);
        CBoxRegion again(back);
        // Regions are compared instead of row lists, since neighbouring rows with equal sides may
        // have been merged.
        EXPECT_TRUE(again == region) << text(rows);
        // The image library computes the area independently from the original rows.
        PObj::CPtr<Image::IRegion> library = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        library->SetRects(rows);
        EXPECT_EQ(region.Area(), library->GetArea()) << text(rows);
        for (int k = 0; k < 5; k++) {
            // Each drag starts from a fresh copy, so the five tries do not build on one another.
            CBoxRegion copy;
            region.CopyTo(copy);
            PObj::CArray<CPoint> points;
            region.GetBoxBorder(points);
            // Grabbing an actual border point guarantees a hit. The region is never empty here, so
            // the modulus is not zero.
            const CPoint grab = points[static_cast<int>(random() % points.Size())];
            const CPoint target(grab.x - 60 + static_cast<int>(random() % 120), grab.y - 60 + static_cast<int>(random() % 120));
            const bool onlyVertical = random() % 2 == 0;
            copy.Resize(grab, tolerance, target, onlyVertical);
            EXPECT_TRUE(copy.IsValid()) << text(rows);
            // Columns are acceptable unless the vertical setting was passed to Resize.
            if (onlyVertical) {
                EXPECT_TRUE(copy.IsReadableAsRows()) << text(rows);
            }
        }
    }
}
