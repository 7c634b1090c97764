// The editor view's editing operations on a page with a text block and a 3 x 3 table: the table
// cell changes reach the engine's table as one undo step, select all and delete at a caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "PelmUI/Editor/CurrentParams.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "ViewTesting.h"
#include "Wemu/Shells.h"

namespace {

using EditorTesting::FindFirst;
using EditorTesting::RaisesInternalError;

class EditorViewEditing : public EditorTesting::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        AddTextBlock(PObj::CRect(10, 10, 500, 90), {L"The first paragraph of the page."});
        cells = AddTable(PObj::CRect(10, 100, 500, 400), 3, 3, std::vector<std::wstring>(9, L"cell"));
    }
    // The page in the view inside a window, which repaints an invalidated area at once.
    void ShowInWindow()
    {
        window = NSMake<NSWindow>(NSMakeRect(0, 0, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 400, 300));
        window->setContentView(scroll);
        scroll->setDocumentView(view->EditorFrame().GetNSView());
        ShowPage();
        window->makeFirstResponder(view->EditorFrame().GetNSView());
    }
    void TearDown() override
    {
        if (scroll)
            scroll->setDocumentView(nullptr);
        ViewFixture::TearDown();
    }
    // A key press of the layer's key code and characters sent through the application; posted at
    // the time given.
    void Press(unsigned short code, const char* characters, NSUInteger modifiers = 0, NSTimeInterval posted = 0)
    {
        NSRef<NSString> typed = NSString::stringWithUTF8String(characters);
        NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSMakePoint(1, 1), modifiers, posted, window->windowNumber(), nullptr,
                                                   typed, typed, false, code));
    }
    ITableCells* cells = nullptr;
    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll;
};

TEST_F(EditorViewEditing, MergingSelectedCellsChangesTheEngineTable)
{
    EXPECT_TRUE(RaisesInternalError([&] { editor->MergeSelectedTableCells(); }));
    ShowPage();
    CEditorTable* table = FindFirst<CEditorTable>(view->RenderSystem()->Tree());
    ASSERT_NE(table, nullptr);
    Range().Anchor().SetLocation(FindFirst<CEditorParagraph>(table->FindChildByGridPoint(PObj::CPoint(0, 0))), 0);
    Range().Cursor().SetLocation(FindFirst<CEditorParagraph>(table->FindChildByGridPoint(PObj::CPoint(1, 0))), 1);
    editor->MergeSelectedTableCells();
    view->RenderSystem()->RenderItemsNeedToRender();
    EXPECT_EQ(cells->Count(), 8);
    EXPECT_EQ(table->ChildrenCount(), 8);
    // One undo step through the view's stack: the table has its cells again and the selection is
    // back on the first two cells; redo merges again.
    ASSERT_TRUE(editor->UndoStack()->CanUndo());
    // The host reads the selection at once.
    CEditorPosition start, end;
    EXPECT_TRUE(editor->GetSelectedRange(start, end));
    editor->UndoStack()->Undo();
    view->RenderSystem()->UpdateControllers(true);
    EXPECT_EQ(cells->Count(), 9);
    table = FindFirst<CEditorTable>(view->RenderSystem()->Tree());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ChildrenCount(), 9);
    ASSERT_TRUE(Range().IsSet());
    EXPECT_EQ(table->GetItemBranch(Range().Anchor().GetItem()), table->FindChildByGridPoint(PObj::CPoint(0, 0)));
    EXPECT_EQ(table->GetItemBranch(Range().Cursor().GetItem()), table->FindChildByGridPoint(PObj::CPoint(1, 0)));
    editor->UndoStack()->Redo();
    view->RenderSystem()->UpdateControllers(true);
    EXPECT_EQ(cells->Count(), 8);
    EXPECT_FALSE(editor->UndoStack()->CanRedo());
    // Nothing of a table selected: the command handles nothing, which is a broken invariant.
    CEditorParagraph* paragraph = FindFirst<CEditorParagraph>(view->RenderSystem()->Tree());
    Range().SetLocation(paragraph, 1, true, 3);
    EXPECT_TRUE(RaisesInternalError([&] { editor->MergeSelectedTableRows(); }));
}

// In a window, which repaints an invalidated area at once, a Tab sent through the application
// selects the next cell: the table's active-cell update repaints, the paint brings the selection up
// to date again and must find nothing left to change (it once did so without end).
TEST_F(EditorViewEditing, ATabInAWindowSelectsTheNextCell)
{
    ShowInWindow();
    CEditorTable* table = FindFirst<CEditorTable>(view->RenderSystem()->Tree());
    ASSERT_NE(table, nullptr);
    Range().SetLocation(FindFirst<CEditorParagraph>(table->FindChildByGridPoint(PObj::CPoint(0, 0))), 0, true, 3);
    view->RenderSystem()->UpdateControllers(true);
    EXPECT_EQ(table->ActiveCell(), table->FindChildByGridPoint(PObj::CPoint(0, 0)));
    Press(48, "\t");
    EXPECT_EQ(table->ActiveCell(), table->FindChildByGridPoint(PObj::CPoint(1, 0)));
    EXPECT_EQ(table->GetItemBranch(Range().Cursor().GetItem()), table->FindChildByGridPoint(PObj::CPoint(1, 0)));
    EXPECT_FALSE(Range().IsEmpty()) << "the cell is selected whole";
}

// A PC keyboard's Ctrl comes as the command key: with it Right moves by a word, as with Control, to
// the word's end (as in the desktop's text fields), not past the space after it.
TEST_F(EditorViewEditing, CtrlWithAnArrowMovesByWordsWhicheverKeyGivesIt)
{
    ShowInWindow();
    CEditorParagraph* first = FindFirst<CEditorParagraph>(view->RenderSystem()->Tree());
    ASSERT_NE(first, nullptr);
    const struct {
        const char* what;
        NSUInteger modifiers;
        int after;
    } rows[] = {
        {"plain", 0, 1},
        {"Control", NSControlKeyMask, 3},
        {"command key", NSCommandKeyMask, 3},
    };
    for (const auto& row : rows) {
        Range().SetLocation(first, 0, true, 3);
        view->RenderSystem()->UpdateControllers(true);
        Press(124, "\xEF\x9C\x83", row.modifiers);
        EXPECT_EQ(Range().Cursor().GetItem(), first) << row.what;
        EXPECT_EQ(Range().Cursor().GetIndex(), row.after) << row.what;
    }
}

// Keys typed at the view's message (the page being read) wait in the queue while the application
// is busy ending the read, and come only after the view has turned to the page's text: they are
// not typed into it (they once were, at the caret's place in the new text). Keys typed at the page
// are, also when they wait.
TEST_F(EditorViewEditing, KeysTypedAtTheMessageAndHeldTillThePageCameAreNotTyped)
{
    VirtualClock clock(1000.0);
    settings->SetEditorMode(EVM_Message);
    settings->SetEditorMessage(L"This page is being read.");
    ShowInWindow();
    EditorTesting::CCanvas canvas(400, 300);
    view->PaintOn(canvas.Context());  // the message is seen
    // The read ends 1.5 s later: the view shows the page's text, the caret at its start.
    clock.advance(1.5);
    settings->SetEditorMode(EVM_ExactPage);
    ASSERT_FALSE(editor->IsShowingFullScreenMessage());
    CEditorParagraph* first = FindFirst<CEditorParagraph>(view->RenderSystem()->Tree());
    ASSERT_NE(first, nullptr);
    Range().SetLocation(first, 0, true, 3);
    view->RenderSystem()->UpdateControllers(true);
    const std::wstring read = EditorTesting::Wide(first->Paragraph()->GetText());
    const struct {
        const char* what;
        double posted;  // seconds before it is handled
        bool typed;
    } rows[] = {
        {"typed at the message", 1.2, false},
        {"typed at the message later, held with the first", 0.1, false},
        {"typed at the page", 0.0, true},
        {"typed at the page, waiting for the busy view", 0.8, true},
    };
    std::wstring expected = read;
    for (const auto& row : rows) {
        Press(12, "q", 0, clock.now() - row.posted);
        clock.advance(0.01);
        if (row.typed)
            expected.insert(expected.size() - read.size(), L"q");
        EXPECT_EQ(expected, EditorTesting::Wide(first->Paragraph()->GetText())) << row.what;
    }
}

TEST_F(EditorViewEditing, DeleteAtACaretAndSelectAll)
{
    EXPECT_TRUE(RaisesInternalError([&] { editor->SelectAll(); }));
    EXPECT_TRUE(editor->GetStatusBarText().IsEmpty());
    ShowPage();
    CEditorParagraph* paragraph = FindFirst<CEditorParagraph>(view->RenderSystem()->Tree());
    ASSERT_NE(paragraph, nullptr);
    const std::wstring before = EditorTesting::Wide(paragraph->Paragraph()->GetText());
    Range().SetLocation(paragraph, 0, true, 3);
    editor->DeleteSelection();
    paragraph = FindFirst<CEditorParagraph>(view->RenderSystem()->Tree());
    EXPECT_EQ(EditorTesting::Wide(paragraph->Paragraph()->GetText()), before.substr(1));
    EXPECT_TRUE(stack->CanUndo());
    editor->SelectAll();
    EXPECT_TRUE(Range().IsSet());
    EXPECT_FALSE(Range().IsEmpty());
    // The status bar names the selection's language, or says that it spans several.
    const CEditorCharCurrentParams& characters = view->RenderSystem()->SelectionSystem()->CurrentCharParams();
    const std::wstring status = EditorTesting::Wide(editor->GetStatusBarText());
    if (characters.Filled && (characters.Mask & 0x20000) == 0) {
        EXPECT_EQ(status, L"(multilingual selection)");
    } else if (!characters.Filled) {
        EXPECT_TRUE(status.empty());
    }
}

}  // namespace

namespace {

class FontSizeSteps : public EditorTesting::EditorFixture {
protected:
    int SizeAt(int position) const
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        P(0)->Paragraph()->GetCharParams(position, params);
        return params->GetFontFormatting()->GetSize(3);
    }
    void SetSize(int start, int length, int twips) const
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        params->GetFontFormatting()->SetSize(twips, 3);
        P(0)->Paragraph()->ApplyParams(start, length, params, 0, 0x10000, true);
        system->RenderItemsNeedToRender();
    }
};

TEST_F(FontSizeSteps, EachRunStepsAlongTheTableAndTheLargestStays)
{
    Show({L"small large words"});
    struct Case {
        const char* what;
        int first, second;  // twips of "small" and "large"
        bool increase;
        int firstAfter, secondAfter;
    } cases[] = {
        {"11 and 13 pt up", 220, 260, true, 240, 280},
        {"12 and 28 pt down", 240, 560, false, 220, 520},
        {"200 pt up stays", 4000, 4000, true, 4000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSize(0, 6, c.first);
        SetSize(6, 5, c.second);
        Range().SetLocation(P(0), 0, true, 3);
        Range().SetLocation(P(0), 11, false, 3);
        CAdjustFontSizeCommand command(&Range(), c.increase);
        EXPECT_TRUE(command.Execute(Root()));
        system->RenderItemsNeedToRender();
        EXPECT_EQ(SizeAt(0), c.firstAfter);
        EXPECT_EQ(SizeAt(7), c.secondAfter);
    }
    // A caret inside a word changes that word; a caret after the last word changes nothing and
    // still reports true.
    SetSize(0, 17, 240);
    Place(P(0), 8);
    CAdjustFontSizeCommand inWord(&Range(), true);
    EXPECT_TRUE(inWord.Execute(Root()));
    system->RenderItemsNeedToRender();
    EXPECT_EQ(SizeAt(7), 280);
    EXPECT_EQ(SizeAt(0), 240);
    Place(P(0), 17);
    CAdjustFontSizeCommand afterAll(&Range(), true);
    EXPECT_TRUE(afterAll.Execute(Root()));
    system->RenderItemsNeedToRender();
    EXPECT_EQ(SizeAt(16), 240);
}

}  // namespace

namespace {

class Formatting : public EditorTesting::EditorFixture {
protected:
    bool BoldAt(int position) const
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        P(0)->Paragraph()->GetCharParams(position, params);
        return params->GetFontFormatting()->IsBold();
    }
};

TEST_F(Formatting, BoldAtACaretInsideAWordBoldsTheWordAndAtItsStartNothing)
{
    Show({L"plain words here"});
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 3);
    Place(P(0), 6);  // the start of "words"
    CSetCharParamsCommand atStart(bold, 0, IFontFormatting::F_Bold, &Range());
    EXPECT_FALSE(atStart.Execute(Root()));
    system->RenderItemsNeedToRender();
    EXPECT_FALSE(BoldAt(6));
    Place(P(0), 8);  // inside "words"
    CSetCharParamsCommand inside(bold, 0, IFontFormatting::F_Bold, &Range());
    EXPECT_TRUE(inside.Execute(Root()));
    system->RenderItemsNeedToRender();
    EXPECT_TRUE(BoldAt(6));
    EXPECT_TRUE(BoldAt(10));
    EXPECT_FALSE(BoldAt(0));
    EXPECT_FALSE(BoldAt(12));
    EXPECT_TRUE(RaisesInternalError([&] { CSetCharParamsCommand none(bold, 0, 0, &Range()); }));
}

TEST_F(Formatting, ADirectionChangeMirrorsALeftOrRightAlignment)
{
    Show({L"a paragraph"});
    struct Case {
        int alignment;
        bool mirrored;
        int after;
    } cases[] = {{0, true, 2}, {2, true, 0}, {1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        PObj::CPtr<IParagraphParams> params = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
        params->SetAlignment(c.alignment);
        params->SetRightToLeft(true);
        Place(P(0), 1);
        CSetParagraphParamsCommand command(params, 0x2, &Range());
        EXPECT_TRUE(command.Execute(Root()));
        system->RenderItemsNeedToRender();
        EXPECT_EQ(command.NeedToUpdateCurrentParams(), c.mirrored);
        if (c.mirrored) {
            EXPECT_EQ(P(0)->Paragraph()->GetParagraphParams()->GetAlignment(), c.after);
        }
    }
}

}  // namespace

namespace {

// Separators count only while no other character was taken: bold, a plain separator, bold reads
// bold (the renderer's separators are tabs, line breaks and objects, not blanks).
TEST_F(Formatting, ASeparatorBetweenBoldWordsDoesNotMakeTheSelectionMixed)
{
    Show({L"plain bold\tbold"});
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 3);
    P(0)->Paragraph()->ApplyParams(6, 4, bold, 0, IFontFormatting::F_Bold, true);
    P(0)->Paragraph()->ApplyParams(11, 4, bold, 0, IFontFormatting::F_Bold, true);
    system->RenderItemsNeedToRender();
    Range().SetLocation(P(0), 6, true, 3);
    Range().SetLocation(P(0), 15, false, 3);
    CGetSelectionCurrentParamsCommand command(&Range());
    system->ExecuteCommand(command);
    const CEditorCharCurrentParams& chars = command.GetCharCurrentParams();
    ASSERT_TRUE(chars.Filled);
    EXPECT_TRUE(chars.Params()->GetFontFormatting()->IsBold());
    EXPECT_NE(chars.StyleMask & IFontFormatting::F_Bold, 0u);
    // With the plain word as well the bold bit is no longer shared.
    Range().SetLocation(P(0), 0, true, 3);
    Range().SetLocation(P(0), 15, false, 3);
    CGetSelectionCurrentParamsCommand mixed(&Range());
    system->ExecuteCommand(mixed);
    EXPECT_EQ(mixed.GetCharCurrentParams().StyleMask & IFontFormatting::F_Bold, 0u);
}

}  // namespace

namespace {

TEST_F(Formatting, TheCaretIsInEditableTextOnlyWhenItIsSet)
{
    Show({L"some text"});
    Place(P(0), 2);
    CIsCursorInEditableTextCommand inText(&Range());
    EXPECT_TRUE(inText.Execute(Root()));
    EXPECT_TRUE(inText.IsInText());
    Range().Reset();
    CIsCursorInEditableTextCommand unset(&Range());
    EXPECT_TRUE(unset.Execute(Root()));
    EXPECT_FALSE(unset.IsInText());
}

}  // namespace

namespace {

// A link's tip: its address and the hint for an external link, "Internal link" and no address to
// follow for an internal one; nothing over plain text.
TEST_F(Formatting, TheTipOverALinkShowsItsAddressOrThatItIsInternal)
{
    Show({L"see example here"});
    struct Case {
        const char* what;
        const wchar_t* address;
        bool internal;
    } cases[] = {{"external", L"https://example.org/", false}, {"internal", L"#part2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
        link->SetAddress(c.address);
        link->SetKindFromAddress(c.address);
        P(0)->Paragraph()->SetHyperlink(4, 7, link);
        system->RenderItemsNeedToRender();
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(0);
        const PObj::CRect word = line->GetRegion(5, 1, 1)->GetBoundingRect();
        CGetToolTipParamsCommand tip(word.CenterPoint());
        ASSERT_TRUE(system->ExecuteCommand(tip));
        ASSERT_EQ(link->GetKind() == 1, c.internal);
        if (c.internal) {
            EXPECT_EQ(EditorTesting::Wide(tip.GetTipText()), L"Internal link");
            EXPECT_TRUE(tip.GetTipLink().IsEmpty());
        } else {
            EXPECT_EQ(EditorTesting::Wide(tip.GetTipLink()), c.address);
            EXPECT_EQ(EditorTesting::Wide(tip.GetTipText()), std::wstring(c.address) + L"\r\n(Ctrl + click to follow link)");
        }
    }
    const PObj::CRect plain = P(0)->GetLine(0)->GetRegion(0, 1, 1)->GetBoundingRect();
    CGetToolTipParamsCommand none(plain.CenterPoint());
    EXPECT_FALSE(system->ExecuteCommand(none));
}

}  // namespace
