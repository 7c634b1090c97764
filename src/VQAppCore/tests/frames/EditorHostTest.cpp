// The text editor in the main frame: its host following the opened page, the page formats of the
// editor's settings, the editor's commands by id and the layout window's page moves.
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Scale.h"
#include "VQAppCore/DialogFactory.h"
#include "VQAppCore/EditorViewLayoutWindow.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PageMediator.h"
#include "VQAppCore/PageSwitcher.h"
#include "VQAppCore/ShellEditorView.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ViewObjects.h"
#include "PageViewsWindow.h"

namespace {

using PacketDocTesting::CPacketDocTest;

class EditorHostTest : public CPacketDocTest {
protected:
    void SetUp() override
    {
        CPacketDocTest::SetUp();
        ui = NSMake<PageViewsTesting::CTestUIController>();
        CGlobalInstances::globalInstances()->setUiController(ui.get());
        document->CreateUntitledBatch(false);
        for (int i = 0; i < 3; i++)
            EngineTesting::AddPage(document->Batch(), EngineTesting::CPageFixture());
        document->Batch()->GetPages()->Commit();
        document->OpenPage(Page(1), 2);
    }
    void TearDown() override
    {
        CPacketDocTest::TearDown();
        CGlobalInstances::globalInstances()->setUiController(nullptr);
    }
    IEditorView* Editor() const { return frame.GetEditorView(); }
    IEditorViewSettings* Settings() const { return CShellEditorView::GetEditorSettings(); }
    CEditorViewLayoutWindow& Window() const { return *frame.GetEditorViewLayoutWindow(); }
    CEditorCmdTarget& Commands() { return frame.GetShellEditorView()->CmdTarget(); }
    CCmdUI Update(unsigned id)
    {
        CCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(Commands().OnUpdateCommand(&ui)) << id;
        return ui;
    }

    NSRef<PageViewsTesting::CTestUIController> ui;
};

TEST_F(EditorHostTest, TheEditorFollowsTheOpenedPageAndFillsItsArea)
{
    ASSERT_NE(nullptr, frame.GetShellEditorView());
    ASSERT_NE(nullptr, Editor());
    EXPECT_TRUE(Editor()->HasPageData());
    // A page not read yet shows its message.
    EXPECT_EQ(0, static_cast<int>(Settings()->GetEditorMode()));
    EXPECT_EQ(PObj::CMessage(L"MSG_SH_NOT_RECOGNIZED").Text(), Settings()->GetEditorMessage());
    // The editor's window went to the text editor's controller and fills its visible part.
    PageViewsTesting::CTestViewController* text = ui->Main()->Controller("textEditorViewController");
    EXPECT_EQ(Editor()->GetWindow()->GetNSView(), text->Shown());
    const CGSize area = text->Scroll()->contentView()->frame().size;
    const CGRect client = Editor()->GetWindow()->GetCGClientRect();
    EXPECT_GE(client.size.width, area.width);
    EXPECT_GE(client.size.height, area.height);

    document->OpenPage(Page(2), 2);
    EXPECT_TRUE(Editor()->HasPageData());
    EXPECT_EQ(Page(2), document->GetPageMediator()->GetCurrentOpenedPage());

    // Closed and opened again, the editor still follows the pages.
    frame.ClosePageViews();
    EXPECT_FALSE(Editor()->HasPageData());
    frame.OpenPageViews(2);
    EXPECT_TRUE(Editor()->HasPageData());
}

TEST_F(EditorHostTest, PageFormatsSetModeFlagsAndBorder)
{
    struct Row {
        int format, mode;
        uint32_t base;
        int editorMode;
        uint32_t flags;
        bool border;
    };
    const Row rows[] = {
        {3, 2, 0x80, 2, 0xF67 | 0x80, true},   // DOCX exact copy, running titles hidden
        {0, 0, 0, 1, 0x832C, false},           // RTF formatted
        {0, 1, 0x10, 2, 0x4108 | 0x10, false}, // RTF plain, pictures kept
        {21, 3, 0, 1, 0x176E, true},           // ODT editable copy
        {14, 4, 0, 2, 0xF67, true},            // HTML flexible
        {8, 0, 0, 2, 0x64008, false},          // TXT
        {23, 1, 0, 2, 0x4108, false},          // EPUB plain
        {5, 3, 0, 1, 0x822C, false},           // XLSX, any mode
        {6, 1, 0, 2, 0xF67, true},             // PDF, any mode
        {11, 0, 0, 2, 0x4008, false},          // CSV
    };
    for (const Row& row : rows) {
        CShellEditorView::ApplyPageFormat(static_cast<Engine::TBatchExportFormat>(row.format),
                                          static_cast<Engine::TExportPageMode>(row.mode), row.base, Editor(), Settings());
        EXPECT_EQ(row.editorMode, static_cast<int>(Settings()->GetEditorMode())) << row.format << "/" << row.mode;
        EXPECT_EQ(row.flags, Settings()->GetFlags()) << row.format << "/" << row.mode;
        EXPECT_EQ(row.border, Settings()->HasPageBorder()) << row.format << "/" << row.mode;
    }
    // Formats and modes outside the table change nothing.
    Settings()->SetEditorMode(static_cast<TEditorViewMode>(1));
    const std::pair<int, int> refused[] = {{2, 0}, {26, 0}, {0, 4}, {14, 2}, {8, 2}};
    for (const std::pair<int, int>& pair : refused) {
        const auto [format, mode] = pair;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
            CShellEditorView::ApplyPageFormat(static_cast<Engine::TBatchExportFormat>(pair.first),
                                              static_cast<Engine::TExportPageMode>(pair.second), 0, Editor(), Settings());
        })) << format << "/" << mode;
        EXPECT_EQ(1, static_cast<int>(Settings()->GetEditorMode()));
    }
}

// Counts what the editor's settings tell their listeners.
struct CSettingsListener : public IEditorViewSettingsNotification {
    void NotifyEditorViewSettingsChanged(uint32_t) override { heard++; }
    void NotifyEditorViewModeChanged() override { heard++; }
    int heard = 0;
};

TEST_F(EditorHostTest, AFormatIsOneNotificationOfTheSettings)
{
    CSettingsListener listener;
    auto* source = PObj::CheckCast<INotifySource<IEditorViewSettingsNotification>>(Settings());
    source->Advise(&listener, 0);
    const std::pair<int, int> formats[] = {{3, 2}, {0, 0}, {8, 1}, {5, 0}};
    for (auto [format, mode] : formats) {
        listener.heard = 0;
        CShellEditorView::ApplyPageFormat(static_cast<Engine::TBatchExportFormat>(format),
                                          static_cast<Engine::TExportPageMode>(mode), 0x80, Editor(), Settings());
        EXPECT_EQ(1, listener.heard) << format << "/" << mode;
    }
    source->Unadvise(&listener);
}

TEST_F(EditorHostTest, AWholePageZoomBecomesAPercentageForFlowingFormatsAndComesBack)
{
    const auto apply = [&](int mode) {
        CShellEditorView::ApplyPageFormat(Engine::BEF_RTF, static_cast<Engine::TExportPageMode>(mode), 0, Editor(),
                                          Settings());
    };
    apply(2);
    Settings()->SetScale(CreateScale(static_cast<TScaleType>(3), 0).Ptr());
    // The whole page's percentage becomes the fixed zoom (none, -1, becomes 100).
    int percent = Editor()->GetScalePercentage();
    percent = percent == -1 ? 100 : percent;
    apply(0);
    EXPECT_EQ(0, static_cast<int>(Settings()->GetScale()->GetType()));
    EXPECT_EQ(percent, Settings()->GetScale()->GetValue());
    EXPECT_EQ(percent, GetShellSettings()->LastFixedPercent);
    apply(2);
    EXPECT_EQ(3, static_cast<int>(Settings()->GetScale()->GetType())) << "unchanged zoom: whole page again";

    apply(0);
    Settings()->SetScale(CreateScale(static_cast<TScaleType>(0), 150).Ptr());
    apply(2);
    EXPECT_EQ(0, static_cast<int>(Settings()->GetScale()->GetType())) << "a zoom the user changed stays";
    EXPECT_EQ(150, Settings()->GetScale()->GetValue());
}

TEST_F(EditorHostTest, CommandsById)
{
    // Fixed zooms, relative zooms, and steps: each acts and raises nothing.
    EXPECT_TRUE(Commands().OnCommand(40412));
    EXPECT_EQ(175, Settings()->GetScale()->GetValue());
    EXPECT_TRUE(Update(40412).check);
    EXPECT_FALSE(Update(40406).check);
    // A step from the editor's own percentage (a page showing its message has none: the least step).
    const int before = Editor()->GetScalePercentage();
    EXPECT_TRUE(Commands().OnCommand(40510));
    EXPECT_EQ(0, static_cast<int>(Settings()->GetScale()->GetType()));
    EXPECT_GT(Settings()->GetScale()->GetValue(), before);
    EXPECT_TRUE(Commands().OnCommand(40509));
    EXPECT_TRUE(Commands().OnCommand(40877));
    EXPECT_EQ(3, static_cast<int>(Settings()->GetScale()->GetType()));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CEditorCmdTarget::IdToScale(40413); }));

    // A page showing its message: nothing to select or copy.
    EXPECT_FALSE(Update(CEditorCmdTarget::IdSelectAll).enabled);
    EXPECT_FALSE(Update(CEditorCmdTarget::IdEditCopy).enabled);
    // Updates that fail leave their item disabled.
    CCmdUI specials = Update(CEditorCmdTarget::IdShowSpecials);
    EXPECT_FALSE(specials.enabled);
    // Other ids are not the editor's.
    CCmdUI other;
    other.id = 40001;
    EXPECT_FALSE(Commands().OnUpdateCommand(&other));
    EXPECT_FALSE(Commands().OnCommand(40001));

    // Enabling of the word and letter commands with an editor.
    const std::pair<unsigned, bool> enabling[] = {
        {CEditorCmdTarget::IdSetLanguage, true},      {CEditorCmdTarget::IdDeletePicture, true},
        {CEditorCmdTarget::FirstVariantId, true},     {CEditorCmdTarget::LastVariantId, true},
        {CEditorCmdTarget::FirstLanguageId, false},   {CEditorCmdTarget::IdAddToDictionary, false},
        {CEditorCmdTarget::IdIgnoreAll, false},       {CEditorCmdTarget::IdEditClear, false},
    };
    for (auto [id, enabled] : enabling)
        EXPECT_EQ(enabled, Update(id).enabled) << id;
    // Commands that do nothing here are still the editor's: their error stays at the boundary.
    for (unsigned id : {unsigned(CEditorCmdTarget::IdDeletePicture), unsigned(CEditorCmdTarget::IdIgnoreAll), 40150u, 41415u})
        EXPECT_TRUE(Commands().OnCommand(id)) << id;
    EXPECT_FALSE(Commands().OnCommand(40157));
    EXPECT_FALSE(Commands().OnCommand(41420));

    // Showing uncertain symbols and spelling errors goes together.
    Settings()->SetShowUncertainSymbols(true);
    Settings()->SetShowCheckSpelling(false);
    Commands().OnCommand(CEditorCmdTarget::IdMarkErroneous);
    EXPECT_FALSE(Settings()->IsShowUncertainSymbols() || Settings()->IsShowCheckSpelling());
    Commands().OnCommand(CEditorCmdTarget::IdMarkErroneous);
    EXPECT_TRUE(Settings()->IsShowUncertainSymbols() && Settings()->IsShowCheckSpelling());
}

TEST_F(EditorHostTest, SuggestionsIndicatorAndSymbolsAreRefusedAtTheBoundary)
{
    // The suggestion ids are the editor's, but the suggestions are not offered through them: the
    // command's error stays at the boundary and the items stay disabled.
    for (unsigned id : {unsigned(CEditorCmdTarget::FirstSuggestionId), unsigned(CEditorCmdTarget::LastSuggestionId)}) {
        EXPECT_TRUE(Commands().OnCommand(id)) << id;
        EXPECT_FALSE(Update(id).enabled) << id;
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Commands().OnSuggestion(CEditorCmdTarget::FirstSuggestionId); }));
    EXPECT_FALSE(Commands().OnCommand(CEditorCmdTarget::FirstSuggestionId - 1));
    // The position indicator is updated (and disabled), never run.
    EXPECT_FALSE(Update(CEditorCmdTarget::IdIndicatorPos).enabled);
    EXPECT_FALSE(Commands().OnCommand(CEditorCmdTarget::IdIndicatorPos));

    // A symbol chosen while the editor shows a message (it cannot take one) changes nothing.
    IInsertSymbolDialogCallback* symbols = Commands().InsertSymbolCallback();
    ASSERT_NE(nullptr, symbols);
    ASSERT_FALSE(Editor()->CanInsertCharacter());
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { symbols->NotifySymbolSelect(L'x', L"Serif"); }));
    EXPECT_FALSE(Update(CEditorCmdTarget::IdInsertSymbol).enabled);
}

TEST_F(EditorHostTest, PageMovesWaitForTheIdlePass)
{
    CEditorViewLayoutWindow& window = Window();
    window.pageUp();
    EXPECT_EQ(-1, window.PendingPage()) << "nothing above the first page";
    window.pageDown();
    EXPECT_EQ(1, window.PendingPage());
    EXPECT_TRUE(window.CaretToTop());
    EXPECT_EQ(0, GetPacketPageSwitcher()->GetCurrentPage()) << "not before the idle pass";
    window.OnIdleUpdate();
    EXPECT_EQ(1, GetPacketPageSwitcher()->GetCurrentPage());
    EXPECT_EQ(-1, window.PendingPage());

    window.DoInterpageScrolling(0, -1);
    EXPECT_EQ(0, window.PendingPage());
    EXPECT_FALSE(window.CaretToTop());
    window.OnIdleUpdate();
    EXPECT_EQ(0, GetPacketPageSwitcher()->GetCurrentPage());

    document->OpenPage(Page(3), 2);
    window.pageDown();
    EXPECT_EQ(-1, window.PendingPage()) << "nothing below the last page";
}

TEST_F(EditorHostTest, LeavingRedactionLeavesTheEditorsMode)
{
    if (!Settings()->IsInRedactionMode())
        Settings()->ReverseRedactionMode();
    ASSERT_TRUE(Settings()->IsInRedactionMode());
    Window().ExitRedactionMode();
    EXPECT_FALSE(Settings()->IsInRedactionMode());
    EXPECT_NO_THROW(Window().ExitRedactionMode()) << "asked again while not redacting";
}

}  // namespace
