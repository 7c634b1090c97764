// Office Open XML packages: DOCX (flowing paragraphs and tables, or framed blocks at their places
// for the exact copy), XLSX (a sheet a page) and PPTX (a slide a page, text boxes where the blocks
// stand). Each is a minimal package: content types, relationships, the parts, their media and the
// core properties from the document information.
#include <algorithm>
#include <string>
#include <vector>

#include "ExportOffice.h"
#include "ExportXml.h"
#include "ExportZip.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// These are identifiers that readers of the format match character by character, so a changed
// character makes the elements unknown to them. They are plain C strings: code that joins two of
// them wraps the first in std::string, as the document and worksheet headers below do.
const char* const ContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char* const RelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const OfficeRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Used for the pictures of Word and of the spreadsheets. The slides and the theme spell the same
// namespace out in their own literals, so the two places have to agree.
const char* const DrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const WordDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* const PictureNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const char* const SheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const SheetDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";

// The common prefix of the relationship types: "styles", "image", "slide" and the others are
// appended to it. It is a std::string so that adding a literal to it concatenates.
const std::string RelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The core properties belong to the package and not to the office document, so their type can't be
// built from RelType and is kept whole.
const std::string CorePropertiesType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// RTF option bits, which DOCX follows.
const uint32_t RTF_KeepLineBreaks = 0x1 | 0x400000;
// Governs the flowing and editable layouts; the exact copy starts each further page on a new sheet
// whether or not this bit is set.
const uint32_t RTF_KeepPageBreaks = 0x2;
// The highlight is applied in the plain format too, although the other character properties are
// dropped there.
const uint32_t RTF_HighlightUncertain = 0x40;
const uint32_t RTF_RunningTitles = 0x20000;
// Takes the paper size from the first page even when the options carry a usable size of their own.
const uint32_t RTF_AutoPaperSize = 0x40000;
// Pictures need both this bit and the KeepPictures flag of the picture options; either one being
// off drops them.
const uint32_t RTF_KeepPictures = 0x100000;
// PPT option bits.
const uint32_t PPT_KeepLineBreaks = 0x1;
// The two sets number their bits independently: running titles are 0x20000 for RTF and 0x10 here,
// so a constant of one set must not be tested against the other's options.
const uint32_t PPT_RunningTitles = 0x10;
const uint32_t PPT_KeepPictures = 0x20;

// Half an inch, at 1440 twips to the inch.
const int DefaultMargin = 720;  // twips

// Takes a signed 64-bit value so that EMU lengths fit; callers cast their size_t indexes before
// adding 1 for the numbers in part names.
std::string N(int64_t value)
{
    return std::to_string(value);
}

// English Metric Units of a length in pixels at the page's resolution.
int64_t Emu(const CExportPage& page, int pixels)
{
    // A page without a resolution is taken as 300 dpi, which also keeps the division below from
    // dividing by zero.
    const int dpi = page.Resolution > 0 ? page.Resolution : 300;
    // An inch is 914400 EMU: 600 pixels at 300 dpi give 1828800, two inches. The cast comes before
    // the product because 3000 pixels times 914400 already exceeds 32 bits. The division drops any
    // fraction.
    return static_cast<int64_t>(pixels) * 914400 / dpi;
}

// --- package parts shared by the three formats ---------------------------------------------------

struct CRelationship {
    // Id is what the XML of the source part refers to, and has to be unique within one
    // relationships part only. Target is relative to the folder of the source part, which is why
    // sheets and slides use "../" and the main parts don't.
    std::string Id, Type, Target;
};

// Builds the text of one .rels part in the order given. The caller chooses the part's path, which
// must be the source part's folder, then "_rels", then the source's name with ".rels" added, or a
// reader won't connect the two.
std::string Relationships(const std::vector<CRelationship>& relationships)
{
    CXmlBuilder xml(true);
    xml.Open("Relationships", {{"xmlns", RelationshipsNs}});
    for (const CRelationship& r : relationships)
        xml.Empty("Relationship", {{"Id", r.Id}, {"Type", r.Type}, {"Target", r.Target}});
    return xml.Finish();
}

// Content types: the defaults for relationships, XML and PNG, and the overrides given.
std::string ContentTypes(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    // An override is needed for each XML part whose type is more specific than application/xml.
    // Media parts need none, since the png extension default covers them; another image extension
    // would need a default of its own here.
    CXmlBuilder xml(true);
    xml.Open("Types", {{"xmlns", ContentTypesNs}});
    xml.Empty("Default", {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    xml.Empty("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    xml.Empty("Default", {{"Extension", "png"}, {"ContentType", "image/png"}});
    for (const auto& o : overrides)
        xml.Empty("Override", {{"PartName", o.first}, {"ContentType", o.second}});
    // Added for every package, so callers leave it out of their overrides and must add
    // docProps/core.xml to the zip themselves.
    xml.Empty("Override", {{"PartName", "/docProps/core.xml"},
                           {"ContentType", "application/vnd.openxmlformats-package.core-properties+xml"}});
    return xml.Finish();
}

std::string CoreProperties(const CDocumentMeta& meta)
{
    // Fields that are empty are left out instead of being written as empty elements, so a document
    // without information yields a root element with nothing in it.
    CXmlBuilder xml(true);
    xml.Open("cp:coreProperties", {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
                                   {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                                   {"xmlns:dcterms", "http://purl.org/dc/terms/"},
                                   {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
    if (!meta.Title.empty())
        xml.Element("dc:title", meta.Title);
    if (!meta.Subject.empty())
        xml.Element("dc:subject", meta.Subject);
    if (!meta.Author.empty())
        xml.Element("dc:creator", meta.Author);
    if (!meta.Keywords.empty())
        xml.Element("cp:keywords", meta.Keywords);
    if (!meta.Description.empty())
        xml.Element("dc:description", meta.Description);
    // The first language is the main one; the others are not recorded in the package.
    if (!meta.Languages.empty())
        xml.Element("dc:language", meta.Languages.front());
    // A date of 0 means none, so the epoch itself can't be stored. The xsi:type attribute is
    // required on this element, and its value uses the dcterms prefix declared on the root.
    if (meta.Date)
        xml.Element("dcterms:created", IsoTime(meta.Date), {{"xsi:type", "dcterms:W3CDTF"}});
    return xml.Finish();
}

// The package relationships: the main part and the core properties.
std::string PackageRelationships(const std::string& mainType, const std::string& mainPart)
{
    // The main type is only the last part of the relationship type: "officeDocument" becomes
    // RelType followed by that word. Targets have no leading slash because they are relative to
    // the package root.
    return Relationships({{"rId1", RelType + mainType, mainPart}, {"rId2", CorePropertiesType, "docProps/core.xml"}});
}

// Turns a finished XML document into a fragment that can be placed inside another one, where a
// second declaration would make the XML malformed.
std::string WithoutDeclaration(const std::string& xml)
{
    // Skips the three characters of the declaration's end and its newline. When that sequence is
    // not found the text is kept from its start, and just the trailing newlines are removed.
    const size_t end = xml.find("?>\n");
    std::string body = end == std::string::npos ? xml : xml.substr(end + 3);
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    return body;
}

// A picture of DrawingML: the blip of the relationship stretched over the extent.
std::string PictureGraphic(int id, const std::string& relationship, int64_t cx, int64_t cy)
{
    // Declares the a and pic prefixes itself, but uses r for the embedded relationship, so the
    // fragment is valid only inside a document whose root declares r. The Word document's root
    // does.
    CXmlBuilder xml;
    xml.Open("a:graphic", {{"xmlns:a", DrawingNs}});
    xml.Open("a:graphicData", {{"uri", PictureNs}});
    xml.Open("pic:pic", {{"xmlns:pic", PictureNs}});
    xml.Open("pic:nvPicPr").Empty("pic:cNvPr", {{"id", N(id)}, {"name", "Picture " + N(id)}}).Empty("pic:cNvPicPr").Close();
    xml.Open("pic:blipFill").Empty("a:blip", {{"r:embed", relationship}});
    xml.Open("a:stretch").Empty("a:fillRect").Close().Close();
    // The extent repeats the one the caller writes for the surrounding inline; both have to come
    // from the same cx and cy, or the shape and the space reserved for it would differ.
    xml.Open("pic:spPr").Open("a:xfrm").Empty("a:off", {{"x", "0"}, {"y", "0"}}).Empty("a:ext", {{"cx", N(cx)}, {"cy", N(cy)}});
    // Closes the transform first, then the geometry and the shape properties. The picture, its
    // data and the graphic element are still open at this point and are left to Finish.
    xml.Close().Open("a:prstGeom", {{"prst", "rect"}}).Empty("a:avLst").Close().Close();
    return WithoutDeclaration(xml.Finish());
}

// --- DOCX ---------------------------------------------------------------------------------------------

class CDocxWriter {
public:
    // Copies what it needs from the options, so the pointer is used during construction only; it
    // is dereferenced at once and must not be null. A writer serves one document: the picture list
    // grows during Write and is never cleared, so a second call would carry the first document's
    // pictures along.
    explicit CDocxWriter(const IRTFExportOptions* options)
        : bits(options->GetAllAttributes()), format(options->GetPageFormat()),
          pictures((bits & RTF_KeepPictures) && options->GetPictureOptions().KeepPictures),
          paper(options->GetPaperSize()), margins(options->GetMargins())
    {
    }

    CBytes Write(const std::vector<const CExportPage*>& pages, const CDocumentMeta& meta)
    {
        // The whole body is built before anything is packed, because writing the pictures fills
        // the media list from which the relationships and media parts are made.
        std::string body;
        for (size_t i = 0; i < pages.size(); i++) {
            if (format == Engine::RPF_Exact) {
                // A paragraph starts the page; its frames are anchored to the paragraph after them.
                if (i)
                    body += "<w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p>";
                // Blocks with frames leave the flow, so the empty paragraph added next is what
                // they are anchored to; without it they would attach to the first paragraph of the
                // following page.
                page(*pages[i], body);
                body += "<w:p/>";
                continue;
            }
            if (format == Engine::RPF_Editable) {
                // The first page is passed along with each page because its size sets the paper of
                // all sections. The two flags tell whether a new page may start here and whether
                // this page holds the section that closes the body.
                editablePage(*pages[i], i > 0, i + 1 == pages.size(), pages[0], body);
                continue;
            }
            // In the formatted and plain layouts a page break is a paragraph of its own between
            // two pages, never before the first one.
            if (i && (bits & RTF_KeepPageBreaks))
                body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
            page(*pages[i], body);
        }
        // The body's last element gives the paper and margins of the final section. Editable pages
        // write it themselves with the last band, so adding one here would give the body two; with
        // no pages that code never runs and the section is needed again.
        if (format != Engine::RPF_Editable || pages.empty())
            body += sectionOf(pages.empty() ? nullptr : pages[0]);

        CZipPackage zip;
        // Each part named here must be added to the zip under the same path without the leading
        // slash.
        std::vector<std::pair<std::string, std::string>> overrides = {
            {"/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"},
            {"/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"}};
        zip.Add("[Content_Types].xml", ContentTypes(overrides));
        zip.Add("_rels/.rels", PackageRelationships("officeDocument", "word/document.xml"));
        zip.Add("docProps/core.xml", CoreProperties(meta));
        // The root declares w, r and wp, the prefixes the body's fragments use without declaring
        // them. The a and pic prefixes come with each picture.
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"";
        document += std::string(WordNs) + "\" xmlns:r=\"" + OfficeRelNs + "\" xmlns:wp=\"" + WordDrawingNs + "\"><w:body>";
        document += body + "</w:body></w:document>\n";
        zip.Add("word/document.xml", document);
        zip.Add("word/styles.xml", styles());
        std::vector<CRelationship> relationships = {{"rIdStyles", RelType + "styles", "styles.xml"}};
        // The number is the picture's position in the list plus one, the same number picture()
        // took for the reference in the body. Reordering or filtering the list here would make
        // references show the wrong image.
        for (size_t i = 0; i < media.size(); i++) {
            const std::string name = "image" + N(static_cast<int64_t>(i) + 1) + ".png";
            relationships.push_back({"rIdImage" + N(static_cast<int64_t>(i) + 1), RelType + "image", "media/" + name});
            zip.Add("word/media/" + name, *media[i]);
        }
        zip.Add("word/_rels/document.xml.rels", Relationships(relationships));
        return zip.Finish();
    }

private:
    // The ids "Header" and "TableGrid" are the ones that block() and table() refer to, so renaming
    // one means changing both places.
    std::string styles() const
    {
        CXmlBuilder xml(true);
        xml.Open("w:styles", {{"xmlns:w", WordNs}});
        xml.Open("w:docDefaults").Open("w:rPrDefault").Open("w:rPr");
        xml.Empty("w:rFonts", {{"w:ascii", "Times New Roman"}, {"w:hAnsi", "Times New Roman"}, {"w:cs", "Times New Roman"}});
        // Word counts sizes in half points, so 24 is 12 points. Runs without a recognized size
        // fall back to this, and in the plain format all runs do.
        xml.Empty("w:sz", {{"w:val", "24"}}).Close().Close().Close();
        xml.Open("w:style", {{"w:type", "paragraph"}, {"w:default", "1"}, {"w:styleId", "Normal"}});
        xml.Empty("w:name", {{"w:val", "Normal"}}).Close();
        xml.Open("w:style", {{"w:type", "paragraph"}, {"w:styleId", "Header"}});
        xml.Empty("w:name", {{"w:val", "header"}}).Empty("w:basedOn", {{"w:val", "Normal"}}).Close();
        xml.Open("w:style", {{"w:type", "table"}, {"w:styleId", "TableGrid"}});
        xml.Empty("w:name", {{"w:val", "Table Grid"}}).Close();
        return xml.Finish();
    }

    // The size in twips that each section of the document uses, also where later pages have other
    // sizes.
    PObj::CSize paperOf(const CExportPage* first) const
    {
        int width = paper.cx, height = paper.cy;
        // The options' size counts only when both sides are positive and the automatic bit is off;
        // one bad side discards both. Without a page to measure, the result is 11906 by 16838
        // twips, an A4 sheet.
        if ((bits & RTF_AutoPaperSize) || width <= 0 || height <= 0) {
            width = first ? first->Twips(first->Width) : 11906;
            height = first ? first->Twips(first->Height) : 16838;
        }
        return PObj::CSize(width, height);
    }

    // The margins in twips, with none of them negative.
    PObj::CRect marginsOf() const
    {
        PObj::CRect m = margins;
        // Defaults apply only when all four values are negative. Margins of -1, -1, -1, -1 become
        // 720 on each side, or 0 in the exact copy, whose frames are placed from the page's edge;
        // -1, 500, 500, 500 keeps the three and turns the left one into 0.
        if (m.left < 0 && m.top < 0 && m.right < 0 && m.bottom < 0) {
            const int value = format == Engine::RPF_Exact ? 0 : DefaultMargin;
            m = PObj::CRect(value, value, value, value);
        }
        return PObj::CRect(std::max(0, m.left), std::max(0, m.top), std::max(0, m.right), std::max(0, m.bottom));
    }

    // The section's properties: how it starts ("nextPage", "continuous"; none: the default) and its
    // columns (none: one).
    std::string sectionOf(const CExportPage* first, const std::string& start = std::string(),
                          const std::string& columns = std::string()) const
    {
        const PObj::CSize size = paperOf(first);
        const PObj::CRect m = marginsOf();
        // The order is the schema's: section type, page size, margins, then columns. Header and
        // footer distances are 0 because running titles are written as paragraphs of the body and
        // not as header parts.
        return "<w:sectPr>" + (start.empty() ? std::string() : "<w:type w:val=\"" + start + "\"/>") + "<w:pgSz w:w=\"" +
               N(size.cx) + "\" w:h=\"" + N(size.cy) + "\"/><w:pgMar w:top=\"" + N(m.top) + "\" w:right=\"" + N(m.right) +
               "\" w:bottom=\"" + N(m.bottom) + "\" w:left=\"" + N(m.left) +
               "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>" + columns + "</w:sectPr>";
    }

    // The columns of a band as the section's, their widths and gaps in the page's proportions
    // over the width between the margins.
    std::string columnsOf(const CExportPage* first, const CColumnBand& band) const
    {
        // With a single column nothing is written, and the section falls back to the default of
        // one column.
        if (band.Columns.size() < 2)
            return std::string();
        const PObj::CSize size = paperOf(first);
        const PObj::CRect m = marginsOf();
        // The lower limit of an inch keeps the scale positive when the margins take up the whole
        // paper.
        const int textWidth = std::max(1440, static_cast<int>(size.cx) - m.left - m.right);
        // Relies on the columns running from left to right, as the first gives the left edge and
        // the last the right. The limit of 1 prevents a division by zero for a band without width.
        const int span = std::max(1, band.Columns.back().Right - band.Columns.front().Left);
        // On A4 paper with margins of 720 the text is 10466 twips wide. Columns at pixels 100 to
        // 1100 and 1200 to 2200 span 2100, so the scale is about 4.98: each column gets 4983 twips
        // and the gap 498.
        const double scale = static_cast<double>(textWidth) / span;
        std::string out = "<w:cols w:num=\"" + N(static_cast<int64_t>(band.Columns.size())) + "\" w:equalWidth=\"0\">";
        for (size_t c = 0; c < band.Columns.size(); c++) {
            const CColumnBand::CColumn& column = band.Columns[c];
            // A column is never narrower than half an inch, and the gap below never smaller than a
            // tenth of an inch, however close the columns stand on the page.
            const int width = std::max(720, static_cast<int>((column.Right - column.Left) * scale));
            out += "<w:col w:w=\"" + N(width) + "\"";
            if (c + 1 < band.Columns.size())
                out += " w:space=\"" + N(std::max(144, static_cast<int>((band.Columns[c + 1].Left - column.Right) * scale))) + "\"";
            out += "/>";
        }
        return out + "</w:cols>";
    }

    // The editable copy: each band of the page a section with the band's columns, each column
    // after the first starting with a column break; the page's first section starts a new page
    // when page breaks are kept. The last section's properties close the body.
    void editablePage(const CExportPage& page, bool breakBefore, bool last, const CExportPage* first, std::string& out)
    {
        // Running titles and pictures are filtered by this call, so the loops below write each
        // block they are given without testing the running title bit again.
        const std::vector<CColumnBand> bands = EditableBandsOf(page, (bits & RTF_RunningTitles) != 0, pictures);
        for (size_t b = 0; b < bands.size(); b++) {
            const CColumnBand& band = bands[b];
            for (size_t c = 0; c < band.Columns.size(); c++) {
                // The break sits in a paragraph of its own ahead of the column's first block, so
                // it also works when that block is a table.
                if (c)
                    out += "<w:p><w:r><w:br w:type=\"column\"/></w:r></w:p>";
                // The band holds indexes into the page's block list, not copies, so both must come
                // from the same page.
                for (size_t index : band.Columns[c].Blocks)
                    block(page, page.Blocks[index], out);
            }
            // In Word a section's type tells how that section itself starts, not how the next one
            // does. For the second page with page breaks kept, the first band is "nextPage" and
            // its later bands "continuous".
            const std::string start = b == 0 && breakBefore && (bits & RTF_KeepPageBreaks) ? "nextPage" : "continuous";
            const std::string section = sectionOf(first, start, columnsOf(first, band));
            // A section inside the document is closed by properties held in its last paragraph,
            // while the final one stands directly in the body. Exactly one band, the last of the
            // last page, takes the second form.
            if (last && b + 1 == bands.size())
                out += section;
            else
                out += "<w:p><w:pPr>" + section + "</w:pPr></w:p>";
        }
    }

    // Maps the model's alignment number to Word's value. "both" is Word's word for justified text,
    // and an unknown number is treated as left.
    static const char* justification(int alignment)
    {
        switch (alignment) {
        case 1:
            return "center";
        case 2:
            return "right";
        case 3:
            return "both";
        default:
            return "left";
        }
    }

    // The frame of a block in the exact copy.
    std::string frame(const CExportPage& page, const CExportBlock& block) const
    {
        // Empty for the other layouts, so callers can append the result to the paragraph
        // properties without asking for the format.
        return format == Engine::RPF_Exact ? frameAt(page, block, "around") : std::string();
    }

    // A frame at the block's place on the page, the text wrapped as told.
    static std::string frameAt(const CExportPage& page, const CExportBlock& block, const char* wrap)
    {
        // Position and width are measured from the page's edges, not from the margins, which is
        // what lets a block keep its place whatever margins are set. No height is given, so the
        // frame grows with its text; the width is kept at 1 twip or more.
        return "<w:framePr w:w=\"" + N(std::max(1, page.Twips(block.Box.Width()))) + "\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"" +
               N(page.Twips(block.Box.left)) + "\" w:y=\"" + N(page.Twips(block.Box.top)) + "\" w:wrap=\"" + wrap + "\"/>";
    }

    // Writes the runs of one paragraph, each with its own properties. The properties have to stay
    // in the schema's order: font, bold, italic, size, highlight, underline.
    std::string runs(const CExportParagraph& paragraph) const
    {
        std::string out;
        // The constant joins two option bits, and either of them is enough to keep the breaks.
        const bool keepLineBreaks = (bits & RTF_KeepLineBreaks) != 0;
        for (const CTextRun& run : paragraph.Runs) {
            std::string look;
            if (format != Engine::RPF_Plain) {
                if (!run.Face.empty()) {
                    // XmlText prepares the wide face name for the XML, as the result goes straight
                    // into attribute values here.
                    const std::string face = XmlText(run.Face);
                    look += "<w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:cs=\"" + face + "\"/>";
                }
                if (run.Bold)
                    look += "<w:b/>";
                if (run.Italic)
                    look += "<w:i/>";
                // A twip is a twentieth of a point and Word wants half points, so 240 twips become
                // 24. The lower limit of 2 is one point; a size of 0 or less means unknown and
                // leaves the document default in force.
                if (run.SizeTwips > 0)
                    look += "<w:sz w:val=\"" + N(std::max(2, run.SizeTwips / 10)) + "\"/>";
            }
            // In the order of the schema: the highlight before the underline.
            if (run.Uncertain && (bits & RTF_HighlightUncertain))
                look += "<w:highlight w:val=\"yellow\"/>";
            if (run.Underline && format != Engine::RPF_Plain)
                look += "<w:u w:val=\"single\"/>";
            // An empty property element is avoided by opening the run without one.
            out += look.empty() ? "<w:r>" : "<w:r><w:rPr>" + look + "</w:rPr>";
            for (const CRunPiece& piece : PiecesOf(run.Text)) {
                switch (piece.Kind) {
                case CRunPiece::P_Text:
                    // Without the preserve attribute Word drops blanks at the start and end of the
                    // text, and words from neighbouring runs would join.
                    out += "<w:t xml:space=\"preserve\">" + XmlEscape(piece.Text) + "</w:t>";
                    break;
                case CRunPiece::P_Tab:
                    out += "<w:tab/>";
                    break;
                case CRunPiece::P_Break:
                    // A break that isn't kept turns into a blank, so the last word of a line and
                    // the first of the next stay apart.
                    out += keepLineBreaks ? "<w:br/>" : "<w:t xml:space=\"preserve\"> </w:t>";
                    break;
                }
            }
            out += "</w:r>";
        }
        return out;
    }

    std::string paragraph(const CExportParagraph& p, const std::string& properties) const
    {
        // The alignment comes after the given properties because the schema wants style, frame and
        // spacing ahead of it. Callers pass their properties already in that order.
        return "<w:p><w:pPr>" + properties + "<w:jc w:val=\"" + justification(p.Alignment) + "\"/></w:pPr>" + runs(p) +
               "</w:p>";
    }

    // Writes the blocks in the order of the page's list. Editable pages don't pass through here;
    // their order comes from the bands.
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
            // The style has to precede the frame in the paragraph properties. All paragraphs of
            // the block receive the same text, so in the exact copy they carry identical frame
            // properties, which Word shows as one frame.
            const std::string properties = (block.RunningTitle ? "<w:pStyle w:val=\"Header\"/>" : "") + frame(page, block);
            // In the flow the block keeps the space the page leaves above it.
            const int space = format == Engine::RPF_Formatted || format == Engine::RPF_Editable ? SpaceBeforeTwips(page, block) : 0;
            for (size_t i = 0; i < block.Paragraphs.size(); i++) {
                // The block's space is handed over together with the paragraph's index, so the
                // helper decides which paragraph receives it. A result of 0 or less writes no
                // spacing element.
                const int before = ParagraphSpaceBefore(block, i, space, format);
                out += paragraph(block.Paragraphs[i],
                                 before > 0 ? properties + "<w:spacing w:before=\"" + N(before) + "\"/>" : properties);
            }
            break;
        }
        case CExportBlock::K_Table:
            table(page, block, out);
            break;
        case CExportBlock::K_Picture:
            if (pictures)
                picture(page, block, out);
            break;
        }
    }

    void table(const CExportPage& page, const CExportBlock& block, std::string& out) const
    {
        const CExportTable& table = block.Table;
        // Word does not accept a table without rows or columns, so nothing is written, not even
        // the paragraph after it.
        if (table.Columns <= 0 || table.Rows <= 0)
            return;
        // Finds the cell whose spans cover a grid position, or null for a gap. It returns the
        // first match, so the cells are expected not to overlap. The search goes through the whole
        // list for each position, which is fine for tables of a page's size.
        auto owner = [&](int column, int row) -> const CExportCell* {
            for (const CExportCell& cell : table.Cells)
                if (column >= cell.Column && column < cell.Column + cell.ColumnSpan && row >= cell.Row &&
                    row < cell.Row + cell.RowSpan)
                    return &cell;
            return nullptr;
        };
        out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/>";
        // Tables can't use paragraph frames, so the exact copy places them with the table's own
        // positioning properties, measured from the page as frames are.
        if (format == Engine::RPF_Exact)
            out += "<w:tblpPr w:horzAnchor=\"page\" w:vertAnchor=\"page\" w:tblpX=\"" + N(page.Twips(block.Box.left)) +
                   "\" w:tblpY=\"" + N(page.Twips(block.Box.top)) + "\"/>";
        out += "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            out += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
        out += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
        std::vector<int> widths;
        for (int c = 0; c < table.Columns; c++) {
            // N columns need N + 1 edges. Where the right edge is absent the width counts as 0,
            // and the limit below raises it to 100 twips so that the column stays visible.
            const int width = static_cast<size_t>(c) + 1 < table.ColumnEdges.size()
                                  ? table.ColumnEdges[static_cast<size_t>(c) + 1] - table.ColumnEdges[static_cast<size_t>(c)]
                                  : 0;
            widths.push_back(std::max(100, page.Twips(width)));
            out += "<w:gridCol w:w=\"" + N(widths.back()) + "\"/>";
        }
        out += "</w:tblGrid>";
        for (int row = 0; row < table.Rows; row++) {
            out += "<w:tr>";
            // The step is the span of the cell just written, as Word's rows hold one cell for each
            // horizontal span. With widths 1000, 2000 and 1500 and a first cell spanning two
            // columns, the cell is 3000 wide and the loop goes on at column 2.
            for (int column = 0; column < table.Columns;) {
                const CExportCell* cell = owner(column, row);
                // The span is cut at the table's right edge, which keeps the width lookup below
                // inside the vector, and is at least 1, so the loop always moves on. A gap becomes
                // a single empty cell.
                const int span = cell ? std::max(1, std::min(cell->ColumnSpan, table.Columns - column)) : 1;
                int width = 0;
                for (int c = column; c < column + span; c++)
                    width += widths[static_cast<size_t>(c)];
                out += "<w:tc><w:tcPr><w:tcW w:w=\"" + N(width) + "\" w:type=\"dxa\"/>";
                if (span > 1)
                    out += "<w:gridSpan w:val=\"" + N(span) + "\"/>";
                // A cell over several rows is written once in each of them: the first opens the
                // merge and the others continue it. A cell of rows 1 to 3 is marked "restart" in
                // row 1 and continued in rows 2 and 3.
                if (cell && cell->RowSpan > 1)
                    out += cell->Row == row ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
                out += "</w:tcPr>";
                bool any = false;
                // The text belongs to the row where the cell starts; the continued parts stay
                // empty, or the text would be stored once for each row.
                if (cell && cell->Row == row)
                    for (const CExportParagraph& p : cell->Paragraphs) {
                        out += paragraph(p, std::string());
                        any = true;
                    }
                if (!any)
                    out += "<w:p/>";  // every cell holds a paragraph
                out += "</w:tc>";
                column += span;
            }
            out += "</w:tr>";
        }
        out += "</w:tbl>";
        // A table is followed by a paragraph, so two tables never merge.
        out += "<w:p/>";
    }

    void picture(const CExportPage& page, const CExportBlock& block, std::string& out)
    {
        // Stores a pointer, not the bytes, so the pages must stay alive and unchanged until Write
        // has packed the media.
        media.push_back(&block.Png);
        // Counted after the push, so the first picture is 1. The same number makes the
        // relationship id, the file name in Write and the drawing's id, which has to be unique in
        // the document.
        const int id = static_cast<int>(media.size());
        const int64_t cx = Emu(page, block.Box.Width()), cy = Emu(page, block.Box.Height());
        // In the flow the picture keeps its place on the page in a frame the text goes on above
        // and under, anchored to the paragraph after it.
        const std::string place =
            format == Engine::RPF_Exact ? frame(page, block)
                                        : frameAt(page, block, "notBeside") + "<w:spacing w:before=\"0\" w:after=\"0\"/>";
        // The drawing is inline in its paragraph, and the frame around that paragraph is what
        // gives it its place on the page.
        out += "<w:p><w:pPr>" + place + "</w:pPr><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
        out += "<wp:extent cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\"/><wp:docPr id=\"" + N(id) + "\" name=\"Picture " + N(id) + "\"/>";
        out += PictureGraphic(id, "rIdImage" + N(id), cx, cy);
        out += "</wp:inline></w:drawing></w:r></w:p>";
        // The frame's anchor in the flowing layouts. In the exact copy Write adds one paragraph
        // after all blocks of the page instead.
        if (format != Engine::RPF_Exact)
            out += "<w:p/>";
    }

    // Must stay declared ahead of the picture flag: members are initialized in this order, and
    // that flag's initializer reads the bits.
    uint32_t bits;
    int format;
    bool pictures;
    PObj::CSize paper;
    PObj::CRect margins;
    // The pictures in the order of their references, owned by the pages.
    std::vector<const CBytes*> media;
};

}  // namespace

// The writer is a temporary, so each document starts with an empty picture list.
CBytes WriteDocx(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options, const CDocumentMeta& meta)
{
    return CDocxWriter(options).Write(pages, meta);
}

}  // namespace Exporting
}  // namespace EngineImpl

namespace EngineImpl {
namespace Exporting {

namespace {

// "A", "B", ... "Z", "AA"...
std::string ColumnName(int column)
{
    // Letters count from 1 without a zero digit, hence the minus 1 at each step. Column 25 gives
    // "Z". Column 27 starts at 28: 27 % 26 is 1, a "B", then 27 / 26 leaves 1, an "A" put in
    // front, so "AB". A negative column gives an empty name.
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

// Both numbers count from 0 here and the sheet's rows from 1: column 1 and row 2 make "B3".
std::string CellName(int column, int row)
{
    return ColumnName(column) + N(row + 1);
}

// --- XLSX ---------------------------------------------------------------------------------------------

std::string SheetXml(const CSheet& sheet, bool withDrawing)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"";
    out += std::string(SheetNs) + "\" xmlns:r=\"" + OfficeRelNs + "\"><sheetData>";
    // Merged ranges are collected while the cells are written, because the format lists them after
    // all rows.
    std::vector<std::string> merges;
    for (size_t r = 0; r < sheet.Rows.size(); r++) {
        const CSheetRow& row = sheet.Rows[r];
        // Blank rows are left out but still counted: the next row carries its true number, so the
        // space between blocks survives.
        if (row.Cells.empty())
            continue;
        const int index = static_cast<int>(r);
        out += "<row r=\"" + N(index + 1) + "\">";
        for (const CSheetCell& cell : row.Cells) {
            const std::string name = CellName(cell.Column, index);
            // The number's text goes in without escaping, so a cell may be marked as a number only
            // when its text is a plain numeric value. Other texts are stored inline, which spares
            // the package a shared strings part.
            if (cell.IsNumber)
                out += "<c r=\"" + name + "\"><v>" + cell.Text + "</v></c>";
            else
                out += "<c r=\"" + name + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + XmlEscape(cell.Text) +
                       "</t></is></c>";
            // Across and Down count the additional cells: B3 with Across 1 and Down 2 gives the
            // range B3:C5. Only the top-left cell is written with text.
            if (cell.Across > 0 || cell.Down > 0)
                merges.push_back(name + ":" + CellName(cell.Column + cell.Across, index + cell.Down));
        }
        out += "</row>";
    }
    out += "</sheetData>";
    // The element is omitted when there are no ranges, since an empty list is not valid. It has to
    // stand after the sheet data and ahead of the drawing.
    if (!merges.empty()) {
        out += "<mergeCells count=\"" + N(static_cast<int64_t>(merges.size())) + "\">";
        for (const std::string& merge : merges)
            out += "<mergeCell ref=\"" + merge + "\"/>";
        out += "</mergeCells>";
    }
    // The id is looked up in the sheet's own relationships part, so WriteXlsx must add that part
    // whenever it passes true.
    if (withDrawing)
        out += "<drawing r:id=\"rIdDrawing\"/>";
    return out + "</worksheet>\n";
}

// The sheet's pictures, each at its top-left cell; media numbers from the first given.
std::string SheetDrawingXml(const CSheet& sheet)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xdr:wsDr xmlns:xdr=\"";
    out += std::string(SheetDrawingNs) + "\" xmlns:a=\"" + DrawingNs + "\" xmlns:r=\"" + OfficeRelNs + "\">";
    for (size_t i = 0; i < sheet.Pictures.size(); i++) {
        const CSheetPicture& picture = sheet.Pictures[i];
        // At 96 dpi a pixel is 914400 / 96 = 9525 EMU, so a picture 200 pixels wide is 1905000
        // wide.
        const int64_t cx = static_cast<int64_t>(picture.Width) * 9525, cy = static_cast<int64_t>(picture.Height) * 9525;
        // Shape ids start at 2, while the relationship ids further on start at 1. The latter
        // restart with each sheet and must match the list WriteXlsx makes for this drawing.
        const int id = static_cast<int>(i) + 2;
        // Anchored by one cell and an extent, so the picture keeps its size whatever width and
        // height the cells under it get.
        out += "<xdr:oneCellAnchor><xdr:from><xdr:col>" + N(picture.Column) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
               N(picture.Row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
               "\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + N(id) + "\" name=\"Picture " + N(id) +
               "\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rIdImage" + N(static_cast<int64_t>(i) + 1) +
               "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
               N(cx) + "\" cy=\"" + N(cy) +
               "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>";
    }
    return out + "</xdr:wsDr>\n";
}

// The smallest style sheet with one entry for cells to use. Cells name no style and so take entry
// 0. The second fill is there because spreadsheet programs reserve the first two fills, none and
// gray125.
const char* const SheetStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>\n";

}  // namespace

CBytes WriteXlsx(const std::vector<const CExportPage*>& pages, const IXLExportOptions* options, const CDocumentMeta& meta)
{
    const std::vector<CSheet> sheets = SheetsOf(pages, options);
    CZipPackage zip;
    std::vector<std::pair<std::string, std::string>> overrides = {
        {"/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
        {"/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"}};
    // Types are listed before the parts are written, so this loop and the one below must agree on
    // numbers and on which sheets have a drawing. A drawing takes its sheet's number: with
    // pictures on sheet 3 only, the one drawing is drawing3.xml.
    for (size_t i = 0; i < sheets.size(); i++) {
        const std::string number = N(static_cast<int64_t>(i) + 1);
        overrides.push_back({"/xl/worksheets/sheet" + number + ".xml",
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"});
        if (!sheets[i].Pictures.empty())
            overrides.push_back({"/xl/drawings/drawing" + number + ".xml", "application/vnd.openxmlformats-officedocument.drawing+xml"});
    }
    zip.Add("[Content_Types].xml", ContentTypes(overrides));
    zip.Add("_rels/.rels", PackageRelationships("officeDocument", "xl/workbook.xml"));
    zip.Add("docProps/core.xml", CoreProperties(meta));
    // Filled along with the sheets in the loop and added to the zip after it.
    CXmlBuilder workbook(true);
    workbook.Open("workbook", {{"xmlns", SheetNs}, {"xmlns:r", OfficeRelNs}}).Open("sheets");
    std::vector<CRelationship> relationships = {{"rIdStyles", RelType + "styles", "styles.xml"}};
    // Runs through the whole workbook, because all images share one media folder.
    int image = 0;
    for (size_t i = 0; i < sheets.size(); i++) {
        const std::string number = N(static_cast<int64_t>(i) + 1);
        // The sheet's name, number and relationship id tie the tab to its part; the id must equal
        // the one pushed right after.
        workbook.Empty("sheet", {{"name", sheets[i].Name}, {"sheetId", number}, {"r:id", "rIdSheet" + number}});
        relationships.push_back({"rIdSheet" + number, RelType + "worksheet", "worksheets/sheet" + number + ".xml"});
        const bool drawing = !sheets[i].Pictures.empty();
        zip.Add("xl/worksheets/sheet" + number + ".xml", SheetXml(sheets[i], drawing));
        if (!drawing)
            continue;
        zip.Add("xl/worksheets/_rels/sheet" + number + ".xml.rels",
                Relationships({{"rIdDrawing", RelType + "drawing", "../drawings/drawing" + number + ".xml"}}));
        zip.Add("xl/drawings/drawing" + number + ".xml", SheetDrawingXml(sheets[i]));
        std::vector<CRelationship> images;
        for (size_t p = 0; p < sheets[i].Pictures.size(); p++) {
            // File numbers go on from sheet to sheet and relationship numbers start again. If
            // sheet 1 has two pictures and sheet 2 has one, the last is image3.png under the id
            // rIdImage1 of drawing2.
            const std::string name = "image" + N(++image) + ".png";
            images.push_back({"rIdImage" + N(static_cast<int64_t>(p) + 1), RelType + "image", "../media/" + name});
            zip.Add("xl/media/" + name, *sheets[i].Pictures[p].Png);
        }
        zip.Add("xl/drawings/_rels/drawing" + number + ".xml.rels", Relationships(images));
    }
    zip.Add("xl/workbook.xml", workbook.Finish());
    zip.Add("xl/_rels/workbook.xml.rels", Relationships(relationships));
    zip.Add("xl/styles.xml", std::string(SheetStyles));
    return zip.Finish();
}

// --- PPTX ---------------------------------------------------------------------------------------------

namespace {

// Begins with a blank because it is appended directly to the name of a root element.
const char* const SlideNamespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// The group that each shape tree must begin with. It takes shape id 1, which is why slide()
// numbers its shapes from 2.
const char* const EmptyTree =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// A presentation needs a theme, and the schema asks for all twelve colours and for at least three
// fills, lines, effects and background fills. The repeated entries below meet that minimum with
// the same plain look.
std::string ThemeXml()
{
    std::string colors;
    const std::pair<const char*, const char*> scheme[] = {
        {"dk1", "000000"}, {"lt1", "FFFFFF"}, {"dk2", "1F497D"}, {"lt2", "EEECE1"}, {"accent1", "4F81BD"},
        {"accent2", "C0504D"}, {"accent3", "9BBB59"}, {"accent4", "8064A2"}, {"accent5", "4BACC6"},
        {"accent6", "F79646"}, {"hlink", "0000FF"}, {"folHlink", "800080"}};
    for (const auto& c : scheme)
        colors += std::string("<a:") + c.first + "><a:srgbClr val=\"" + c.second + "\"/></a:" + c.first + ">";
    const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    const std::string line = "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
    const std::string fonts = "<a:latin typeface=\"Times New Roman\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Pages\"><a:themeElements>"
           "<a:clrScheme name=\"Pages\">" + colors + "</a:clrScheme><a:fontScheme name=\"Pages\"><a:majorFont>" + fonts +
           "</a:majorFont><a:minorFont>" + fonts + "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Pages\"><a:fillStyleLst>" +
           fill + fill + fill + "</a:fillStyleLst><a:lnStyleLst>" + line + line + line + "</a:lnStyleLst><a:effectStyleLst>" +
           effect + effect + effect + "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill +
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>\n";
}

class CPptxWriter {
public:
    // As with the Word writer, the options are read here only, and the instance is meant for one
    // presentation because its picture list is never cleared.
    explicit CPptxWriter(const IPPTExportOptions* options)
        : bits(options->GetAllAttributes()),
          pictures((bits & PPT_KeepPictures) && options->GetPictureOptions().KeepPictures)
    {
    }

    CBytes Write(const std::vector<const CExportPage*>& pages, const CDocumentMeta& meta)
    {
        CZipPackage zip;
        std::vector<std::pair<std::string, std::string>> overrides = {
            {"/ppt/presentation.xml", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
            {"/ppt/slideMasters/slideMaster1.xml", "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"},
            {"/ppt/slideLayouts/slideLayout1.xml", "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"},
            {"/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"}};
        // One override for each slide; pictures are covered by the png default.
        for (size_t i = 0; i < pages.size(); i++)
            overrides.push_back({"/ppt/slides/slide" + N(static_cast<int64_t>(i) + 1) + ".xml",
                                 "application/vnd.openxmlformats-officedocument.presentationml.slide+xml"});
        zip.Add("[Content_Types].xml", ContentTypes(overrides));
        zip.Add("_rels/.rels", PackageRelationships("officeDocument", "ppt/presentation.xml"));
        zip.Add("docProps/core.xml", CoreProperties(meta));

        // The slide size is the first page's, within the sizes presentations allow.
        int64_t cx = 9144000, cy = 6858000;
        // Without pages the slide is 10 by 7.5 inches. Otherwise each side is held between 1 and
        // 56 inches on its own, so a very long page loses its proportions instead of making a file
        // that can't be opened. A page of 2550 by 3300 pixels at 300 dpi gives 7772400 by
        // 10058400.
        if (!pages.empty()) {
            cx = std::clamp<int64_t>(Emu(*pages[0], pages[0]->Width), 914400, 51206400);
            cy = std::clamp<int64_t>(Emu(*pages[0], pages[0]->Height), 914400, 51206400);
        }
        std::string presentation = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:presentation";
        // Master and layout ids share one range that starts at 2147483648, and must differ from
        // each other; the layout in the master below takes the next number.
        presentation += std::string(SlideNamespaces) +
                        "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdMaster\"/></p:sldMasterIdLst><p:sldIdLst>";
        std::vector<CRelationship> relationships = {
            {"rIdMaster", RelType + "slideMaster", "slideMasters/slideMaster1.xml"},
            {"rIdTheme", RelType + "theme", "theme/theme1.xml"}};
        for (size_t i = 0; i < pages.size(); i++) {
            const std::string number = N(static_cast<int64_t>(i) + 1);
            // Slide ids have to be 256 or more, so the first slide gets 256 and the second 257.
            presentation += "<p:sldId id=\"" + N(256 + static_cast<int64_t>(i)) + "\" r:id=\"rIdSlide" + number + "\"/>";
            relationships.push_back({"rIdSlide" + number, RelType + "slide", "slides/slide" + number + ".xml"});
            std::vector<CRelationship> slideRelationships = {
                {"rIdLayout", RelType + "slideLayout", "../slideLayouts/slideLayout1.xml"}};
            // Must run before the relationships are written, as it appends the slide's images to
            // the list that so far holds just the layout.
            const std::string slideXml = slide(*pages[i], cx, cy, slideRelationships);
            zip.Add("ppt/slides/slide" + number + ".xml", slideXml);
            zip.Add("ppt/slides/_rels/slide" + number + ".xml.rels", Relationships(slideRelationships));
        }
        presentation += "</p:sldIdLst><p:sldSz cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
                        "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>\n";
        zip.Add("ppt/presentation.xml", presentation);
        zip.Add("ppt/_rels/presentation.xml.rels", Relationships(relationships));
        // Slide, layout, master and theme form a chain of relationships: the slide names the
        // layout, the layout the master, and the master both the layout and the theme. Dropping
        // one link makes the presentation unreadable.
        zip.Add("ppt/slideMasters/slideMaster1.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sldMaster" + std::string(SlideNamespaces) +
                    "><p:cSld><p:spTree>" + EmptyTree +
                    "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                    "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" "
                    "hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" "
                    "r:id=\"rIdLayout\"/></p:sldLayoutIdLst></p:sldMaster>\n");
        zip.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                Relationships({{"rIdLayout", RelType + "slideLayout", "../slideLayouts/slideLayout1.xml"},
                               {"rIdTheme", RelType + "theme", "../theme/theme1.xml"}}));
        zip.Add("ppt/slideLayouts/slideLayout1.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sldLayout" + std::string(SlideNamespaces) +
                    " type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\"><p:spTree>" + EmptyTree +
                    "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>\n");
        zip.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                Relationships({{"rIdMaster", RelType + "slideMaster", "../slideMasters/slideMaster1.xml"}}));
        zip.Add("ppt/theme/theme1.xml", ThemeXml());
        // Comes after the slides because they fill the list. An image's number is its position
        // plus one, as slide() assumed when it wrote the reference.
        for (size_t i = 0; i < media.size(); i++)
            zip.Add("ppt/media/image" + N(static_cast<int64_t>(i) + 1) + ".png", *media[i]);
        return zip.Finish();
    }

private:
    // The same alignment numbers as in the Word writer, with the shorter names DrawingML uses.
    static const char* alignment(int value)
    {
        switch (value) {
        case 1:
            return "ctr";
        case 2:
            return "r";
        case 3:
            return "just";
        default:
            return "l";
        }
    }

    // A run's size in hundredths of a point.
    static int sizeOf(const CTextRun& run)
    {
        // A point is 20 twips, so twips times 5 are hundredths of a point: 240 become 1200. The
        // limits are 1 and 4000 points, the range the format accepts, and a run of unknown size
        // counts as 12 points.
        return run.SizeTwips > 0 ? std::clamp(run.SizeTwips * 5, 100, 400000) : 1200;
    }

    // The factor (at most 1) by which the paragraphs' sizes shrink so that their text, wrapped in
    // a box of the width, fits its height (lengths in EMU). Widths are estimated from the count of
    // characters at a generous average advance (half an em), so that the text stays inside its
    // box in any of the usual serif and sans faces.
    double fitScale(const std::vector<CExportParagraph>& list, int64_t width, int64_t height) const
    {
        // The line height is taken as 1.2 times the tallest size in the paragraph.
        const double advance = 0.5, leading = 1.2;
        // Tries sizes 8 percent smaller each time, 23 at most. Take 30 characters of 12 points in
        // a box 914400 wide and 400000 high: at full size they need three lines and 548640. The
        // scales 0.92 and 0.85 still need three lines, and at about 0.78 two lines need some
        // 284800, so that scale is returned.
        for (double scale = 1.0; scale > 0.15; scale *= 0.92) {
            double needed = 0;
            for (const CExportParagraph& p : list) {
                double lineWidth = 0, tallest = 0;
                int lines = 1;
                for (const CTextRun& run : p.Runs) {
                    // A hundredth of a point is 127 EMU, so 12 points are 1200 * 127 = 152400.
                    const double size = sizeOf(run) * 127.0 * scale;  // EMU of an em
                    tallest = std::max(tallest, size);
                    for (wchar_t c : run.Text) {
                        // A break that isn't kept falls through and counts as one character,
                        // matching the blank that paragraphs() writes for it.
                        if (c == L'\n' && (bits & PPT_KeepLineBreaks)) {
                            lines++;
                            lineWidth = 0;
                            continue;
                        }
                        lineWidth += size * advance;
                        // The character that overflows opens the next line and is counted there.
                        // An inch of width holds 12 characters of 12 points at 76200 each, and the
                        // 13th wraps. Words are not kept together in this estimate.
                        if (lineWidth > width) {
                            lines++;
                            lineWidth = size * advance;
                        }
                    }
                }
                // A paragraph without runs still takes a line, counted at 12 points.
                if (tallest == 0)
                    tallest = 1200 * 127.0 * scale;
                needed += lines * tallest * leading;
            }
            if (needed <= static_cast<double>(height))
                return scale;
        }
        // The floor for text that fits at none of the tried sizes; it may then run past its box.
        return 0.15;
    }

    // Writes the paragraphs for a text box or a table cell. The scale should be the one worked out
    // for the same list, since the size limits and the treatment of breaks match those in
    // fitScale.
    std::string paragraphs(const std::vector<CExportParagraph>& list, double scale = 1.0) const
    {
        std::string out;
        for (const CExportParagraph& p : list) {
            out += "<a:p><a:pPr algn=\"" + std::string(alignment(p.Alignment)) + "\"/>";
            for (const CTextRun& run : p.Runs) {
                // The size is scaled after sizeOf and held at 1 point or more, the least the
                // format allows.
                std::string look = "<a:rPr lang=\"en-US\" sz=\"" +
                                   N(std::max(100, static_cast<int>(sizeOf(run) * scale))) + "\"";
                if (run.Bold)
                    look += " b=\"1\"";
                if (run.Italic)
                    look += " i=\"1\"";
                if (run.Underline)
                    look += " u=\"sng\"";
                // Closes the start tag, so attributes must be added before it and child elements
                // such as the font after it.
                look += " dirty=\"0\">";
                if (!run.Face.empty())
                    look += "<a:latin typeface=\"" + XmlText(run.Face) + "\"/>";
                look += "</a:rPr>";
                std::string text;
                for (const CRunPiece& piece : PiecesOf(run.Text)) {
                    // The text gathered so far goes out first, which keeps the order: "ab", a
                    // break and "cd" become a run, a break element and another run. With breaks
                    // not kept they become the single run "ab cd".
                    if (piece.Kind == CRunPiece::P_Break && (bits & PPT_KeepLineBreaks)) {
                        if (!text.empty())
                            out += "<a:r>" + look + "<a:t>" + XmlEscape(text) + "</a:t></a:r>";
                        text.clear();
                        out += "<a:br>" + look + "</a:br>";
                        continue;
                    }
                    text += piece.Kind == CRunPiece::P_Text ? piece.Text : piece.Kind == CRunPiece::P_Tab ? "\t" : " ";
                }
                if (!text.empty())
                    out += "<a:r>" + look + "<a:t>" + XmlEscape(text) + "</a:t></a:r>";
            }
            out += "</a:p>";
        }
        // A text body must hold at least one paragraph, so an empty list gives an empty one.
        if (out.empty())
            out = "<a:p/>";
        return out;
    }

    static std::string place(int64_t x, int64_t y, int64_t cx, int64_t cy)
    {
        // Position and size in EMU. A side of 0 or less becomes 1, so a block without extent still
        // gives a valid shape.
        return "<a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(std::max<int64_t>(1, cx)) + "\" cy=\"" +
               N(std::max<int64_t>(1, cy)) + "\"/>";
    }

    std::string slide(const CExportPage& page, int64_t slideWidth, int64_t slideHeight,
                      std::vector<CRelationship>& relationships)
    {
        // Block positions scale from the page onto the slide.
        const double sx = page.Width > 0 ? static_cast<double>(slideWidth) / page.Width : 1.0;
        // EMU per pixel of this page. Because all slides have the first page's size, a page with
        // another shape or resolution is stretched onto it: on a slide 7772400 wide, a page of
        // 2550 pixels has 3048 EMU per pixel and one of 5100 has 1524. A page without size falls
        // back to 1.
        const double sy = page.Height > 0 ? static_cast<double>(slideHeight) / page.Height : 1.0;
        auto X = [&](int pixels) { return static_cast<int64_t>(pixels * sx); };
        auto Y = [&](int pixels) { return static_cast<int64_t>(pixels * sy); };
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sld" + std::string(SlideNamespaces) +
                          "><p:cSld><p:spTree>" + EmptyTree;
        // The shape tree's own group has id 1. Each shape raises the counter before using it, so
        // ids are unique within the slide.
        int id = 1;
        for (const CExportBlock& block : page.Blocks) {
            if (block.RunningTitle && !(bits & PPT_RunningTitles))
                continue;
            // One rectangle serves text boxes, tables and pictures alike; a picture is stretched
            // to fill it.
            const std::string where = place(X(block.Box.left), Y(block.Box.top), X(block.Box.Width()), Y(block.Box.Height()));
            switch (block.Kind) {
            case CExportBlock::K_Text: {
                // The text wraps inside the block's width, at a size that keeps it inside the block
                // (the slide keeps the page's layout).
                id++;
                const double scale =
                    fitScale(block.Paragraphs, X(block.Box.Width()), Y(block.Box.Height())) * std::min(1.0, std::min(sx, sy));
                // Insets are 0 and autofit is off because the size was worked out for the block's
                // full width and height; with the default insets less room would be left than was
                // counted on.
                out += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + N(id) + "\" name=\"Text " + N(id) +
                       "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>" + where +
                       "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
                       "wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" rtlCol=\"0\"><a:noAutofit/></a:bodyPr><a:lstStyle/>" +
                       paragraphs(block.Paragraphs, scale) + "</p:txBody></p:sp>";
                break;
            }
            case CExportBlock::K_Table:
                id++;
                // The two scaling functions go along so that the grid is measured with the same
                // factors as the frame around it.
                out += table(block.Table, id, where, X, Y);
                break;
            case CExportBlock::K_Picture: {
                // Checked before the counter and the picture list change, so a skipped picture
                // leaves no trace in either.
                if (!pictures || block.Png.empty())
                    break;
                id++;
                media.push_back(&block.Png);
                // The number counts pictures of the whole presentation, so the second slide's
                // first picture may be rIdImage4. Ids may have gaps within a slide; they only have
                // to match the entry pushed below.
                const std::string relationship = "rIdImage" + N(static_cast<int64_t>(media.size()));
                relationships.push_back(
                    {relationship, RelType + "image", "../media/image" + N(static_cast<int64_t>(media.size())) + ".png"});
                out += "<p:pic><p:nvPicPr><p:cNvPr id=\"" + N(id) + "\" name=\"Picture " + N(id) +
                       "\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
                       relationship + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>" + where +
                       "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
                break;
            }
            }
        }
        return out + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>\n";
    }

    // A template because the two scaling functions are lambdas of slide(), which have no type that
    // could be named here.
    template <typename FX, typename FY>
    std::string table(const CExportTable& table, int id, const std::string& where, FX&& X, FY&& Y) const
    {
        if (table.Columns <= 0 || table.Rows <= 0)
            return std::string();
        std::string out = "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + N(id) + "\" name=\"Table " + N(id) +
                          "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
                          "</p:nvGraphicFramePr><p:xfrm>" + where +
                          "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
                          "<a:tbl><a:tblPr/><a:tblGrid>";
        for (int c = 0; c < table.Columns; c++) {
            const size_t at = static_cast<size_t>(c);
            // Needs one edge more than there are columns; a column without its right edge counts
            // as one pixel wide. Rows are handled in the same way below.
            const int width = at + 1 < table.ColumnEdges.size() ? table.ColumnEdges[at + 1] - table.ColumnEdges[at] : 1;
            out += "<a:gridCol w=\"" + N(std::max<int64_t>(1, X(width))) + "\"/>";
        }
        out += "</a:tblGrid>";
        // The same lookup as in the Word writer: the first cell covering the position, or null for
        // a gap.
        auto owner = [&](int column, int row) -> const CExportCell* {
            for (const CExportCell& cell : table.Cells)
                if (column >= cell.Column && column < cell.Column + cell.ColumnSpan && row >= cell.Row &&
                    row < cell.Row + cell.RowSpan)
                    return &cell;
            return nullptr;
        };
        // The four lines are built once and repeated in each cell, since the table names no style
        // that would draw them. The order left, right, top, bottom is the schema's.
        std::string border;
        for (const char* side : {"lnL", "lnR", "lnT", "lnB"})
            border += std::string("<a:") + side + " w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:" +
                      side + ">";
        for (int row = 0; row < table.Rows; row++) {
            const size_t at = static_cast<size_t>(row);
            const int height = at + 1 < table.RowEdges.size() ? table.RowEdges[at + 1] - table.RowEdges[at] : 1;
            out += "<a:tr h=\"" + N(std::max<int64_t>(1, Y(height))) + "\">";
            // Advances by one column and not by the span: in a slide's table the positions covered
            // by a merged cell must be present too, otherwise a row would have fewer cells than
            // the grid has columns.
            for (int column = 0; column < table.Columns; column++) {
                const CExportCell* cell = owner(column, row);
                std::string attributes;
                std::string content = "<a:p/>";
                // Just the top-left position of a cell carries its spans and text; a gap or a
                // covered position keeps the empty paragraph set above.
                if (cell && cell->Column == column && cell->Row == row) {
                    if (cell->ColumnSpan > 1)
                        attributes += " gridSpan=\"" + N(cell->ColumnSpan) + "\"";
                    if (cell->RowSpan > 1)
                        attributes += " rowSpan=\"" + N(cell->RowSpan) + "\"";
                    const size_t c0 = static_cast<size_t>(cell->Column), r0 = static_cast<size_t>(cell->Row);
                    const size_t c1 = std::min(table.ColumnEdges.size() - 1, c0 + static_cast<size_t>(cell->ColumnSpan));
                    const size_t r1 = std::min(table.RowEdges.size() - 1, r0 + static_cast<size_t>(cell->RowSpan));
                    // With no margins given for the cell, the defaults apply: 91440 at the left
                    // and right and 45720 at the top and bottom, subtracted here as 182880 and
                    // 91440. A cell smaller than its insets would give a negative size, which the
                    // call below raises to 1.
                    const int64_t cellWidth = X(table.ColumnEdges[c1] - table.ColumnEdges[c0]) - 182880;  // the cell's insets
                    const int64_t cellHeight = Y(table.RowEdges[r1] - table.RowEdges[r0]) - 91440;
                    content = paragraphs(cell->Paragraphs, fitScale(cell->Paragraphs, std::max<int64_t>(1, cellWidth),
                                                                    std::max<int64_t>(1, cellHeight)));
                } else if (cell) {
                    // For a cell of two columns and two rows, the position to its right is marked
                    // as merged horizontally, the one below vertically, and the diagonal one both
                    // ways.
                    if (cell->Column != column)
                        attributes += " hMerge=\"1\"";
                    if (cell->Row != row)
                        attributes += " vMerge=\"1\"";
                }
                out += "<a:tc" + attributes + "><a:txBody><a:bodyPr/><a:lstStyle/>" + content + "</a:txBody><a:tcPr>" +
                       border + "</a:tcPr></a:tc>";
            }
            out += "</a:tr>";
        }
        return out + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    }

    // Declared ahead of the picture flag, whose initializer reads it.
    uint32_t bits;
    bool pictures;
    // Pointers into the pages in the order of the image numbers; the pages must outlive Write.
    std::vector<const CBytes*> media;
};

}  // namespace

// A fresh writer for each call, so image numbers start at 1 in each presentation.
CBytes WritePptx(const std::vector<const CExportPage*>& pages, const IPPTExportOptions* options, const CDocumentMeta& meta)
{
    return CPptxWriter(options).Write(pages, meta);
}

}  // namespace Exporting
}  // namespace EngineImpl
