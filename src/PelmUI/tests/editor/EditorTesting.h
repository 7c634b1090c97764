// A page with a text block, the editor's settings and a render system that shows a text of real
// rendered paragraphs (pango with the DejaVu faces).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cocoa/NSClock.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "RendererTestLayout.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/EditorPosition.h"
#include "PelmUI/EditorViewSettings.h"

namespace EditorTesting {

// Whether the action raised an exception of the kind (which is then freed).
template <typename E>
bool Raises(const std::function<void()>& action)
{
    try {
        action();
    } catch (E* e) {
        e->Delete();
        return true;
    }
    return false;
}

inline bool RaisesInternalError(const std::function<void()>& action) { return Raises<PObj::CInternalError>(action); }

inline std::wstring Wide(const PObj::CUnicodeString& text) { return std::wstring(text.Ptr(), static_cast<size_t>(text.Length())); }

// A set position in the block's first text.
inline CEditorPosition PositionIn(const PObj::CUnicodeString& blockId, int paragraph, int character)
{
    CEditorPosition position;
    position.IsSet = true;
    position.BlockId = blockId;
    position.PageElementIndex = 0;
    position.ParagraphIndex = paragraph;
    position.CharIndex = character;
    return position;
}

// What every rendered node of the tests' doubles answers alike: valid, a rectangle, no children.
template <class TFace>
class CItemFace : public virtual TFace {
public:
    bool IsValid() const override { return true; }
    PObj::CRect GetRect() const override { return rect; }
    int GetChildrenCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedItem> GetChild(int) const override { return {}; }
    PObj::CRect rect;
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 500, 300));
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        system = std::make_unique<CRenderSystemX>(settings);
        CEditorParagraph::lastClickInfo = CEditorParagraph::CClickInfo();
    }
    void TearDown() override
    {
        system->Delete();
        system.reset();
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }

    // Shows a new text of the paragraphs laid out in the width (twips); edits are recorded from here.
    CEditorText* Show(const std::vector<std::wstring>& paragraphs, int width = 4000)
    {
        text = EngineTesting::AddText(page, block, paragraphs);
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        system->SetRenderingPageSize(PObj::CSize(width, 0));
        system->Create(page->GetTextStorage(), page->GetImage(), text);
        system->SetUndoStack(stack);
        return Root();
    }
    CEditorText* Root() const { return dynamic_cast<CEditorText*>(system->Tree()); }
    CEditorParagraph* P(int index) const { return Root()->ParagraphItem(index); }
    CEditorRange& Range() const { return system->SelectionSystem()->Range(); }
    void Place(CEditorItem* item, int index, uint32_t mask = 3) const { Range().SetLocation(item, index, true, mask); }
    // A key through the root, as the view passes it.
    bool Key(unsigned key, bool shift = false, bool control = false) const
    {
        CEditorRange copy = Range();
        const bool handled = Root()->OnKeyDown(key, shift, control, &copy);
        system->RenderItemsNeedToRender();
        return handled;
    }
    bool Char(wchar_t c) const
    {
        const bool handled = Root()->OnChar(c);
        system->RenderItemsNeedToRender();
        return handled;
    }
    std::wstring ParagraphText(int index) const { return Wide(P(index)->Paragraph()->GetText()); }
    void SetInsertMode(bool insert) const
    {
        if (settings->IsInInsertMode() != insert)
            settings->ReverseInsertMode();
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    IBlock* block = nullptr;
    IText* text = nullptr;
    PObj::CPtr<IEditorViewSettings> settings;
    std::unique_ptr<CRenderSystemX> system;
};

// A page the engine read, shown by the editor in the mode in a 1240 x 1754 view.
struct CShownPage {
    std::unique_ptr<CRenderSystemX> System;
    PObj::CPtr<IEditorViewSettings> Settings;
};

// An exception of the showing becomes a readable failure of the test.
inline CShownPage ShowRead(IBatchPage* page, int mode)
{
    CShownPage shown;
    shown.Settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    shown.Settings->SetEditorMode(static_cast<TEditorViewMode>(mode));
    shown.System = std::make_unique<CRenderSystemX>(shown.Settings);
    shown.System->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1240, 1754));
    try {
        shown.System->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        shown.System->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    } catch (PObj::CException* e) {
        const std::wstring text = Wide(e->MessageText());
        e->Delete();
        throw std::runtime_error("showing the page: " + std::string(text.begin(), text.end()));
    }
    return shown;
}

// A bitmap context in visible coordinates (y down) over a white background.
class CCanvas {
public:
    CCanvas(int width, int height) : width(width), height(height)
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, static_cast<size_t>(width), static_cast<size_t>(height), 8, 0, rgb,
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 0, width, height));
        CGContextTranslateCTM(context, 0, height);
        CGContextScaleCTM(context, 1, -1);
    }
    ~CCanvas() { CGContextRelease(context); }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
    CGContext* Context() const { return context; }
    // The pixel at the visible point as 0xRRGGBB.
    uint32_t At(int x, int y) const
    {
        const CGPixelRGBA p = CGBitmapContextGetPixel(context, static_cast<size_t>(x), static_cast<size_t>(y));
        return (static_cast<uint32_t>(p.red) << 16) | (static_cast<uint32_t>(p.green) << 8) | p.blue;
    }
    bool IsWhite(int x, int y) const { return At(x, y) == 0xFFFFFF; }
    // Whether any pixel of the rectangle differs from white.
    bool HasInk(const PObj::CRect& r) const
    {
        for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height, static_cast<int>(r.bottom)); y++)
            for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width, static_cast<int>(r.right)); x++)
                if (!IsWhite(x, y))
                    return true;
        return false;
    }
    bool WritePng(const std::string& path) const { return CGBitmapContextWritePNG(context, path.c_str()); }

private:
    int width, height;
    CGContext* context;
};

// A locked page without blocks, the editor's settings and a render system showing at 30000 in a
// 1000 x 1400 view; tests add blocks and show the page by the mode they need.
class PageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        system = std::make_unique<CRenderSystemX>(settings);
        system->ScaleSystem()->SetScale(30000);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1000, 1400));
    }
    void TearDown() override
    {
        system->Delete();
        system.reset();
        batch->GetPages()->UnlockPage(page);
    }
    // The page's layout shown in the mode with the flags.
    void ShowPage(int mode, uint32_t flags)
    {
        settings->SetEditorMode(static_cast<TEditorViewMode>(mode));
        settings->ApplyFlags(flags);
        system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IEditorViewSettings> settings;
    std::unique_ptr<CRenderSystemX> system;
};

}  // namespace EditorTesting
