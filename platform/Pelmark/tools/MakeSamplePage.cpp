// Writes the sample page of the README and run.sh: two columns of English text, a small ruled
// table and a picture, at 300 dpi.
//
//   PelmarkSamplePage <file.png> [seed]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageGenerator.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: PelmarkSamplePage <file.png> [seed]\n");
        return 2;
    }
    const unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    PageGenerator::CPage page;
    page.Width = 2480;
    page.Height = 3508;
    PageGenerator::CText column;
    column.Top = 200;
    column.Width = 1000;
    column.Points = 12;
    column.Left = 160;
    column.Text = PageGenerator::SampleWords(seed * 2, 120);
    page.Texts.push_back(column);
    column.Left = 1320;
    column.Text = PageGenerator::SampleWords(seed * 2 + 1, 120);
    page.Texts.push_back(column);
    PageGenerator::CTable table;
    table.Left = 400;
    table.Top = 1900;
    table.ColumnWidths = {600, 500, 500};
    table.RowHeight = 100;
    table.Cells = {{"Item", "Count", "Price"}, {"river", "12", "4.50"}, {"garden", "305", "17.25"}};
    page.Tables.push_back(table);
    page.Pictures.push_back(PageGenerator::CPicture{640, 2500, 1200, 700});
    if (!PageGenerator::WritePng(page, argv[1])) {
        fprintf(stderr, "PelmarkSamplePage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
