// The text renderer on pango with the DejaVu faces: golden rendered trees of paragraphs in each
// alignment, caret stops of clusters, the same tree at every scale, and edits through the rendered
// text or the engine text with their notifications and undo.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "Prose.h"
#include "RenderedTreeDump.h"
#include "RendererTestLayout.h"
#include "TextRendering/Renderer.h"
#include "PObjTesting.h"

namespace TextRendererTesting {

using TextRendering::IRenderedParagraphLine;

// Turns each byte into one character without decoding, which fits ASCII text; a multi-byte UTF-8
// sequence would come out as several characters. The loop reads unsigned char so that a byte above
// 0x7F does not turn negative when widened.
std::wstring Wide(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text)
        out += static_cast<wchar_t>(c);
    return out;
}

// Records the rendered text's notifications as "before/after kind p a b c".
class CRecorder : public TextRendering::IRenderedTextNotification {
public:
    // The rendered text that sends the notification is not recorded, so one recorder should listen
    // to one text. Paragraph inserts and deletes log an index and a count.
    void NotifyBeforeRenderedParagraphInsert(TextRendering::IRenderedText*, int index, int count) override { add("before insert", index, count); }
    void NotifyAfterRenderedParagraphInsert(TextRendering::IRenderedText*, int index, int count) override { add("after insert", index, count); }
    void NotifyBeforeRenderedParagraphDelete(TextRendering::IRenderedText*, int index, int count) override { add("before delete", index, count); }
    void NotifyAfterRenderedParagraphDelete(TextRendering::IRenderedText*, int index, int count) override { add("after delete", index, count); }
    // A replace logs the paragraph, the start and the end before and after, both ends exclusive.
    // One character typed at 3 gives "3 3 4"; deleting 2 to 7 gives "2 7 2".
    void NotifyBeforeRenderedParagraphRangeReplace(TextRendering::IRenderedText*, int p, int start, int oldEnd, int newEnd) override { add("before replace", p, start, oldEnd, newEnd); }
    void NotifyAfterRenderedParagraphRangeReplace(TextRendering::IRenderedText*, int p, int start, int oldEnd, int newEnd) override { add("after replace", p, start, oldEnd, newEnd); }
    void NotifyBeforeRenderedParagraphRangeChange(TextRendering::IRenderedText*, int p, int start, int end) override { add("before change", p, start, end); }
    void NotifyAfterRenderedParagraphRangeChange(TextRendering::IRenderedText*, int p, int start, int end) override { add("after change", p, start, end); }
    // Grows until a test clears it; the tests clear it after each edit so that the next comparison
    // sees that edit alone.
    std::vector<std::string> log;

private:
    // A negative c or d means "not given" and is left out, while 0 is written. So inserts and
    // deletes log two numbers, changes three and replaces four.
    void add(const char* what, int a, int b, int c = -1, int d = -1)
    {
        std::ostringstream out;
        out << what << ' ' << a << ' ' << b;
        if (c >= 0)
            out << ' ' << c;
        if (d >= 0)
            out << ' ' << d;
        log.push_back(out.str());
    }
};

// A locked page with an undo stack and a text block; the renderer lays out 4000 twips wide.
class TextRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        // Locked by hand here, so TearDown has to unlock it.
        batch->GetPages()->LockPage(page);
        block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 500, 300));
        renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        // The width of 4000 is what the tests measure lines against: right-aligned and justified
        // lines end there, and no line may pass it.
        renderer->GetSettings()->SetRenderingPageSize(PObj::CSize(4000, 0));
    }
    void TearDown() override
    {
        // The rendered tree goes first, while the page is still locked; the undo stack is detached
        // next and the page unlocked last. Detaching also runs for tests that attached no stack.
        renderer->DropTree();
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    // Adds a new text to the fixture's block, sets one alignment on all its paragraphs and renders
    // it whole. It may be called several times in a test; text and stack then belong to the latest
    // call.
    PObj::CPtr<TextRendering::IRenderedText> Render(const std::vector<std::wstring>& paragraphs, int alignment = 0)
    {
        text = EngineTesting::AddText(page, block, paragraphs);
        for (int i = 0; i < text->GetParagraphsCount(); i++)
            text->GetParagraph(i)->GetParagraphParams()->SetAlignment(alignment);
        // Edits from here on are recorded.
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        // On a repeated call the stack of the call before is still attached, so it is detached
        // before the new one is put in.
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        // The first two nulls stand where a start and an end position may be given; without them
        // the whole text is rendered.
        return renderer->RenderText(text, nullptr, nullptr, nullptr, nullptr);
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    IBlock* block = nullptr;
    // Set by Render, or directly by the tests that need to change the text before it is rendered.
    IText* text = nullptr;
    PObj::CPtr<TextRendering::IRenderer> renderer;
};

TEST_F(TextRenderer, ParagraphsInEachAlignmentMatchTheirGoldenTrees)
{
    struct CCase {
        int Alignment;
        const char* Golden;
        size_t Passage;
    };
    // Each alignment has its own passage and golden tree. The numbers are the values handed to
    // SetAlignment, and the checks below branch on them.
    const CCase cases[] = {{0, "paragraph-left", 0}, {1, "paragraph-centred", 1}, {2, "paragraph-right", 2},
                           {3, "paragraph-justified", 3}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Golden);
        const std::vector<std::string> paragraphs = PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(c.Passage));
        PObj::CPtr<TextRendering::IRenderedText> rendered = Render({Wide(paragraphs.at(0))}, c.Alignment);
        // A match gives an empty string. Comparing with "" rather than testing a flag makes a
        // failure print whatever the comparison returned.
        EXPECT_EQ("", EngineTesting::CompareWithGolden(c.Golden, EngineTesting::DumpRenderedText(rendered)));

        PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(0);
        // At least three lines are needed, so that the rules for lines before the last are tried
        // on more than one of them.
        ASSERT_GT(paragraph->GetLinesCount(), 2);
        // Counts the characters of the lines seen so far. Each line has to start at this count,
        // which rules out gaps and overlaps between lines.
        int covered = 0;
        for (int l = 0; l < paragraph->GetLinesCount(); l++) {
            PObj::CPtr<IRenderedParagraphLine> line = paragraph->GetLine(l);
            const PObj::CRect rect = line->GetRect();
            EXPECT_EQ(covered, line->GetFirst());
            covered += line->GetCount();
            EXPECT_LE(rect.right, 4000);
            const bool last = l == paragraph->GetLinesCount() - 1;
            if (c.Alignment == 0) {
                EXPECT_EQ(0, rect.left);
            } else if (c.Alignment == 2) {
                EXPECT_EQ(4000, rect.right);
            } else if (c.Alignment == 1) {
                EXPECT_LE(std::abs(rect.left - (4000 - rect.right)), 1);
            }
            // Justified lines but the last end at the width to the twip: their groups reach it.
            if (c.Alignment == 3 && !last) {
                // White space at the end of a line does not count for justification, so the end is
                // moved back to just after the last visible character, and that position has to be
                // the full width.
                int end = line->GetCount();
                while (end > 0 && (line->GetLogicalAttributes(end - 1) & IRenderedParagraphLine::LA_White))
                    end--;
                EXPECT_EQ(4000, line->GetPosition(end)) << l;
            }
            if (c.Alignment == 3 && last) {
                // The last line is not stretched. The check relies on a passage whose last line
                // ends well short of the width.
                EXPECT_LT(line->GetPosition(line->GetCount()), 3900);
            }
        }
        // The last line holds the paragraph's end too.
        EXPECT_EQ(paragraph->GetLength(), covered);
    }
}

TEST_F(TextRenderer, ACombiningMarkMakesOneClusterAndTheTreeIsTheSameAtEveryScale)
{
    // The first text is three characters, "e", its combining acute and "x". The second mixes a
    // tab, a line separator, an object character without a picture and an unpaired surrogate,
    // which has to be laid out without failing.
    PObj::CPtr<TextRendering::IRenderedText> rendered = Render({L"e\u0301x", L"Tab\there\u2028next \uFFFC \xD800 end"});
    PObj::CPtr<IRenderedParagraphLine> line = rendered->GetParagraph(0)->GetLine(0);
    std::vector<int> stops;
    // Runs to 3, one past the last character, since the caret can stand there too. Position 1,
    // between "e" and its mark, is the one that is not a stop.
    for (int i = 0; i <= 3; i++)
        if (line->GetLogicalAttributes(i) & IRenderedParagraphLine::LA_CaretStop)
            stops.push_back(i);
    EXPECT_EQ((std::vector<int>{0, 2, 3}), stops);

    // Tab, line separator and object stand in groups of their own kinds.
    PObj::CPtr<TextRendering::IRenderedParagraph> second = rendered->GetParagraph(1);
    std::vector<int> kinds;
    for (int l = 0; l < second->GetLinesCount(); l++)
        for (int g = 0; g < second->GetLine(l)->GetGlyphGroupsCount(); g++)
            kinds.push_back(second->GetLine(l)->GetGlyphGroup(g).Kind);
    EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), int(TextRendering::CGlyphGroup::GK_Tab)));
    EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), int(TextRendering::CGlyphGroup::GK_InlinePicture)));
    // The second paragraph is short enough to fit the width, so its two lines come from the line
    // separator and not from wrapping.
    EXPECT_EQ(2, second->GetLinesCount());

    const std::string before = EngineTesting::DumpRenderedText(rendered);
    // The layout does not depend on the scale: at three times the size the dump has to be the same
    // text. InvalidateAll forces everything to be laid out again, so the second dump is not just
    // the old tree.
    renderer->GetSettings()->SetScale(PObj::rational(3, 1));
    renderer->InvalidateAll();
    EXPECT_FALSE(renderer->IsUpToDate());
    renderer->RenderWaiting();
    EXPECT_TRUE(renderer->IsUpToDate());
    EXPECT_EQ(before, EngineTesting::DumpRenderedText(rendered));

    // A narrower rendering page re-lays all at the next RenderWaiting, into the same objects.
    PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(1);
    // Unlike the scale above, the new size is not followed by InvalidateAll: setting it is enough
    // to put the renderer out of date.
    renderer->GetSettings()->SetRenderingPageSize(PObj::CSize(1500, 0));
    EXPECT_FALSE(renderer->IsUpToDate());
    const PObj::CRect changed = renderer->RenderWaiting();
    EXPECT_TRUE(renderer->IsUpToDate());
    // The reported area covers the old extent as well as the new one. The lines now end by 1500,
    // but the strip up to 4000 held text before and has to be repainted.
    EXPECT_EQ(4000, changed.right);
    // Whoever holds a rendered paragraph keeps a usable object across a new layout; its lines are
    // replaced inside it.
    EXPECT_EQ(paragraph.Ptr(), rendered->GetParagraph(1).Ptr());
    for (int l = 0; l < paragraph->GetLinesCount(); l++)
        EXPECT_LE(paragraph->GetLine(l)->GetRect().right, 1500);
    EXPECT_EQ(1500, rendered->GetRect().right);
}

// A line separator, a tab and an object with its picture on the page image: each its own group;
// the object takes its picture's size in the line.
TEST_F(TextRenderer, AnObjectStandsAsLargeAsItsPictureBesideATabAndALineSeparator)
{
    text = EngineTesting::AddText(page, block, {L"one\ttwo\u2028three \uFFFC four"});
    PObj::CPtr<IRecognizedCharParams> picture = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    picture->SetRect(PObj::CRect(100, 100, 400, 250));  // 300 x 150 pixels at 300 dpi
    // The object character is at index 14: "one", tab and "two" take 0 to 6, the separator 7,
    // "three" and a space 8 to 13. The picture is tied to that position before rendering.
    text->GetParagraph(0)->SetRecognizedParams(14, picture);
    // The resolution turns the picture's pixels into twips, 1440 to the inch: 300 pixels at 300
    // dpi are 1440 twips wide, 150 pixels are 720 high.
    renderer->GetSettings()->SetImageResolution(300);
    PObj::CPtr<TextRendering::IRenderedText> rendered = renderer->RenderText(text, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("", EngineTesting::CompareWithGolden("separator-tab-picture", EngineTesting::DumpRenderedText(rendered)));
    PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(0);
    ASSERT_EQ(2, paragraph->GetLinesCount());  // the separator ends the first line
    // The picture's rectangle comes back in pixels of the page image, not in twips. Index 13 is
    // the space before the object and has none.
    EXPECT_EQ(PObj::CRect(100, 100, 400, 250), paragraph->GetPictureRect(14));
    EXPECT_TRUE(paragraph->GetPictureRect(13).IsRectEmpty());
    PObj::CPtr<IRenderedParagraphLine> second = paragraph->GetLine(1);
    // Line methods count characters from the line's own start. The second line starts at 8, so the
    // object is character 6 in it.
    const int at = second->GetGlyphGroupOfChar(14 - second->GetFirst());
    ASSERT_GE(at, 0);
    const TextRendering::CGlyphGroup object = second->GetGlyphGroup(at);
    EXPECT_EQ(TextRendering::CGlyphGroup::GK_InlinePicture, object.Kind);
    EXPECT_EQ(1440, object.Width);
    // The line may be higher than the picture, as the letters beside it need their room too, but
    // not lower.
    EXPECT_GE(second->GetRect().Height(), 720);
    const TextRendering::CGlyphGroup tab = paragraph->GetLine(0)->GetGlyphGroup(paragraph->GetLine(0)->GetGlyphGroupOfChar(3));
    EXPECT_EQ(TextRendering::CGlyphGroup::GK_Tab, tab.Kind);
    // The caret before the object stands on the baseline, as high as the line.
    PObj::CPoint baseline;
    TextRendering::CRenderedGlyphGroupHeight height;
    // Starts at a value that is not expected, so the 0 checked below must have been written by the
    // call.
    int direction = -1;
    second->GetCaretInfo(14 - second->GetFirst(), baseline, height, direction);
    EXPECT_EQ(0, direction);
    EXPECT_EQ(second->GetPosition(14 - second->GetFirst()), baseline.x);
    EXPECT_EQ(second->GetRect().Height(), height.Height());
    EXPECT_EQ(second->GetRect().top + height.Ascent(), baseline.y);
}

TEST_F(TextRenderer, EditsThroughTheRenderedTextNotifyTheirRangesAndUndoRestoresTheTree)
{
    const std::vector<std::string> first = PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(4));
    const std::vector<std::string> second = PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(5));
    PObj::CPtr<TextRendering::IRenderedText> rendered = Render({Wide(first.at(0)), Wide(second.at(0))});
    CRecorder recorder;
    // Advised after the first rendering, so the log starts with the edits.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedTextNotification>>(rendered.Ptr())->Advise(&recorder, 0);
    const std::string original = EngineTesting::DumpRenderedText(rendered);
    // Kept to show, by comparing pointers later, that an edit in the first paragraph leaves the
    // object of the second in place.
    PObj::CPtr<TextRendering::IRenderedParagraph> untouched = rendered->GetParagraph(1);
    PObj::CPtr<IRenderedParagraphLine> untouchedLine = untouched->GetLine(0);
    // Positions for edits run through the whole rendered text, so the start of paragraph 1 has to
    // be added to an offset within it.
    const int secondStart = rendered->GetParagraphStart(1);

    // Typing a character into the second paragraph.
    rendered->InsertChars(secondStart + 3, L"x", nullptr);
    EXPECT_EQ((std::vector<std::string>{"before replace 1 3 3 4", "after replace 1 3 3 4"}), recorder.log);
    EXPECT_TRUE(renderer->IsUpToDate());
    recorder.log.clear();

    // Five characters deleted at 2 in the first paragraph: only its lines are laid out anew.
    rendered->DeleteRange(2, 7);
    EXPECT_EQ((std::vector<std::string>{"before replace 0 2 7 2", "after replace 0 2 7 2"}), recorder.log);
    recorder.log.clear();
    EXPECT_EQ(untouched.Ptr(), rendered->GetParagraph(1).Ptr());

    // Enter: a paragraph insert.
    rendered->InsertChars(5, L"\n", nullptr);
    ASSERT_FALSE(recorder.log.empty());
    EXPECT_NE(recorder.log.end(), std::find(recorder.log.begin(), recorder.log.end(), "after insert 1 1"));
    EXPECT_EQ(3, rendered->GetParagraphsCount());
    recorder.log.clear();

    // Parameters change a range only.
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 3);
    // The range 1 to 3 excludes its end. The masks name boldness alone, and since no characters
    // are added or removed the log has a change and not a replace.
    rendered->ApplyParams(1, 3, bold, 0, IFontFormatting::F_Bold);
    EXPECT_EQ((std::vector<std::string>{"before change 0 1 3", "after change 0 1 3"}), recorder.log);
    recorder.log.clear();

    // Each edit was one undo step: undoing them all through the engine makes the renderer wait, and
    // RenderWaiting lays out the original tree again.
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(stack->CanUndo());
        stack->Undo();
    }
    EXPECT_FALSE(stack->CanUndo());
    // Undo changes the engine text behind the rendered one. The renderer just takes note of it:
    // the log stays empty until RenderWaiting lays out the paragraphs and sends the notifications.
    EXPECT_FALSE(renderer->IsUpToDate());
    EXPECT_TRUE(recorder.log.empty());
    const PObj::CRect changed = renderer->RenderWaiting();
    EXPECT_LT(changed.top, changed.bottom);
    EXPECT_TRUE(renderer->IsUpToDate());
    EXPECT_FALSE(recorder.log.empty());
    EXPECT_EQ(original, EngineTesting::DumpRenderedText(rendered));
    // The recorder is a local object, so it has to be taken off the rendered text before the test
    // returns and destroys it.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedTextNotification>>(rendered.Ptr())->Unadvise(&recorder);
    (void)untouchedLine;
}

// An edit lays its paragraph out at once; the area it touched is still reported, once, by the next
// RenderWaiting, which is how a view learns what to repaint.
TEST_F(TextRenderer, TheAreaAnEditLaidOutIsReportedByTheNextRenderWaiting)
{
    PObj::CPtr<TextRendering::IRenderedText> rendered = Render({L"alpha beta", L"gamma delta", L"epsilon"});
    // Takes away the area left by the first rendering. Without this call it would be joined to the
    // edit's area, and the check that the first paragraph is untouched could fail.
    renderer->RenderWaiting();
    // Copied before the edit, to check that the reported area covers the place where the paragraph
    // stood.
    const PObj::CRect second = rendered->GetParagraph(1)->GetRect();
    rendered->InsertChars(rendered->GetParagraphStart(1) + 2, L"x", nullptr);
    EXPECT_TRUE(renderer->IsUpToDate());
    const PObj::CRect changed = renderer->RenderWaiting();
    EXPECT_TRUE(changed.left <= second.left && changed.top <= second.top && changed.right >= second.right &&
                changed.bottom >= second.bottom)
        << changed.left << "," << changed.top << " - " << changed.right << "," << changed.bottom;
    EXPECT_GT(changed.top, rendered->GetParagraph(0)->GetRect().top) << "the paragraph before it is untouched";
    // Reporting the area also clears it, so a second call with no edit in between has nothing to
    // report.
    EXPECT_TRUE(renderer->RenderWaiting().IsRectEmpty());
}

// One paragraph of a text rendered on its own: edits and the text's changes reach it, the other
// paragraphs never.
TEST_F(TextRenderer, APartOfATextFollowsItsParagraphsOnly)
{
    text = EngineTesting::AddText(page, block, {L"alpha beta", L"gamma delta", L"epsilon"});
    stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    // A position is a paragraph and an offset. "gamma delta" has 11 characters, so offset 12
    // includes the paragraph's break, which shows as "\n" in the rendered text.
    const TextRendering::CTextPos first{1, 0}, end{1, 12};
    PObj::CPtr<TextRendering::IRenderedText> rendered = renderer->RenderText(text, &first, &end, nullptr, nullptr);
    ASSERT_EQ(1, rendered->GetParagraphsCount());
    EXPECT_EQ(L"gamma delta\n", std::wstring(rendered->GetText().Ptr(), size_t(rendered->GetText().Length())));
    CRecorder recorder;
    PObj::CheckCast<INotifySource<TextRendering::IRenderedTextNotification>>(rendered.Ptr())->Advise(&recorder, 0);

    // Enter inside it: the new paragraph is shown; an edit of another paragraph is not.
    rendered->InsertChars(5, L"\n", nullptr);
    EXPECT_EQ(2, rendered->GetParagraphsCount());
    EXPECT_EQ(L"gamma", EngineTesting::TextOf(text->GetParagraph(1)));
    EXPECT_EQ(L" delta", EngineTesting::TextOf(text->GetParagraph(2)));
    recorder.log.clear();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    // These two edits go straight to the engine text, one before the rendered part and one after
    // it. Neither may be notified, at once or at the next RenderWaiting.
    text->GetParagraph(0)->InsertChar(0, L'x', params);
    text->GetParagraph(3)->DeleteRange(0, 2);
    EXPECT_TRUE(recorder.log.empty());
    renderer->RenderWaiting();
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(L"gamma\n delta\n", std::wstring(rendered->GetText().Ptr(), size_t(rendered->GetText().Length())));
    PObj::CheckCast<INotifySource<TextRendering::IRenderedTextNotification>>(rendered.Ptr())->Unadvise(&recorder);
    // The start lies in a later paragraph than the end, and such a range is refused.
    const TextRendering::CTextPos wrong{2, 0}, before{1, 0};
    EXPECT_INTERNAL_ERROR(renderer->RenderText(text, &wrong, &before, nullptr, nullptr));
}

TEST_F(TextRenderer, TextSupportDeletesRangesOfTwoParagraphsInOneStep)
{
    PObj::CPtr<TextRendering::IRenderedText> rendered = Render({L"alpha beta", L"gamma delta", L"epsilon"});
    const std::string original = EngineTesting::DumpRenderedText(rendered);
    PObj::CPtr<TextRendering::ITextSupport> support = PObj::CreateObject<TextRendering::ITextSupport>(L"TextRendering.TextSupport");
    PObj::CArray<TextRendering::CTextDeleteRange> ranges;
    // The first range joins two paragraphs: "alpha " and " delta" remain and make "alpha  delta"
    // with two spaces. Both ranges are given in positions of the text before the call: once the
    // first is gone "epsilon" is paragraph 1, yet the second range still names it as 2.
    ranges.Add({rendered, {0, 6}, {1, 5}});
    ranges.Add({rendered, {2, 0}, {2, 3}});
    support->DeleteTextRanges(ranges, {});
    EXPECT_EQ(L"alpha  delta\nilon\n", std::wstring(rendered->GetText().Ptr(), size_t(rendered->GetText().Length())));
    // A single Undo brings back both ranges, and no further step remains on the stack.
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
    renderer->RenderWaiting();
    EXPECT_EQ(original, EngineTesting::DumpRenderedText(rendered));
}

TEST_F(TextRenderer, HebrewWithAnEnglishWordRunsRightToLeftAndALongWordBreaksBetweenCharacters)
{
    // "shalom olam" in Hebrew around an English word, in a right-to-left paragraph.
    const std::wstring hebrew = L"\u05E9\u05DC\u05D5\u05DD word \u05E2\u05D5\u05DC\u05DD";
    // There is no space to break at and the word is wider than the line, so it has to be broken
    // between its characters.
    const std::wstring longWord(120, L'm');
    text = EngineTesting::AddText(page, block, {hebrew, longWord});
    // Set on the paragraph before rendering. No alignment is given, yet the line ends at the right
    // edge, where a right-to-left paragraph starts.
    text->GetParagraph(0)->GetParagraphParams()->SetRightToLeft(true);
    PObj::CPtr<TextRendering::IRenderedText> rendered = renderer->RenderText(text, nullptr, nullptr, nullptr, nullptr);

    PObj::CPtr<IRenderedParagraphLine> line = rendered->GetParagraph(0)->GetLine(0);
    // Right-to-left runs are marked on their groups; the line itself is not turned.
    EXPECT_EQ(0, line->GetDirection());
    EXPECT_EQ(4000, line->GetRect().right);
    std::vector<std::pair<int, bool>> groups;  // first character, right to left
    for (int g = 0; g < line->GetGlyphGroupsCount(); g++) {
        const TextRendering::CGlyphGroup group = line->GetGlyphGroup(g);
        groups.emplace_back(group.First, (group.Flags & TextRendering::CGlyphGroup::GF_RightToLeft) != 0);
        if (g > 0) {
            EXPECT_GE(group.X, line->GetGlyphGroup(g - 1).X);  // visual order, left to right
        }
    }
    // Left to right on screen: the second Hebrew word, the English word, the first Hebrew word.
    ASSERT_GE(groups.size(), 3u);
    EXPECT_TRUE(groups.front().second);
    // The leftmost group belongs to the second Hebrew word, but the check accepts any start from
    // 10 on, so it does not depend on which character the group counts as its first.
    EXPECT_GE(groups.front().first, 10);
    EXPECT_TRUE(groups.back().second);
    EXPECT_EQ(0, groups.back().first);
    const auto english = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first == 5; });
    // The iterator is read right after this, so a missing group has to stop the test here.
    ASSERT_NE(groups.end(), english);
    EXPECT_FALSE(english->second);

    PObj::CPtr<TextRendering::IRenderedParagraph> wide = rendered->GetParagraph(1);
    ASSERT_GT(wide->GetLinesCount(), 1);
    for (int l = 0; l < wide->GetLinesCount(); l++)
        EXPECT_LE(wide->GetLine(l)->GetRect().right, 4000);
}

// Exact layout: two text columns and a 3x3 table at their places on a 300 dpi page image, each text
// wrapped to its area.
TEST_F(TextRenderer, AnExactPageLaysEachBlockAtItsPlace)
{
    IBlock* root = page->GetLayout()->GetBlock();
    struct CColumn {
        PObj::CRect Rect;
        size_t Passage;
    };
    // Pixels of the page image. The columns stand side by side with a gap of 40 between them, and
    // each gets a passage long enough to wrap into more than three lines.
    const CColumn columns[] = {{PObj::CRect(100, 100, 480, 700), 6}, {PObj::CRect(520, 100, 900, 700), 7}};
    for (const CColumn& column : columns) {
        IBlock* columnBlock = EngineTesting::AddBlock(root, Engine::BT_Text, column.Rect);
        const std::vector<std::string> paragraphs = PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(column.Passage));
        EngineTesting::AddText(page, columnBlock, {Wide(paragraphs.at(0))});
    }
    IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(100, 800, 900, 1100));
    EngineTesting::SetTableGrid(table, 3, 3);
    ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
    // Each cell has a block of its own that takes a text like any other text block.
    for (int i = 0; i < cells->Count(); i++)
        EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {L"cell " + std::to_wstring(i)});

    renderer->GetSettings()->SetFlags(TextRendering::IRendererSettings::RF_Exact);
    // Resolution and image size together give the page its size: 1000 by 1400 pixels at 300 dpi
    // are 4.8 twips to the pixel, so the page is 4800 by 6720.
    renderer->GetSettings()->SetImageResolution(300);
    renderer->GetSettings()->SetImageSize(PObj::CSize(1000, 1400));
    PObj::CPtr<TextRendering::ILayout> layout = EngineTesting::CreateRendererTestLayout(page->GetLayout());
    // The first block of the fixture is the empty text block; the columns and the table follow.
    PObj::CPtr<TextRendering::IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    const std::string dump = EngineTesting::DumpRenderedItem(exact);
    EXPECT_EQ("", EngineTesting::CompareWithGolden("exact-columns-table", dump));

    EXPECT_EQ(PObj::CRect(0, 0, 4800, 6720), exact->GetRect());
    PObj::CPtr<TextRendering::IRenderedLayout> blocks = exact->GetLayout();
    ASSERT_EQ(4, blocks->GetBlocksCount());
    // Starts at 1 to pass over the fixture's empty block at 0. The names block and text inside the
    // loop hide the fixture's members.
    for (int b = 1; b <= 2; b++) {
        PObj::CPtr<TextRendering::IRenderedBlock> block = blocks->GetBlock(b);
        const PObj::CRect area = block->GetRect();
        PObj::CPtr<TextRendering::IRenderedText> text = block->GetRenderedText();
        ASSERT_TRUE(text);
        PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = text->GetParagraph(0);
        ASSERT_GT(paragraph->GetLinesCount(), 3);
        for (int l = 0; l < paragraph->GetLinesCount(); l++) {
            const PObj::CRect line = paragraph->GetLine(l)->GetRect();
            // Lines of an exact page are measured in the same coordinates as the blocks, so the
            // two can be compared directly.
            EXPECT_GE(line.left, area.left);
            EXPECT_LE(line.right, area.right);
            EXPECT_GE(line.top, area.top);
        }
    }
    auto tableNode = PObj::CheckCast<TextRendering::IRenderedTableBlock>(blocks->GetBlock(3).Ptr());
    ASSERT_EQ(9, tableNode->GetCellsCount());
    // The cell of index 4 is the middle one of nine, whether cells are counted by rows or by
    // columns.
    PObj::CPtr<TextRendering::IRenderedBlock> middle =
        PObj::CheckCast<TextRendering::IRenderedTableBlockCell>(tableNode->GetCell(4).Ptr())->GetBlock();
    EXPECT_TRUE(middle->GetRenderedText());
    EXPECT_EQ(middle->GetRect().left, middle->GetRenderedText()->GetParagraph(0)->GetLine(0)->GetRect().left);

    // Dropping the tree leaves its nodes invalid.
    renderer->DropTree();
    EXPECT_FALSE(exact->IsValid());
    EXPECT_FALSE(middle->IsValid());
}

}  // namespace TextRendererTesting
