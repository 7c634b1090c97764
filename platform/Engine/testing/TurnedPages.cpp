/*
 * Builds page layouts from prose and cells, and turns images already drawn. Text heights are
 * estimated from character counts, as nothing is rendered here. Turned leaves its input to the
 * caller and returns a new image, or null on failure.
 */
#include "TurnedPages.h"

#include <cmath>

#include <leptonica/allheaders.h>

#include "Prose.h"

namespace PageGenerator {

CPage ProsePage(size_t passage, int width, int height, double points)
{
    CPage page;
    page.Width = width;
    page.Height = height;
    const int margin = width / 12;
    // A paragraph's height is known once drawn: lines of the size with some leading.
    const int lineHeight = static_cast<int>(points * Dpi / 72.0 * 1.25);
    int top = margin;
    for (const std::string& paragraph : ParagraphsOf(ProsePassage(passage))) {
        CText text;
        text.Left = margin;
        text.Top = top;
        text.Width = width - 2 * margin;
        text.Points = points;
        text.Text = paragraph;
        page.Texts.push_back(text);
        // Characters per line at this size, roughly, tell how many lines the paragraph takes.
        const double perLine = text.Width / (points * Dpi / 72.0 * 0.48);
        // The extra line allows for uneven wrapping. At 300 dpi, 11 points and width 1034, about
        // 47 characters fit a line, so 500 characters give 11 + 1 = 12 lines.
        const int lines = static_cast<int>(std::ceil(static_cast<double>(paragraph.size()) / perLine)) + 1;
        top += lines * lineHeight + lineHeight / 2;
    }
    return page;
}

Pix* Turned(Pix* upright, int quarterTurns, double degrees)
{
    // Negative turns are brought into 0 to 3: -1 becomes 3.
    Pix* turned = pixRotateOrth(upright, ((quarterTurns % 4) + 4) % 4);
    if (!turned || degrees == 0)
        return turned;
    const float radians = static_cast<float>(degrees * M_PI / 180.0);
    // Passing the width and height makes pixRotate enlarge the canvas; with zeros it would keep
    // the size and cut the corners.
    Pix* skewed = pixRotate(turned, radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, pixGetWidth(turned),
                            pixGetHeight(turned));
    pixDestroy(&turned);
    if (skewed)
        pixCopyResolution(skewed, upright);
    return skewed;
}

CPage ShortCellsTable(const std::vector<std::vector<std::string>>& cells, size_t captionPassage)
{
    CPage page;
    page.Width = 1600;
    page.Height = 200 + 110 * static_cast<int>(cells.size()) + 200;
    CText caption;
    caption.Left = 100;
    caption.Top = 60;
    caption.Width = 1400;
    caption.Points = 11;
    const std::vector<std::string> words = WordsOf(ParagraphsOf(ProsePassage(captionPassage)).front());
    for (size_t i = 0; i < words.size() && i < 12; i++)
        caption.Text += (i ? " " : "") + words[i];
    page.Texts.push_back(caption);
    CTable table;
    table.Left = 100;
    table.Top = 200;
    table.RowHeight = 100;
    table.Cells = cells;
    // The first row sets the column count: 3 columns are 1400 / 3 = 466 wide each. With no columns
    // the division is skipped.
    const size_t columns = cells.empty() ? 0 : cells.front().size();
    table.ColumnWidths.assign(columns, columns ? 1400 / static_cast<int>(columns) : 0);
    page.Tables.push_back(table);
    return page;
}

}  // namespace PageGenerator
