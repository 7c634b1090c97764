// The editor's item tree over real rendered paragraphs: the item base and its containers, the
// direction tools, positions and caret of paragraphs, editing with keys and the mouse, undo.
#include "EditorTesting.h"

using EditorTesting::RaisesInternalError;
using TextRendering::CDirectionTools;

namespace EditorItemsTesting {

constexpr int End = CEditorCursor::End;

class EditorItems : public EditorTesting::EditorFixture {};

}  // namespace EditorItemsTesting

using namespace EditorItemsTesting;

TEST(DirectionTools, AnswerByTheDirectionTable)
{
    const PObj::CRect r(10, 20, 110, 220);
    struct CCase {
        int Direction;
        int Left, Top, Right, Bottom;
        PObj::CPoint TopLeft, BottomRight;
        PObj::CPoint Forward5;  // (100, 100) moved forward by 5
        PObj::CRect Built;      // BuildRect((100, 100), 10, 5, 30, 20)
    };
    const CCase cases[] = {
        {0, 10, 20, 110, 220, {10, 20}, {110, 220}, {105, 100}, {90, 95, 120, 115}},
        {1, 110, 220, 10, 20, {110, 220}, {10, 20}, {95, 100}, {80, 85, 110, 105}},
        {2, 20, 110, 220, 10, {110, 20}, {10, 220}, {100, 105}, {85, 90, 105, 120}},
        {3, 220, 10, 20, 110, {10, 220}, {110, 20}, {100, 95}, {95, 80, 115, 110}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Direction);
        const CDirectionTools tools(c.Direction);
        EXPECT_EQ(c.Left, tools.Left(r));
        EXPECT_EQ(c.Top, tools.Top(r));
        PObj::CRect copy = r;
        EXPECT_EQ(c.Right, tools.Right(copy));
        EXPECT_EQ(c.Bottom, tools.Bottom(r));
        EXPECT_EQ(c.TopLeft, tools.TopLeft(r));
        EXPECT_EQ(c.BottomRight, tools.BottomRight(r));
        PObj::CPoint p(100, 100);
        tools.MoveForward(p, 5);
        EXPECT_EQ(c.Forward5, p);
        EXPECT_EQ(c.Built, tools.BuildRect(PObj::CPoint(100, 100), 10, 5, 30, 20));
        EXPECT_EQ(0, tools.ParallelDifference(7, 7));
        EXPECT_TRUE(tools.IsOnRight(c.Forward5, PObj::CPoint(100, 100)));
        EXPECT_TRUE(tools.IsOnLeft(PObj::CPoint(100, 100), c.Forward5));
    }
    // Writing through an edge reference changes the rectangle's own edge.
    PObj::CRect turned = r;
    CDirectionTools(2).Left(turned) = 0;
    EXPECT_EQ(0, turned.top);

    const int orientations[][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}};
    for (const auto& o : orientations)
        EXPECT_EQ(o[1], CDirectionTools::TextOrientationToDirection(o[0]));
    EXPECT_TRUE(RaisesInternalError([] { CDirectionTools::TextOrientationToDirection(4); }));
    EXPECT_TRUE(RaisesInternalError([] { CDirectionTools tools(5); }));
}

TEST_F(EditorItems, TreeHelpersAndTheDefaultContainer)
{
    Show({L"First paragraph.", L"Second one.", L"Third and last."});
    CEditorText* root = Root();
    ASSERT_EQ(3, root->ChildrenCount());
    CEditorParagraph* p0 = P(0);
    CEditorParagraph* p2 = P(2);

    // Order, branches, common parents.
    EXPECT_EQ(-1, CEditorItem::Compare(root, p2));
    EXPECT_EQ(1, CEditorItem::Compare(p2, root));
    EXPECT_EQ(-1, CEditorItem::Compare(p0, p2));
    EXPECT_EQ(1, CEditorItem::Compare(p2, p0));
    EXPECT_EQ(0, CEditorItem::Compare(p0, p0));
    EXPECT_EQ(root, CEditorItem::GetDeepestCommonParent(p0, p2));
    EXPECT_EQ(p2, root->GetItemBranch(p2));
    EXPECT_EQ(nullptr, root->GetItemBranch(root));
    EXPECT_EQ(nullptr, p0->GetItemBranch(p2));
    EXPECT_EQ(2, root->Index(p2));
    EXPECT_TRUE(RaisesInternalError([&] { root->Child(3); }));
    EXPECT_TRUE(RaisesInternalError([&] { root->Child(-1); }));
    EXPECT_TRUE(RaisesInternalError([&] { CEditorItem::GetDeepestCommonParent(nullptr, p0); }));

    // A point below every child hits the last; a point in the first paragraph hits it.
    EXPECT_EQ(p2, root->FindItemByPoint(PObj::CPoint(10, root->GetRenderedRect().bottom + 5000)));
    EXPECT_EQ(p0, root->FindItemByPoint(PObj::CPoint(10, p0->GetRenderedRect().top + 10)));
    // An item without children: no hit, no caret, nothing handled.
    EXPECT_EQ(nullptr, p0->FindItemByPoint(PObj::CPoint(0, 0)));
    CEditorRange range(system->ScaleSystem());
    range.SetCaretRect(PObj::CRect(1, 2, 3, 4));
    EXPECT_FALSE(p0->CEditorFakeItem::GetCaret(&range));
    EXPECT_EQ(PObj::CRect(0, 0, 0, 0), range.GetCaretRect());
    EXPECT_EQ(PObj::CPoint(0, 0), range.GetCaretBindingPoint());

    // The cursor at the container's own start or end makes the moves towards that edge unhandled.
    Place(root, 0);
    EXPECT_FALSE(Key(37));
    EXPECT_FALSE(Key(38));
    Place(root, End);
    EXPECT_FALSE(Key(39));
    EXPECT_FALSE(Key(40));
    // Home with Control and Shift puts the cursor at the container's start without the children.
    Place(p2, 3);
    EXPECT_TRUE(Key(36, true, true));
    EXPECT_EQ(root, Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
    // A range at the container's start is corrected into its first child.
    Place(root, 0);
    CEditorRange copy = Range();
    EXPECT_TRUE(root->GetRange(&copy));
    EXPECT_EQ(p0, Range().Cursor().GetItem());
}

TEST_F(EditorItems, DiscardMovesRangeEndsOutOfARemovedItem)
{
    Show({L"Alpha beta.", L"Gamma delta."});
    CEditorText* root = Root();
    CEditorParagraph* p0 = P(0);
    CEditorParagraph* p1 = P(1);
    Place(p1, 4);
    EXPECT_TRUE(p1->Discard(&Range()));
    EXPECT_EQ(p0, Range().Cursor().GetItem());
    EXPECT_EQ(End, Range().Cursor().GetIndex());
    EXPECT_EQ(3u, Range().GetCaretBindingMask());
    Place(p0, 2);
    EXPECT_TRUE(p0->Discard(&Range()));
    EXPECT_EQ(p1, Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
    EXPECT_FALSE(p0->Discard(&Range()));

    // The error range on an item that goes is moved out first, so nothing points at it afterwards.
    system->SelectionSystem()->ErrorRange().SetLocation(p1, 2, true, 3);
    Place(p1, 1);
    root->RemoveChild(p1);
    EXPECT_EQ(p0, system->SelectionSystem()->ErrorRange().Cursor().GetItem());
    EXPECT_EQ(p0, Range().Cursor().GetItem());
    EXPECT_EQ(1, root->ChildrenCount());
    // The only child's range goes to the parent at 0.
    Place(p0, 1);
    EXPECT_TRUE(p0->Discard(&Range()));
    EXPECT_EQ(root, Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
}

TEST_F(EditorItems, PositionsOfWrappedSeparatedAndClusteredLines)
{
    // "aaaa " fits the narrow width, "aaaa bbbb" does not: the paragraph wraps after 5.
    Show({L"ab", L"aaaa bbbb", L"abcdefg\u2028hij", L"ae\u0301\u0302b"}, 1000);
    CEditorParagraph* two = P(0);
    CEditorParagraph* wrapped = P(1);
    CEditorParagraph* separated = P(2);
    CEditorParagraph* cluster = P(3);
    ASSERT_EQ(2, wrapped->GetLinesCount());
    ASSERT_EQ(5, wrapped->GetLine(1)->GetFirst());
    ASSERT_EQ(2, separated->GetLinesCount());
    ASSERT_EQ(8, separated->GetLine(1)->GetFirst());

    struct CCase {
        const char* What;
        int Actual, Expected;
    };
    const CCase cases[] = {
        {"two letters: last acceptable", two->GetLastAcceptableCursorPosition(), 2},
        {"two letters: next after 1", two->getNextCursorPosition(1), 2},
        {"two letters: next after 2", two->getNextCursorPosition(2), -1},
        {"two letters: previous of 0", two->getPrevCursorPosition(0), -1},
        {"wrap: 5 belongs to line 1", wrapped->FindLineIndexBySymbol(5, false), 1},
        {"wrap: 5 at a line end belongs to line 0", wrapped->FindLineIndexBySymbol(5, true), 0},
        {"wrap: last acceptable in line 0", wrapped->GetLastAcceptableCursorPositionInLine(0), 5},
        {"wrap: the end belongs to the last line", wrapped->FindLineIndexBySymbol(wrapped->GetLength(), false), 1},
        {"separator: last acceptable in line 0", separated->GetLastAcceptableCursorPositionInLine(0), 7},
        {"cluster: next after its start", cluster->getNextCursorPosition(1), 4},
        {"cluster: previous before its end", cluster->getPrevCursorPosition(4), 1},
        {"words: next by words", wrapped->getNextCursorPositionByWords(1), 5},
        {"words: previous by words", wrapped->getPrevCursorPositionByWords(7), 5},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(c.Expected, c.Actual) << c.What;

    // Two lines at equal distance from a point: the earlier line wins.
    const PObj::CRect line0 = wrapped->GetLine(0)->GetRect(), line1 = wrapped->GetLine(1)->GetRect();
    const int c0 = line0.top + line0.Height() / 2, c1 = line1.top + line1.Height() / 2;
    const int middle = (c0 + c1) / 2;
    int distance = -1;
    EXPECT_EQ((c0 + c1) % 2 == 0 ? 0 : 1, wrapped->FindLineIndexByPoint(PObj::CPoint(10, middle + (c0 + c1) % 2), &distance));
    EXPECT_EQ((c1 - c0 + 1) / 2, distance);
    EXPECT_EQ(0, wrapped->FindLineIndexByPoint(PObj::CPoint(10, middle - 1)));
    EXPECT_EQ(1, wrapped->FindLineIndexByPoint(PObj::CPoint(10, middle + 1)));

    // A position no line holds that is not the end is an internal error.
    EXPECT_TRUE(RaisesInternalError([&] { two->FindLineIndexBySymbol(50, false); }));
}

TEST_F(EditorItems, CaretAndRangeRegions)
{
    Show({L"aaaa bbbb", L"abcdefg\u2028hij", L"ae\u0301\u0302b"}, 1000);
    CEditorParagraph* wrapped = P(0);
    CEditorParagraph* separated = P(1);
    CEditorParagraph* cluster = P(2);
    const int bar = system->ScaleSystem()->VisibleToRender(2);

    // A bar in insert mode at the wrap: the affinity bit shows it at the end of line 0.
    Place(wrapped, 5, 7);
    CEditorRange copy = Range();
    ASSERT_TRUE(wrapped->GetCaret(&copy));
    const PObj::CRect line0 = wrapped->GetLine(0)->GetRect();
    EXPECT_EQ(bar, copy.GetCaretRect().Width());
    EXPECT_EQ(line0.top, copy.GetCaretRect().top);
    EXPECT_EQ(line0.bottom, copy.GetCaretRect().bottom);
    Place(wrapped, 5, 3);
    copy = Range();
    wrapped->GetCaret(&copy);
    EXPECT_EQ(wrapped->GetLine(1)->GetRect().top, copy.GetCaretRect().top);

    // Overwrite mode: a block over the cluster; a bar before the line separator.
    SetInsertMode(false);
    Place(cluster, 1);
    copy = Range();
    cluster->GetCaret(&copy);
    EXPECT_EQ(CEditorParagraph::RunRect(cluster->GetLine(0), 1, 3), copy.GetCaretRect());
    EXPECT_GT(copy.GetCaretRect().Width(), bar);
    Place(separated, 7);
    copy = Range();
    separated->GetCaret(&copy);
    EXPECT_EQ(bar, copy.GetCaretRect().Width());

    // An empty range at the end is collapsed to the last acceptable position.
    Place(wrapped, End);
    copy = Range();
    EXPECT_TRUE(wrapped->GetRange(&copy));
    EXPECT_EQ(wrapped->GetLastAcceptableCursorPosition(), Range().Cursor().GetIndex());

    // A selection over the wrap covers both lines' parts.
    Range().SetLocation(wrapped, 2, true, 3);
    Range().SetLocation(wrapped, 7, false, 3);
    system->SelectionSystem()->updateRange();
    PObj::CArray<PObj::CRect> rects;
    Range().GetRangeRegion()->GetRects(rects);
    const PObj::CRect bounds = Range().GetRangeRegion()->GetBoundingRect();
    EXPECT_EQ(line0.top, bounds.top);
    EXPECT_EQ(wrapped->GetLine(1)->GetRect().bottom, bounds.bottom);
    EXPECT_GE(rects.Size(), 2);
}

TEST_F(EditorItems, InsertAndOverwriteKeepTheRulesOfSeparatorsAndClusters)
{
    struct CCase {
        const char* What;
        std::wstring Text;
        bool Insert;
        int Position;
        unsigned Key;  // 0: type the character
        bool Shift, Control;
        wchar_t Typed;
        std::wstring After;
        int Caret;
    };
    const CCase cases[] = {
        {"type in insert mode", L"abc", true, 1, 0, false, false, L'x', L"axbc\n", 2},
        {"type in overwrite mode", L"abc", false, 1, 0, false, false, L'x', L"axc\n", 2},
        {"overwrite before a line separator", L"ab\u2028cd", false, 2, 0, false, false, L'x', L"abx\u2028cd\n", 3},
        {"overwrite a cluster", L"ae\u0301\u0302b", false, 1, 0, false, false, L'x', L"axb\n", 2},
        {"overwrite at the end", L"ab", false, 2, 0, false, false, L'x', L"abx\n", 3},
        {"Shift+Enter in overwrite mode", L"abc", false, 1, 13, true, false, 0, L"a\u2028bc\n", 2},
        {"Tab", L"abc", true, 1, 9, false, false, 0, L"a\tbc\n", 2},
        {"Control+minus", L"abc", true, 1, 189, false, true, 0, L"a\u00ACbc\n", 2},
        {"Delete before a cluster", L"ae\u0301\u0302b", true, 1, 46, false, false, 0, L"ab\n", 1},
        {"Backspace after a cluster", L"ae\u0301\u0302b", true, 4, 8, false, false, 0, L"ab\n", 1},
        {"Control+Backspace inside the first word", L"hello world", true, 3, 8, false, true, 0, L"lo world\n", 0},
        {"Control+Delete from a word's start", L"hello world", true, 0, 46, false, true, 0, L"world\n", 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        system->Delete();
        Show({c.Text});
        SetInsertMode(c.Insert);
        Place(P(0), c.Position);
        EXPECT_TRUE(c.Key ? Key(c.Key, c.Shift, c.Control) : Char(c.Typed));
        EXPECT_EQ(c.After, ParagraphText(0));
        EXPECT_EQ(P(0), Range().Cursor().GetItem());
        EXPECT_EQ(c.Caret, Range().Cursor().GetIndex());
        EXPECT_TRUE(Range().IsEmpty());
    }
}

TEST_F(EditorItems, KeysMoveBetweenParagraphsAndLines)
{
    Show({L"aaaa bbbb", L"xy"}, 1000);
    CEditorParagraph* wrapped = P(0);
    CEditorParagraph* next = P(1);
    struct CCase {
        const char* What;
        CEditorParagraph* From;
        int Position;
        uint32_t Mask;
        unsigned Key;
        bool Shift, Control;
        bool Handled;
        CEditorParagraph* To;
        int Caret;
        uint32_t CaretMask;
    };
    const int wrappedLast = 9;
    const CCase cases[] = {
        {"Right at the last acceptable position goes on to the next paragraph", wrapped, wrappedLast, 3, 39, false, false, true, next, 0, 3},
        {"Left from the next paragraph lands before the paragraph mark", next, 0, 3, 37, false, false, true, wrapped, wrappedLast, 3},
        {"Right within a paragraph", wrapped, 1, 3, 39, false, false, true, wrapped, 2, 3},
        {"End on the wrapped line keeps the caret on that line", wrapped, 1, 3, 35, false, false, true, wrapped, 5, 7},
        {"Home on the second line", wrapped, 7, 3, 36, false, false, true, wrapped, 5, 3},
        {"Up on the first line of the first paragraph", wrapped, 2, 3, 38, false, false, false, wrapped, 0, 2},
        {"Down from the first line", wrapped, 1, 3, 40, false, false, true, wrapped, 6, 2},
        {"Down from the last line goes to the next paragraph", wrapped, 5, 3, 40, false, false, true, next, 0, 2},
        {"Control+Up at the start", wrapped, 0, 3, 38, false, true, false, wrapped, 0, 3},
        {"Control+End goes to the text's end", wrapped, 1, 3, 35, false, true, true, next, 2, 7},
        {"Control+Home goes to the text's start", next, 1, 3, 36, false, true, true, wrapped, 0, 3},
        {"Right at the very end", next, 2, 3, 39, false, false, false, next, 2, 3},
        // In an editor built on a text object the final line feed stays, and the key counts as handled.
        {"Delete before the last paragraph mark", next, 2, 3, 46, false, false, true, next, 2, 3},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        Place(c.From, c.Position, c.Mask);
        system->SelectionSystem()->updateRange();
        EXPECT_EQ(c.Handled, Key(c.Key, c.Shift, c.Control));
        EXPECT_EQ(c.To, Range().Cursor().GetItem());
        EXPECT_EQ(c.Caret, c.To->GetCursorPosition(Range().Cursor()));
        EXPECT_EQ(c.CaretMask, Range().GetCaretBindingMask());
    }
    EXPECT_EQ(L"aaaa bbbb\n", ParagraphText(0));

    // Shift extends; Left without Shift on a selection only collapses it.
    Place(wrapped, 2);
    EXPECT_TRUE(Key(39, true));
    EXPECT_EQ(2, Range().Anchor().GetIndex());
    EXPECT_EQ(3, Range().Cursor().GetIndex());
    EXPECT_TRUE(Key(37));
    EXPECT_TRUE(Range().IsEmpty());
    EXPECT_EQ(2, Range().Cursor().GetIndex());

    // Delete at a paragraph's end joins the next one; Backspace at the start joins the previous.
    Place(wrapped, wrappedLast);
    EXPECT_TRUE(Key(46));
    EXPECT_EQ(L"aaaa bbbbxy\n", ParagraphText(0));
    EXPECT_EQ(1, Root()->ChildrenCount());
    EXPECT_EQ(wrappedLast, Range().Cursor().GetIndex());
    EXPECT_TRUE(Key(13));
    EXPECT_EQ(2, Root()->ChildrenCount());
    EXPECT_EQ(P(1), Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
    EXPECT_TRUE(Key(8));
    EXPECT_EQ(L"aaaa bbbbxy\n", ParagraphText(0));
    EXPECT_EQ(wrappedLast, Range().Cursor().GetIndex());
}

TEST_F(EditorItems, ATypedCharacterIsOneUndoStepOfTextAndCaret)
{
    Show({L"Plain words here."});
    Place(P(0), 6);
    system->SelectionSystem()->updateRange();
    EXPECT_TRUE(system->OnChar(L'X'));
    EXPECT_EQ(L"Plain Xwords here.\n", ParagraphText(0));
    EXPECT_EQ(7, Range().Cursor().GetIndex());
    EXPECT_EQ(1, system->SelectionUndoEvents());
    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"Plain words here.\n", ParagraphText(0));
    EXPECT_EQ(6, Range().Cursor().GetIndex());
    // Overwrite mode: insertion and deletion are one step too.
    SetInsertMode(false);
    EXPECT_TRUE(system->OnChar(L'Y'));
    EXPECT_EQ(L"Plain Yords here.\n", ParagraphText(0));
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"Plain words here.\n", ParagraphText(0));
    // A character typed over a selection replaces it, in the same one step.
    SetInsertMode(true);
    Range().SetLocation(P(0), 0, true, 3);
    Range().SetLocation(P(0), 6, false, 3);
    EXPECT_TRUE(system->OnChar(L'Z'));
    EXPECT_EQ(L"Zwords here.\n", ParagraphText(0));
    EXPECT_EQ(1, Range().Cursor().GetIndex());
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"Plain words here.\n", ParagraphText(0));
    // Control characters never reach the tree.
    EXPECT_FALSE(system->OnChar(L'\x07'));
    EXPECT_FALSE(system->OnChar(static_cast<wchar_t>(0x85)));
}

TEST_F(EditorItems, ClickSeriesOnTheVirtualClock)
{
    VirtualClock clock(1000.0);
    Show({L"Quiet rivers carry stones.", L"Another line."});
    CEditorParagraph* p = P(0);
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = p->GetLine(0);
    // A point inside "rivers".
    const PObj::CPoint point(CEditorParagraph::LinePosition(line, 7) + 5, line->GetRect().top + 20);
    struct CStep {
        double After;  // seconds after the previous press
        unsigned Flags;
        uint32_t Count;
        int Anchor, Cursor;
    };
    // In a view of a plain text a triple click changes nothing: the double click's word stays.
    const CStep steps[] = {
        {0.0, 1, 1, 7, 7}, {0.1, 1, 2, 6, 12}, {0.1, 1, 3, 6, 12}, {0.1, 1, 2, 6, 12}, {0.1, 1, 3, 6, 12},
        {1.0, 1, 1, 7, 7},   // too late: a new series
        {0.1, 1 | 4, 1, 7, 7},  // with Shift: never a double click (extends from the anchor)
    };
    int index = 0;
    for (const CStep& s : steps) {
        SCOPED_TRACE(index++);
        clock.advance(s.After);
        EXPECT_TRUE(p->OnLButton(point, s.Flags, true, false));
        EXPECT_TRUE(p->OnLButton(point, s.Flags, false, false));
        EXPECT_EQ(s.Count, CEditorParagraph::lastClickInfo.Count);
        EXPECT_EQ(s.Anchor, Range().Anchor().GetIndex());
        EXPECT_EQ(s.Cursor, Range().Cursor().GetIndex());
    }

    // A drag by characters moves only the cursor; the same point again changes nothing.
    clock.advance(2.0);
    p->OnLButton(point, 1, true, false);
    EXPECT_EQ(CRenderSystemX::SM_Symbol, system->GetSelectionMode());
    const PObj::CPoint further(CEditorParagraph::LinePosition(line, 12), point.y);
    EXPECT_TRUE(p->OnMouseMove(further, 1));
    EXPECT_EQ(7, Range().Anchor().GetIndex());
    EXPECT_EQ(12, Range().Cursor().GetIndex());
    EXPECT_TRUE(p->OnMouseMove(further, 1));
    EXPECT_EQ(12, Range().Cursor().GetIndex());
    // Beyond the line's end the cursor takes the paragraph's end.
    EXPECT_TRUE(p->OnMouseMove(PObj::CPoint(line->GetRect().right + 100, point.y), 1));
    EXPECT_EQ(End, Range().Cursor().GetIndex());
    // A press in the margin selects the line.
    clock.advance(2.0);
    EXPECT_TRUE(p->OnLButton(PObj::CPoint(0, point.y), 1, true, true));
    EXPECT_EQ(CRenderSystemX::SM_Line, system->GetSelectionMode());
    EXPECT_EQ(0, Range().Anchor().GetIndex());
    EXPECT_EQ(line->GetCount(), Range().Cursor().GetIndex());
}

TEST_F(EditorItems, ItemFailureHandling)
{
    Show({L"Some text."});
    CEditorParagraph* p = P(0);
    // Delete with a selection reaches a paragraph only by mistake.
    Range().SetLocation(p, 1, true, 3);
    Range().SetLocation(p, 3, false, 3);
    CEditorRange copy = Range();
    EXPECT_TRUE(RaisesInternalError([&] { p->OnKeyDown(46, false, false, &copy); }));
    // The text flow deletes a selection as a whole.
    EXPECT_TRUE(Key(46));
    EXPECT_EQ(L"Se text.\n", ParagraphText(0));
    EXPECT_EQ(1, Range().Cursor().GetIndex());
    // A notification for a foreign paragraph, a picture index out of range, a link attached twice.
    EXPECT_TRUE(RaisesInternalError([&] { p->NotifyBeforeRenderedParagraphTextChanged(nullptr); }));
    EXPECT_TRUE(RaisesInternalError([&] { p->GetInlinePicture(100); }));
    EXPECT_TRUE(RaisesInternalError([&] { p->AttachRenderSystemLink(system.get()); }));
    // Spelling without spell settings.
    EXPECT_TRUE(RaisesInternalError([&] { p->CheckSpelling(); }));
    EXPECT_TRUE(RaisesInternalError([&] { CEditorCursor cursor; cursor.SetLocation(p, -2); }));
}

TEST_F(EditorItems, ActiveChainCursorsAndPageKeys)
{
    Show({L"First one.", L"Second one."});
    // The active chain follows the selection's cursor.
    Place(P(1), 2);
    system->SelectionSystem()->updateRange();
    EXPECT_TRUE(Root()->IsActive());
    EXPECT_TRUE(P(1)->IsActive());
    EXPECT_FALSE(P(0)->IsActive());
    Place(P(0), 1);
    system->SelectionSystem()->updateRange();
    EXPECT_TRUE(P(0)->IsActive());
    EXPECT_FALSE(P(1)->IsActive());
    EXPECT_TRUE(Root()->IsActive());

    // The text cursor, and the redaction cursor of left-to-right text in redaction mode.
    const PObj::CPoint inside(30, P(0)->GetRenderedRect().top + 30);
    EXPECT_EQ(PelmUIGDIStorage().IBeam(), Root()->GetCursor(inside));
    settings->ReverseRedactionMode();
    EXPECT_EQ(PelmUIGDIStorage().Cursor(CPelmUIGDIStorage::C_RedactionLeftToRight), Root()->GetCursor(inside));
    settings->ReverseRedactionMode();

    // Page Down leaves the paragraph at its end and the next one takes the binding point's column;
    // Page Up the other way. Both keep the binding point (mask 0).
    const PObj::CPoint binding = Range().GetCaretBindingPoint();
    EXPECT_TRUE(Key(34));
    EXPECT_EQ(P(1), Range().Cursor().GetItem());
    EXPECT_EQ(0u, Range().GetCaretBindingMask());
    EXPECT_EQ(binding, Range().GetCaretBindingPoint());
    Place(P(1), 3);
    system->SelectionSystem()->updateRange();
    EXPECT_TRUE(Key(33));
    EXPECT_EQ(P(0), Range().Cursor().GetItem());
    EXPECT_EQ(0u, Range().GetCaretBindingMask());
    // Page Up in the first paragraph goes to its start and leaves the key unhandled.
    EXPECT_FALSE(Key(33));
    EXPECT_EQ(0, Range().Cursor().GetIndex());
}
