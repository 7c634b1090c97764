// Owners, switchers, scoped setters and the GDI+ subset.
#include "GdiTesting.h"
#include "Wemu/GdiWrappers.h"
#include "Wemu/Gdiplus.h"
#include "PObj/PortResources.h"
#include "PObjTesting.h"

using namespace GdiTesting;

namespace {

class Wrappers : public GdiTest {};

TEST_F(Wrappers, OwnersDeleteAttachAndDetach)
{
    ReportAndReturn reporting;
    // Kept outside the block, so that the pen can be tried after its owner is gone.
    PEN* detached;
    {
        WEMU::CPen pen;
        EXPECT_TRUE(pen.CreatePen(PS_SOLID, 1, 0));
        detached = static_cast<PEN*>(pen.Detach());
        EXPECT_EQ(pen.Handle(), nullptr);
        // Detach left the owner empty, so it takes a second pen without a report. The count of 2
        // further down comes from the failed DeleteObject alone.
        EXPECT_TRUE(pen.CreatePen(PS_SOLID, 2, 0));
        EXPECT_TRUE(pen.DeleteObject());
        EXPECT_FALSE(pen.DeleteObject());  // empty: an internal error
        EXPECT_EQ(reporting.Count(), 2u);  // the owner's and DeleteObject's of a null object
    }
    EXPECT_TRUE(DeleteObject(detached));  // still in the list: the owner deleted nothing

    WEMU::CBrush brush;
    brush.Attach(CreateSolidBrush(RGB(1, 2, 3)));
    // The first Attach found an empty owner and reported nothing; this one is reported. The colour
    // read below shows that the brush survives being attached over itself.
    brush.Attach(brush.Handle());
    EXPECT_EQ(reporting.Count(), 3u);  // attaching to a full owner
    LOGBRUSH record{};
    EXPECT_EQ(brush.GetLogBrush(&record), 12);
    EXPECT_EQ(record.lbColor, RGB(1, 2, 3));
    EXPECT_TRUE(brush.CreateHatchBrush(0, 0) == FALSE);

    WEMU::CFont font;
    // With -1 the font comes out at size 13, while the 20 passed further down is used as the size.
    EXPECT_TRUE(font.Create(17, -1));
    // The second Create drops this handle without deleting it, so the test keeps it and deletes
    // the font itself.
    NSFONT* first = font.Handle();
    EXPECT_DOUBLE_EQ(CTFontGetSize(first->Ptr()), 13.0);
    EXPECT_TRUE(font.Create(17, 20));  // the first font is given up, not deleted
    EXPECT_DOUBLE_EQ(CTFontGetSize(font.Handle()->Ptr()), 20.0);
    EXPECT_TRUE(DeleteObject(first));
}

TEST_F(Wrappers, SwitchersRestoreWhatWasCurrentAtTheirLastSwitch)
{
    PEN* outer = CreatePen(PS_SOLID, 1, 0);
    PEN* first = CreatePen(PS_SOLID, 1, 0);
    PEN* second = CreatePen(PS_SOLID, 1, 0);
    GDIObject* before = GetCurrentObject(c, OBJ_PEN);
    {
        WEMU::CGdiObjectSwitcher useOuter(c, outer);
        {
            WEMU::CGdiObjectSwitcher use(c, first);
            // Switch records what is current at that moment, which is first. Leaving the block
            // therefore selects first again, and not outer, which was current when this switcher
            // was made.
            use.Switch(second);
            EXPECT_EQ(GetCurrentObject(c, OBJ_PEN), second);
        }
        EXPECT_EQ(GetCurrentObject(c, OBJ_PEN), first);  // current at the second switch
        {
            // Made without an object, it selects nothing and so has nothing to put back when it
            // goes.
            WEMU::CGdiObjectSwitcher nothing(c);
        }
        EXPECT_EQ(GetCurrentObject(c, OBJ_PEN), first);
    }
    EXPECT_EQ(GetCurrentObject(c, OBJ_PEN), before);  // what the outer switcher found
    SelectObject(c, outer);
    WEMU::CGdiObjectSwitcher restore(c);
    // No switch came before, so there is no earlier object to return to and SwitchBack raises an
    // internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { restore.SwitchBack(); }));
    for (PEN* pen : {outer, first, second})
        DeleteObject(pen);
}

TEST_F(Wrappers, ScopedSettersRestoreModeAndColour)
{
    {
        WEMU::CBkModeSwitcher mode(c, TRANSPARENT);
        // Transparent mode shows up as an alpha of 0.5 on the context, and leaving the block must
        // bring it back to 1.
        EXPECT_DOUBLE_EQ(CGContextGetAlpha(c), 0.5);
        WEMU::CTextColorSwitcher color(c, RGB(255, 0, 0));
        // SetTextColor answers the colour it replaces, so setting the same red again reads the
        // current colour without changing it.
        EXPECT_EQ(SetTextColor(c, RGB(255, 0, 0)), RGB(255, 0, 0));
        WEMU::CBkColorSwitcher background(c, RGB(255, 255, 255));
    }
    EXPECT_DOUBLE_EQ(CGContextGetAlpha(c), 1.0);
    EXPECT_EQ(SetTextColor(c, 0), 0u);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { WEMU::CBkModeSwitcher mode(nullptr, 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { WEMU::CPaintDC paint(nullptr); }));
}

TEST_F(Wrappers, GdiplusDrawsAtOnceInItsOwnState)
{
    const Gdiplus::Color blue(255, 0, 0, 255);
    EXPECT_EQ(blue.ToCOLORREF(), RGB(0, 0, 255));
    // The bytes run alpha, red, green, blue from the top: 0x12 is alpha and 0x34 is red.
    EXPECT_EQ(Gdiplus::Color(0x12345678).GetR(), 0x34);
    Gdiplus::Pen pen(blue, 2.0f);
    EXPECT_FLOAT_EQ(pen.GetWidth(), 2.0f);
    // Widths lose their fraction: 0.5 becomes 0 and 1.5 becomes 1.
    EXPECT_FLOAT_EQ(Gdiplus::Pen(blue, 0.5f).GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(Gdiplus::Pen(blue, 1.5f).GetWidth(), 1.0f);

    // Red and width 5 differ from the pen's blue and 2, so the checks after DrawLine can tell that
    // the context got its own values back.
    CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
    CGContextSetLineWidth(c, 5);
    Gdiplus::Graphics graphics(c);
    EXPECT_EQ(graphics.DrawLine(&pen, Gdiplus::Point(0, 10), Gdiplus::Point(30, 10)), Gdiplus::Ok);
    // Width 2 around y = 10 covers rows 9 and 10. The context's own width of 5 would reach down to
    // 12.5 and tint row 12.
    ExpectAt(15, 10, Blue);
    ExpectAt(15, 9, Blue);
    ExpectAt(15, 12, White);
    EXPECT_DOUBLE_EQ(CGContextGetStrokeColor(c).red, 1.0);
    EXPECT_DOUBLE_EQ(CGContextGetLineWidth(c), 5.0);

    // Black is neither brush's colour, so red and white pixels can only come from the brushes.
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    Gdiplus::SolidBrush faint(Gdiplus::Color(100, 255, 0, 0));  // the alpha byte is not used
    EXPECT_EQ(graphics.FillRectangle(&faint, Gdiplus::Rect(40, 20, 10, 10)), Gdiplus::Ok);
    // Pure red: with an alpha of 100 in use, the white below would show through.
    ExpectAt(45, 25, Red);
    EXPECT_EQ(graphics.FillRectangle(&white, Gdiplus::Rect(40, 20, 5, 5)), Gdiplus::Ok);
    ExpectAt(42, 22, White);
    EXPECT_EQ(graphics.DrawRectangle(&pen, Gdiplus::Rect(5, 20, 20, 15)), Gdiplus::Ok);
    ExpectAt(5, 27, Blue);

    // Drawing needs a context and fails without one, while setting the smoothing mode answers Ok
    // all the same.
    Gdiplus::Graphics nowhere(nullptr);
    EXPECT_EQ(nowhere.DrawRectangle(&pen, Gdiplus::Rect(0, 0, 1, 1)), Gdiplus::Win32Error);
    EXPECT_EQ(nowhere.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias), Gdiplus::Ok);
    WritePng("gdiplus.png");
}


// A bitmap resource is looked for by name or number among the modules' resources of type 2.
TEST_F(Wrappers, BitmapsAreFoundAmongTheModulesResources)
{
    // Only the address matters: it is the key under which the resources are added here and removed
    // at the end.
    static int module;
    // A resource type given as a number travels in the pointer value itself and must not be read
    // as a string.
    const wchar_t* const bitmap = reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(2));
    PortLayer::AddResourceW(&module, bitmap, L"Toolbar", "BM", 2);
    PortLayer::AddResourceW(&module, bitmap, reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(310)), "BM", 2);
    PortLayer::AddResourceW(&module, L"DATA", L"Other", "BM", 2);
    WEMU::CBitmap found;
    // The name matches without regard to case: it was added as "Toolbar".
    EXPECT_TRUE(found.LoadBitmapW(L"toolbar"));
    EXPECT_TRUE(found.LoadBitmapW(310u));
    struct Case {
        const wchar_t* name;
    };
    // Four ways to miss: no name, a name that exists only under the type DATA, an unknown name and
    // an unknown number.
    for (const Case& c : {Case{nullptr}, Case{L"Other"}, Case{L"Missing"},
                          Case{reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(311))}}) {
        WEMU::CBitmap missing;
        BOOL result = TRUE;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { result = missing.LoadBitmapW(c.name); }));
    }
    // LoadBitmapW names no module, so entries left behind could be found by later tests.
    PortLayer::DeleteResources(&module);
}

}  // namespace
