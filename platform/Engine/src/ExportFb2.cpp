// FictionBook 2.0: the description's title-info from the e-book options, a section a page (a
// running title as the section's title), tables, and the pictures as base64 binaries at the end.
#include <string>
#include <vector>

#include "ExportOffice.h"
#include "ExportXml.h"

namespace EngineImpl {
namespace Exporting {

namespace {

std::string N(int64_t value)
{
    return std::to_string(value);
}

// One instance serves one Write: media grows while the sections are written and is not cleared. It
// holds pointers into the blocks of the pages, so the pages must stay alive and unchanged until
// the binaries are out.
class CFb2Writer {
public:
    CFb2Writer(const IEbookExportOptions* options, const CBookMeta& book)
        : formatted(options->GetFontFormattingMode() == 1), pictures((options->GetAllAttributes() & 0x2) != 0), book(book)
    {
    }

    CBytes Write(const std::vector<const CExportPage*>& pages, const CBytes& cover)
    {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook "
                          "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">\n";
        // The cover is referred to here under the same condition that writes its binary below;
        // change both together, or the link points at nothing.
        out += description(!cover.empty());
        out += "<body>\n";
        // The sections must come before the binaries, because section() fills media as it meets
        // the pictures.
        for (const CExportPage* page : pages)
            section(*page, out);
        out += "</body>\n";
        if (!cover.empty())
            out += binary("cover.png", cover);
        // Index 0 becomes "image1.png", the number section() took from media.size() after adding
        // the picture. Both sides must count from 1 in the same order.
        for (size_t i = 0; i < media.size(); i++)
            out += binary("image" + N(static_cast<int64_t>(i) + 1) + ".png", *media[i]);
        out += "</FictionBook>\n";
        return CBytes(out.begin(), out.end());
    }

private:
    static std::string binary(const std::string& id, const CBytes& bytes)
    {
        return "<binary id=\"" + id + "\" content-type=\"image/png\">" + Base64(bytes.data(), bytes.size(), true) +
               "</binary>\n";
    }

    // An author with both a first and a last name gets separate elements. If either is missing, or
    // Single is set, the full name goes out as a nickname.
    static void author(const CBookAuthor& author, std::string& out)
    {
        out += "<author>";
        if (!author.Single.empty() || author.First.empty() || author.Last.empty()) {
            out += "<nickname>" + XmlEscape(author.FullName()) + "</nickname>";
        } else {
            out += "<first-name>" + XmlEscape(author.First) + "</first-name>";
            if (!author.Middle.empty())
                out += "<middle-name>" + XmlEscape(author.Middle) + "</middle-name>";
            out += "<last-name>" + XmlEscape(author.Last) + "</last-name>";
        }
        out += "</author>";
    }

    std::string description(bool withCover) const
    {
        std::string out = "<description>\n<title-info>\n<genre>nonfiction</genre>\n";
        if (book.Authors.empty())
            out += "<author><nickname>Unknown</nickname></author>";
        for (const CBookAuthor& a : book.Authors)
            author(a, out);
        out += "\n<book-title>" + XmlEscape(book.Title) + "</book-title>\n";
        if (!book.Annotation.empty()) {
            out += "<annotation>";
            std::string paragraph;
            // The added line feed flushes the last paragraph, which would otherwise be lost.
            // "A\r\n\r\nB" gives two paragraphs, A and B: carriage returns are dropped and the
            // blank line between adds nothing.
            for (char c : book.Annotation + "\n") {
                if (c == '\n') {
                    if (!paragraph.empty())
                        out += "<p>" + XmlEscape(paragraph) + "</p>";
                    paragraph.clear();
                } else if (c != '\r') {
                    paragraph += c;
                }
            }
            out += "</annotation>\n";
        }
        if (!book.Keywords.empty()) {
            std::string keywords;
            for (const std::string& keyword : book.Keywords)
                keywords += (keywords.empty() ? "" : ", ") + keyword;
            // The list is escaped after joining, so each keyword is escaped once.
            out += "<keywords>" + XmlEscape(keywords) + "</keywords>\n";
        }
        // The first ten characters of an ISO time are the day without the time of day.
        out += "<date value=\"" + IsoTime(book.Date).substr(0, 10) + "\">" + IsoTime(book.Date).substr(0, 10) + "</date>\n";
        if (withCover)
            out += "<coverpage><image l:href=\"#cover.png\"/></coverpage>\n";
        out += "<lang>" + XmlEscape(book.Language) + "</lang>\n</title-info>\n<document-info>\n";
        if (book.Authors.empty())
            out += "<author><nickname>Unknown</nickname></author>";
        for (const CBookAuthor& a : book.Authors)
            author(a, out);
        out += "\n<program-used>Pelmark</program-used>\n";
        const std::string date = IsoTime(book.Date).substr(0, 10);
        out += "<date value=\"" + date + "\">" + date + "</date>\n<id>" + book.Identifier +
               "</id>\n<version>1.0</version>\n</document-info>\n</description>\n";
        return out;
    }

    // Inline text of a paragraph: strong and emphasis when formatted; line breaks as blanks (a
    // paragraph of FictionBook holds none).
    std::string runs(const CExportParagraph& paragraph) const
    {
        std::string out;
        for (const CTextRun& run : paragraph.Runs) {
            std::string text;
            for (const CRunPiece& piece : PiecesOf(run.Text))
                text += piece.Kind == CRunPiece::P_Text ? XmlEscape(piece.Text) : " ";
            // Text is escaped piece by piece before this point, so the tags added here stay
            // markup. Bold italic "a" becomes strong around emphasis around "a". An empty run gets
            // no tags.
            if (formatted && !text.empty()) {
                if (run.Italic)
                    text = "<emphasis>" + text + "</emphasis>";
                if (run.Bold)
                    text = "<strong>" + text + "</strong>";
            }
            out += text;
        }
        return out;
    }

    void section(const CExportPage& page, std::string& out)
    {
        out += "<section>\n";
        // Title and content are gathered apart because the title has to open the section wherever
        // its block stands among the page's blocks.
        std::string title, content;
        for (const CExportBlock& block : page.Blocks) {
            switch (block.Kind) {
            case CExportBlock::K_Text:
                for (const CExportParagraph& p : block.Paragraphs)
                    (block.RunningTitle == 1 ? title : content) += "<p>" + runs(p) + "</p>\n";
                break;
            case CExportBlock::K_Table:
                table(block.Table, content);
                break;
            case CExportBlock::K_Picture:
                // This break leaves the switch without adding to media, so a skipped picture takes
                // no number.
                if (!pictures || block.Png.empty())
                    break;
                // The picture is added first and numbered by the new size: the first one of the
                // book links to "image1.png". Numbers run on across the pages.
                media.push_back(&block.Png);
                content += "<image l:href=\"#image" + N(static_cast<int64_t>(media.size())) + ".png\"/>\n";
                break;
            }
        }
        if (!title.empty())
            out += "<title>\n" + title + "</title>\n";
        // A page without content, even one with a title, still gets a body element in its section.
        out += content.empty() ? "<empty-line/>\n" : content;
        out += "</section>\n";
    }

    void table(const CExportTable& table, std::string& out) const
    {
        // Nothing is written for a table without a grid, so a page holding just that table falls
        // back to the empty line of section().
        if (table.Columns <= 0 || table.Rows <= 0)
            return;
        out += "<table>\n";
        for (int row = 0; row < table.Rows; row++) {
            out += "<tr>";
            // A cell is written in the row where it starts. With a cell spanning two rows in the
            // first of two columns, the second row holds one td. The order within a row is that of
            // Cells, which ReadTable sorts by column.
            for (const CExportCell& cell : table.Cells) {
                if (cell.Row != row)
                    continue;
                out += "<td";
                if (cell.ColumnSpan > 1)
                    out += " colspan=\"" + N(cell.ColumnSpan) + "\"";
                if (cell.RowSpan > 1)
                    out += " rowspan=\"" + N(cell.RowSpan) + "\"";
                out += ">";
                // The paragraphs of a cell run together with a blank between them, as the cell
                // holds inline text.
                for (size_t p = 0; p < cell.Paragraphs.size(); p++)
                    out += (p ? " " : "") + runs(cell.Paragraphs[p]);
                out += "</td>";
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
    }

    bool formatted;
    bool pictures;
    // A reference: the caller's book must outlive the writer.
    const CBookMeta& book;
    // Pointers to the PNGs inside the pages' blocks, not owned; the position plus one is the
    // picture's number.
    std::vector<const CBytes*> media;
};

}  // namespace

CBytes WriteFb2(const std::vector<const CExportPage*>& pages, const IEbookExportOptions* options, const CDocumentMeta& meta,
                const CBytes& cover)
{
    // Kept in a local variable because the writer refers to it for the whole of Write.
    const CBookMeta book = BookMetaOf(options, meta, pages);
    return CFb2Writer(options, book).Write(pages, cover);
}

}  // namespace Exporting
}  // namespace EngineImpl
