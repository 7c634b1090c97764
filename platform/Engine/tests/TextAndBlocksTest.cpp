// Character parameters under masks, texts, and the collection of a layout's blocks by selector.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"

namespace TextAndBlocksTesting {

// Makes a new parameter object by its registered class name. The tests call it for source,
// destination and read-back alike, so no two of them share state.
PObj::CPtr<ICharParams> NewParams()
{
    return PObj::CreateObject<ICharParams>(L"Text::CharParams");
}

// The destination's values as one text, to compare in a table.
std::string Describe(const ICharParams* p)
{
    // Size is read with the same 3 that the test passes to SetBold and SetSize, so setter and
    // getter speak of the same thing. A field left out of this text would go unchecked in the
    // table below.
    const IFontFormatting* f = p->GetFontFormatting();
    return "flags=" + std::to_string(p->GetFlags()) + " style=" + std::to_string(p->GetStyleId()) +
           " lang=" + std::to_string(p->GetLanguageId()) + " name=" + EngineTesting::Utf8Of(p->GetLanguageName()) +
           " bold=" + std::to_string(f->IsBold()) + " size=" + std::to_string(f->GetSize(3)) +
           " bg=" + std::to_string(f->GetBackgroundColor());
}

TEST(CharParams, CopiesTakeWhatTheMasksName)
{
    PObj::CPtr<ICharParams> source = NewParams();
    // The source differs from a fresh object in each field that Describe prints, so a copied field
    // always shows. The flags become 0x31 under the mask 0x7FF, which leaves bit 0x4 clear.
    source->ChangeFlags(0x7FF, 0x31);
    source->SetStyleId(7);
    source->SetLanguageId(0x0407);
    source->SetLanguageName(L"German");
    source->GetFontFormatting()->SetBold(true, 3);
    source->GetFontFormatting()->SetSize(480, 3);
    source->GetFontFormatting()->SetBackgroundColor(0xFF00);

    // What a fresh object shows once bit 0x4 is set. The background 4294967295 is 0xFFFFFFFF.
    const std::string untouched = "flags=4 style=0 lang=255 name= bold=0 size=240 bg=4294967295";
    // Flags are copied bit by bit under the mask: with 0x30 the destination keeps its 0x4 and
    // takes 0x30, giving 0x34 = 52, while with 0x7FF it becomes 0x31 = 49. Bit 0x10000 takes the
    // style, the pair 0x20000 | 0x40000 the language id and name. The font fields follow a mask of
    // their own.
    struct {
        uint32_t mask, fontMask;
        std::string expected;
    } cases[] = {
        {0, 0, untouched},
        {0x30, 0, "flags=52 style=0 lang=255 name= bold=0 size=240 bg=4294967295"},
        {0x4, 0, "flags=0 style=0 lang=255 name= bold=0 size=240 bg=4294967295"},
        {0x10000, 0, "flags=4 style=7 lang=255 name= bold=0 size=240 bg=4294967295"},
        {0x20000 | 0x40000, 0, "flags=4 style=0 lang=1031 name=German bold=0 size=240 bg=4294967295"},
        {0, IFontFormatting::F_Bold | IFontFormatting::F_Size, "flags=4 style=0 lang=255 name= bold=1 size=480 bg=4294967295"},
        {0, IFontFormatting::F_Background, "flags=4 style=0 lang=255 name= bold=0 size=240 bg=65280"},
        {0x707FF, IFontFormatting::F_All, "flags=49 style=7 lang=1031 name=German bold=1 size=480 bg=65280"},
    };
    for (const auto& c : cases) {
        PObj::CPtr<ICharParams> destination = NewParams();
        // Bit 0x4 is set here and clear in the source, so the row with mask 0x4 shows that copying
        // also clears bits. A copy that merely added bits would leave 4 instead of 0.
        destination->ChangeFlags(0x4, 0x4);
        destination->CopyFrom(source, c.mask, c.fontMask);
        EXPECT_EQ(c.expected, Describe(destination)) << std::hex << c.mask << " " << c.fontMask;
        // Under the full masks the two are equal in the last row alone; every other row leaves
        // some field different.
        EXPECT_EQ(c.mask == 0x707FF, destination->IsEqual(source, 0x707FF, IFontFormatting::F_All));
        // Compared under the masks just used for copying, the two must agree. For the rows with
        // masks 0 and 0x4 the first mask is then 0, and a comparison of nothing counts as equal.
        EXPECT_TRUE(destination->IsEqual(source, c.mask & ~0x4u, c.fontMask));
    }
    PObj::CPtr<ICharParams> destination = NewParams();
    // Bit 0x80000 lies outside 0x707FF, and such a mask is refused as a whole, before anything is
    // copied.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { destination->CopyFrom(source, 0x80000, 0); }));
    // The first seven characters, "flags=4", are skipped on both sides because this destination
    // did not get bit 0x4 from the test.
    EXPECT_EQ(untouched.substr(7), Describe(destination).substr(7));
}

TEST(Texts, ParagraphsTakeCharactersTabsAndDeletions)
{
    PObj::CPtr<IAbstractText> text = PObj::CreateObject<IAbstractText>(L"Text::AbstractText");
    IAbstractTextParagraph* paragraph = text->InsertParagraph(0);
    ASSERT_EQ(1, text->GetParagraphsCount());
    // An empty paragraph has length 1, since its break is counted.
    EXPECT_EQ(1, paragraph->LengthWithParagraphBreak());
    PObj::CPtr<ICharParams> params = NewParams();
    params->SetLanguageId(0x0409);
    const std::wstring word = L"abcdef";
    for (size_t i = 0; i < word.size(); i++)
        paragraph->InsertChar(static_cast<int>(i), word[i], params);
    // The tab goes in before "d" and moves "def" from positions 3 to 5 to positions 4 to 6.
    paragraph->InsertTab(3, 0);
    EXPECT_EQ(L"abc\tdef", EngineTesting::TextOf(paragraph));
    // The arguments are a start and a count: positions 4 and 5, "d" and "e", go and "f" stays.
    paragraph->DeleteRange(4, 2);
    EXPECT_EQ(L"abc\tf", EngineTesting::TextOf(paragraph));
    PObj::CPtr<ICharParams> read = NewParams();
    // Position 3 is the tab, which was inserted without parameters of its own, yet it reads back
    // the language of the letters around it.
    paragraph->GetParams(3, read);
    EXPECT_EQ(0x0409, read->GetLanguageId());
    // The text is down to five characters, so five from position 3 would run to 8, past the
    // paragraph's end.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { paragraph->DeleteRange(3, 5); }));
    EXPECT_EQ(0, text->GetParagraphIndex(paragraph));
    text->DeleteParagraph(0);
    EXPECT_EQ(0, text->GetParagraphsCount());
}

// A fixture layout inside a container:
//   root: text T1, picture P1, container C1 { text T2, barcode B1, table TB { cells X1..X4 },
//         separator S1 }, analysis area A1
class FixtureLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        locked.reset(new EngineTesting::CPageLocked(page));
        root = page->GetLayout()->GetBlock();
        // Blocks are recorded by id as they are made, so later checks can speak of "T1" or "X3".
        // The x gives each block its own rectangle: T1 at 10 covers (10, 10, 110, 60).
        auto add = [&](IBlock* owner, Engine::TBlockType type, const char* name, int x) {
            IBlock* block = EngineTesting::AddBlock(owner, type, PObj::CRect(x, x, x + 100, x + 50));
            names[block->GetId().Ptr()] = name;
            return block;
        };
        add(root, Engine::BT_Text, "T1", 10);
        add(root, Engine::BT_Picture, "P1", 20);
        IBlock* container = add(root, Engine::BT_Container, "C1", 30);
        add(container, Engine::BT_Text, "T2", 40);
        add(container, Engine::BT_Barcode, "B1", 50);
        IBlock* table = add(container, Engine::BT_Table, "TB", 60);
        EngineTesting::SetTableGrid(table, 2, 2);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
        // Cell blocks come from the grid and not from add, so they can be named only after
        // SetTableGrid has made them.
        for (int i = 0; i < cells->Count(); i++)
            names[cells->Item(i)->GetBlock()->GetId().Ptr()] = "X" + std::to_string(i + 1);
        add(container, Engine::BT_Separator, "S1", 70);
        add(root, Engine::BT_AnalysisArea, "A1", 80);
        names[root->GetId().Ptr()] = "root";
    }
    std::vector<std::string> Collect(IBlock* from, uint32_t selector)
    {
        CBlocksArray blocks;
        from->CollectBlocks(selector, blocks);
        std::vector<std::string> out;
        // An id that was not recorded looks up as an empty string, so an unexpected block shows as
        // "" in the comparison.
        for (const std::wstring& id : EngineTesting::IdsOf(blocks))
            out.push_back(names[id]);
        return out;
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    // Declared after batch and page and so destroyed before them: the lock goes first, while both
    // pointers are still held.
    std::unique_ptr<EngineTesting::CPageLocked> locked;
    IBlock* root = nullptr;
    std::map<std::wstring, std::string> names;
};

TEST_F(FixtureLayout, SelectorsCollectInDocumentOrder)
{
    using Names = std::vector<std::string>;
    // Rows that differ in one bit show what it selects: 247 is 255 without 8 and loses the cells,
    // 223 is 255 without 32 and loses A1. 138 is 128 + 8 + 2 and reaches T2 and the cells although
    // C1 and TB themselves are not collected.
    struct {
        uint32_t selector;
        Names expected;
    } cases[] = {
        {247, {"root", "T1", "P1", "C1", "T2", "B1", "TB", "S1", "A1"}},
        {255, {"root", "T1", "P1", "C1", "T2", "B1", "TB", "X1", "X2", "X3", "X4", "S1", "A1"}},
        {223, {"root", "T1", "P1", "C1", "T2", "B1", "TB", "X1", "X2", "X3", "X4", "S1"}},
        {138, {"T1", "T2", "X1", "X2", "X3", "X4"}},
        {0x02, {"T1"}},  // no descent into the container
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Collect(root, c.selector)) << c.selector;

    // Every block that 138 collects is a text block.
    CBlocksArray texts;
    root->CollectBlocks(138, texts);
    for (int i = 0; i < texts.Size(); i++)
        EXPECT_TRUE(dynamic_cast<ITextBlock*>(texts[i]));
}

TEST_F(FixtureLayout, TheTableHasAFixedGridOfCellBlocks)
{
    CBlocksArray tables;
    // The table sits inside C1, so BS_Descend is needed to find it from the root.
    root->CollectBlocks(Engine::BS_Tables | Engine::BS_Descend, tables);
    ASSERT_EQ(1, tables.Size());
    auto* table = PObj::CheckCast<ITableBlock>(tables[0]);
    // The outer edges count as separators, so two columns have three.
    EXPECT_EQ(3, table->VSeparators()->Count());
    EXPECT_EQ(3, table->HSeparators()->Count());
    ASSERT_EQ(4, table->Cells()->Count());
    // Grid rectangles exclude their right and bottom, so the last cell of a 2x2 grid is (1, 1, 2,
    // 2).
    EXPECT_EQ(PObj::CRect(1, 1, 2, 2), table->Cells()->Item(3)->GetGridRect());
    EXPECT_EQ(3, table->Cells()->IndexAt(PObj::CPoint(1, 1)));
    IBlock* cell = table->Cells()->Item(0)->GetBlock();
    EXPECT_EQ(tables[0], cell->GetOwnerBlock());
    EXPECT_EQ(page->GetLayout().Ptr(), cell->GetLayout());
    CRegionRects region;
    cell->GetRegion(region);
    // TB covers (60, 60, 160, 110); halved both ways, its cells are 50 by 25, and the first ends
    // at 110 and 85.
    EXPECT_EQ(PObj::CRect(60, 60, 110, 85), region[0]);
    // A rectangle outside the grid is refused; one inside merges.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { table->Cells()->Merge(PObj::CRect(0, 0, 3, 1)); }));
    // The rectangle spans both columns of the top row, so two cells become one and three remain of
    // four.
    table->Cells()->Merge(PObj::CRect(0, 0, 2, 1));
    EXPECT_EQ(3, table->Cells()->Count());
}

TEST_F(FixtureLayout, TextBlockValuesReadBackAndRemovedBlocksLeaveTheLayout)
{
    CBlocksArray texts;
    root->CollectBlocks(Engine::BS_Text, texts);
    auto* text = PObj::CheckCast<ITextBlock>(texts[0]);
    text->SetOrientation(3);
    text->SetTextType(11);
    text->SetRole(6);
    text->SetLanguage(L"Russian;English");
    EXPECT_EQ(3, text->GetOrientation());
    EXPECT_EQ(11, text->GetTextType());
    EXPECT_EQ(6, text->GetRole());
    EXPECT_EQ(PObj::CUnicodeString(L"Russian;English"), text->GetLanguage());
    EXPECT_TRUE(page->HasBlocks());

    IBlocks* children = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
    // The pointer keeps the block alive past Remove, so that it can still be asked for its layout
    // and owner.
    PObj::CPtr<IBlock> first(children->Item(0));
    children->Remove(0);
    EXPECT_EQ(nullptr, first->GetLayout());
    EXPECT_EQ(nullptr, first->GetOwnerBlock());
    // The root had four direct children, T1, P1, C1 and A1; the blocks inside C1 are not counted.
    EXPECT_EQ(3, children->Count());
    // A block that belongs somewhere cannot be inserted a second time.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { children->Insert(children->Item(0), 0); }));
}

}  // namespace TextAndBlocksTesting
