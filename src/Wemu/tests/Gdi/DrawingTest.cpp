// Lines with deferred strokes, rectangles, fills, raster operations, text and icons, by pixels.
#include <algorithm>

#include "GdiTesting.h"
#include "Wemu/GdiWrappers.h"

using namespace GdiTesting;

namespace {

// Draws on the fixture's context c and checks mostly by reading single pixels back, otherwise by
// return values or the context's state. Lines and outlines gather in the selected pen and reach
// the pixels when that pen is restored, while fills, text and icons show at once. The inner braces
// are therefore part of the tests: what stands before a closing brace sees the pending state, what
// stands after it sees the strokes. Calls with a null context are checked along the way, since
// some answer quietly and others raise an internal error.
class Drawing : public GdiTest {};

TEST_F(Drawing, LinesAreStrokedWhenThePenIsRestored)
{
    WEMU::CPen pen;
    pen.CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    POINT previous{-1, -1};
    {
        // Leaving this scope puts the previous pen back, and that is what strokes the gathered
        // path. Without the braces the blue pixels below would still be missing when they are
        // read.
        WEMU::CGdiObjectSwitcher use(c, pen.Handle());
        MoveToEx(c, 5, 10, &previous);
        LineTo(c, 50, 10);
        LineTo(c, 50, 30);
        ExpectAt(30, 10, White);  // pending
        POINT last{};
        // The move answers the end of the last line, (50, 30), and adds no segment of its own to
        // the pending path.
        MoveToEx(c, 0, 0, &last);
        EXPECT_EQ(last.x, 50);
        EXPECT_EQ(last.y, 30);
    }
    ExpectAt(30, 10, Blue);
    ExpectAt(50, 20, Blue);
    // A closing segment from (50, 30) to (5, 10) would have its middle at about (27, 20), so this
    // pixel would turn blue.
    ExpectAt(27, 20, White);  // an open polyline: no segment back to its start
    EXPECT_TRUE(MoveToEx(nullptr, 7, 7, nullptr));
    POINT unchanged{};
    MoveToEx(c, 1, 1, &unchanged);
    // The last move on c went to (0, 0). An x of 7 here would mean that the null call had moved a
    // position shared with c.
    EXPECT_EQ(unchanged.x, 0);  // the null context changed no point
    WritePng("lines.png");
}

TEST_F(Drawing, DottedPenDrawsDashesOverTheInverseColour)
{
    PEN* pen = CreatePen(PS_DOT, 3, RGB(255, 0, 0));
    {
        WEMU::CGdiObjectSwitcher use(c, pen);
        MoveToEx(c, 0, 20, nullptr);
        LineTo(c, 59, 20);
    }
    // 6 on, 5 off from phase 3: on 0..3, off 3..8, on 8..14, off 14..19.
    ExpectAt(1, 20, Red);
    // The gaps are painted, not left as they were: the inverse of (255, 0, 0) is (0, 255, 255),
    // where an untouched gap would still be white.
    ExpectAt(5, 20, Rgb{0, 255, 255});
    ExpectAt(11, 20, Red);
    ExpectAt(16, 20, Rgb{0, 255, 255});
    // The dash pattern stays on the context after the pen is restored. Phase 3 cuts the first dash
    // of 6 to 3 units, which is why the first gap begins at x = 3.
    CGFloat phase = 0, lengths[2] = {};
    EXPECT_EQ(CGContextGetLineDash(c, &phase, lengths, 2), 2u);
    EXPECT_EQ(phase, 3.0);
    EXPECT_EQ(lengths[0], 6.0);
    EXPECT_EQ(lengths[1], 5.0);
    WritePng("dotted.png");
    DeleteObject(pen);
}

TEST_F(Drawing, RectangleFillsAtOnceWithTheLastBrushSelectionAndOutlinesLater)
{
    WEMU::CPen pen;
    pen.CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    WEMU::CBrush green, red;
    green.CreateSolidBrush(RGB(0, 255, 0));
    red.CreateSolidBrush(RGB(255, 0, 0));
    {
        WEMU::CGdiObjectSwitcher usePen(c, pen.Handle());
        WEMU::CGdiObjectSwitcher useBrush(c, green.Handle());
        const RECT corner{0, 0, 5, 5};
        // The brush passed in paints this corner although green is the selected one; the next line
        // proves that the selection survives, as Rectangle relies on it.
        EXPECT_TRUE(FillRect(c, &corner, red.Handle()));
        EXPECT_DOUBLE_EQ(CGContextGetFillColor(c).green, 1.0);  // FillRect leaves the fill colour
        Rectangle(c, 10, 10, 30, 30);
        ExpectAt(20, 20, Green);
        // A pen of width 2 centred on x = 10 covers 9 to 11, so this pixel belongs to both fill
        // and outline and shows which has been drawn so far.
        ExpectAt(10, 20, Green);  // the outline is still pending
        // Only the brush changes here. The pen stays selected, so the outlines of both rectangles
        // are stroked together at the end of the scope.
        useBrush.Switch(static_cast<BRUSH*>(GetStockObject(NULL_BRUSH)));
        Rectangle(c, 35, 10, 55, 30);
    }
    ExpectAt(2, 2, Red);
    ExpectAt(10, 20, Blue);
    ExpectAt(45, 20, White);  // null brush: outline only
    ExpectAt(35, 20, Blue);
    WritePng("rectangles.png");
}

TEST_F(Drawing, RasterOperationsCombineWithThePixels)
{
    const RECT black{0, 0, 30, 40};
    WEMU::CBrush blackBrush;
    blackBrush.CreateSolidBrush(0);
    FillRect(c, &black, blackBrush.Handle());

    // Mask pen: white takes the colour, black stays black (the blocks of the image views).
    WEMU::CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    WEMU::CBrush yellow;
    yellow.CreateSolidBrush(RGB(255, 255, 0));
    SetROP2(c, R2_MASKPEN);
    {
        WEMU::CGdiObjectSwitcher usePen(c, pen.Handle());
        WEMU::CGdiObjectSwitcher useBrush(c, yellow.Handle());
        // The rectangle spans x 20 to 50 across the black edge at 30, so one call meets both
        // cases: white AND yellow gives yellow, black AND yellow stays 0.
        Rectangle(c, 20, 10, 50, 30);
    }
    ExpectAt(40, 20, Rgb{255, 255, 0});
    ExpectAt(25, 20, Black);

    // XOR pen: drawing twice gives the picture back.
    SetROP2(c, R2_XORPEN);
    WEMU::CPen dotted;
    dotted.CreatePen(PS_DOT, 1, 0);
    // The switchers live inside the lambda so that each call has stroked its outline by the time
    // it returns. The two passes have to be separate strokes for the second XOR to cancel the
    // first.
    auto drawOutline = [&] {
        WEMU::CGdiObjectSwitcher usePen(c, dotted.Handle());
        WEMU::CGdiObjectSwitcher useBrush(c, static_cast<BRUSH*>(GetStockObject(NULL_BRUSH)));
        Rectangle(c, 5, 5, 55, 35);
    };
    drawOutline();
    // 16 units along the top edge lies in a gap of the dots: the black there is inverted; the dots
    // XOR black (0) and leave it.
    auto top = [&](int x) { return std::max(At(x, 4).r, At(x, 5).r); };
    // The edge starts at x = 5, so 21 is 16 units along, in a gap, and 15 is 10 units along, on a
    // dot. The line at y = 5 lies between rows 4 and 5, hence the larger of the two.
    EXPECT_EQ(top(21), 255);
    EXPECT_EQ(top(15), 0);
    drawOutline();
    EXPECT_EQ(top(21), 0);
    // The right edge at x = 55 ran over white, so this checks that the second pass restores white
    // as well as black.
    ExpectAt(54, 20, White);
    WritePng("raster.png");
}

TEST_F(Drawing, RectVisibleNeedsANonEmptyIntersectionWithTheClip)
{
    // The clip covers 10 to 30 both ways. The first case overlaps it by a single unit, 10 to 11,
    // while the third shares only the edge x = 30 and so has an empty intersection.
    CGContextClipToRect(c, CGRectMake(10, 10, 20, 20));
    const struct {
        RECT rect;
        BOOL visible;
    } cases[] = {
        {{0, 0, 11, 11}, TRUE},
        {{0, 0, 10, 10}, FALSE},  // touches a corner only
        {{30, 10, 40, 20}, FALSE},
        {{15, 15, 16, 16}, TRUE},
    };
    for (const auto& k : cases)
        EXPECT_EQ(RectVisible(c, &k.rect), k.visible) << k.rect.left << "," << k.rect.top;
    EXPECT_FALSE(RectVisible(nullptr, &cases[0].rect));
}

TEST_F(Drawing, TextIsDrawnInTheTextColourBelowAndRightOfThePoint)
{
    SetTextColor(c, 0x808080);
    EXPECT_TRUE(TextOut(c, 10, 10, "Hello!", 3));  // all six characters, whatever the count
    // Each extreme starts at its opposite end, so the first inked pixel replaces it. If nothing is
    // drawn, darkest stays 255 and the check against 128 fails.
    int darkest = 255, leftmost = W, rightmost = 0, topmost = H;
    for (int y = 0; y < static_cast<int>(H); y++)
        for (int x = 0; x < static_cast<int>(W); x++) {
            const Rgb p = At(x, y);
            // Values from 250 up count as background, so the faintest edge smoothing does not
            // shift the measured bounds.
            if (p.r < 250) {
                darkest = std::min(darkest, p.r);
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
                topmost = std::min(topmost, y);
            }
        }
    EXPECT_NEAR(darkest, 128, 3);
    EXPECT_GE(leftmost, 10);
    EXPECT_GE(topmost, 10);
    EXPECT_GT(rightmost, 40);  // six characters, not three
    EXPECT_TRUE(TextOut(nullptr, 0, 0, "x", 1));
    WritePng("text.png");
}

TEST_F(Drawing, DrawTextMeasuresWrapsAndOnlyDrawsWithoutCalcRect)
{
    const wchar_t* text = L"one two three four five six";
    RECT measured{0, 0, 40, 200};
    // The rectangle's width of 40 is the wrapping limit on the way in; on return its bottom holds
    // the measured height.
    const int height = DrawTextW(c, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    RECT oneLine{0, 0, 1000, 200};
    const int lineHeight = DrawTextW(c, text, -1, &oneLine, DT_CALCRECT);
    EXPECT_GT(height, 2 * lineHeight);  // wrapped into several lines
    EXPECT_EQ(measured.bottom, height);
    EXPECT_LE(measured.right, 40);
    // This has to come before the drawing call below, which puts ink in the same place.
    ExpectAt(2, lineHeight / 2, White);  // nothing drawn

    RECT box{0, 0, 40, 200};
    // Flags of 0 still wrap the text at 40: the answer equals the height measured with
    // DT_WORDBREAK.
    EXPECT_EQ(DrawTextW(c, text, -1, &box, 0), height);
    bool inked = false;
    for (int y = 0; y < lineHeight && !inked; y++)
        for (int x = 0; x < 40 && !inked; x++)
            inked = At(x, y).r < 128;
    EXPECT_TRUE(inked);  // the first line at the top of the rectangle
    EXPECT_EQ(DrawTextW(nullptr, text, -1, &box, 0), 0);
    WritePng("drawtext.png");
}

TEST_F(Drawing, StringSizeIsTheSystemFontOfEighteenPoints)
{
    const PObj::CSize size = WEMU::GetStringSize(c, L"Page 12");
    NSFONT* font = static_cast<NSFONT*>(GetStockObject(DEFAULT_GUI_FONT));
    WEMU::CGdiObjectSwitcher use(c, font);
    const PObj::CSize again = WEMU::GetStringSize(nullptr, L"Page 12");
    EXPECT_EQ(size.cx, again.cx);
    EXPECT_EQ(size.cy, again.cy);
    CTFontRef small = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 13);
    const CGTextAttributes attributes{small, 0, 0, 0, 1};
    EXPECT_GT(size.cx, static_cast<int>(CGTextGetSize("Page 12", &attributes).width));
    CTFontRelease(small);
    // The font is taken out of the selection before it is deleted, rather than at the end of the
    // scope, when it would already be gone.
    use.SwitchBack();
    DeleteObject(font);
}

TEST_F(Drawing, IconsStandUprightAtTheirTopLeftCorner)
{
    // A 4x2 picture: red top-left pixel, the rest blue.
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef art = CGBitmapContextCreate(nullptr, 4, 2, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    CGContextSetRGBFillColor(art, 0, 0, 1, 1);
    CGContextFillRect(art, CGRectMake(0, 0, 4, 2));
    CGContextSetRGBFillColor(art, 1, 0, 0, 1);
    CGContextFillRect(art, CGRectMake(0, 1, 1, 1));  // y up: row 1 is the top row
    CGImageRef image = CGBitmapContextCreateImage(art);
    CGContextRelease(art);
    NSBITMAP icon(image);
    CGImageRelease(image);

    EXPECT_TRUE(DrawIcon(c, 10, 10, &icon));
    ExpectAt(10, 10, Red);
    ExpectAt(13, 10, Blue);
    // An upside-down picture would have its red pixel here, in the second row, instead of at (10,
    // 10).
    ExpectAt(10, 11, Blue);
    ExpectAt(14, 10, White);
    EXPECT_EQ(WEMU::CBitmap::GetSize(&icon).cx, 4);
    EXPECT_EQ(WEMU::CBitmap::GetSize(&icon).cy, 2);
}

TEST_F(Drawing, UnsupportedCalls)
{
    ReportAndReturn reporting;
    EXPECT_FALSE(GetTextMetricsW(c, nullptr));  // a failure, not an internal error
    EXPECT_EQ(reporting.Count(), 0u);
    EXPECT_FALSE(UpdateWindow(nullptr));
}

}  // namespace

namespace {

TEST_F(Drawing, SolidFillsAndDeviceResolutionsOfBitmapsAndPdfPages)
{
    WEMU::FillSolidRect(c, PObj::CRect(10, 10, 30, 20), RGB(255, 0, 0));
    ExpectAt(15, 15, Red);
    ExpectAt(35, 15, White);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { WEMU::FillSolidRect(nullptr, PObj::CRect(0, 0, 5, 5), 0); }));
    // Bitmaps stand for the screen; a PDF page has the resolution it was made with.
    EXPECT_EQ(96, GetDeviceCaps(c, LOGPIXELSX));
    const std::string path = ::testing::TempDir() + "caps.pdf";
    CGContextRef pdf = CGPDFContextCreateWithPath(path.c_str(), CGRectMake(0, 0, 595, 842), 600);
    ASSERT_NE(nullptr, pdf);
    EXPECT_EQ(600, GetDeviceCaps(pdf, LOGPIXELSX));
    EXPECT_EQ(600, GetDeviceCaps(pdf, LOGPIXELSY));
    // A PDF context answers the two resolution indices; this other index raises an internal error
    // instead of returning a value.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { GetDeviceCaps(pdf, 8); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CGBitmapContextGetPixel(pdf, 0, 0); }));
    // The page is ended before the document is closed, and the context is released last because
    // both calls still need it.
    CGPDFContextEndPage(pdf);
    CGPDFContextClose(pdf);
    CGContextRelease(pdf);
}

}  // namespace
