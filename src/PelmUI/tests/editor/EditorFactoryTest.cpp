// The item factories: the item class by the kind of a rendered block or page element, and what is
// left when building fails; the whole-selectable picture's selection.
#include "EditorTesting.h"
#include "PelmUI/Editor/EditorCaptions.h"
#include "PelmUI/Editor/EditorPicture.h"

using EditorTesting::RaisesInternalError;

namespace EditorFactoryTesting {

// The renderer's input block: only its type is read.
class CInputBlock : public TextRendering::IBlock {
public:
    explicit CInputBlock(int type) : type(type) {}
    int GetType() const override { return type; }
    PObj::CUnicodeString GetId() const override { return PObj::CUnicodeString(); }
    Image::IRegion* GetRegion() const override { return nullptr; }
    uint32_t GetBackgroundColor() const override { return 0; }
    TextRendering::ILayout* GetLayout() override { return nullptr; }

private:
    int type;
};

using EditorTesting::CItemFace;

// A rendered node of a fixed rectangle with the text-or-barcode, picture and table block faces and
// the page-element face.
class CNode : public CItemFace<TextRendering::IRenderedItem>,
              public TextRendering::IRenderedTextOrBarcodeBlock,
              public TextRendering::IRenderedPictureBlock,
              public TextRendering::IRenderedTableBlock,
              public TextRendering::IRenderedPageElement {
public:
    CNode(int type, int kind) : input(new CInputBlock(type)), kind(kind) { rect = PObj::CRect(150, 300, 1050, 900); }
    // Block.
    TextRendering::IBlock* GetBlock() const override { return input.Ptr(); }
    PObj::CPtr<TextRendering::IRenderedText> GetRenderedText() const override { return texts.empty() ? nullptr : texts[0]; }
    PObj::CPtr<Image::IRegion> GetLayoutRegion() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetCurrentRegion() const override { return {}; }
    uint32_t GetBackgroundColor() const override { return 0xFEFFFFFF; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
    // Text or barcode block.
    bool IsTextBlock() const override { return input->GetType() == 0; }
    int GetTextsCount() const override { return static_cast<int>(texts.size()) + (failing ? 1 : 0); }
    PObj::CPtr<TextRendering::IRenderedText> GetText(int index) const override
    {
        if (index >= static_cast<int>(texts.size()))
            POBJ_INTERNAL_ERROR();  // a text the renderer cannot give
        return texts.at(static_cast<size_t>(index));
    }
    // Picture.
    PObj::CPtr<Image::IRegion> GetRegion() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetImageRegion() const override { return {}; }
    PObj::CUnicodeString GetPictureBlockId() const override { return {}; }
    bool IsBackground() const override { return false; }
    // Table.
    int GetCellsCount() const override { return static_cast<int>(cells.size()); }
    PObj::CPtr<TextRendering::IRenderedTableCell> GetCell(int index) const override { return cells.at(static_cast<size_t>(index)); }
    int GetHorzLinesCount() const override { return 0; }
    int GetVertLinesCount() const override { return 0; }
    int GetLineY(int) const override { return 0; }
    int GetLineX(int) const override { return 0; }
    int GetHorzSeparatorType(int, int) const override { return 0; }
    int GetVertSeparatorType(int, int) const override { return 0; }
    int FindCellIndex(const PObj::CPoint&) const override { return -1; }
    // Page element.
    int GetKind() const override { return kind; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return {}; }

    PObj::CPtr<TextRendering::IBlock> input;
    int kind;
    std::vector<PObj::CPtr<TextRendering::IRenderedText>> texts;
    std::vector<PObj::CPtr<TextRendering::IRenderedTableCell>> cells;
    bool failing = false;
};

// A table cell holding a page element.
class CTextCell : public CItemFace<TextRendering::IRenderedTextTableCell> {
public:
    PObj::CRect GetGridRect() const override { return PObj::CRect(0, 0, 1, 1); }
    PObj::CPtr<TextRendering::IRenderedPageElement> GetPageElement() const override { return element; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
    int GetBackgroundColor() const override { return -1; }
    PObj::CPtr<TextRendering::IRenderedPageElement> element;
};

// A table cell holding an embedded block.
class CBlockCell : public CItemFace<TextRendering::IRenderedTableBlockCell> {
public:
    PObj::CRect GetGridRect() const override { return PObj::CRect(1, 0, 2, 1); }
    PObj::CPtr<TextRendering::IRenderedBlock> GetBlock() const override { return block; }
    PObj::CPtr<TextRendering::IRenderedBlock> block;
};

// A block that claims a kind but offers no other face.
class CBareBlock : public CItemFace<TextRendering::IRenderedBlock> {
public:
    explicit CBareBlock(int type) : input(new CInputBlock(type)) {}
    TextRendering::IBlock* GetBlock() const override { return input.Ptr(); }
    PObj::CPtr<TextRendering::IRenderedText> GetRenderedText() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetLayoutRegion() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetCurrentRegion() const override { return {}; }
    uint32_t GetBackgroundColor() const override { return 0xFEFFFFFF; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
    PObj::CPtr<TextRendering::IBlock> input;
};

class CCaptioned : public CItemFace<TextRendering::IRenderedCaptionedPageElement> {
public:
    CCaptioned() { rect = PObj::CRect(0, 0, 2000, 2000); }
    int GetKind() const override { return PEK_Table; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return {}; }
    PObj::CPtr<TextRendering::IRenderedPageElement> GetRenderedPageElement() const override { return main; }
    int GetCaptionsCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedCaption> GetCaption(int) const override { return {}; }
    PObj::CPtr<TextRendering::IRenderedPageElement> main;
};

class EditorFactories : public EditorTesting::EditorFixture {};

}  // namespace EditorFactoryTesting

using namespace EditorFactoryTesting;

TEST_F(EditorFactories, ItemClassByKind)
{
    Show({L"Block text in a cell."});
    PObj::CPtr<TextRendering::IRenderedText> rendered = Root()->RenderedText();
    struct CCase {
        const char* What;
        int Type, Kind;
        bool Block;  // through the block factory, else the page element's
        const char* Made;
    };
    const CCase cases[] = {
        {"text block", 0, -1, true, "CEditorTextOrBarcodeBlock"},
        {"barcode block", 1, -1, true, "CEditorTextOrBarcodeBlock"},
        {"picture block", 2, -1, true, "CEditorPicture"},
        {"table block", 3, -1, true, "CEditorTable"},
        {"table element", -1, 1, false, "CEditorTable"},
        {"picture element", -1, 2, false, "CEditorPicture"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        PObj::CPtr<CNode> node(new CNode(c.Type, c.Kind));
        node->texts.push_back(rendered);
        // Two cells: one holding the rendered text as its page element, one an embedded block.
        PObj::CPtr<CTextCell> textCell(new CTextCell);
        textCell->element = dynamic_cast<TextRendering::IRenderedPageElement*>(rendered.Ptr());
        ASSERT_NE(nullptr, textCell->element.Ptr());
        node->cells.push_back(PObj::CPtr<TextRendering::IRenderedTableCell>(textCell.Ptr()));
        PObj::CPtr<CBlockCell> blockCell(new CBlockCell);
        PObj::CPtr<CNode> embedded(new CNode(0, -1));
        embedded->texts.push_back(rendered);
        blockCell->block = PObj::CPtr<TextRendering::IRenderedBlock>(embedded.Ptr());
        node->cells.push_back(PObj::CPtr<TextRendering::IRenderedTableCell>(blockCell.Ptr()));
        PObjExt::CPtrOwner<CEditorItem> item(c.Block ? CEditorBlockCreator::CreateEditorBlock(system.get(), node)
                                                     : CEditorPageElementCreator::CreateEditorPageElement(system.get(), node));
        ASSERT_NE(nullptr, static_cast<CEditorItem*>(item));
        const std::string made = c.Made;
        if (made == "CEditorTextOrBarcodeBlock") {
            ASSERT_NE(nullptr, dynamic_cast<CEditorTextOrBarcodeBlock*>(static_cast<CEditorItem*>(item)));
            // Its text flow holds the rendered paragraphs.
            ASSERT_EQ(1, item->ChildrenCount());
            EXPECT_EQ(1, item->Child(0)->ChildrenCount());
        } else if (made == "CEditorTable") {
            ASSERT_NE(nullptr, dynamic_cast<CEditorTable*>(static_cast<CEditorItem*>(item)));
            // A cell item for each cell, holding its content: the text of the text cell, the
            // embedded block of the block cell.
            ASSERT_EQ(2, item->ChildrenCount());
            for (int cell = 0; cell < 2; cell++) {
                ASSERT_NE(nullptr, dynamic_cast<CEditorTableCell*>(item->Child(cell)));
                ASSERT_EQ(1, item->Child(cell)->ChildrenCount());
            }
            EXPECT_NE(nullptr, dynamic_cast<CEditorText*>(item->Child(0)->Child(0)));
            EXPECT_NE(nullptr, dynamic_cast<CEditorTextOrBarcodeBlock*>(item->Child(1)->Child(0)));
        } else {
            ASSERT_NE(nullptr, dynamic_cast<CEditorPicture*>(static_cast<CEditorItem*>(item)));
        }
        EXPECT_TRUE(item->HasAttribute(CEditorItem::A_SpellingPending));
        item->Delete();
    }

    // A captioned element of table kind gives a captioned item, with the table inside.
    PObj::CPtr<CCaptioned> captioned(new CCaptioned);
    captioned->main = new CNode(-1, 1);
    PObjExt::CPtrOwner<CEditorItem> item(CEditorPageElementCreator::CreateEditorPageElement(system.get(), captioned));
    ASSERT_NE(nullptr, dynamic_cast<CEditorCaptionedItem*>(static_cast<CEditorItem*>(item)));
    ASSERT_EQ(1, item->ChildrenCount());
    EXPECT_NE(nullptr, dynamic_cast<CEditorTable*>(item->Child(0)));
    item->Delete();
}

TEST_F(EditorFactories, WrongKindsAndFailedBuildsLeaveNoItem)
{
    Show({L"Some text."});
    PObj::CPtr<CNode> other(new CNode(4, 3));
    EXPECT_TRUE(RaisesInternalError([&] { CEditorBlockCreator::CreateEditorBlock(system.get(), other); }));
    EXPECT_TRUE(RaisesInternalError([&] { CEditorPageElementCreator::CreateEditorPageElement(system.get(), other); }));
    EXPECT_TRUE(RaisesInternalError([&] { CEditorBlockCreator::CreateEditorBlock(system.get(), nullptr); }));
    // A block that claims to be a table but is none.
    PObj::CPtr<CBareBlock> bare(new CBareBlock(3));
    EXPECT_TRUE(RaisesInternalError([&] { CEditorBlockCreator::CreateEditorBlock(system.get(), bare); }));
    // A build that throws half way: the exception reaches the caller and nothing is inserted.
    PObj::CPtr<CNode> failing(new CNode(0, -1));
    failing->texts.push_back(Root()->RenderedText());
    failing->failing = true;
    EXPECT_TRUE(RaisesInternalError([&] { CEditorBlockCreator::CreateEditorBlock(system.get(), failing); }));
    EXPECT_EQ(1, Root()->ChildrenCount());
}

TEST_F(EditorFactories, APictureIsSelectedAsAWhole)
{
    Show({L"Text before the picture."});
    PObj::CPtr<CNode> node(new CNode(2, -1));
    CEditorItem* picture = CEditorBlockCreator::CreateEditorBlock(system.get(), node);
    Root()->InsertChild(picture);
    // A press selects the whole picture; with Shift only the cursor moves to its start.
    EXPECT_TRUE(picture->OnLButton(PObj::CPoint(500, 500), 1, true, false));
    EXPECT_EQ(0, Range().Anchor().GetIndex());
    EXPECT_EQ(CEditorCursor::End, Range().Cursor().GetIndex());
    EXPECT_EQ(CRenderSystemX::SM_Symbol, system->GetSelectionMode());
    CEditorRange copy = Range();
    picture->GetRange(&copy);
    EXPECT_EQ(PObj::CRect(150, 300, 1050, 900), copy.GetRangeRegion()->GetBoundingRect());
    EXPECT_FALSE(picture->OnLButton(PObj::CPoint(500, 500), 1, false, false));
    Place(P(0), 2);
    EXPECT_TRUE(picture->OnLButton(PObj::CPoint(500, 500), 1 | 4, true, false));
    EXPECT_EQ(P(0), Range().Anchor().GetItem());
    EXPECT_EQ(picture, Range().Cursor().GetItem());
    EXPECT_EQ(0, Range().Cursor().GetIndex());
    // Its caret is empty and bound to its bottom-left corner; keys and characters do nothing.
    Place(picture, 0);
    copy = Range();
    EXPECT_TRUE(picture->GetCaret(&copy));
    EXPECT_TRUE(copy.GetCaretRect().IsRectEmpty());
    EXPECT_EQ(PObj::CPoint(150, 900), copy.GetCaretBindingPointRender());
    EXPECT_FALSE(picture->OnChar(L'x'));
    EXPECT_FALSE(picture->OnKeyDown(39, false, false, &copy));
    Range().SetLocation(picture, 5, true, 3);
    copy = Range();
    EXPECT_TRUE(RaisesInternalError([&] { picture->GetRange(&copy); }));
    Place(P(0), 0);
    Root()->RemoveChild(picture);
}

// A drag over a whole picture follows the selection mode: characters end at the picture's end, lines
// keep a selection that started on it whole and take the anchor to its line's start from before it.
TEST_F(EditorFactories, ADragOverAWholePictureFollowsTheSelectionMode)
{
    Show({L"Text before the picture."});
    PObj::CPtr<CNode> node(new CNode(2, -1));
    CEditorItem* picture = CEditorBlockCreator::CreateEditorBlock(system.get(), node);
    Root()->InsertChild(picture);
    struct Case {
        const char* what;
        int mode;
        bool anchorOnPicture;
        unsigned flags;
        bool handled;
        int cursorAt;
    } cases[] = {
        {"no button", CRenderSystemX::SM_Symbol, false, 0, false, 3},
        {"characters", CRenderSystemX::SM_Symbol, false, 1, true, CEditorCursor::End},
        {"lines from the picture", CRenderSystemX::SM_Line, true, 1, true, CEditorCursor::End},
        {"lines from the text before", CRenderSystemX::SM_Line, false, 1, true, CEditorCursor::End},
        {"words", CRenderSystemX::SM_Word, false, 1, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(P(0), 3);
        if (c.anchorOnPicture)
            Place(picture, 0);
        system->BeginSelection(c.mode);
        EXPECT_EQ(picture->OnMouseMove(PObj::CPoint(500, 500), c.flags), c.handled);
        EXPECT_EQ(Range().Cursor().GetIndex(), c.cursorAt);
        system->EndSelection();
    }
    // The region of a part handed over from 0 to the end is the whole picture.
    Range().Anchor().SetLocation(picture, 0);
    Range().Cursor().SetLocation(picture, CEditorCursor::End);
    CEditorRange copy = Range();
    EXPECT_TRUE(picture->GetRange(&copy));
    EXPECT_EQ(copy.GetRangeRegion()->GetBoundingRect(), picture->GetRenderedRect());
    Place(P(0), 0);
    Root()->RemoveChild(picture);
}
