#include "ProsePages.h"

#include "Prose.h"

namespace PageGenerator {

CPage ProsePage(size_t firstPassage, const CProseLayout& layout)
{
    CPage page;
    page.Width = 2480;
    page.Height = 3508;
    const int margin = 200, gutter = 120;
    const int columns = layout.Columns == 2 ? 2 : 1;
    const int width = (page.Width - 2 * margin - (columns - 1) * gutter) / columns;
    size_t passage = firstPassage;
    for (int c = 0; c < columns; c++) {
        CText column;
        column.Left = margin + c * (width + gutter);
        column.Top = margin;
        column.Width = width;
        column.Points = layout.Points;
        column.Font = layout.Font;
        for (int p = 0; p < layout.PassagesPerColumn; p++) {
            if (!column.Text.empty())
                column.Text += "\n\n";
            column.Text += ProsePassage(passage++);
        }
        page.Texts.push_back(column);
    }
    return page;
}

}  // namespace PageGenerator
