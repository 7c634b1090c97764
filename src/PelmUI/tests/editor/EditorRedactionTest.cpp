// Redaction commands over an exact page: what the host is asked to paint, what the text becomes,
// and that text and image never part when there is no host or the host cannot paint.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Engine/UndoStack.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorView.h"
#include "frames/ImageBytes.h"

namespace {

using EditorTesting::Raises;
using PObj::CRect;

// Stands in for the editor's host and records what a redaction command asks for: each completed
// paint call adds one entry to painted and one to colors, so the tests count calls by the size of
// painted. The zoom, scrolling and mode callbacks do nothing.
class CPaintingHost : public IEditorViewHelperCallback {
public:
    void DoZoomIn() override {}
    void DoZoomOut() override {}
    void DoInterpageScrolling(unsigned int, int) override {}
    void PaintImageRegion(const Image::IRegion* region, unsigned int color) override
    {
        // Raising comes before any recording, so a failed call leaves painted, colors and the page
        // as they were.
        if (fail)
            PObj::GenerateInternalError(0, __FILE__, __LINE__, 0);
        // A null region is still counted as a call, recorded as a default rectangle.
        painted.push_back(region ? region->GetBoundingRect() : CRect());
        if (page)
            page->PaintRegion(region, color);
        colors.push_back(color);
    }
    void ExitRedactionMode() override {}
    // The page the host paints on through the engine (none: it only records).
    IBatchPage* page = nullptr;
    bool fail = false;
    std::vector<CRect> painted;
    std::vector<unsigned> colors;
};

// ShowRedactable must run before the other helpers, since it builds the page and sets paragraph
// and picture. Both point into the shown tree, so they have to be found again after the page is
// rebuilt.
class Redaction : public EditorTesting::PageFixture {
protected:
    // A text block with a sentence and a picture block beside it, shown as the exact page.
    void ShowRedactable(uint32_t flags)
    {
        ::IBlock* root = page->GetLayout()->GetBlock();
        ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(100, 100, 600, 300));
        EngineTesting::AddText(page, block, {L"Secret words stay here."});
        EngineTesting::AddBlock(root, Engine::BT_Picture, CRect(650, 100, 900, 300));
        ShowPage(EVM_ExactPage, flags);
        paragraph = find<CEditorParagraph>(system->Tree());
        picture = find<CEditorItem>(system->Tree(), true);
    }
    // Depth-first search that tests an item before its children and returns the first match, or
    // null. With pictureItem set, the match is made on the whole-selectable item class and T is
    // only the type returned, so T has to be a base of what is found, as CEditorItem is.
    template <class T>
    static T* find(CEditorItem* item, bool pictureItem = false)
    {
        if (pictureItem ? dynamic_cast<CEditorWholeSelectableOrDefaultItem*>(item) != nullptr : dynamic_cast<T*>(item) != nullptr)
            return static_cast<T*>(item);
        for (CEditorItem* child = item->First(); child; child = child->Next())
            if (T* found = find<T>(child, pictureItem))
                return found;
        return nullptr;
    }
    // Takes a point in image pixels, not in rendered coordinates, and fetches the page's image
    // anew on each call, so it can be compared before a paint, after it and after an undo.
    uint32_t ImagePixel(const PObj::CPoint& point) const
    {
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        return PelmUITesting::PixelAt(image, point.x, point.y);
    }
    std::wstring Text() const { return EditorTesting::Wide(paragraph->Paragraph()->GetText()); }
    CEditorRange& Range() const { return system->SelectionSystem()->Range(); }

    // A member of the fixture, so its records and its page pointer outlast a TearDown and SetUp
    // made inside a test.
    CPaintingHost host;
    CEditorParagraph* paragraph = nullptr;
    CEditorItem* picture = nullptr;
};

TEST_F(Redaction, ASelectedWordIsRewrittenAfterTheHostPaintedAndACaretDoesNothing)
{
    ShowRedactable(0x1 | 0x10);
    ASSERT_NE(paragraph, nullptr);
    const std::wstring before = Text();
    // The caret comes first because both cases compare with the text taken before the loop, and
    // the second one changes it. Positions 0 to 6 span the six letters of "Secret".
    struct Case {
        const char* what;
        int from, to;
        bool changes;
    } cases[] = {{"a caret", 3, 3, false}, {"the first word", 0, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.painted.clear();
        Range().SetLocation(paragraph, c.from, true, 3);
        Range().SetLocation(paragraph, c.to, false, 3);
        CTextRedactionCommand command(nullptr, &Range(), 0x0000FF, &host);
        system->ExecuteCommand(command);
        system->RenderItemsNeedToRender();
        EXPECT_EQ(host.painted.size(), c.changes ? 1u : 0u);
        EXPECT_EQ(Text() != before, c.changes);
        if (c.changes) {
            EXPECT_EQ(Text().find(L"Secret"), std::wstring::npos);
            EXPECT_EQ(host.colors.back(), 0x0000FFu);
        }
    }
}

TEST_F(Redaction, WithoutAHostOrWhenTheHostFailsTheTextStaysAndTheUserIsTold)
{
    ShowRedactable(0x1 | 0x10);
    ASSERT_NE(paragraph, nullptr);
    const std::wstring before = Text();
    // Neither pass may change the text, so one copy of it serves both, and the second pass can
    // select the same six characters again.
    for (bool withHost : {false, true}) {
        SCOPED_TRACE(withHost ? "the host fails" : "no host");
        host.fail = withHost;
        Range().SetLocation(paragraph, 0, true, 3);
        Range().SetLocation(paragraph, 6, false, 3);
        CTextRedactionCommand text(nullptr, &Range(), 0, withHost ? &host : nullptr);
        EXPECT_TRUE(Raises<PObj::CCheckException>([&] { system->ExecuteCommand(text); }));
        // The rectangle is the paragraph's own, so it surely touches text that could have been
        // rewritten.
        CRectRedactionCommand rect(nullptr, paragraph->GetRenderedRect(), 0, withHost ? &host : nullptr);
        EXPECT_TRUE(Raises<PObj::CCheckException>([&] { system->ExecuteCommand(rect); }));
        system->RenderItemsNeedToRender();
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(Redaction, ARectangleRedactsTouchedCharactersAndThePicturesPartWhateverItsDisplay)
{
    for (uint32_t flags : {0x1u | 0x10u, 0x1u}) {
        SCOPED_TRACE(flags);
        // The loop needs a fresh page for each set of flags: the first redaction has already
        // removed the word. The page of the last pass is left to the framework's own TearDown.
        TearDown();
        SetUp();
        ShowRedactable(flags);
        ASSERT_NE(paragraph, nullptr);
        ASSERT_NE(picture, nullptr);
        // The lower half of the first characters and the left half of the picture.
        const CRect line = paragraph->GetLine(0)->GetRect();
        const CRect shown = picture->GetRenderedRect();
        // One strip from the start of the line to the middle of the picture, so a single command
        // has both text and image to redact. It covers only the lower half of the line's height:
        // touching a character is enough to redact it.
        const CRect rect(line.left, (line.top + line.bottom) / 2, shown.left + shown.Width() / 2, line.bottom);
        CRectRedactionCommand command(nullptr, rect, 0, &host);
        EXPECT_TRUE(system->ExecuteCommand(command));
        system->RenderItemsNeedToRender();
        // Text and picture reach the host as one call, not one for each.
        ASSERT_EQ(host.painted.size(), 1u);
        ASSERT_NE(command.PictureRegion(), nullptr);
        EXPECT_FALSE(command.PictureRegion()->IsEmpty());
        EXPECT_EQ(Text().find(L"Secret"), std::wstring::npos);
        // A rectangle outside the page changes nothing and paints nothing.
        host.painted.clear();
        // Taken after the first redaction: the outside rectangle must leave the already redacted
        // text alone.
        const std::wstring now = Text();
        CRectRedactionCommand outside(nullptr, CRect(-90000, -90000, -80000, -80000), 0, &host);
        system->ExecuteCommand(outside);
        EXPECT_TRUE(host.painted.empty());
        EXPECT_EQ(Text(), now);
    }
}

// The host paints through the engine's page: the page image holds the redaction colour over the
// rectangle's part of the picture, pictures shown or hidden, as one modification that undo removes.
TEST_F(Redaction, TheEnginePaintsThePageImageUnderTheRectangle)
{
    for (uint32_t flags : {0x1u | 0x10u, 0x1u}) {
        SCOPED_TRACE(flags);
        TearDown();
        SetUp();
        ShowRedactable(flags);
        ASSERT_NE(picture, nullptr);
        PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        // Attached only after the blocks and text are in place, so building the page is not among
        // the steps that Undo could take back.
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        host.page = page;
        const CRect shown = picture->GetRenderedRect();
        const CRect rect(shown.left, shown.top, shown.left + shown.Width() / 2, shown.bottom);
        // The picture block spans 650 to 900 across, so its left half ends at 775: 700 lies within
        // the painted part and 850 beyond it.
        const PObj::CPoint inside(700, 200), outside(850, 200);  // image pixels of the picture block
        const uint32_t before = ImagePixel(inside);
        // The group joins whatever the command changes, in text and image, into one step, so the
        // single Undo below has to restore the pixel.
        stack->BeginGroup();
        CRectRedactionCommand command(nullptr, rect, 0x0000FF, &host);  // red
        EXPECT_TRUE(system->ExecuteCommand(command));
        stack->EndGroup();
        // The two colour orders differ: the command takes red in the lowest byte, 0x0000FF, while
        // the pixel read back has it in the highest, 0xFF0000.
        EXPECT_EQ(ImagePixel(inside), 0xFF0000u);
        EXPECT_NE(ImagePixel(outside), 0xFF0000u);
        stack->Undo();
        EXPECT_EQ(ImagePixel(inside), before);
        // The host outlives this page, so its plain pointer is cleared before the next pass tears
        // the page down.
        host.page = nullptr;
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    }
}

}  // namespace
