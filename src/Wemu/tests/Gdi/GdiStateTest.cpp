// Selection of pens, brushes and fonts for the whole process, stock objects, deletion and modes.
#include "GdiTesting.h"
#include "Wemu/GdiWrappers.h"

using namespace GdiTesting;

namespace {

// Checks the state behind the drawing calls: which pen, brush and font are current, what a
// selection writes into a context, and who may delete an object. The current objects belong to the
// process, but colours, widths and alphas go only into the context passed to the selecting call.
// Switchers restore the previous object at the end of their scope, so objects are deleted after
// it. Tests that expect internal errors either hold a reporter, which counts them and lets the
// call return, or check that the error is raised.
class GdiState : public GdiTest {};

TEST_F(GdiState, SelectionIsProcessWideAndWritesOnlyTheContextPassed)
{
    CGContextRef other = CreateFlippedContext(10, 10);
    // A known black on the second context makes a leak visible: its red would read 1.0 if
    // selecting the pen into c wrote here too.
    CGContextSetRGBStrokeColor(other, 0, 0, 0, 1);
    PEN* pen = CreatePen(PS_SOLID, 4, RGB(255, 0, 0));
    {
        WEMU::CGdiObjectSwitcher use(c, pen);
        EXPECT_EQ(GetCurrentObject(other, OBJ_PEN), pen);
        const CGRGBA here = CGContextGetStrokeColor(c), there = CGContextGetStrokeColor(other);
        EXPECT_DOUBLE_EQ(here.red, 1.0);
        EXPECT_DOUBLE_EQ(CGContextGetLineWidth(c), 4.0);
        EXPECT_DOUBLE_EQ(there.red, 0.0);  // only written when something is selected into it

        // Lines drawn on the other context use the same pen; drawing there first strokes what is
        // pending here.
        MoveToEx(c, 0, 20, nullptr);
        LineTo(c, 59, 20);
        EXPECT_TRUE(pen->IsStrokePending());
        MoveToEx(other, 0, 5, nullptr);
        ExpectAt(30, 20, Red);
    }
    // The scope's end has restored the old pen, so nothing is pending when the pen is deleted and
    // the second context released.
    EXPECT_FALSE(pen->IsStrokePending());
    EXPECT_TRUE(DeleteObject(pen));
    CGContextRelease(other);
}

TEST_F(GdiState, NullContextSelectsNothingAndAnswersThePrevious)
{
    PEN* pen = CreatePen(PS_SOLID, 1, 0);
    GDIObject* current = GetCurrentObject(c, OBJ_PEN);
    GDIObject* previous = pen->GetPrevious();  // the default pen every new pen starts with
    ASSERT_NE(previous, nullptr);
    // The answer is the previous object kept in the pen itself, not a lookup of what is current.
    // As nothing was selected, the pen can be deleted without restoring anything.
    EXPECT_EQ(SelectObject(nullptr, pen), previous);
    EXPECT_EQ(GetCurrentObject(c, OBJ_PEN), current);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiState, TransparentModeWritesAlphasIntoTheContext)
{
    PEN* pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    BRUSH* brush = CreateSolidBrush(RGB(0, 255, 0));
    EXPECT_EQ(SetBkMode(c, TRANSPARENT), 0);
    EXPECT_DOUBLE_EQ(CGContextGetAlpha(c), 0.5);
    {
        WEMU::CGdiObjectSwitcher usePen(c, pen);
        WEMU::CGdiObjectSwitcher useBrush(c, brush);
        EXPECT_DOUBLE_EQ(CGContextGetStrokeColor(c).alpha, 0.2);
        EXPECT_DOUBLE_EQ(CGContextGetFillColor(c).alpha, 0.2);
        EXPECT_DOUBLE_EQ(CGContextGetFillColor(c).green, 1.0);
        // Only the context's overall alpha goes from 0.5 back to 1.0. The mode itself is still
        // TRANSPARENT, as the answer of the next SetBkMode shows.
        EXPECT_DOUBLE_EQ(CGContextGetAlpha(c), 1.0);  // a pen selection resets it
    }
    EXPECT_EQ(SetBkMode(c, OPAQUE), TRANSPARENT);
    EXPECT_DOUBLE_EQ(CGContextGetAlpha(c), 1.0);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiState, StockAndSystemObjects)
{
    GDIObject* font1 = GetStockObject(DEFAULT_GUI_FONT);
    GDIObject* font2 = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(dynamic_cast<NSFONT*>(font1), nullptr);
    // Each request for this stock font makes a new object that the caller has to delete, while the
    // null brush below is one shared object.
    EXPECT_NE(font1, font2);
    EXPECT_DOUBLE_EQ(CTFontGetSize(static_cast<NSFONT*>(font1)->Ptr()), CTFontGetSystemFontSize());
    EXPECT_TRUE(DeleteObject(font1));  // a deleted font answers true, as Win32 does
    EXPECT_TRUE(DeleteObject(font2));

    GDIObject* nullBrush = GetStockObject(NULL_BRUSH);
    EXPECT_EQ(GetStockObject(NULL_BRUSH), nullBrush);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { GetStockObject(7); }));

    // Headless, the usual light desktop palette (0x00BBGGRR): white windows, black text, grey faces,
    // blue links; an unknown index is black.
    const std::pair<int, COLORREF> palette[] = {{5, 0xFFFFFF}, {8, 0x000000}, {15, 0xF0F0F0},
                                                {13, 0xFF9933}, {26, 0xCC6600}, {31, 0}};
    // With blue in the high byte, 0xCC6600 reads as blue 204, green 102, red 0.
    for (const auto& [index, color] : palette)
        EXPECT_EQ(GetSysColor(index), color) << index;
    BRUSH* sys = GetSysColorBrush(6);
    EXPECT_EQ(sys->GetColor(), 0x646464u);
    EXPECT_FLOAT_EQ(sys->GetAlpha(), 1.0f);
    // DeleteObject refuses objects that are in no list, so this brush is freed directly.
    delete sys;  // in no list

    LOGFONTW record{};
    record.lfHeight = -12;
    wcscpy(record.lfFaceName, L"Courier New");
    NSFONT* font = CreateFontIndirectW(&record);
    // The size takes over lfHeight with its sign, so a negative character height gives a negative
    // size.
    EXPECT_DOUBLE_EQ(CTFontGetSize(font->Ptr()), -12.0);
    // The font reports the family asked for, not the face that is matched to it.
    EXPECT_STREQ(CTFontGetFamilyName(font->Ptr()), "Courier New");
    EXPECT_TRUE(DeleteObject(font));
    // CreateFontW makes the font of the record its arguments fill.
    NSFONT* made = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(CTFontGetFamilyName(made->Ptr()), "Arial");
    EXPECT_EQ(made->LogFont().lfHeight, 12);
    EXPECT_TRUE(DeleteObject(made));
}

TEST_F(GdiState, DeleteObjectPerKind)
{
    ReportAndReturn reporting;
    PEN* pen = CreatePen(PS_SOLID, 1, 0);
    GDIObject* before = GetCurrentObject(c, OBJ_PEN);
    // Selected without a switcher on purpose: nothing else restores the old pen, so the check
    // after the deletion tests DeleteObject alone.
    SelectObject(c, pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetCurrentObject(c, OBJ_PEN), before);  // the deleted pen's previous is current again

    NSFONT* font = static_cast<NSFONT*>(GetStockObject(DEFAULT_GUI_FONT));
    GDIObject* fontBefore = GetCurrentObject(c, OBJ_FONT);
    SelectObject(c, font);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetCurrentObject(c, OBJ_FONT), fontBefore);

    RGN* region = CreateRectRgn(0, 0, 1, 1);
    EXPECT_TRUE(DeleteObject(region));

    const size_t errors = reporting.Count();
    GDIObject* nullBrush = GetStockObject(NULL_BRUSH);
    EXPECT_FALSE(DeleteObject(nullBrush));  // in no list: still usable afterwards
    EXPECT_FALSE(DeleteObject(NSFONT::DefaultFont()));
    EXPECT_FALSE(DeleteObject(nullptr));
    // This region lives on the stack and did not come from CreateRectRgn. DeleteObject has to
    // leave it alone, because its destructor still runs at the end of the test.
    RGN outside;
    EXPECT_FALSE(DeleteObject(&outside));
    // One error for each refused call: the null brush, the default font, the null pointer and the
    // stack region.
    EXPECT_EQ(reporting.Count(), errors + 4);
    EXPECT_EQ(GetStockObject(NULL_BRUSH), nullBrush);
}

TEST_F(GdiState, SelectingWhatIsNoPenBrushOrFontIsAnInternalError)
{
    ReportAndReturn reporting;
    RGN* region = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(SelectObject(c, region), nullptr);
    EXPECT_EQ(SelectObject(c, nullptr), nullptr);
    EXPECT_EQ(reporting.Count(), 2u);
    // The refused selection left the region untouched, so it still has to be deleted here.
    DeleteObject(region);
}

TEST_F(GdiState, RasterOperationsAreStoredAndOnlySevenNineAndThirteenAccepted)
{
    ReportAndReturn reporting;
    EXPECT_EQ(SetROP2(c, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetROP2(c, R2_MASKPEN), R2_XORPEN);
    EXPECT_EQ(reporting.Count(), 0u);
    // An operation outside the accepted three is reported but stored all the same: the call
    // answers the old one, and GetROP2 then gives 10.
    EXPECT_EQ(SetROP2(c, 10), R2_MASKPEN);
    EXPECT_EQ(reporting.Count(), 1u);
    EXPECT_EQ(GetROP2(c), 10);
    // SetBkColor answers the very colour passed in, whereas SetTextColor answers 0 here and not
    // its argument.
    EXPECT_EQ(SetBkColor(c, 0x123456), 0x123456u);
    EXPECT_EQ(SetTextColor(c, 0x808080), 0u);
    // The text colour also lands in the stroke colour: 0x80 is 128, so red is 128 / 255, about
    // 0.502.
    EXPECT_DOUBLE_EQ(CGContextGetStrokeColor(c).red, 128 / 255.0);
}

TEST_F(GdiState, OnlyTheTextMappingModeIsTaken)
{
    EXPECT_EQ(1, GetMapMode(nullptr));
    EXPECT_EQ(1, SetMapMode(nullptr, 1));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { SetMapMode(nullptr, 2); }));  // low metric
    // The refused mode was not stored; the answer is still 1.
    EXPECT_EQ(1, GetMapMode(nullptr));
}

}  // namespace
