// Editor cursors and ranges, the scale system and its converter, the selection iterators and the
// walks of the editor commands, over small trees of named test items and a table the renderer laid
// out.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "PelmUITestImages.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "RendererTestLayout.h"

namespace EditorCommandTesting {

using EditorTesting::RaisesInternalError;

// A container item with a name and a rectangle of its own (render units).
class CNamedItem : public CEditorDefaultItem {
public:
    CNamedItem(CRenderSystemX* system, std::string name, const PObj::CRect& rect = PObj::CRect())
        : CEditorDefaultItem(system), Name(std::move(name)), rect(rect)
    {
    }
    // Returns the rectangle given at construction instead of one from a layout, so walks by point
    // can be tested without the renderer.
    PObj::CRect GetRenderedRect() const override { return rect; }
    // The new child is handed to the tree, which keeps it; the returned pointer is for nesting
    // further children and for the name map. Children stay in the order they were added, and the
    // walks rely on that.
    CNamedItem* Add(const std::string& name, const PObj::CRect& childRect = PObj::CRect())
    {
        auto* child = new CNamedItem(RenderSystem(), name, childRect);
        InsertChild(child);
        return child;
    }
    const std::string Name;

private:
    PObj::CRect rect;
};

std::string name(const CEditorItem* item)
{
    // The cast also gives null for a null item, so both a missing item and one of another class
    // are shown as "?".
    auto* named = dynamic_cast<const CNamedItem*>(item);
    return named ? named->Name : std::string("?");
}

std::string show(const CEditorCursor& c)
{
    // The short forms make expected values readable: "a1@2" is index 2 in a1, "a1@E" its end, "-"
    // an unset cursor.
    if (!c.IsDefined())
        return "-";
    return name(c.GetItem()) + "@" + (c.GetIndex() == CEditorCursor::End ? std::string("E") : std::to_string(c.GetIndex()));
}

// "anchor-cursor", or "-" for a range with an unset end.
std::string show(const CEditorRange* range)
{
    // A null range and an unset one look the same, which is why walks without a range are recorded
    // as "root[-]".
    if (range == nullptr || !range->IsDefined())
        return "-";
    return show(range->Anchor()) + "-" + show(range->Cursor());
}

// root { a { a1, a2 }, b, c { c1 } }, stacked top to bottom 100 units each (a1 and a2 50 each).
class EditorCommandTest : public EditorTesting::EditorFixture {
protected:
    void SetUp() override
    {
        // The base class makes the render system that every item is constructed with, so it has to
        // run first.
        EditorFixture::SetUp();
        // The rectangles tile the root without gaps or overlaps, so a point belongs to one child
        // per level: (10, 60) lies in a and, below it, in a2.
        root = new CNamedItem(system.get(), "root", PObj::CRect(0, 0, 100, 300));
        CNamedItem* a = root->Add("a", PObj::CRect(0, 0, 100, 100));
        items["a1"] = a->Add("a1", PObj::CRect(0, 0, 100, 50));
        items["a2"] = a->Add("a2", PObj::CRect(0, 50, 100, 100));
        items["a"] = a;
        items["b"] = root->Add("b", PObj::CRect(0, 100, 100, 200));
        CNamedItem* c = root->Add("c", PObj::CRect(0, 200, 100, 300));
        items["c"] = c;
        items["c1"] = c->Add("c1", PObj::CRect(0, 200, 100, 300));
        items["root"] = root;
    }
    void TearDown() override
    {
        // The tree is taken apart with Delete before the root object is freed, and both happen
        // before the base class tears down the render system the items point to.
        root->Delete();
        delete root;
        EditorFixture::TearDown();
    }
    // A range "anchor item", anchor index, "cursor item", cursor index.
    CEditorRange MakeRange(const std::string& anchor, int anchorIndex, const std::string& cursor, int cursorIndex)
    {
        // at() throws on a name that is not in the map, so a misspelt item stops the test instead
        // of making an unset range.
        CEditorRange range(system->ScaleSystem());
        range.Anchor().SetLocation(items.at(anchor), anchorIndex);
        range.Cursor().SetLocation(items.at(cursor), cursorIndex);
        return range;
    }

    CNamedItem* root = nullptr;
    // Finds items by name and owns none of them. Tests that build more items add them here so that
    // MakeRange can reach them.
    std::map<std::string, CEditorItem*> items;
};

// --- cursor and range ----------------------------------------------------------------------------------

TEST_F(EditorCommandTest, CursorsAndRangesKeepTheirEndsMaskAndBindingPoint)
{
    CEditorItem* a1 = items["a1"];
    CEditorItem* b = items["b"];
    // A new range: unset, empty, valid, mask 3, binding point (0, 0).
    CEditorRange fresh(system->ScaleSystem());
    EXPECT_FALSE(fresh.IsDefined());
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_TRUE(fresh.IsValid());
    EXPECT_EQ(fresh.GetCaretBindingMask(), 3u);
    EXPECT_EQ(fresh.GetCaretBindingPoint(), PObj::CPoint(0, 0));
    EXPECT_TRUE(fresh.GetRangeRegion()->GetBoundingRect().IsRectEmpty());

    // Copying an invalid range: its ends, mask and point, but no region or caret, and invalid.
    CEditorRange source(system->ScaleSystem());
    // With true as third argument both ends go to the place; with false the anchor stays where it
    // is. The last argument is the new binding mask.
    source.SetLocation(a1, 2, true, 3);
    source.Cursor().SetLocation(b, 4);
    // The point is set while the mask is still 3. Mask 6 has the lowest bit clear, so in the
    // opposite order x would not be taken and the point would be (0, 9).
    source.SetCaretBindingPoint(PObj::CPoint(7, 9));
    source.SetCaretBindingMask(6);
    source.GetRangeRegion()->SetRect(PObj::CRect(0, 0, 10, 10));
    source.SetCaretRect(PObj::CRect(1, 1, 2, 20));
    // Invalidate only marks the range; the region and caret rectangle stay stored, as the second
    // copy shows once the source is validated again.
    source.Invalidate();
    CEditorRange target(system->ScaleSystem());
    // The target starts valid with a region and caret of its own. The copy therefore has to clear
    // them, and cannot pass just by leaving them alone.
    target.GetRangeRegion()->SetRect(PObj::CRect(5, 5, 50, 50));
    target.SetCaretRect(PObj::CRect(3, 3, 4, 30));
    target.Validate();
    target.Copy(source);
    EXPECT_FALSE(target.IsValid());
    EXPECT_TRUE(target.GetRangeRegion()->GetBoundingRect().IsRectEmpty());
    EXPECT_TRUE(target.GetCaretRect().IsRectEmpty());
    EXPECT_EQ(show(&target), "a1@2-b@4");
    EXPECT_EQ(target.GetCaretBindingMask(), 6u);
    EXPECT_EQ(target.GetCaretBindingPoint(), PObj::CPoint(7, 9));
    // A valid one brings its region and caret.
    source.Validate();
    CEditorRange copy(source);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetRangeRegion()->GetBoundingRect(), PObj::CRect(0, 0, 10, 10));
    EXPECT_EQ(copy.GetCaretRect(), PObj::CRect(1, 1, 2, 20));

    // The binding point changes only the coordinates the mask allows.
    struct Mask {
        uint32_t mask;
        PObj::CPoint expected;
    } masks[] = {{0, {7, 9}}, {1, {40, 9}}, {2, {7, 50}}, {3, {40, 50}}, {7, {40, 50}}};
    for (const Mask& m : masks) {
        // A fresh copy for each mask, so that every case starts from the point (7, 9).
        CEditorRange r(source);
        r.SetCaretBindingMask(m.mask);
        r.SetCaretBindingPoint(PObj::CPoint(40, 50));
        EXPECT_EQ(r.GetCaretBindingPoint(), m.expected) << m.mask;
    }

    // Equality compares the ends only.
    CEditorRange other(source);
    other.SetCaretBindingMask(0);
    other.SetCaretBindingPoint(PObj::CPoint(1, 1));
    other.GetRangeRegion()->SetRect(PObj::CRect(0, 0, 99, 99));
    EXPECT_TRUE(other == source);
    // Moves the anchor from index 2 to 3 in the same item, the smallest change of an end, and the
    // ranges are no longer equal.
    other.Anchor().SetLocation(a1, 3);
    EXPECT_TRUE(other != source);

    // Collapsing to a point, or keeping the anchor.
    CEditorRange moved(source);
    moved.SetLocation(b, 5, true, 3);
    EXPECT_EQ(show(&moved), "b@5-b@5");
    EXPECT_TRUE(moved.IsEmpty());
    // The anchor stays at b@5 and only the cursor moves, although a1 comes before b in the tree. A
    // range does not put its ends in order.
    moved.SetLocation(a1, 1, false, 7);
    EXPECT_EQ(show(&moved), "b@5-a1@1");
    EXPECT_FALSE(moved.IsEmpty());
    EXPECT_EQ(moved.GetCaretBindingMask(), 7u);
    // Unlike Invalidate, Reset leaves the range valid: with no ends there is nothing to work out
    // again.
    moved.Reset();
    EXPECT_EQ(show(&moved), "-");
    EXPECT_TRUE(moved.IsValid());

    // A cursor takes -1 (unset), 0 and any place after it; -2 is refused and changes nothing.
    CEditorCursor cursor;
    EXPECT_FALSE(cursor.IsDefined());
    // An item together with index -1 still counts as unset, so IsDefined depends on the index too.
    cursor.SetLocation(a1, -1);
    EXPECT_FALSE(cursor.IsDefined());
    cursor.SetLocation(a1, CEditorCursor::End);
    EXPECT_TRUE(cursor.IsDefined());
    // The check comes before the assignment: after the refusal both item and index are still the
    // earlier a1@E.
    EXPECT_TRUE(RaisesInternalError([&] { cursor.SetLocation(b, -2); }));
    EXPECT_EQ(show(cursor), "a1@E");

    // A position of the document starts unset.
    CEditorPosition position;
    EXPECT_FALSE(position.IsSet);
    EXPECT_TRUE(position.BlockId.IsEmpty());
    EXPECT_EQ(position.PageElementIndex, -1);
    EXPECT_EQ(position.ParagraphIndex, -1);
    EXPECT_EQ(position.CharIndex, -1);
}

// Counts the warnings shown.
class CWarningCounter : public PObj::CMessageHandler {
public:
    // Replaces the message box with a count, so a test can see that a warning was raised without
    // stopping for it.
    void ShowWarning(PObj::CException*) override { Count++; }
    int Count = 0;
};

TEST_F(EditorCommandTest, ALinkIsAttachedOnceAndDetachedBeforeItGoes)
{
    CWarningCounter counter;
    // The counter takes the warnings only as long as this object lives, so it has to span both
    // blocks below.
    PObj::CMessageHandlerSwitcher switcher(&counter);
    {
        // The inner block ends the link's life before the count is read. Detached by then, it goes
        // without a warning.
        CRenderSystemLink link;
        EXPECT_FALSE(link.HasRenderSystem());
        // An unattached link refuses to give a system, to detach and to attach to null. None of
        // these attempts changes it, since the real attachment right after them succeeds.
        EXPECT_TRUE(RaisesInternalError([&] { link.RenderSystem(); }));
        EXPECT_TRUE(RaisesInternalError([&] { link.DetachRenderSystemLink(); }));
        EXPECT_TRUE(RaisesInternalError([&] { link.AttachRenderSystemLink(nullptr); }));
        link.AttachRenderSystemLink(system.get());
        // A second attachment is refused even for the same system, so attach and detach must come
        // in pairs.
        EXPECT_TRUE(RaisesInternalError([&] { link.AttachRenderSystemLink(system.get()); }));
        EXPECT_EQ(link.ScaleSystem(), system->ScaleSystem());
        EXPECT_EQ(link.EditorSettings(), settings.Ptr());
        EXPECT_EQ(link.EditorStaticConfig(), system->EditorStaticConfig());
        link.DetachRenderSystemLink();
    }
    EXPECT_EQ(counter.Count, 0);
    {
        // Destroyed while still attached. That is reported as one warning and not raised as an
        // error.
        CRenderSystemLink forgotten;
        forgotten.AttachRenderSystemLink(system.get());
    }
    EXPECT_EQ(counter.Count, 1);
}

// --- scale -------------------------------------------------------------------------------------------

TEST_F(EditorCommandTest, TheScaleConvertsRenderAndVisibleUnits)
{
    // A scale made without an argument is the base, at which a visible unit equals a render unit,
    // so values pass through unchanged in both directions.
    CScaleSystemX identity;
    EXPECT_EQ(identity.GetScale(), CScaleSystemX::ScaleBase);
    for (int v : {-7, 0, 1, 3, 1440, 123457}) {
        EXPECT_EQ(identity.RenderToVisible(v), v);
        EXPECT_EQ(identity.VisibleToRender(v), v);
    }
    EXPECT_EQ(identity.RenderToVisible(PObj::CRect(-3, 4, 50, 60)), PObj::CRect(-3, 4, 50, 60));

    // Half the base: halves round away from zero.
    CScaleSystemX half(72000);
    // A visible value is the render value times scale / 144000: 3 * 72000 / 144000 = 1.5 becomes
    // 2, and -1.5 becomes -2. Rounding loses the way back, since 2 converts to 4 and not to 3.
    EXPECT_EQ(half.RenderToVisible(3), 2);
    EXPECT_EQ(half.RenderToVisible(-3), -2);
    EXPECT_EQ(half.VisibleToRender(2), 4);
    // Each edge of a rectangle converts on its own.
    EXPECT_EQ(half.RenderToVisible(PObj::CRect(1, 1, 4, 4)), PObj::CRect(1, 1, 2, 2));
    // The edges above round separately, 0.5 to 1 and 4 to 2, so a width of 3 becomes 1, where
    // halving the width itself would give 2. Sizes convert by their own value, sign included.
    EXPECT_EQ(half.VisibleToRender(PObj::CSize(3, -5)), PObj::CSize(6, -10));

    // Percentages at 96 pixels per inch, halves away from zero.
    struct Percent {
        int scale, percent;
    } percents[] = {{9600, 100}, {9647, 100}, {9648, 101}, {480, 5}, {48, 1}, {47, 0}, {76800, 800}};
    for (const Percent& p : percents)
        EXPECT_EQ(CScaleSystemX(p.scale).GetScalePercentage(), p.percent) << p.scale;
    EXPECT_EQ(CScaleSystemX(9600).GetScaleAsRational(), PObj::rational(9600, 144000));
    // A scale of 0 would make the way back from visible to render units a division by zero. It is
    // refused and the old scale stays.
    EXPECT_TRUE(RaisesInternalError([&] { half.SetScale(0); }));
    EXPECT_EQ(half.GetScale(), 72000);

    // A run's font size and spacing at screen scale; the size never drops to 0.
    struct Font {
        int size, spacing, visibleSize, visibleSpacing;
    } fonts[] = {{240, 30, 16, 2}, {10, -30, 1, -2}, {5, 0, 1, 0}};
    for (const Font& f : fonts) {
        // The conversion writes the new values into the object it is given, so each case needs
        // parameters of its own.
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        params->GetFontFormatting()->SetSize(f.size, 3);
        params->GetFontFormatting()->SetSpacing(f.spacing, 3);
        CScaleSystemX(9600).RenderToVisible(params.Ptr());
        EXPECT_EQ(params->GetFontFormatting()->GetSize(3), f.visibleSize) << f.size;
        EXPECT_EQ(params->GetFontFormatting()->GetSpacing(3), f.visibleSpacing) << f.size;
    }
}

TEST_F(EditorCommandTest, TheConverterTable)
{
    // The static conversions below do not depend on this object. Only those to pixels use its
    // resolution, which is why the last case passes 72 and gets 144 for two inches.
    const CConvertor c;
    EXPECT_EQ(c.PixelsPerInch(), 96);  // headless: the logical resolution
    // Conversions with dots or pixels round: 1 dot at 7 per inch is 205.7 twips, so 206.
    // Centipoints are cut towards zero instead: 1199 is 239.8 twips, so 239, and -1199 gives -239.
    struct Case {
        const char* what;
        int got, expected;
    } cases[] = {
        {"inches", CConvertor::InchesToTwips(3), 4320},
        {"points", CConvertor::PtsToTwips(-12), -240},
        {"centipoints", CConvertor::CentiPtsToTwips(1199), 239},
        {"negative centipoints", CConvertor::CentiPtsToTwips(-1199), -239},
        {"dots to twips", CConvertor::DotsToTwips(300, 300), 1440},
        {"dots to twips, rounded", CConvertor::DotsToTwips(1, 7), 206},
        {"twips to dots", CConvertor::TwipsToDots(1440, 300), 300},
        {"twips to dots, rounded", CConvertor::TwipsToDots(7, 100), 0},
        {"inches to pixels", c.InchesToPixels(2), 192},
        {"twips to pixels", c.TwipsToPixels(1440), 96},
        {"twips to pixels, rounded", c.TwipsToPixels(22), 1},
        {"dots to pixels", c.DotsToPixels(600, 300), 192},
        {"other resolution", CConvertor(72).InchesToPixels(2), 144},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.got, k.expected) << k.what;
    // 9 centipoints are 1.8 twips; cutting towards zero gives 1 and -1, where rounding would give
    // 2 and -2.
    EXPECT_EQ(CConvertor::CentiPtsToTwips(PObj::CSize(9, -9)), PObj::CSize(1, -1));
    EXPECT_EQ(CConvertor::TwipsToDots(PObj::CSize(2880, 720), 300), PObj::CSize(600, 150));
    // Each edge converts on its own: 150 dots at 300 per inch are half an inch, 720 twips.
    EXPECT_EQ(CConvertor::DotsToTwips(PObj::CRect(0, 150, 300, 600), 300), PObj::CRect(0, 720, 1440, 2880));
}

TEST_F(EditorCommandTest, ARegionKeepsItsRectanglesAndNeverVanishes)
{
    CScaleSystemX scale(1440);  // a hundredth
    // At a hundredth the rectangle (500, 500, 501, 501) shrinks to nothing at (5, 5), and (900,
    // 1000, 920, 1010) at (9, 10). If none survives, the last one leaves a single pixel, (9, 10,
    // 10, 11). One surviving rectangle is enough for the vanished ones to be dropped. A region
    // that was empty from the start stays empty.
    struct Case {
        const char* what;
        std::vector<PObj::CRect> rects;
        std::vector<PObj::CRect> expected;
    } cases[] = {
        {"one tiny rectangle", {PObj::CRect(0, 0, 1, 1)}, {PObj::CRect(0, 0, 1, 1)}},
        {"the last tiny one gives the pixel", {PObj::CRect(500, 500, 501, 501), PObj::CRect(900, 1000, 920, 1010)}, {PObj::CRect(9, 10, 10, 11)}},
        {"large ones stay, tiny ones go", {PObj::CRect(0, 0, 1000, 1000), PObj::CRect(2000, 2000, 2001, 2001)}, {PObj::CRect(0, 0, 10, 10)}},
        {"no rectangle", {}, {}},
    };
    for (const Case& c : cases) {
        PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        PObj::CArray<PObj::CRect> rects;
        for (const PObj::CRect& r : c.rects)
            rects.Add(r);
        region->SetRects(rects);
        // Converts the region in place, so its rectangles are read back from the same object.
        scale.RenderToVisible(region);
        PObj::CArray<PObj::CRect> got;
        region->GetRects(got);
        std::vector<PObj::CRect> gotList;
        for (int i = 0; i < got.Size(); i++)
            gotList.push_back(got[i]);
        EXPECT_EQ(gotList, c.expected) << c.what;
    }
}

TEST_F(EditorCommandTest, FitsFollowTheWindowTheBorderAndThePageLayout)
{
    // The render system's scale starts at 100 %.
    CScaleSystemX& scale = *system->ScaleSystem();
    EXPECT_EQ(scale.GetScale(), 9600);
    // The render system attaches its scale when it creates it, and a second attachment is refused.
    EXPECT_TRUE(RaisesInternalError([&] { scale.Create(system.get(), 100); }));  // already attached
    // The fits are computed from this window of 612 x 396, so every expected scale below depends
    // on these two numbers.
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 612, 396));
    const PObj::CSize letter(12240, 15840);
    // The width fit is 612 * 144000 / 12240 = 7200, the height fit 396 * 144000 / 15840 = 3600,
    // and the whole page takes the smaller. The border leaves 602 of the 612 units, hence 7082. A
    // percentage ignores window and border: 150 % of 9600 is 14400.
    struct Case {
        const char* what;
        TScaleType type;
        int percent;
        bool border;
        int expected;
    } cases[] = {
        {"whole page: the vertical fit", ST_Whole, 0, false, 3600},
        {"width", ST_Width, 0, false, 7200},
        {"height", ST_Height, 0, false, 3600},
        {"border shrinks the window", ST_Width, 0, true, 7082},
        {"percentage", ST_Normal, 150, true, 14400},
    };
    for (const Case& c : cases) {
        settings->SetHasPageBorder(c.border);
        // RecalcScale reads type, percentage and border from the settings, so they must be in
        // place before the call.
        settings->SetScale(PelmUI::CreateScale(c.type, c.percent));
        scale.RecalcScale(letter);
        EXPECT_EQ(scale.GetScale(), c.expected) << c.what;
    }
    // A window smaller than its border gives the smallest scale.
    settings->SetHasPageBorder(true);
    // The border alone is more than the window's height of 396, so no room is left for the page.
    // The scale is held at 1, since 0 is not allowed, and shows as 0 %.
    settings->SetWindowBorderSize(PObj::CSize(400, 400));
    settings->SetScale(PelmUI::CreateScale(ST_Whole));
    scale.RecalcScale(letter);
    EXPECT_EQ(scale.GetScale(), 1);
    EXPECT_EQ(scale.GetScalePercentage(), 0);
    // A page without width cannot be fitted.
    EXPECT_TRUE(RaisesInternalError([&] { scale.RecalcScale(PObj::CSize(0, 100)); }));
    // Without the page layout only a percentage makes sense.
    settings->ClearFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure);
    EXPECT_TRUE(RaisesInternalError([&] { scale.RecalcScale(letter); }));
}

// A new scale fetches the pictures again; the same scale leaves them.
TEST_F(EditorCommandTest, OnlyANewScaleReloadsThePictures)
{
    page->GetImage()->ReplaceImage(PelmUITesting::MarkedImage(1000, 1400, 300));
    // U+FFFC is the placeholder character for an object in text. It stands at index 4, after "See
    // ", and the same index ties it to its rectangle and to the inline picture asked for below.
    IText* shown = EngineTesting::AddText(page, block, {L"See \uFFFC here."});
    PObj::CPtr<IRecognizedCharParams> rect = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    rect->SetRect(PObj::CRect(40, 50, 120, 110));
    shown->GetParagraph(0)->SetRecognizedParams(4, rect);
    // Set before the system is created from the text, because the paragraph is expected to have
    // its inline picture straight after that.
    settings->SetFlags(EVF_KeepPictures, true);
    system->SetRenderingPageSize(PObj::CSize(6000, 0));
    system->Create(page->GetTextStorage(), page->GetImage(), shown);
    CEditorInlinePicture* picture = P(0)->GetInlinePicture(4);
    ASSERT_NE(nullptr, picture);
    CScaleSystemX& scale = *system->ScaleSystem();
    EditorTesting::CCanvas canvas(300, 200);
    // Drawing gets the bitmap loaded. Without a loaded one to begin with, the later check that it
    // is gone would prove nothing.
    picture->Draw(canvas.Context(), PObj::CRect(1000, 1000, 1384, 1288));
    ASSERT_TRUE(picture->HasBitmap());
    scale.SetScale(9600);  // the current one
    EXPECT_TRUE(picture->HasBitmap());
    // Twice the scale needs a picture of another size, so the bitmap is dropped at the change
    // itself and not at the next drawing.
    scale.SetScale(19200);
    EXPECT_FALSE(picture->HasBitmap());
}

// --- selection iterators -----------------------------------------------------------------------------

// The parts an iterator hands out, child by child: "name:anchor-cursor", "*" added for a child selected whole.
std::vector<std::string> walk(CSelectionIterator& iterator, CEditorItem* parent, const CEditorRange& range, bool forward)
{
    std::vector<std::string> parts;
    // StartIteration stands before the first child, so Iterate must succeed once before the
    // current item and range may be read. It also resets the iterator, which lets one object walk
    // several times.
    iterator.StartIteration(parent, &range, forward);
    while (iterator.Iterate())
        parts.push_back(name(iterator.CurrentItem()) + ":" + show(iterator.CurrentRange()) + (iterator.IsCurrentItemWholeSelected() ? "*" : ""));
    return parts;
}

TEST_F(EditorCommandTest, TheDefaultIteratorHandsEveryChildItsPartOfTheRange)
{
    // root2 { x, y, z }
    CNamedItem* parent = root->Add("p");
    for (const char* child : {"x", "y", "z"})
        items[child] = parent->Add(child);
    items["p"] = parent;
    typedef std::vector<std::string> V;
    // Children outside the range are still handed out, with an unset range. A child between the
    // ends gets a range in the walk's direction, y@0-y@E forward and y@E-y@0 backward. A child
    // that holds an end keeps the same part both ways, such as x@2-x@E, and is not marked whole.
    struct Case {
        const char* what;
        CEditorRange range;
        V forward, backward;
    } cases[] = {
        {"first to third", MakeRange("x", 2, "z", 3), V{"x:x@2-x@E", "y:y@0-y@E*", "z:z@0-z@3"}, V{"z:z@0-z@3", "y:y@E-y@0*", "x:x@2-x@E"}},
        {"inside one child", MakeRange("y", 1, "y", 4), V{"x:-", "y:y@1-y@4", "z:-"}, V{"z:-", "y:y@1-y@4", "x:-"}},
        {"from the parent's start", MakeRange("p", 0, "y", 3), V{"x:x@0-x@E*", "y:y@0-y@3", "z:-"}, V{"z:-", "y:y@0-y@3", "x:x@E-x@0*"}},
        {"to the parent's end", MakeRange("y", 1, "p", CEditorCursor::End), V{"x:-", "y:y@1-y@E", "z:z@0-z@E*"},
         V{"z:z@E-z@0*", "y:y@1-y@E", "x:-"}},
        {"both ends at the parent's start", MakeRange("p", 0, "p", 0), V{"x:-", "y:-", "z:-"}, V{"z:-", "y:-", "x:-"}},
    };
    for (Case& c : cases) {
        CDefaultSelectionIterator iterator;
        EXPECT_EQ(walk(iterator, parent, c.range, true), c.forward) << c.what;
        EXPECT_EQ(walk(iterator, parent, c.range, false), c.backward) << c.what;
    }
    // A fresh iterator for a table is the table's; every other item gets the default one.
    std::unique_ptr<CSelectionIterator> made(CreateSelectionIteratorForItem(parent));
    EXPECT_NE(dynamic_cast<CDefaultSelectionIterator*>(made.get()), nullptr);
    CTableSelectionIterator table;
    CEditorRange range = MakeRange("x", 0, "y", 0);
    // The table iterator checks its parent when the walk starts and refuses an item that is not a
    // table.
    EXPECT_TRUE(RaisesInternalError([&] { table.StartIteration(parent, &range, true); }));
}

// A table of 3 x 3 cells laid out by the renderer, each cell with a word.
class EditorTableIteratorTest : public EditorTesting::EditorFixture {
protected:
    // The table's item; the merge (grid rectangle) is applied first when it is not empty.
    CEditorTable* MakeTable(const PObj::CRect& merge)
    {
        Show({L"Text"});
        ::IBlock* table = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(100, 600, 900, 900));
        // The grid comes first, then the merge, then the texts. The merge reduces the number of
        // cells, and the loop counts the cells that are left, so each of them gets one word.
        EngineTesting::SetTableGrid(table, 3, 3);
        auto* grid = PObj::CheckCast<::ITableBlock>(table);
        if (!merge.IsRectEmpty())
            grid->Cells()->Merge(merge);
        for (int i = 0; i < grid->Cells()->Count(); i++)
            EngineTesting::AddText(page, grid->Cells()->Item(i)->GetBlock(), {L"Cell"});
        renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        renderer->GetSettings()->SetImageResolution(300);
        renderer->GetSettings()->SetImageSize(PObj::CSize(1000, 1400));
        renderer->GetSettings()->SetRenderingPageSize(PObj::CSize(6000, 0));
        renderer->GetSettings()->SetFlags(TextRendering::IRendererSettings::RF_Exact);
        layout = EngineTesting::CreateRendererTestLayout(page->GetLayout());
        // The editor's table item is built on a rendered table, so the page goes through the
        // renderer first. The result is kept in fields because the item refers to nodes of it.
        exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
        PObj::CPtr<TextRendering::IRenderedLayout> blocks = exact->GetLayout();
        // The page also holds a text block, so the table is picked by its type. Without a rendered
        // table the function returns null, and the tests assert on that first.
        for (int i = 0; i < blocks->GetBlocksCount(); i++)
            if (auto* rendered = dynamic_cast<TextRendering::IRenderedTable*>(blocks->GetBlock(i).Ptr())) {
                item = new CEditorTable(system.get(), rendered);
                item->Create();
            }
        return item;
    }
    void TearDown() override
    {
        // The item points into the rendered tree and must go before DropTree, and the page and
        // layout are released before the base class tears down. The null checks cover a test that
        // ended before the table was made.
        if (item) {
            item->Delete();
            delete item;
        }
        if (renderer)
            renderer->DropTree();
        exact = nullptr;
        layout = nullptr;
        EditorFixture::TearDown();
    }
    // The cell item whose grid rectangle starts at the column and row.
    CEditorItem* Cell(int column, int row) const
    {
        // Compares the top left corner only. A grid place covered by a merge but not at its start
        // gives null: with column 0 merged over rows 1 and 2, Cell(0, 2) finds nothing.
        for (CEditorItem* cell = item->First(); cell; cell = cell->Next()) {
            auto* rendered = dynamic_cast<TextRendering::IRenderedTableCell*>(cell->RenderedNode());
            if (rendered && rendered->GetGridRect().TopLeft() == PObj::CPoint(column, row))
                return cell;
        }
        return nullptr;
    }
    // The grid rectangles of the selected cells, "l,t,r,b" with "*" for a whole cell, in the walk's order.
    std::vector<std::string> Selected(const CEditorRange& range, bool forward, PObj::CRect* selection = nullptr) const
    {
        CTableSelectionIterator iterator;
        iterator.StartIteration(item, &range, forward);
        std::vector<std::string> cells;
        while (iterator.Iterate()) {
            // The iterator also passes cells outside the selection; they are left out so that the
            // expected lists name the selected ones alone.
            if (!iterator.IsCurrentItemSelected())
                continue;
            const PObj::CRect r = iterator.CurrentCell()->GetGridRect();
            cells.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                            std::to_string(r.bottom) + (iterator.IsCurrentItemWholeSelected() ? "*" : ""));
        }
        // Optional: the block of selected cells as a grid rectangle, right and bottom exclusive,
        // after merged cells have widened it.
        if (selection)
            *selection = iterator.GetSelection();
        return cells;
    }
    // Takes items and not names, so an end can also be put on the table itself.
    CEditorRange Between(CEditorItem* anchor, int anchorIndex, CEditorItem* cursor, int cursorIndex) const
    {
        CEditorRange range(system->ScaleSystem());
        range.Anchor().SetLocation(anchor, anchorIndex);
        range.Cursor().SetLocation(cursor, cursorIndex);
        return range;
    }

    PObj::CPtr<TextRendering::IRenderer> renderer;
    PObj::CPtr<TextRendering::ILayout> layout;
    PObj::CPtr<TextRendering::IRenderedExactPage> exact;
    // Owned by the fixture and freed in TearDown; null until MakeTable has found a rendered table.
    CEditorTable* item = nullptr;
};

TEST_F(EditorTableIteratorTest, TheBlockBetweenTwoCellsIsSelectedWhole)
{
    ASSERT_NE(MakeTable(PObj::CRect()), nullptr);
    ASSERT_EQ(item->ChildrenCount(), 9);
    typedef std::vector<std::string> V;
    PObj::CRect selection;
    // The anchor is the lower right cell and the cursor the upper left, so the block has to be
    // built from both corners whichever comes first. The character indexes 2 and 1 play no part:
    // all four cells are whole, row by row, and the backward walk is the exact reverse.
    const CEditorRange block = Between(Cell(1, 1), 2, Cell(0, 0), 1);
    EXPECT_EQ(Selected(block, true, &selection), (V{"0,0,1,1*", "1,0,2,1*", "0,1,1,2*", "1,1,2,2*"}));
    EXPECT_EQ(selection, PObj::CRect(0, 0, 2, 2));
    EXPECT_EQ(Selected(block, false), (V{"1,1,2,2*", "0,1,1,2*", "1,0,2,1*", "0,0,1,1*"}));
    // Inside one cell: that cell gets the range itself.
    const CEditorRange inside = Between(Cell(2, 1), 1, Cell(2, 1), 3);
    // The cell is selected but has no "*", since only indexes 1 to 3 of its text are in the range.
    EXPECT_EQ(Selected(inside, true, &selection), (V{"2,1,3,2"}));
    EXPECT_EQ(selection, PObj::CRect(2, 1, 3, 2));
    // An end on the table itself: its first row at the start, its last row at the end.
    EXPECT_EQ(Selected(Between(item, 0, Cell(0, 0), 1), true), (V{"0,0,1,1*", "1,0,2,1*", "2,0,3,1*"}));
    EXPECT_EQ(Selected(Between(item, CEditorCursor::End, Cell(2, 2), 1), true), (V{"0,2,1,3*", "1,2,2,3*", "2,2,3,3*"}));
}

TEST_F(EditorTableIteratorTest, AMergedCellWidensTheBlock)
{
    ASSERT_NE(MakeTable(PObj::CRect(0, 1, 1, 3)), nullptr);  // column 0 over rows 1 and 2
    ASSERT_EQ(item->ChildrenCount(), 8);
    PObj::CRect selection;
    // The two cells span (0, 0, 2, 2), which would cut the merged cell in half. The block grows
    // down to row 3 to hold all of it, and so also takes in the cell at column 1, row 2, which
    // neither end touches.
    const std::vector<std::string> cells = Selected(Between(Cell(1, 1), 0, Cell(0, 0), 0), true, &selection);
    EXPECT_EQ(selection, PObj::CRect(0, 0, 2, 3));
    EXPECT_EQ(cells, (std::vector<std::string>{"0,0,1,1*", "1,0,2,1*", "0,1,1,3*", "1,1,2,2*", "1,2,2,3*"}));
}

// --- command walks -----------------------------------------------------------------------------------

// Records every item the walk reaches with its local range, and checks that each step gives the
// local range back.
class CRecordingCommand : public CDefaultEditorCommand {
public:
    using CDefaultEditorCommand::CDefaultEditorCommand;
    // One entry per item in the order reached, an item before its children, such as "a[a2@1-a@E]".
    std::vector<std::string> Visits;
    // Names of the items that report themselves handled; the walk does not go below them.
    std::set<std::string> Handles;
    bool Before = true;
    // Turns false at the first step that leaves another local range behind, and stays false.
    bool RangeRestored = true;

protected:
    bool BeforeExecute(CEditorItem*) override { return Before; }
    bool ExecuteOnItem(CEditorItem* item) override
    {
        // Recorded before the base class goes on to the next items, so the list shows the way down
        // and the range each item was given.
        Visits.push_back(name(item) + "[" + show(GetLocalRange()) + "]");
        if (Handles.count(name(item)))
            return true;
        const CEditorRange* before = GetLocalRange();
        // The base class picks the next items and comes back through this override for each of
        // them. The local range is compared by address: after the step it must be the same object,
        // not just an equal one.
        const bool result = CDefaultEditorCommand::ExecuteOnItem(item);
        RangeRestored = RangeRestored && GetLocalRange() == before;
        return result;
    }
};

TEST_F(EditorCommandTest, EachWalkVisitsItsItemsWithTheirLocalRanges)
{
    typedef std::vector<std::string> V;
    const CEditorRange span = MakeRange("a2", 1, "c1", 2);
    // The anchor lies behind the cursor in the tree, so the anchor and cursor walks have to go by
    // the kind of end and not by which comes first.
    const CEditorRange cursorDeep = MakeRange("c1", 1, "a2", 5);
    const CEditorRange inA = MakeRange("a1", 1, "a2", 2);
    const CEditorRange inA1 = MakeRange("a1", 1, "a1", 3);
    const CEditorRange acrossRoot = MakeRange("a1", 1, "c1", 1);
    const CEditorRange caretA1 = MakeRange("a1", 2, "a1", 2);
    const CEditorRange cStart = MakeRange("c", 0, "c", 0);
    const CEditorRange cEnd = MakeRange("c", CEditorCursor::End, "c", CEditorCursor::End);
    const CEditorRange cMiddle = MakeRange("c", 5, "c", 5);
    const CEditorRange unset(system->ScaleSystem());
    // An end outside an item is replaced by the item's border on that side. For c1@1-a2@5 the
    // cursor walk gives a the range a@E-a2@5, as the anchor lies after a; the anchor walk gives c
    // the range c1@1-c@0. A walk over all items reports true even if none handled it, while the
    // walks that look for one item report false when they find no taker.
    struct Case {
        const char* what;
        TDispatchMethod method;
        const CEditorRange* range;
        PObj::CPoint point;
        std::string start;
        std::set<std::string> handles;
        V visits;
        bool result;
    } cases[] = {
        {"all", DM_All, nullptr, {}, "root", {}, V{"root[-]", "a[-]", "a1[-]", "a2[-]", "b[-]", "c[-]", "c1[-]"}, true},
        {"all on a leaf", DM_All, nullptr, {}, "b", {}, V{"b[-]"}, true},
        {"until the first handled", DM_AllUntilFirstHandled, nullptr, {}, "root", {"a2"}, V{"root[-]", "a[-]", "a1[-]", "a2[-]"}, true},
        {"until the first handled on a leaf", DM_AllUntilFirstHandled, nullptr, {}, "b", {}, V{"b[-]"}, false},
        {"parent", DM_Parent, nullptr, {}, "a1", {}, V{"a1[-]", "a[-]", "root[-]"}, false},
        {"only child", DM_OnlyOneChild, nullptr, {}, "c", {"c1"}, V{"c[-]", "c1[-]"}, true},
        {"point", DM_Point, nullptr, {10, 60}, "root", {}, V{"root[-]", "a[-]", "a2[-]"}, false},
        {"point on a leaf", DM_Point, nullptr, {10, 120}, "root", {"b"}, V{"root[-]", "b[-]"}, true},
        {"cursor", DM_Cursor, &cursorDeep, {}, "root", {}, V{"root[c1@1-a2@5]", "a[a@E-a2@5]", "a2[a2@E-a2@5]"}, false},
        {"anchor", DM_Anchor, &cursorDeep, {}, "root", {"c1"}, V{"root[c1@1-a2@5]", "c[c1@1-c@0]", "c1[c1@1-c1@0]"}, true},
        {"cursor at a container's start", DM_Cursor, &cStart, {}, "root", {}, V{"root[c@0-c@0]", "c[c@0-c@0]", "c1[c1@0-c1@0]"}, false},
        {"cursor at a container's end", DM_Cursor, &cEnd, {}, "root", {}, V{"root[c@E-c@E]", "c[c@E-c@E]", "c1[c1@E-c1@E]"}, false},
        {"cursor inside a container", DM_Cursor, &cMiddle, {}, "root", {}, V{"root[c@5-c@5]", "c[c@5-c@5]"}, false},
        {"one selected across two", DM_OnlyOneSelected, &acrossRoot, {}, "root", {}, V{"root[a1@1-c1@1]"}, false},
        {"one selected, two below", DM_OnlyOneSelected, &inA, {}, "root", {}, V{"root[a1@1-a2@2]", "a[a1@1-a2@2]"}, false},
        {"one selected inside one", DM_OnlyOneSelected, &inA1, {}, "root", {"a1"}, V{"root[a1@1-a1@3]", "a[a1@1-a1@3]", "a1[a1@1-a1@3]"}, true},
        {"local selection", DM_LocalSelection, &span, {}, "root", {"a2"},
         V{"root[a2@1-c1@2]", "a[a2@1-a@E]", "a2[a2@1-a2@E]", "b[b@0-b@E]", "c[c@0-c1@2]", "c1[c1@0-c1@2]"}, true},
        {"local selection of a caret", DM_LocalSelection, &caretA1, {}, "root", {}, V{"root[a1@2-a1@2]", "a[a1@2-a1@2]", "a1[a1@2-a1@2]"}, false},
        {"first in selection", DM_FirstInSelection, &span, {}, "root", {"a2"}, V{"root[a2@1-c1@2]", "a[a2@1-a@E]", "a2[a2@1-a2@E]"}, true},
        {"first in an unset selection", DM_FirstInSelection, &unset, {}, "root", {}, V{"root[-]"}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRecordingCommand> command;
        // The three constructors take different methods, so the method decides first and the range
        // second. A null range in the table means that the command gets none.
        if (c.method == DM_Point)
            command = std::make_unique<CRecordingCommand>(c.method, c.point);
        else if (c.range)
            command = std::make_unique<CRecordingCommand>(c.method, c.range);
        else
            command = std::make_unique<CRecordingCommand>(c.method);
        command->Handles = c.handles;
        EXPECT_EQ(command->Execute(items.at(c.start)), c.result) << c.what;
        EXPECT_EQ(command->Visits, c.visits) << c.what;
        EXPECT_TRUE(command->RangeRestored) << c.what;
        // After the walk the command holds the range it was given, the same object or null, so
        // nothing of the last item's local range remains.
        EXPECT_EQ(command->GetLocalRange(), c.range) << c.what;
    }
}

TEST_F(EditorCommandTest, TheFrameworkRefusesWhatItCannotWalk)
{
    // A command that refuses to start never visits an item and reports true.
    CRecordingCommand refusing(DM_All);
    refusing.Before = false;
    // A refusal before the start is not a failure: true comes back although no item was reached.
    EXPECT_TRUE(refusing.Execute(root));
    EXPECT_TRUE(refusing.Visits.empty());

    // Each constructor takes its own methods only.
    const CEditorRange range = MakeRange("a1", 0, "a1", 0);
    // The numbers are the values of the enumeration. 2 is in neither list because it belongs to
    // the constructor with a point. A new or reordered method needs both lists and the loop's
    // limit changed.
    for (int m = 0; m <= 10; m++) {
        const auto method = static_cast<TDispatchMethod>(m);
        const bool plain = m == 0 || m == 3 || m == 8 || m == 9 || m == 10;
        const bool withRange = m == 1 || m == 4 || m == 5 || m == 6 || m == 7;
        // Each method is tried with all three constructors. The expectation works in both
        // directions: its own constructor must accept it and the other two must raise.
        EXPECT_EQ(RaisesInternalError([&] { CRecordingCommand c(method); }), !plain) << m;
        EXPECT_EQ(RaisesInternalError([&] { CRecordingCommand c(method, PObj::CPoint(1, 1)); }), m != DM_Point) << m;
        EXPECT_EQ(RaisesInternalError([&] { CRecordingCommand c(method, &range); }), !withRange) << m;
    }
    // A command that walks by itself never reaches the base walk; a walk that needs a range has one;
    // a walk down the only child finds one child.
    CRecordingCommand own(DM_None);
    // The constructor accepts DM_None; the error comes when ExecuteOnItem passes the item on to
    // the base class, which has no way to walk for it.
    EXPECT_TRUE(RaisesInternalError([&] { own.Execute(root); }));
    for (TDispatchMethod m : {DM_LocalSelection, DM_Cursor, DM_Anchor, DM_OnlyOneSelected, DM_FirstInSelection}) {
        // The cast selects the constructor with a range. A null range is accepted there and
        // refused only when the command is executed.
        CRecordingCommand noRange(m, static_cast<const CEditorRange*>(nullptr));
        EXPECT_TRUE(RaisesInternalError([&] { noRange.Execute(root); })) << m;
    }
    CRecordingCommand onlyChild(DM_OnlyOneChild);
    // Item a has two children, a1 and a2, so there is no single way down. Item c, with c1 alone,
    // is the case that works in the table of walks above.
    EXPECT_TRUE(RaisesInternalError([&] { onlyChild.Execute(items["a"]); }));
}

}  // namespace EditorCommandTesting
