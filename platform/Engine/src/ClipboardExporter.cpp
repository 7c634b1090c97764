// "Engine::IClipboardExporter": the text of block parts (whole blocks, text ranges, table cell
// ranges) as RTF, UTF-16LE and code page 1251 text, each zero-terminated.
#include <algorithm>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "Model.h"

namespace EngineImpl {

namespace {

// A paragraph of the export: its text, and for table rows the cells' texts.
struct CExportLine {
    // Left empty for a table row; GetData chooses between the two fields by whether Cells is
    // empty.
    std::wstring Text;
    std::vector<std::wstring> Cells;  // not empty: a table row
};

// Gives the text in two forms: joined with line breaks as the result, which Prepare uses for a
// table cell, and paragraph by paragraph into lines, if given, which it uses for other blocks. The
// range counts only when both start and end are given. A block without stored elements gives an
// empty string.
std::wstring TextOfBlock(ITextStorage* storage, IBlock* block, const Export::CTextBlockPosition* start,
                         const Export::CTextBlockPosition* end, std::vector<CExportLine>* lines)
{
    std::wstring joined;
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    const PObj::CArray<PObj::CPtr<IPageElement>>* elements = storage->GetTextsOfTextBlock(id);
    if (!elements)
        return joined;
    for (int e = 0; e < elements->Size(); e++) {
        IText* text = (*elements)[e]->GetAsText();
        // Skipped elements still advance e, so ElementIndex in a range counts all of the block's
        // elements, not just the texts.
        if (!text)
            continue;
        for (int p = 0; p < text->GetParagraphsCount(); p++) {
            std::wstring paragraph = text->GetParagraph(p)->GetText().Ptr();
            if (start && end) {
                auto before = [](int e1, int p1, const Export::CTextBlockPosition& pos) {
                    return e1 < pos.ElementIndex || (e1 == pos.ElementIndex && p1 < pos.ParagraphIndex);
                };
                auto after = [](int e1, int p1, const Export::CTextBlockPosition& pos) {
                    return e1 > pos.ElementIndex || (e1 == pos.ElementIndex && p1 > pos.ParagraphIndex);
                };
                // With a start at element 0, paragraph 2 and an end at element 1, paragraph 0, the
                // first two paragraphs are dropped and the rest up to that end are kept.
                if (before(e, p, *start) || after(e, p, *end))
                    continue;
                size_t from = 0, to = paragraph.size();
                // The end is cut to the paragraph first and the start then to the end, so from
                // never passes to and the substr below stays in range. For "abcdef", offsets 2 and
                // 4 give "cd", and 5 and 3 give an empty string.
                if (e == end->ElementIndex && p == end->ParagraphIndex)
                    to = std::min(to, static_cast<size_t>(std::max(0, end->Offset)));
                if (e == start->ElementIndex && p == start->ParagraphIndex)
                    from = std::min(to, static_cast<size_t>(std::max(0, start->Offset)));
                paragraph = paragraph.substr(from, to - from);
            }
            if (lines)
                lines->push_back(CExportLine{paragraph, {}});
            if (!joined.empty())
                joined += L"\r\n";
            joined += paragraph;
        }
    }
    return joined;
}

IBlock* FindBlock(ILayout* layout, const DocumentProcessing::CBlockId& id)
{
    return PObj::CheckCast<CLayout>(layout)->FindBlock(id);
}

// Escapes text for the body of an RTF document. Control characters other than the tab match no
// branch and are dropped.
std::string RtfText(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'{' || c == L'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == L'\t') {
            // The space ends the control word and is not shown; without it a following letter
            // would be read as part of the word.
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
    return out;
}

// Prepare collects the text once as plain strings, and GetData can then be called for one format
// after another without going back to the layout or the storage.
class CClipboardExporter : public IClipboardExporter {
public:
    void Prepare(const PObj::CArray<Export::CBlockPartForExport>& parts, ILayout* layout, ITextStorage* storage) override
    {
        if (!layout || !storage) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // Built aside and stored at the end, so the lines of an earlier call stay until the new
        // ones are complete.
        std::vector<CExportLine> made;
        for (int i = 0; i < parts.Size(); i++) {
            const Export::CBlockPartForExport& part = parts[i];
            IBlock* block = FindBlock(layout, part.BlockId);
            if (!block)
                continue;
            if (auto* table = dynamic_cast<ITableBlock*>(block)) {
                // The range is in grid cells with right and bottom excluded: left 1 and right 3
                // take columns 1 and 2. A cell belongs to it by its top left corner, so a merged
                // cell that starts outside is left out.
                const PObj::CRect range = part.Cells;
                std::vector<std::pair<PObj::CRect, IBlock*>> cells;
                for (int c = 0; c < table->Cells()->Count(); c++) {
                    ITableCell* cell = table->Cells()->Item(c);
                    const PObj::CRect grid = cell->GetGridRect();
                    if (grid.left >= range.left && grid.left < range.right && grid.top >= range.top && grid.top < range.bottom)
                        cells.push_back({grid, cell->GetBlock()});
                }
                // The loop below starts a new row whenever the top changes, which works only with
                // cells ordered by row and then by column.
                std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
                    return a.first.top != b.first.top ? a.first.top < b.first.top : a.first.left < b.first.left;
                });
                for (size_t c = 0; c < cells.size(); c++) {
                    if (c == 0 || cells[c].first.top != cells[c - 1].first.top)
                        made.push_back(CExportLine{});
                    // A cell without a block still gets an empty text, so that the cells after it
                    // keep their places in the row.
                    made.back().Cells.push_back(cells[c].second ? TextOfBlock(storage, cells[c].second, nullptr, nullptr, nullptr)
                                                                : std::wstring());
                }
                continue;
            }
            // Positions that are all zero mean the whole block, not an empty range.
            const bool range = part.Start.ElementIndex || part.Start.ParagraphIndex || part.Start.Offset ||
                               part.End.ElementIndex || part.End.ParagraphIndex || part.End.Offset;
            TextOfBlock(storage, block, range ? &part.Start : nullptr, range ? &part.End : nullptr, &made);
        }
        lines = made;
    }
    void GetData(int format, PObj::CArray<unsigned char>& bytes) override
    {
        // Emptied before the format is looked at, so an unknown format leaves the caller with no
        // bytes.
        bytes.DeleteAll();
        std::string out;
        if (format == Engine::CEF_RTF) {
            out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\r\n";
            for (const CExportLine& line : lines) {
                if (line.Cells.empty()) {
                    out += "\\pard\\plain\\f0 " + RtfText(line.Text) + "\\par\r\n";
                    continue;
                }
                // Each \cellx gives a cell's right edge measured from the row's start, so three
                // cells get 2000, 4000 and 6000. There must be one for every \cell mark that
                // follows.
                out += "\\trowd";
                for (size_t c = 0; c < line.Cells.size(); c++)
                    out += "\\cellx" + std::to_string(2000 * (c + 1));
                out += "\r\n";
                for (const std::wstring& cell : line.Cells)
                    out += "\\pard\\intbl\\plain\\f0 " + RtfText(cell) + "\\cell\r\n";
                out += "\\row\r\n";
            }
            out += "}";
            out.push_back('\0');
        } else if (format == Engine::CEF_UnicodeText || format == Engine::CEF_Text) {
            // Both plain formats share this text: line breaks stand between lines and not after
            // the last, and a row's cells are parted by tabs.
            std::wstring text;
            for (size_t l = 0; l < lines.size(); l++) {
                if (l)
                    text += L"\r\n";
                if (lines[l].Cells.empty()) {
                    text += lines[l].Text;
                    continue;
                }
                for (size_t c = 0; c < lines[l].Cells.size(); c++)
                    text += (c ? L"\t" : L"") + lines[l].Cells[c];
            }
            if (format == Engine::CEF_UnicodeText) {
                // Low byte first: U+0416 goes out as 16 04. The terminator is two zero bytes, as
                // one unit is two bytes wide.
                for (wchar_t c : text) {
                    const uint16_t unit = static_cast<uint16_t>(c);
                    out.push_back(static_cast<char>(unit & 0xFF));
                    out.push_back(static_cast<char>(unit >> 8));
                }
                out.append(2, '\0');
            } else {
                PObj::CString eight = PObj::CUnicodeString(text.c_str()).CreateString(1251);
                out.assign(eight.Ptr(), static_cast<size_t>(eight.Length()));
                out.push_back('\0');
            }
        } else {
            POBJ_INTERNAL_ERROR();
            return;
        }
        for (char c : out)
            bytes.Add(static_cast<unsigned char>(c));
    }

private:
    std::vector<CExportLine> lines;
};

// The class is local to this file; registering it under this name at static initialisation is what
// lets other code create it.
PObj::CClassRegistrar<CClipboardExporter> registrarClipboardExporter(L"Engine::IClipboardExporter");

}  // namespace
}  // namespace EngineImpl
