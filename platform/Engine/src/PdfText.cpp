// The reader of a PDF page's own text: its words (PdfPageWords of the page alone as a PDF) in
// lines and blocks, read in place of the page's image.
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "PageReader.h"
#include "PdfInput.h"

namespace EngineImpl {

namespace {

PObj::CRect Union(const PObj::CRect& a, const PObj::CRect& b)
{
    if (a.right <= a.left || a.bottom <= a.top)
        return b;
    return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

struct CLine {
    std::vector<const CPdfWord*> Words;
    PObj::CRect Box;
};

struct CGroup {
    std::vector<CLine> Lines;
    PObj::CRect Box;
};

// The words in lines (a word that shares less than half the height of the line so far, or that
// starts left of the word before, starts a line) and the lines in blocks: a line joins the block
// above it when it follows closely (a gap under two thirds of its height), shares most of its
// width and is of a like size.
std::vector<CGroup> Grouped(const std::vector<const CPdfWord*>& words)
{
    std::vector<CLine> lines;
    for (const CPdfWord* word : words) {
        bool starts = lines.empty();
        if (!starts) {
            const PObj::CRect& line = lines.back().Box;
            const PObj::CRect& last = lines.back().Words.back()->Box;
            const int shared = std::min(line.bottom, word->Box.bottom) - std::max(line.top, word->Box.top);
            const int lower = std::min(line.bottom - line.top, word->Box.bottom - word->Box.top);
            starts = word->Box.left < last.left || 2 * shared < lower;
        }
        if (starts)
            lines.emplace_back();
        lines.back().Words.push_back(word);
        lines.back().Box = Union(lines.back().Box, word->Box);
    }
    std::vector<CGroup> groups;
    for (CLine& line : lines) {
        bool joins = !groups.empty();
        if (joins) {
            const CGroup& group = groups.back();
            const PObj::CRect& above = group.Lines.back().Box;
            const int height = line.Box.bottom - line.Box.top, aboveHeight = above.bottom - above.top;
            const int shared = std::min(group.Box.right, line.Box.right) - std::max(group.Box.left, line.Box.left);
            joins = line.Box.top >= above.top && line.Box.top - above.bottom < 2 * height / 3 &&
                    2 * shared > line.Box.right - line.Box.left && 4 * height >= 3 * aboveHeight &&
                    3 * height <= 4 * aboveHeight;
        }
        if (!joins)
            groups.emplace_back();
        groups.back().Box = Union(groups.back().Box, line.Box);
        groups.back().Lines.push_back(std::move(line));
    }
    return groups;
}

// A block's text: one paragraph, words parted by blanks, lines by a blank counted with the line
// before it.
CReaderText TextOf(const CGroup& group, const std::vector<PObj::CUnicodeString>& languages)
{
    CReaderText text;
    text.Language = languages.empty() ? PObj::CUnicodeString(L"English") : languages[0];
    std::vector<CReaderChar> chars;
    std::vector<int> lengths;
    for (size_t l = 0; l < group.Lines.size(); l++) {
        const size_t start = chars.size();
        for (const CPdfWord* word : group.Lines[l].Words) {
            if (chars.size() > start) {
                const PObj::CRect& before = chars.back().Box;
                chars.push_back({L' ', PObj::CRect(before.right, std::min(before.top, word->Box.top),
                                                   std::max(before.right, word->Box.left),
                                                   std::max(before.bottom, word->Box.bottom)),
                                 false});
            }
            for (size_t c = 0; c < word->Text.size(); c++)
                chars.push_back({word->Text[c], c < word->Boxes.size() ? word->Boxes[c] : word->Box, false});
        }
        if (l + 1 < group.Lines.size()) {
            const PObj::CRect& end = chars.back().Box;
            chars.push_back({L' ', PObj::CRect(end.right, end.top, end.right, end.bottom), false});
        }
        lengths.push_back(static_cast<int>(chars.size() - start));
    }
    if (!chars.empty()) {
        text.Paragraphs.push_back(std::move(chars));
        text.LineLengths.push_back(std::move(lengths));
        text.Alignments.push_back(-1);
    }
    return text;
}

bool Inside(const PObj::CRect& box, const PObj::CRect& area)
{
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

class COwnTextReader : public IPageReader {
public:
    explicit COwnTextReader(const PObj::CUnicodeString& file) : file(file) {}

    void FindBlocks(const CReaderPage& page, const PObj::CRect* area, std::vector<CReaderBlock>& blocks) override
    {
        for (const CGroup& group : Grouped(wordsIn(page, area))) {
            CReaderBlock block;
            block.Type = Engine::BT_Text;
            block.Rect = group.Box;
            blocks.push_back(block);
            found[std::make_tuple(group.Box.left, group.Box.top, group.Box.right, group.Box.bottom)] =
                TextOf(group, page.Languages);
        }
    }

    bool FindTable(const CReaderPage&, const PObj::CRect&, CReaderBlock&) override { return false; }

    void ReadBlock(const CReaderPage& page, const CReaderBlock& block, CReaderText& text) override
    {
        const auto key = std::make_tuple(block.Rect.left, block.Rect.top, block.Rect.right, block.Rect.bottom);
        if (auto at = found.find(key); at != found.end() && !block.Cell && block.Id.IsEmpty()) {
            text = at->second;
            return;
        }
        // A block of the page's own: the words inside it, as one paragraph.
        const std::vector<CGroup> groups = Grouped(wordsIn(page, &block.Rect));
        CGroup all;
        for (const CGroup& group : groups) {
            all.Box = Union(all.Box, group.Box);
            all.Lines.insert(all.Lines.end(), group.Lines.begin(), group.Lines.end());
        }
        text = TextOf(all, block.Languages.empty() ? page.Languages : block.Languages);
    }

    PObj::CUnicodeString Name() const override { return L"PDF text"; }

private:
    std::vector<const CPdfWord*> wordsIn(const CReaderPage& page, const PObj::CRect* area)
    {
        if (!loaded) {
            words = PdfPageWords(file, page.Resolution > 0 ? page.Resolution : kPdfResolution);
            loaded = true;
        }
        std::vector<const CPdfWord*> in;
        for (const CPdfWord& word : words)
            if (!area || Inside(word.Box, *area))
                in.push_back(&word);
        return in;
    }

    PObj::CUnicodeString file;
    bool loaded = false;
    std::vector<CPdfWord> words;
    std::map<std::tuple<int, int, int, int>, CReaderText> found;
};

}  // namespace

std::unique_ptr<IPageReader> CreateOwnTextReader(const PObj::CUnicodeString& file)
{
    return std::make_unique<COwnTextReader>(file);
}

}  // namespace EngineImpl
