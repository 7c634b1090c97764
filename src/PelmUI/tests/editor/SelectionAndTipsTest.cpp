// The editor's tool tip over its window, the current-parameter records, the selection by document
// positions and the printer's choices, on real rendered paragraphs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Cocoa/NSCursor.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSWorkspace.h"
#include "EditorTesting.h"
#include "RendererTestLayout.h"
#include "PObj/MessageBox.h"
#include "PelmUI/Editor/CurrentParams.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/Tools/EditorPrinter.h"
#include "Wemu/CocoaMessageBox.h"
#include "Wemu/Cursors.h"
#include "Wemu/Events.h"
#include "Wemu/Gdi.h"
#include "Wemu/Window.h"

using EditorTesting::RaisesInternalError;

namespace {

std::string Utf8(const wchar_t* text) { return PObj::WideToUtf8(text, static_cast<int>(wcslen(text))).Ptr(); }

// --- tool tips ------------------------------------------------------------------------------------

class ToolTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = NSWorkspace::setLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        manager.Create(&window);
    }
    void TearDown() override
    {
        manager.Delete();
        NSWorkspace::setLauncher(previous);
    }
    // The tip the window's view shows at a window point ("" for none) and its tag.
    std::string TipAt(int x, int y) const
    {
        NSRef<NSString> tip = window.GetNSView()->toolTipAtPoint(NSMakePoint(x, y));
        return tip ? tip->UTF8String() : "";
    }
    NSToolTipTag Tag() const
    {
        const auto& rects = window.GetNSView()->toolTipRects();
        return rects.empty() ? 0 : rects.back().tag;
    }

    WEMU::CWindow window;
    CToolTipManager manager;
    std::vector<std::string> opened;
    NSWorkspace::Launcher previous;
};

TEST_F(ToolTips, TheTipShowsOverItsRectangleAndChangesOnlyWhenItDiffers)
{
    const PObj::CRect rect(10, 20, 110, 40);
    manager.FillTipData(L"http://example.com/\r\n(Ctrl + click to follow link)", L"http://example.com/", rect);
    EXPECT_EQ("http://example.com/\r\n(Ctrl + click to follow link)", TipAt(50, 30));
    EXPECT_EQ("", TipAt(50, 45));
    const NSToolTipTag first = Tag();
    ASSERT_NE(0, first);
    // The same tip again leaves the window's tip as it was.
    manager.FillTipData(L"http://example.com/\r\n(Ctrl + click to follow link)", L"http://example.com/", rect);
    EXPECT_EQ(first, Tag());
    EXPECT_EQ(1u, window.GetNSView()->toolTipRects().size());
    EXPECT_TRUE(manager.CanGoToTipLink());
    manager.GoToTipLink();
    EXPECT_EQ(std::vector<std::string>{"http://example.com/"}, opened);

    // Nothing under the mouse: no tip, no link.
    manager.FillTipData(L"", L"", PObj::CRect());
    EXPECT_FALSE(manager.CanGoToTipLink());
    EXPECT_TRUE(window.GetNSView()->toolTipRects().empty());
    // Text over nothing makes no sense.
    EXPECT_TRUE(RaisesInternalError([&] { manager.FillTipData(L"", L"", rect); }));
}

// Links the tip shows but Ctrl + click never follows.
TEST_F(ToolTips, OnlyWebLinksAreFollowed)
{
    const struct {
        const wchar_t* text;
        const wchar_t* link;
    } tips[] = {
        {L"Internal link", L""},
        {L"file:///etc/passwd", L"file:///etc/passwd"},
        {L"mailto:someone@example.com", L"mailto:someone@example.com"},
        {L"javascript:alert(1)", L"javascript:alert(1)"},
        {L"Header", L""},
    };
    for (const auto& tip : tips) {
        manager.FillTipData(tip.text, tip.link, PObj::CRect(0, 0, 40, 10));
        EXPECT_EQ(Utf8(tip.text), TipAt(5, 5));
        EXPECT_FALSE(manager.CanGoToTipLink()) << Utf8(tip.link);
        manager.GoToTipLink();
    }
    EXPECT_TRUE(opened.empty());
}

TEST(ToolTipManager, ABindingIsNeededAndDeletingTakesTheTipOff)
{
    CToolTipManager manager;
    EXPECT_TRUE(RaisesInternalError([&] { manager.Create(nullptr); }));
    // Without a window the tip is only kept.
    manager.FillTipData(L"Internal link", L"", PObj::CRect(0, 0, 5, 5));
    EXPECT_EQ(L"Internal link", std::wstring(manager.TipText().Ptr()));
    WEMU::CWindow window;
    manager.Create(&window);
    manager.FillTipData(L"Header", L"", PObj::CRect(0, 0, 5, 5));
    EXPECT_EQ(1u, window.GetNSView()->toolTipRects().size());
    manager.Delete();
    EXPECT_TRUE(window.GetNSView()->toolTipRects().empty());
    EXPECT_EQ(nullptr, manager.Window());
}

// With Ctrl down over a tip that offers a web link, the mouse shows the hand.
class TipCursor : public EditorTesting::EditorFixture {};

TEST_F(TipCursor, CtrlOverAWebLinkShowsTheHand)
{
    WEMU::CWindow window;
    window.SetCGClientSize(CGSizeMake(300, 200));
    CViewportSystem* viewport = system->ViewportSystem();
    viewport->Create(system.get(), &window, 0);
    system->ToolTipManager()->Create(&window);
    Show({L"A paragraph with a link in it."});
    const PObj::CPoint over(60, 20);
    const struct {
        const char* name;
        const wchar_t* link;
        uint64_t modifiers;
        bool showsHand;
    } rows[] = {
        {"web link, Ctrl", L"https://example.com/", NSControlKeyMask, true},
        // A PC keyboard's Ctrl key comes as the command key.
        {"web link, command key", L"https://example.com/", NSCommandKeyMask, true},
        {"web link, no Ctrl", L"https://example.com/", 0, false},
        {"web link, Shift", L"https://example.com/", NSShiftKeyMask, false},
        {"mail link, Ctrl", L"mailto:someone@example.com", NSCommandKeyMask, false},
        {"internal link, Ctrl", L"", NSControlKeyMask, false},
    };
    for (const auto& row : rows) {
        system->ToolTipManager()->FillTipData(L"the tip", row.link, PObj::CRect(over, PObj::CSize(40, 10)));
        WEMU::SetCurrentFlags(row.modifiers);
        SetCursor(viewport->ChooseCursor(over));
        EXPECT_EQ(row.showsHand, NSCursor::currentCursor() == NSCursor::pointingHandCursor()) << row.name;
    }
    WEMU::SetCurrentFlags(0);
    system->ToolTipManager()->Delete();
    viewport->Delete();
}

// The tip under the mouse over a text with links: a web link shows its address with the hint and is
// the tip's link, an internal link only says so; over plain words there is no tip. Through the
// render system the tip reaches the tool-tip manager.
class LinkTips : public EditorTesting::EditorFixture {};

TEST_F(LinkTips, ALinkUnderThePointGivesItsTip)
{
    Show({L"See https://example.com/ and #chapter two for more."}, 20000);
    auto link = [&](int start, int length, const wchar_t* address) {
        PObj::CPtr<IHyperlink> hyperlink = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
        hyperlink->SetAddress(address);
        hyperlink->SetKindFromAddress(address);
        text->GetParagraph(0)->SetHyperlink(start, length, hyperlink);
    };
    link(4, 20, L"https://example.com/");
    link(29, 8, L"#chapter");
    system->RenderItemsNeedToRender();
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(0);
    auto pointAt = [&](int character) {
        const PObj::CRect part = line->GetRegion(character, 1, TextRendering::IRenderedParagraphLine::RK_Highlight)->GetBoundingRect();
        return part.CenterPoint();
    };
    CGetToolTipParamsCommand web(pointAt(10));
    ASSERT_TRUE(system->ExecuteCommand(web));
    EXPECT_EQ(L"https://example.com/\r\n(Ctrl + click to follow link)", EditorTesting::Wide(web.GetTipText()));
    EXPECT_EQ(L"https://example.com/", EditorTesting::Wide(web.GetTipLink()));
    EXPECT_TRUE(web.GetTipRect().PtInRect(pointAt(10)));
    EXPECT_FALSE(web.GetTipRect().PtInRect(pointAt(1)));
    CGetToolTipParamsCommand internal(pointAt(31));
    ASSERT_TRUE(system->ExecuteCommand(internal));
    EXPECT_EQ(L"Internal link", EditorTesting::Wide(internal.GetTipText()));
    EXPECT_TRUE(internal.GetTipLink().IsEmpty());
    CGetToolTipParamsCommand plain(pointAt(1));
    EXPECT_FALSE(system->ExecuteCommand(plain));
    EXPECT_TRUE(plain.GetTipText().IsEmpty());

    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 400, 300));
    system->UpdateTipData(system->ScaleSystem()->RenderToVisible(pointAt(10)));
    EXPECT_TRUE(system->ToolTipManager()->CanGoToTipLink());
    system->UpdateTipData(system->ScaleSystem()->RenderToVisible(pointAt(1)));
    EXPECT_FALSE(system->ToolTipManager()->CanGoToTipLink());
}

// --- current-parameter records ----------------------------------------------------------------------

PObj::CPtr<ICharParams> Chars(uint32_t flags, int size, uint16_t language)
{
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    params->ChangeFlags(ICharParams::CP_Flags, flags);
    params->SetLanguageId(language);
    params->GetFontFormatting()->SetSize(size, 3);
    return params;
}

class CurrentParams : public EditorTesting::EditorFixture {};

TEST_F(CurrentParams, RecordsKeepTheFirstValuesAndMaskWhatDiffers)
{
    CEditorCharCurrentParams chars;
    chars.Reset();
    EXPECT_FALSE(chars.Filled);
    chars.Take(Chars(1, 240, 9), PObj::CRect(1, 2, 3, 4), false);
    chars.Take(Chars(1, 280, 9), PObj::CRect(5, 6, 7, 8), false);
    EXPECT_TRUE(chars.Filled);
    EXPECT_EQ(PObj::CRect(1, 2, 3, 4), chars.LetterRect);
    EXPECT_EQ(240, chars.Params()->GetFontFormatting()->GetSize(3));
    EXPECT_EQ(0u, chars.StyleMask & IFontFormatting::F_Size);
    EXPECT_NE(0u, chars.Mask & ICharParams::CP_LanguageId);
    EXPECT_NE(0u, chars.Mask & 1);
    // A separator taken first gives way to the first other character.
    CEditorCharCurrentParams spaced;
    spaced.Take(Chars(0, 200, 7), PObj::CRect(), true);
    spaced.Take(Chars(1, 300, 9), PObj::CRect(9, 9, 10, 10), false);
    spaced.Take(Chars(0, 100, 7), PObj::CRect(), true);
    EXPECT_EQ(300, spaced.Params()->GetFontFormatting()->GetSize(3));
    EXPECT_EQ(~0u, spaced.Mask);
    EXPECT_EQ(~0u, spaced.StyleMask);

    // Paragraphs: alignment and the compared bits; direction stays set.
    PObj::CPtr<IParagraphParams> left = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    PObj::CPtr<IParagraphParams> centred = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    left->SetAlignment(0);
    centred->SetAlignment(2);
    centred->SetRightToLeft(true);
    CEditorParagraphCurrentParams paragraphs;
    paragraphs.Take(left, 0xFFFFFF);
    paragraphs.Take(centred, 0xFFFFFF);
    EXPECT_EQ(0, paragraphs.Params()->GetAlignment());
    EXPECT_EQ(0u, paragraphs.Mask & IParagraphParams::PP_Alignment);
    EXPECT_NE(0u, paragraphs.Mask & IParagraphParams::PP_Direction);
    EXPECT_NE(0u, paragraphs.Mask & IParagraphParams::PP_Background);
    paragraphs.Take(left, 0x00FF00);
    EXPECT_EQ(0u, paragraphs.Mask & IParagraphParams::PP_Background);

    // Tables: an operation only one table allows is not offered.
    CEditorTableCurrentParams tables;
    EXPECT_FALSE(tables.Allows(CEditorTableCurrentParams::TO_SplitCells, false));
    tables.Take(CEditorTableCurrentParams::TO_SplitCells | CEditorTableCurrentParams::TO_MergeCells);
    tables.Take(CEditorTableCurrentParams::TO_SplitCells);
    EXPECT_TRUE(tables.Allows(CEditorTableCurrentParams::TO_SplitCells, false));
    EXPECT_FALSE(tables.Allows(CEditorTableCurrentParams::TO_MergeCells, false));
    EXPECT_FALSE(tables.Allows(CEditorTableCurrentParams::TO_SplitCells, true));

    CEditorSelectionCurrentParams selection;
    selection.Flags = CEditorSelectionCurrentParams::SI_Something | CEditorSelectionCurrentParams::SI_OnlyPicture;
    EXPECT_TRUE(selection.IsOnlyPictureSelected());
    selection.Reset();
    EXPECT_FALSE(selection.IsOnlyPictureSelected());
}

// The records are refilled when the caret moves and told each time; the pending parameters of a
// caret reach the next typed character.
TEST_F(CurrentParams, TheSelectionRefillsTheRecordsWhenItsEndsMove)
{
    Show({L"First paragraph.", L"Second one."});
    int told = 0;
    system->SelectionSystem()->OnCurrentParamsChanged = [&] { told++; };
    system->UpdateControllers(false);
    EXPECT_FALSE(system->SelectionSystem()->NeedToUpdateCurrentParams());
    const int afterFirst = told;
    EXPECT_GE(afterFirst, 1);
    system->UpdateControllers(false);
    EXPECT_EQ(afterFirst, told);  // nothing moved
    Place(P(1), 3);
    system->UpdateControllers(false);
    EXPECT_EQ(afterFirst + 1, told);

    PObj::CPtr<ICharParams> bold = Chars(0, 480, 9);
    system->SelectionSystem()->SetCurrentCharParams(bold, 0, IFontFormatting::F_Size);
    uint32_t mask = 0, fontMask = 0;
    EXPECT_EQ(bold.Ptr(), system->SelectionSystem()->CurrentCharParams(mask, fontMask));
    EXPECT_EQ(IFontFormatting::F_Size, fontMask);
    system->SelectionSystem()->ResetCurrentParams();
    EXPECT_EQ(afterFirst + 2, told);
    system->SelectionSystem()->CurrentCharParams(mask, fontMask);
    EXPECT_EQ(0u, fontMask);
}

// --- selection by position ----------------------------------------------------------------------------

class SelectionByPosition : public EditorTesting::EditorFixture {};

TEST_F(SelectionByPosition, WithoutATreeNothingIsSelectedOrEditable)
{
    settings->SetEditorMode(EVM_Message);
    text = EngineTesting::AddText(page, block, {L"Some text."});
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    CSelectionSystem* selection = system->SelectionSystem();
    const CEditorPosition place = EditorTesting::PositionIn(block->GetId(), 0, 2);
    selection->SelectRange(place, place);
    EXPECT_FALSE(selection->Range().IsSet());
    EXPECT_FALSE(selection->IsCursorInEditableText());
    selection->OnSelectAll();
    EXPECT_FALSE(selection->Range().IsSet());
    CEditorPosition start, end;
    EXPECT_TRUE(RaisesInternalError([&] { selection->GetSelectedRange(start, end); }));
    int length = 0;
    EXPECT_TRUE(RaisesInternalError([&] { selection->GetErrorRange(start, length); }));
}

// The caret is in editable text while the first text flow on its branch is not read-only.
TEST_F(SelectionByPosition, TheCaretIsInEditableTextUnlessTheTextIsReadOnly)
{
    Show({L"First paragraph.", L"Second one."});
    CSelectionSystem* selection = system->SelectionSystem();
    Place(P(1), 2);
    EXPECT_TRUE(selection->IsCursorInEditableText());
    text->SetReadOnly(true);
    EXPECT_FALSE(selection->IsCursorInEditableText());
    text->SetReadOnly(false);
    Range().Reset();
    EXPECT_FALSE(selection->IsCursorInEditableText());
}

TEST_F(SelectionByPosition, DeletingAnEmptySelectionRecordsNothing)
{
    Show({L"First paragraph."});
    Place(P(0), 4);
    const std::wstring before = ParagraphText(0);
    const int events = system->SelectionUndoEvents();
    system->SelectionSystem()->DeleteSelection();
    EXPECT_EQ(events, system->SelectionUndoEvents());
    EXPECT_EQ(before, ParagraphText(0));
}

// On a page: a block's text shown in the exact page, its places named by document positions.
class SelectionOnPage : public EditorTesting::EditorFixture {
protected:
    void ShowPage(const std::vector<std::wstring>& paragraphs)
    {
        text = EngineTesting::AddText(page, block, paragraphs);
        system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
        system->UpdateControllers(false);
    }
    CEditorPosition At(int paragraph, int character) const
    {
        return EditorTesting::PositionIn(block->GetId(), paragraph, character);
    }
    CSelectionSystem* Selection() const { return system->SelectionSystem(); }
};

TEST_F(SelectionOnPage, PositionsSelectAndReadBackInDocumentOrder)
{
    ShowPage({L"First paragraph.", L"Second one here."});
    const struct {
        const char* name;
        CEditorPosition cursor, anchor;
        bool set;
        int start, end;  // character indexes read back, earlier first
    } rows[] = {
        {"a caret", At(1, 3), At(1, 3), true, 3, 3},
        {"cursor after the anchor", At(1, 9), At(1, 3), true, 3, 9},
        {"cursor before the anchor", At(1, 2), At(1, 7), true, 2, 7},
        {"across paragraphs, backwards", At(0, 4), At(1, 1), true, 4, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Selection()->SelectRange(row.cursor, row.anchor);
        ASSERT_EQ(row.set, Selection()->Range().IsSet());
        EXPECT_EQ(row.cursor.CharIndex == row.anchor.CharIndex && row.cursor.ParagraphIndex == row.anchor.ParagraphIndex,
                  Selection()->Range().IsEmpty());
        CEditorPosition start, end;
        ASSERT_TRUE(Selection()->GetSelectedRange(start, end));
        EXPECT_EQ(row.start, start.CharIndex);
        EXPECT_EQ(row.end, end.CharIndex);
        EXPECT_LE(start.ParagraphIndex, end.ParagraphIndex);
        CEditorPosition cursor;
        ASSERT_TRUE(Selection()->GetCursorOrAnchorPosition(true, cursor));
        EXPECT_EQ(row.cursor.CharIndex, cursor.CharIndex);
        EXPECT_EQ(row.cursor.ParagraphIndex, cursor.ParagraphIndex);
    }
    // A block the page does not have: no selection at all.
    CEditorPosition nowhere = At(1, 3);
    nowhere.BlockId = L"{00000000-0000-0000-0000-000000000000}";
    Selection()->SelectRange(nowhere, At(1, 3));
    EXPECT_FALSE(Selection()->Range().IsSet());
}

TEST_F(SelectionOnPage, AnErrorRangeLeavesACaretAtItsStart)
{
    ShowPage({L"First paragraph.", L"Second one here."});
    for (int length : {0, 4}) {
        SCOPED_TRACE(length);
        Selection()->SetErrorRange(At(1, 3), length, length == 0);
        EXPECT_EQ(length == 0, Selection()->IsErrorRangeSuspicious());
        EXPECT_TRUE(Selection()->Range().IsEmpty());
        CEditorPosition caret;
        ASSERT_TRUE(Selection()->GetCursorOrAnchorPosition(true, caret));
        EXPECT_EQ(3, caret.CharIndex);
        CEditorPosition start;
        int read = -1;
        ASSERT_TRUE(Selection()->GetErrorRange(start, read));
        EXPECT_EQ(3, start.CharIndex);
        EXPECT_EQ(length, read);
    }
}

// Deleting a selection records the selection once for undo (the delete command's item handling is
// another part's); select all takes the whole text.
TEST_F(SelectionOnPage, SelectAllAndDeleteTheSelectionAsOneUndoStep)
{
    ShowPage({L"First paragraph.", L"Second one here."});
    PObj::CPtr<IUndoStack> undo = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(undo);
    system->SetUndoStack(undo);
    Selection()->SelectRange(At(1, 7), At(1, 0));
    system->UpdateControllers(false);
    ASSERT_FALSE(Selection()->Range().IsEmpty());
    const int events = system->SelectionUndoEvents();
    Selection()->DeleteSelection();
    EXPECT_EQ(events + 1, system->SelectionUndoEvents());
    Selection()->OnSelectAll();
    EXPECT_FALSE(Selection()->Range().IsEmpty());
}

// What printing covers: the block's lines, inside the block's printable bound; nothing on a page
// without blocks.
TEST_F(SelectionOnPage, ThePrintAreaHoldsTheLinesInsideTheirBlock)
{
    ShowPage({L"First paragraph.", L"Second one here."});
    CGetRequiredPrintAreaCommand command;
    ASSERT_TRUE(system->ExecuteCommand(command));
    const PObj::CRect area = command.GetRequiredPrintArea();
    ASSERT_FALSE(area.IsRectEmpty());
    CEditorItem* blockItem = nullptr;
    std::function<void(CEditorItem*)> find = [&](CEditorItem* item) {
        if (dynamic_cast<CEditorTextOrBarcodeBlock*>(item))
            blockItem = item;
        for (CEditorItem* child = item->First(); child && !blockItem; child = child->Next())
            find(child);
    };
    find(system->Tree());
    ASSERT_NE(nullptr, blockItem);
    PObj::CRect inside;
    inside.IntersectRect(area, dynamic_cast<CEditorTextOrBarcodeBlock*>(blockItem)->GetChildrenPrintBoundRect());
    EXPECT_EQ(area, inside);

    system->Delete();
    settings->SetEditorMode(EVM_ExactPage);
    PObj::CPtr<IBatchPage> empty = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(empty);
    system->SetPageLayout(empty->GetLayout(), EngineTesting::CreateRendererTestLayout(empty->GetLayout()), empty->GetPageStructure());
    system->Create(empty->GetTextStorage(), empty->GetImage(), nullptr);
    CGetRequiredPrintAreaCommand none;
    system->ExecuteCommand(none);
    EXPECT_TRUE(none.GetRequiredPrintArea().IsRectEmpty());
    system->Delete();
    batch->GetPages()->UnlockPage(empty);
}

// --- printing --------------------------------------------------------------------------------------------

// Answers every question with the button given and counts them.
class CAnswering : public PObj::CMessageHandler {
public:
    explicit CAnswering(int answer) : answer(answer) {}
    int ShowMessage(HWND, const PObj::CUnicodeString&, const PObj::CUnicodeString&, UINT) override
    {
        asked++;
        return answer;
    }
    int answer;
    int asked = 0;
};

// A printer's page as a bitmap at 96 dots per inch, its origin at the bottom left as a printer's.
class CPrinterPage {
public:
    CPrinterPage(int width, int height) : width(width), height(height)
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, width, height, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 0, width, height));
    }
    ~CPrinterPage() { CGContextRelease(context); }
    int Ink() const
    {
        int dark = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                dark += CGBitmapContextGetPixel(context, x, y).red < 0x80 ? 1 : 0;
        return dark;
    }
    CGContext* context;
    int width, height;
};

class Printing : public EditorTesting::EditorFixture {};

TEST_F(Printing, ContentLargerThanThePageFollowsTheBehaviour)
{
    const std::vector<std::wstring> longText(30, L"A line of words that fills the printed page.");
    const struct {
        const char* name;
        bool large;
        TPrintLargePageBehaviour behaviour;
        int answer;  // of the question, 0 when none is asked
        bool printed;
        TPrintLargePageBehaviour after;
    } rows[] = {
        {"fits, print nothing when large", false, PLPB_DoNotPrint, 0, true, PLPB_DoNotPrint},
        {"fits, ask", false, PLPB_Ask, 0, true, PLPB_Ask},
        {"large, print nothing", true, PLPB_DoNotPrint, 0, false, PLPB_DoNotPrint},
        {"large, print", true, PLPB_Print, 0, true, PLPB_Print},
        {"large, asked: yes", true, PLPB_Ask, IDYES, true, PLPB_Print},
        {"large, asked: no", true, PLPB_Ask, IDNO, false, PLPB_DoNotPrint},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Show(row.large ? longText : std::vector<std::wstring>{L"Short."}, 3000);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 300, 200));
        system->UpdateControllers(false);
        Place(P(0), 2);
        system->UpdateControllers(false);
        const PObj::CPoint position = system->ScrollSystem()->ScreenPosition();
        const int scale = system->ScaleSystem()->GetScale();
        CAnswering answering(row.answer);
        PObj::CMessageHandlerSwitcher switcher(&answering);
        // 400 x 300 dots at 96 dpi: 6000 x 4500 twips.
        CPrinterPage paper(400, 300);
        TPrintLargePageBehaviour behaviour = row.behaviour;
        system->Print(paper.context, behaviour);
        EXPECT_EQ(row.printed, paper.Ink() > 50) << paper.Ink();
        EXPECT_EQ(row.after, behaviour);
        EXPECT_EQ(row.answer != 0 ? 1 : 0, answering.asked);
        EXPECT_FALSE(system->IsPrinting());
        EXPECT_EQ(scale, system->ScaleSystem()->GetScale());
        EXPECT_EQ(PObj::CRect(0, 0, 300, 200), system->ViewportSystem()->GetWindowScreenRect());
        EXPECT_EQ(P(0), Range().Cursor().GetItem());
        EXPECT_EQ(2, Range().Cursor().GetIndex());
        EXPECT_EQ(position, system->ScrollSystem()->ScreenPosition());
    }
}

// The printed text stands in the printable area: the margins the paper leaves stay blank.
TEST_F(Printing, TheMarginsStayBlank)
{
    Show({L"Printed words across the whole width of the page and more words."}, 3000);
    CPrinterPage paper(400, 300);
    // 30-point margins all round (40 dots at 96 dpi).
    CGContextSetImageableArea(paper.context, CGRectMake(30, 30, 300 - 60, 225 - 60));
    EXPECT_EQ(PObj::CSize(4800, 3300), CEditorPrinter::calcPrintPageSize(paper.context));
    EXPECT_EQ(PObj::CPoint(40, 40), CEditorPrinter::GetPrinterOrigin(paper.context));
    TPrintLargePageBehaviour behaviour = PLPB_Print;
    system->Print(paper.context, behaviour);
    EXPECT_GT(paper.Ink(), 50);
    // The top margin (the bitmap's last rows) and the left margin are blank.
    int marked = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 400; x++)
            if (x < 40 || y >= 260 || y < 40 || x >= 360)
                marked += CGBitmapContextGetPixel(paper.context, x, y).red < 0x80 ? 1 : 0;
    EXPECT_EQ(0, marked);
}

// Scrolled down at 100 %, the window shows the text that lies there: the items are clipped to the
// view in their own (render) units.
TEST_F(Printing, AScrolledPageAtFullSizeShowsItsTextInTheWindow)
{
    Show(std::vector<std::wstring>(40, L"Lines of words down the page, one paragraph after another."), 6000);
    system->ScaleSystem()->SetScale(9600);
    PObj::CPtr<IScale> hundred = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    hundred->SetScale(100);
    settings->SetScale(hundred);
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 400, 300));
    system->UpdateControllers(false);
    for (int i = 0; i < 8; i++)
        system->ScrollSystem()->VMouseScroll(-120);
    system->UpdateControllers(false);
    ASSERT_EQ(240, system->ScrollSystem()->ScreenPosition().y);
    EditorTesting::CCanvas canvas(400, 300);
    system->ViewportSystem()->DrawPage(canvas.Context());
    EXPECT_TRUE(canvas.HasInk(PObj::CRect(0, 0, 400, 100)));
    EXPECT_TRUE(canvas.HasInk(PObj::CRect(0, 200, 400, 300)));
}

// The printer works for a printing render system only: outside a print run it reports an internal
// error and leaves the editor's zoom as it was.
TEST_F(Printing, APrinterOutsideAPrintRunIsAnInternalError)
{
    Show({L"Short."}, 3000);
    system->UpdateControllers(false);
    const int scale = system->ScaleSystem()->GetScale();
    CPrinterPage paper(400, 300);
    TPrintLargePageBehaviour behaviour = PLPB_Print;
    CEditorPrinter printer(system.get());
    EXPECT_TRUE(RaisesInternalError([&] { printer.Print(paper.context, behaviour); }));
    EXPECT_EQ(scale, system->ScaleSystem()->GetScale());
}

TEST(RangeSaver, WithoutAViewNothingIsSavedOrRestored)
{
    CEditorRangeSaver none;
    EXPECT_FALSE(none.Start().IsSet);
    EXPECT_TRUE(RaisesInternalError([&] { none.Save(nullptr); }));
}

}  // namespace
