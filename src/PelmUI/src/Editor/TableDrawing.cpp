// How a table draws itself: its cells, the grid segments by separator type, the active cell last
// with its frame, and the grid or the message of a table that was not recognised.
#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "MessageFontScope.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/EditorViewSettings.h"
#include "../RegisteredMessage.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Gdi.h"

namespace {


constexpr uint32_t LightSeparatorColor = 0xC0C0C0, PrintedLightSeparatorColor = 0xFFFFFF;
constexpr int SysColorWindowText = 8;
constexpr uint32_t ActiveFrameColor = 0x000000;
constexpr unsigned DT_CenteredBoth = 0x1 | 0x4;

// A grid line or frame side in visible units.
void drawLine(CGContext* context, const PObj::CPoint& from, const PObj::CPoint& to, uint32_t color)
{
    const PObj::CPoint points[] = {from, to};
    DrawSupport::DrawPolyline(context, points, 2, color);
}

}  // namespace

void CEditorTable::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // A table draws its cells, grid and active cell in one pass: its parents draw it with all layers.
    if (layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    const bool layout = IsSavingTableLayout();
    drawingRecognized = IsRecognized();
    // Cells outside what the context lets through change no pixel: a repaint of a small area of a
    // large table draws only the cells there.
    PObj::CRect shown = clip;
    // What the context lets through, in render units (the grid's edges are looked at only there).
    PObj::CRect reach = GetRenderedRect();
    const CGRect box = CGContextGetClipBoundingBox(context);
    if (!CGRectIsNull(box)) {
        const PObj::CRect visible(static_cast<int>(box.origin.x) - 2, static_cast<int>(box.origin.y) - 2,
                                  static_cast<int>(box.origin.x + box.size.width) + 2, static_cast<int>(box.origin.y + box.size.height) + 2);
        reach = ScaleSystem()->VisibleToRender(visible);
        shown.IntersectRect(clip, reach);
    }
    if (!drawingRecognized) {
        layout ? drawNotRecognized(context) : drawNotRecognizedMessage(context);
        return;
    }
    drawChildren(context, shown, layout);
    drawTableBorder(context, reach);
    if (layout && !RenderSystem()->IsPrinting())
        drawActiveCell(context, shown);
}

void CEditorTable::drawChildren(CGContext* context, const PObj::CRect& clip, bool layout) const
{
    const bool printing = RenderSystem()->IsPrinting();
    const bool backgrounds = layout || (EditorSettings()->GetFlags() & EVF_ParagraphBackgroundChangeable) != 0;
    // What the context lets through (visible units): the grid edges of cells far from it change no
    // pixel, so a large table strokes only the segments that show.
    // A context without a clip answers an infinite box: its edges are held within what an int
    // rectangle can take (and its width computed).
    const CGRect shown = CGContextGetClipBoundingBox(context);
    const auto pixel = [](double value) {
        constexpr double Limit = 1 << 29;
        if (std::isnan(value))
            return 0;
        return static_cast<int>(std::clamp(value, -Limit, Limit));
    };
    const PObj::CRect shownPixels(pixel(std::floor(shown.origin.x)), pixel(std::floor(shown.origin.y)),
                                  pixel(std::ceil(shown.origin.x + shown.size.width)),
                                  pixel(std::ceil(shown.origin.y + shown.size.height)));
    for (const CEditorItem* cell : cellsNear(clip, shownPixels)) {
        // On screen the active cell comes last, with its frame.
        if (layout && !printing && cell == activeCell)
            continue;
        const PObj::CRect grid = cellGrid(cell);
        const PObj::CRect area = GridToRender(grid);
        PObj::CRect part;
        if (part.IntersectRect(area, clip)) {
            if (layout) {
                // Drawn clipped to its part: a part the context's clip does not reach changes no
                // pixel (a neighbour looked at only for its grid edges).
                const PObj::CRect pixels = ScaleSystem()->RenderToVisible(part);
                if (pixels.right > shown.origin.x && pixels.left < shown.origin.x + shown.size.width && pixels.bottom > shown.origin.y &&
                    pixels.top < shown.origin.y + shown.size.height) {
                    CRegionClipSwitcher clipTo(context, part, RenderSystem(), 0, 0);
                    drawCellBackground(context, area, cell);
                    cell->Draw(context, EDL_All, part);
                }
            } else {
                if (backgrounds)
                    drawCellBackground(context, area, cell);
                cell->Draw(context, EDL_All, part);
            }
        }
        PObj::CRect edges = ScaleSystem()->RenderToVisible(area);
        edges.InflateRect(2, 2);
        if (edges.right >= shown.origin.x && edges.left <= shown.origin.x + shown.size.width && edges.bottom >= shown.origin.y &&
            edges.top <= shown.origin.y + shown.size.height)
            drawCellBorders(context, grid);
    }
}

// The cells whose area or grid edges may show through the clip (render units) or the context's
// clip (visible units), in the rendered table's order: only the grid's columns and rows that reach
// them are looked at.
std::vector<const CEditorItem*> CEditorTable::cellsNear(const PObj::CRect& clip, const PObj::CRect& shown) const
{
    PObj::CRect visible = shown;
    visible.InflateRect(4, 4);
    PObj::CRect bounds = ScaleSystem()->VisibleToRender(visible);
    bounds.UnionRect(bounds, clip);
    const TextRendering::IRenderedTable* table = Table();
    const PObj::CRect span = gridSpan(bounds);
    std::vector<int> indexes;
    for (int y = span.top; y <= span.bottom; y++)
        for (int x = span.left; x <= span.right; x++) {
            const int index = table->FindCellIndex(PObj::CPoint(x, y));
            if (index >= 0 && index < static_cast<int>(cellItems.size()))
                indexes.push_back(index);
        }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::vector<const CEditorItem*> cells;
    cells.reserve(indexes.size());
    for (int index : indexes)
        cells.push_back(cellItems[static_cast<size_t>(index)]);
    return cells;
}

PObj::CRect CEditorTable::gridSpan(const PObj::CRect& bounds) const
{
    const TextRendering::IRenderedTable* table = Table();
    // The first and last of count intervals [line(i), line(i + 1)] that meet [from, to].
    auto span = [](int count, int from, int to, auto line, int& first, int& last) {
        int low = 0, high = count;  // the first interval whose end reaches from
        while (low < high) {
            const int middle = (low + high) / 2;
            if (line(middle + 1) < from)
                low = middle + 1;
            else
                high = middle;
        }
        first = low;
        last = first - 1;
        while (last + 1 < count && line(last + 1) <= to)
            last++;
    };
    PObj::CRect found(0, 0, -1, -1);
    span(table->GetVertLinesCount() - 1, bounds.left, bounds.right, [&](int i) { return table->GetLineX(i); }, found.left, found.right);
    span(table->GetHorzLinesCount() - 1, bounds.top, bounds.bottom, [&](int i) { return table->GetLineY(i); }, found.top, found.bottom);
    return found;
}

void CEditorTable::drawCellBackground(CGContext* context, const PObj::CRect& cellRect, const CEditorItem* cell) const
{
    uint32_t color = EditorSettings()->GetBackgroundColor();
    const CEditorTableCell* tableCell = PObj::CheckCast<const CEditorTableCell>(cell);
    if (!tableCell->IsBlock() && tableCell->TextCell()->GetBackgroundColor() != -1)
        color = static_cast<uint32_t>(tableCell->TextCell()->GetBackgroundColor());
    DrawSupport::CBackgroundColor background(context, color);
    PObj::CArray<PObj::CRect> rects;
    rects.Add(ScaleSystem()->RenderToVisible(cellRect));
    DrawSupport::FillRects(context, rects);
}

void CEditorTable::drawCellBorders(CGContext* context, const PObj::CRect& grid) const
{
    for (int x = grid.left; x < grid.right; x++)
        drawSeparator(context, PObj::CPoint(x, grid.top), true);
    for (int y = grid.top; y < grid.bottom; y++)
        drawSeparator(context, PObj::CPoint(grid.left, y), false);
}

// The right and bottom edges of the grid; only their segments near the rectangle the context lets
// through (render units) can change a pixel.
void CEditorTable::drawTableBorder(CGContext* context, const PObj::CRect& shown) const
{
    const TextRendering::IRenderedTable* table = Table();
    const int H = table->GetHorzLinesCount(), V = table->GetVertLinesCount();
    PObj::CRect near = shown;
    const int pixels = ScaleSystem()->VisibleToRender(4);
    near.InflateRect(pixels, pixels);
    const PObj::CRect span = gridSpan(near);
    for (int y = std::max(0, span.top); y <= std::min(H - 2, span.bottom); y++)
        drawSeparator(context, PObj::CPoint(V - 1, y), false);
    for (int x = std::max(0, span.left); x <= std::min(V - 2, span.right); x++)
        drawSeparator(context, PObj::CPoint(x, H - 1), true);
}

void CEditorTable::drawSeparator(CGContext* context, const PObj::CPoint& segment, bool horizontal) const
{
    const TextRendering::IRenderedTable* table = Table();
    const PObj::CPoint from = ScaleSystem()->RenderToVisible(PObj::CPoint(table->GetLineX(segment.x), table->GetLineY(segment.y)));
    const PObj::CPoint to = ScaleSystem()->RenderToVisible(
        horizontal ? PObj::CPoint(table->GetLineX(segment.x + 1), table->GetLineY(segment.y)) : PObj::CPoint(table->GetLineX(segment.x), table->GetLineY(segment.y + 1)));
    // A segment outside the context's clip would change no pixel: large tables stroke only what shows.
    const CGRect bounds = CGContextGetClipBoundingBox(context);
    if (std::max(from.x, to.x) + 1 < bounds.origin.x || std::min(from.x, to.x) - 1 > bounds.origin.x + bounds.size.width ||
        std::max(from.y, to.y) + 1 < bounds.origin.y || std::min(from.y, to.y) - 1 > bounds.origin.y + bounds.size.height)
        return;
    const int type = horizontal ? table->GetHorzSeparatorType(segment.y, segment.x) : table->GetVertSeparatorType(segment.x, segment.y);
    drawLine(context, from, to, separatorColor(type, RenderSystem()->IsPrinting(), drawingRecognized));
}

uint32_t CEditorTable::drawGetSeparatorColor(int type, bool printing) const { return separatorColor(type, printing, IsRecognized()); }

uint32_t CEditorTable::separatorColor(int type, bool printing, bool recognized)
{
    const uint32_t light = printing ? PrintedLightSeparatorColor : LightSeparatorColor;
    if (!recognized || type == 1)
        return light;
    return GetSysColor(SysColorWindowText);
}

void CEditorTable::drawActiveCell(CGContext* context, const PObj::CRect& clip) const
{
    if (activeCell == nullptr)
        return;
    PObj::CRect area = activeCellRect;
    const int pixel = ScaleSystem()->VisibleToRender(1);
    area.InflateRect(pixel, pixel);
    PObj::CRect part;
    if (!part.IntersectRect(area, clip))
        return;
    drawCellBackground(context, activeCellRect, activeCell);
    activeCell->Draw(context, EDL_All, part);
    drawActiveCellBorder(context, activeCellRect);
}

void CEditorTable::drawActiveCellBorder(CGContext* context, const PObj::CRect& rect) const
{
    const PObj::CRect v = ScaleSystem()->RenderToVisible(rect);
    const PObj::CPoint outline[] = {v.TopLeft(), PObj::CPoint(v.right, v.top), v.BottomRight(), PObj::CPoint(v.left, v.bottom), v.TopLeft()};
    DrawSupport::DrawPolyline(context, outline, 5, ActiveFrameColor);
}

void CEditorTable::drawNotRecognized(CGContext* context) const
{
    if (RenderSystem()->IsPrinting())
        return;
    const TextRendering::IRenderedTable* table = Table();
    for (int i = 0; i < table->GetCellsCount(); i++)
        drawCellBorders(context, table->GetCell(i)->GetGridRect());
    drawTableBorder(context, GetRenderedRect());
}

void CEditorTable::drawNotRecognizedMessage(CGContext* context) const
{
    CMessageFontScope font(context, RenderSystem(), EditorSettings()->GetDefaultTextFontSize());
    GDISupport::DrawGrayedText(context, PelmUIMessages::BlockNotRecognized().Text(), ScaleSystem()->RenderToVisible(GetRenderedRect()), DT_CenteredBoth);
}

void CEditorTableCell::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (IsBlock()) {
        DrawChildren(context, layers, clip);
        return;
    }
    CPageElementsItemDrawer(this).Draw(context, layers, clip);
    if ((EditorSettings()->GetFlags() & EVF_KeepBlockStructure) && !IsActive() && !RenderSystem()->IsPrinting() && (layers & EDL_Foreground)) {
        PObj::CPtr<TextRendering::IRenderedBorderMarkers> markers = TextCell()->GetBorderMarkers();
        CBorderMarkersPainter(ScaleSystem()).Draw(context, markers.Ptr());
    }
}
