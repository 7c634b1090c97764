// The editor view over a page of the engine, for tests of the view's operations (Cocoa's headers
// come with it: files that use leptonica keep to EditorTesting.h).
#pragma once

#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Engine/BinaryAttributes.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Wemu/Shells.h"

namespace EditorTesting {

// The editor view ("PelmUI.SpellerEditor") in exact-page mode over a locked page whose undo stack
// is the view's. A fixture's set-up takes the steps it needs in this order: OpenPage, the page's
// blocks (added before the stack records edits, or after it for tests that add them later),
// CreateView, Bind, ShowPage. Tear-down deletes the view if it is still bound.
class ViewTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (view != nullptr && view->EditorFrame().handler() != nullptr)
            editor->Delete();
        editor = nullptr;
        if (page) {
            PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
            batch->GetPages()->UnlockPage(page);
        }
    }
    // A memory batch with one locked page without blocks.
    void OpenPage()
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
    }
    // The page's undo stack, the view's settings (exact page) and configuration, and the view, not
    // yet bound to a window.
    void CreateView()
    {
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        config = PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
        editor = PObj::CreateObject<IEditorView>(L"PelmUI.SpellerEditor");
        view = dynamic_cast<CEditorHandler*>(editor.Ptr());
        ASSERT_NE(nullptr, view);
    }
    // The view bound to a window of its own with the fixture's settings and configuration.
    void Bind() { editor->Create(&target, nullptr, 0x56000000, 0, nullptr, settings, config, nullptr, nullptr, nullptr, nullptr); }
    // The page in the view's window of the size; with a text, only that text of the page.
    void ShowPage(int width = 400, int height = 300, IText* text = nullptr)
    {
        view->EditorFrame().SetCGClientSize(CGSizeMake(width, height));
        editor->SetPageData(page->GetLayout(), page->GetTextStorage(), page->GetPageStructure(), page->GetImage(), text, -1,
                            batch->GetCharRecognizer());
    }

    // A new text block over the rectangle with one paragraph per string; its text.
    IText* AddTextBlock(const PObj::CRect& rect, const std::vector<std::wstring>& paragraphs) const
    {
        return EngineTesting::AddText(page, EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, rect), paragraphs);
    }
    // A new recognised table block over the rectangle, a grid of columns x rows cells with the
    // texts one per cell in the cells' order; its cells.
    ITableCells* AddTable(const PObj::CRect& rect, int columns, int rows, const std::vector<std::wstring>& texts) const
    {
        IBlock* table = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, rect);
        EngineTesting::SetTableGrid(table, columns, rows);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
        for (int i = 0; i < cells->Count(); i++)
            EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {texts.at(static_cast<size_t>(i))});
        PObj::CheckCast<IBinaryAttributes>(table)->ChangeAttributes(0, IBlock::F_Recognized);
        return cells;
    }

    CRenderSystemX* System() const { return view->RenderSystem(); }
    CEditorRange& Range() const { return System()->SelectionSystem()->Range(); }

    CCmdTarget target;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    PObj::CPtr<IEditorViewSettings> settings;
    PObj::CPtr<IEditorViewStaticConfig> config;
    PObj::CPtr<IEditorView> editor;
    CEditorHandler* view = nullptr;
};

// The view bound over a page without blocks, the page's blocks kept; tests add blocks, then show
// the page.
class ViewFixture : public ViewTest {
protected:
    void SetUp() override
    {
        OpenPage();
        CreateView();
        settings->ApplyFlags(EVF_KeepBlockStructure);
        Bind();
    }
};

}  // namespace EditorTesting
