// Drawing support: placing rectangles, the fill around a hole, the clip rectangle and the helpers
// that only report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CoreGraphics/CGContext.h"
#include "PObjTesting.h"
#include "Toolset/Drawing/GDISupport.h"

using PObj::CRect;
using PObj::CSize;

namespace {

bool Same(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(GDISupport, LocateRectInRect)
{
    const struct {
        CSize size;
        UINT flags;
        bool result;
        CRect out, visible;
    } cases[] = {
        {{10, 10}, 0x5, true, {45, 20, 55, 30}, {0, 0, 10, 10}},
        {{200, 10}, 0x2, true, {0, 0, 100, 10}, {100, 0, 200, 10}},
        {{200, 10}, 0x102, true, {-100, 0, 100, 10}, {0, 0, 200, 10}},
        {{10, 10}, 0xA, true, {90, 40, 100, 50}, {0, 0, 10, 10}},
        {{10, 10}, 0x3, false, {}, {}},
        {{10, 10}, 0xC, false, {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flags);
        CRect out, visible;
        EXPECT_EQ(GDISupport::LocateRectInRect(CRect(0, 0, 100, 50), k.size, out, k.flags, &visible), k.result);
        if (k.result) {
            EXPECT_TRUE(Same(out, k.out)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
            EXPECT_TRUE(Same(visible, k.visible));
        }
    }
}

TEST(GDISupport, PushRectInRect)
{
    CRect r(-5, 0, 5, 10);
    EXPECT_TRUE(GDISupport::PushRectInRect(CRect(0, 0, 100, 100), r));
    EXPECT_TRUE(Same(r, CRect(0, 0, 10, 10)));
    CRect below(90, 95, 100, 105);
    EXPECT_TRUE(GDISupport::PushRectInRect(CRect(0, 0, 100, 100), below));
    EXPECT_TRUE(Same(below, CRect(90, 90, 100, 100)));
    CRect wide(0, 0, 101, 10);
    EXPECT_FALSE(GDISupport::PushRectInRect(CRect(0, 0, 100, 100), wide));
    EXPECT_TRUE(Same(wide, CRect(0, 0, 101, 10)));
}

TEST(GDISupport, RectsWithoutRectCoverTheRestWithoutOverlaps)
{
    PObj::CArray<CRect> pieces;
    GDISupport::GetRectsWORect(CRect(0, 0, 30, 30), CRect(-5, -5, 40, 40), pieces);
    EXPECT_EQ(pieces.Size(), 0);
    GDISupport::GetRectsWORect(CRect(0, 0, 30, 30), CRect(50, 50, 60, 60), pieces);
    ASSERT_EQ(pieces.Size(), 1);
    GDISupport::GetRectsWORect(CRect(30, 30, 0, 0), CRect(10, 10, 20, 20), pieces);  // normalised first
    ASSERT_EQ(pieces.Size(), 8);
    int area = 0;
    for (int i = 0; i < pieces.Size(); i++)
        area += pieces[i].Width() * pieces[i].Height();
    EXPECT_EQ(area, 900 - 100);
    EXPECT_TRUE(Same(pieces[0], CRect(10, 0, 20, 10)));  // the band above comes first
}

TEST(GDISupport, FillAroundAHoleAndTheClipRectangle)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, 30, 30, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    CGContextClipToRect(c, CGRectMake(0.5, 1.7, 25, 20));
    const CRect clip = GDISupport::GetClipRect(c);  // pixel-aligned by the context, then truncated
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 1);
    EXPECT_EQ(clip.right, 26);
    EXPECT_EQ(clip.bottom, 22);

    BRUSH* red = CreateSolidBrush(RGB(255, 0, 0));
    GDISupport::FillRectWORect(c, CRect(0, 0, 30, 30), CRect(10, 10, 20, 20), red);
    auto at = [&](int x, int y) { return CGBitmapContextGetPixel(c, x, 29 - y); };  // y up
    EXPECT_EQ(at(5, 5).red, 255);
    EXPECT_EQ(at(15, 15).alpha, 0);  // the hole
    EXPECT_EQ(at(15, 5).red, 255);
    const auto folder = std::filesystem::temp_directory_path() / ("toolset-drawing-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(CGBitmapContextWritePNG(c, (folder / "hole.png").c_str()));
    DeleteObject(red);
    CGContextRelease(c);
}

TEST(GDISupport, SwitcherSelectsAndSelectsBack)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    BRUSH* brush = CreateSolidBrush(RGB(0, 0, 255));
    GDIObject* before = GetCurrentObject(c, OBJ_BRUSH);
    {
        GDISupport::CNotWemuGdiObjectSwitcher use(c, brush);
        EXPECT_EQ(GetCurrentObject(c, OBJ_BRUSH), brush);
    }
    EXPECT_EQ(GetCurrentObject(c, OBJ_BRUSH), before);
    PObjTesting::InternalErrorRecorder recorder;
    GDISupport::CNotWemuGdiObjectSwitcher idle(c);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { idle.SwitchBack(); }));
    DeleteObject(brush);
    CGContextRelease(c);
}

TEST(GDISupport, HelpersThatAreNotProvidedReportTheirLine)
{
    const PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObjTesting::InternalErrorRecorder recorder;
    GDISupport::DrawGrayedText(nullptr, L"text", CRect(), 0);
    EXPECT_EQ(recorder.Count(), 0u);  // an empty rectangle does nothing at all
    EXPECT_FALSE(GDISupport::DrawBitmapOn(nullptr, nullptr, PObj::CPoint()));
    { GDISupport::CNotWemuBkModeSwitcher mode(nullptr, 1); }
    GDISupport::CBitmapList list;
    list.Create(nullptr, 3);
    PObj::SetInternalErrorPolicy(previous);

    const int expected[] = {230, 570, 585, 760};
    ASSERT_EQ(recorder.Count(), 4u);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(recorder.Entries()[i].sourcePath, "Platform/Darwin-x86_64/GDISupportCocoa");
        EXPECT_EQ(recorder.Entries()[i].line, expected[i]);
    }
    EXPECT_EQ(list.GetBitmapCount(), 0);
}

TEST(GDISupport, SettingsDefaults)
{
    const GDISupport::CBrushSettings brush(0x123456, 128);
    EXPECT_EQ(brush.SecondColor, 0x123456u);
    EXPECT_EQ(brush.Orientation, GDISupport::GO_Vertical);
    const GDISupport::CPenSettings pen;
    EXPECT_EQ(pen.Width, 1);
    EXPECT_EQ(pen.Alpha, 255);
    const GDISupport::CDrawNotifyBoxSettings box;
    EXPECT_EQ(box.MinWidth, 60);
    EXPECT_EQ(box.MaxWidth, 100);
    EXPECT_EQ(box.FrameColor, GetSysColor(8));
    ASSERT_NE(box.Font, nullptr);
}

}  // namespace
