#include "ReadingLayout.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <leptonica/allheaders.h>

namespace EngineImpl {

namespace {

PObj::CRect RectOf(const EngineTesseract::CBox& box)
{
    return PObj::CRect(box.Left, box.Top, box.Right, box.Bottom);
}

PObj::CRect Union(const PObj::CRect& a, const PObj::CRect& b)
{
    return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

bool Intersects(const PObj::CRect& a, const PObj::CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PObj::CRect Inflated(const PObj::CRect& rect, int by)
{
    return PObj::CRect(rect.left - by, rect.top - by, rect.right + by, rect.bottom + by);
}

bool ContainsCentre(const PObj::CRect& outer, const PObj::CRect& inner)
{
    const int x = (inner.left + inner.right) / 2, y = (inner.top + inner.bottom) / 2;
    return x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
}

// Rules of one direction gathered at one position: where they run along it.
struct CRule {
    int Position = 0;
    int Count = 0;
    std::vector<std::pair<int, int>> Pieces;
};

// The runs of the rule image as rules: connected pieces clustered by their middle across.
std::vector<CRule> RulesOf(Pix* rules, bool horizontal, int tolerance)
{
    std::vector<CRule> found;
    Boxa* boxes = pixConnComp(rules, nullptr, 8);
    const int count = boxes ? boxaGetCount(boxes) : 0;
    for (int i = 0; i < count; i++) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        const int middle = horizontal ? y + h / 2 : x + w / 2;
        const std::pair<int, int> piece = horizontal ? std::make_pair(x, x + w) : std::make_pair(y, y + h);
        auto at = std::find_if(found.begin(), found.end(),
                               [&](const CRule& rule) { return std::abs(rule.Position - middle) <= tolerance; });
        if (at == found.end()) {
            found.push_back(CRule{middle, 1, {piece}});
        } else {
            at->Position = (at->Position * at->Count + middle) / (at->Count + 1);
            at->Count++;
            at->Pieces.push_back(piece);
        }
    }
    if (boxes)
        boxaDestroy(&boxes);
    std::sort(found.begin(), found.end(), [](const CRule& a, const CRule& b) { return a.Position < b.Position; });
    return found;
}

// How much of [from, to) the rule's pieces cover.
double Coverage(const CRule* rule, int from, int to)
{
    if (!rule || to <= from)
        return 0;
    std::vector<char> covered(static_cast<size_t>(to - from), 0);
    for (const auto& piece : rule->Pieces)
        for (int p = std::max(from, piece.first); p < std::min(to, piece.second); p++)
            covered[static_cast<size_t>(p - from)] = 1;
    return static_cast<double>(std::count(covered.begin(), covered.end(), 1)) / (to - from);
}

// Middles of the blank runs of a projection between from and to that are at least the gap long,
// apart from the blank margins at either end.
std::vector<int> BlankRuns(const std::vector<int>& ink, int from, int to, int gap)
{
    std::vector<int> middles;
    int first = from;
    while (first < to && ink[static_cast<size_t>(first)] == 0)
        first++;
    int last = to - 1;
    while (last > first && ink[static_cast<size_t>(last)] == 0)
        last--;
    int run = -1;
    for (int p = first; p <= last; p++) {
        if (ink[static_cast<size_t>(p)] == 0) {
            if (run < 0)
                run = p;
        } else if (run >= 0) {
            if (p - run >= gap)
                middles.push_back((run + p) / 2);
            run = -1;
        }
    }
    return middles;
}

std::vector<CReaderBlock> Arrange(std::vector<CReaderBlock> blocks, bool nested);

// Splits the blocks into groups that share no extent along one direction, in order.
std::vector<std::vector<CReaderBlock>> Split(std::vector<CReaderBlock> blocks, bool acrossRows)
{
    auto from = [acrossRows](const CReaderBlock& b) { return acrossRows ? b.Rect.top : b.Rect.left; };
    auto to = [acrossRows](const CReaderBlock& b) { return acrossRows ? b.Rect.bottom : b.Rect.right; };
    std::stable_sort(blocks.begin(), blocks.end(),
                     [&](const CReaderBlock& a, const CReaderBlock& b) { return from(a) < from(b); });
    std::vector<std::vector<CReaderBlock>> groups;
    int end = 0;
    for (const CReaderBlock& block : blocks) {
        // A block overlapping the group by a few pixels still starts a new one.
        if (groups.empty() || from(block) >= end - 2)
            groups.emplace_back();
        groups.back().push_back(block);
        end = groups.back().size() == 1 ? to(block) : std::max(end, to(block));
    }
    return groups;
}

std::vector<CReaderBlock> Arrange(std::vector<CReaderBlock> blocks, bool nested)
{
    if (blocks.size() <= 1)
        return blocks;
    std::vector<std::vector<CReaderBlock>> bands = Split(blocks, true);
    if (bands.size() > 1) {
        std::vector<CReaderBlock> ordered;
        for (auto& band : bands)
            for (CReaderBlock& block : Arrange(band, nested))
                ordered.push_back(block);
        return ordered;
    }
    std::vector<std::vector<CReaderBlock>> columns = Split(blocks, false);
    if (columns.size() > 1) {
        std::vector<CReaderBlock> ordered;
        for (auto& column : columns) {
            std::vector<CReaderBlock> inner = Arrange(column, true);
            if (inner.size() == 1) {
                ordered.push_back(inner[0]);
                continue;
            }
            CReaderBlock container;
            container.Type = Engine::BT_Container;
            container.Rect = inner[0].Rect;
            for (const CReaderBlock& block : inner)
                container.Rect = Union(container.Rect, block.Rect);
            container.Children = inner;
            ordered.push_back(container);
        }
        return ordered;
    }
    // Neither cuts: top to bottom, then left to right.
    std::stable_sort(blocks.begin(), blocks.end(), [](const CReaderBlock& a, const CReaderBlock& b) {
        return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
    });
    return blocks;
}

}  // namespace

void FindTableGrid(Pix* pix, uint32_t ocrAttributes, CReaderBlock& table, bool keepRect)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix);
    PObj::CRect area(std::max(0, table.Rect.left), std::max(0, table.Rect.top), std::min(width, table.Rect.right),
                     std::min(height, table.Rect.bottom));
    table.Columns.clear();
    table.Rows.clear();
    table.ColumnSegments.clear();
    table.RowSegments.clear();
    if (area.Width() < 4 || area.Height() < 4)
        return;
    Box* box = boxCreate(area.left, area.top, area.Width(), area.Height());
    Pix* clip = pixClipRectangle(pix, box, nullptr);
    boxDestroy(&box);
    Pix* binary = clip ? pixConvertTo1(clip, 160) : nullptr;
    pixDestroy(&clip);
    if (!binary)
        return;
    const int w = pixGetWidth(binary), h = pixGetHeight(binary);
    // A rule runs at least a tenth of an inch at 300 dpi, and a fifth of the table's side at most.
    const int horizontalRun = std::max(8, std::min(60, w / 5)), verticalRun = std::max(8, std::min(60, h / 5));
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "o%d.1", horizontalRun);
    Pix* horizontal = pixMorphSequence(binary, sequence, 0);
    std::snprintf(sequence, sizeof sequence, "o1.%d", verticalRun);
    Pix* vertical = pixMorphSequence(binary, sequence, 0);
    const int tolerance = 6;
    std::vector<CRule> rows = horizontal ? RulesOf(horizontal, true, tolerance) : std::vector<CRule>();
    std::vector<CRule> columns = vertical ? RulesOf(vertical, false, tolerance) : std::vector<CRule>();
    // The ink without the rules, for the gaps where rules are missing.
    Pix* ink = pixCopy(nullptr, binary);
    if (horizontal)
        pixSubtract(ink, ink, horizontal);
    if (vertical)
        pixSubtract(ink, ink, vertical);
    pixDestroy(&horizontal);
    pixDestroy(&vertical);

    // The outer edges: the outermost rules when there are any, else the given rectangle.
    int left = 0, top = 0, right = w, bottom = h;
    if (!keepRect && (!rows.empty() || !columns.empty())) {
        left = w, top = h, right = 0, bottom = 0;
        for (const CRule& rule : rows)
            for (const auto& piece : rule.Pieces) {
                left = std::min(left, piece.first);
                right = std::max(right, piece.second);
                top = std::min(top, rule.Position);
                bottom = std::max(bottom, rule.Position + 1);
            }
        for (const CRule& rule : columns)
            for (const auto& piece : rule.Pieces) {
                top = std::min(top, piece.first);
                bottom = std::max(bottom, piece.second);
                left = std::min(left, rule.Position);
                right = std::max(right, rule.Position + 1);
            }
        if (right - left < 8 || bottom - top < 8)
            left = 0, top = 0, right = w, bottom = h;
    }
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance + 2; };
    std::vector<int> xs{left}, ys{top};
    std::vector<const CRule*> xRules{nullptr}, yRules{nullptr};
    for (const CRule& rule : columns) {
        if (near(rule.Position, left))
            xRules[0] = &rule;
        else if (near(rule.Position, right - 1))
            continue;
        else if (rule.Position > left && rule.Position < right) {
            xs.push_back(rule.Position);
            xRules.push_back(&rule);
        }
    }
    for (const CRule& rule : rows) {
        if (near(rule.Position, top))
            yRules[0] = &rule;
        else if (near(rule.Position, bottom - 1))
            continue;
        else if (rule.Position > top && rule.Position < bottom) {
            ys.push_back(rule.Position);
            yRules.push_back(&rule);
        }
    }
    xs.push_back(right);
    ys.push_back(bottom);
    xRules.push_back(nullptr);
    yRules.push_back(nullptr);
    for (const CRule& rule : columns)
        if (near(rule.Position, right - 1))
            xRules.back() = &rule;
    for (const CRule& rule : rows)
        if (near(rule.Position, bottom - 1))
            yRules.back() = &rule;

    // Where rules are missing, blank runs across the whole table part the columns and rows.
    if (!(ocrAttributes & Engine::OOA_SplitTablesBySeparators)) {
        std::vector<int> columnInk(static_cast<size_t>(w), 0), rowInk(static_cast<size_t>(h), 0);
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++) {
                l_uint32 value = 0;
                pixGetPixel(ink, x, y, &value);
                if (value) {
                    columnInk[static_cast<size_t>(x)]++;
                    rowInk[static_cast<size_t>(y)]++;
                }
            }
        const int columnGap = std::max(12, w / 40);
        const int rowGap = (ocrAttributes & Engine::OOA_OneLineInTableCell) ? 3 : std::max(12, h / 30);
        auto addGaps = [](std::vector<int>& lines, std::vector<const CRule*>& owners, const std::vector<int>& projection,
                          int gap) {
            std::vector<int> added;
            for (size_t i = 0; i + 1 < lines.size(); i++)
                for (int middle : BlankRuns(projection, lines[i] + 4, lines[i + 1] - 4, gap))
                    added.push_back(middle);
            for (int middle : added) {
                auto at = std::upper_bound(lines.begin(), lines.end(), middle);
                owners.insert(owners.begin() + (at - lines.begin()), nullptr);
                lines.insert(at, middle);
            }
        };
        // Without vertical rules, every column gap counts; with some, gaps inside ruled columns too.
        addGaps(xs, xRules, columnInk, columnGap);
        addGaps(ys, yRules, rowInk, rowGap);
    }
    pixDestroy(&ink);
    pixDestroy(&binary);

    table.Rect = PObj::CRect(area.left + left, area.top + top, area.left + right, area.top + bottom);
    for (size_t i = 1; i + 1 < xs.size(); i++)
        table.Columns.push_back(area.left + xs[i]);
    for (size_t i = 1; i + 1 < ys.size(); i++)
        table.Rows.push_back(area.top + ys[i]);
    // A segment is ruled (1) where rules cover most of it, else a line found by a gap (2): both
    // divide cells (0 is a merged cell's inside).
    for (size_t i = 0; i < xs.size(); i++) {
        std::vector<int> kinds;
        for (size_t k = 0; k + 1 < ys.size(); k++)
            kinds.push_back(Coverage(xRules[i], ys[k], ys[k + 1]) >= 0.6 ? 1 : 2);
        table.ColumnSegments.push_back(kinds);
    }
    for (size_t i = 0; i < ys.size(); i++) {
        std::vector<int> kinds;
        for (size_t k = 0; k + 1 < xs.size(); k++)
            kinds.push_back(Coverage(yRules[i], xs[k], xs[k + 1]) >= 0.6 ? 1 : 2);
        table.RowSegments.push_back(kinds);
    }
}

void ArrangeLayout(Pix* pix, const std::vector<EngineTesseract::CLayoutBlock>& found, uint32_t ocrAttributes,
                   std::vector<CReaderBlock> barcodes, std::vector<CReaderBlock>& blocks)
{
    std::vector<PObj::CRect> rules;
    std::vector<PObj::CRect> tables;
    std::vector<CReaderBlock> others;
    for (const EngineTesseract::CLayoutBlock& item : found) {
        const PObj::CRect rect = RectOf(item.Box);
        if (rect.IsRectEmpty())
            continue;
        // What lies mostly within a barcode (with a margin for its printed digits) is part of it.
        bool inBarcode = false;
        for (CReaderBlock& barcode : barcodes) {
            const int margin = 20 + std::max(barcode.Rect.Width(), barcode.Rect.Height()) / 5;
            const PObj::CRect around = Inflated(barcode.Rect, margin);
            const PObj::CRect common(std::max(around.left, rect.left), std::max(around.top, rect.top),
                                     std::min(around.right, rect.right), std::min(around.bottom, rect.bottom));
            if (!common.IsRectEmpty() && static_cast<int64_t>(common.Width()) * common.Height() * 2 >=
                                             static_cast<int64_t>(rect.Width()) * rect.Height()) {
                barcode.Rect = Union(barcode.Rect, rect);
                inBarcode = true;
                break;
            }
        }
        if (inBarcode && item.Kind != EngineTesseract::LK_Table)
            continue;
        switch (item.Kind) {
        case EngineTesseract::LK_Noise:
            break;
        case EngineTesseract::LK_HorizontalLine:
        case EngineTesseract::LK_VerticalLine:
            rules.push_back(rect);
            break;
        case EngineTesseract::LK_Table:
            tables.push_back(rect);
            break;
        default: {
            CReaderBlock block;
            block.Type = item.Kind == EngineTesseract::LK_Image ? Engine::BT_Picture : Engine::BT_Text;
            block.Rect = rect;
            if (block.Type == Engine::BT_Text)
                block.Orientation = item.Orientation;
            if (item.Bands.size() > 1)
                for (const EngineTesseract::CBox& band : item.Bands)
                    block.Region.push_back(RectOf(band));
            others.push_back(block);
            break;
        }
        }
    }
    // A table reaches as far as the rules that touch it.
    std::vector<bool> used(rules.size(), false);
    std::vector<CReaderBlock> arranged;
    for (PObj::CRect extent : tables) {
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t r = 0; r < rules.size(); r++)
                if (!used[r] && Intersects(Inflated(extent, 25), rules[r])) {
                    extent = Union(extent, rules[r]);
                    used[r] = true;
                    grew = true;
                }
        }
        CReaderBlock table;
        table.Type = Engine::BT_Table;
        table.Rect = extent;
        FindTableGrid(pix, ocrAttributes, table, false);
        arranged.push_back(table);
    }
    // Rules that cross into a grid make a table where none was found.
    for (size_t seed = 0; seed < rules.size(); seed++) {
        if (used[seed])
            continue;
        std::vector<size_t> group{seed};
        PObj::CRect extent = rules[seed];
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t r = 0; r < rules.size(); r++)
                if (!used[r] && std::find(group.begin(), group.end(), r) == group.end() &&
                    Intersects(Inflated(extent, 6), rules[r])) {
                    group.push_back(r);
                    extent = Union(extent, rules[r]);
                    grew = true;
                }
        }
        int horizontal = 0, vertical = 0;
        for (size_t r : group)
            (rules[r].Width() > rules[r].Height() ? horizontal : vertical)++;
        if (horizontal < 2 || vertical < 2)
            continue;
        for (size_t r : group)
            used[r] = true;
        CReaderBlock table;
        table.Type = Engine::BT_Table;
        table.Rect = extent;
        FindTableGrid(pix, ocrAttributes, table, false);
        arranged.push_back(table);
    }
    for (const CReaderBlock& block : others) {
        bool inTable = false;
        for (const CReaderBlock& table : arranged)
            inTable = inTable || ContainsCentre(Inflated(table.Rect, 4), block.Rect);
        if (!inTable)
            arranged.push_back(block);
    }
    for (const CReaderBlock& barcode : barcodes)
        arranged.push_back(barcode);
    // Rules apart from tables are black separators.
    for (size_t r = 0; r < rules.size(); r++)
        if (!used[r]) {
            CReaderBlock separator;
            separator.Type = Engine::BT_Separator;
            separator.Rect = rules[r];
            arranged.push_back(separator);
        }
    blocks = ReadingOrder(arranged);
}

std::vector<CReaderBlock> ReadingOrder(std::vector<CReaderBlock> blocks)
{
    return Arrange(std::move(blocks), false);
}

}  // namespace EngineImpl
