// The items of the laid-out and the structured page: the layout's block list, hit search and
// drawing passes; the exact page and its black separators; the page structure with its running
// titles; sections, main texts and incuts. Rendered pages come from the real renderer over engine
// pages; the layout's notifications and hit search use small doubles of rendered blocks.
#include <algorithm>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Engine/BinaryAttributes.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"
#include "Toolset/Interfaces/NotifyImpl.h"

using EditorTesting::CCanvas;
using EditorTesting::RaisesInternalError;

namespace EditorPageItemsTesting {

// --- doubles of a rendered layout ---------------------------------------------------------------

class CInput : public TextRendering::IBlock {
public:
    // Only the type and the id carry information. Region and layout answer null and the colour
    // zero, so whatever needs geometry has to ask the rendered CBlock and not its input.
    CInput(int type, const PObj::CUnicodeString& id) : type(type), id(id) {}
    int GetType() const override { return type; }
    PObj::CUnicodeString GetId() const override { return id; }
    Image::IRegion* GetRegion() const override { return nullptr; }
    uint32_t GetBackgroundColor() const override { return 0; }
    TextRendering::ILayout* GetLayout() override { return nullptr; }

private:
    int type;
    PObj::CUnicodeString id;
};

// A text block (type 0) or a picture block (type 2, background or not) with a region of rectangles.
class CBlock : public TextRendering::IRenderedTextOrBarcodeBlock, public TextRendering::IRenderedPictureBlock {
public:
    // The type and the id go into a CInput held by the block, so GetBlock returns the same input
    // on each call. One class plays both text and picture: the type is told by the input alone,
    // since IsTextBlock answers true for a picture as well. The background flag matters only where
    // the block is asked as a picture.
    CBlock(int type, std::vector<PObj::CRect> rects, bool background = false, const PObj::CUnicodeString& id = PObj::CUnicodeString())
        : input(new CInput(type, id)), rects(std::move(rects)), background(background)
    {
    }
    bool IsValid() const override { return true; }
    // These are the bounds of all rectangles together, so they can cover points the region leaves
    // out. The L-shape of (0, 0, 1000, 300) and (0, 300, 300, 1000) has the bounds (0, 0, 1000,
    // 1000), which hold (500, 500) although neither rectangle does. The hit search test depends on
    // this difference.
    PObj::CRect GetRect() const override { return region()->GetBoundingRect(); }
    int GetChildrenCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedItem> GetChild(int) const override { return {}; }
    TextRendering::IBlock* GetBlock() const override { return input.Ptr(); }
    PObj::CPtr<TextRendering::IRenderedText> GetRenderedText() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetLayoutRegion() const override { return region(); }
    PObj::CPtr<Image::IRegion> GetCurrentRegion() const override { return region(); }
    uint32_t GetBackgroundColor() const override { return EditorNoColor; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
    bool IsTextBlock() const override { return true; }
    int GetTextsCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedText> GetText(int) const override { return {}; }
    PObj::CPtr<Image::IRegion> GetRegion() const override { return region(); }
    PObj::CPtr<Image::IRegion> GetImageRegion() const override { return region(); }
    PObj::CUnicodeString GetPictureBlockId() const override { return input->GetId(); }
    bool IsBackground() const override { return background; }

private:
    // Builds a new region from the stored rectangles on every call. A caller that changes its
    // region leaves the block as it was, and two results must be compared by content, not by
    // pointer.
    PObj::CPtr<Image::IRegion> region() const
    {
        PObj::CPtr<Image::IRegion> r = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        for (const PObj::CRect& rect : rects)
            r->AddRect(rect);
        return r;
    }
    PObj::CPtr<TextRendering::IBlock> input;
    std::vector<PObj::CRect> rects;
    bool background;
};

// A layout whose block list the tests edit directly. Changing the list tells nobody: a test first
// brings the list to its new state and then calls the item's Notify method itself, with indices
// that match the change.
class CLayout : public TextRendering::IRenderedLayout, public CNotifySourceImpl<TextRendering::IRenderedLayoutNotification> {
public:
    bool IsValid() const override { return true; }
    // Fixed and larger than every block the tests put in, so it does not follow the list when
    // blocks come or go.
    PObj::CRect GetRect() const override { return PObj::CRect(0, 0, 20000, 20000); }
    int GetChildrenCount() const override { return GetBlocksCount(); }
    PObj::CPtr<TextRendering::IRenderedItem> GetChild(int index) const override { return GetBlock(index).Ptr(); }
    int GetBlocksCount() const override { return static_cast<int>(blocks.size()); }
    // The checked access throws std::out_of_range on a wrong index, so an item that asks beyond
    // the list fails at once instead of reading a stray pointer.
    PObj::CPtr<TextRendering::IRenderedBlock> GetBlock(int index) const override { return blocks.at(static_cast<size_t>(index)); }
    TextRendering::ILayout* GetLayout() const override { return nullptr; }
    PObj::CPtr<TextRendering::IRenderedBlock> Add(CBlock* block)
    {
        // Blocks enter the list through their text interface whatever their type, the background
        // picture of the hit search test included.
        blocks.push_back(PObj::CPtr<TextRendering::IRenderedBlock>(static_cast<TextRendering::IRenderedTextOrBarcodeBlock*>(block)));
        return blocks.back();
    }
    std::vector<PObj::CPtr<TextRendering::IRenderedBlock>> blocks;
};

// An index array filled with the values.
struct Indices : PObj::CArray<int> {
    // Keeps the values in the order written, unsorted, so a test can hand over {3, 1} and see
    // whether the receiver puts the indices in order itself.
    Indices(std::initializer_list<int> values)
    {
        for (int v : values)
            Add(v);
    }
};

// The rendered blocks of the layout item's children, as positions in the list given.
std::vector<int> Order(CEditorItem* layout, const std::vector<PObj::CPtr<TextRendering::IRenderedBlock>>& all)
{
    // Compares the rendered blocks by identity, not by place or id. A child whose block is not in
    // the list adds nothing, so it shows up as a result that is too short. The cast goes from the
    // child's node to its block interface, which has to be the same pointer the list holds.
    std::vector<int> order;
    for (CEditorItem* child = layout->First(); child; child = child->Next())
        for (size_t i = 0; i < all.size(); i++)
            if (dynamic_cast<TextRendering::IRenderedBlock*>(child->RenderedNode()) == all[i].Ptr())
                order.push_back(static_cast<int>(i));
    return order;
}

// --- a page of the engine shown by the render system --------------------------------------------

// A 300 dpi page of 1000 x 1400 pixels; at scale 30000 one visible pixel is one image pixel.
class PageItems : public EditorTesting::PageFixture {
protected:
    void SetUp() override
    {
        // The base class has to run first, as it provides the page whose root block is taken here.
        // The Text and Picture helpers add their blocks to this root.
        PageFixture::SetUp();
        root = page->GetLayout()->GetBlock();
    }
    ::IBlock* Text(const PObj::CRect& rect, const std::vector<std::wstring>& paragraphs, int role = 0)
    {
        ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, rect);
        // The role is what sets the titles apart among otherwise equal text blocks: StructuredPage
        // passes 1 for the header and 2 for the footer, and other texts keep 0.
        PObj::CheckCast<::ITextBlock>(block)->SetRole(role);
        EngineTesting::AddText(page, block, paragraphs);
        return block;
    }
    ::IBlock* Picture(const PObj::CRect& rect) { return EngineTesting::AddBlock(root, Engine::BT_Picture, rect); }
    // The page: a header and a footer title, a section of two columns, an incut.
    void StructuredPage()
    {
        header = Text(PObj::CRect(100, 30, 900, 80), {L"Chapter heading of the page"}, 1);
        Text(PObj::CRect(100, 100, 480, 600), {L"The river bent twice before it reached the mill."});
        Text(PObj::CRect(520, 100, 900, 600), {L"Evening fell slowly over the quiet harbour town."});
        ::IBlock* incut = Text(PObj::CRect(300, 1050, 700, 1150), {L"A boxed remark."});
        footer = Text(PObj::CRect(100, 1300, 900, 1350), {L"Page footer line"}, 2);
        // The section comes first and its columns follow it. They share its top 100 and bottom
        // 1020 and split its width into 100 to 480 and 520 to 900, which leaves a gutter of 40
        // pixels. The titles and the incut name their block, while the two column texts are tied
        // to their columns only by lying inside the rectangles.
        PObj::CArray<CPageStructureItem> items;
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_HeaderTitle, PObj::CRect(100, 30, 900, 80), header));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_Section, PObj::CRect(100, 100, 900, 1020), nullptr, 2));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_Column, PObj::CRect(100, 100, 480, 1020)));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_Column, PObj::CRect(520, 100, 900, 1020)));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_Incut, PObj::CRect(300, 1050, 700, 1150), incut));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_FooterTitle, PObj::CRect(100, 1300, 900, 1350), footer));
        page->GetPageStructure()->SetItems(items);
    }
    // The structured page shown by its structure, keeping it.
    CEditorPageStructure* ShowStructured()
    {
        // The structure has to be set before ShowPage builds the tree from the page. The cast
        // below gives null when the tree is of another type, so callers assert the result before
        // they use it.
        StructuredPage();
        ShowPage(EVM_PageStructure, 0x1000);
        return dynamic_cast<CEditorPageStructure*>(system->Tree());
    }
    // Whether drawing the item with one layer raises an internal error.
    static bool RaisesOnOneLayer(const CEditorItem* item)
    {
        // EDL_Text stands for the single layers here; the others are not tried. The small canvas
        // is enough because only the error counts, not the picture.
        return RaisesInternalError([&] {
            CCanvas canvas(10, 10);
            item->Draw(canvas.Context(), EDL_Text, PObj::CRect(0, 0, 10, 10));
        });
    }
    // Uses the scale of the moment, so a rectangle converted before a call of SetScale no longer
    // fits what is drawn after it.
    PObj::CRect Visible(const PObj::CRect& render) const { return system->ScaleSystem()->RenderToVisible(render); }
    // The clip reaches to 1048576 in both directions, far beyond the page, so no item is left out
    // for lying outside it.
    void DrawTree(CCanvas& canvas) const { system->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20)); }

    ::IBlock* root = nullptr;
    ::IBlock* header = nullptr;
    ::IBlock* footer = nullptr;
};

// Items that record the order they are drawn in.
std::vector<std::string> drawn;

class CDrawnPicture : public CEditorPicture {
public:
    // The block is passed on by its picture interface, while CDrawnText below takes the same kind
    // of block by its text interface. That choice of base class, not the block's type number,
    // decides which kind of item the layout sees.
    CDrawnPicture(CRenderSystemX* system, CBlock* block, std::string name)
        : CEditorPicture(system, &static_cast<TextRendering::IRenderedPictureBlock&>(*block)), name(std::move(name))
    {
    }
    // Replaces the real drawing, so the order can be checked without looking at pixels. The shared
    // list is only appended to, and a test has to clear it before each drawing it wants to judge.
    void Draw(CGContext*, unsigned layers, const PObj::CRect&) const override
    {
        EXPECT_EQ(static_cast<unsigned>(EDL_All), layers);
        drawn.push_back(name);
    }
    std::string name;
};

class CDrawnText : public CEditorTextOrBarcodeBlock {
public:
    CDrawnText(CRenderSystemX* system, CBlock* block, std::string name)
        : CEditorTextOrBarcodeBlock(system, static_cast<TextRendering::IRenderedTextOrBarcodeBlock*>(block)), name(std::move(name))
    {
    }
    void Draw(CGContext*, unsigned, const PObj::CRect&) const override { drawn.push_back(name); }
    std::string name;
};

// Dark pixels of a row between x0 and x1 of a canvas 1000 pixels wide.
int DarkInRow(const CCanvas& canvas, int y, int x0, int x1)
{
    // The range is cut to 0 to 999 and x1 itself is not counted; the row is not checked, so y must
    // lie on the canvas. Only the lowest byte of a pixel is compared, which is enough for black
    // and grey ink. Black under the title veil comes out near 155 and so is not counted as dark,
    // being above 0x80, which is 128.
    int dark = 0;
    for (int x = std::max(0, x0); x < std::min(x1, 1000); x++)
        if ((canvas.At(x, y) & 0xFF) < 0x80)
            dark++;
    return dark;
}

// --- doubles of a section's streams ---------------------------------------------------------------

using EditorTesting::CItemFace;

// A column or an incut without elements; an incut's region is its rectangle.
class CStream : public CItemFace<TextRendering::IRenderedIncut>, public CNotifySourceImpl<TextRendering::IRenderedPageStreamNotification> {
public:
    explicit CStream(const PObj::CRect& r) { rect = r; }
    int GetElementsCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedPageElement> GetElement(int) const override { return {}; }
    // A new region on each call, made from the rectangle the stream was built with. The editing
    // region is the same shape, so a hit and the painted area agree.
    PObj::CPtr<Image::IRegion> GetRegion() const override
    {
        PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        region->SetRect(rect);
        return region;
    }
    PObj::CPtr<Image::IRegion> GetEditingRegion() const override { return GetRegion(); }
    // The canvas keeps its bytes in the opposite order: 0x0000FF given here is read back from a
    // painted pixel as 0xFF0000, the value SectionEdgeCases expects.
    uint32_t GetBackgroundColor() const override { return 0x0000FF; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
};

// A plain column: a stream that is no incut.
class CColumn : public CItemFace<TextRendering::IRenderedPageStream>, public CNotifySourceImpl<TextRendering::IRenderedPageStreamNotification> {
public:
    // Needs to be a class of its own, because CStream also implements the incut interface. In a
    // section this one is expected to become an ordinary flow, and the test checks that its item
    // is not a CEditorIncut.
    explicit CColumn(const PObj::CRect& r) { rect = r; }
    int GetElementsCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedPageElement> GetElement(int) const override { return {}; }
};

// Columns are listed in reading order, not by their place from left to right. With rtl set, the
// test puts the rightmost rectangle at index 0; the flag does not reorder anything by itself.
class CMain : public CItemFace<TextRendering::IRenderedMainText> {
public:
    int GetColumnsCount() const override { return static_cast<int>(columns.size()); }
    PObj::CPtr<TextRendering::IRenderedPageStream> GetColumn(int index) const override { return columns.at(static_cast<size_t>(index)); }
    bool IsRightToLeft() const override { return rtl; }
    std::vector<PObj::CPtr<TextRendering::IRenderedPageStream>> columns;
    bool rtl = false;
};

// While main stays null the section counts as one without main text, and its streams then start at
// child 0. Tests set both fields before the item's Create reads them.
class CSection : public CItemFace<TextRendering::IRenderedPageSection>, public CNotifySourceImpl<TextRendering::IRenderedPageSectionNotification> {
public:
    PObj::CPtr<TextRendering::IRenderedMainText> GetMainText() const override { return main; }
    int GetStreamsCount() const override { return static_cast<int>(streams.size()); }
    PObj::CPtr<TextRendering::IRenderedPageStream> GetStream(int index) const override { return streams.at(static_cast<size_t>(index)); }
    PObj::CPtr<Image::IRegion> GetRegion() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetEditingRegion() const override { return {}; }
    uint32_t GetBackgroundColor() const override { return EditorNoColor; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
    PObj::CPtr<TextRendering::IRenderedMainText> main;
    std::vector<PObj::CPtr<TextRendering::IRenderedPageStream>> streams;
};

}  // namespace EditorPageItemsTesting

using namespace EditorPageItemsTesting;

// --- layout -------------------------------------------------------------------------------------

TEST_F(PageItems, LayoutNotificationsKeepTheChildrenInTheLayoutsOrder)
{
    // This engine page only gives the render system something to show. The layout item under test
    // is built by hand over a double and is not part of the system's tree.
    Text(PObj::CRect(10, 10, 50, 50), {L"Anchor"});
    ShowPage(EVM_Message, 0);
    PObj::CPtr<CLayout> layout(new CLayout);
    std::vector<PObj::CPtr<TextRendering::IRenderedBlock>> all;
    for (int i = 0; i < 5; i++)
        all.push_back(PObj::CPtr<TextRendering::IRenderedBlock>(
            static_cast<TextRendering::IRenderedTextOrBarcodeBlock*>(new CBlock(0, {PObj::CRect(0, i * 100, 100, i * 100 + 90)}))));
    for (int i : {0, 2, 4})
        layout->blocks.push_back(all[static_cast<size_t>(i)]);
    CEditorLayout item(system.get(), layout);
    item.Create();
    EXPECT_EQ((std::vector<int>{0, 2, 4}), Order(&item, all));

    // Added at 3 and 1: 1 first, so that 3 is a valid place when it comes.
    layout->blocks = {all[0], all[1], all[2], all[3], all[4]};
    // Traced from children 0, 2, 4: block 1 goes in at place 1 and gives 0, 1, 2, 4, then block 3
    // at place 3 gives 0, 1, 2, 3, 4. Taken in the order passed, block 3 would land behind 4 and
    // the result would be 0, 1, 2, 4, 3. The block list already has its new state when the
    // notification comes.
    item.NotifyLayoutBlocksAdded(layout, Indices({3, 1}));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Order(&item, all));

    // Deleted 1 and 3: 3 first; a range on a deleted block is reset with it.
    system->SelectionSystem()->Range().SetLocation(item.Child(3), 0, true, 3);
    layout->blocks = {all[0], all[2], all[4]};
    // The indices are places in the old list. Removing 3 and then 1 leaves 0, 2, 4; removing 1
    // first would shift the rest, and index 3 would then take block 4 instead of block 3.
    item.NotifyLayoutBlocksDeleted(layout, Indices({1, 3}), {});
    EXPECT_EQ((std::vector<int>{0, 2, 4}), Order(&item, all));
    EXPECT_EQ(nullptr, system->SelectionSystem()->Range().Cursor().GetItem());

    // Renumbered (2, 0, 1): old child 0 third, old 1 first, old 2 second.
    layout->blocks = {all[2], all[4], all[0]};
    // Entry i is the new place of old child i. With {2, 0, 1}, children 0, 2, 4 become 2, 4, 0.
    // Read the other way round, as the old place of new child i, the same numbers would give 4, 0,
    // 2, so this permutation tells the two readings apart.
    item.NotifyLayoutBlocksRenumbered(layout, Indices({2, 0, 1}));
    EXPECT_EQ((std::vector<int>{2, 4, 0}), Order(&item, all));

    // Another layout's notification, and a count that does not match, are internal errors.
    PObj::CPtr<CLayout> other(new CLayout);
    EXPECT_TRUE(RaisesInternalError([&] { item.NotifyLayoutBlocksAdded(other, Indices({})); }));
    // Two indices for three children. The count is compared with the children the item holds, so a
    // partial renumbering is refused and not applied in part.
    EXPECT_TRUE(RaisesInternalError([&] { item.NotifyLayoutBlocksRenumbered(layout, Indices({0, 1})); }));
    // The item lives on the stack and refers to the system, so its children are taken down here,
    // while the fixture and the layout still exist.
    item.Delete();
}

// Checks the ranking of FindBlockByPoint one rule at a time: a foreground block before a
// background one, then the smaller bounds, then a hit in the region, then the earlier place in the
// layout. Each point is chosen so that the rules above the one tested do not decide.
TEST_F(PageItems, LayoutHitSearchPrefersForegroundRegionsAndSmallerBlocks)
{
    ShowPage(EVM_Message, 0x1);
    PObj::CPtr<CLayout> layout(new CLayout);
    // 0: a background picture over everything; 1: an L-shaped text whose bounds cover (500, 500)
    // but not its region; 2: a large text holding (500, 500) in its region; 3 and 4: two equal
    // small squares at the same place.
    layout->Add(new CBlock(2, {PObj::CRect(0, 0, 2000, 2000)}, true));
    layout->Add(new CBlock(0, {PObj::CRect(0, 0, 1000, 300), PObj::CRect(0, 300, 300, 1000)}));
    // Its bounds measure 1000 by 1000, the same as those of the L-shape before it. At (500, 500)
    // size therefore decides nothing, and block 2 wins only because its region holds the point,
    // although block 1 comes earlier. At (250, 250) both regions hold the point and the earlier
    // block 1 wins.
    layout->Add(new CBlock(0, {PObj::CRect(200, 200, 1200, 1200)}));
    layout->Add(new CBlock(0, {PObj::CRect(1500, 1500, 1600, 1600)}));
    layout->Add(new CBlock(0, {PObj::CRect(1500, 1500, 1600, 1600)}));
    // At (2160, 500) this block has the point in its region, but its bounds are 1350 by 300, or
    // 405000. The next block's bounds are 100 by 1000, or 100000, and hold the point between its
    // two parts. The smaller bounds win, and the hit is reported as outside the region.
    layout->Add(new CBlock(0, {PObj::CRect(2150, 400, 3500, 700)}));
    layout->Add(new CBlock(0, {PObj::CRect(2100, 0, 2200, 100), PObj::CRect(2100, 900, 2200, 1000)}));  // tall bounds, small parts
    CEditorLayout item(system.get(), layout);
    item.Create();
    struct CCase {
        const char* What;
        PObj::CPoint Point;
        int Child;  // -1 none
        bool InRegion;
    };
    const CCase cases[] = {
        {"only the background picture", PObj::CPoint(1800, 100), 0, true},
        {"a foreground block beats the background", PObj::CPoint(250, 250), 1, true},
        {"in the region beats bounds only", PObj::CPoint(500, 500), 2, true},
        {"equal areas: the earlier block", PObj::CPoint(1550, 1550), 3, true},
        {"bounds only but smaller beats a larger region", PObj::CPoint(2160, 500), 6, false},
        {"outside everything", PObj::CPoint(5000, 5000), -1, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Starts as the opposite of the expected answer, so the search has to write the flag in
        // each case, also when it finds nothing.
        bool inRegion = !c.InRegion;
        CEditorItem* found = item.FindBlockByPoint(c.Point, inRegion);
        EXPECT_EQ(c.Child < 0 ? nullptr : item.Child(c.Child), found);
        EXPECT_EQ(c.InRegion, inRegion);
    }
    // Block-structure mode: the active child wins wherever its rectangle holds the point.
    item.Child(2)->Activate(true);
    EXPECT_EQ(item.Child(2), item.FindItemByPoint(PObj::CPoint(250, 250)));
    item.Delete();
}

// Draw has to sort its children into passes, because the children are inserted in an order that
// matches none of the expected ones. The items record their names instead of painting, so the list
// shows the passes directly.
TEST_F(PageItems, LayoutDrawsPicturesThenUnrecognisedThenTextsThenOthersAndTheActiveBlockLast)
{
    ::IBlock* recognised = Text(PObj::CRect(10, 10, 50, 50), {L"Recognised words"});
    ::IBlock* bare = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(60, 10, 90, 50));
    // Of the two engine blocks only this one gets the recognised flag. The doubles borrow the ids
    // of these blocks, and through the id the layout item learns whether a text was recognised.
    PObj::CheckCast<IBinaryAttributes>(recognised)->ChangeAttributes(0, ::IBlock::F_Recognized);
    ShowPage(EVM_Message, 0x1);
    PObj::CPtr<CLayout> layout(new CLayout);
    CEditorLayout item(system.get(), layout);
    // Created while the layout is still empty, so it builds no children of its own. The recording
    // items are inserted afterwards and are the only children.
    item.Create();
    auto block = [&](int type, const PObj::CUnicodeString& id) {
        // All doubles share the square from 0 to 500. They are therefore inside or outside a clip
        // together, and any difference in the drawing order comes from type, recognition and
        // activity.
        PObj::CPtr<CBlock> b(new CBlock(type, {PObj::CRect(0, 0, 500, 500)}, false, id));
        layout->Add(b);
        return b;
    };
    const PObj::CUnicodeString known = recognised->GetId();
    // In layout order: an active text, a recognised text, a picture, a text without recognition, a
    // text gone from the engine, and a second picture.
    item.InsertChild(new CDrawnText(system.get(), block(0, known), "active text"));
    item.InsertChild(new CDrawnText(system.get(), block(0, known), "text"));
    item.InsertChild(new CDrawnPicture(system.get(), block(2, known), "picture"));
    item.InsertChild(new CDrawnText(system.get(), block(0, bare->GetId()), "unrecognised"));
    // No engine block has this id, so the lookup finds nothing. The item must still be drawn, in
    // the pass of the unrecognised texts and after the one that stands before it in the layout.
    item.InsertChild(new CDrawnText(system.get(), block(0, L"{00000000-0000-0000-0000-000000000000}"), "gone"));
    item.InsertChild(new CDrawnPicture(system.get(), block(2, known), "second picture"));
    // The first child is the one made active, so it has to move from the first place to the very
    // end. An active last child would prove nothing.
    item.Child(0)->Activate(true);
    CCanvas canvas(100, 100);
    drawn.clear();
    item.Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1000, 1000));
    EXPECT_EQ((std::vector<std::string>{"picture", "second picture", "unrecognised", "gone", "text", "active text"}), drawn);
    // Only blocks under the clip are drawn.
    drawn.clear();
    // The clip starts at 600, past the shared square that ends at 500, so none of the six items
    // may be asked to draw.
    item.Draw(canvas.Context(), EDL_All, PObj::CRect(600, 600, 700, 700));
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(RaisesInternalError([&] { item.Draw(canvas.Context(), EDL_Text, PObj::CRect(0, 0, 10, 10)); }));
    item.Delete();
}

// The separator between two neighbouring blocks is looked for at a computed row, both where the
// blocks leave a gap and where they overlap, and then looked for again while printing, when it
// must be absent.
TEST_F(PageItems, PlainTextSeparatorsLieAtTheIntegerMidlineAndNeverPrint)
{
    Text(PObj::CRect(100, 100, 900, 300), {L"Upper block of words."});
    Text(PObj::CRect(100, 351, 900, 500), {L"Lower block of prose."});
    // Starts at 480, above the end of the second block at 500, so this pair overlaps by 20 image
    // pixels, while the first pair leaves a gap of 51.
    Text(PObj::CRect(100, 480, 900, 700), {L"Overlapping third block."});
    ShowPage(EVM_ExactPage, 0);
    auto* exact = dynamic_cast<CEditorExactPage*>(system->Tree());
    ASSERT_NE(nullptr, exact);
    CEditorLayout* layout = exact->GetLayoutChildItem();
    ASSERT_EQ(3, layout->ChildrenCount());
    CCanvas canvas(1000, 1400);
    DrawTree(canvas);
    const PObj::CRect a = Visible(layout->Child(0)->GetRenderedRect()), b = Visible(layout->Child(1)->GetRenderedRect()),
                      c = Visible(layout->Child(2)->GetRenderedRect());
    const PObj::CRect page = Visible(system->Tree()->GetRenderedRect());
    for (const auto& pair : {std::make_pair(a, b), std::make_pair(b, c)}) {
        // Sorting the two edges gives the same middle for a gap and for an overlap. In image
        // pixels the gap from 300 to 351 has its middle at 325, since integer division drops the
        // half, and the overlap from 480 to 500 has it at 490.
        const int top = std::min(pair.first.bottom, pair.second.top), bottom = std::max(pair.first.bottom, pair.second.top);
        const int y = (pair.first.bottom + pair.second.top) / 2;
        ASSERT_EQ((top + bottom) / 2, y);
        // Dotted: about every other pixel of the row is dark; the row outside the blocks' text too.
        EXPECT_GT(DarkInRow(canvas, y, page.left, page.right), (std::min<int>(page.right, 1000) - page.left) / 3) << y;
        // The rows directly above and below have to be nearly empty, which shows that the
        // separator is a single pixel high and that the dark pixels counted in its row are not
        // letters.
        EXPECT_LT(DarkInRow(canvas, y - 1, page.left, page.right) + DarkInRow(canvas, y + 1, page.left, page.right), 20) << y;
    }
    CCanvas printed(1000, 1400);
    system->SetPrinting(true);
    DrawTree(printed);
    // The printing state belongs to the system, not to one drawing, so it is switched off again
    // before anything else is drawn.
    system->SetPrinting(false);
    const int y = (a.bottom + b.top) / 2;
    EXPECT_LT(DarkInRow(printed, y, page.left, page.right), 3);
}

TEST_F(PageItems, APageWithoutBlocksShowsBlankPageGreyAndCentred)
{
    for (int mode : {EVM_ExactPage, EVM_PageStructure}) {
        SCOPED_TRACE(mode);
        // Each mode gets the flag it is used with elsewhere in these tests: 0x1000 keeps the page
        // structure, and 0x1 shows the exact page with its blocks.
        ShowPage(mode, mode == EVM_PageStructure ? 0x1000 : 0x1);
        ASSERT_NE(nullptr, system->Tree());
        EXPECT_TRUE(system->IsFullScreenMessage());
        if (auto* exact = dynamic_cast<CEditorExactPage*>(system->Tree())) {
            EXPECT_EQ(0, exact->GetLayoutChildItem()->ChildrenCount());
            EXPECT_TRUE(exact->GetLayoutChildItem()->IsFake());
        }
        // The message is centred in the window, not on the page. A window of 400 by 300 puts the
        // expected middle at (200, 150), which the checks below use.
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 400, 300));
        CCanvas canvas(400, 300);
        DrawTree(canvas);
        // Grey ink near the middle only, none black.
        PObj::CRect ink(400, 300, 0, 0);
        bool black = false;
        for (int yy = 0; yy < 300; yy++)
            for (int xx = 0; xx < 400; xx++)
                if (!canvas.IsWhite(xx, yy)) {
                    ink.left = std::min<LONG>(ink.left, xx);
                    ink.top = std::min<LONG>(ink.top, yy);
                    ink.right = std::max<LONG>(ink.right, xx + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, yy + 1);
                    black = black || (canvas.At(xx, yy) & 0xFF) < 0x30;
                }
        ASSERT_FALSE(ink.IsRectEmpty());
        EXPECT_FALSE(black);
        EXPECT_NEAR(200, (ink.left + ink.right) / 2, 6);
        EXPECT_NEAR(150, (ink.top + ink.bottom) / 2, 8);
        // The loop shows the page anew in the other mode, so the old tree is taken down and the
        // window gets the size of the whole page back.
        system->Delete();
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1000, 1400));
    }
}

// The press is reported as not handled in both modes, so the return value alone does not tell what
// happened. The difference lies in the range: it is cleared normally and kept in redaction mode.
TEST_F(PageItems, APressOutsideEveryBlockResetsTheSelectionExceptInRedactionMode)
{
    Text(PObj::CRect(100, 100, 500, 300), {L"Words to place the caret in."});
    ShowPage(EVM_ExactPage, 0x1);
    auto* exact = dynamic_cast<CEditorExactPage*>(system->Tree());
    ASSERT_NE(nullptr, exact);
    CEditorItem* text = exact->GetLayoutChildItem()->Child(0);
    CEditorRange& range = system->SelectionSystem()->Range();
    // Anywhere, even outside the page, the exact page offers the press to the layout.
    EXPECT_EQ(exact->GetLayoutChildItem(), exact->FindItemByPoint(PObj::CPoint(-500, 90000)));
    for (bool redaction : {false, true}) {
        SCOPED_TRACE(redaction);
        // The setting can only be flipped, not set to a value, so it is flipped only when it
        // differs from the mode this round needs.
        if (settings->IsInRedactionMode() != redaction)
            settings->ReverseRedactionMode();
        // Placed again in each round, because the round without redaction is expected to clear it.
        range.SetLocation(text->First()->First(), 3, true, 3);
        EXPECT_FALSE(exact->OnLButton(PObj::CPoint(5000, 6000), 0x1, true, false));
        EXPECT_EQ(redaction, range.Cursor().IsSet());
    }
}

// --- exact page and separators --------------------------------------------------------------------

TEST_F(PageItems, BlackSeparatorsLieUnderTheBlocksAndOnlyTheirFlagRebuildsThem)
{
    Text(PObj::CRect(100, 100, 480, 500), {L"Left column of the page."});
    // Eight pixels wide and 400 high. The page is built with a picture block, yet the exact page
    // is expected to show it as one black separator.
    Picture(PObj::CRect(495, 100, 503, 500));  // a rule between the columns
    Text(PObj::CRect(520, 100, 900, 500), {L"Right column of the page."});
    ShowPage(EVM_ExactPage, 0x1 | 0x10000);
    auto* exact = dynamic_cast<CEditorExactPage*>(system->Tree());
    ASSERT_NE(nullptr, exact);
    ASSERT_EQ(2, exact->ChildrenCount());
    CEditorBlackSeparators* separators = exact->GetSeparatorsChildItem();
    ASSERT_NE(nullptr, separators);
    ASSERT_EQ(1, separators->ChildrenCount());
    auto* rule = PObj::CheckCast<TextRendering::IRenderedBlackSeparator>(separators->First()->RenderedNode());

    // Width in visible units: zero draws nothing; otherwise one line that wide.
    struct CCase {
        int Scale;
    };
    // At 30000 one visible pixel is one image pixel, so a line of 8 image pixels comes to 8, to 4
    // at 15000, and to 0.16 at 600. The scales thus run from a wide line to one thinner than a
    // pixel, which has to vanish and not be rounded up to a hairline.
    for (int scale : {30000, 15000, 600}) {
        SCOPED_TRACE(scale);
        system->ScaleSystem()->SetScale(scale);
        // Width and end points are converted anew after each change of scale, in the same way as
        // the drawing converts them.
        const int width = system->ScaleSystem()->RenderToVisible(rule->GetWidth());
        const PObj::CPoint start = system->ScaleSystem()->RenderToVisible(rule->GetStart());
        const PObj::CPoint end = system->ScaleSystem()->RenderToVisible(rule->GetEnd());
        CCanvas canvas(1000, 1400);
        separators->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
        // Measured half way down the line, away from its ends, in a window of 20 pixels to each
        // side of its start. One pixel of difference is allowed for the rounding of the edges.
        const int y = (start.y + end.y) / 2;
        int dark = 0;
        for (int x = std::max(0, start.x - 20); x < start.x + 20; x++)
            dark += (canvas.At(x, y) & 0xFF) < 0x80 ? 1 : 0;
        if (width == 0)
            EXPECT_EQ(0, dark);
        else
            EXPECT_NEAR(width, dark, 1);
    }
    system->ScaleSystem()->SetScale(30000);

    // Another flag leaves the separators as they are; flag 0x10000 rebuilds only them.
    CEditorLayout* layout = exact->GetLayoutChildItem();
    // The pointer is kept only to show that an unrelated flag leaves the line untouched. After the
    // rebuild it must not be followed any more, so only the number of lines is checked then.
    CEditorItem* line = separators->First();
    exact->HandleEditorSettingsChanged(0x1);
    EXPECT_EQ(line, separators->First());
    exact->HandleEditorSettingsChanged(0x10000);
    EXPECT_EQ(layout, exact->GetLayoutChildItem());
    EXPECT_EQ(separators, exact->GetSeparatorsChildItem());
    EXPECT_EQ(1, separators->ChildrenCount());
    EXPECT_TRUE(RaisesOnOneLayer(exact));
}

// --- page structure -------------------------------------------------------------------------------

TEST_F(PageItems, PageStructureTitlesComeAndGoWithTheirFlag)
{
    CEditorPageStructure* structure = ShowStructured();
    ASSERT_NE(nullptr, structure);
    ASSERT_EQ(3, structure->ChildrenCount());
    EXPECT_EQ(structure->GetHeaderRunningTitle(), structure->Child(0));
    EXPECT_EQ(structure->GetTextWithoutRunningTitles(), structure->Child(1));
    EXPECT_EQ(structure->GetFooterRunningTitle(), structure->Child(2));
    EXPECT_TRUE(structure->GetHeaderRunningTitle()->RunningTitle()->IsHeader());

    // Shift with an arrow in the header: the header alone answers.
    CEditorItem* headerText = structure->GetHeaderRunningTitle()->First();
    CEditorItem* paragraph = headerText->First()->First();
    CEditorRange& range = system->SelectionSystem()->Range();
    range.SetLocation(paragraph, 2, true, 3);
    // The key handler gets this copy, so the live range that the next check reads is a different
    // object from the one passed in.
    CEditorRange copy = range;
    structure->OnKeyDown(39, true, false, &copy);
    EXPECT_TRUE(structure->GetHeaderRunningTitle()->IsItemInside(range.Cursor().GetItem()));

    // Hiding the titles: the items go (the range moves out of them), the text is child 0, and the
    // placeholders show unless printing.
    settings->SetFlags(0x80, true);
    structure->HandleEditorSettingsChanged(0x80);
    ASSERT_EQ(1, structure->ChildrenCount());
    EXPECT_EQ(structure->GetTextWithoutRunningTitles(), structure->Child(0));
    EXPECT_EQ(nullptr, structure->GetHeaderRunningTitle());
    // Two outcomes are accepted: no item under the cursor, or one that still belongs to the
    // structure. What must not remain is a cursor pointing into the removed header.
    EXPECT_FALSE(range.Cursor().GetItem() && !structure->IsItemInside(range.Cursor().GetItem()));
    // The title's item is gone by now, so its place comes from the rendered page structure, which
    // still knows it. The point below is set 3 pixels inside, clear of the placeholder's frame.
    const PObj::CRect title = Visible(structure->PageStructure()->GetHeaderRunningTitle()->GetTitleRect());
    const PObj::CPoint inside(title.left + 3, title.top + 3);
    CCanvas shown(1000, 1400);
    DrawTree(shown);
    uint32_t frame = 0, fill = 0;
    CHiddenEditorItemDrawer(system.get()).HiddenItemColors(settings->GetTextBlockColor(), frame, fill);
    // Swaps the first and third bytes, since the drawer's colours keep red lowest and the canvas
    // keeps it highest: 0x0000FF becomes 0xFF0000, and the middle byte stays.
    const uint32_t rgb = ((fill & 0xFF) << 16) | (fill & 0xFF00) | ((fill >> 16) & 0xFF);
    EXPECT_EQ(rgb, shown.At(inside.x, inside.y));
    CCanvas printed(1000, 1400);
    system->SetPrinting(true);
    DrawTree(printed);
    system->SetPrinting(false);
    EXPECT_TRUE(printed.IsWhite(inside.x, inside.y));

    // Showing them again: header first, footer last.
    settings->SetFlags(0x80, false);
    structure->HandleEditorSettingsChanged(0x80);
    ASSERT_EQ(3, structure->ChildrenCount());
    // The titles are looked up by place and type, because showing them again creates new items and
    // pointers taken before the hiding are no longer good.
    EXPECT_NE(nullptr, dynamic_cast<CEditorRunningTitle*>(structure->First()));
    EXPECT_NE(nullptr, dynamic_cast<CEditorRunningTitle*>(structure->Last()));
    EXPECT_TRUE(RaisesOnOneLayer(structure));
}

// Printing leaves out the veil, so the printed canvas shows what lies beneath it on screen. The
// two pictures are compared pixel by pixel, which tests the colour and the strength of the veil at
// once.
TEST_F(PageItems, RunningTitlesAreVeiledOnScreenOnlyAndCutToThePageWhenKeepingStructure)
{
    CEditorPageStructure* structure = ShowStructured();
    ASSERT_NE(nullptr, structure);
    CEditorRunningTitle* title = structure->GetHeaderRunningTitle();
    ASSERT_NE(nullptr, title);
    const PObj::CRect area = Visible(title->GetRunningTitleRect(false));
    CCanvas shown(1000, 1400), printed(1000, 1400);
    DrawTree(shown);
    system->SetPrinting(true);
    DrawTree(printed);
    system->SetPrinting(false);
    // Every pixel of the title area is the printed pixel blended with 0xF0F0F0 at 165/255.
    auto blend = [](uint32_t under) {
        uint32_t result = 0;
        for (int shift : {0, 8, 16}) {
            const double u = (under >> shift) & 0xFF;
            // Traced for one channel: white, 255, gives 90 plus 155.3 and so 245, and black gives
            // 155. The veiled words therefore stay readable as grey on nearly white.
            result |= static_cast<uint32_t>(std::lround(u * 90.0 / 255 + 0xF0 * 165.0 / 255)) << shift;
        }
        return result;
    };
    int checked = 0, inked = 0;
    // Every second row and third column is sampled, two pixels in from the edges, where rounding
    // of the area could mix in unveiled pixels.
    for (int y = area.top + 2; y < area.bottom - 2; y += 2)
        for (int x = area.left + 2; x < area.right - 2; x += 3) {
            const uint32_t under = printed.At(x, y), over = shown.At(x, y);
            // Each channel may differ by 2, which allows for rounding in the real blending.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>((blend(under) >> shift) & 0xFF), static_cast<int>((over >> shift) & 0xFF), 2) << x << "," << y;
            checked++;
            // Counts samples that are not white beneath the veil. Without such samples the
            // comparison would only prove that blank paper is veiled.
            inked += printed.IsWhite(x, y) ? 0 : 1;
        }
    EXPECT_GT(checked, 100);
    EXPECT_GT(inked, 0);  // the title's words print

    // Cut to the page in keep-structure mode only.
    const PObj::CSize pageSize = system->GetPageSize();
    const PObj::CRect kept = title->GetRunningTitleRect(true);
    EXPECT_LE(kept.right, pageSize.cx);
    // With the flag off, the very same call has to return the full rectangle, so the argument asks
    // for a cut that applies only while the structure is kept.
    settings->SetFlags(0x1000, false);
    EXPECT_EQ(title->RunningTitle()->GetRect(), title->GetRunningTitleRect(true));
    // Flowing: single layers raise nothing.
    EXPECT_FALSE(RaisesInternalError([&] { title->Draw(shown.Context(), EDL_Text, PObj::CRect(0, 0, 1 << 20, 1 << 20)); }));
}

// Goes down from the page without titles to its text, section, main text and columns, and checks
// at each level which child a point leads to. The finders also answer for points outside their
// items, so each has a separate test of whether a point is really inside.
TEST_F(PageItems, SectionsColumnsAndIncutsFindTheirItems)
{
    CEditorPageStructure* structure = ShowStructured();
    ASSERT_NE(nullptr, structure);
    CEditorPageStructureWithoutRunningTitles* without = structure->GetTextWithoutRunningTitles();
    CEditorPageStructureText* text = without->GetMainText();
    ASSERT_EQ(1, text->ChildrenCount());
    auto* section = dynamic_cast<CEditorPageSection*>(text->First());
    ASSERT_NE(nullptr, section);
    ASSERT_TRUE(section->HasMainText());
    auto* main = dynamic_cast<CEditorMainText*>(section->First());
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(2, main->ChildrenCount());
    const PObj::CRect c0 = main->MainText()->GetColumn(0)->GetRect(), c1 = main->MainText()->GetColumn(1)->GetRect();
    const PObj::CRect whole = main->MainText()->GetRect();
    // Each column owns the gutters on both sides; the outer ones reach the main text's edges.
    EXPECT_EQ(whole.left, main->GetColumnRect(0).left);
    // The rectangles of neighbouring columns overlap in the gutter: column 0 reaches to the start
    // of column 1, and column 1 begins where column 0 ends. The rectangles alone thus do not
    // settle a hit there, and the cases below expect the gutter to go to column 0.
    EXPECT_EQ(c1.left, main->GetColumnRect(0).right);
    EXPECT_EQ(c0.right, main->GetColumnRect(1).left);
    EXPECT_EQ(whole.right, main->GetColumnRect(1).right);
    const int y = (c0.top + c0.bottom) / 2;
    struct CCase {
        const char* What;
        int X;
        int Child;
    };
    const CCase cases[] = {
        {"left of column 0", c0.left - 100, 0},
        {"inside column 0", c0.left + 10, 0},
        {"the gutter", (c0.right + c1.left) / 2, 0},
        {"inside column 1", c1.left + 10, 1},
        {"right of the last column", c1.right + 500, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(main->Child(c.Child), main->FindItemByPoint(PObj::CPoint(c.X, y)));
    }
    // The incut is an artefact of the page (after the text); a point over it finds it there.
    ASSERT_EQ(1, without->ArtefactCount());
    // The last child is the incut because artefacts follow the text among the children. The text
    // itself is the first and has to be passed over by the search for the point below.
    auto* incut = dynamic_cast<CEditorIncut*>(without->Last());
    ASSERT_NE(nullptr, incut);
    const PObj::CRect incutBounds = incut->GetChildrenPrintBoundRect();
    const PObj::CPoint overIncut((incutBounds.left + incutBounds.right) / 2, (incutBounds.top + incutBounds.bottom) / 2);
    EXPECT_EQ(incut, without->FindItemByPoint(overIncut));
    // A point below every child of the section: the last flow child, yet not in the section.
    const PObj::CPoint below(c0.left + 10, section->GetRenderedRect().bottom + 20000);
    // A finder's answer is not proof of a hit: the nearest flow is returned however far below the
    // point lies. A caller that needs to know has to ask IsPointInSection too.
    EXPECT_EQ(main, section->FindItemByPoint(below));
    EXPECT_FALSE(section->IsPointInSection(below));
    // Flowing: the page without titles counts any x within the text's height as inside.
    settings->SetFlags(0x1000, false);
    const PObj::CRect textRect = text->GetRenderedRect();
    EXPECT_TRUE(without->IsPointInsideActiveArea(PObj::CPoint(-100000, textRect.top + 1)));
    EXPECT_FALSE(without->IsPointInsideActiveArea(PObj::CPoint(textRect.left + 1, textRect.top - 1)));
}

// UpdateActiveArea compares the present active area with the remembered one and invalidates only
// on a change. The test reads the invalidated area after each call, and since reading also empties
// it, an empty result means that the last call did nothing.
TEST_F(PageItems, ActiveAreasInvalidateOnceAndTheActiveTitleTextLiesAboveTheVeil)
{
    CEditorPageStructure* structure = ShowStructured();
    ASSERT_NE(nullptr, structure);
    CEditorRunningTitle* title = structure->GetHeaderRunningTitle();
    ASSERT_NE(nullptr, title);
    CEditorItem* text = title->First();
    CViewportSystem* viewport = system->ViewportSystem();
    // Throws away what showing the page has already invalidated, so the first area read below
    // comes from the title alone.
    viewport->TakeInvalidated();

    // The same active text twice: invalidated once; after it loses its activity, once more.
    text->Activate(true);
    // Both the text and the title around it are activated, since the area depends on the chain of
    // active items and not on the text alone.
    title->Activate(true);
    title->UpdateActiveArea();
    const PObj::CRect first = viewport->TakeInvalidated();
    EXPECT_FALSE(first.IsRectEmpty());
    EXPECT_TRUE(first.PtInRect(Visible(text->GetRenderedRect()).TopLeft()));
    title->UpdateActiveArea();
    EXPECT_TRUE(viewport->TakeInvalidated().IsRectEmpty());

    // The active text is drawn over the veil: its words print black on screen.
    CCanvas canvas(1000, 1400);
    DrawTree(canvas);
    const PObj::CRect area = Visible(text->GetRenderedRect());
    int black = 0;
    // DarkInRow counts only values below 128. Black under the veil would come out at 155, so any
    // count here means ink that was drawn on top of the veil.
    for (int y = area.top; y < area.bottom; y++)
        black += DarkInRow(canvas, y, area.left, area.right);
    EXPECT_GT(black, 10);

    text->Activate(false);
    title->Activate(false);
    title->UpdateActiveArea();
    // The area has to be the same as at activation. The title must therefore have remembered it,
    // because nothing is active any more from which it could be worked out.
    EXPECT_EQ(first, viewport->TakeInvalidated());
    title->UpdateActiveArea();
    EXPECT_TRUE(viewport->TakeInvalidated().IsRectEmpty());

    // Flowing: the page without titles invalidates its old area once and forgets it.
    CEditorPageStructureWithoutRunningTitles* without = structure->GetTextWithoutRunningTitles();
    without->GetMainText()->Activate(true);
    without->UpdateActiveArea();
    const PObj::CRect kept = viewport->TakeInvalidated();
    EXPECT_FALSE(kept.IsRectEmpty());
    // The mode changes while an area is still remembered. The old marking is on the screen and has
    // to be repainted once, after which the remembered area is empty and the second call finds
    // nothing to do.
    settings->SetFlags(0x1000, false);
    without->UpdateActiveArea();
    EXPECT_EQ(kept, viewport->TakeInvalidated());
    without->UpdateActiveArea();
    EXPECT_TRUE(viewport->TakeInvalidated().IsRectEmpty());
    without->GetMainText()->Activate(false);
}

// Uses doubles instead of a rendered page, so that three columns, right-to-left order and
// overlapping incuts of equal size can be set up with round numbers.
TEST_F(PageItems, SectionEdgeCases)
{
    Text(PObj::CRect(10, 10, 50, 50), {L"Anchor words"});
    ShowPage(EVM_Message, 0x1000);
    // Columns give their gutters to the column before them, whichever way they run.
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        PObj::CPtr<CMain> main(new CMain);
        main->rect = PObj::CRect(0, 0, 700, 1000);
        main->rtl = rtl;
        const PObj::CRect columns[] = {PObj::CRect(100, 0, 200, 1000), PObj::CRect(300, 0, 400, 1000), PObj::CRect(500, 0, 600, 1000)};
        // For right-to-left text the rectangles are handed over from the right: index 0 gets 500
        // to 600, index 1 gets 300 to 400 and index 2 gets 100 to 200.
        for (int i = 0; i < 3; i++)
            main->columns.push_back(new CColumn(columns[rtl ? 2 - i : i]));
        CEditorMainText item(system.get(), main);
        item.Create();
        ASSERT_EQ(3, item.ChildrenCount());
        struct CCase {
            int X;
            int Ltr, Rtl;  // the column index hit
        };
        // At 250, between the columns 100 to 200 and 300 to 400, left-to-right text gives child 0.
        // Read from the right, the column before that gutter is 300 to 400, which is child 1. At
        // 450 the answers are 1 and 0 for the same reason.
        const CCase cases[] = {{50, 0, 2}, {150, 0, 2}, {250, 0, 1}, {350, 1, 1}, {450, 1, 0}, {550, 2, 0}, {650, 2, 0}};
        for (const CCase& c : cases)
            EXPECT_EQ(item.Child(rtl ? c.Rtl : c.Ltr), item.FindItemByPoint(PObj::CPoint(c.X, 500))) << c.X;
        // The middle column has the same neighbours in both directions, so its rectangle with both
        // gutters runs from 200 to 500 either way. Only the outer columns swap their index.
        EXPECT_EQ(PObj::CRect(200, 0, 500, 1000), item.GetColumnRect(1));
        EXPECT_EQ(rtl ? PObj::CRect(400, 0, 700, 1000) : PObj::CRect(0, 0, 300, 1000), item.GetColumnRect(0));
        item.Delete();
    }

    // A section without main text: its streams from child 0. Overlapping incuts: the smaller one,
    // the earlier of equal ones; below everything: the last flow, yet not in the section.
    PObj::CPtr<CSection> section(new CSection);
    section->rect = PObj::CRect(0, 0, 1000, 1000);
    // At (300, 300) the first flow, the large incut and both small ones hold the point. Incuts
    // come before flows, the small ones before the large one, and child 2 before its twin, child
    // 3. At (150, 700) only the large incut holds the point, as the last flow ends at 600.
    section->streams = {new CColumn(PObj::CRect(0, 0, 1000, 400)), new CStream(PObj::CRect(100, 100, 900, 900)),
                        new CStream(PObj::CRect(200, 200, 400, 400)), new CStream(PObj::CRect(200, 200, 400, 400)),
                        new CColumn(PObj::CRect(0, 400, 1000, 600))};
    CEditorPageSection item(system.get(), section);
    item.Create();
    ASSERT_FALSE(item.HasMainText());
    ASSERT_EQ(5, item.ChildrenCount());
    EXPECT_EQ(nullptr, dynamic_cast<CEditorIncut*>(item.Child(0)));
    struct CHit {
        const char* What;
        PObj::CPoint Point;
        int Child;
        bool InSection;
    };
    const CHit hits[] = {
        {"the smaller incut, the earlier of two", PObj::CPoint(300, 300), 2, true},
        {"the large incut", PObj::CPoint(150, 700), 1, true},
        {"the first flow", PObj::CPoint(50, 50), 0, true},
        {"below everything", PObj::CPoint(50, 5000), 4, false},
    };
    for (const CHit& c : hits) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(item.Child(c.Child), item.FindItemByPoint(c.Point));
        EXPECT_EQ(c.InSection, item.IsPointInSection(c.Point));
    }
    // The same active incut twice invalidates once.
    system->ViewportSystem()->TakeInvalidated();
    item.Child(2)->Activate(true);
    item.UpdateActiveArea();
    EXPECT_FALSE(system->ViewportSystem()->TakeInvalidated().IsRectEmpty());
    item.UpdateActiveArea();
    EXPECT_TRUE(system->ViewportSystem()->TakeInvalidated().IsRectEmpty());
    item.Child(2)->Activate(false);

    // A flowing incut draws no background, border or clip: its blue background stays off the
    // canvas; kept, it is painted.
    CCanvas flowing(300, 300), kept(300, 300);
    settings->SetFlags(0x1000, false);
    item.Child(1)->Draw(flowing.Context(), EDL_All, PObj::CRect(0, 0, 2000, 2000));
    settings->SetFlags(0x1000, true);
    item.Child(1)->Draw(kept.Context(), EDL_All, PObj::CRect(0, 0, 2000, 2000));
    // The middle of the large incut, where no text can cover the background, since these streams
    // have no elements. The same point is read on both canvases, so only the flag makes the
    // difference.
    const PObj::CPoint inside = Visible(PObj::CRect(100, 100, 900, 900)).CenterPoint();
    EXPECT_TRUE(flowing.IsWhite(inside.x, inside.y));
    EXPECT_EQ(0xFF0000u, kept.At(inside.x, inside.y));
    item.Delete();
}

// The lookup has to follow the engine's layout as it is now: blocks are added and removed after
// the page is shown, without showing it again, so a table of ids filled once would give stale
// answers.
TEST_F(PageItems, BlocksAreFoundByIdWhileTheLayoutChanges)
{
    ::IBlock* first = Text(PObj::CRect(10, 10, 50, 50), {L"First block"});
    ShowPage(EVM_ExactPage, 0x1);
    EXPECT_EQ(first, system->GetBlockById(first->GetId()));
    // A block added later is found; one removed from the layout is not.
    ::IBlock* second = Text(PObj::CRect(60, 10, 90, 50), {L"Second block"});
    EXPECT_EQ(second, system->GetBlockById(second->GetId()));
    // The id is copied before the removal, because the block may not outlive it and must not be
    // asked afterwards.
    const PObj::CUnicodeString id = first->GetId();
    PObj::CheckCast<IContainerBlock>(root)->GetBlocks()->Remove(0);
    EXPECT_EQ(nullptr, system->GetBlockById(id));
    // The remaining block has moved from index 1 to index 0, so an answer remembered by position
    // would now be wrong.
    EXPECT_EQ(second, system->GetBlockById(second->GetId()));
    EXPECT_EQ(nullptr, system->GetBlockById(PObj::CUnicodeString()));
}
