// The text flow item on real rendered paragraphs: children in step with paragraph inserts and
// deletes, ranges kept over the changes, keys at paragraph edges, hit testing and paragraph boxes.
#include "EditorTesting.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorClip.h"

using namespace EditorTesting;

// Tests change the rendered text directly or through keys and commands. After a direct change or
// an undo they call RenderItemsNeedToRender before looking at the children, because the items are
// brought in step there.
class TextFlow : public EditorFixture {
protected:
    // Every child mirrors the rendered paragraph of its index.
    void ExpectChildrenMirrorParagraphs() const
    {
        TextRendering::IRenderedText* rendered = Root()->Text();
        // A mismatch must stop the loop, or P(i) could be asked for a child that is not there. The
        // assertion leaves just this helper; the calling test goes on.
        ASSERT_EQ(rendered->GetParagraphsCount(), Root()->ChildrenCount());
        for (int i = 0; i < rendered->GetParagraphsCount(); i++)
            EXPECT_EQ(rendered->GetParagraph(i).Ptr(), P(i)->Paragraph()) << i;
    }
    // An offset in the whole text, so the range from one paragraph's start to the next one's takes
    // in the break between them.
    int TextStart(int paragraph) const { return Root()->Text()->GetParagraphStart(paragraph); }
};

TEST_F(TextFlow, ChildrenFollowInsertsAndDeletesAndTheCaretKeepsItsParagraph)
{
    Show({L"zero", L"one one", L"two two two"});
    ExpectChildrenMirrorParagraphs();
    // Caret at (2, 4); a paragraph inserted at 0 moves it to paragraph 3.
    Place(P(2), 4);
    // Kept to show that the same item lives on when its index changes, and is not replaced by a
    // new one with equal text.
    CEditorParagraph* caretParagraph = P(2);
    // The inserted text brings its own break, so "zero" is pushed down whole and does not run on
    // from the new words.
    Root()->Text()->InsertChars(0, L"new first\n", nullptr);
    system->RenderItemsNeedToRender();
    ExpectChildrenMirrorParagraphs();
    EXPECT_EQ(4, Root()->ChildrenCount());
    EXPECT_EQ(L"new first\n", ParagraphText(0));
    EXPECT_EQ(caretParagraph, Range().Cursor().GetItem());
    EXPECT_EQ(4, Range().Cursor().GetIndex());
    // A paragraph added after the last one.
    Root()->Text()->InsertChars(Root()->Text()->GetLength() - 1, L"\nlast added", nullptr);
    // The insert went in before the text's closing break: the new break now ends "two two two" and
    // the old one ends "last added".
    system->RenderItemsNeedToRender();
    ExpectChildrenMirrorParagraphs();
    EXPECT_EQ(5, Root()->ChildrenCount());
    EXPECT_EQ(caretParagraph, Range().Cursor().GetItem());
    // Deleting paragraph 1 ("zero") takes the caret's paragraph from index 3 to 2, at the same place.
    Root()->Text()->DeleteRange(TextStart(1), TextStart(2));
    // The range began after "new first" and its break, at 10, and ended at 15, so "zero" went
    // together with its break and left no empty paragraph.
    system->RenderItemsNeedToRender();
    ExpectChildrenMirrorParagraphs();
    EXPECT_EQ(4, Root()->ChildrenCount());
    EXPECT_EQ(P(2), Range().Cursor().GetItem());
    EXPECT_EQ(4, Range().Cursor().GetIndex());
    // Turns the cursor's item and index into a paragraph number and a position, which must agree
    // with the item checked above.
    const TextRendering::CTextPos position = Root()->GetCursorPosition(Range().Cursor());
    EXPECT_EQ(2, position.Paragraph);
    EXPECT_EQ(4, position.Position);
}

// The text is never changed here. Saving takes the ranges off their items, the corrections work on
// the saved numbers alone, and restoring looks up the item for the corrected number among the
// three paragraphs still shown.
TEST_F(TextFlow, RangesSaverCorrectionsOfAReplacedPart)
{
    Show({L"first paragraph", L"0123456789 abc", L"third"});
    struct Case {
        int before, after;
    };
    // Characters 3 to 7 (old end 7) replaced by two (new end 5).
    const Case cases[] = {{2, 2}, {3, 5}, {5, 5}, {7, 5}, {9, 7}, {CEditorCursor::End, CEditorCursor::End}, {0, 0}};
    for (const Case& c : cases) {
        Place(P(1), c.before);
        CEditorTextRangesSaver saver(Root());
        saver.SaveRanges();
        // While saved, the cursor points at no item, so paragraphs may be removed without leaving
        // it on a dead one.
        EXPECT_EQ(nullptr, Range().Cursor().GetItem());
        // The arguments are the paragraph, the start, the new end and the old end. A position up
        // to 3 - 1 stays, one from 3 to 7 goes to 5, and a later one moves by 5 - 7, so 9 becomes
        // 7. The End mark is not a number to shift and stays.
        saver.CorrectSavedRangesAfterParagraphRangeReplace(1, 3, 5, 7);
        saver.ResoreRanges();
        EXPECT_EQ(P(1), Range().Cursor().GetItem()) << c.before;
        EXPECT_EQ(c.after, Range().Cursor().GetIndex()) << c.before;
    }
    // Inserting before the caret's paragraph keeps the caret on it; deleting it moves the caret to
    // the start of the next one, deleting the last one to the end of the text.
    CEditorTextRangesSaver saver(Root());
    Place(P(1), 4);
    saver.SaveRanges();
    // The saved paragraph 1 becomes 2, and the position in it stays 4.
    saver.CorrectSavedRangesAfterParagraphInsert(0);
    saver.ResoreRanges();
    EXPECT_EQ(P(2), Range().Cursor().GetItem());
    EXPECT_EQ(4, Range().Cursor().GetIndex());
    saver.SaveRanges();
    // The caret's own paragraph goes. The next one would take over number 2, so the number stays
    // and the position drops to 0.
    saver.CorrectSavedRangesAfterParagraphDelete(2);
    saver.ResoreRanges();
    EXPECT_EQ(P(2), Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
    saver.SaveRanges();
    // Paragraph 2 becomes 3, but the shown text has just 0 to 2. A number with no paragraph comes
    // back as the end of the whole text.
    saver.CorrectSavedRangesAfterParagraphInsert(1);
    saver.ResoreRanges();
    EXPECT_EQ(Root(), Range().Cursor().GetItem());
    EXPECT_EQ(CEditorCursor::End, Range().Cursor().GetIndex());
    // An end on the text itself is neither saved nor touched; a position past the paragraph's
    // characters comes back as its end.
    Place(Root(), 0);
    saver.SaveRanges();
    saver.CorrectSavedRangesAfterParagraphDelete(0);
    saver.ResoreRanges();
    EXPECT_EQ(Root(), Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
    Place(P(2), 3);
    saver.SaveRanges();
    // Nothing is replaced by 100 characters at the start, so position 3 becomes 103, far past the
    // five characters of "third".
    saver.CorrectSavedRangesAfterParagraphRangeReplace(2, 0, 100, 0);
    saver.ResoreRanges();
    EXPECT_EQ(CEditorCursor::End, Range().Cursor().GetIndex());
    EXPECT_TRUE(RaisesInternalError([] { CEditorTextRangesSaver bad(nullptr); }));
}

// The table is read by row for the direction and by column for the key pressed. In direction 2, Up
// (38) acts as Left (37); in direction 1 each arrow acts as its opposite.
TEST(TextFlowKeys, ArrowsTurnWithTheText)
{
    // Left, Up, Right, Down pressed, per direction 0 to 3.
    const unsigned expected[4][4] = {
        {37, 38, 39, 40},
        {39, 40, 37, 38},
        {40, 37, 38, 39},
        {38, 39, 40, 37},
    };
    for (int direction = 0; direction < 4; direction++)
        for (unsigned key = 37; key <= 40; key++)
            EXPECT_EQ(expected[direction][key - 37], CEditorText::CorrectArrowKey(key, direction)) << direction << " " << key;
    // Other keys come back unchanged in a turned text too; 36 is the one just below the arrows.
    EXPECT_EQ(36u, CEditorText::CorrectArrowKey(36, 2));
    EXPECT_EQ(8u, CEditorText::CorrectArrowKey(8, 1));
    // Directions end at 3, and a larger one is an internal error, not a key left as it is.
    EXPECT_TRUE(RaisesInternalError([] { CEditorText::CorrectArrowKey(37, 4); }));
}

TEST_F(TextFlow, BackspaceAndDeleteAtParagraphEdges)
{
    // The key's result and the text are checked apart, because a key can be handled and still
    // change nothing, as Delete at the very end does.
    struct Case {
        const char* name;
        unsigned key;
        bool shift;
        int paragraph, position;  // position -1: the paragraph's last acceptable position
        bool handled;
        std::vector<std::wstring> after;
    };
    const Case cases[] = {
        {"backspace at the text's start", 8, false, 0, 0, false, {L"aaa\n", L"bbb\n", L"\n", L"ddd\n"}},
        {"backspace at a start joins", 8, false, 3, 0, true, {L"aaa\n", L"bbb\n", L"ddd\n"}},
        {"backspace inside deletes a character", 8, false, 1, 2, true, {L"aaa\n", L"bb\n", L"\n", L"ddd\n"}},
        {"delete at the end joins the next", 46, false, 1, -1, true, {L"aaa\n", L"bbb\n", L"ddd\n"}},
        {"delete at the last paragraph's end", 46, false, 3, -1, true, {L"aaa\n", L"bbb\n", L"\n", L"ddd\n"}},
        {"shift+backspace in an empty paragraph joins the next", 8, true, 2, 0, true, {L"aaa\n", L"bbb\n", L"ddd\n"}},
        {"shift+backspace inside is a backspace", 8, true, 0, 2, true, {L"aa\n", L"bbb\n", L"\n", L"ddd\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have joined paragraphs or deleted characters, so each row gets a
        // newly built text.
        system->Delete();
        Show({L"aaa", L"bbb", L"", L"ddd"});
        // The last position can be asked for only now, when the paragraph has been shown.
        const int position = c.position < 0 ? P(c.paragraph)->GetLastAcceptableCursorPosition() : c.position;
        Place(P(c.paragraph), position);
        EXPECT_EQ(c.handled, system->OnKeyDown(c.key, c.shift, false));
        std::vector<std::wstring> texts;
        // Reading every child checks the number of paragraphs along with their texts.
        for (int i = 0; i < Root()->ChildrenCount(); i++)
            texts.push_back(ParagraphText(i));
        EXPECT_EQ(c.after, texts);
    }
}

// The join deletes a break and moves the caret. Both must be undone together, or one Undo would
// leave the user half way.
TEST_F(TextFlow, AJoinIsOneUndoStepOfTextAndCaret)
{
    Show({L"first line", L"second line"});
    Place(P(1), 0);
    system->SelectionSystem()->updateRange();
    EXPECT_TRUE(system->OnKeyDown(8, false, false));
    ASSERT_EQ(1, Root()->ChildrenCount());
    // The first paragraph's break is gone and the second's now ends the joined one.
    EXPECT_EQ(L"first linesecond line\n", ParagraphText(0));
    EXPECT_EQ(P(0), Range().Cursor().GetItem());
    // Position 10 is the length of "first line", the place where the two texts meet.
    EXPECT_EQ(10, Range().Cursor().GetIndex());
    EXPECT_EQ(1, system->SelectionUndoEvents());
    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    // One Undo empties the stack, which shows that the join recorded a single step.
    EXPECT_FALSE(stack->CanUndo());
    // Undo changes the text underneath; the children are counted after the items have followed it.
    system->RenderItemsNeedToRender();
    ASSERT_EQ(2, Root()->ChildrenCount());
    EXPECT_EQ(L"first line\n", ParagraphText(0));
    EXPECT_EQ(L"second line\n", ParagraphText(1));
    // The caret follows the text back: it stands where the join left it, before the restored break.
    EXPECT_EQ(P(0), Range().Cursor().GetItem());
    EXPECT_EQ(10, Range().Cursor().GetIndex());
}

// Backspace at the start of paragraph 1 and Delete at the end of paragraph 0 aim at the same break
// from its two sides, and neither may remove it.
TEST_F(TextFlow, ReadOnlyTextNeverJoins)
{
    Show({L"aaa", L"bbb"});
    text->SetReadOnly(true);
    system->RenderItemsNeedToRender();
    Place(P(1), 0);
    // The key handler takes a pointer to a range it may change, so it gets a copy and the
    // fixture's own range stays as placed.
    CEditorRange copy = Range();
    EXPECT_FALSE(Root()->OnKeyDown(8, false, false, &copy));
    Place(P(0), P(0)->GetLastAcceptableCursorPosition());
    copy = Range();
    EXPECT_FALSE(Root()->OnKeyDown(46, false, false, &copy));
    EXPECT_EQ(2, Root()->ChildrenCount());
}

TEST_F(TextFlow, HitTestingBetweenParagraphs)
{
    Show({L"one", L"two", L"three"});
    for (int i = 0; i < 3; i++) {
        // The middle of each box is clear of its edges, so no neighbour can claim the point.
        const PObj::CRect r = P(i)->GetRenderedRect();
        EXPECT_EQ(P(i), Root()->FindItemByPoint(PObj::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2))) << i;
    }
    // Below every paragraph: the last one that starts before the point; before them all: the first.
    const PObj::CRect last = P(2)->GetRenderedRect();
    EXPECT_EQ(P(2), Root()->FindItemByPoint(PObj::CPoint(last.right + 1000, last.bottom + 5000)));
    const PObj::CRect first = P(0)->GetRenderedRect();
    EXPECT_EQ(P(0), Root()->FindItemByPoint(PObj::CPoint(first.left - 1000, first.top - 1000)));
    // The cursor on the text itself: index 0 is the start, the end is the last paragraph's end.
    CEditorCursor cursor;
    cursor.SetLocation(Root(), CEditorCursor::End);
    const TextRendering::CTextPos end = Root()->GetCursorPosition(cursor);
    EXPECT_EQ(2, end.Paragraph);
    EXPECT_EQ(P(2)->GetLength(), end.Position);
    // On the text itself an index other than 0 and End has no paragraph to count in, and is
    // refused.
    cursor.SetLocation(Root(), 5);
    EXPECT_TRUE(RaisesInternalError([&] { Root()->GetCursorPosition(cursor); }));
}

TEST_F(TextFlow, BoxesOfParagraphGroups)
{
    Show({L"p0", L"p1", L"p2", L"p3", L"p4"}, 6000);
    // Neighbours with equal borders share a box, so 1 and 2 form one. Paragraph 3 has none and
    // parts it from 4, which has the same borders but gets its own.
    const uint32_t flags[] = {0, 5, 5, 0, 5};
    for (int i = 0; i < 5; i++)
        text->GetParagraph(i)->GetParagraphParams()->SetBorders(flags[i]);
    // The borders were set after the text was shown, so the render system is made again over the
    // same text.
    system->Delete();
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    // Each drawing gets a new canvas, so ink from one cannot pass for ink of another.
    auto draw = [&](unsigned layers) {
        auto canvas = std::make_unique<CCanvas>(600, 400);
        Root()->Draw(canvas->Context(), layers, Root()->GetRenderedRect());
        return canvas;
    };
    // Looks for ink in a strip two pixels high about the paragraph's top border. The strip stops
    // short of both ends, so a box's side lines alone do not count.
    auto topLine = [&](const CCanvas& canvas, int paragraph) {
        const PObj::CRect r = system->ScaleSystem()->RenderToVisible(P(paragraph)->Paragraph()->GetBorderRect());
        return canvas.HasInk(PObj::CRect(r.left + 40, r.top - 1, r.right - 10, r.top + 1));
    };
    // The first drawing has this flag on, and the last one repeats it with the flag off to show
    // that the boxes depend on it.
    settings->SetFlags(0x1000, true);
    auto boxes = draw(EDL_Text);
    // One box over paragraphs 1 and 2 (its top on paragraph 1), one over paragraph 4.
    EXPECT_FALSE(topLine(*boxes, 0));
    EXPECT_TRUE(topLine(*boxes, 1));
    EXPECT_FALSE(topLine(*boxes, 2));
    EXPECT_FALSE(topLine(*boxes, 3));
    EXPECT_TRUE(topLine(*boxes, 4));
    // Outside layer 8, or without the page structure kept, no boxes.
    auto background = draw(EDL_Background);
    EXPECT_FALSE(topLine(*background, 1));
    settings->SetFlags(0x1000, false);
    auto flowing = draw(EDL_Text);
    EXPECT_FALSE(topLine(*flowing, 1));
    EXPECT_FALSE(topLine(*flowing, 4));
}

// A text's item index is its own index less the hidden texts before it: 4 has 1 and 3 hidden
// before it and becomes 2. A hidden text gives -1.
TEST(TextBlockTexts, HiddenTextsHaveNoItemAndTheOthersCountWithoutThem)
{
    PObj::CArray<int> hidden;
    hidden.Add(1);
    hidden.Add(3);
    const int expected[] = {0, -1, 1, -1, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(expected[i], CEditorTextOrBarcodeBlock::CorrespondingChildIndex(hidden, i)) << i;
    // With nothing hidden the two indexes are the same.
    EXPECT_EQ(4, CEditorTextOrBarcodeBlock::CorrespondingChildIndex(PObj::CArray<int>(), 4));
}

TEST_F(TextFlow, ClipSwitcherWidensByItsMarginsAndLeavesTheRegionAlone)
{
    Show({L"x"});
    const CScaleSystemX* scale = system->ScaleSystem();
    // Given in render units but built from visible pixels, 100 wide and 20 high, so the clip sizes
    // below come out as round pixel numbers.
    const PObj::CRect rect(scale->VisibleToRender(10), scale->VisibleToRender(10), scale->VisibleToRender(110), scale->VisibleToRender(30));
    CCanvas canvas(200, 100);
    {
        // Each switcher lives in a block of its own, so it is gone before the next one is put on
        // the same canvas.
        CRegionClipSwitcher clip(canvas.Context(), rect, system.get(), 4, 4);
        ASSERT_EQ(1, clip.ClipRects().Size());
        // The margin is added on both sides: 100 + 4 + 4 across and 20 + 4 + 4 down.
        EXPECT_EQ(108, clip.ClipRects()[0].Width());
        EXPECT_EQ(28, clip.ClipRects()[0].Height());
    }
    {
        CRegionClipSwitcher clip(canvas.Context(), rect, system.get(), 0, 0);
        EXPECT_EQ(PObj::CRect(10, 10, 110, 30), clip.ClipRects()[0]);
    }
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRect(rect);
    {
        CRegionClipSwitcher clip(canvas.Context(), region, system.get(), 4, 4);
        ASSERT_EQ(1, clip.ClipRects().Size());
        EXPECT_EQ(108, clip.ClipRects()[0].Width());
    }
    // The switcher was handed the caller's region itself, so the margins must go into its own
    // rectangles and not into that region.
    EXPECT_EQ(rect, region->GetBoundingRect());
    EXPECT_TRUE(RaisesInternalError([&] { CRegionClipSwitcher bad(canvas.Context(), rect, nullptr, 0, 0); }));
}

TEST_F(TextFlow, TheAnchorGoesToItsLinesStartOrEnd)
{
    Show({L"one two three four five six seven eight nine ten eleven twelve"}, 1500);
    ASSERT_GT(P(0)->GetLinesCount(), 1);
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(1);
    const int first = line->GetFirst(), count = line->GetCount();
    for (bool toBegin : {true, false}) {
        // The anchor starts one character into the line, so a command that did nothing would fail
        // in both directions.
        Range().SetLocation(P(0), first + 1, true, 3);
        CMoveAnchorToLineBeginOrEndCommand command(&Range(), toBegin);
        EXPECT_TRUE(command.Execute(Root()));
        EXPECT_EQ(toBegin ? first : first + count, Range().Anchor().GetIndex()) << toBegin;
    }
}

// Home and End from every line's first position and from inside it keep to that line.
TEST_F(TextFlow, HomeAndEndKeepToTheCaretsLine)
{
    Show({L"one two three four five six seven eight nine ten eleven twelve thirteen"}, 1500);
    // More than two lines give a first, a last and at least one between them, which can behave
    // differently.
    ASSERT_GT(P(0)->GetLinesCount(), 2);
    for (int l = 0; l < P(0)->GetLinesCount(); l++) {
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(l);
        // Offset 0 is the hard case: on a wrapped text the first position of a line is also where
        // the line before ends, and the caret must count as being on the later line.
        for (int offset : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "line " << l << " offset " << offset);
            Place(P(0), line->GetFirst() + offset);
            EXPECT_TRUE(Key(35));
            // The end of a wrapped line is asked of the paragraph, since the line's first position
            // plus its count would already belong to the next line.
            EXPECT_EQ(P(0)->GetLastAcceptableCursorPositionInLine(l), Range().Cursor().GetIndex());
            // End has moved the caret, so it is put back before Home is tried from the same place.
            Place(P(0), line->GetFirst() + offset);
            EXPECT_TRUE(Key(36));
            EXPECT_EQ(line->GetFirst(), Range().Cursor().GetIndex());
        }
    }
}
