// A generated page read by the engine with Tesseract, shown by the renderer through the system's own
// layout adapter, shaping object and font storage: the same tree as the engine's reference input
// gives, every shown block found by id, recognised lines shaped as wide as the renderer lays them
// out, and a block deleted through the adapter (as the renderer deletes pictures) and undone.
#include <gtest/gtest.h>

#include <cmath>
#include <cwctype>
#include <memory>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "Engine/Engine.h"
#include "ReadPage.h"
#include "RenderedTreeDump.h"
#include "RendererTestLayout.h"
#include "PelmUI/Editor/Layout/TRLayout.h"
#include "PelmUI/Editor/RendererSupport/FontStorage.h"
#include "PelmUI/Editor/RendererSupport/Uniscribe.h"
#include "PelmUI/Editor/Tools/BlockIdToBlockMapHolder.h"

namespace {

// Takes one recognised page through the production path, from CTRLayout over the renderer to
// CUniscribe and the font storage, and checks the result at each stage. NewRenderer gives both
// renderers the same image settings, shaping object and fonts, so a difference between their trees
// can only come from the layout passed in. The test body first compares the trees, then walks the
// rendered blocks and shapes a word of each suitable text again, and finally deletes a block and
// undoes it. The id map and the layout both follow the same document throughout.
PObj::CPtr<TextRendering::IRenderer> NewRenderer(IBatchPage* page, CUniscribe* uniscribe)
{
    PObj::CPtr<TextRendering::IRenderer> renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
    PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
    renderer->GetSettings()->SetImageResolution(image->GetResolution());
    renderer->GetSettings()->SetImageSize(image->GetSize());
    renderer->Init(uniscribe, GetFontStorage());
    return renderer;
}

TEST(RendererSupportEndToEnd, ARecognisedPageThroughTheSystemsAdapters)
{
    std::unique_ptr<BlockViewTesting::CReadPage> read = BlockViewTesting::ReadGeneratedPage();
    // Reading can fail and give null, and everything below needs the page.
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();
    read->Batch()->GetPages()->LockPage(page);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(nullptr);
    // Attached after the page has been read, so the undo further down takes back the deletion and
    // not part of the recognition.
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(stack);
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        // With a null buffer and a row length of 0, Core Graphics allocates the memory and works
        // out the row size. The context keeps its own reference to the colour space, so ours can
        // be released straight away.
        CGContext* context = CGBitmapContextCreate(nullptr, 16, 16, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        PObj::CPtr<CUniscribe> uniscribe = new CUniscribe;
        // Declared after the shaping object it works on, and so destroyed before it.
        CUniscribeInitializer bound(uniscribe.Ptr(), context);
        CBlockIdToBlockMapHolder ids;
        ids.SetLayout(page->GetLayout());
        PObj::CPtr<CTRLayout> layout = new CTRLayout(page->GetLayout());
        PObj::CPtr<TextRendering::IRenderer> renderer = NewRenderer(page, uniscribe.Ptr());
        PObj::CPtr<TextRendering::IRenderedExactPage> exact =
            renderer->RenderExactPage(layout, page->GetTextStorage(), page->GetPageStructure());

        // The engine's reference input gives the same tree.
        PObj::CPtr<TextRendering::ILayout> reference = EngineTesting::CreateRendererTestLayout(page->GetLayout());
        PObj::CPtr<TextRendering::IRenderer> other = NewRenderer(page, uniscribe.Ptr());
        const std::string referenceDump =
            EngineTesting::DumpRenderedItem(other->RenderExactPage(reference, page->GetTextStorage(), page->GetPageStructure()));
        // The comparison text has been taken, so the second tree can go. The same text is used
        // again after the undo.
        other->DropTree();
        EXPECT_EQ(EngineTesting::DumpRenderedItem(exact), referenceDump);

        // Every shown block is ours and is found by its id; recognised lines shape as wide as laid out.
        PObj::CPtr<TextRendering::IRenderedLayout> blocks = exact->GetLayout();
        // Keeps the loop from passing on an almost empty page.
        ASSERT_GT(blocks->GetBlocksCount(), 2);
        int lines = 0;
        for (int b = 0; b < blocks->GetBlocksCount(); b++) {
            TextRendering::IBlock* input = blocks->GetBlock(b)->GetBlock();
            auto* adapter = dynamic_cast<CTRBlock*>(input);
            ASSERT_NE(adapter, nullptr);
            // The renderer hands back the adapter it was given. The map, filled from the document
            // independently of the layout, must lead from its id to the same engine block.
            EXPECT_EQ(ids.GetBlock(input->GetId()), adapter->Block());
            PObj::CPtr<TextRendering::IRenderedText> text = blocks->GetBlock(b)->GetRenderedText();
            // Blocks without rendered text or with no paragraphs have nothing to shape.
            if (!text || text->GetParagraphsCount() == 0)
                continue;
            PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = text->GetParagraph(0);
            PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(0);
            // The line's first word (justification widens only the spaces), in one font.
            const PObj::CUnicodeString all = paragraph->GetText();
            int count = 0;
            // Indices into the paragraph's text start at the line's first character, hence the
            // added GetFirst(). The word ends at white space, at U+2028, the Unicode line
            // separator, or with the line.
            while (count < line->GetCount() && !iswspace(all[line->GetFirst() + count]) && all[line->GetFirst() + count] != 0x2028)
                count++;
            // Short words are skipped, and so are words whose formatting changes inside them,
            // since one font is used for the run. With a line starting at 10 and 5 letters, a
            // change at 13 rules the word out and one at 15 does not.
            if (count < 4 || paragraph->GetNextChange(line->GetFirst(), 0xFFFFFFFF, 0xFFFFFFFF) < line->GetFirst() + count)
                continue;
            PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            paragraph->GetCharParams(line->GetFirst(), params);
            PObj::CPtr<CRadoFont> font = GetFontStorage()->GetRadoFont(params->GetFontFormatting(), false, 0, PObj::rational(1));
            const PObj::CUnicodeString run(all.Ptr() + line->GetFirst(), count);
            PObj::CArray<TextRendering::CScriptItem> items;
            PObj::CArray<TextRendering::CScriptLogicalAttributes> attributes;
            uniscribe->Itemize(run, items, attributes, false);
            // One attribute per character, not per glyph or item.
            ASSERT_EQ(attributes.Size(), count);
            PObj::CArray<unsigned short> glyphs, clusters;
            PObj::CArray<TextRendering::CScriptVisualAttributes> visual;
            // The analysis of the first item is applied to the whole word. Shaping must come
            // before placing, because GlyphsPlace takes the glyphs and visual attributes made
            // here.
            uniscribe->GlyphsShape(font.Ptr(), run, items[0].a, glyphs, visual, clusters);
            PObj::CArray<int> advances;
            PObj::CArray<PObj::CSize> offsets;
            _ABC abc;
            uniscribe->GlyphsPlace(font.Ptr(), items[0].a, glyphs, visual, offsets, advances, abc);
            int total = 0;
            for (int g = 0; g < advances.Size(); g++)
                total += advances[g];
            // Positions count from the start of the line, unlike the text indices above, so the
            // word runs from 0 to count.
            const int laidOut = line->GetPosition(count) - line->GetPosition(0);
            // Allows half a unit per glyph plus one for rounding: a word of 8 glyphs may differ by
            // 5.
            EXPECT_LE(std::abs(total - laidOut), advances.Size() / 2 + 1) << b;
            lines++;
        }
        // Guards against every block having been skipped, which would leave the widths untested.
        EXPECT_GT(lines, 0);

        // The renderer deletes through the adapter; the undo brings the block back, and the tree
        // stays what a fresh render gives.
        const int before = layout->Count();
        // Copied before the deletion, because the lookups afterwards need the id when the block is
        // no longer in the layout.
        const PObj::CUnicodeString deletedId = layout->Item(0)->GetId();
        stack->BeginGroup();
        // The deletion goes through to the document, which is why the id map, never told directly,
        // loses the block too.
        layout->DeleteBlock(0);
        stack->EndGroup();
        EXPECT_EQ(layout->Count(), before - 1);
        EXPECT_EQ(ids.GetBlock(deletedId), nullptr);
        renderer->RenderWaiting();
        EXPECT_EQ(renderer->RenderExactPage(layout, page->GetTextStorage(), page->GetPageStructure())->GetLayout()->GetBlocksCount(),
                  before - 1);
        stack->Undo();
        renderer->RenderWaiting();
        EXPECT_EQ(layout->Count(), before);
        EXPECT_NE(ids.GetBlock(deletedId), nullptr);
        // Compared with the dump taken before the deletion, so the undo must restore the block's
        // place and content and not just the number of blocks.
        EXPECT_EQ(EngineTesting::DumpRenderedItem(renderer->RenderExactPage(layout, page->GetTextStorage(), page->GetPageStructure())),
                  referenceDump);
        renderer->DropTree();
        // Takes the map off the page's blocks while the layout still exists.
        ids.SetLayout(nullptr);
        GetFontStorage()->ClearStorage();
        CGContextRelease(context);
    }
    // The inner scope has ended, so the renderer, the layout adapter and the map are gone before
    // the page is detached from the stack and unlocked.
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(nullptr);
    read->Batch()->GetPages()->UnlockPage(page);
}

}  // namespace
