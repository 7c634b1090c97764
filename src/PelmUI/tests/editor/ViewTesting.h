// The editor view over a page of the engine, for tests of the view's operations (Cocoa's headers
// come with it: files that use leptonica keep to EditorTesting.h).
#pragma once

#include "EditorTesting.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Wemu/Shells.h"

namespace EditorTesting {

// The editor view ("PelmUI.SpellerEditor") in exact-page mode with the page's blocks kept, over a
// locked page whose undo stack is the view's; tests add blocks, then show the page.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        settings->ApplyFlags(0x1);
        config = PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
        editor = PObj::CreateObject<IEditorView>(L"PelmUI.SpellerEditor");
        view = dynamic_cast<CEditorHandler*>(editor.Ptr());
        editor->Create(&target, nullptr, 0x56000000, 0, nullptr, settings, config, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        editor->Delete();
        editor = nullptr;
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    // The page in the view's window of the size.
    void ShowPage(int width = 400, int height = 300)
    {
        view->EditorFrame().SetCGClientSize(CGSizeMake(width, height));
        editor->SetPageData(page->GetLayout(), page->GetTextStorage(), page->GetPageStructure(), page->GetImage(), nullptr, -1,
                            batch->GetCharRecognizer());
    }
    CEditorRange& Range() const { return view->RenderSystem()->SelectionSystem()->Range(); }

    CCmdTarget target;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    PObj::CPtr<IEditorViewSettings> settings;
    PObj::CPtr<IEditorViewStaticConfig> config;
    PObj::CPtr<IEditorView> editor;
    CEditorHandler* view = nullptr;
};

}  // namespace EditorTesting
