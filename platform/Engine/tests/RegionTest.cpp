// "Image.Region": rows, the vertical-stack rule, transposition and the set operations, each checked
// against a brute-force set of pixels.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Image/ImageLibrary.h"
#include "PObj/Core.h"
#include "PObjTesting.h"

namespace {

// Rectangles travel two ways here: into a region, whose rows are read back, and into a plain set
// of pixels that serves as the model. The two meet again as pixel sets, so a comparison does not
// depend on how the region cuts its area into rows; that cut has its own check of order and area.
// Tables of fixed rectangles cover the stack rule and degenerate input, while random rectangles
// drive the operations.
typedef std::set<std::pair<int, int>> CPixelSet;  // (x, y)

PObj::CPtr<Image::IRegion> RegionOf(const std::vector<PObj::CRect>& rects)
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    PObj::CArray<PObj::CRect> array;
    for (const PObj::CRect& r : rects)
        array.Add(r);
    region->SetRects(array);
    return region;
}

std::vector<PObj::CRect> RowsOf(const Image::IRegion* region)
{
    PObj::CArray<PObj::CRect> rows;
    region->GetRows(rows);
    std::vector<PObj::CRect> out;
    for (int i = 0; i < rows.Size(); i++)
        out.push_back(rows[i]);
    return out;
}

// Right and bottom edges are exclusive, so (0, 0, 10, 10) gives 100 pixels, and a rectangle
// without width or height gives none. Pixels under several rectangles count once.
CPixelSet PixelsOfRects(const std::vector<PObj::CRect>& rects)
{
    CPixelSet pixels;
    for (PObj::CRect r : rects) {
        // Reversed edges would make both loops run zero times; normalized, (10, 10, 0, 0) covers
        // the pixels 0 to 9 each way. The loop variable is a copy, so the caller's list keeps its
        // raw edges.
        r.NormalizeRect();
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                pixels.insert({x, y});
    }
    return pixels;
}

CPixelSet PixelsOf(const Image::IRegion* region) { return PixelsOfRects(RowsOf(region)); }

// The rows are in reading order, do not overlap, and neighbouring rows never repeat the same x-ranges.
void ExpectWellFormed(const Image::IRegion* region)
{
    std::vector<PObj::CRect> rows = RowsOf(region);
    for (size_t i = 1; i < rows.size(); i++) {
        const PObj::CRect& a = rows[i - 1];
        const PObj::CRect& b = rows[i];
        // Rectangles side by side must share top and bottom and leave a gap: a right edge of 10
        // followed by a left edge of 10 fails, by 11 passes.
        EXPECT_TRUE(a.top < b.top || (a.top == b.top && a.bottom == b.bottom && a.right < b.left))
            << "rows " << i - 1 << " and " << i << " out of order or overlapping";
    }
    // A pixel set hides overlapping rows, but this sum counts them twice and so departs from the
    // true area. The cast makes the multiplication itself 64-bit.
    int64_t area = 0;
    for (const PObj::CRect& r : rows)
        area += static_cast<int64_t>(r.Width()) * r.Height();
    EXPECT_EQ(area, region->GetArea());
}

TEST(Region, RowsReadTopToBottomAndUnionsStackUp)
{
    // The lower rectangle comes first and the two overlap from y = 40 to 60, so the region has to
    // both sort and merge them.
    PObj::CPtr<Image::IRegion> region = RegionOf({PObj::CRect(0, 40, 100, 100), PObj::CRect(0, 0, 100, 60)});
    std::vector<PObj::CRect> rows = RowsOf(region);
    ASSERT_FALSE(rows.empty());
    for (size_t i = 1; i < rows.size(); i++)
        EXPECT_EQ(rows[i - 1].bottom, rows[i].top);
    EXPECT_TRUE(region->IsVerticalStack());
    EXPECT_EQ(PObj::CRect(0, 0, 100, 100), region->GetBoundingRect());
    EXPECT_EQ(PixelsOfRects({PObj::CRect(0, 0, 100, 100)}), PixelsOf(region));
    EXPECT_TRUE(region->IsSingleRect());

    // A staircase reads as its two rows, the upper first.
    PObj::CPtr<Image::IRegion> stairs = RegionOf({PObj::CRect(50, 50, 200, 100), PObj::CRect(0, 0, 100, 50)});
    EXPECT_EQ((std::vector<PObj::CRect>{PObj::CRect(0, 0, 100, 50), PObj::CRect(50, 50, 200, 100)}), RowsOf(stairs));
}

TEST(Region, VerticalStackRule)
{
    struct Case {
        const char* what;
        std::vector<PObj::CRect> rects;
        bool stack;
    };
    // Edges are compared as exclusive bounds: ranges ending and starting at x = 50 touch and pass,
    // while a start at 51 leaves column 50 empty and fails. Only neighbouring rows have to meet:
    // in "three rows" the first ends at x = 10 and the third starts at 15.
    const Case cases[] = {
        {"one rectangle", {PObj::CRect(0, 0, 10, 10)}, true},
        {"overlapping x-ranges", {PObj::CRect(0, 0, 100, 50), PObj::CRect(50, 50, 200, 100)}, true},
        {"x-ranges that only touch", {PObj::CRect(0, 0, 50, 10), PObj::CRect(50, 10, 100, 20)}, true},
        {"touching on the left", {PObj::CRect(50, 0, 100, 10), PObj::CRect(0, 10, 50, 20)}, true},
        {"a gap in x", {PObj::CRect(0, 0, 50, 10), PObj::CRect(51, 10, 100, 20)}, false},
        {"a gap in y", {PObj::CRect(0, 0, 50, 10), PObj::CRect(0, 11, 50, 20)}, false},
        {"a row of two rectangles", {PObj::CRect(0, 0, 10, 10), PObj::CRect(20, 0, 30, 10)}, false},
        {"a U shape", {PObj::CRect(0, 0, 10, 20), PObj::CRect(20, 0, 30, 20), PObj::CRect(0, 20, 30, 30)}, false},
        {"three rows", {PObj::CRect(0, 0, 10, 10), PObj::CRect(5, 10, 20, 20), PObj::CRect(15, 20, 40, 30)}, true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        PObj::CPtr<Image::IRegion> region = RegionOf(c.rects);
        EXPECT_EQ(c.stack, region->IsVerticalStack()) << c.what;
    }
    // A U is no stack of rows; turned on its side it is.
    PObj::CPtr<Image::IRegion> columns =
        RegionOf({PObj::CRect(0, 0, 10, 20), PObj::CRect(20, 0, 30, 20), PObj::CRect(0, 20, 30, 30)});
    EXPECT_FALSE(columns->IsVerticalStack());
    // Swapping x and y gives rows 0 to 30, 20 to 30 and 0 to 30 in x, one rectangle each, and
    // neighbours share 20 to 30.
    columns->Transpose();
    EXPECT_TRUE(columns->IsVerticalStack());
}

TEST(Region, NegativeAndEmptyRectanglesNeverReadAsHugeAreas)
{
    // The second rectangle has no width, so it must add no area and must not stretch the bounds
    // down to y = 50.
    PObj::CPtr<Image::IRegion> region = RegionOf({PObj::CRect(10, 10, 0, 0), PObj::CRect(5, 5, 5, 50)});
    EXPECT_EQ(100, region->GetArea());
    EXPECT_EQ(PObj::CRect(0, 0, 10, 10), region->GetBoundingRect());
    // SetRect replaces the earlier content: only x from -100 to 100 and y from 50 to 100 remain.
    region->SetRect(PObj::CRect(100, 100, -100, 50));
    EXPECT_EQ(200 * 50, region->GetArea());
    region->SetRect(PObj::CRect(0, 0, 0, 0));
    EXPECT_TRUE(region->IsEmpty());
    EXPECT_EQ(0, region->GetArea());
}

TEST(Region, OperationsMatchPixelSets)
{
    // The fixed seed repeats the same rounds on each run of one build, so a round number in a
    // failure message can be traced.
    std::mt19937 random(31);
    auto rects = [&random](int count) {
        // The narrow range makes overlaps frequent and keeps the sets within 20 by 20 pixels.
        // Edges are drawn independently, so reversed and empty rectangles can occur too.
        std::uniform_int_distribution<int> coordinate(-2, 18);
        std::vector<PObj::CRect> out;
        for (int i = 0; i < count; i++)
            out.push_back(PObj::CRect(coordinate(random), coordinate(random), coordinate(random), coordinate(random)));
        return out;
    };
    auto inflated = [](const CPixelSet& pixels, int dx, int dy) {
        // Grow: every pixel within (dx, dy); shrink: the pixels whose whole neighbourhood is in.
        CPixelSet out;
        // The two amounts must not have opposite signs, since the shrinking loops below expect
        // neither to be positive.
        if (dx >= 0 && dy >= 0) {
            for (const auto& p : pixels)
                for (int y = -dy; y <= dy; y++)
                    for (int x = -dx; x <= dx; x++)
                        out.insert({p.first + x, p.second + y});
            return out;
        }
        for (const auto& p : pixels) {
            bool all = true;
            // For (-1, -2) the neighbourhood is 3 wide and 5 high, so a lone 10 by 10 square
            // shrinks to 8 by 6.
            for (int y = dy; y <= -dy && all; y++)
                for (int x = dx; x <= -dx && all; x++)
                    all = pixels.count({p.first + x, p.second + y}) != 0;
            if (all)
                out.insert(p);
        }
        return out;
    };
    for (int round = 0; round < 60; round++) {
        const std::vector<PObj::CRect> a = rects(1 + round % 5), b = rects(1 + round % 3);
        const CPixelSet pa = PixelsOfRects(a), pb = PixelsOfRects(b);
        PObj::CPtr<Image::IRegion> ra = RegionOf(a), rb = RegionOf(b);
        EXPECT_EQ(pa, PixelsOf(ra));
        ExpectWellFormed(ra);

        // One region serves all operations, and each starts with a fresh copy of ra. ra itself
        // must stay unchanged, as the later checks read it against pa.
        PObj::CPtr<Image::IRegion> work = RegionOf({});
        work->CopyFrom(ra);
        work->AddRegion(rb);
        CPixelSet expected = pa;
        expected.insert(pb.begin(), pb.end());
        EXPECT_EQ(expected, PixelsOf(work)) << "union, round " << round;
        ExpectWellFormed(work);

        work->CopyFrom(ra);
        work->Intersect(rb);
        expected.clear();
        for (const auto& p : pa)
            if (pb.count(p))
                expected.insert(p);
        EXPECT_EQ(expected, PixelsOf(work)) << "intersection, round " << round;
        ExpectWellFormed(work);

        work->CopyFrom(ra);
        // The rectangles go in as drawn, so SubtractRect has to cope with reversed edges as the
        // pixel model does.
        for (const PObj::CRect& r : b)
            work->SubtractRect(r);
        expected.clear();
        for (const auto& p : pa)
            if (!pb.count(p))
                expected.insert(p);
        EXPECT_EQ(expected, PixelsOf(work)) << "subtraction, round " << round;
        ExpectWellFormed(work);

        // Unequal amounts reveal swapped axes; (0, 3) grows in height alone.
        for (const auto& d : {std::pair<int, int>(2, 1), std::pair<int, int>(-1, -2), std::pair<int, int>(0, 3)}) {
            work->CopyFrom(ra);
            work->Inflate(d.first, d.second);
            EXPECT_EQ(inflated(pa, d.first, d.second), PixelsOf(work))
                << "inflation by " << d.first << ", " << d.second << ", round " << round;
            ExpectWellFormed(work);
        }

        work->CopyFrom(ra);
        work->Transpose();
        CPixelSet transposed;
        for (const auto& p : pa)
            transposed.insert({p.second, p.first});
        EXPECT_EQ(transposed, PixelsOf(work));
        work->Transpose();
        EXPECT_TRUE(work->IsEqual(ra)) << "transposing twice, round " << round;

        EXPECT_EQ(static_cast<int64_t>(pa.size()), ra->GetArea());
        for (const PObj::CRect& probe : b) {
            PObj::CRect r = probe;
            r.NormalizeRect();
            const CPixelSet pr = PixelsOfRects({r});
            // An empty probe leaves these starting values, so the region must contain it yet not
            // intersect it.
            bool all = true, any = false;
            for (const auto& p : pr) {
                all = all && pa.count(p);
                any = any || pa.count(p);
            }
            EXPECT_EQ(all, ra->ContainsRect(r)) << "containment, round " << round;
            EXPECT_EQ(any, ra->IntersectsRect(r)) << "intersects, round " << round;
            EXPECT_EQ(pa.count({r.left, r.top}) != 0, ra->ContainsPoint(PObj::CPoint(r.left, r.top)));
        }
        work->CopyFrom(ra);
        work->Move(3, -4);
        CPixelSet moved;
        for (const auto& p : pa)
            moved.insert({p.first + 3, p.second - 4});
        EXPECT_EQ(moved, PixelsOf(work));
    }
}

TEST(Region, NullRegionsAreInternalErrors)
{
    PObj::CPtr<Image::IRegion> region = RegionOf({PObj::CRect(0, 0, 10, 10)});
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { region->AddRegion(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { region->Intersect(nullptr); }));
    // The refused calls must leave the region as it was; a null taken for an empty region would
    // have made the intersection 0.
    EXPECT_EQ(100, region->GetArea());
}

}  // namespace
