#include "TitledPage.h"

#include <leptonica/allheaders.h>

#include "Prose.h"

namespace PageGenerator {

namespace {

// The first words of a passage, up to about the count.
std::string FirstWords(const std::string& passage, size_t count)
{
    std::string out;
    size_t words = 0;
    for (char c : passage) {
        if (c == ' ' && ++words >= count)
            break;
        if (c == '\n')
            c = ' ';
        out += c;
    }
    return out;
}

}  // namespace

CTitledPage TitledTwoColumnPage()
{
    CTitledPage titled;
    CPage& page = titled.Page;
    page.Width = 2480;
    page.Height = 3508;
    titled.Header = FirstWords(ProsePassage(20), 6);
    titled.Footer = FirstWords(ProsePassage(21), 5);
    CText header;
    header.Left = 160;
    header.Top = 120;
    header.Width = 2160;
    header.Points = 11;
    header.Text = titled.Header;
    page.Texts.push_back(header);
    CText column;
    column.Top = 320;
    column.Width = 1000;
    column.Points = 12;
    column.Left = 160;
    column.Text = FirstWords(ProsePassage(22), 70);
    page.Texts.push_back(column);
    column.Left = 1320;
    column.Text = FirstWords(ProsePassage(23), 70);
    page.Texts.push_back(column);
    titled.RuleLeft = 1236;
    titled.RuleTop = 320;
    titled.RuleWidth = 6;
    titled.RuleHeight = 1300;
    CTable table;
    table.Left = 400;
    table.Top = 1900;
    table.ColumnWidths = {600, 500, 500};
    table.RowHeight = 100;
    table.Cells = {{"Item", "Count", "Price"}, {"river", "12", "4.50"}, {"garden", "305", "17.25"}};
    page.Tables.push_back(table);
    page.Pictures.push_back(CPicture{640, 2400, 1200, 600});
    CText caption;
    caption.Left = 640;
    caption.Top = 3030;
    caption.Width = 1200;
    caption.Points = 11;
    caption.Text = FirstWords(ProsePassage(24), 6);
    page.Texts.push_back(caption);
    CText footer = header;
    footer.Top = 3300;
    footer.Text = titled.Footer;
    page.Texts.push_back(footer);
    return titled;
}

Pix* RenderTitled(CTitledPage& titled)
{
    Pix* pix = Render(titled.Page);
    if (pix)
        pixRasterop(pix, titled.RuleLeft, titled.RuleTop, titled.RuleWidth, titled.RuleHeight, PIX_CLR, nullptr, 0, 0);
    return pix;
}

}  // namespace PageGenerator
