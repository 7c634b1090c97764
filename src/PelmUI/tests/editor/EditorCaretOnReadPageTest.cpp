// The caret and position commands on the titled page read with Tesseract, shown as the exact page
// (mode 2) and by its page structure (mode 1): every character's caret converts to a document
// position and back to itself, and a point of the page image inside a recognised character's
// rectangle puts the caret on that character.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EditorTesting.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"

namespace {

struct CCaretShown {
    std::unique_ptr<CRenderSystemX> System;
    PObj::CPtr<IEditorViewSettings> Settings;
};

CCaretShown ShowRead(IBatchPage* page, int mode)
{
    CCaretShown shown;
    shown.Settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    shown.Settings->SetEditorMode(static_cast<TEditorViewMode>(mode));
    shown.System = std::make_unique<CRenderSystemX>(shown.Settings);
    shown.System->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1240, 1754));
    shown.System->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
    shown.System->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    return shown;
}

void ForEachParagraph(CEditorItem* item, const std::function<void(CEditorParagraph*)>& visit)
{
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        visit(paragraph);
        return;
    }
    for (CEditorItem* child = item->First(); child; child = child->Next())
        ForEachParagraph(child, visit);
}

}  // namespace

TEST(EditorCaretOnReadPage, EveryCaretIsItsOwnDocumentPositionInBothModes)
{
    auto read = EditorPageTesting::ReadTitledPage();
    ASSERT_NE(nullptr, read);
    IBatchPage* page = read->Page();
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        CCaretShown shown = ShowRead(page, mode);
        CRenderSystemX* system = shown.System.get();
        ASSERT_NE(nullptr, system->Tree());
        int characters = 0;
        ForEachParagraph(system->Tree(), [&](CEditorParagraph* paragraph) {
            for (int c = 0; c < paragraph->GetLength(); c++) {
                CEditorRange range;
                range.SetLocation(paragraph, c, true, 3);
                CGetCursorPositionCommand get(&range, true, page->GetTextStorage());
                ASSERT_TRUE(get.Execute(system->Tree())) << c;
                ASSERT_TRUE(get.GetPosition().IsSet);
                CEditorCursor cursor;
                CSetCursorPositionCommand set(get.GetPosition(), &cursor, page->GetTextStorage());
                ASSERT_TRUE(set.Execute(system->Tree())) << c;
                EXPECT_EQ(paragraph, cursor.GetItem()) << c;
                EXPECT_EQ(c, cursor.GetIndex()) << c;
                characters++;
            }
        });
        EXPECT_GT(characters, 100);
        system->Delete();
    }
}

TEST(EditorCaretOnReadPage, APointOfThePageImagePutsTheCaretOnItsCharacter)
{
    auto read = EditorPageTesting::ReadTitledPage();
    ASSERT_NE(nullptr, read);
    IBatchPage* page = read->Page();
    CCaretShown shown = ShowRead(page, 2);
    CRenderSystemX* system = shown.System.get();
    // The read text blocks are recognised and shown.
    int blocks = 0;
    std::function<void(CEditorItem*)> visitBlocks = [&](CEditorItem* item) {
        if (auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(item)) {
            EXPECT_TRUE(block->IsRecognized());
            EXPECT_FALSE(block->IsHidden());
            EXPECT_FALSE(block->IsFake());
            blocks++;
        }
        for (CEditorItem* child = item->First(); child; child = child->Next())
            visitBlocks(child);
    };
    visitBlocks(system->Tree());
    EXPECT_GT(blocks, 2);
    int placed = 0;
    ForEachParagraph(system->Tree(), [&](CEditorParagraph* paragraph) {
        if (placed >= 5)
            return;
        CEditorItem* item = paragraph;
        while (item && !dynamic_cast<CEditorTextOrBarcodeBlock*>(item))
            item = item->Parent();
        auto* blockItem = dynamic_cast<CEditorTextOrBarcodeBlock*>(item);
        if (blockItem == nullptr)
            return;
        ::IBlock* block = system->GetBlockById(blockItem->Block()->GetBlock()->GetId());
        ASSERT_NE(nullptr, block);
        for (int c = 0; c < paragraph->GetLength(); c++) {
            PObj::CPtr<IRecognizedCharParams> params = paragraph->Paragraph()->GetRecognizedParams(c);
            if (!params || params->GetRect().IsRectEmpty())
                continue;
            const PObj::CRect r = params->GetRect();
            CActivateAtPointCommand activate(block, r.CenterPoint(), page->GetTextStorage());
            EXPECT_TRUE(activate.Execute(system->Tree()));
            EXPECT_EQ(paragraph, system->SelectionSystem()->Range().Cursor().GetItem());
            EXPECT_EQ(c, system->SelectionSystem()->Range().Cursor().GetIndex());
            EXPECT_TRUE(system->SelectionSystem()->Range().IsEmpty());
            placed++;
            break;
        }
    });
    EXPECT_EQ(5, placed);
    system->Delete();
}
