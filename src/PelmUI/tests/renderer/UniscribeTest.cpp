// The shaping object: runs, levels and breaks from pango, glyphs from HarfBuzz over the screen
// fonts' faces (DejaVu), our merging, splitting and break corrections, carets from clusters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "PelmUI/Editor/RendererSupport/FontStorage.h"
#include "PelmUI/Editor/RendererSupport/Uniscribe.h"
#include "TextRendering/Renderer.h"

using TextRendering::CScriptItem;
using TextRendering::CScriptLogicalAttributes;

namespace {

PObj::CArray<CScriptItem>& Runs(PObj::CArray<CScriptItem>& items, const std::vector<std::vector<int>>& runs)
{
    // Each run: first character, script, bidi level; the last entry is the terminator's position.
    items.DeleteAll();
    for (const auto& r : runs) {
        CScriptItem item;
        item.iCharPos = r[0];
        if (r.size() > 1) {
            item.a.eScript = static_cast<uint16_t>(r[1]);
            item.a.s.uBidiLevel = static_cast<uint16_t>(r[2]);
            item.a.fRTL = item.a.fLayoutRTL = r[2] & 1;
        }
        items.Add(item);
    }
    return items;
}

std::vector<int> Starts(const PObj::CArray<CScriptItem>& items)
{
    std::vector<int> out;
    for (int i = 0; i < items.Size(); i++)
        out.push_back(items[i].iCharPos);
    return out;
}

class Shaping : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, 16, 16, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        uniscribe = new CUniscribe;
        uniscribe->SetHdc(context);
    }
    void TearDown() override
    {
        uniscribe->SetHdc(nullptr);
        CGContextRelease(context);
    }
    CGContext* context = nullptr;
    PObj::CPtr<CUniscribe> uniscribe;
};

TEST(Uniscribe, LongRunsAreSplitFromTheirEnd)
{
    const struct {
        int length;
        std::vector<int> starts;
    } cases[] = {{32767, {0, 32767}}, {32768, {0, 1, 32768}}, {70000, {0, 4466, 37233, 70000}}};
    for (const auto& k : cases) {
        PObj::CArray<CScriptItem> items;
        CUniscribe::SplitLongRuns(Runs(items, {{0, CUniscribe::S_Latin, 0}, {k.length}}));
        EXPECT_EQ(Starts(items), k.starts) << k.length;
        EXPECT_EQ(items[1].a.eScript, k.length > 32767 ? CUniscribe::S_Latin : 0);  // a copy of the run's item
    }
}

TEST(Uniscribe, SimpleRunsMergeIntoTheirPredecessor)
{
    using S = CUniscribe;
    const struct {
        std::vector<std::vector<int>> runs;
        std::vector<int> starts;
        std::vector<int> scripts;
    } cases[] = {
        // Simple neighbours of one level merge; run 0 keeps its script.
        {{{0, S::S_Latin, 0}, {4, S::S_Cyrillic, 0}, {9, S::S_Greek, 0}, {12}}, {0, 12}, {S::S_Latin}},
        // After a complex run, or at another level, a simple run stays with script 0.
        {{{0, S::S_Hebrew, 1}, {4, S::S_Latin, 1}, {9, S::S_Latin, 2}, {12}}, {0, 4, 9, 12}, {S::S_Hebrew, 0, 0}},
        // A complex run never changes.
        {{{0, S::S_Latin, 0}, {3, S::S_Thai, 0}, {6, S::S_Thai, 0}, {8}}, {0, 3, 6, 8}, {S::S_Latin, S::S_Thai, S::S_Thai}},
    };
    for (const auto& k : cases) {
        PObj::CArray<CScriptItem> items;
        CUniscribe::MergeSimpleRuns(Runs(items, k.runs));
        EXPECT_EQ(Starts(items), k.starts);
        std::vector<int> scripts;
        for (int i = 0; i + 1 < items.Size(); i++)
            scripts.push_back(items[i].a.eScript);
        EXPECT_EQ(scripts, k.scripts);
    }
}

TEST(Uniscribe, BreakPositions)
{
    PObj::CArray<CScriptItem> items;
    PObj::CArray<CScriptLogicalAttributes> attributes;
    // After white space a new run starts with a soft break and a word stop.
    attributes.SetSize(6);
    attributes[2].fWhiteSpace = 1;
    CUniscribe::MarkRunStartBreaks(Runs(items, {{0, 1, 0}, {3, 5, 1}, {5, 1, 0}, {6}}), attributes);
    EXPECT_TRUE(attributes[3].fSoftBreak && attributes[3].fWordStop);
    EXPECT_FALSE(attributes[5].fSoftBreak || attributes[5].fWordStop);

    // A hyphen or full stop right after a letter loses its soft break; after a space it keeps it;
    // after a zero-width space a character that is not white space gets one.
    const PObj::CUnicodeString text(L"ab-c -d.e\x200B" L"f\x200B ");
    PObj::CArray<CScriptLogicalAttributes> marks;
    marks.SetSize(text.Length());
    for (int i : {2, 5, 7})
        marks[i].fSoftBreak = 1;
    for (int i : {4, 11})
        marks[i].fWhiteSpace = 1;
    CUniscribe::CorrectBreaks(text, marks);
    std::vector<int> breaks;
    for (int i = 0; i < marks.Size(); i++)
        if (marks[i].fSoftBreak)
            breaks.push_back(i);
    EXPECT_EQ(breaks, (std::vector<int>{5, 10}));
    marks.SetSize(3);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CUniscribe::CorrectBreaks(text, marks); }));
}

TEST_F(Shaping, ItemizeTextWithZeroWidthSpaceAndEmptyText)
{
    PObj::CArray<CScriptItem> items;
    PObj::CArray<CScriptLogicalAttributes> attributes;
    uniscribe->Itemize(PObj::CUnicodeString(L"one two\x200B" L"three"), items, attributes, false);
    ASSERT_EQ(attributes.Size(), 13);
    EXPECT_EQ(items.Size(), 2);  // one run of Latin, then the terminator at the length
    EXPECT_EQ(items[1].iCharPos, 13);
    EXPECT_TRUE(attributes[3].fWhiteSpace);
    EXPECT_TRUE(attributes[4].fSoftBreak && attributes[4].fWordStop);
    EXPECT_TRUE(attributes[7].fWhiteSpace);  // the zero-width space is itemised as a space
    EXPECT_TRUE(attributes[8].fSoftBreak);
    EXPECT_FALSE(attributes[5].fSoftBreak);
    EXPECT_TRUE(attributes[5].fCharStop);
    uniscribe->Itemize(PObj::CUnicodeString(L""), items, attributes, true);
    EXPECT_EQ(items.Size(), 2);
    EXPECT_EQ(items[0].a.s.uBidiLevel, 1);
    EXPECT_EQ(attributes.Size(), 0);
}

TEST_F(Shaping, HebrewWithAnEnglishWord)
{
    const PObj::CUnicodeString text(L"\x05E9\x05DC\x05D5\x05DD world \x05E2\x05D5\x05DC\x05DD");
    PObj::CArray<CScriptItem> items;
    PObj::CArray<CScriptLogicalAttributes> attributes;
    uniscribe->Itemize(text, items, attributes, true);
    // Hebrew, the English word one level up, the space after it (taken with the word's script by
    // the itemiser, so a run of its own at the paragraph's level), Hebrew again.
    ASSERT_EQ(items.Size(), 5);
    EXPECT_EQ(Starts(items), (std::vector<int>{0, 5, 10, 11, 15}));
    PObj::CArray<unsigned char> levels;
    std::vector<int> levelList, rtl;
    for (int r = 0; r < 4; r++) {
        levels.Add(static_cast<unsigned char>(items[r].a.s.uBidiLevel));
        levelList.push_back(items[r].a.s.uBidiLevel);
        rtl.push_back(items[r].a.fRTL);
    }
    EXPECT_EQ(levelList, (std::vector<int>{1, 2, 1, 1}));
    EXPECT_EQ(rtl, (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(items[0].a.eScript, CUniscribe::S_Hebrew);
    EXPECT_EQ(items[1].a.eScript, 0);  // a simple run after a complex one
    EXPECT_EQ(items[3].a.eScript, CUniscribe::S_Hebrew);
    PObj::CArray<int> order;
    uniscribe->ConvertVisualToLogical(levels, order);
    EXPECT_EQ((std::vector<int>{order[0], order[1], order[2], order[3]}), (std::vector<int>{3, 2, 1, 0}));
    // Levels 0 2 2 1: the two runs at 2 reverse inside the odd stretch, which reverses too.
    PObj::CArray<unsigned char> nested;
    for (unsigned char l : {0, 2, 2, 1, 0})
        nested.Add(l);
    uniscribe->ConvertVisualToLogical(nested, order);
    EXPECT_EQ((std::vector<int>{order[0], order[1], order[2], order[3], order[4]}), (std::vector<int>{0, 3, 1, 2, 4}));
    EXPECT_TRUE(attributes[5].fWordStop);

    // The Hebrew run is shaped right to left: glyphs in visual order, clusters descending.
    CRadoFont font(L"DejaVu Sans", 240, 0, false, false, false, false, 1, 0);
    PObj::CArray<unsigned short> glyphs, clusters;
    PObj::CArray<TextRendering::CScriptVisualAttributes> visual;
    PObj::CUnicodeString run(L"\x05E9\x05DC\x05D5\x05DD");
    uniscribe->GlyphsShape(&font, run, items[0].a, glyphs, visual, clusters);
    ASSERT_EQ(glyphs.Size(), 4);
    EXPECT_EQ(glyphs[0], font.GetGlyphIndex(L'\x05DD'));
    EXPECT_EQ((std::vector<int>{clusters[0], clusters[1], clusters[2], clusters[3]}), (std::vector<int>{3, 2, 1, 0}));
    PObj::CArray<int> advances;
    PObj::CArray<PObj::CSize> offsets;
    _ABC abc;
    uniscribe->GlyphsPlace(&font, items[0].a, glyphs, visual, offsets, advances, abc);
    int total = 0;
    for (int g = 0; g < advances.Size(); g++)
        total += advances[g];
    // The caret before the first (rightmost) character stands at the right edge.
    EXPECT_EQ(uniscribe->CaretPositionToOffset(0, clusters, glyphs, visual, advances, items[0].a), total);
    EXPECT_EQ(uniscribe->CaretPositionToOffset(4, clusters, glyphs, visual, advances, items[0].a), 0);
    EXPECT_EQ(uniscribe->CaretPositionToOffset(1, clusters, glyphs, visual, advances, items[0].a), total - advances[3]);
    EXPECT_EQ(uniscribe->OffsetToCaretPosition(total - advances[3] + 1, clusters, glyphs, visual, advances, items[0].a), 1);
}

TEST_F(Shaping, ShapeAndPlaceLatin)
{
    CRadoFont font(L"DejaVu Sans", 240, 0, false, false, false, false, 1, 0);
    PObj::CUnicodeString text(L"AVAfi x\x0301");
    TextRendering::CScriptAnalysis analysis;
    analysis.eScript = CUniscribe::S_Latin;
    PObj::CArray<unsigned short> glyphs, clusters;
    PObj::CArray<TextRendering::CScriptVisualAttributes> visual;
    uniscribe->GlyphsShape(&font, text, analysis, glyphs, visual, clusters);
    ASSERT_EQ(clusters.Size(), 8);

    EXPECT_EQ(glyphs[0], font.GetGlyphIndex(L'A'));
    for (int i = 1; i < clusters.Size(); i++)
        EXPECT_GE(clusters[i], clusters[i - 1]);
    // The combining accent shares its letter's cluster and is a diacritic.
    EXPECT_EQ(clusters[7], clusters[6]);
    EXPECT_TRUE(visual[glyphs.Size() - 1].fDiacritic);
    EXPECT_FALSE(visual[glyphs.Size() - 1].fClusterStart);
    PObj::CArray<int> advances;
    PObj::CArray<PObj::CSize> offsets;
    _ABC abc;
    uniscribe->GlyphsPlace(&font, analysis, glyphs, visual, offsets, advances, abc);
    ASSERT_EQ(advances.Size(), glyphs.Size());
    _ABC a;
    uniscribe->GetGlyphWidth(&font, glyphs[0], a);
    EXPECT_GT(a.abcB, 0u);
    // "AV" kerns: the shaped advance of A is below its plain width.
    EXPECT_LT(advances[0], a.abcA + static_cast<int>(a.abcB) + a.abcC);
    int total = 0;
    for (int g = 0; g < advances.Size(); g++)
        total += advances[g];
    EXPECT_EQ(static_cast<int>(abc.abcA + abc.abcB) + abc.abcC, total);
    EXPECT_EQ(uniscribe->CaretPositionToOffset(8, clusters, glyphs, visual, advances, analysis), total);
    EXPECT_EQ(uniscribe->CaretPositionToOffset(1, clusters, glyphs, visual, advances, analysis), advances[0]);
    for (int p = 0; p <= 6; p++) {
        const int x = uniscribe->CaretPositionToOffset(p, clusters, glyphs, visual, advances, analysis);
        EXPECT_EQ(uniscribe->OffsetToCaretPosition(x, clusters, glyphs, visual, advances, analysis), p);
    }
}

TEST_F(Shaping, ContextAndFontAreNeeded)
{
    CRadoFont font(L"DejaVu Sans", 240, 0, false, false, false, false, 1, 0);
    PObj::CArray<unsigned short> glyphs, clusters;
    PObj::CArray<TextRendering::CScriptVisualAttributes> visual;
    TextRendering::CScriptAnalysis analysis;
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { uniscribe->GlyphsShape(&font, PObj::CUnicodeString(L""), analysis, glyphs, visual, clusters); }));
    {
        CUniscribeInitializer unbound(uniscribe.Ptr(), nullptr);
        EXPECT_TRUE(PObjTesting::RaisesInternalError(
            [&] { uniscribe->GlyphsShape(&font, PObj::CUnicodeString(L"x"), analysis, glyphs, visual, clusters); }));
    }
    EXPECT_EQ(uniscribe->GetHdc(), nullptr);  // the initializer unbinds
}

// A run placed in the renderer's own face and size (twips as device units) is as wide as the
// renderer lays the same text out.
TEST_F(Shaping, AdvancesAddUpToTheRenderersWidth)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 2000, 300));
    const wchar_t* words = L"Quiet rivers wander";
    IText* text = EngineTesting::AddText(page, block, {words});
    {
        PObj::CPtr<TextRendering::IRenderer> renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        PObj::CPtr<TextRendering::IRenderedText> rendered = renderer->RenderText(text, nullptr, nullptr, nullptr, page->GetTextStorage());
        PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(0);
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(0);
        const int length = static_cast<int>(wcslen(words));
        const int rendererWidth = line->GetPosition(length) - line->GetPosition(0);
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        paragraph->GetCharParams(0, params);
        PObj::CPtr<CRadoFont> font = GetFontStorage()->GetRadoFont(params->GetFontFormatting(), false, 0, PObj::rational(1));
        TextRendering::CScriptAnalysis analysis;
        PObj::CArray<unsigned short> glyphs, clusters;
        PObj::CArray<TextRendering::CScriptVisualAttributes> visual;
        uniscribe->GlyphsShape(font.Ptr(), PObj::CUnicodeString(words), analysis, glyphs, visual, clusters);
        PObj::CArray<int> advances;
        PObj::CArray<PObj::CSize> offsets;
        _ABC abc;
        uniscribe->GlyphsPlace(font.Ptr(), analysis, glyphs, visual, offsets, advances, abc);
        int total = 0;
        for (int g = 0; g < advances.Size(); g++)
            total += advances[g];
        // Each advance is rounded to a whole unit: at most half a unit each apart.
        EXPECT_LE(std::abs(total - rendererWidth), advances.Size() / 2 + 1) << total << " " << rendererWidth;
        renderer->DropTree();
        GetFontStorage()->ClearStorage();
    }
    batch->GetPages()->UnlockPage(page);
}

}  // namespace
