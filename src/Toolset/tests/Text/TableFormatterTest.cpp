// Column positions, alignment, spans and separator rows of the table formatter.
#include "Toolset/Text/TableFormatter.h"

#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "TextTesting.h"

using PObj::CUnicodeString;
using PObjTesting::RaisesInternalError;
using TextTesting::W;

namespace {

typedef CTableFormatter T;

// Rows («a», «bb») and («ccc», «d»): positions 0, 5, 9.
class TwoByTwo : public testing::Test {
protected:
    void SetUp() override
    {
        table.AddCell(L"a");
        table.AddCell(L"bb");
        table.AddRow();
        table.AddCell(L"ccc");
        table.AddCell(L"d");
    }
    CTableFormatter table;
};

TEST_F(TwoByTwo, ColumnsAndSeparators)
{
    table.AddSeparatorRow(L'-');
    EXPECT_EQ(L"a    bb\nccc  d\n-------\n", W(table.GetFormattedTable(L"\n")));
    EXPECT_EQ(L"ccc  d", W(table.GetFormattedRow(1)));
}

TEST_F(TwoByTwo, Alignment)
{
    struct Case {
        T::TCellAlignment alignment;
        const wchar_t* row;
    } cases[] = {
        {T::CA_Left, L"a    bb"},
        {T::CA_Right, L"  a  bb"},
        {T::CA_Center, L" a   bb"},
    };
    for (const Case& c : cases) {
        table.SetCellContent(0, 0, L"a", c.alignment);
        EXPECT_EQ(std::wstring(c.row), W(table.GetFormattedRow(0)));
    }
    // The last column aligns within its own width: «d» right-aligned stays where it is.
    table.SetCellContent(1, 1, L"d", T::CA_Right);
    EXPECT_EQ(L"ccc   d", W(table.GetFormattedRow(1)));
}

TEST(TableFormatter, SpansOnlyPushTheBoundaryAfterThem)
{
    CTableFormatter table;
    table.AddCell(L"wide text", T::CA_Left, 2);
    table.AddRow();
    table.AddCell(L"x");
    table.AddCell(L"y");
    table.AddCell(L"z");
    EXPECT_EQ(L"wide text", W(table.GetFormattedRow(0)));
    EXPECT_EQ(L"x  y       z", W(table.GetFormattedRow(1)));
    table.AddSeparatorRow(L'=');
    EXPECT_EQ(std::wstring(12, L'='), W(table.GetFormattedRow(2)));

    // A spanning cell aligns over its whole span.
    table.SetCellContent(0, 0, L"wi", T::CA_Right);
    table.MergeCells(0, 0, 2);
    EXPECT_EQ(L"  wi", W(table.GetFormattedRow(0)));  // positions 0, 3, 6, 9 now
}

TEST(TableFormatter, EmptyCellsAndRows)
{
    CTableFormatter table;
    EXPECT_EQ(L"", W(table.GetFormattedTable(L"\n")));
    table.SetCellContent(0, 0, L"a", T::CA_Left);
    table.SetCellContent(0, 2, L"c", T::CA_Left);  // the middle cell stays empty
    table.SetCellContent(1, 1, L"bbbb", T::CA_Left);
    table.SetCellContent(2, 1, L"", T::CA_Left);
    EXPECT_EQ(L"a        c\n   bbbb\n\n", W(table.GetFormattedTable(L"\n")));

    // AddCell after a separator starts a new row; a separator can be turned back.
    table.AddSeparatorRow(L'-');
    table.AddCell(L"n");
    EXPECT_EQ(5, table.RowCount());
    EXPECT_EQ(L"n", W(table.GetFormattedRow(4)));
    table.SetSeparatorRow(3, 0);
    EXPECT_EQ(L"", W(table.GetFormattedRow(3)));

    table.Reset();
    EXPECT_EQ(0, table.RowCount());
    table.AddSeparatorRow(L'-');  // no columns at all: an empty line
    EXPECT_EQ(L"", W(table.GetFormattedRow(0)));
}

TEST(TableFormatter, Misuse)
{
    CTableFormatter table;
    table.AddCell(L"a");
    table.AddSeparatorRow(L'-');
    EXPECT_TRUE(RaisesInternalError([&] { table.AddCell(L"x", T::CA_Left, 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { table.SetCellContent(-1, 0, L"x", T::CA_Left); }));
    EXPECT_TRUE(RaisesInternalError([&] { table.SetCellContent(1, 0, L"x", T::CA_Left); }));  // separator row
    EXPECT_TRUE(RaisesInternalError([&] { table.MergeCells(0, 0, 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { table.SetSeparatorRow(0, L'*'); }));  // row with cells
    EXPECT_TRUE(RaisesInternalError([&] { table.SetSeparatorRow(-1, L'*'); }));
    EXPECT_TRUE(RaisesInternalError([&] { table.GetFormattedRow(2); }));
    table.SetCellContent(0, 0, L"a", static_cast<T::TCellAlignment>(7));
    EXPECT_TRUE(RaisesInternalError([&] { table.GetFormattedRow(0); }));
}

}  // namespace
