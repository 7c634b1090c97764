#include "ReadingLayout.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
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

// A block on its way to its place in the reading order, with its rank in the order the page's
// reader gave (Tesseract's own block order, the other blocks placed among them by height).
struct CPlaced {
    CReaderBlock Block;
    size_t Rank = 0;
};

// What a cut needs to know of the page's text.
struct CCutting {
    int LineSpacing = 50;  // the usual distance between the baselines of the page's lines
    bool ColumnsCut = false;
};

PObj::CRect Extent(const std::vector<CPlaced>& items)
{
    PObj::CRect extent = items.front().Block.Rect;
    for (const CPlaced& item : items)
        extent = Union(extent, item.Block.Rect);
    return extent;
}

// A thin vertical rule: it may stand in a gutter without closing it.
bool InGutterRule(const CReaderBlock& block, int lineSpacing)
{
    return block.Type == Engine::BT_Separator && block.Rect.Width() < lineSpacing &&
           block.Rect.Height() > block.Rect.Width();
}

// The x positions where real gutters part the blocks into columns: white space through the
// group's whole height, wider than the line spacing, with a column on either side wide enough to
// hold text. A list number, an indent or a hanging indent makes a strip too narrow for a column,
// so its gap is no gutter.
std::vector<int> Gutters(const std::vector<CPlaced>& items, int lineSpacing)
{
    std::vector<std::pair<int, int>> spans;
    for (const CPlaced& item : items)
        if (!InGutterRule(item.Block, lineSpacing))
            spans.push_back({item.Block.Rect.left, item.Block.Rect.right});
    if (spans.size() < 2)
        return {};
    std::sort(spans.begin(), spans.end());
    // Covered stretches of x, and the gaps between them.
    std::vector<std::pair<int, int>> covered{spans.front()};
    for (const auto& span : spans) {
        if (span.first <= covered.back().second)
            covered.back().second = std::max(covered.back().second, span.second);
        else
            covered.push_back(span);
    }
    if (covered.size() < 2)
        return {};
    const int width = covered.back().second - covered.front().first;
    const int narrowest = std::max(6 * lineSpacing, width / 8);
    // Gaps wide enough; then the strips between kept gaps must be columns: the gap beside a
    // narrow strip goes (the narrower of its two first), until every strip is wide enough.
    std::vector<size_t> gaps;  // a gap follows covered[i]
    for (size_t i = 0; i + 1 < covered.size(); i++)
        if (covered[i + 1].first - covered[i].second > lineSpacing)
            gaps.push_back(i);
    for (bool changed = true; changed && !gaps.empty();) {
        changed = false;
        for (size_t g = 0; g <= gaps.size() && !changed; g++) {
            const int from = g == 0 ? covered.front().first : covered[gaps[g - 1] + 1].first;
            const int to = g == gaps.size() ? covered.back().second : covered[gaps[g]].second;
            if (to - from >= narrowest)
                continue;
            auto gapWidth = [&covered](size_t i) { return covered[i + 1].first - covered[i].second; };
            size_t drop = g == 0 ? 0 : g == gaps.size() ? g - 1 : gapWidth(gaps[g - 1]) <= gapWidth(gaps[g]) ? g - 1 : g;
            gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(drop));
            changed = true;
        }
    }
    std::vector<int> cuts;
    for (size_t i : gaps)
        cuts.push_back((covered[i].second + covered[i + 1].first) / 2);
    return cuts;
}

std::vector<CPlaced> Arrange(std::vector<CPlaced> items, CCutting& cutting);

// Splits the blocks into groups that share no extent along the y axis, top to bottom.
std::vector<std::vector<CPlaced>> Bands(std::vector<CPlaced> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const CPlaced& a, const CPlaced& b) { return a.Block.Rect.top < b.Block.Rect.top; });
    std::vector<std::vector<CPlaced>> groups;
    int end = 0;
    for (const CPlaced& item : items) {
        // A block overlapping the band by a few pixels still starts a new one.
        if (groups.empty() || item.Block.Rect.top >= end - 2)
            groups.emplace_back();
        groups.back().push_back(item);
        end = groups.back().size() == 1 ? item.Block.Rect.bottom : std::max(end, item.Block.Rect.bottom);
    }
    return groups;
}

// The columns at the gutters, left to right, each arranged in turn; a column of several blocks
// becomes a container.
std::vector<CPlaced> ArrangeColumns(const std::vector<CPlaced>& items, const std::vector<int>& cuts, CCutting& cutting)
{
    // A rule standing in a gutter comes after the column on its left, on its own.
    std::vector<std::vector<CPlaced>> columns(cuts.size() + 1), rules(cuts.size() + 1);
    for (const CPlaced& item : items) {
        const int middle = (item.Block.Rect.left + item.Block.Rect.right) / 2;
        const size_t column = static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), middle) - cuts.begin());
        const bool inGutter =
            InGutterRule(item.Block, cutting.LineSpacing) &&
            ((column < cuts.size() && cuts[column] - middle < cutting.LineSpacing) ||
             (column > 0 && middle - cuts[column - 1] < cutting.LineSpacing));
        if (inGutter)
            rules[column > 0 && middle - cuts[column - 1] < cutting.LineSpacing ? column - 1 : column].push_back(item);
        else
            columns[column].push_back(item);
    }
    std::vector<CPlaced> ordered;
    for (size_t c = 0; c < columns.size(); c++) {
        std::vector<CPlaced>& column = columns[c];
        if (column.empty()) {
            ordered.insert(ordered.end(), rules[c].begin(), rules[c].end());
            continue;
        }
        if (column.empty())
            continue;
        std::vector<CPlaced> inner = Arrange(column, cutting);
        if (inner.size() == 1) {
            ordered.push_back(inner[0]);
        } else {
            CPlaced container;
            container.Block.Type = Engine::BT_Container;
            container.Block.Rect = Extent(inner);
            container.Rank = inner.front().Rank;
            for (const CPlaced& block : inner)
                container.Block.Children.push_back(block.Block);
            ordered.push_back(container);
        }
        ordered.insert(ordered.end(), rules[c].begin(), rules[c].end());
    }
    return ordered;
}

// Columns first, where gutters run through the whole group; else bands from top to bottom, the
// bands that a gutter runs through together taken as one group (paragraph gaps that line up
// across columns part no columns); within a band without gutters, the reader's own order.
std::vector<CPlaced> Arrange(std::vector<CPlaced> items, CCutting& cutting)
{
    if (items.size() <= 1)
        return items;
    const std::vector<int> cuts = Gutters(items, cutting.LineSpacing);
    if (!cuts.empty()) {
        cutting.ColumnsCut = true;
        return ArrangeColumns(items, cuts, cutting);
    }
    std::vector<std::vector<CPlaced>> bands = Bands(items);
    if (bands.size() > 1) {
        std::vector<std::vector<CPlaced>> groups;
        for (auto& band : bands) {
            if (!groups.empty()) {
                std::vector<CPlaced> joined = groups.back();
                joined.insert(joined.end(), band.begin(), band.end());
                if (!Gutters(joined, cutting.LineSpacing).empty()) {
                    groups.back() = joined;
                    continue;
                }
            }
            groups.push_back(band);
        }
        if (groups.size() > 1) {
            std::vector<CPlaced> ordered;
            for (auto& group : groups)
                for (CPlaced& item : Arrange(group, cutting))
                    ordered.push_back(item);
            return ordered;
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const CPlaced& a, const CPlaced& b) { return a.Rank < b.Rank; });
    return items;
}

// The blocks in reading order; the blocks come in the reader's order.
std::vector<CReaderBlock> Ordered(const std::vector<CReaderBlock>& blocks, int lineSpacing)
{
    std::vector<CPlaced> items;
    for (size_t i = 0; i < blocks.size(); i++)
        items.push_back(CPlaced{blocks[i], i});
    CCutting cutting;
    if (lineSpacing > 0)
        cutting.LineSpacing = lineSpacing;
    std::vector<CPlaced> ordered = Arrange(items, cutting);
    std::vector<CReaderBlock> result;
    // One column on the whole page: the reader's own order stands.
    if (!cutting.ColumnsCut)
        return blocks;
    for (CPlaced& item : ordered)
        result.push_back(std::move(item.Block));
    return result;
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
    constexpr int tolerance = 6;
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
    auto near = [](int a, int b) { return std::abs(a - b) <= tolerance + 2; };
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

namespace {

std::atomic<size_t> BlocksAddedByPageCheck{0}, WordsKeptByPageCheck{0};

PObj::CRect BoxOfWord(const EngineTesseract::CWord& word)
{
    PObj::CRect box = RectOf(word.Symbols.front().Box);
    for (const EngineTesseract::CSymbol& symbol : word.Symbols)
        box = Union(box, RectOf(symbol.Box));
    return box;
}

PObj::CRect BoxOfLine(const EngineTesseract::CLine& line)
{
    PObj::CRect box(0, 0, 0, 0);
    bool first = true;
    for (const EngineTesseract::CWord& word : line.Words)
        if (!word.Symbols.empty()) {
            box = first ? BoxOfWord(word) : Union(box, BoxOfWord(word));
            first = false;
        }
    return box;
}

// Whether the word shows a character: the reader gives a picture it read through as a word of
// a blank as large as the picture.
bool Shown(const EngineTesseract::CWord& word)
{
    for (const EngineTesseract::CSymbol& symbol : word.Symbols)
        for (unsigned char c : symbol.Utf8)
            if (!std::isspace(c))
                return true;
    return false;
}

int64_t Area(const PObj::CRect& rect)
{
    return rect.IsRectEmpty() ? 0 : static_cast<int64_t>(rect.Width()) * rect.Height();
}

int64_t CommonArea(const PObj::CRect& a, const PObj::CRect& b)
{
    const PObj::CRect common(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                             std::min(a.bottom, b.bottom));
    return common.left < common.right && common.top < common.bottom ? Area(common) : 0;
}

// The distance between the baselines of the page's lines: the median step from line to line
// within the paragraphs read, else the median line height and its leading, else a sixth of an
// inch (12 points).
int LineSpacingOf(const std::vector<EngineTesseract::CLayoutBlock>& found, Pix* pix)
{
    std::vector<int> steps, heights;
    for (const EngineTesseract::CLayoutBlock& item : found)
        for (const EngineTesseract::CParagraph& paragraph : item.Text) {
            PObj::CRect previous(0, 0, 0, 0);
            for (const EngineTesseract::CLine& line : paragraph.Lines) {
                const PObj::CRect box = BoxOfLine(line);
                if (box.IsRectEmpty())
                    continue;
                heights.push_back(box.Height());
                if (!previous.IsRectEmpty() && box.bottom > previous.bottom)
                    steps.push_back(box.bottom - previous.bottom);
                previous = box;
            }
        }
    auto median = [](std::vector<int>& values) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    if (steps.size() >= 3)
        return std::max(8, median(steps));
    if (!heights.empty())
        return std::max(8, median(heights) * 5 / 4);
    const int resolution = pix && pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 300;
    return std::max(8, resolution / 6);
}

// A word Tesseract is sure of, with letters in it: no stroke of a barcode reads like that.
bool RealWord(const EngineTesseract::CWord& word)
{
    if (word.Confidence < 70)
        return false;
    int letters = 0, strokes = 0;
    for (const EngineTesseract::CSymbol& symbol : word.Symbols)
        for (unsigned char c : symbol.Utf8) {
            if (std::isalpha(c) || c >= 0x80)
                letters++;
            if (c == 'l' || c == 'I' || c == 'i' || c == '|' || c == '!' || c == '1')
                strokes++;
        }
    return letters >= 2 && strokes < letters;
}

// The barcode that covers the block's text lines (its printed digits just below or above it
// included), or none. A block in which Tesseract reads real words is never the barcode's.
CReaderBlock* BarcodeOver(const EngineTesseract::CLayoutBlock& item, std::vector<CReaderBlock>& barcodes)
{
    const PObj::CRect rect = RectOf(item.Box);
    std::vector<PObj::CRect> lines;
    for (const EngineTesseract::CParagraph& paragraph : item.Text)
        for (const EngineTesseract::CLine& line : paragraph.Lines) {
            for (const EngineTesseract::CWord& word : line.Words)
                if (!word.Symbols.empty() && RealWord(word))
                    return nullptr;
            const PObj::CRect box = BoxOfLine(line);
            if (!box.IsRectEmpty())
                lines.push_back(box);
        }
    if (lines.empty())
        lines.push_back(rect);
    for (CReaderBlock& barcode : barcodes) {
        const PObj::CRect& bars = barcode.Rect;
        const int margin = 8 + std::min(bars.Width(), bars.Height()) / 4;
        const PObj::CRect around = Inflated(bars, margin);
        bool covers = true;
        for (const PObj::CRect& line : lines)
            covers = covers && CommonArea(around, line) * 10 >= Area(line) * 9;
        if (covers)
            return &barcode;
    }
    return nullptr;
}

// Whether the page shows a table in the grid found: rules around or in it, or cell gaps that line
// up into three columns and three rows at least.
bool TableShown(const CReaderBlock& table, bool rulesJoined)
{
    if (rulesJoined)
        return true;
    for (const auto* segments : {&table.ColumnSegments, &table.RowSegments})
        for (const std::vector<int>& kinds : *segments)
            for (int kind : kinds)
                if (kind == 1)
                    return true;
    return table.Columns.size() >= 2 && table.Rows.size() >= 2;
}

struct CRanked {
    CReaderBlock Block;
    double Rank = 0;
    int Found = -1;  // the found block it stands for with its read text, if any
};

}  // namespace

PObj::CRect FittedPicture(Pix* pix, const PObj::CRect& rect)
{
    if (!pix)
        return rect;
    const PObj::CRect area(std::max(0, rect.left), std::max(0, rect.top), std::min(pixGetWidth(pix), rect.right),
                           std::min(pixGetHeight(pix), rect.bottom));
    if (area.Width() < 4 || area.Height() < 4)
        return rect;
    Box* box = boxCreate(area.left, area.top, area.Width(), area.Height());
    Pix* clip = pixClipRectangle(pix, box, nullptr);
    boxDestroy(&box);
    Pix* grey = clip ? pixConvertTo8(clip, 0) : nullptr;
    pixDestroy(&clip);
    // Paper is lighter than this; the light colours of a picture are darker.
    Pix* ink = grey ? pixThresholdToBinary(grey, 236) : nullptr;
    pixDestroy(&grey);
    Box* inside = nullptr;
    const bool any = ink && pixClipBoxToForeground(ink, nullptr, nullptr, &inside) == 0 && inside;
    pixDestroy(&ink);
    PObj::CRect fitted = rect;
    if (any) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxGetGeometry(inside, &x, &y, &w, &h);
        if (w * 2 >= area.Width() && h * 2 >= area.Height())
            fitted = PObj::CRect(area.left + x, area.top + y, area.left + x + w, area.top + y + h);
    }
    boxDestroy(&inside);
    return fitted;
}

void AlignLoneLines(std::vector<EngineTesseract::CLayoutBlock>& found)
{
    struct CParagraphAt {
        PObj::CRect Box;  // of its lines
        size_t Lines = 0;
        EngineTesseract::CParagraph* Paragraph = nullptr;
    };
    std::vector<CParagraphAt> paragraphs;
    for (EngineTesseract::CLayoutBlock& item : found) {
        if (!item.Read || item.Kind != EngineTesseract::LK_Text)
            continue;
        for (EngineTesseract::CParagraph& paragraph : item.Text) {
            CParagraphAt at{PObj::CRect(0, 0, 0, 0), 0, &paragraph};
            for (const EngineTesseract::CLine& line : paragraph.Lines) {
                const PObj::CRect box = BoxOfLine(line);
                if (box.IsRectEmpty())
                    continue;
                at.Box = at.Lines++ == 0 ? box : Union(at.Box, box);
            }
            if (at.Lines > 0)
                paragraphs.push_back(at);
        }
    }
    for (const CParagraphAt& lone : paragraphs) {
        if (lone.Lines != 1)
            continue;
        // Its column: the other paragraphs near it above and below that share some of its width.
        const PObj::CRect& box = lone.Box;
        const int height = box.Height(), reach = 6 * height;
        int left = box.left, right = box.right;
        bool any = false;
        for (const CParagraphAt& other : paragraphs) {
            if (&other == &lone || other.Box.right <= box.left || box.right <= other.Box.left)
                continue;
            const int gap = std::max({0, other.Box.top - box.bottom, box.top - other.Box.bottom});
            if (gap > reach)
                continue;
            left = std::min(left, static_cast<int>(other.Box.left));
            right = std::max(right, static_cast<int>(other.Box.right));
            any = true;
        }
        if (!any)
            continue;
        const int before = box.left - left, after = right - box.right, width = right - left;
        if (before >= height && after >= height && std::abs(before - after) <= std::max(height, width / 20))
            lone.Paragraph->Justification = EngineTesseract::J_Centre;
        else if (after <= height / 2 && before >= width / 4)
            lone.Paragraph->Justification = EngineTesseract::J_Right;
    }
}

void ArrangeLayout(Pix* pix, std::vector<EngineTesseract::CLayoutBlock>& found, uint32_t ocrAttributes,
                   std::vector<CReaderBlock> barcodes, std::vector<CReaderBlock>& blocks)
{
    AlignLoneLines(found);
    const int lineSpacing = LineSpacingOf(found, pix);
    std::vector<PObj::CRect> rules;
    std::vector<size_t> ruleFound;
    std::vector<size_t> tables;
    std::vector<CRanked> others;
    std::vector<bool> inBarcode(found.size(), false);
    for (size_t i = 0; i < found.size(); i++) {
        const EngineTesseract::CLayoutBlock& item = found[i];
        const PObj::CRect rect = RectOf(item.Box);
        if (rect.IsRectEmpty())
            continue;
        if (item.Kind != EngineTesseract::LK_Table && item.Kind != EngineTesseract::LK_HorizontalLine &&
            item.Kind != EngineTesseract::LK_VerticalLine) {
            if (CReaderBlock* barcode = BarcodeOver(item, barcodes)) {
                // The bars and printed digits are the barcode's.
                barcode->Rect = Union(barcode->Rect, rect);
                inBarcode[i] = true;
                continue;
            }
        }
        switch (item.Kind) {
        case EngineTesseract::LK_Noise:
            break;
        case EngineTesseract::LK_HorizontalLine:
        case EngineTesseract::LK_VerticalLine:
            rules.push_back(rect);
            ruleFound.push_back(i);
            break;
        case EngineTesseract::LK_Table:
            tables.push_back(i);
            break;
        default: {
            CRanked block;
            block.Block.Type = item.Kind == EngineTesseract::LK_Image ? Engine::BT_Picture : Engine::BT_Text;
            // A picture fits its picture, and so do the bands of its region.
            block.Block.Rect = block.Block.Type == Engine::BT_Picture ? FittedPicture(pix, rect) : rect;
            if (block.Block.Type == Engine::BT_Text)
                block.Block.Orientation = item.Orientation;
            if (item.Bands.size() > 1) {
                const PObj::CRect& fitted = block.Block.Rect;
                for (const EngineTesseract::CBox& band : item.Bands) {
                    const PObj::CRect r = RectOf(band);
                    const PObj::CRect kept(std::max(r.left, fitted.left), std::max(r.top, fitted.top),
                                           std::min(r.right, fitted.right), std::min(r.bottom, fitted.bottom));
                    if (kept.left < kept.right && kept.top < kept.bottom)
                        block.Block.Region.push_back(kept);
                }
                if (block.Block.Region.size() < 2)
                    block.Block.Region.clear();
            }
            block.Rank = static_cast<double>(i);
            block.Found = static_cast<int>(i);
            others.push_back(block);
            break;
        }
        }
    }
    // A table reaches as far as the rules that touch it; without rules or aligned cell gaps it is
    // text set in a block.
    std::vector<bool> used(rules.size(), false);
    std::vector<CRanked> arranged;
    for (size_t index : tables) {
        PObj::CRect extent = RectOf(found[index].Box);
        bool joined = false;
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t r = 0; r < rules.size(); r++)
                if (!used[r] && Intersects(Inflated(extent, 25), rules[r])) {
                    extent = Union(extent, rules[r]);
                    used[r] = true;
                    grew = joined = true;
                }
        }
        CRanked table;
        table.Block.Type = Engine::BT_Table;
        table.Block.Rect = extent;
        table.Rank = static_cast<double>(index);
        FindTableGrid(pix, ocrAttributes, table.Block, false);
        if (TableShown(table.Block, joined)) {
            arranged.push_back(table);
            continue;
        }
        CRanked text;
        text.Block.Rect = RectOf(found[index].Box);
        text.Block.Orientation = found[index].Orientation;
        text.Rank = static_cast<double>(index);
        text.Found = static_cast<int>(index);
        others.push_back(text);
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
        CRanked table;
        table.Rank = static_cast<double>(ruleFound[seed]);
        for (size_t r : group) {
            used[r] = true;
            table.Rank = std::min(table.Rank, static_cast<double>(ruleFound[r]));
        }
        table.Block.Type = Engine::BT_Table;
        table.Block.Rect = extent;
        FindTableGrid(pix, ocrAttributes, table.Block, false);
        arranged.push_back(table);
    }
    const size_t tablesEnd = arranged.size();
    auto inTable = [&arranged, tablesEnd](const PObj::CRect& rect) {
        for (size_t t = 0; t < tablesEnd; t++)
            if (ContainsCentre(Inflated(arranged[t].Block.Rect, 4), rect))
                return true;
        return false;
    };
    std::vector<bool> kept(found.size(), false);
    for (const CRanked& block : others)
        if (!inTable(block.Block.Rect)) {
            arranged.push_back(block);
            if (block.Found >= 0 && block.Block.Type == Engine::BT_Text)
                kept[static_cast<size_t>(block.Found)] = true;
        }
    // Blocks not of the reader's own order go among its blocks by their tops.
    auto rankByTop = [&found](int top) {
        size_t before = 0;
        while (before < found.size() && found[before].Box.Top < top)
            before++;
        return static_cast<double>(before) - 0.5;
    };
    for (const CReaderBlock& barcode : barcodes)
        arranged.push_back(CRanked{barcode, rankByTop(barcode.Rect.top), -1});
    // Rules apart from tables are black separators.
    for (size_t r = 0; r < rules.size(); r++)
        if (!used[r]) {
            CRanked separator;
            separator.Block.Type = Engine::BT_Separator;
            separator.Block.Rect = rules[r];
            separator.Rank = static_cast<double>(ruleFound[r]);
            arranged.push_back(separator);
        }

    // No word read with the page is lost: the words of a block that went (noise, a picture, a
    // table with text outside its grid) that no table cell or barcode holds become a text block
    // in their place, read as they were.
    const size_t readBefore = found.size();
    for (size_t i = 0; i < readBefore; i++) {
        if (kept[i] || inBarcode[i] || !found[i].Read)
            continue;
        EngineTesseract::CLayoutBlock rescued;
        rescued.Read = true;
        rescued.Orientation = found[i].Orientation;
        PObj::CRect box(0, 0, 0, 0);
        size_t words = 0;
        for (const EngineTesseract::CParagraph& paragraph : found[i].Text) {
            EngineTesseract::CParagraph part = paragraph;
            part.Lines.clear();
            for (const EngineTesseract::CLine& line : paragraph.Lines) {
                EngineTesseract::CLine left;
                for (const EngineTesseract::CWord& word : line.Words) {
                    if (word.Symbols.empty() || !Shown(word) || inTable(BoxOfWord(word)))
                        continue;
                    box = words == 0 ? BoxOfWord(word) : Union(box, BoxOfWord(word));
                    left.Words.push_back(word);
                    words++;
                }
                if (!left.Words.empty())
                    part.Lines.push_back(left);
            }
            if (!part.Lines.empty())
                rescued.Text.push_back(part);
        }
        if (words == 0)
            continue;
        rescued.Box = EngineTesseract::CBox{box.left, box.top, box.right, box.bottom};
        rescued.Bands.push_back(rescued.Box);
        CRanked block;
        block.Block.Rect = box;
        block.Block.Orientation = rescued.Orientation;
        block.Rank = static_cast<double>(i);
        block.Found = static_cast<int>(found.size());
        arranged.push_back(block);
        found.push_back(rescued);
        BlocksAddedByPageCheck++;
        WordsKeptByPageCheck += words;
    }

    std::stable_sort(arranged.begin(), arranged.end(),
                     [](const CRanked& a, const CRanked& b) { return a.Rank < b.Rank; });
    std::vector<CReaderBlock> inOrder;
    for (CRanked& block : arranged)
        inOrder.push_back(std::move(block.Block));
    blocks = ReadingOrder(std::move(inOrder), lineSpacing);
}

void PageCheckCounts(size_t& blocks, size_t& words)
{
    blocks = BlocksAddedByPageCheck;
    words = WordsKeptByPageCheck;
}

std::vector<CReaderBlock> ReadingOrder(std::vector<CReaderBlock> blocks, int lineSpacing)
{
    return Ordered(blocks, lineSpacing);
}

}  // namespace EngineImpl
