// Rich text (RTF) of exported pages: flowing paragraphs and tables, or framed paragraphs at the
// blocks' places for the exact copy; PNG pictures; paper and margins in twips.
#include <algorithm>
#include <map>
#include <string>

#include "ExportModel.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// RTF option bits.
const uint32_t RTF_KeepLineBreaks = 0x1 | 0x400000;
const uint32_t RTF_KeepPageBreaks = 0x2;
const uint32_t RTF_HighlightUncertain = 0x40;
const uint32_t RTF_RunningTitles = 0x20000;
const uint32_t RTF_AutoPaperSize = 0x40000;
// Works together with KeepPictures of the picture options: a picture is written only when both ask
// for it.
const uint32_t RTF_KeepPictures = 0x100000;

const int DefaultMargin = 720;  // twips, half an inch

std::string Number(int64_t value)
{
    return std::to_string(value);
}

// Builds one RTF document from a list of pages. The body is written before the header, because the
// font table is known only after all runs have gone through font(). Fonts and the section count
// build up during Write, so an instance serves one document and one call. The page list is held by
// reference and must outlive the writer.
class CRtfWriter {
public:
    CRtfWriter(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options)
        : pages(pages), bits(options->GetAllAttributes()), format(options->GetPageFormat()),
          pictures((bits & RTF_KeepPictures) && options->GetPictureOptions().KeepPictures),
          paper(options->GetPaperSize()), margins(options->GetMargins())
    {
        // Number 0 is the font \deff0 names, so runs without a face of their own are shown in it.
        fonts[L"Times New Roman"] = 0;
    }

    std::string Write()
    {
        // The body has to come first: runs() adds faces to the font map while it writes, and the
        // font table below must list them all.
        std::string body;
        for (size_t i = 0; i < pages.size(); i++) {
            // Editable pages begin with a section break that also carries the page break, so no
            // \page is written for them.
            if (format == Engine::RPF_Editable) {
                editablePage(*pages[i], i > 0, body);
                continue;
            }
            // The exact copy breaks between pages whatever the option says, since its frames are
            // placed relative to their own page. The first page gets no break, which would leave
            // an empty page in front.
            if (i && (format == Engine::RPF_Exact || (bits & RTF_KeepPageBreaks)))
                body += "\\page\r\n";
            page(*pages[i], body);
        }
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n{\\fonttbl";
        // The map is ordered by face name; swapping each pair and sorting lists the fonts by
        // number instead.
        std::vector<std::pair<int, std::wstring>> ordered;
        for (const auto& font : fonts)
            ordered.push_back({font.second, font.first});
        std::sort(ordered.begin(), ordered.end());
        for (const auto& font : ordered)
            out += "{\\f" + Number(font.first) + "\\fnil " + Escape(font.second, false) + ";}";
        // The lone semicolon at the start is colour 0, the reader's automatic colour, which makes
        // yellow number 1, the one \highlight1 refers to.
        out += "}\r\n{\\colortbl;\\red255\\green255\\blue0;}\r\n";
        out += paperAndMargins() + "\r\n" + body + "}";
        return out;
    }

    // RTF text: 7-bit characters as they are (control characters escaped), others as \uN? of their
    // UTF-16 units.
    static std::string Escape(const std::wstring& text, bool keepLineBreaks)
    {
        std::string out;
        for (wchar_t c : text) {
            const unsigned unit = static_cast<unsigned>(c) & 0xFFFF;
            if (c == L'\\' || c == L'{' || c == L'}') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == L'\t') {
                // The space ends the control word and is swallowed by the reader; without it a
                // following letter would be read as part of the word. The same goes for \line.
                out += "\\tab ";
            } else if (c == L'\n' || c == 0x0B || c == 0x2028) {
                out += keepLineBreaks ? "\\line " : " ";
            } else if (c == L'\r' || c == 0x00AD) {
                // CR of CR LF; soft hyphens are the reader's to place
            } else if (unit >= 0x20 && unit < 0x80) {
                out += static_cast<char>(unit);
            } else if (unit >= 0x80) {
                out += "\\u" + Number(static_cast<int16_t>(unit)) + "?";
            }
        }
        return out;
    }

private:
    // The paper of the whole document in twips. With the automatic option, or when either side is
    // not positive, it is the size of the first page; later pages of another size do not change
    // it. Without pages it falls back to A4.
    PObj::CSize paperSize() const
    {
        int width = paper.cx, height = paper.cy;
        if ((bits & RTF_AutoPaperSize) || width <= 0 || height <= 0) {
            const CExportPage* first = pages.empty() ? nullptr : pages[0];
            width = first ? first->Twips(first->Width) : 11906;
            height = first ? first->Twips(first->Height) : 16838;
        }
        return PObj::CSize(width, height);
    }

    PObj::CRect pageMargins() const
    {
        PObj::CRect m = margins;
        // Only four negative margins together mean the default: none for the exact copy, half an
        // inch otherwise. If just some are negative, those become 0 below and the others stay, so
        // (-1, 500, 500, 500) gives a left margin of 0.
        if (m.left < 0 && m.top < 0 && m.right < 0 && m.bottom < 0) {
            const int value = format == Engine::RPF_Exact ? 0 : DefaultMargin;
            m = PObj::CRect(value, value, value, value);
        }
        return PObj::CRect(std::max(0, m.left), std::max(0, m.top), std::max(0, m.right), std::max(0, m.bottom));
    }

    std::string paperAndMargins() const
    {
        const PObj::CSize size = paperSize();
        const PObj::CRect m = pageMargins();
        return "\\paperw" + Number(size.cx) + "\\paperh" + Number(size.cy) + "\\margl" + Number(m.left) + "\\margr" +
               Number(m.right) + "\\margt" + Number(m.top) + "\\margb" + Number(m.bottom);
    }

    // The editable copy: each band of the page a section with the band's columns (widths and gaps
    // in the page's proportions), a column break before each column after the first; the page's
    // first section starts a new page when page breaks are kept.
    void editablePage(const CExportPage& page, bool breakBefore, std::string& out)
    {
        // Running titles and pictures are chosen here for the editable copy, as it does not go
        // through page(), which skips the titles for the other formats.
        const std::vector<CColumnBand> bands = EditableBandsOf(page, (bits & RTF_RunningTitles) != 0, pictures);
        const PObj::CSize size = paperSize();
        const PObj::CRect m = pageMargins();
        // At least an inch, so that margins wider than the paper still leave a positive scale for
        // the columns.
        const int textWidth = std::max(1440, static_cast<int>(size.cx) - m.left - m.right);
        for (size_t b = 0; b < bands.size(); b++) {
            const CColumnBand& band = bands[b];
            // \sect ends the section before, so it is left out once, ahead of the first section of
            // the document. The count runs on across pages for that reason.
            if (sections++)
                out += "\\sect";
            out += "\\sectd";
            out += b == 0 && breakBefore && (bits & RTF_KeepPageBreaks) ? "\\sbkpage" : "\\sbknone";
            if (band.Columns.size() > 1) {
                const int span = std::max(1, band.Columns.back().Right - band.Columns.front().Left);
                // Twips for each pixel of the band. With 9000 twips of text width and columns at
                // 0-800 and 1000-1800, the span is 1800 and the scale 5, which makes two columns
                // of 4000 twips and a gap of 1000.
                const double scale = static_cast<double>(textWidth) / span;
                out += "\\cols" + Number(static_cast<int64_t>(band.Columns.size())) + "\\colsx" +
                       Number(std::max(144, static_cast<int>((band.Columns[1].Left - band.Columns[0].Right) * scale)));
                for (size_t c = 0; c < band.Columns.size(); c++) {
                    const CColumnBand::CColumn& column = band.Columns[c];
                    out += "\\colno" + Number(static_cast<int64_t>(c) + 1) + "\\colw" +
                           Number(std::max(720, static_cast<int>((column.Right - column.Left) * scale)));
                    // The last column has no gap to its right, and the next column's edge would be
                    // read past the end.
                    if (c + 1 < band.Columns.size())
                        out += "\\colsr" +
                               Number(std::max(144, static_cast<int>((band.Columns[c + 1].Left - column.Right) * scale)));
                }
            }
            out += "\r\n";
            for (size_t c = 0; c < band.Columns.size(); c++) {
                if (c)
                    out += "\\column\r\n";
                for (size_t index : band.Columns[c].Blocks)
                    block(page, page.Blocks[index], out);
            }
        }
    }

    // Gives the face its number in the font table, adding it on first use. Faces are never
    // removed, so the map's size is the next free number.
    int font(const std::wstring& face)
    {
        auto found = fonts.find(face);
        if (found != fonts.end())
            return found->second;
        const int index = static_cast<int>(fonts.size());
        fonts[face] = index;
        return index;
    }

    // Each run with a look of its own is put in braces, so that its formatting ends with it and
    // does not leak into the next run. The plain format drops character formatting, but the
    // highlight of uncertain text is kept there too.
    std::string runs(const CExportParagraph& paragraph)
    {
        std::string out;
        const bool keepLineBreaks = (bits & RTF_KeepLineBreaks) != 0;
        for (const CTextRun& run : paragraph.Runs) {
            std::string look;
            if (format != Engine::RPF_Plain) {
                if (run.Bold)
                    look += "\\b";
                if (run.Italic)
                    look += "\\i";
                if (run.Underline)
                    look += "\\ul";
                // \fs counts half points and a half point is 10 twips: 240 twips, or 12 points,
                // give \fs24. The minimum of 2 is one point; an unset size leaves the reader's
                // default.
                if (run.SizeTwips > 0)
                    look += "\\fs" + Number(std::max(2, run.SizeTwips / 10));
                if (!run.Face.empty())
                    look += "\\f" + Number(font(run.Face));
            }
            if (run.Uncertain && (bits & RTF_HighlightUncertain))
                look += "\\highlight1";
            const std::string text = Escape(run.Text, keepLineBreaks);
            if (look.empty())
                out += text;
            else
                out += "{" + look + " " + text + "}";
        }
        return out;
    }

    static std::string alignment(int value)
    {
        switch (value) {
        case 1:
            return "\\qc";
        case 2:
            return "\\qr";
        case 3:
            return "\\qj";
        default:
            return "\\ql";
        }
    }

    // Empty outside the exact copy, so text paragraphs there stay in the flow.
    std::string frame(const CExportPage& page, const CExportBlock& block) const
    {
        return format == Engine::RPF_Exact ? frameAt(page, block) : std::string();
    }

    // A frame at the block's place on the page.
    static std::string frameAt(const CExportPage& page, const CExportBlock& block)
    {
        // Positions are measured from the edges of the page, not from the margins, so the margins
        // do not move a frame.
        return "\\pvpg\\phpg\\posx" + Number(page.Twips(block.Box.left)) + "\\posy" + Number(page.Twips(block.Box.top)) +
               "\\absw" + Number(std::max(1, page.Twips(block.Box.Width())));
    }

    void page(const CExportPage& page, std::string& out)
    {
        for (const CExportBlock& each : page.Blocks) {
            if (each.RunningTitle && !(bits & RTF_RunningTitles))
                continue;
            block(page, each, out);
        }
    }

    void block(const CExportPage& page, const CExportBlock& block, std::string& out)
    {
        switch (block.Kind) {
        case CExportBlock::K_Text: {
            // In the flow the block keeps the space the page leaves above it.
            const int space = format == Engine::RPF_Formatted || format == Engine::RPF_Editable ? SpaceBeforeTwips(page, block) : 0;
            // \pard and \plain reset everything, so the frame, alignment and spacing are repeated
            // for every paragraph. Neighbouring paragraphs with the same frame settings are shown
            // by the reader as one frame.
            for (size_t i = 0; i < block.Paragraphs.size(); i++) {
                const CExportParagraph& paragraph = block.Paragraphs[i];
                out += "\\pard\\plain" + frame(page, block) + alignment(paragraph.Alignment) +
                       (ParagraphSpaceBefore(block, i, space, format) > 0 ? "\\sb" + Number(ParagraphSpaceBefore(block, i, space, format))
                                                                           : std::string()) +
                       " " + runs(paragraph) + "\\par\r\n";
            }
            break;
        }
        // A table gets no frame, not even in the exact copy; it stands in the flow at its turn
        // among the blocks.
        case CExportBlock::K_Table:
            table(page, block.Table, out);
            break;
        case CExportBlock::K_Picture:
            if (pictures)
                picture(page, block, out);
            break;
        }
    }

    // Writes every grid position of every row as a cell, merged ones included, as RTF has no
    // spans. A cell over columns 0-1 and rows 0-1 gives \clvmgf\clmgf at its corner, \clvmgf\clmrg
    // to the right, \clvmrg\clmgf below and \clvmrg\clmrg across. ColumnEdges must hold one entry
    // more than there are columns.
    void table(const CExportPage& page, const CExportTable& table, std::string& out)
    {
        // The grid cell (column, row) belongs to the cell that covers it.
        auto owner = [&](int column, int row) -> const CExportCell* {
            for (const CExportCell& cell : table.Cells)
                if (column >= cell.Column && column < cell.Column + cell.ColumnSpan && row >= cell.Row &&
                    row < cell.Row + cell.RowSpan)
                    return &cell;
            return nullptr;
        };
        const int left = table.ColumnEdges.empty() ? 0 : table.ColumnEdges[0];
        for (int row = 0; row < table.Rows; row++) {
            out += "\\trowd\\trgaph108";
            // A row's cell definitions must all precede its contents, so the contents are gathered
            // here and added after the last \cellx.
            std::string cells;
            for (int column = 0; column < table.Columns; column++) {
                const CExportCell* cell = owner(column, row);
                if (cell && cell->RowSpan > 1)
                    out += cell->Row == row ? "\\clvmgf" : "\\clvmrg";
                if (cell && cell->ColumnSpan > 1)
                    out += cell->Column == column ? "\\clmgf" : "\\clmrg";
                // \cellx is the right edge of the cell and not its width. Edges at 100, 300 and
                // 700 pixels give the twips of 200 and 600.
                out += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                       Number(page.Twips(table.ColumnEdges[static_cast<size_t>(column) + 1] - left));
                cells += "\\pard\\plain\\intbl ";
                // The text goes to the corner position only. The other positions a cell covers
                // stay empty but still get their \cell, as the count must match the \cellx
                // entries.
                if (cell && cell->Column == column && cell->Row == row)
                    for (size_t p = 0; p < cell->Paragraphs.size(); p++)
                        cells += (p ? "\\par " : "") + runs(cell->Paragraphs[p]);
                cells += "\\cell\r\n";
            }
            out += "\r\n" + cells + "\\row\r\n";
        }
        // Ends the table's paragraph settings, so that what follows is not taken for part of it.
        out += "\\pard\\plain\r\n";
    }

    void picture(const CExportPage& page, const CExportBlock& block, std::string& out) const
    {
        static const char hex[] = "0123456789abcdef";
        const int width = block.Box.Width(), height = block.Box.Height();
        // In the flow the picture keeps its place on the page in a frame the text goes on above
        // and under.
        const std::string place = format == Engine::RPF_Exact ? frame(page, block) : frameAt(page, block) + "\\nowrap";
        // The size in pixels is that of the block's box, and the goal size is the same in twips,
        // which sets how large the picture appears.
        out += "\\pard\\plain" + place + "{\\pict\\pngblip\\picw" + Number(width) + "\\pich" +
               Number(height) + "\\picwgoal" + Number(page.Twips(width)) + "\\pichgoal" + Number(page.Twips(height)) +
               "\r\n";
        for (size_t i = 0; i < block.Png.size(); i++) {
            // Two hex digits a byte, high half first: 0xA7 becomes a7. The line breaks after every
            // 64 bytes are ignored by readers.
            out += hex[block.Png[i] >> 4];
            out += hex[block.Png[i] & 0x0F];
            if (i % 64 == 63)
                out += "\r\n";
        }
        out += "}\\par\r\n";
    }

    const std::vector<const CExportPage*>& pages;
    uint32_t bits;
    int format;
    bool pictures;
    PObj::CSize paper;
    PObj::CRect margins;
    std::map<std::wstring, int> fonts;
    // Sections written so far, over all pages.
    int sections = 0;
};

}  // namespace

// Escape lets only 7-bit characters through, so the text can be copied to bytes as it is, with no
// encoding step.
CBytes WriteRtf(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options)
{
    const std::string text = CRtfWriter(pages, options).Write();
    return CBytes(text.begin(), text.end());
}

}  // namespace Exporting
}  // namespace EngineImpl
