/*
 * Lays out one fixed page from sample prose, then draws it in two steps. The header and footer
 * strings are kept beside the page and equal the texts placed on it. The column rule is no item of
 * the page, so it appears only in the image from RenderTitled.
 */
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
        // Only spaces are counted, so words parted by a line break count as one. A count of 6
        // stops before the sixth space.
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
    auto text = [](int left, int top, int width, double points, const std::string& words) {
        CText item;
        item.Left = left;
        item.Top = top;
        item.Width = width;
        item.Points = points;
        item.Text = words;
        return item;
    };
    CTitledPage titled;
    CPage& page = titled.Page;
    page.Width = 2480;
    page.Height = 3508;
    titled.Header = FirstWords(ProsePassage(20), 6);
    titled.Footer = FirstWords(ProsePassage(21), 5);
    page.Texts.push_back(text(160, 120, 2160, 11, titled.Header));
    page.Texts.push_back(text(160, 320, 1000, 12, FirstWords(ProsePassage(22), 70)));
    page.Texts.push_back(text(1320, 320, 1000, 12, FirstWords(ProsePassage(23), 70)));
    // The gutter runs from 160 + 1000 = 1160 to 1320; the rule covers 1236 to 1242, near its
    // middle.
    titled.RuleLeft = 1236;
    titled.RuleTop = 320;
    titled.RuleWidth = 6;
    titled.RuleHeight = 1300;
    // The sample page's ruled table, and a picture with its caption line below it.
    page.Tables = TwoColumnPage(0, 1, true).Tables;
    page.Pictures.push_back(CPicture{640, 2400, 1200, 600});
    page.Texts.push_back(text(640, 3030, 1200, 11, FirstWords(ProsePassage(24), 6)));
    page.Texts.push_back(text(160, 3300, 2160, 11, titled.Footer));
    return titled;
}

Pix* RenderTitled(CTitledPage& titled)
{
    Pix* pix = Render(titled.Page);
    // Clearing all bits of a 32-bit pixel gives black.
    if (pix)
        pixRasterop(pix, titled.RuleLeft, titled.RuleTop, titled.RuleWidth, titled.RuleHeight, PIX_CLR, nullptr, 0, 0);
    return pix;
}

}  // namespace PageGenerator
