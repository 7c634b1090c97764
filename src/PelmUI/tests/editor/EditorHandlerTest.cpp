// The editor view created by its registered name over a page of the engine: binding, the page it
// shows, the host's requests, the relay of notifications and the window events through its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTesting.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Scale.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Wemu/Shells.h"

namespace {

using EditorTesting::RaisesInternalError;

class CRecordingSink : public IEditorViewNotification {
public:
    CRecordingSink(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void NotifyEditorRangeUpdated(WEMU::CFrameWindow* window) override { log.push_back(name + (window ? " range" : " range without frame")); }
    void NotifyEditorBlockChanged(WEMU::CFrameWindow*, const IBlock* block, const ITableCell*) override
    {
        log.push_back(name + (block ? " block" : " no block"));
    }
    std::vector<std::string>& log;
    std::string name;
};

class CRecordingHost : public IEditorViewHelperCallback {
public:
    void DoZoomIn() override { log.push_back("zoom in"); }
    void DoZoomOut() override { log.push_back("zoom out"); }
    void DoInterpageScrolling(unsigned int code, int) override { log.push_back("page " + std::to_string(code)); }
    void PaintImageRegion(const Image::IRegion*, unsigned int) override {}
    void ExitRedactionMode() override { log.push_back("exit redaction"); }
    std::vector<std::string> log;
};

class EditorHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 500, 300));
        EngineTesting::AddText(page, block, {L"The first paragraph of the page.", L"A second one."});
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        config = PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
        editor = PObj::CreateObject<IEditorView>(L"PelmUI.SpellerEditor");
        view = dynamic_cast<CEditorHandler*>(editor.Ptr());
        ASSERT_NE(nullptr, view);
    }
    void TearDown() override
    {
        if (view->EditorFrame().handler() != nullptr)
            editor->Delete();
        editor = nullptr;
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    void Bind()
    {
        editor->Create(&target, nullptr, 0x56000000, 0, nullptr, settings, config, nullptr, nullptr, nullptr, nullptr);
        view->EditorFrame().SetCGClientSize(CGSizeMake(400, 300));
    }
    void ShowPage()
    {
        editor->SetPageData(page->GetLayout(), page->GetTextStorage(), page->GetPageStructure(), page->GetImage(), nullptr, -1,
                            batch->GetCharRecognizer());
    }

    CCmdTarget target;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    PObj::CPtr<IEditorViewSettings> settings;
    PObj::CPtr<IEditorViewStaticConfig> config;
    PObj::CPtr<IEditorView> editor;
    CEditorHandler* view = nullptr;
};

TEST_F(EditorHandler, CreateRefusesMissingSettingsAndHalfTheSpellingObjects)
{
    PObj::CPtr<ISpellingIgnoredWordsStorage> ignored =
        PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
    struct CRow {
        const char* Name;
        bool Settings, Config, Ignored;
    };
    const CRow rows[] = {
        {"no settings", false, true, false},
        {"no configuration", true, false, false},
        {"ignored words without spell settings", true, true, true},
    };
    for (const CRow& row : rows) {
        EXPECT_TRUE(RaisesInternalError([&] {
            editor->Create(&target, nullptr, 0, 0, nullptr, row.Settings ? settings.Ptr() : nullptr, row.Config ? config.Ptr() : nullptr,
                           nullptr, nullptr, row.Ignored ? ignored.Ptr() : nullptr, nullptr);
        })) << row.Name;
        EXPECT_EQ(nullptr, view->EditorFrame().handler()) << row.Name;
    }
}

TEST_F(EditorHandler, WithoutAPageTheQueriesAnswerNothing)
{
    Bind();
    EXPECT_FALSE(editor->HasPageData());
    editor->ReleasePageData();  // nothing to release
    CEditorPosition start, end;
    start.ParagraphIndex = 7;
    int length = 3;
    PObj::CRect rect(1, 2, 3, 4);
    EXPECT_FALSE(editor->GetSelectedRange(start, end));
    EXPECT_FALSE(editor->GetErrorRange(start, length));
    EXPECT_FALSE(editor->GetSymbolRect(rect));
    EXPECT_EQ(7, start.ParagraphIndex);
    EXPECT_EQ(3, length);
    EXPECT_EQ(PObj::CRect(1, 2, 3, 4), rect);
    editor->SetPageError(L"MSG_PU_PAGE_ERROR");
    EXPECT_FALSE(editor->IsShowingFullScreenMessage());
    EXPECT_EQ(nullptr, editor->GetCurrentParams());
    EXPECT_EQ(-1, editor->GetScalePercentage());
    EXPECT_TRUE(RaisesInternalError([&] { editor->Layout(); }));
    editor->LockUpdate(true);
    editor->LockUpdate(false);  // only the flag
    EXPECT_FALSE(editor->IsUpdateLocked());
    EXPECT_EQ(view->GetWindow(), &view->EditorFrame());
}

TEST_F(EditorHandler, TheFrameIsBoundOnceAndUnboundOnce)
{
    Bind();
    EXPECT_EQ(view, view->EditorFrame().handler());
    EXPECT_EQ(&target, view->EditorFrame().CommandTarget());
    EXPECT_TRUE(RaisesInternalError([&] { view->EditorFrame().Create(view, &target, nullptr, 0, 0); }));
    editor->Delete();
    EXPECT_EQ(nullptr, view->EditorFrame().handler());
    EXPECT_TRUE(RaisesInternalError([&] { view->EditorFrame().Delete(); }));
}

TEST_F(EditorHandler, SatelliteActivationsCount)
{
    Bind();
    struct CRow {
        bool Activated;
        int Counter;
        bool Active;
    };
    // Two up and one down leave it active; more downs than ups go below zero.
    const CRow rows[] = {{true, 1, true}, {true, 2, true}, {false, 1, true}, {false, 0, false}, {false, -1, false}, {true, 0, false}};
    for (const CRow& row : rows) {
        editor->OnSatelliteActivated(row.Activated, nullptr);
        EXPECT_EQ(row.Counter, view->GetSatelliteCounter());
        EXPECT_EQ(row.Active, editor->IsSatelliteActivated());
    }
}

TEST_F(EditorHandler, APageIsShownUntilItIsReleasedAndASecondOneIsRefused)
{
    Bind();
    ShowPage();
    ASSERT_TRUE(editor->HasPageData());
    EXPECT_TRUE(view->HasRenderTree());
    EXPECT_EQ(stack.Ptr(), editor->UndoStack());
    EXPECT_EQ(page->GetLayout(), editor->Layout());
    EXPECT_EQ(100, editor->GetScalePercentage() > 0 ? 100 : 0);
    EXPECT_NE(nullptr, editor->GetCurrentParams());
    EXPECT_FALSE(editor->IsShowingFullScreenMessage());
    EXPECT_TRUE(RaisesInternalError([&] { ShowPage(); }));
    editor->SetPageError(L"MSG_PU_PAGE_ERROR");
    EXPECT_TRUE(editor->IsShowingFullScreenMessage());
    editor->ReleasePageData();
    EXPECT_FALSE(editor->HasPageData());
    EXPECT_EQ(nullptr, editor->UndoStack());
    ShowPage();  // the next page opens normally, without the old error
    EXPECT_TRUE(editor->HasPageData());
    EXPECT_TRUE(view->GetPageError().IsEmpty());
}

TEST_F(EditorHandler, NotificationsReachTheSinksByPriorityWithTheFrame)
{
    Bind();
    std::vector<std::string> log;
    CRecordingSink first(log, "first"), second(log, "second"), low(log, "low");
    auto* source = PObj::CheckCast<INotifySource<IEditorViewNotification>>(editor.Ptr());
    source->Advise(&low, -1);
    source->Advise(&first, 0);
    source->Advise(&second, 0);
    ShowPage();
    log.clear();
    view->RenderSystem()->DoNotifyEditorRangeUpdated();
    EXPECT_EQ((std::vector<std::string>{"first range", "second range", "low range"}), log);
    // The block of the caret: told once per change.
    log.clear();
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_All, blocks);
    IBlock* text = nullptr;
    for (int i = 0; i < blocks.Size(); i++)
        if (blocks[i]->GetType() == Engine::BT_Text)
            text = blocks[i];
    ASSERT_NE(nullptr, text);
    view->RenderSystem()->SetCurrentBlock(text->GetId());
    view->RenderSystem()->UpdateBlock();
    view->RenderSystem()->UpdateBlock();
    view->RenderSystem()->SetCurrentBlock(L"{no such block}");
    view->RenderSystem()->UpdateBlock();
    EXPECT_EQ((std::vector<std::string>{"first block", "second block", "low block", "first no block", "second no block", "low no block"}),
              log);
    source->Unadvise(&first);
    source->Unadvise(&second);
    source->Unadvise(&low);
}

TEST_F(EditorHandler, TheWheelScrollsATenthOfTheScreenOrAsksTheHostToZoom)
{
    Bind();
    settings->SetScale(PelmUI::CreateScale(ST_Normal, 100).Ptr());
    ShowPage();
    // A low window over the page: room to scroll both ways.
    view->EditorFrame().SetCGClientSize(CGSizeMake(400, 120));
    view->EditorFrame().OnSize(0, 400, 120);
    CRecordingHost host;
    CScrollSystemX* scroll = view->scrollSystem();
    struct CRow {
        const char* Name;
        bool Host;
        unsigned Flags;
        short Delta;
        int Moved;  // in twentieths of the screen height, downwards
        const char* Asked;
    };
    const CRow rows[] = {
        {"a notch down", false, 0, -120, 2, ""},
        {"half a notch", false, 0, -60, 1, ""},
        {"a notch up", false, 0, 120, -2, ""},
        {"Control asks the host", true, 8, -120, 0, "zoom out"},
        {"Control towards the screen", true, 8, 120, 0, "zoom in"},
        {"Control without a host scrolls", false, 8, -120, 2, ""},
    };
    const int height = view->viewportSystem()->GetScreenSize().cy;
    for (const CRow& row : rows) {
        editor->SetHelperCallback(row.Host ? &host : nullptr);
        host.log.clear();
        scroll->SetScreenPosition(PObj::CPoint(0, height / 2));
        scroll->Update();
        const int before = scroll->ScreenPosition().y;
        ASSERT_EQ(height / 2, before) << "the page is much taller than the window";
        view->OnMouseWheel(row.Flags, row.Delta);
        EXPECT_NEAR(row.Moved * height / 20, scroll->ScreenPosition().y - before, 1) << row.Name;
        EXPECT_EQ(std::string(row.Asked), host.log.empty() ? std::string() : host.log.front()) << row.Name;
    }
    // The window layer gives lines: one line is one notch.
    editor->SetHelperCallback(nullptr);
    scroll->SetScreenPosition(PObj::CPoint(0, height / 2));
    scroll->Update();
    view->EditorFrame().OnMouseWheel(0, -1, PObj::CPoint(10, 10));
    EXPECT_NEAR(height / 2 + height / 10, scroll->ScreenPosition().y, 1);
}

TEST_F(EditorHandler, TheIdleUpdateRestsWhileAPageErrorIsShown)
{
    Bind();
    ShowPage();
    editor->ScrollToShowCaret();
    editor->SetPageError(L"MSG_PU_PAGE_ERROR");
    view->EditorFrame().OnIdleUpdate();
    EXPECT_TRUE(view->IsScrollToCaretRequested());
    editor->SetPageError(L"");
    view->EditorFrame().OnIdleUpdate();
    EXPECT_FALSE(view->IsScrollToCaretRequested());
}

TEST_F(EditorHandler, FocusMovingWithinTheFrameDoesNotReachTheView)
{
    Bind();
    ShowPage();
    CViewportSystem* viewport = view->viewportSystem();
    view->EditorFrame().OnSetFocus(&view->EditorFrame());
    EXPECT_TRUE(viewport->IsInactive());
    view->EditorFrame().OnSetFocus(nullptr);
    EXPECT_FALSE(viewport->IsInactive());
    view->EditorFrame().OnKillFocus(&view->EditorFrame());
    EXPECT_FALSE(viewport->IsInactive());
    view->EditorFrame().OnKillFocus(nullptr);
    EXPECT_TRUE(viewport->IsInactive());
}

TEST_F(EditorHandler, DestroyingTheFrameReleasesThePage)
{
    Bind();
    ShowPage();
    view->EditorFrame().DestroyWindow();
    EXPECT_FALSE(editor->HasPageData());
}

TEST_F(EditorHandler, ReadOnlyDropsEditingKeysAndCharacters)
{
    Bind();
    ShowPage();
    config->SetReadOnlyMode(true);
    for (unsigned key : {8u, 9u, 13u, 46u, 189u})
        view->EditorFrame().OnKeyDown(key, 1, 0);
    view->EditorFrame().OnChar(L'x', 1, 0);
    EXPECT_FALSE(stack->CanUndo());
}

}  // namespace
