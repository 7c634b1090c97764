// Fonts: the logical-font record, text metrics and glyph indices of the matched faces (DejaVu only,
// through the tests' private fontconfig file).
#include <cmath>
#include <cstring>

#include "GdiTesting.h"
#include "Wemu/GdiWrappers.h"

using namespace GdiTesting;

namespace {

class Fonts : public GdiTest {
protected:
    TEXTMETRICW MetricsOf(NSFONT* font)
    {
        WEMU::CGdiObjectSwitcher use(c, font);
        TEXTMETRICW metrics{};
        EXPECT_TRUE(GetTextMetricsW(c, &metrics));
        return metrics;
    }
};

// The metrics agree with the Core Graphics layer's (pango's) for the same face and character height.
TEST_F(Fonts, MetricsAgreeWithTheDrawingLayer)
{
    const struct {
        const wchar_t* face;
        int height;
        int weight;
        bool italic;
    } cases[] = {
        {L"DejaVu Sans", -24, FW_NORMAL, false}, {L"DejaVu Serif", -13, FW_BOLD, false},
        {L"Courier New", -40, FW_NORMAL, true},  {L"DejaVu Sans", -240, FW_NORMAL, false},
    };
    for (const auto& k : cases) {
        NSFONT* font = CreateFontW(k.height, 0, 0, 0, k.weight, k.italic, 0, 0, DEFAULT_CHARSET, 0, 0, 1, FF_SWISS, k.face);
        ASSERT_NE(font, nullptr);
        const TEXTMETRICW m = MetricsOf(font);
        CTFontRef same = CTFontCreateWithName(PObj::WideToUtf8(k.face, static_cast<int>(wcslen(k.face))).Ptr(), -k.height);
        EXPECT_LE(std::fabs(m.tmAscent - CTFontGetAscent(same)), 1.0) << k.height;
        EXPECT_LE(std::fabs(m.tmDescent - CTFontGetDescent(same)), 1.0) << k.height;
        CTFontRelease(same);
        EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
        EXPECT_EQ(m.tmInternalLeading, m.tmHeight + k.height);  // the cell above the character height
        EXPECT_EQ(m.tmWeight, k.weight);
        EXPECT_EQ(m.tmItalic, k.italic ? 1 : 0);
        EXPECT_GT(m.tmAveCharWidth, 0);
        EXPECT_GE(m.tmMaxCharWidth, m.tmAveCharWidth);
        EXPECT_TRUE(DeleteObject(font));
    }
}

TEST_F(Fonts, HeightKindsWidthAndWeight)
{
    NSFONT* character = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 1, 0, L"DejaVu Sans");
    const TEXTMETRICW m = MetricsOf(character);
    // A positive height is the cell height: the same font.
    NSFONT* cell = CreateFontW(m.tmHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 1, 0, L"DejaVu Sans");
    const TEXTMETRICW byCell = MetricsOf(cell);
    EXPECT_EQ(byCell.tmHeight, m.tmHeight);
    EXPECT_EQ(byCell.tmInternalLeading, m.tmInternalLeading);
    // A width sets the average character width; bold is wider than regular.
    NSFONT* narrow = CreateFontW(-24, 7, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 1, 0, L"DejaVu Sans");
    EXPECT_EQ(MetricsOf(narrow).tmAveCharWidth, 7);
    EXPECT_LT(MetricsOf(narrow).tmMaxCharWidth, m.tmMaxCharWidth);
    NSFONT* bold = CreateFontW(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 1, 0, L"DejaVu Sans");
    EXPECT_GT(MetricsOf(bold).tmAveCharWidth, m.tmAveCharWidth);
    for (NSFONT* font : {character, cell, narrow, bold})
        EXPECT_TRUE(DeleteObject(font));
}

TEST_F(Fonts, RecordRoundTripsThroughGetObject)
{
    NSFONT* font = CreateFontW(-18, 5, 900, 900, FW_BOLD, 1, 1, 0, 1, 0, 0, 1, FF_ROMAN,
                               L"A face name that is far longer than thirty-one characters");
    LOGFONTW record{};
    EXPECT_EQ(GetObjectW(font, sizeof record, &record), 156);
    EXPECT_EQ(record.lfHeight, -18);
    EXPECT_EQ(record.lfWidth, 5);
    EXPECT_EQ(record.lfEscapement, 900);
    EXPECT_EQ(record.lfWeight, FW_BOLD);
    EXPECT_EQ(record.lfItalic, 1);
    EXPECT_EQ(record.lfUnderline, 1);
    EXPECT_EQ(record.lfPitchAndFamily, FF_ROMAN);
    EXPECT_EQ(wcslen(record.lfFaceName), 31u);
    EXPECT_EQ(GetObjectW(font, 100, &record), 0);  // too small a record
    EXPECT_TRUE(DeleteObject(font));
    // A font made from a Core Text font has its family and size as the record.
    NSFONT* stock = static_cast<NSFONT*>(GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetObjectW(stock, sizeof record, &record), 156);
    EXPECT_LT(record.lfHeight, 0);
    EXPECT_GT(wcslen(record.lfFaceName), 0u);
    EXPECT_TRUE(DeleteObject(stock));
}

TEST_F(Fonts, GlyphIndicesOfTheMatchedFaceOnly)
{
    NSFONT* font = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 1, 0, L"Arial");
    NSFONT* same = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 1, 0, L"DejaVu Sans");
    const wchar_t text[] = L"A\u05D0\u4E00";  // Latin and Hebrew are in DejaVu Sans, the CJK ideograph is not
    uint16_t marked[3] = {}, plain[3] = {}, direct[3] = {};
    {
        WEMU::CGdiObjectSwitcher use(c, font);
        EXPECT_EQ(GetGlyphIndicesW(c, text, 3, marked, GGI_MARK_NONEXISTING_GLYPHS), 3u);
        EXPECT_EQ(GetGlyphIndicesW(c, text, 3, plain, 0), 3u);
        EXPECT_EQ(GetGlyphIndicesW(c, nullptr, 3, plain, 0), 0xFFFFFFFFu);
    }
    {
        WEMU::CGdiObjectSwitcher use(c, same);
        GetGlyphIndicesW(c, text, 3, direct, GGI_MARK_NONEXISTING_GLYPHS);
    }
    EXPECT_NE(marked[0], 0);
    EXPECT_NE(marked[0], 0xFFFF);
    EXPECT_NE(marked[1], 0xFFFF);
    EXPECT_EQ(marked[2], 0xFFFF);
    EXPECT_EQ(plain[2], 0);
    EXPECT_EQ(marked[0], direct[0]);  // "Arial" is DejaVu Sans through the name map
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(same));
}

TEST_F(Fonts, InstalledFacesAreExactNames)
{
    EXPECT_TRUE(WEMU::IsFontFaceInstalled(L"DejaVu Sans"));
    EXPECT_FALSE(WEMU::IsFontFaceInstalled(L"@DejaVu Sans"));
    EXPECT_FALSE(WEMU::IsFontFaceInstalled(L""));
}

}  // namespace
