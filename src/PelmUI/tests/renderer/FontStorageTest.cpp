// Screen fonts and the font storage on real faces (DejaVu through the tests' fontconfig file).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CallCounters.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "PelmUI/Editor/RendererSupport/FontStorage.h"
#include "TextRendering/Renderer.h"

namespace {

PObj::CPtr<IFontFormatting> Formatting(const wchar_t* face, int twips, bool bold = false, int widthScale = 1000)
{
    PObj::CPtr<IFontFormatting> f = PObj::CreateObject<IFontFormatting>(L"Text::FontFormatting");
    f->SetFace(face, 1, 3);
    f->SetSize(twips, 3);
    f->SetBold(bold, 3);
    f->SetWidthScale(widthScale);
    return f;
}

// Twips to pixels at 96 dpi.
const PObj::rational Screen(96, 1440);

class FontStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        storage = GetFontStorage();
        storage->ClearStorage();
    }
    void TearDown() override { storage->ClearStorage(); }
    PObj::CPtr<CFontStorage> storage;
};

TEST_F(FontStorage, OneStorageByName)
{
    EXPECT_EQ(GetFontStorage().Ptr(), storage.Ptr());
    EXPECT_EQ(PObj::DoCreateObject(L"PelmUI.FontStorage").Ptr(), static_cast<PObj::IObject*>(storage.Ptr()));
}

TEST(RadoFont, NativeArguments)
{
    EXPECT_NO_THROW(CRadoFont(std::wstring(31, L'x').c_str(), 12, 0, false, false, false, false, 1, 0));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [] { CRadoFont(std::wstring(32, L'x').c_str(), 12, 0, false, false, false, false, 1, 0); }));
    const struct {
        bool bold;
        int family;
        LONG weight;
        int pitchAndFamily;
    } cases[] = {{true, 0, 700, 0x10}, {false, 1, 400, 0x20}, {false, 2, 400, 0x30}, {true, 3, 700, 0x50}, {false, 4, 400, 0}};
    for (const auto& k : cases) {
        CRadoFont font(L"DejaVu Sans", 16, 0, k.bold, true, false, true, k.family, 900);
        LOGFONTW record{};
        ASSERT_EQ(GetObjectW(font.Handle(), sizeof record, &record), 156);
        EXPECT_EQ(record.lfHeight, -16);  // a character height
        EXPECT_EQ(record.lfWeight, k.weight);
        EXPECT_EQ(record.lfPitchAndFamily, k.pitchAndFamily) << k.family;
        EXPECT_EQ(record.lfEscapement, 900);
        EXPECT_EQ(record.lfOrientation, 900);
        EXPECT_EQ(record.lfCharSet, 1);
        EXPECT_EQ(record.lfQuality, 1);
        EXPECT_EQ(record.lfItalic, 1);
        EXPECT_EQ(record.lfStrikeOut, 1);
        EXPECT_EQ(font.Height(), 16);
        EXPECT_EQ(font.Ascent() + font.Descent() - font.InternalLeading(), 16);
    }
}

TEST(RadoFont, GlyphIndexAskedOncePerCharacter)
{
    CRadoFont font(L"DejaVu Sans", 20, 0, false, false, false, false, 1, 0);
    const int before = RendererTesting::GlyphIndexCalls();
    const unsigned short a = font.GetGlyphIndex(L'a');
    EXPECT_NE(a, 0xFFFF);
    EXPECT_EQ(font.GetGlyphIndex(L'a'), a);
    EXPECT_EQ(RendererTesting::GlyphIndexCalls(), before + 1);
    EXPECT_EQ(font.GetGlyphIndex(L'\x4E00'), 0xFFFF);  // no CJK in DejaVu Sans
    EXPECT_EQ(font.GetGlyphIndex(L'\x4E00'), 0xFFFF);
    EXPECT_EQ(RendererTesting::GlyphIndexCalls(), before + 2);
}

TEST_F(FontStorage, CacheKeepsTheMostRecent256)
{
    PObj::CPtr<IFontFormatting> first = Formatting(L"DejaVu Sans", 100);
    storage->GetRadoFont(first, false, 0, PObj::rational(1));
    for (int i = 1; i < 257; i++)
        storage->GetRadoFont(Formatting(L"DejaVu Sans", 100 + i), false, 0, PObj::rational(1));
    EXPECT_EQ(storage->CachedFonts(), 256);
    // The second one asked is still there (no font made); the first went and is made again.
    int calls = RendererTesting::CreateFontCalls();
    storage->GetRadoFont(Formatting(L"DejaVu Sans", 101), false, 0, PObj::rational(1));
    EXPECT_EQ(RendererTesting::CreateFontCalls(), calls);
    storage->GetRadoFont(first, false, 0, PObj::rational(1));
    EXPECT_EQ(RendererTesting::CreateFontCalls(), calls + 1);
    EXPECT_EQ(storage->CachedFonts(), 256);
    // 101 was moved to the front: the next new font pushes out 102, not 101.
    storage->GetRadoFont(Formatting(L"DejaVu Sans", 50), false, 0, PObj::rational(1));
    calls = RendererTesting::CreateFontCalls();
    storage->GetRadoFont(Formatting(L"DejaVu Sans", 101), false, 0, PObj::rational(1));
    EXPECT_EQ(RendererTesting::CreateFontCalls(), calls);
    storage->GetRadoFont(Formatting(L"DejaVu Sans", 102), false, 0, PObj::rational(1));
    EXPECT_EQ(RendererTesting::CreateFontCalls(), calls + 1);
}

TEST_F(FontStorage, WhatMakesAFontOfItsOwn)
{
    PObj::CPtr<IFontFormatting> base = Formatting(L"DejaVu Sans", 240);
    PObj::CPtr<CRadoFont> font = storage->GetRadoFont(base, false, 0, Screen);
    EXPECT_EQ(font->Height(), 16);
    const int calls = RendererTesting::CreateFontCalls();
    PObj::CPtr<IFontFormatting> underlined = Formatting(L"DejaVu Sans", 240);
    underlined->SetUnderline(true);
    underlined->SetHighlightColor(0xFF);
    EXPECT_EQ(storage->GetRadoFont(underlined, false, 0, Screen).Ptr(), font.Ptr());
    EXPECT_EQ(storage->GetFont(base, 7, false, 0, Screen).Ptr(), static_cast<TextRendering::IFont*>(font.Ptr()));
    EXPECT_EQ(RendererTesting::CreateFontCalls(), calls);
    // Another angle, scale, face or style: a separate entry each.
    EXPECT_NE(storage->GetRadoFont(base, false, 900, Screen).Ptr(), font.Ptr());
    EXPECT_NE(storage->GetRadoFont(base, false, 0, PObj::rational(1, 10)).Ptr(), font.Ptr());
    EXPECT_NE(storage->GetRadoFont(Formatting(L"DejaVu Serif", 240), false, 0, Screen).Ptr(), font.Ptr());
    EXPECT_NE(storage->GetRadoFont(Formatting(L"DejaVu Sans", 240, true), false, 0, Screen).Ptr(), font.Ptr());
    EXPECT_EQ(storage->CachedFonts(), 5);
    storage->ClearStorage();
    EXPECT_EQ(storage->CachedFonts(), 0);
    EXPECT_NE(storage->GetRadoFont(base, false, 0, Screen).Ptr(), font.Ptr());  // made anew
}

TEST_F(FontStorage, WidthScaleOnRealMetrics)
{
    // DejaVu Sans at 14 pixels has an average character width of 7.
    const PObj::rational pixels(1, 20);
    PObj::CPtr<CRadoFont> plain = storage->GetRadoFont(Formatting(L"DejaVu Sans", 280), false, 0, pixels);
    ASSERT_EQ(plain->AveWidth(), 7);
    EXPECT_EQ(plain->Width(), 0);
    const struct {
        int scale;
        int width;
    } cases[] = {{1000, 0}, {500, 4}, {1, 1}, {2000, 14}};
    for (const auto& k : cases) {
        const int calls = RendererTesting::CreateFontCalls();
        PObj::CPtr<CRadoFont> font = storage->GetRadoFont(Formatting(L"DejaVu Sans", 280, false, k.scale), false, 0, pixels);
        EXPECT_EQ(font->Width(), k.width) << k.scale;
        if (k.width != 0) {
            EXPECT_EQ(font->AveWidth(), k.width) << k.scale;  // the native font takes the width
        }
        // A width scale of 1000 is the plain font's node; any other makes the font twice (measure, then size).
        EXPECT_EQ(RendererTesting::CreateFontCalls() - calls, k.scale == 1000 ? 0 : 2) << k.scale;
    }
}

TEST_F(FontStorage, VerticalFaces)
{
    EXPECT_TRUE(CVerticalFontNameTool::IsVerticalFont(L"@DejaVu Sans"));
    EXPECT_FALSE(CVerticalFontNameTool::IsVerticalFont(L"DejaVu Sans"));
    EXPECT_FALSE(CVerticalFontNameTool::IsVerticalFont(L""));
    CVerticalFontNameTool tool;
    // No vertical DejaVu face is installed: the horizontal one serves.
    EXPECT_EQ(std::wstring(tool.GetVerticalFontName(L"DejaVu Sans").Ptr()), L"DejaVu Sans");
    PObj::CPtr<IFontFormatting> base = Formatting(L"DejaVu Sans", 240);
    EXPECT_EQ(storage->GetRadoFont(base, true, 2700, Screen)->Name(), PObj::CUnicodeString(L"DejaVu Sans"));
}

// The font's metrics agree with the renderer's for the text's own face and size (twips as the
// device unit).
TEST(RadoFont, MetricsMatchTheRenderer)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 500, 300));
    IText* text = EngineTesting::AddText(page, block, {L"Metrics of a plain line"});
    {
        PObj::CPtr<TextRendering::IRenderer> renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        PObj::CPtr<TextRendering::IRenderedText> rendered = renderer->RenderText(text, nullptr, nullptr, nullptr, page->GetTextStorage());
        PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(0);
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        paragraph->GetCharParams(0, params);
        const IFontFormatting* formatting = params->GetFontFormatting();
        PObj::CPoint baseline;
        TextRendering::CRenderedGlyphGroupHeight height;
        int direction = 0;
        paragraph->GetLine(0)->GetCaretInfo(0, baseline, height, direction);
        PObj::CPtr<CRadoFont> font = GetFontStorage()->GetRadoFont(formatting, false, 0, PObj::rational(1));
        EXPECT_EQ(font->Height(), formatting->GetSize(3));
        EXPECT_LE(std::abs(font->Ascent() - height.AscentValue), 1) << font->Ascent() << " " << height.AscentValue;
        EXPECT_LE(std::abs(font->Descent() - height.Descent()), 1) << font->Descent() << " " << height.Descent();
        renderer->DropTree();
        GetFontStorage()->ClearStorage();
    }
    batch->GetPages()->UnlockPage(page);
}

}  // namespace
