// The reading order of found blocks: columns where a real gutter runs through the text, read one
// after the other even when paragraph gaps line up across them; list numbers, indents and narrow
// gaps part no columns; on a page of one column the reader's own block order stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/ReadingLayout.h"

namespace {

using EngineImpl::CReaderBlock;

struct CPlacedBlock {
    const char* Name;
    int Left, Top, Right, Bottom;
};

// The names in order, blanks between, a container's in brackets.
std::string Flattened(const std::vector<CReaderBlock>& blocks)
{
    std::string names;
    for (const CReaderBlock& block : blocks) {
        if (!names.empty())
            names += " ";
        if (block.Type == Engine::BT_Container) {
            names += "[" + Flattened(block.Children) + "]";
            continue;
        }
        const PObj::CString name = block.Id.CreateString(PObj::CP_UTF8);
        names += std::string(name.Ptr(), static_cast<size_t>(name.Length()));
    }
    return names;
}

TEST(ReadingOrderRules, ColumnsAtRealGuttersOnlyAndTheReadersOrderElsewhere)
{
    struct CCase {
        const char* what;
        std::vector<CPlacedBlock> given;  // in the reader's order
        const char* expected;             // containers in brackets
    };
    const CCase cases[] = {
        {"two columns whose paragraph gaps line up",
         {{"L1", 70, 70, 580, 400}, {"R1", 660, 70, 1170, 420}, {"L2", 70, 450, 580, 800}, {"R2", 660, 470, 1170, 790}},
         "[L1 L2] [R1 R2]"},
        {"a rule in the gutter between two columns",
         {{"L1", 70, 70, 580, 400}, {"|", 618, 70, 622, 800}, {"R1", 660, 70, 1170, 420}, {"L2", 70, 450, 580, 800},
          {"R2", 660, 470, 1170, 790}},
         "[L1 L2] | [R1 R2]"},
        {"a heading across two columns",
         {{"H", 70, 60, 1170, 120}, {"R1", 660, 170, 1170, 420}, {"L1", 70, 170, 580, 400}, {"L2", 70, 450, 580, 800},
          {"R2", 660, 470, 1170, 790}},
         "H [L1 L2] [R1 R2]"},
        {"three columns, the middle one short",
         {{"A", 70, 70, 400, 900}, {"B1", 470, 70, 800, 300}, {"C", 870, 70, 1200, 900}, {"B2", 470, 350, 800, 500}},
         "A [B1 B2] C"},
        {"a column of list numbers beside the clauses",
         {{"1", 70, 70, 110, 110}, {"T1", 200, 70, 1170, 300}, {"2", 70, 330, 110, 370}, {"T2", 200, 330, 1170, 560}},
         "1 T1 2 T2"},
        {"nested list labels and hanging indents",
         {{"1", 70, 70, 110, 110}, {"I1", 160, 70, 1170, 200}, {"a", 160, 230, 210, 270}, {"I2", 250, 230, 1170, 400},
          {"2", 70, 430, 110, 470}, {"I3", 160, 430, 1170, 600}},
         "1 I1 a I2 2 I3"},
        {"a gap narrower than the line spacing",
         {{"A", 70, 70, 600, 500}, {"B", 630, 70, 1170, 500}}, "A B"},
        {"one column in the reader's order, a date beside the title",
         {{"Title", 70, 70, 700, 130}, {"Date", 950, 70, 1170, 130}, {"P1", 70, 200, 1170, 600},
          {"P2", 70, 650, 1170, 900}},
         "Title Date P1 P2"},
        {"two columns turned so far that their rectangles overlap: the reader's order stands",
         {{"L1", 70, 70, 640, 420}, {"L2", 40, 450, 610, 800}, {"R1", 600, 60, 1170, 400}, {"R2", 570, 440, 1140, 790}},
         "L1 L2 R1 R2"},
        {"one column: the reader's order stands even against the heights",
         {{"P1", 70, 200, 1170, 600}, {"Note", 900, 60, 1170, 120}, {"P2", 70, 650, 1170, 900}}, "P1 Note P2"},
    };
    for (const CCase& c : cases) {
        std::vector<CReaderBlock> blocks;
        for (const CPlacedBlock& placed : c.given) {
            CReaderBlock block;
            block.Rect = PObj::CRect(placed.Left, placed.Top, placed.Right, placed.Bottom);
            block.Id = PObj::CUnicodeString(placed.Name);
            // Blocks named after a rule are separators.
            if (placed.Name[0] == '|')
                block.Type = Engine::BT_Separator;
            blocks.push_back(block);
        }
        EXPECT_EQ(c.expected, Flattened(EngineImpl::ReadingOrder(blocks, 50))) << c.what;
    }
}

}  // namespace
