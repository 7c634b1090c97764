/*
 * Lays out a page of prose columns for Render to draw, and derives grey or black-and-white copies
 * from a drawn image.
 */
#include "ExportPages.h"

#include <leptonica/allheaders.h>

#include "Prose.h"

namespace PageGenerator {

CPage ProseColumnsPage(size_t firstPassage, bool withPicture)
{
    CPage page;
    page.Width = 2480;
    page.Height = 3508;
    int top = 220;
    if (withPicture) {
        page.Pictures.push_back(CPicture{240, top, 2000, 700});
        top += 700 + 140;
    }
    for (int column = 0; column < 2; column++) {
        CText text;
        text.Left = column == 0 ? 220 : 1320;
        text.Top = top;
        text.Width = 940;
        text.Points = 11;
        // From passage 4, the left column takes 4 and 5 and the right one 6 and 7, so no passage
        // repeats on the page.
        const size_t first = firstPassage + static_cast<size_t>(column) * 2;
        text.Text = ProsePassage(first) + "\n\n" + ProsePassage(first + 1);
        page.Texts.push_back(text);
    }
    return page;
}

Pix* GreyOf(Pix* pix)
{
    Pix* grey = pixConvertTo8(pix, 0);
    if (grey)
        pixCopyResolution(grey, pix);
    return grey;
}

Pix* BlackAndWhiteOf(Pix* pix)
{
    // Pixels with a grey value below 160 turn black, the others white.
    Pix* binary = pixConvertTo1(pix, 160);
    if (binary)
        pixCopyResolution(binary, pix);
    return binary;
}

}  // namespace PageGenerator
