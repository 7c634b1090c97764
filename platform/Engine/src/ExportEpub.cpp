// EPUB 3 books: "mimetype" first and stored, the container, the package document with the
// e-book's description, the navigation document and an NCX for older readers, one XHTML document a
// page, the pictures and, when asked, a cover made of the first page's image.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "ExportOffice.h"
#include "ExportXml.h"
#include "ExportZip.h"

namespace EngineImpl {
namespace Exporting {

namespace {

std::string N(int64_t value)
{
    return std::to_string(value);
}

// The index counts from 0 and the name from 1: index 0 gives page_001.xhtml, index 999 gives
// page_1000.xhtml. The archive entry, the manifest, the navigation document and the NCX must agree
// on the name, so all of them take it from here.
std::string PageName(size_t index)
{
    char text[32];
    snprintf(text, sizeof text, "page_%03d.xhtml", static_cast<int>(index) + 1);
    return text;
}

// Ends after the closed head, so the caller writes the body and closes html. The title is escaped
// here and must come in unescaped. The style sheet link is relative, which works because the
// documents lie beside style.css in OEBPS.
std::string XhtmlStart(const std::string& title, const std::string& language)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
           "xml:lang=\"" + language + "\" lang=\"" + language + "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
           XmlEscape(title) + "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n";
}

// The class names are those written by page() and by the cover document in Write; rename them
// together.
const char* const StyleSheet =
    "body { font-family: serif; }\n"
    "section { page-break-before: always; break-before: page; }\n"
    "table { border-collapse: collapse; margin: 0.5em 0; }\n"
    "td { border: 1px solid black; padding: 0.2em; vertical-align: top; }\n"
    "p.running-title { font-size: smaller; text-align: center; }\n"
    "div.picture, div.cover { text-align: center; }\n"
    "div.picture img { max-width: 100%; }\n"
    "div.cover img { max-width: 100%; max-height: 100%; }\n";

// Builds one book in one call of Write. The page documents are made first and collect their
// pictures in media, from which the manifest and the image entries are then made. A second Write
// on the same object would still hold the first one's pictures.
class CEpubWriter {
public:
    CEpubWriter(const IEbookExportOptions* options, const CBookMeta& book)
        : formatted(options->GetFontFormattingMode() == 1),
          pictures((options->GetAllAttributes() & 0x2) != 0), book(book)
    {
    }

    CBytes Write(const std::vector<const CExportPage*>& pages, const CBytes& cover)
    {
        CZipPackage zip;
        // Readers recognise an EPUB by finding this name and text at a fixed place at the start of
        // the archive, so no entry may be added before it and it must not be compressed.
        zip.Add("mimetype", std::string("application/epub+zip"), true);
        zip.Add("META-INF/container.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container version=\"1.0\" "
                "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
                "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n");
        // The pages are built before the package document although they are added after it: page()
        // fills media, and a manifest written earlier would list no pictures.
        std::vector<std::string> documents;
        for (size_t i = 0; i < pages.size(); i++)
            documents.push_back(page(*pages[i]));
        zip.Add("OEBPS/content.opf", packageDocument(pages, !cover.empty()));
        zip.Add("OEBPS/nav.xhtml", navigation(pages));
        zip.Add("OEBPS/toc.ncx", ncx(pages));
        zip.Add("OEBPS/style.css", std::string(StyleSheet));
        // The cover stays out of media, so the first picture of the pages is image1.png with or
        // without it. The same emptiness test decides whether the package document mentions a
        // cover.
        if (!cover.empty()) {
            zip.Add("OEBPS/cover.xhtml", XhtmlStart(book.Title, book.Language) +
                                             "<body>\n<div class=\"cover\"><img src=\"images/cover.png\" alt=\"" +
                                             XmlEscape(book.Title) + "\"/></div>\n</body>\n</html>\n");
            zip.Add("OEBPS/images/cover.png", cover);
        }
        for (size_t i = 0; i < documents.size(); i++)
            zip.Add("OEBPS/" + PageName(i), documents[i]);
        // Entry i of media becomes image i + 1, the number page() wrote into the img tag when it
        // added that entry.
        for (size_t i = 0; i < media.size(); i++)
            zip.Add("OEBPS/images/image" + N(static_cast<int64_t>(i) + 1) + ".png", *media[i]);
        return zip.Finish();
    }

private:
    // The parts are tied by ids: spine entries and the cover's meta name items of the manifest, so
    // an id changed in one place must change in the other. Needs media already filled.
    std::string packageDocument(const std::vector<const CExportPage*>& pages, bool withCover) const
    {
        CXmlBuilder xml;
        xml.Open("package", {{"xmlns", "http://www.idpf.org/2007/opf"}, {"version", "3.0"},
                             {"unique-identifier", "book-id"}, {"xml:lang", book.Language}});
        xml.Open("metadata", {{"xmlns:dc", "http://purl.org/dc/elements/1.1/"}});
        // The id is the one named by the package's unique-identifier, and the urn must equal the
        // dtb:uid of the NCX.
        xml.Element("dc:identifier", "urn:uuid:" + book.Identifier, {{"id", "book-id"}});
        xml.Element("dc:title", book.Title);
        xml.Element("dc:language", book.Language);
        for (size_t i = 0; i < book.Authors.size(); i++)
            xml.Element("dc:creator", book.Authors[i].FullName(), {{"id", "creator" + N(static_cast<int64_t>(i) + 1)}});
        for (const std::string& keyword : book.Keywords)
            xml.Element("dc:subject", keyword);
        if (!book.Annotation.empty())
            xml.Element("dc:description", book.Annotation);
        xml.Element("dc:date", IsoTime(book.Date));
        // EPUB 3 requires the modification time. It is the moment of writing, so two exports of
        // the same book differ here.
        xml.Element("meta", IsoTime(static_cast<int64_t>(std::time(nullptr))), {{"property", "dcterms:modified"}});
        // The EPUB 2 way to mark the cover, by manifest id; EPUB 3 readers use the cover-image
        // property in the manifest instead.
        if (withCover)
            xml.Empty("meta", {{"name", "cover"}, {"content", "cover-image"}});
        xml.Close();
        xml.Open("manifest");
        xml.Empty("item", {{"id", "nav"}, {"href", "nav.xhtml"}, {"media-type", "application/xhtml+xml"}, {"properties", "nav"}});
        xml.Empty("item", {{"id", "ncx"}, {"href", "toc.ncx"}, {"media-type", "application/x-dtbncx+xml"}});
        xml.Empty("item", {{"id", "style"}, {"href", "style.css"}, {"media-type", "text/css"}});
        if (withCover) {
            xml.Empty("item", {{"id", "cover"}, {"href", "cover.xhtml"}, {"media-type", "application/xhtml+xml"}});
            xml.Empty("item", {{"id", "cover-image"}, {"href", "images/cover.png"}, {"media-type", "image/png"},
                               {"properties", "cover-image"}});
        }
        // Ids and file names follow the position in the list, not the page's own number: if the
        // export starts at page 5, that page is page1 in page_001.xhtml, yet its label reads "Page
        // 5".
        for (size_t i = 0; i < pages.size(); i++)
            xml.Empty("item", {{"id", "page" + N(static_cast<int64_t>(i) + 1)}, {"href", PageName(i)},
                               {"media-type", "application/xhtml+xml"}});
        for (size_t i = 0; i < media.size(); i++)
            xml.Empty("item", {{"id", "image" + N(static_cast<int64_t>(i) + 1)},
                               {"href", "images/image" + N(static_cast<int64_t>(i) + 1) + ".png"}, {"media-type", "image/png"}});
        xml.Close();
        // The toc attribute is the manifest id of the NCX, through which older readers find it.
        xml.Open("spine", {{"toc", "ncx"}});
        if (withCover)
            xml.Empty("itemref", {{"idref", "cover"}, {"linear", "yes"}});
        // The order of these entries is the reading order of the book.
        for (size_t i = 0; i < pages.size(); i++)
            xml.Empty("itemref", {{"idref", "page" + N(static_cast<int64_t>(i) + 1)}});
        xml.Close();
        // The package element is still open here and is left to Finish; ncx() does the same with
        // navMap and its root.
        return xml.Finish();
    }

    static std::string label(const CExportPage& page) { return "Page " + N(page.Number); }

    std::string navigation(const std::vector<const CExportPage*>& pages) const
    {
        std::string out = XhtmlStart(book.Title, book.Language) + "<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>" +
                          XmlEscape(book.Title) + "</h1>\n<ol>\n";
        for (size_t i = 0; i < pages.size(); i++)
            out += "<li><a href=\"" + PageName(i) + "\">" + label(*pages[i]) + "</a></li>\n";
        return out + "</ol>\n</nav>\n</body>\n</html>\n";
    }

    std::string ncx(const std::vector<const CExportPage*>& pages) const
    {
        CXmlBuilder xml;
        xml.Open("ncx", {{"xmlns", "http://www.daisy.org/z3986/2005/ncx/"}, {"version", "2005-1"}});
        xml.Open("head");
        xml.Empty("meta", {{"name", "dtb:uid"}, {"content", "urn:uuid:" + book.Identifier}});
        // The navigation points are not nested, hence a depth of 1; the zeros below say that the
        // NCX carries no page list.
        xml.Empty("meta", {{"name", "dtb:depth"}, {"content", "1"}});
        xml.Empty("meta", {{"name", "dtb:totalPageCount"}, {"content", "0"}});
        xml.Empty("meta", {{"name", "dtb:maxPageNumber"}, {"content", "0"}});
        xml.Close();
        xml.Open("docTitle").Element("text", book.Title).Close();
        xml.Open("navMap");
        for (size_t i = 0; i < pages.size(); i++) {
            const std::string number = N(static_cast<int64_t>(i) + 1);
            xml.Open("navPoint", {{"id", "point" + number}, {"playOrder", number}});
            xml.Open("navLabel").Element("text", label(*pages[i])).Close();
            xml.Empty("content", {{"src", PageName(i)}});
            xml.Close();
        }
        return xml.Finish();
    }

    // Each run closes its own tags, so neighbouring runs never overlap. A run that is bold, italic
    // and underlined becomes <b><i><u>text</u></i></b>; without formatting just the text and
    // breaks remain.
    std::string runs(const CExportParagraph& paragraph) const
    {
        std::string out;
        for (const CTextRun& run : paragraph.Runs) {
            std::string text;
            // Text is escaped piece by piece, so the br tag added for a break stays markup. A
            // piece that is neither text nor a break becomes one space.
            for (const CRunPiece& piece : PiecesOf(run.Text))
                text += piece.Kind == CRunPiece::P_Text ? XmlEscape(piece.Text) : piece.Kind == CRunPiece::P_Break ? "<br/>" : " ";
            if (formatted) {
                if (run.Underline)
                    text = "<u>" + text + "</u>";
                if (run.Italic)
                    text = "<i>" + text + "</i>";
                if (run.Bold)
                    text = "<b>" + text + "</b>";
            }
            out += text;
        }
        return out;
    }

    // The result begins with a space because it is appended directly to "<p"; other values add no
    // attribute.
    static const char* alignment(int value)
    {
        switch (value) {
        case 1:
            return " style=\"text-align: center\"";
        case 2:
            return " style=\"text-align: right\"";
        case 3:
            return " style=\"text-align: justify\"";
        default:
            return "";
        }
    }

    // Besides returning the document it appends the page's pictures to media, so call it once a
    // page and in page order, or the image numbers change.
    std::string page(const CExportPage& page)
    {
        std::string out = XhtmlStart(label(page), book.Language) + "<body>\n<section id=\"page" + N(page.Number) + "\">\n";
        for (const CExportBlock& block : page.Blocks) {
            switch (block.Kind) {
            case CExportBlock::K_Text:
                // A running title gets its class instead of its own alignment, as the style sheet
                // already centres it.
                for (const CExportParagraph& p : block.Paragraphs)
                    out += std::string(block.RunningTitle ? "<p class=\"running-title\"" : "<p") +
                           (block.RunningTitle ? "" : alignment(p.Alignment)) + ">" + runs(p) + "</p>\n";
                break;
            case CExportBlock::K_Table:
                table(block.Table, out);
                break;
            case CExportBlock::K_Picture:
                // Skipped before media grows, so a picture left out takes no number and leaves no
                // gap.
                if (!pictures || block.Png.empty())
                    break;
                // Keeps a pointer, not a copy: the pages must stay unchanged until Write has added
                // the images. After the push the size of media is this picture's number, counted
                // from 1.
                media.push_back(&block.Png);
                out += "<div class=\"picture\"><img src=\"images/image" + N(static_cast<int64_t>(media.size())) +
                       ".png\" alt=\"Picture " + N(static_cast<int64_t>(media.size())) + "\"/></div>\n";
                break;
            }
        }
        return out + "</section>\n</body>\n</html>\n";
    }

    // For each row the whole cell list is searched, so cells may be stored in any row order, but
    // within a row they appear as they stand in the list. A row whose places are all covered by
    // spans from above still gets its empty tr, which keeps the row spans right.
    void table(const CExportTable& table, std::string& out) const
    {
        if (table.Columns <= 0 || table.Rows <= 0)
            return;
        out += "<table>\n<tbody>\n";
        for (int row = 0; row < table.Rows; row++) {
            out += "<tr>";
            for (const CExportCell& cell : table.Cells) {
                if (cell.Row != row)
                    continue;
                out += "<td";
                if (cell.ColumnSpan > 1)
                    out += " colspan=\"" + N(cell.ColumnSpan) + "\"";
                if (cell.RowSpan > 1)
                    out += " rowspan=\"" + N(cell.RowSpan) + "\"";
                out += ">";
                for (const CExportParagraph& p : cell.Paragraphs)
                    out += "<p>" + runs(p) + "</p>";
                out += "</td>";
            }
            out += "</tr>\n";
        }
        out += "</tbody>\n</table>\n";
    }

    bool formatted;
    bool pictures;
    // Held by reference: the description must outlive the writer, as the local in WriteEpub does.
    const CBookMeta& book;
    std::vector<const CBytes*> media;
};

}  // namespace

// Uses a new writer for each book, so media starts empty. An empty cover gives a book without a
// cover page.
CBytes WriteEpub(const std::vector<const CExportPage*>& pages, const IEbookExportOptions* options, const CDocumentMeta& meta,
                 const CBytes& cover)
{
    const CBookMeta book = BookMetaOf(options, meta, pages);
    return CEpubWriter(options, book).Write(pages, cover);
}

}  // namespace Exporting
}  // namespace EngineImpl
