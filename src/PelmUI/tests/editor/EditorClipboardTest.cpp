// Copy, paste, delete and drops in the editor view on a page with two text blocks and a 2 x 2
// table: the selection's parts, the text and RTF the clipboard exporter makes of them on the
// pasteboard, pasted and dropped text in the engine's paragraphs, each edit one undo step.
#include <gtest/gtest.h>

#include <string>

#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSURL.h"
#include "EditorGolden.h"
#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "ViewTesting.h"

namespace {

using EditorTesting::Wide;

// The tests address texts by number: 0 and 1 are the two blocks, 2 to 5 the cells "one", "two",
// "three" and "four". The order of the Add calls in SetUp sets these numbers, so adding a block or
// reordering them shifts every Select and Paragraph call.
class EditorClipboard : public EditorTesting::ViewTest {
protected:
    void SetUp() override
    {
        // The page gets its blocks before the view is created, and the last call renders what is
        // still waiting. The tests read paragraph items and their rendered rectangles straight
        // after SetUp, so both must exist by then.
        OpenPage();
        firstText = AddTextBlock(PObj::CRect(10, 10, 900, 90), {L"Alpha beta gamma.", L"Delta epsilon."});
        secondText = AddTextBlock(PObj::CRect(10, 100, 900, 180), {L"Zeta eta theta."});
        AddTable(PObj::CRect(10, 200, 900, 400), 2, 2, {L"one", L"two", L"three", L"four"});
        CreateView();
        Bind();
        ShowPage(600, 500);
        System()->RenderItemsNeedToRender();
    }
    // The text items in tree order: the two blocks' texts, then the four cells'.
    std::vector<CEditorText*> Texts() const
    {
        std::vector<CEditorText*> found;
        EditorTesting::Collect(System()->Tree(), found);
        return found;
    }
    // Looks the item up in the current tree at each call, so a test can ask again after an edit.
    // at() throws on a wrong text number instead of reading past the list.
    CEditorParagraph* Paragraph(int text, int paragraph) const { return Texts().at(static_cast<size_t>(text))->ParagraphItem(paragraph); }
    void Select(int anchorText, int anchorParagraph, int anchorAt, int text, int paragraph, int at) const
    {
        // Both ends are set directly, without the mouse. The anchor may lie behind the cursor,
        // which makes a backwards selection. Invalidate marks the region and caret rectangle kept
        // in the range as out of date, since they belong to the old ends.
        Range().Anchor().SetLocation(Paragraph(anchorText, anchorParagraph), anchorAt);
        Range().Cursor().SetLocation(Paragraph(text, paragraph), at);
        Range().Invalidate();
    }
    static std::wstring EngineText(IText* text)
    {
        // Reads the engine's text and not the view's items, so a match shows that the edit reached
        // the document. Paragraphs are joined with "|": "Alpha beta gamma.|Delta epsilon." stands
        // for two paragraphs.
        std::wstring all;
        for (int p = 0; p < text->GetParagraphsCount(); p++)
            all += (p ? L"|" : L"") + Wide(text->GetParagraph(p)->GetText());
        return all;
    }
    static std::string PasteboardString(NSString* type)
    {
        // A type that is not on the pasteboard gives an empty string, the same as a type with no
        // bytes, so callers cannot tell the two apart.
        NSRef<NSData> data = NSPasteboard::generalPasteboard()->dataForType(type);
        return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
    }
    static void SetPasteboardText(const std::string& utf8)
    {
        NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
        // Clearing also removes the RTF of an earlier copy. For an empty string no string type is
        // written at all, and the "nothing to paste" case depends on that.
        pasteboard->clearContents();
        if (!utf8.empty())
            pasteboard->setData(NSData::dataWithBytes(utf8.data(), utf8.size()), NSPasteboardTypeString);
    }

    // The engine's texts of the two blocks, set in SetUp and not released here. The cells' texts
    // have no field and are reached through Texts().
    IText* firstText = nullptr;
    IText* secondText = nullptr;
};

TEST_F(EditorClipboard, CopyMakesOnePartPerBlockTextAndTheExportersTextAndRtfReachThePasteboard)
{
    // Two block texts and four cells. This is an assertion that stops the test because the numbers
    // used below mean nothing if the count is off.
    ASSERT_EQ(Texts().size(), 6u);
    // Each selection end is a text number, a paragraph number and a character index. parts is how
    // many parts the copy command must collect, copied the plain text the exporter must make of
    // them.
    struct Case {
        const char* name;
        int anchorText, anchorParagraph, anchorAt, text, paragraph, at;
        size_t parts;
        std::wstring copied;
    };
    // In "Alpha beta gamma." index 6 is the "b" and 10 the space after "beta", so 6 to 10 copies
    // "beta". A paragraph break and the step from block to block both become \r\n. An end at index
    // 0 of the next text adds neither a part nor a trailing break, and a caret gives no parts.
    const Case cases[] = {
        {"inside one text", 0, 0, 6, 0, 0, 10, 1, L"beta"},
        {"backwards over a paragraph break", 0, 1, 5, 0, 0, 11, 1, L"gamma.\r\nDelta"},
        {"from one block's text into the next", 0, 1, 6, 1, 0, 4, 2, L"epsilon.\r\nZeta"},
        {"ending at the start of the next text", 0, 1, 6, 1, 0, 0, 1, L"epsilon."},
        {"a caret", 0, 0, 3, 0, 0, 3, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.anchorText, c.anchorParagraph, c.anchorAt, c.text, c.paragraph, c.at);
        // The command is run by itself because its parts can be counted; the editor's own copy
        // further down is what fills the pasteboard.
        CCopyCommand copy(&Range(), System()->TextStorage());
        EXPECT_TRUE(System()->ExecuteCommand(copy));
        EXPECT_EQ(static_cast<size_t>(copy.GetParts().Size()), c.parts);
        // A marker to recognise an untouched pasteboard: copying a caret must leave "before" in
        // place instead of clearing it.
        SetPasteboardText("before");
        editor->CopySelectionToClipboard();
        const std::string text = PasteboardString(NSPasteboardTypeString);
        EXPECT_EQ(Wide(PObj::CUnicodeString(text.c_str())), c.parts ? c.copied : L"before");
        if (c.parts) {
            // rfind with start position 0 can match only at the beginning, so the result 0 means
            // that the data starts with the RTF header.
            EXPECT_EQ(PasteboardString(NSPasteboardTypeRTF).rfind("{\\rtf1", 0), 0u);
        }
    }
    // One cell copies its text; two cells copy the table part with a row of both.
    Select(2, 0, 0, 2, 0, CEditorCursor::End);
    CCopyCommand one(&Range(), System()->TextStorage());
    System()->ExecuteCommand(one);
    ASSERT_EQ(one.GetParts().Size(), 1);
    // A selection inside one cell is an ordinary text part, so its cell rectangle stays empty,
    // even though the whole of "one" is selected.
    EXPECT_TRUE(one.GetParts()[0].Cells.IsRectEmpty());
    // Both ends lie inside words, after the "o" of "one" and the "t" of "two". Once a selection
    // crosses a cell border whole cells are taken, so the text is "one\ttwo" and not a piece of
    // each. The rectangle (0, 0, 2, 1) is columns 0 and 1 of row 0, right and bottom exclusive.
    Select(2, 0, 1, 3, 0, 1);
    CCopyCommand two(&Range(), System()->TextStorage());
    System()->ExecuteCommand(two);
    ASSERT_EQ(two.GetParts().Size(), 1);
    EXPECT_EQ(two.GetParts()[0].Cells, PObj::CRect(0, 0, 2, 1));
    editor->CopySelectionToClipboard();
    EXPECT_EQ(PasteboardString(NSPasteboardTypeString), "one\ttwo");
    const std::string rtf = PasteboardString(NSPasteboardTypeRTF);
    // In RTF \trowd opens the definition of a table row and \cell closes a cell, so these three
    // searches show a real row with both texts in it.
    EXPECT_NE(rtf.find("\\trowd"), std::string::npos);
    EXPECT_NE(rtf.find("one\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("two\\cell"), std::string::npos);
}

TEST_F(EditorClipboard, DeletingASelectionOverTwoBlocksIsOneUndoStep)
{
    // The range runs from the "b" of "beta" to just after "Zeta ". The first text loses its tail
    // and its whole second paragraph, the second its first word; the two blocks' texts are not
    // joined.
    Select(0, 0, 6, 1, 0, 5);
    editor->DeleteSelection();
    EXPECT_EQ(EngineText(firstText), L"Alpha ");
    EXPECT_EQ(EngineText(secondText), L"eta theta.");
    // The caret stands where the deletion began.
    EXPECT_TRUE(Range().IsEmpty());
    EXPECT_EQ(Range().Cursor().GetItem(), Paragraph(0, 0));
    EXPECT_EQ(Range().Cursor().GetIndex(), 6);
    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_EQ(EngineText(firstText), L"Alpha beta gamma.|Delta epsilon.");
    EXPECT_EQ(EngineText(secondText), L"Zeta eta theta.");
    // The stack is empty after a single Undo, so both blocks were changed in one step and building
    // the page left no step behind.
    EXPECT_FALSE(stack->CanUndo());
}

TEST_F(EditorClipboard, PastedTextIsCleanedSplitIntoParagraphsAndReplacesTheSelection)
{
    // result is the whole first text after the paste, in the "|" notation of EngineText.
    struct Case {
        const char* name;
        std::string pasteboard;
        std::wstring result;
    };
    // The pasted text takes the place of "beta ", between "Alpha " and "gamma.". \r\n counts as
    // one break, so three breaks give four paragraphs and the last one runs on into "gamma.". The
    // length 7 is passed because a plain literal would end at its zero byte. A lead byte without
    // its continuation becomes one U+FFFD, and the "(" after it is kept.
    const Case cases[] = {
        {"line breaks of three kinds", "one\r\ntwo\rthree\nfour", L"Alpha one|two|three|fourgamma.|Delta epsilon."},
        {"controls dropped, tab kept", std::string("x\0y\x01z\tw", 7), L"Alpha xyz\twgamma.|Delta epsilon."},
        {"invalid UTF-8 replaced", "a\xC3(b\xF0\x9F\x98\x80", L"Alpha a\xFFFD(b\U0001F600gamma.|Delta epsilon."},
        {"nothing to paste", "", L"Alpha beta gamma.|Delta epsilon."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(0, 0, 6, 0, 0, 11);  // "beta "
        SetPasteboardText(c.pasteboard);
        EXPECT_EQ(editor->CanPasteFromClipboard(), !c.pasteboard.empty());
        editor->PasteFromClipboard();
        EXPECT_EQ(EngineText(firstText), c.result);
        if (c.pasteboard.empty()) {
            // An empty pasteboard must not delete the selection, and must not record a step that
            // changes nothing. There is then nothing to undo, so the rest of the pass is skipped.
            EXPECT_FALSE(stack->CanUndo());
            continue;
        }
        // The caret after the pasted text; one undo step restores the selection's text.
        EXPECT_TRUE(Range().IsEmpty());
        ASSERT_TRUE(stack->CanUndo());
        stack->Undo();
        EXPECT_EQ(EngineText(firstText), L"Alpha beta gamma.|Delta epsilon.");
        // Undoing also hands the next case the original text and an empty stack; without it the
        // expected results would build on each other.
        EXPECT_FALSE(stack->CanUndo());
    }
    // Read-only mode pastes nothing.
    SetPasteboardText("text");
    // The pasteboard holds text and the caret is in a text, so the refusal can come only from the
    // read-only mode.
    Select(0, 0, 6, 0, 0, 6);
    config->SetReadOnlyMode(true);
    EXPECT_FALSE(editor->CanPasteFromClipboard());
    editor->PasteFromClipboard();
    EXPECT_EQ(EngineText(firstText), L"Alpha beta gamma.|Delta epsilon.");
}

TEST_F(EditorClipboard, DropsAreTakenOnlyAsTextWithADropCaretAndOwnDragsMoveTheText)
{
    CDragDropSystem* drops = System()->DragDropSystem();
    CViewportSystem* viewport = System()->ViewportSystem();
    CEditorParagraph* target = Paragraph(1, 0);
    // A point on the second block's text, in visible view units.
    const PObj::CRect line = System()->ScaleSystem()->RenderToVisible(target->GetRenderedRect());
    // Two units in from the line's left edge and halfway down, which is nearest to index 0 of the
    // paragraph. The drop caret is therefore expected at index 0 and dropped text in front of
    // "Zeta".
    const PObj::CPoint over(line.left + 2, (line.top + line.bottom) / 2);

    // The caret elsewhere: a drop caret on a selection end is refused.
    Select(0, 0, 2, 0, 0, 2);
    // A drag without any data is refused as well, and leaves no drop caret set.
    EXPECT_FALSE(drops->OnDragOver(nullptr, 0, over));
    EXPECT_FALSE(drops->Feedback().IsSet());
    CDropData files;  // no text: refused without a drop caret
    EXPECT_FALSE(drops->OnDragOver(&files, 0, over));
    EXPECT_TRUE(drops->Feedback().GetRect().IsRectEmpty());

    CDropData text;
    text.HasText = true;
    text.Text = L"New ";
    // On the caret itself a drop is refused.
    Select(1, 0, 0, 1, 0, 0);
    EXPECT_FALSE(drops->OnDragOver(&text, 0, over));
    Select(0, 0, 2, 0, 0, 2);
    // Taking the invalidated area also empties it. What is collected before the drag is thrown
    // away here, so the check after it sees only what the drop caret added.
    viewport->TakeInvalidated();
    ASSERT_TRUE(drops->OnDragOver(&text, 0, over));
    EXPECT_EQ(drops->Feedback().GetItem(), target);
    EXPECT_EQ(drops->Feedback().GetIndex(), 0);
    EXPECT_EQ(drops->Feedback().GetRect().Width(), 2);
    EXPECT_GT(drops->Feedback().GetRect().Height(), 4);
    EXPECT_FALSE(viewport->TakeInvalidated().IsRectEmpty());
    // The same place again redraws nothing.
    EXPECT_TRUE(drops->OnDragOver(&text, 0, over));
    EXPECT_TRUE(viewport->TakeInvalidated().IsRectEmpty());
    // The drop caret is painted as a bar in the window-text colour.
    EditorTesting::CCanvas canvas(600, 500);
    view->PaintOn(canvas.Context());
    // The drop caret's rectangle is in view units while the canvas is read in window coordinates,
    // so it is converted before a pixel is sampled.
    const PObj::CRect bar = viewport->ViewToWindow(drops->Feedback().GetRect());
    EXPECT_EQ(canvas.At(bar.left, (bar.top + bar.bottom) / 2), GetSysColor(8) & 0xFFFFFF);
    EXPECT_EQ(EditorTesting::CompareWithGoldenPicture(canvas, 600, 500, "drop-caret"), "");

    // The text does not come from a drag of this view, so it is copied in. The drop also takes the
    // drop caret away.
    EXPECT_EQ(drops->OnDrop(&text, 0, over), CDragDropSystem::DE_Copy);
    EXPECT_EQ(EngineText(secondText), L"New Zeta eta theta.");
    EXPECT_FALSE(drops->Feedback().IsSet());
    stack->Undo();
    EXPECT_EQ(EngineText(secondText), L"Zeta eta theta.");

    // A drag of "Alpha " out of the first text, dropped on the second: moved in one undo step; with
    // Control held, copied.
    for (unsigned keys : {0u, unsigned(CDragDropSystem::KS_Control)}) {
        SCOPED_TRACE(keys);
        Select(0, 0, 0, 0, 0, 6);
        System()->UpdateControllers(true);
        // Stays -1 if the callback is never run, so the effect checked below must come from a real
        // drop.
        int effect = -1;
        std::wstring dragged;
        // The callback plays the part of the platform's drag loop. It drops on the same view while
        // the drag is still running, which is how OnDrop can tell its own drag from a foreign one,
        // and returns the effect to DoDragDrop.
        EXPECT_TRUE(drops->DoDragDrop([&](const PObj::CUnicodeString& selection, const std::string& rtf) {
            EXPECT_TRUE(drops->IsInsideDragDrop());
            EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
            dragged = Wide(selection);
            CDropData carried;
            carried.HasText = true;
            carried.Text = selection;
            effect = drops->OnDrop(&carried, keys, over);
            return effect;
        }));
        EXPECT_FALSE(drops->IsInsideDragDrop());
        EXPECT_EQ(dragged, L"Alpha ");
        EXPECT_EQ(effect, keys ? CDragDropSystem::DE_Copy : CDragDropSystem::DE_Move);
        EXPECT_EQ(EngineText(firstText), keys ? L"Alpha beta gamma.|Delta epsilon." : L"beta gamma.|Delta epsilon.");
        EXPECT_EQ(EngineText(secondText), L"Alpha Zeta eta theta.");
        // One Undo brings back both texts, so taking "Alpha " out of the first and putting it into
        // the second form a single step.
        stack->Undo();
        EXPECT_EQ(EngineText(firstText), L"Alpha beta gamma.|Delta epsilon.");
        EXPECT_EQ(EngineText(secondText), L"Zeta eta theta.");
    }
}

TEST_F(EditorClipboard, TheWindowTakesTextDragsAndAPressMovedInTheSelectionDragsIt)
{
    CView* shown = view->EditorFrame().GetNSView();
    ASSERT_NE(shown, nullptr);
    // AppKit offers a view only drags of types it has registered, so without this entry none of
    // the drops below would reach the window.
    NSRef<NSArray> registered = shown->registeredDraggedTypes();
    EXPECT_TRUE(registered->containsObject(NSPasteboardTypeString));
    CViewportSystem* viewport = System()->ViewportSystem();
    // Goes from render units to visible units to window coordinates, the units the mouse handlers
    // take. The point lies dx from the paragraph's left edge, at half its height.
    auto windowPointOf = [&](CEditorParagraph* paragraph, int dx) {
        const PObj::CRect rect = viewport->ViewToWindow(System()->ScaleSystem()->RenderToVisible(paragraph->GetRenderedRect()));
        return PObj::CPoint(rect.left + dx, (rect.top + rect.bottom) / 2);
    };
    // A dragging info gives its location in the window's base coordinates, not the view's.
    // Converting to a null view does that step.
    auto infoAt = [&](NSPasteboard* pasteboard, const PObj::CPoint& point, NSDragOperation mask) {
        const NSPoint base = shown->convertPointToView(NSMakePoint(point.x, point.y), nullptr);
        return NSMake<NSDraggingInfo>(pasteboard, shown->window(), base, mask);
    };
    const PObj::CPoint target = windowPointOf(Paragraph(1, 0), 2);

    // Files only: refused, no drop caret. Text from another program: copied in.
    NSRef<NSPasteboard> files = NSMake<NSPasteboard>();
    files->writeObjects(NSArray::arrayWithObjects({NSURL::fileURLWithPath(NSStr("/tmp/a.txt")).get()}));
    EXPECT_EQ(view->EditorFrame().DraggingUpdated(infoAt(files.get(), target, NSDragOperationCopy).get()), NSDragOperationNone);
    EXPECT_FALSE(System()->DragDropSystem()->Feedback().IsSet());
    NSRef<NSPasteboard> words = NSMake<NSPasteboard>();
    words->setString(NSStr("Dragged "), NSPasteboardTypeString);
    Select(0, 0, 2, 0, 0, 2);
    // The source allows both copy and move, yet the answer must be copy, because the text does not
    // belong to this view's selection.
    NSRef<NSDraggingInfo> outside = infoAt(words.get(), target, NSDragOperationCopy | NSDragOperationMove);
    EXPECT_EQ(view->EditorFrame().DraggingUpdated(outside.get()), NSDragOperationCopy);
    EXPECT_TRUE(view->EditorFrame().PerformDragOperation(outside.get()));
    EXPECT_EQ(EngineText(secondText), L"Dragged Zeta eta theta.");
    stack->Undo();

    // A press inside "Alpha " moved past the drag distance drags it; the drop on the second text
    // moves it there.
    Select(0, 0, 0, 0, 0, 6);
    System()->UpdateControllers(true);
    std::string carried;
    // Stands in for the platform's drag session and runs the drop at once, inside the mouse move
    // that starts the drag. When that OnMouseMove returns, the text has already moved.
    NSSetDragRunnerForTesting([&](NSView* source, NSPasteboard* pasteboard, NSDragOperation mask) -> NSDragOperation {
        EXPECT_EQ(source, shown);
        NSRef<NSData> text = pasteboard->dataForType(NSPasteboardTypeString);
        carried = text ? std::string(static_cast<const char*>(text->bytes()), text->length()) : "";
        EXPECT_TRUE(pasteboard->dataForType(NSPasteboardTypeRTF));
        NSRef<NSDraggingInfo> own = infoAt(pasteboard, target, mask);
        EXPECT_EQ(view->EditorFrame().DraggingUpdated(own.get()), NSDragOperationMove);
        return view->EditorFrame().PerformDragOperation(own.get()) ? NSDragOperationMove : NSDragOperationNone;
    });
    // Three units into the first paragraph, so inside the selected "Alpha ". A press there must
    // keep the selection, since it may become a drag.
    const PObj::CPoint press = windowPointOf(Paragraph(0, 0), 3);
    view->OnLButtonDown(1, press);
    view->OnMouseMove(1, PObj::CPoint(press.x + 2, press.y));  // within the drag distance: nothing yet
    EXPECT_TRUE(carried.empty());
    view->OnMouseMove(1, PObj::CPoint(press.x + 20, press.y));
    view->OnLButtonUp(0, PObj::CPoint(press.x + 20, press.y));
    // The runner holds references to locals of this test, so it must be taken out before they go.
    NSSetDragRunnerForTesting(nullptr);
    EXPECT_EQ(carried, "Alpha ");
    EXPECT_EQ(EngineText(firstText), L"beta gamma.|Delta epsilon.");
    EXPECT_EQ(EngineText(secondText), L"Alpha Zeta eta theta.");
    stack->Undo();
    EXPECT_EQ(EngineText(firstText), L"Alpha beta gamma.|Delta epsilon.");

    // A press in the selection let go without moving places the caret there.
    Select(0, 0, 0, 0, 0, 6);
    System()->UpdateControllers(true);
    // The press alone cannot decide between a drag and a click. Only the release without a move
    // collapses the selection to a caret, and the text stays as it was.
    view->OnLButtonDown(1, press);
    view->OnLButtonUp(0, press);
    EXPECT_TRUE(Range().IsEmpty());
    EXPECT_EQ(EngineText(firstText), L"Alpha beta gamma.|Delta epsilon.");
}

// Uses static functions alone, so it needs no page, view or fixture.
TEST(EditorOutsideText, OnlyPlainTextCharactersComeIn)
{
    struct Case {
        std::string utf8;
        std::wstring text;
    };
    // Controls are dropped except tab and line breaks, which pass unchanged. Only the escape byte
    // itself goes, so "[31m" stays as ordinary characters. In a malformed sequence each byte gives
    // its own U+FFFD: two for C0 AF, three for ED A0 80, two for the cut E2 82.
    const Case cases[] = {
        {"plain", L"plain"},
        {std::string("a\0b", 3), L"ab"},
        {"tab\there\r\nand\rthere\n", L"tab\there\r\nand\rthere\n"},
        {"\x1B[31mred\x7F", L"[31mred"},
        {"\xC2\x85next line", L"next line"},                // a C1 control
        {"\xC0\xAF overlong", L"\xFFFD\xFFFD overlong"},    // an overlong slash
        {"\xED\xA0\x80 surrogate", L"\xFFFD\xFFFD\xFFFD surrogate"},
        {"cut \xE2\x82", L"cut \xFFFD\xFFFD"},
        {"\xE2\x82\xAC euro", L"\x20AC euro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wide(CDragDropSystem::TextFromOutside(c.utf8)), c.text) << c.utf8;
    // \r\n must count as one break: "a", "b", "c" and "d" make four paragraphs, where counting \r
    // and \n separately would give five.
    PObj::CPtr<IAbstractText> text = CDragDropSystem::MakeAbstractText(L"a\r\nb\rc\nd");
    ASSERT_EQ(text->GetParagraphsCount(), 4);
    EXPECT_EQ(Wide(text->GetParagraph(3)->GetText()), L"d");
}

}  // namespace
