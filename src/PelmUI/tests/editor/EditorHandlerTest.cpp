// The editor view created by its registered name over a page of the engine: binding, the page it
// shows, the host's requests, the relay of notifications and the window events through its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "ViewTesting.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Scale.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Wemu/Events.h"
#include "Wemu/Shells.h"

namespace {

using EditorTesting::RaisesInternalError;

// Each sink writes into a log it only refers to, so several sinks given the same vector show the
// order in which they were told relative to each other. The vector must outlive the sinks. Each
// entry is the sink's name plus what arrived, and a null window or block gets its own wording, so
// a comparison of the log also checks those arguments.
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

// Stands in for the host and turns each request into a line of text, apart from image painting,
// which it ignores. Paging keeps the code it was given, so code 2 is logged as "page 2". Tests
// clear the log before each step and read what the step asked for.
class CRecordingHost : public IEditorViewHelperCallback {
public:
    void DoZoomIn() override { log.push_back("zoom in"); }
    void DoZoomOut() override { log.push_back("zoom out"); }
    void DoInterpageScrolling(unsigned int code, int) override { log.push_back("page " + std::to_string(code)); }
    void PaintImageRegion(const Image::IRegion*, unsigned int) override {}
    void ExitRedactionMode() override { log.push_back("exit redaction"); }
    std::vector<std::string> log;
};

// The view over a page with a text block of two paragraphs, not yet bound to a window.
class EditorHandler : public EditorTesting::ViewTest {
protected:
    // Stops before Bind, so that each test decides what is set before the window exists: some
    // check the unbound view, others change the scale first.
    void SetUp() override
    {
        OpenPage();
        AddTextBlock(PObj::CRect(10, 10, 500, 300), {L"The first paragraph of the page.", L"A second one."});
        CreateView();
    }
    // A text of one paragraph in a new block shown as a text flow at 100 % (the page layout not
    // kept), its root checked.
    IText* ShowText(const std::wstring& paragraph)
    {
        // Scale and flags are set before Bind and ShowPage, so the page is laid out with them from
        // the start.
        settings->SetScale(PelmUI::CreateScale(ST_Normal, 100).Ptr());
        settings->SetFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure, false);
        Bind();
        IText* shown = AddTextBlock(PObj::CRect(10, 400, 500, 600), {paragraph});
        // Passing the new text makes the view show it rather than the block from SetUp.
        ShowPage(400, 300, shown);
        // The cast gives null when the tree's root is not a text flow. The EXPECT below records
        // that but does not stop the test, which is why callers assert root again before using it.
        root = dynamic_cast<CEditorText*>(view->tree());
        EXPECT_NE(nullptr, root);
        return shown;
    }
    // The page at 100 % in a window lower than it: room to scroll both ways.
    void ShowPageInALowWindow()
    {
        // Order matters here: the page is shown first and the frame made small afterwards. Setting
        // the client size does not stand in for the window event, so OnSize is called by hand with
        // the same 400 by 120.
        Bind();
        settings->SetScale(PelmUI::CreateScale(ST_Normal, 100).Ptr());
        ShowPage();
        view->EditorFrame().SetCGClientSize(CGSizeMake(400, 120));
        view->EditorFrame().OnSize(0, 400, 120);
    }

    // Borrowed from the view's tree and null until ShowText has run. It must not be used after the
    // page is released or its tree rebuilt.
    CEditorText* root = nullptr;
};

// Each row breaks one precondition of Create and leaves the others met. Besides the error, the
// frame must have no handler afterwards: a refused Create may not leave the view half bound.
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

// The output arguments start with recognisable values (7, 3 and the rectangle 1, 2, 3, 4), so the
// later comparisons prove that a query answering false leaves them untouched. The answers differ
// in kind: most queries give false, null or -1, but Layout raises an internal error, so callers
// have to ask HasPageData first.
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

// Binding and unbinding are strictly paired. A second Create on a bound frame raises an error, and
// so does a Delete on the frame once the editor's own Delete has unbound it.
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

// The view counts as active only while the counter is above zero. The counter is not clamped:
// after the fifth row it stands at -1, so the activation in the last row brings it just to 0 and
// the view stays inactive.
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
    // Just the sign matters here, since the percentage depends on the settings and the window: 73
    // would become 100 and pass, while the -1 given without a page would become 0 and fail.
    EXPECT_EQ(100, editor->GetScalePercentage() > 0 ? 100 : 0);
    EXPECT_NE(nullptr, editor->GetCurrentParams());
    EXPECT_FALSE(editor->IsShowingFullScreenMessage());
    // A page has to be released before another is shown; the view does not replace it silently.
    // The refused call leaves the first page in place, and the steps below go on with it.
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

// The sinks are advised in the order low, first, second, yet the log must read first, second, low:
// a higher priority is told earlier, and equal priorities keep the order in which they were
// advised.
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
    // Showing the page may already have notified the sinks, so the log is emptied to leave just
    // the call under test.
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
    // Four UpdateBlock or SetCurrentBlock steps after this one lead to just two rounds of three
    // entries. The repeated UpdateBlock is silent because the block is still the same, and an id
    // that matches nothing counts as a change to no block.
    view->RenderSystem()->SetCurrentBlock(text->GetId());
    view->RenderSystem()->UpdateBlock();
    view->RenderSystem()->UpdateBlock();
    view->RenderSystem()->SetCurrentBlock(L"{no such block}");
    view->RenderSystem()->UpdateBlock();
    EXPECT_EQ((std::vector<std::string>{"first block", "second block", "low block", "first no block", "second no block", "low no block"}),
              log);
    // The sinks live on this test's stack while the editor belongs to the fixture, so they must be
    // taken off before they go out of scope; otherwise the editor would keep pointers to dead
    // objects.
    source->Unadvise(&first);
    source->Unadvise(&second);
    source->Unadvise(&low);
}

// Moved counts twentieths so that half a notch stays a whole number. With a screen height of 120,
// a delta of -120 gives 2 * 120 / 20 = 12 down and a delta of -60 gives 6. The tolerance of 1
// absorbs rounding. Control turns the wheel into a zoom request only if a host is set; without one
// the view scrolls as usual.
TEST_F(EditorHandler, TheWheelScrollsATenthOfTheScreenOrAsksTheHostToZoom)
{
    ShowPageInALowWindow();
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
        // Every row starts half a screen down, which leaves room to scroll either way. The
        // position is read back after Update, and the assertion below makes sure it was not cut
        // short by the end of the page.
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
    // The sign is kept on the way through the frame: -1 line moves the content position down by a
    // tenth of the screen, as a delta of -120 did above.
    view->EditorFrame().OnMouseWheel(0, -1, PObj::CPoint(10, 10));
    EXPECT_NEAR(height / 2 + height / 10, scroll->ScreenPosition().y, 1);
}

// ScrollToShowCaret leaves a request that the idle update carries out later. While the error is
// shown the request must stay pending instead of being lost, and the first idle update after the
// second SetPageError call uses it up.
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

// The argument is the window on the other side of the focus change. The frame itself means that
// focus stays inside, so the viewport's state must not change; null means that it comes from or
// goes to somewhere else. Each inside move is checked just before the outside one, while the state
// would still give it away.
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

TEST_F(EditorHandler, AFontChangeLaysThePageOutAgainInPlace)
{
    ShowPageInALowWindow();
    view->scrollSystem()->SetScreenPosition(PObj::CPoint(0, 60));
    view->scrollSystem()->Update();
    // Taking the invalidated area also empties it, so whatever the last check finds was added by
    // the font change and not by showing or scrolling the page.
    view->viewportSystem()->TakeInvalidated();
    WEMU::CWindow::BroadcastFontChange();
    EXPECT_TRUE(view->HasRenderTree());
    EXPECT_NEAR(60, view->scrollSystem()->ScreenPosition().y, 1);
    EXPECT_FALSE(view->viewportSystem()->TakeInvalidated().IsRectEmpty());
}

// The window is destroyed directly, with no ReleasePageData or Delete before it, so the release
// has to come from the frame's own handling of its destruction.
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
    // Switched on after the page is shown, so the mode has to take effect on a view already in
    // use. An empty undo stack at the end is the sign that none of the keys or the character
    // edited the text.
    config->SetReadOnlyMode(true);
    for (unsigned key : {8u, 9u, 13u, 46u, 189u})
        view->EditorFrame().OnKeyDown(key, 1, 0);
    view->EditorFrame().OnChar(L'x', 1, 0);
    EXPECT_FALSE(stack->CanUndo());
}


// Paging asks the host only when the view cannot scroll further that way. Shift keeps Page Up to
// this page even at the top, and Page Down from the top just scrolls because the low window leaves
// room below.
TEST_F(EditorHandler, PagingKeysAtAnEndAskTheHostForTheNeighbouringPageUnlessShiftIsHeld)
{
    ShowPageInALowWindow();
    CRecordingHost host;
    editor->SetHelperCallback(&host);
    CScrollSystemX* scroll = view->scrollSystem();
    struct CRow {
        const char* Name;
        bool AtBottom;
        unsigned Key;
        uint64_t Modifiers;
        const char* Asked;
    };
    const CRow rows[] = {
        {"Page Up at the top", false, 33, 0, "page 2"},
        {"Page Up at the top with Shift", false, 33, NSShiftKeyMask, ""},
        {"Page Down with room to scroll", false, 34, 0, ""},
    };
    for (const CRow& row : rows) {
        if (row.AtBottom)
            scroll->ScrollBottomLeft();
        else
            scroll->ScrollTopLeft();
        scroll->Update();
        host.log.clear();
        // OnKeyDown is not given the modifiers here, so they are set as shared state first and
        // cleared straight after the key; otherwise Shift from one row would leak into the next.
        WEMU::SetCurrentFlags(row.Modifiers);
        view->EditorFrame().OnKeyDown(row.Key, 1, 0);
        WEMU::SetCurrentFlags(0);
        EXPECT_EQ(std::string(row.Asked), host.log.empty() ? std::string() : host.log.front()) << row.Name;
    }
}

TEST_F(EditorHandler, ARedactionDragCapturesTheMouseAndRunsTheSelectionTimerUntilReleased)
{
    Bind();
    ShowPage();
    // This call toggles the mode rather than setting it, hence the assertion that it ended up on.
    settings->ReverseRedactionMode();
    ASSERT_TRUE(settings->IsInRedactionMode());
    CRecordingHost host;
    editor->SetHelperCallback(&host);
    CEditorFrame& frame = view->EditorFrame();
    CRenderSystemX* system = view->RenderSystem();
    // Outside the page's items: a redaction rectangle begins.
    frame.OnLButtonDown(1, PObj::CPoint(2, 2));
    // The press has three effects that must end together on release: the selection mode, the mouse
    // capture and one running timer. The checks after OnLButtonUp look at each of them, since a
    // capture or timer left behind would outlast the drag.
    ASSERT_EQ(CRenderSystemX::SM_Redaction, system->GetSelectionMode());
    EXPECT_EQ(frame.Handle(), GetCapture());
    EXPECT_EQ(1, frame.TimerCount());
    // A tick with the mouse where it is extends the selection and keeps it running.
    frame.OnTimer(CEditorHandler::SelectionTimerId);
    EXPECT_TRUE(system->IsInsideSelection());
    frame.OnLButtonUp(0, PObj::CPoint(2, 2));
    EXPECT_FALSE(system->IsInsideSelection());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(0, frame.TimerCount());
    // Cancelling: the rectangle goes without redacting, and the host leaves redaction mode.
    system->BeginSelection(CRenderSystemX::SM_Redaction);
    // The rectangle is set directly and asserted to be non-empty, so that finding it empty after
    // the cancel proves that the cancel cleared it.
    system->SelectionSystem()->SetRedactionRangeStart(PObj::CPoint(100, 100));
    system->SelectionSystem()->SetRedactionRangeEnd(PObj::CPoint(900, 600));
    ASSERT_FALSE(system->SelectionSystem()->GetRedactionRange().IsRectEmpty());
    frame.OnCancelRedaction();
    EXPECT_FALSE(system->IsInsideSelection());
    EXPECT_TRUE(system->SelectionSystem()->GetRedactionRange().IsRectEmpty());
    EXPECT_EQ(std::vector<std::string>{"exit redaction"}, host.log);
    // The cancel has already ended the selection, so ending it again is an error, as is beginning
    // one without a mode.
    EXPECT_TRUE(RaisesInternalError([&] { system->EndSelection(false); }));
    EXPECT_TRUE(RaisesInternalError([&] { system->BeginSelection(CRenderSystemX::SM_None); }));
}

TEST_F(EditorHandler, TheLetterRectangleIsToldOnceAndAPictureZoomsNowhere)
{
    // Added before ShowPage so that the picture is already part of the page when its id is made
    // current below.
    IBlock* picture = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Picture, PObj::CRect(10, 400, 300, 600));
    Bind();
    ShowPage();
    // Overrides a single notification; the interface supplies the rest. Both rectangles are stored
    // per call, so the count shows repeats and the pair shows which one changed.
    struct CSink : IEditorViewNotification {
        void NotifyEditorLetterRectChanged(WEMU::CFrameWindow*, const PObj::CRect& zoom, const PObj::CRect& letter) override
        {
            told.push_back({zoom, letter});
        }
        std::vector<std::pair<PObj::CRect, PObj::CRect>> told;
    } sink;
    auto* source = PObj::CheckCast<INotifySource<IEditorViewNotification>>(editor.Ptr());
    source->Advise(&sink, 0);
    CRenderSystemX* system = view->RenderSystem();
    const PObj::CRect letter(20, 30, 40, 60), other(50, 30, 70, 60);
    // A reference to the live record, not a copy: writing LetterRect through it stands in for the
    // caret moving to another letter. Three UpdateZoomRect calls follow, but the second finds the
    // same letter and tells nothing, so two entries are expected. In the second entry the zoom
    // rectangle is empty because a picture is current, while the letter is still reported.
    CEditorCharCurrentParams& record = system->SelectionSystem()->CurrentCharParams();
    record.LetterRect = letter;
    system->UpdateZoomRect();
    system->UpdateZoomRect();
    system->SetCurrentBlock(picture->GetId());
    record.LetterRect = other;
    system->UpdateZoomRect();
    source->Unadvise(&sink);
    ASSERT_EQ(2u, sink.told.size());
    EXPECT_EQ(letter, sink.told[0].first);
    EXPECT_EQ(PObj::CRect(0, 0, 0, 0), sink.told[1].first);
    EXPECT_EQ(other, sink.told[1].second);
}


TEST_F(EditorHandler, TypedCharactersGoToTheTextExceptControlCodes)
{
    IText* shown = ShowText(L"abc");
    ASSERT_NE(nullptr, root);
    // Typing needs a caret, so one is placed at the start of the paragraph. Passing true moves
    // both ends of the range, leaving nothing selected that a typed letter could replace.
    view->selectionSystem()->Range().SetLocation(root->ParagraphItem(0), 0, true, 3);
    struct CRow {
        unsigned Character;
        bool Typed;
    };
    // The rows probe the two control ranges, including their upper ends: 31 below the space, and
    // 127 up to 159 after the printable ASCII characters. 0xE9 lies just beyond and must be typed,
    // so a test for ASCII alone would not do.
    const CRow rows[] = {{7, false}, {31, false}, {127, false}, {0x85, false}, {159, false}, {L'x', true}, {0xE9, true}};
    for (const CRow& row : rows) {
        // Read again for each row, because the accepted letters stay in the paragraph.
        const int before = shown->GetParagraph(0)->GetLength();
        view->EditorFrame().OnChar(row.Character, 1, 0);
        EXPECT_EQ(before + (row.Typed ? 1 : 0), shown->GetParagraph(0)->GetLength()) << row.Character;
    }
}

// Uses a frame of its own, bound straight to the view, so that it can be destroyed without Delete
// while still bound. The destructor has to cope with that state without letting an exception out.
TEST_F(EditorHandler, AFrameDestroyedWhileBoundIsReportedAndGoes)
{
    auto frame = std::make_unique<CEditorFrame>();
    frame->Create(view, &target, nullptr, 0, 0);
    EXPECT_NO_THROW(frame.reset());
}


TEST_F(EditorHandler, ARightClickInsideTheSelectionKeepsItAndOutsideMovesTheCaret)
{
    ShowText(L"A selected part of the first line.");
    ASSERT_NE(nullptr, root);
    CEditorRange& range = view->selectionSystem()->Range();
    range.SetLocation(root->ParagraphItem(0), 0, true, 3);
    // The first call put both ends at 0; passing false here moves just the cursor, which leaves
    // characters 0 to 10 selected.
    range.SetLocation(root->ParagraphItem(0), 10, false, 3);
    range.Invalidate();
    // The range's region is needed for a point to click, so the controllers are updated after
    // Invalidate and before the region is read.
    view->RenderSystem()->UpdateControllers(true);
    ASSERT_NE(nullptr, range.GetRangeRegion());
    PObj::CArray<PObj::CRect> rects;
    range.GetRangeRegion()->GetRects(rects);
    ASSERT_FALSE(rects.IsEmpty());
    // Regions are in render coordinates, while the frame expects window ones: the rectangle is
    // scaled to visible coordinates first and then shifted by the viewport.
    const PObj::CRect selected = view->viewportSystem()->ViewToWindow(view->scaleSystem()->RenderToVisible(rects[0]));
    const CEditorRange before = range;
    view->EditorFrame().OnRButtonDown(2, selected.CenterPoint());
    EXPECT_TRUE(range == before) << "inside: the selection stays";
    // 40 to the right of the first selected rectangle and 200 below it, well clear of the selected
    // line.
    view->EditorFrame().OnRButtonDown(2, PObj::CPoint(selected.right + 40, selected.bottom + 200));
    EXPECT_TRUE(range.IsEmpty()) << "outside: a click placed the caret";
}

}  // namespace

namespace {

class RenderSystemEvents : public EditorTesting::EditorFixture {};

TEST_F(RenderSystemEvents, AModeChangeShowsTheWholeTextOfAPageMadeForOneParagraph)
{
    text = EngineTesting::AddText(page, block, {L"First paragraph.", L"Second paragraph.", L"Third paragraph."});
    system->SetRenderingPageSize(PObj::CSize(4000, 0));
    // The final 1 limits the page to one paragraph of the text, as the single child below
    // confirms. The mode change then has to rebuild the tree from the whole text, giving three
    // children; Root is fetched again rather than kept, since the old tree may be gone.
    system->Create(page->GetTextStorage(), page->GetImage(), text, 1);
    ASSERT_NE(nullptr, Root());
    EXPECT_EQ(1, Root()->ChildrenCount());
    system->NotifyEditorViewModeChanged();
    ASSERT_NE(nullptr, Root());
    EXPECT_EQ(3, Root()->ChildrenCount());
}

TEST_F(RenderSystemEvents, ATableCellsBlockMakesTheTableCurrentWithThatCell)
{
    IBlock* plain = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 400, 200, 500));
    system->SetPageLayout(page->GetLayout(), nullptr, nullptr);
    // The block is named by its id, and CurrentBlock must give back the very same object from the
    // layout set above. A text block of the page itself has no table cell, so the current cell
    // stays null.
    system->SetCurrentBlock(plain->GetId());
    EXPECT_EQ(plain, system->CurrentBlock());
    EXPECT_EQ(nullptr, system->CurrentCell());
    system->SetCurrentBlock(L"");
    EXPECT_EQ(nullptr, system->CurrentBlock());
}

}  // namespace

namespace {

// The window layer's double click: press, release, press, release and then the double click; a
// third press and release follow for a triple click. Two presses select the word, three the
// paragraph (the double-click message is no press of its own).
TEST_F(EditorHandler, TheWindowLayersDoubleClickSelectsTheWordAndATripleOneTheParagraph)
{
    settings->SetScale(PelmUI::CreateScale(ST_Normal, 100).Ptr());
    Bind();
    ShowPage();
    auto* paragraph = EditorTesting::FindFirst<CEditorParagraph>(view->tree());
    ASSERT_NE(nullptr, paragraph);
    // Compares just the 32 characters of the sentence, so anything the paragraph's text carries
    // after them does not matter.
    ASSERT_EQ(L"The first paragraph of the page.", EditorTesting::Wide(paragraph->Paragraph()->GetText()).substr(0, 32));
    view->RenderSystem()->UpdateControllers(true);
    // Character 6 is the "r" of "first", which covers indices 4 to 9. Its rectangle is taken to
    // window coordinates so that the clicks land inside that word.
    const PObj::CRect letter = view->viewportSystem()->ViewToWindow(
        view->scaleSystem()->RenderToVisible(CEditorParagraph::RunRect(paragraph->GetLine(0), 6, 1)));
    const PObj::CPoint at = letter.CenterPoint();
    // The click record is static and outlives a test. Without this reset, a press left by an
    // earlier test could be counted with these and turn a double click into a triple one.
    CEditorParagraph::lastClickInfo = CEditorParagraph::CClickInfo();
    CEditorFrame& frame = view->EditorFrame();
    for (int press = 0; press < 2; press++) {
        frame.OnLButtonDown(1, at);
        frame.OnLButtonUp(0, at);
    }
    frame.OnLButtonDblClk(0, at);
    const CEditorRange& range = view->selectionSystem()->Range();
    EXPECT_EQ(paragraph, range.Anchor().GetItem());
    // The smaller and larger index are compared because either end of the range may be the anchor.
    // If the double-click message had counted as a third press, the range would start at 0 instead
    // of 4.
    EXPECT_EQ(4, std::min(range.Anchor().GetIndex(), range.Cursor().GetIndex()));
    EXPECT_EQ(9, std::max(range.Anchor().GetIndex(), range.Cursor().GetIndex())) << "\"first\"";
    frame.OnLButtonDown(1, at);
    frame.OnLButtonUp(0, at);
    EXPECT_EQ(0, std::min(range.Anchor().GetIndex(), range.Cursor().GetIndex()));
    // At least 32, the length of the sentence, because the selection may also take in the end of
    // the paragraph.
    EXPECT_GE(std::max(range.Anchor().GetIndex(), range.Cursor().GetIndex()), 32) << "the paragraph";
}

}  // namespace
