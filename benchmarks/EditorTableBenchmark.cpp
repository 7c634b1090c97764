// Tab in a table of the editor: a 40 x 50 table against a 4 x 5 table on an exact page of the same
// size, each cell holding a word, shown at the same zoom. Two measures, the tables taking their
// steps in turn: a Tab (press and release) sent through NSApp to the editor view in an 800 x 600
// window and the window's repaint of what it invalidated into its surface (the target: at most 1.5
// times); and the editor alone, a Tab through the render system's key entry and the viewport's paint
// of the invalidated area into a surface of the same size (without the window's share, which grows
// with the repainted area: the small table's cells are large). A plain program printing the medians
// and ratios; it runs headless. Run from build-release/bin with FONTCONFIG_FILE set to the Engine
// tests' DejaVu configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Cocoa/AppKit.h"
#include "CoreGraphics/CGContext.h"
#include "RendererTestLayout.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Scale.h"
#include "Wemu/Shells.h"

namespace {

CEditorTable* FindTable(CEditorItem* item)
{
    if (auto* table = dynamic_cast<CEditorTable*>(item))
        return table;
    for (CEditorItem* child = item->First(); child; child = child->Next())
        if (CEditorTable* found = FindTable(child))
            return found;
    return nullptr;
}

constexpr int Width = 800, Height = 600;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A locked page of an A4 image at 300 dpi holding one recognised table block of the columns and
// rows, a word in each cell, and exact-page editor settings that keep the page layout.
struct CTablePage {
    CTablePage(IBatch* batch, int columns, int rows) : batch(batch), columns(columns), rows(rows)
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 2480;
        fixture.Height = 3508;
        fixture.ColorType = Image::IIF_BlackWhite;
        page = EngineTesting::AddPage(batch, fixture);
        batch->GetPages()->LockPage(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(40, 40, 2440, 3440));
        EngineTesting::SetTableGrid(block, columns, rows);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(block)->Cells();
        for (int i = 0; i < cells->Count(); i++)
            EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {L"cell"});
        PObj::CheckCast<IBinaryAttributes>(block)->ChangeAttributes(0, 2);
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        settings->ApplyFlags(0x1);
    }
    ~CTablePage() { batch->GetPages()->UnlockPage(page); }
    // The Tabs go along the first row, which stays in the window: true when the next step starts
    // again from its first cell.
    bool FromRowStart() { return step++ % std::min(columns - 1, 3) == 0; }
    CEditorItem* FirstCell() const { return table->FindChildByGridPoint(PObj::CPoint(0, 0)); }

    IBatch* batch;
    int columns, rows;
    int step = 0;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IEditorViewSettings> settings;
    CEditorTable* table = nullptr;
    std::vector<double> times;
};

// One table on its page in the editor view of a window of its own; Step times one Tab with the
// repaint of what it invalidated.
class CTableInWindow : public CTablePage {
public:
    CTableInWindow(IBatch* batch, int columns, int rows) : CTablePage(batch, columns, rows)
    {
        settings->SetScale(PelmUI::CreateScale(ST_Normal, 156).Ptr());
        config = PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
        editor = PObj::CreateObject<IEditorView>(L"PelmUI.SpellerEditor");
        view = dynamic_cast<CEditorHandler*>(editor.Ptr());
        window = NSMake<NSWindow>(NSMakeRect(0, 0, Width, Height), NSTitledWindowMask, NSBackingStoreBuffered, false);
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, Width, Height));
        window->setContentView(scroll);
        editor->Create(&target, nullptr, 0x56000000, 0, nullptr, settings, config, nullptr, nullptr, nullptr, nullptr);
        scroll->setDocumentView(view->EditorFrame().GetNSView());
        const NSSize size = scroll->contentView()->frame().size;
        view->EditorFrame().SetCGClientSize(size);
        view->EditorFrame().OnSize(0, static_cast<int>(size.width), static_cast<int>(size.height));
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(view->EditorFrame().GetNSView());
        editor->SetPageData(page->GetLayout(), page->GetTextStorage(), page->GetPageStructure(), page->GetImage(), nullptr, -1,
                            batch->GetCharRecognizer());
        view->ScrollToPageTopLeft();
        window->display();
        table = FindTable(view->RenderSystem()->Tree());
    }
    ~CTableInWindow()
    {
        editor->Delete();
        window->orderOut();
    }
    bool Ready() const { return table != nullptr; }
    void Step()
    {
        if (FromRowStart()) {
            view->RenderSystem()->SelectionSystem()->Range().SetLocation(FirstCell(), 0, true, 3);
            view->RenderSystem()->UpdateControllers(true);
            window->displayIfNeeded();
        }
        NSRef<NSString> tab = NSString::stringWithUTF8String("\t");
        const auto start = std::chrono::steady_clock::now();
        for (NSEventType type : {NSKeyDown, NSKeyUp})
            NSApp->sendEvent(NSEvent::keyEventWithType(type, NSMakePoint(1, 1), 0, 0, window->windowNumber(), nullptr, tab, tab, false, 48));
        window->displayIfNeeded();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    CCmdTarget target;
    PObj::CPtr<IEditorViewStaticConfig> config;
    PObj::CPtr<IEditorView> editor;
    CEditorHandler* view = nullptr;
    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll;
};

// One table on its page in a render system and a window-sized bitmap; Step times one Tab with the
// repaint of what it invalidated.
class CTableOnPage : public CTablePage {
public:
    CTableOnPage(IBatch* batch, int columns, int rows) : CTablePage(batch, columns, rows)
    {
        system = std::make_unique<CRenderSystemX>(settings);
        system->ScaleSystem()->SetScale(15000);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, Width, Height));
        system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
        table = FindTable(system->Tree());
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, Width, Height, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextTranslateCTM(context, 0, Height);
        CGContextScaleCTM(context, 1, -1);
    }
    ~CTableOnPage()
    {
        CGContextRelease(context);
        system->Delete();
        system.reset();
    }
    void Step()
    {
        if (FromRowStart())
            system->SelectionSystem()->Range().SetLocation(FirstCell(), 0, true, 3);
        const auto start = std::chrono::steady_clock::now();
        system->OnKeyDown(0x09, false, false);
        const auto keyed = std::chrono::steady_clock::now();
        // What the Tab invalidated is painted (window coordinates).
        const PObj::CRect dirty = system->ViewportSystem()->TakeInvalidated();
        CGContextSaveGState(context);
        CGContextClipToRect(context, CGRectMake(dirty.left, dirty.top, dirty.Width(), dirty.Height()));
        system->ViewportSystem()->OnPaint(context);
        CGContextRestoreGState(context);
        const auto painted = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
        keyTimes.push_back(std::chrono::duration<double, std::milli>(keyed - start).count());
    }
    std::unique_ptr<CRenderSystemX> system;
    CGContextRef context = nullptr;
    std::vector<double> keyTimes;
};

}  // namespace

int PelmMain(int, wchar_t**)
{
    NSAutoreleasePool pool;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CTableInWindow small(batch, 4, 5), large(batch, 40, 50);
    if (!small.Ready() || !large.Ready()) {
        std::fprintf(stderr, "no table in the editor\n");
        return 1;
    }
    // Each Tab selects the next cell.
    for (CTableInWindow* table : {&small, &large}) {
        table->Step();
        CEditorRange& range = table->view->RenderSystem()->SelectionSystem()->Range();
        if (table->table->GetCursorGridPoint(&range.Cursor()) != PObj::CPoint(1, 0) || range.IsEmpty()) {
            std::fprintf(stderr, "a Tab did not select the next cell\n");
            return 1;
        }
    }
    CTableOnPage smallAlone(batch, 4, 5), largeAlone(batch, 40, 50);
    constexpr int Rounds = 200;
    for (int round = 0; round < Rounds; round++) {
        small.Step();
        large.Step();
    }
    for (int round = 0; round < Rounds; round++) {
        smallAlone.Step();
        largeAlone.Step();
    }
    const double a = Median(small.times), b = Median(large.times);
    std::printf("Tab through NSApp with the window's repaint: 4 x 5 table %.3f ms, 40 x 50 table %.3f ms, ratio %.2f (target <= 1.5)\n",
                a, b, b / a);
    const double c = Median(smallAlone.times), d = Median(largeAlone.times);
    std::printf("The editor alone (key entry, paint of the invalidated area): 4 x 5 table %.3f ms, 40 x 50 table %.3f ms, ratio %.2f\n",
                c, d, d / c);
    std::printf("  the key alone: 4 x 5 table %.3f ms, 40 x 50 table %.3f ms\n", Median(smallAlone.keyTimes),
                Median(largeAlone.keyTimes));
    return 0;
}
