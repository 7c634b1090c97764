// Plain text (TXT) and comma-separated values (CSV) of exported pages.
#include <algorithm>

#include "ExportModel.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// Text option bits.
const uint32_t TXT_PageBreakChar = 0x1;
const uint32_t TXT_BlankLineSeparator = 0x4;
const uint32_t TXT_DontKeepLineBreaks = 0x8;
const uint32_t TXT_RunningTitles = 0x10;
const uint32_t TXT_Formatted = 0x20;
// CSV option bits.
const uint32_t CSV_PageBreakSeparator = 0x1;
const uint32_t CSV_IgnoreTextOutsideTables = 0x4;

const wchar_t SoftHyphen = 0x00AD;

bool IsLineBreak(wchar_t c)
{
    return c == L'\n' || c == L'\r' || c == 0x0B || c == 0x2028;
}

// The paragraph's text with its line breaks as CR LF when they are kept; otherwise the lines are
// joined by a blank, or directly where a line ends with a hyphen. Soft hyphens show only where a
// kept line ends with one.
std::wstring Lines(const std::wstring& text, bool keepLineBreaks)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); i++) {
        const wchar_t c = text[i];
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;  // CR LF is one break
        if (IsLineBreak(c)) {
            if (keepLineBreaks) {
                out += L"\r\n";
            } else if (!out.empty() && (out.back() == L'-' || out.back() == SoftHyphen)) {
                out.pop_back();
            } else {
                out += L' ';
            }
            continue;
        }
        if (c == SoftHyphen) {
            const bool atBreak = i + 1 < text.size() && IsLineBreak(text[i + 1]);
            if (atBreak)
                out += keepLineBreaks ? L'-' : SoftHyphen;
            continue;
        }
        out += c;
    }
    return out;
}

std::wstring CellText(const CExportCell* cell, bool keepLineBreaks, const wchar_t* joint)
{
    std::wstring out;
    if (!cell)
        return out;
    for (size_t p = 0; p < cell->Paragraphs.size(); p++) {
        if (p)
            out += joint;
        out += Lines(cell->Paragraphs[p].Text(), keepLineBreaks);
    }
    return out;
}

}  // namespace

// Paragraphs and table rows end with CR LF; cells are separated by tabs (formatted text: padded to
// their column's width); bit 0x4 adds an empty line after each paragraph and table, bit 0x1 a form
// feed between pages. Pictures have no text.
CBytes WriteText(const std::vector<const CExportPage*>& pages, const ITextExportOptions* options)
{
    const uint32_t bits = options->GetAllAttributes();
    const bool keepLineBreaks = !(bits & TXT_DontKeepLineBreaks);
    const bool blankLines = (bits & TXT_BlankLineSeparator) != 0;
    std::wstring out;
    for (size_t i = 0; i < pages.size(); i++) {
        if (i && (bits & TXT_PageBreakChar))
            out += L'\f';
        for (const CExportBlock& block : pages[i]->Blocks) {
            if (block.RunningTitle && !(bits & TXT_RunningTitles))
                continue;
            if (block.Kind == CExportBlock::K_Text) {
                for (const CExportParagraph& paragraph : block.Paragraphs) {
                    out += Lines(paragraph.Text(), keepLineBreaks) + L"\r\n";
                    if (blankLines)
                        out += L"\r\n";
                }
            } else if (block.Kind == CExportBlock::K_Table) {
                const CExportTable& table = block.Table;
                std::vector<size_t> widths(static_cast<size_t>(table.Columns), 0);
                if (bits & TXT_Formatted)
                    for (const CExportCell& cell : table.Cells)
                        if (cell.ColumnSpan == 1)
                            widths[static_cast<size_t>(cell.Column)] =
                                std::max(widths[static_cast<size_t>(cell.Column)], CellText(&cell, false, L" ").size());
                for (int row = 0; row < table.Rows; row++) {
                    std::wstring line;
                    for (int column = 0; column < table.Columns; column++) {
                        std::wstring text = CellText(table.CellAt(column, row), false, L" ");
                        if (bits & TXT_Formatted) {
                            if (column)
                                line += L' ';
                            text.resize(std::max(text.size(), widths[static_cast<size_t>(column)]), L' ');
                        } else if (column) {
                            line += L'\t';
                        }
                        line += text;
                    }
                    if (bits & TXT_Formatted)
                        line.erase(line.find_last_not_of(L' ') + 1);
                    out += line + L"\r\n";
                }
                if (blankLines && table.Rows)
                    out += L"\r\n";
            }
        }
    }
    return Encode(out, options->GetEncoding());
}

namespace {

// RFC 4180: a field with the separator, a quote or a line break is quoted, its quotes doubled.
std::wstring Field(const std::wstring& text, wchar_t separator)
{
    if (text.find_first_of(std::wstring{separator, L'"', L'\r', L'\n'}) == std::wstring::npos)
        return text;
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"')
            out += L'"';
        out += c;
    }
    return out + L'"';
}

}  // namespace

// One record per table row (one field per grid column; a merged cell gives its text to its first
// column) and, unless bit 0x4, one record per non-empty paragraph outside tables; records end with
// CR LF; bit 0x1 puts a record of a form feed between pages.
CBytes WriteCsv(const std::vector<const CExportPage*>& pages, const ICSVExportOptions* options)
{
    const uint32_t bits = options->GetAllAttributes();
    const unsigned char given = static_cast<unsigned char>(options->GetSeparator());
    const wchar_t separator = given ? static_cast<wchar_t>(given) : L',';
    std::wstring out;
    for (size_t i = 0; i < pages.size(); i++) {
        if (i && (bits & CSV_PageBreakSeparator))
            out += L"\f\r\n";
        for (const CExportBlock& block : pages[i]->Blocks) {
            if (block.Kind == CExportBlock::K_Text) {
                if (bits & CSV_IgnoreTextOutsideTables)
                    continue;
                for (const CExportParagraph& paragraph : block.Paragraphs) {
                    const std::wstring text = Lines(paragraph.Text(), false);
                    if (!text.empty())
                        out += Field(text, separator) + L"\r\n";
                }
            } else if (block.Kind == CExportBlock::K_Table) {
                const CExportTable& table = block.Table;
                for (int row = 0; row < table.Rows; row++) {
                    for (int column = 0; column < table.Columns; column++) {
                        if (column)
                            out += separator;
                        out += Field(CellText(table.CellAt(column, row), false, L"\r\n"), separator);
                    }
                    out += L"\r\n";
                }
            }
        }
    }
    return Encode(out, options->GetEncoding());
}

}  // namespace Exporting
}  // namespace EngineImpl
