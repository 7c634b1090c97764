// OpenDocument text (ODT): "mimetype" first and stored, then content, styles, meta, the manifest
// and the pictures. Flowing paragraphs and tables, or for the exact copy text blocks and pictures
// in frames placed on their page where the blocks stand, tables in the flow of their page.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ExportOffice.h"
#include "ExportXml.h"
#include "ExportZip.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// Written twice: as the whole content of the "mimetype" entry and as the media type of the "/"
// entry in the manifest. Both come from this constant so that they agree.
const char* const OdtMediaType = "application/vnd.oasis.opendocument.text";

// RTF option bits, which ODT follows.
const uint32_t RTF_KeepLineBreaks = 0x1 | 0x400000;
// Read for the flowing and editable layouts; the exact copy breaks between pages whether the bit
// is set or not.
const uint32_t RTF_KeepPageBreaks = 0x2;
// Unlike the other looks of a run, the highlight is applied in the plain format too.
const uint32_t RTF_HighlightUncertain = 0x40;
const uint32_t RTF_RunningTitles = 0x20000;
// Takes the paper size from the first page's image instead of the options' paper size.
const uint32_t RTF_AutoPaperSize = 0x40000;
// Needed but not enough for pictures: the picture options must ask for them as well.
const uint32_t RTF_KeepPictures = 0x100000;

// Half an inch. It applies when none of the four margins is given, except in the exact copy, where
// the margins are then 0.
const int DefaultMargin = 720;  // twips

std::string N(int64_t value)
{
    return std::to_string(value);
}

// A length in inches: "1.2500in".
std::string Inches(double inches)
{
    // A page measure takes far fewer than 32 characters; snprintf would cut a longer one but still
    // end it with a null.
    char text[32];
    snprintf(text, sizeof text, "%.4fin", inches);
    return text;
}

std::string InchesOfPixels(const CExportPage& page, int pixels)
{
    // The cast keeps the fraction: 450 pixels at 300 per inch give "1.5000in". A resolution of 0
    // or less counts as 300, which also avoids a division by zero.
    return Inches(static_cast<double>(pixels) / (page.Resolution > 0 ? page.Resolution : 300));
}

std::string InchesOfTwips(int twips)
{
    // The divisor is a double so that 720 twips give "0.5000in" and not 0.
    return Inches(twips / 1440.0);
}

// Text of a span: blanks after the first of a row, and a leading blank, are "text:s", which ODF
// keeps (it collapses plain runs of blanks).
std::string OdfText(const std::string& utf8, bool& afterBlank)
{
    // The caller's afterBlank carries over from one call to the next, so a row of blanks split
    // between two runs is still treated as one row. For "a   b" with its three blanks the result
    // is "a", one plain blank, a text:s with a count of 2, then "b".
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        if (utf8[i] != ' ') {
            // Going byte by byte is possible because the bytes of a multi-byte UTF-8 character are
            // all 0x80 or above, so none of them can be taken for a blank.
            out += XmlEscape(std::string(1, utf8[i]));
            afterBlank = false;
            i++;
            continue;
        }
        size_t end = i;
        while (end < utf8.size() && utf8[end] == ' ')
            end++;
        size_t count = end - i;
        // One plain blank survives the reader's collapsing if no blank comes before it. After that
        // a single blank leaves a count of 0 and no element is written; when afterBlank is already
        // set, the whole row goes into the element.
        if (!afterBlank) {
            out += ' ';
            count--;
        }
        if (count == 1)
            out += "<text:s/>";
        else if (count > 1)
            out += "<text:s text:c=\"" + N(static_cast<int64_t>(count)) + "\"/>";
        afterBlank = true;
        i = end;
    }
    return out;
}

// Builds one package. The page methods write the body and, while doing so, collect what it refers
// to: text looks, spaced paragraph and section styles, tables and pictures. content() then puts
// those styles ahead of the finished body. The collections and counters are never cleared, so an
// object serves a single Write.
class COdtWriter {
public:
    // The options are read here once and must not be null; the object keeps the values, not the
    // pointer.
    explicit COdtWriter(const IRTFExportOptions* options)
        : bits(options->GetAllAttributes()), format(options->GetPageFormat()),
          pictures((bits & RTF_KeepPictures) && options->GetPictureOptions().KeepPictures),
          paper(options->GetPaperSize()), margins(options->GetMargins())
    {
    }

    // Pictures are held by pointer into the pages until the zip is filled, so the pages must stay
    // alive and unchanged during the call.
    CBytes Write(const std::vector<const CExportPage*>& pages, const CDocumentMeta& meta)
    {
        std::string body;
        for (size_t i = 0; i < pages.size(); i++) {
            // The first page never asks for a break, which would put an empty page in front. The
            // exact copy always breaks between pages, since its frames are placed from the corner
            // of the page their paragraph lands on.
            const bool breakBefore = i && (format == Engine::RPF_Exact || (bits & RTF_KeepPageBreaks));
            // Formats other than exact and editable, the plain and the formatted one among them,
            // take the flowing layout.
            if (format == Engine::RPF_Exact)
                exactPage(*pages[i], breakBefore, body);
            else if (format == Engine::RPF_Editable)
                editablePage(*pages[i], breakBefore, body);
            else
                flowingPage(*pages[i], breakBefore, body);
        }
        // The body must be complete by now: content() writes out the styles that the page methods
        // collected, and the media list has its final order.
        CZipPackage zip;
        // Has to stay the first entry and uncompressed, so that the media type stands as plain
        // bytes near the start of the file, where programs look to recognise the format.
        zip.Add("mimetype", std::string(OdtMediaType), true);
        zip.Add("content.xml", content(body));
        // There is one page layout for the whole document, sized by the first page; later pages of
        // another size do not change it.
        zip.Add("styles.xml", styles(pages.empty() ? nullptr : pages[0]));
        zip.Add("meta.xml", metaXml(meta));
        CXmlBuilder manifest;
        manifest.Open("manifest:manifest",
                      {{"xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"}, {"manifest:version", "1.2"}});
        manifest.Empty("manifest:file-entry",
                       {{"manifest:full-path", "/"}, {"manifest:version", "1.2"}, {"manifest:media-type", OdtMediaType}});
        // A part added to the package needs an entry here too; the pictures get theirs in the loop
        // below.
        for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
            manifest.Empty("manifest:file-entry", {{"manifest:full-path", part}, {"manifest:media-type", "text/xml"}});
        for (size_t i = 0; i < media.size(); i++)
            manifest.Empty("manifest:file-entry",
                           {{"manifest:full-path", pictureName(i)}, {"manifest:media-type", "image/png"}});
        zip.Add("META-INF/manifest.xml", manifest.Finish());
        // The index in media decides the file name, so this loop, the manifest and the links in
        // the body must all use the same order.
        for (size_t i = 0; i < media.size(); i++)
            zip.Add(pictureName(i), *media[i]);
        return zip.Finish();
    }

private:
    // Turns an index from 0 into a number from 1: index 0 is "Pictures/image1.png". The body's
    // links, the manifest and the zip entries all get their names here and so match.
    static std::string pictureName(size_t index) { return "Pictures/image" + N(static_cast<int64_t>(index) + 1) + ".png"; }

    static std::string namespaces()
    {
        // Starts with a blank because callers append it straight to the name of the root element.
        // Both content.xml and styles.xml use it, so a prefix new to either is declared here.
        return " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
               " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
               " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
               " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
               " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
               " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
               " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
               " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
               " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
               " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
               " office:version=\"1.2\"";
    }

    // Must run after the pages are written, because the looks, tables and section styles it lists
    // are gathered by the page methods.
    std::string content(const std::string& body) const
    {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" + namespaces() + ">";
        out += "<office:automatic-styles>";
        // Indexed by a paragraph's alignment, 0 to 3; paragraph() has a list of its own for the
        // spaced styles, which must keep the same order.
        static const char* const aligns[] = {"start", "center", "end", "justify"};
        // Makes twelve fixed styles: for alignment 2 they are "P2", "PB2" after a page break and
        // "CB2" after a column break. paragraph() and the page methods put these names together
        // themselves, so a change of naming must be made there as well.
        for (int a = 0; a < 4; a++) {
            out += "<style:style style:name=\"P" + N(a) + "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
                   "<style:paragraph-properties fo:text-align=\"" + aligns[a] + "\"/></style:style>";
            out += "<style:style style:name=\"PB" + N(a) + "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
                   "<style:paragraph-properties fo:text-align=\"" + aligns[a] + "\" fo:break-before=\"page\"/></style:style>";
            out += "<style:style style:name=\"CB" + N(a) + "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
                   "<style:paragraph-properties fo:text-align=\"" + aligns[a] + "\" fo:break-before=\"column\"/></style:style>";
        }
        out += sectionStyles;
        // The map runs in the order of the property strings, so "T2" may come before "T1"; the
        // names were given out when the looks were first met, and the order here does not matter.
        for (const auto& look : looks)
            out += "<style:style style:name=\"" + look.second + "\" style:family=\"text\"><style:text-properties" +
                   look.first + "/></style:style>";
        out += "<style:style style:name=\"Cell\" style:family=\"table-cell\"><style:table-cell-properties "
               "fo:border=\"0.5pt solid #000000\" fo:padding=\"0.02in\"/></style:style>";
        // The names repeat those table() wrote in the body: "Table1" for the table, "Table1.2" for
        // its second column.
        for (const auto& table : tables) {
            out += "<style:style style:name=\"" + table.Name + "\" style:family=\"table\"><style:table-properties style:width=\"" +
                   Inches(table.Width) + "\" table:align=\"left\"/></style:style>";
            for (size_t c = 0; c < table.Columns.size(); c++)
                out += "<style:style style:name=\"" + table.Name + "." + N(static_cast<int64_t>(c) + 1) +
                       "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
                       Inches(table.Columns[c]) + "\"/></style:style>";
        }
        // Positions count from the corner of the page, not from the margins or the anchor
        // paragraph, so a block's box on the page image can serve directly as its place. Without
        // wrapping, text goes on above and below a frame and not beside it.
        out += "<style:style style:name=\"Frame\" style:family=\"graphic\"><style:graphic-properties "
               "style:wrap=\"none\" style:vertical-pos=\"from-top\" style:vertical-rel=\"page\" "
               "style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\" fo:border=\"none\" fo:padding=\"0in\"/></style:style>";
        out += "<style:style style:name=\"Inline\" style:family=\"graphic\"><style:graphic-properties "
               "style:vertical-pos=\"top\" style:vertical-rel=\"baseline\"/></style:style>";
        // The body goes in as it is, so the page methods must already have escaped their text and
        // closed their elements.
        out += "</office:automatic-styles><office:body><office:text>" + body +
               "</office:text></office:body></office:document-content>\n";
        return out;
    }

    std::string styles(const CExportPage* first) const
    {
        // In twips, like the page sizes that may replace them below.
        int width = paper.cx, height = paper.cy;
        // One missing dimension is enough to drop the given paper size. With no pages at all the
        // sheet becomes 11906 by 16838 twips, about 8.27 by 11.69 inches.
        if ((bits & RTF_AutoPaperSize) || width <= 0 || height <= 0) {
            width = first ? first->Twips(first->Width) : 11906;
            height = first ? first->Twips(first->Height) : 16838;
        }
        PObj::CRect m = margins;
        // The default applies when all four margins are negative. If just some are, those are
        // written as 0 further down: a left margin of -1 with the others at 1440 gives 0 on the
        // left and one inch elsewhere.
        if (m.left < 0 && m.top < 0 && m.right < 0 && m.bottom < 0) {
            const int value = format == Engine::RPF_Exact ? 0 : DefaultMargin;
            m = PObj::CRect(value, value, value, value);
        }
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles" + namespaces() + ">";
        // Runs without a face or a size of their own fall back to this font and its 12 points.
        // "Header" is the style flowBlocks asks for when it writes running titles.
        out += "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
               "fo:font-family=\"'Times New Roman'\" fo:font-size=\"12pt\"/></style:default-style>"
               "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
               "<style:style style:name=\"Header\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
               "style:class=\"extra\"/></office:styles>";
        out += "<office:automatic-styles><style:page-layout style:name=\"Page\"><style:page-layout-properties fo:page-width=\"" +
               InchesOfTwips(width) + "\" fo:page-height=\"" + InchesOfTwips(height) + "\" fo:margin-top=\"" +
               InchesOfTwips(std::max(0, m.top)) + "\" fo:margin-bottom=\"" + InchesOfTwips(std::max(0, m.bottom)) +
               "\" fo:margin-left=\"" + InchesOfTwips(std::max(0, m.left)) + "\" fo:margin-right=\"" +
               InchesOfTwips(std::max(0, m.right)) + "\"/></style:page-layout></office:automatic-styles>";
        // The single master page, which ties the page layout above to the document's pages.
        out += "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Page\"/>"
               "</office:master-styles></office:document-styles>\n";
        return out;
    }

    // Empty fields are left out rather than written as empty elements. The author is written
    // twice, as the first creator and as the last one, and of several languages the first is
    // taken.
    static std::string metaXml(const CDocumentMeta& meta)
    {
        CXmlBuilder xml;
        xml.Open("office:document-meta", {{"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
                                          {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                                          {"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
                                          {"office:version", "1.2"}});
        xml.Open("office:meta");
        xml.Element("meta:generator", "Pelmark");
        if (!meta.Title.empty())
            xml.Element("dc:title", meta.Title);
        if (!meta.Subject.empty())
            xml.Element("dc:subject", meta.Subject);
        if (!meta.Author.empty()) {
            xml.Element("meta:initial-creator", meta.Author);
            xml.Element("dc:creator", meta.Author);
        }
        if (!meta.Keywords.empty())
            xml.Element("meta:keyword", meta.Keywords);
        if (!meta.Description.empty())
            xml.Element("dc:description", meta.Description);
        if (!meta.Languages.empty())
            xml.Element("dc:language", meta.Languages.front());
        // A date of 0 means none was given.
        if (meta.Date) {
            std::string date = IsoTime(meta.Date);
            date.pop_back();  // no zone: the dateTime the readers expect
            xml.Element("meta:creation-date", date);
        }
        return xml.Finish();
    }

    // The automatic text style of a run's look; empty for the plain look.
    std::string lookStyle(const CTextRun& run)
    {
        // The property string doubles as the key of the look. Attributes are always added in the
        // same order, so two runs with the same look build the same string and share a style.
        std::string properties;
        if (format != Engine::RPF_Plain) {
            if (!run.Face.empty())
                properties += " fo:font-family=\"" + XmlText(run.Face) + "\"";
            if (run.Bold)
                properties += " fo:font-weight=\"bold\"";
            if (run.Italic)
                properties += " fo:font-style=\"italic\"";
            if (run.Underline)
                properties += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
                              "style:text-underline-color=\"font-color\"";
            // A twip is a twentieth of a point, so 240 gives "12.0pt". A size of 0 means not given
            // and leaves the default style's size in force.
            if (run.SizeTwips > 0) {
                char size[32];
                snprintf(size, sizeof size, " fo:font-size=\"%.1fpt\"", run.SizeTwips / 20.0);
                properties += size;
            }
        }
        if (run.Uncertain && (bits & RTF_HighlightUncertain))
            properties += " fo:background-color=\"#ffff00\"";
        // An empty name tells paragraph() to write the text without a span.
        if (properties.empty())
            return std::string();
        auto found = looks.find(properties);
        if (found != looks.end())
            return found->second;
        // The size is read before the new entry goes in, so the first look is "T1". Entries are
        // never removed, which keeps the numbers unique.
        const std::string name = "T" + N(static_cast<int64_t>(looks.size()) + 1);
        looks[properties] = name;
        return name;
    }

    std::string paragraph(const CExportParagraph& p, bool breakBefore, const char* style = nullptr)
    {
        // The explicit std::string matters: a bare character pointer would convert to bool before
        // it converted to a string, and this overload would then call itself without end.
        return paragraph(p, std::string(breakBefore ? "PB" : ""), style);
    }

    // A paragraph; a break kind ("PB" a page, "CB" a column) starts it after that break; a space
    // before it (twips) gives it a style of its own with that margin.
    std::string paragraph(const CExportParagraph& p, const std::string& breakKind, const char* style, int spaceBefore = 0)
    {
        // An alignment outside 0 to 3 counts as 0, which keeps the style name and the index into
        // the alignment list valid.
        const int align = p.Alignment >= 0 && p.Alignment <= 3 ? p.Alignment : 0;
        // A paragraph can name one style, so a pending break wins over the style asked for;
        // otherwise the break would be lost. Alignment 2 gives "PB2" with a page break and "P2"
        // without one, while "Header" without a break stays "Header" and drops the alignment.
        std::string name =
            style && breakKind.empty() ? std::string(style) : (breakKind.empty() ? "P" : breakKind) + N(align);
        // A paragraph that keeps the caller's style gets no space of its own. Otherwise the space
        // becomes part of the name: "P1" with 240 twips is "P1S240", with a top margin of 0.1667
        // inch.
        if (spaceBefore > 0 && !(style && breakKind.empty())) {
            const std::string spaced = name + "S" + N(spaceBefore);
            // The name holds the break, the alignment and the space, so equal names mean equal
            // styles, and each is written the first time it comes up.
            if (spacedStyles.insert(spaced).second) {
                static const char* const aligns[] = {"start", "center", "end", "justify"};
                const char* breaks = breakKind == "PB" ? " fo:break-before=\"page\"" : breakKind == "CB" ? " fo:break-before=\"column\"" : "";
                sectionStyles += "<style:style style:name=\"" + spaced +
                                 "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\"><style:paragraph-properties "
                                 "fo:text-align=\"" + aligns[align] + "\"" + breaks + " fo:margin-top=\"" +
                                 Inches(spaceBefore / 1440.0) + "\"/></style:style>";
            }
            name = spaced;
        }
        std::string out = "<text:p text:style-name=\"" + name + "\">";
        // Either of the two bits in the mask is enough.
        const bool keepLineBreaks = (bits & RTF_KeepLineBreaks) != 0;
        bool afterBlank = true;  // a leading blank is kept too
        for (const CTextRun& run : p.Runs) {
            // Inside the loop this name hides the parameter, which has done its work by now.
            const std::string style = lookStyle(run);
            std::string text;
            for (const CRunPiece& piece : PiecesOf(run.Text)) {
                switch (piece.Kind) {
                case CRunPiece::P_Text:
                    text += OdfText(piece.Text, afterBlank);
                    break;
                case CRunPiece::P_Tab:
                    text += "<text:tab/>";
                    // A blank after a tab is not part of a row of blanks, so it may be written
                    // plainly.
                    afterBlank = false;
                    break;
                case CRunPiece::P_Break:
                    if (keepLineBreaks) {
                        text += "<text:line-break/>";
                        // A blank after a line break stands at the start of a line and has to be
                        // written as an element to be kept.
                        afterBlank = true;
                    } else {
                        // The break turns into a blank and counts in the row around it: "one",
                        // break, "two" becomes "one two", and after an existing blank it is
                        // written as a text:s.
                        text += OdfText(" ", afterBlank);
                    }
                    break;
                }
            }
            out += style.empty() ? text : "<text:span text:style-name=\"" + style + "\">" + text + "</text:span>";
        }
        return out + "</text:p>";
    }

    // The page's blocks in reading order, the first paragraph starting a new page when asked.
    void flowingPage(const CExportPage& page, bool breakBefore, std::string& out)
    {
        std::string pending = breakBefore ? "PB" : "";
        std::vector<size_t> all;
        for (size_t i = 0; i < page.Blocks.size(); i++)
            all.push_back(i);
        // Takes all blocks by index so that the flowing and the editable layout share one routine.
        flowBlocks(page, all, pending, out);
        // Nothing on the page took the break, so an empty paragraph carries it and the page still
        // exists in the document.
        if (!pending.empty())
            out += "<text:p text:style-name=\"" + pending + "0\"/>";
    }

    // The blocks in the order given; the first paragraph takes the pending break ("PB", "CB"),
    // which is then done.
    void flowBlocks(const CExportPage& page, const std::vector<size_t>& indices, std::string& pending, std::string& out)
    {
        for (size_t index : indices) {
            const CExportBlock& block = page.Blocks[index];
            // A block left out does not touch the pending break, which passes on to the next one
            // written.
            if (block.RunningTitle && !(bits & RTF_RunningTitles))
                continue;
            switch (block.Kind) {
            case CExportBlock::K_Text: {
                // In the flow the block keeps the space the page leaves above it.
                const int space = format == Engine::RPF_Formatted || format == Engine::RPF_Editable ? SpaceBeforeTwips(page, block) : 0;
                for (size_t i = 0; i < block.Paragraphs.size(); i++) {
                    out += paragraph(block.Paragraphs[i], pending, block.RunningTitle ? "Header" : nullptr,
                                     ParagraphSpaceBefore(block, i, space, format));
                    // Cleared after the first paragraph, since the later ones must not break
                    // again. A text block without paragraphs leaves the break pending.
                    pending.clear();
                }
                break;
            }
            case CExportBlock::K_Table:
                // The break is carried by an empty paragraph in front of the table, because
                // table() takes none.
                if (!pending.empty()) {
                    out += "<text:p text:style-name=\"" + pending + "0\"/>";
                    pending.clear();
                }
                table(page, block.Table, out);
                break;
            case CExportBlock::K_Picture:
                // Leaves the switch with the break still pending, as for a block that was skipped.
                if (!pictures)
                    break;
                // The picture keeps its place on the page, anchored where it comes in the flow; the
                // text goes on above and under it.
                out += "<text:p text:style-name=\"" + (pending.empty() ? std::string("P") : pending) +
                       N(PictureAlignment(page, block)) + "\">" + pictureFrame(page, block, "paragraph", "Frame") + "</text:p>";
                pending.clear();
                break;
            }
        }
    }

    // The editable copy: each band of the page with columns a section of as many columns (their
    // widths and gaps in the page's proportions), each column after the first starting with a
    // column break; the page's first paragraph starts a new page when asked.
    void editablePage(const CExportPage& page, bool breakBefore, std::string& out)
    {
        std::string pending = breakBefore ? "PB" : "";
        for (const CColumnBand& band : EditableBandsOf(page, (bits & RTF_RunningTitles) != 0, pictures)) {
            // A band of one column needs no section and goes straight into the flow, taking the
            // page break if one is pending. The first column is read without a check, so a band
            // must have at least one.
            if (band.Columns.size() < 2) {
                flowBlocks(page, band.Columns[0].Blocks, pending, out);
                continue;
            }
            if (!pending.empty()) {
                // The page break comes before the section, which cannot start with it.
                out += "<text:p text:style-name=\"" + pending + "0\"/>";
                pending.clear();
            }
            // The counter runs on through all pages, which keeps the section names unique in the
            // document; the style and the section share the name.
            const std::string name = "Sect" + N(++sectionCount);
            sectionStyles += sectionStyle(page, name, band);
            out += "<text:section text:style-name=\"" + name + "\" text:name=\"" + name + "\">";
            for (size_t c = 0; c < band.Columns.size(); c++) {
                // The first column starts with the section itself; the later ones hand a column
                // break to their first paragraph.
                std::string columnBreak = c ? "CB" : "";
                flowBlocks(page, band.Columns[c].Blocks, columnBreak, out);
                // A column that wrote nothing still needs its break, or the columns after it would
                // move one place to the left.
                if (!columnBreak.empty())
                    out += "<text:p text:style-name=\"CB0\"/>";
            }
            out += "</text:section>";
        }
        // No band took the break, so an empty paragraph keeps the page.
        if (!pending.empty())
            out += "<text:p text:style-name=\"PB0\"/>";
    }

    // A section style of the band's columns, not balanced: the column breaks decide.
    std::string sectionStyle(const CExportPage& page, const std::string& name, const CColumnBand& band) const
    {
        const double dpi = page.Resolution > 0 ? page.Resolution : 300;
        std::string out = "<style:style style:name=\"" + name + "\" style:family=\"section\"><style:section-properties "
                          "text:dont-balance-text-columns=\"true\"><style:columns fo:column-count=\"" +
                          N(static_cast<int64_t>(band.Columns.size())) + "\">";
        for (size_t c = 0; c < band.Columns.size(); c++) {
            const CColumnBand::CColumn& column = band.Columns[c];
            // Half of the gap to each neighbour belongs to this column, and the outer sides get
            // none. Columns at 100-500 and 540-940 have a gap of 40: each gets 20 of it, so both
            // have a relative width of 420, and at 300 pixels per inch an indent of 0.0667 inch.
            const int before = c ? (column.Left - band.Columns[c - 1].Right) / 2 : 0;
            const int after = c + 1 < band.Columns.size() ? (band.Columns[c + 1].Left - column.Right) / 2 : 0;
            // Columns that overlap make the half gaps negative; the indents then stop at 0 and the
            // width at 1.
            out += "<style:column style:rel-width=\"" + N(std::max(1, column.Right - column.Left + before + after)) +
                   "*\" fo:start-indent=\"" + Inches(std::max(0, before) / dpi) + "\" fo:end-indent=\"" +
                   Inches(std::max(0, after) / dpi) + "\"/>";
        }
        return out + "</style:columns></style:section-properties></style:style>";
    }

    // The page's first paragraph holds its text blocks and pictures as frames anchored to it and
    // placed on its page where they stand; tables follow it in the flow (a reader drops a table
    // held in a frame).
    void exactPage(const CExportPage& page, bool breakBefore, std::string& out)
    {
        // Kept apart because the frames go inside the anchor paragraph while the tables must come
        // after it, whatever order the blocks have.
        std::string frames, flow;
        for (const CExportBlock& block : page.Blocks) {
            if (block.RunningTitle && !(bits & RTF_RunningTitles))
                continue;
            switch (block.Kind) {
            case CExportBlock::K_Picture:
                if (pictures)
                    frames += pictureFrame(page, block, "paragraph", "Frame");
                break;
            case CExportBlock::K_Table:
                table(page, block.Table, flow);
                break;
            case CExportBlock::K_Text: {
                std::string inner;
                // Paragraphs in a frame take neither a break nor extra space above, since the
                // frame itself fixes where they stand.
                for (const CExportParagraph& p : block.Paragraphs)
                    inner += paragraph(p, false);
                // Used as a minimum, so the box can grow when the text needs more room than on the
                // page image. A box without height counts as one pixel.
                const std::string height = InchesOfPixels(page, std::max(1, block.Box.Height()));
                frames += "<draw:frame draw:style-name=\"Frame\" draw:name=\"Frame" + N(++frameCount) +
                          "\" text:anchor-type=\"paragraph\" svg:x=\"" + InchesOfPixels(page, block.Box.left) + "\" svg:y=\"" +
                          InchesOfPixels(page, block.Box.top) + "\" svg:width=\"" +
                          InchesOfPixels(page, std::max(1, block.Box.Width())) + "\"><draw:text-box fo:min-height=\"" +
                          height + "\">" + inner + "</draw:text-box></draw:frame>";
                break;
            }
            }
        }
        // Written even when there are no frames, so that an empty page keeps its place and the
        // page break has a paragraph to start with.
        out += std::string("<text:p text:style-name=\"") + (breakBefore ? "PB0" : "P0") + "\">" + frames + "</text:p>" + flow;
    }

    std::string pictureFrame(const CExportPage& page, const CExportBlock& block, const char* anchor, const char* style)
    {
        // Keeps the address of the block's bytes, not a copy. The entry must be added before the
        // name and link below are made, as both are derived from the new size of the list.
        media.push_back(&block.Png);
        std::string out = "<draw:frame draw:style-name=\"" + std::string(style) + "\" draw:name=\"Picture" +
                          N(static_cast<int64_t>(media.size())) + "\" text:anchor-type=\"" + anchor + "\"";
        // The place is the box on the page image, which fits the "Frame" style's counting from the
        // page corner.
        if (std::string(anchor) == "paragraph")
            out += " svg:x=\"" + InchesOfPixels(page, block.Box.left) + "\" svg:y=\"" + InchesOfPixels(page, block.Box.top) + "\"";
        // The size comes from the box and the page resolution, not from the PNG, so a picture
        // scaled down to fewer pixels still fills the same area.
        out += " svg:width=\"" + InchesOfPixels(page, block.Box.Width()) + "\" svg:height=\"" +
               InchesOfPixels(page, block.Box.Height()) + "\"><draw:image xlink:href=\"" + pictureName(media.size() - 1) +
               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
        return out;
    }

    void table(const CExportPage& page, const CExportTable& table, std::string& out)
    {
        // A table without columns or rows writes nothing and uses up no table number.
        if (table.Columns <= 0 || table.Rows <= 0)
            return;
        CTableStyle style;
        // The number is taken from the list before this table is added at the end, so the first
        // table is "Table1".
        style.Name = "Table" + N(static_cast<int64_t>(tables.size()) + 1);
        const double dpi = page.Resolution > 0 ? page.Resolution : 300;
        for (int c = 0; c < table.Columns; c++) {
            const size_t at = static_cast<size_t>(c);
            // Column c lies between edges c and c + 1, so n columns need n + 1 edges; a column
            // whose edges are missing has width 0.
            const int width = at + 1 < table.ColumnEdges.size() ? table.ColumnEdges[at + 1] - table.ColumnEdges[at] : 0;
            // Edges at 100 and 400 with 300 pixels per inch give 1 inch. A missing, empty or
            // reversed column still gets 0.1 inch.
            style.Columns.push_back(std::max(0.1, width / dpi));
            style.Width += style.Columns.back();
        }
        // Finds the cell whose spans cover a grid point, the first in the list if several do, or
        // null where no cell reaches.
        auto owner = [&](int column, int row) -> const CExportCell* {
            for (const CExportCell& cell : table.Cells)
                if (column >= cell.Column && column < cell.Column + cell.ColumnSpan && row >= cell.Row &&
                    row < cell.Row + cell.RowSpan)
                    return &cell;
            return nullptr;
        };
        out += "<table:table table:name=\"" + style.Name + "\" table:style-name=\"" + style.Name + "\">";
        for (int c = 0; c < table.Columns; c++)
            out += "<table:table-column table:style-name=\"" + style.Name + "." + N(c + 1) + "\"/>";
        for (int row = 0; row < table.Rows; row++) {
            out += "<table:table-row>";
            for (int column = 0; column < table.Columns; column++) {
                const CExportCell* cell = owner(column, row);
                // The point belongs to a cell that starts elsewhere. ODF wants a placeholder
                // there, so that every row has as many cell elements as the table has columns: a
                // cell at column 1 with a span of 2 is written at column 1 and followed by one
                // placeholder.
                if (cell && (cell->Column != column || cell->Row != row)) {
                    out += "<table:covered-table-cell/>";
                    continue;
                }
                // A grid point that no cell covers is written as an empty cell, which keeps the
                // later cells of the row in their columns.
                out += "<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\"";
                if (cell && cell->ColumnSpan > 1)
                    out += " table:number-columns-spanned=\"" + N(cell->ColumnSpan) + "\"";
                if (cell && cell->RowSpan > 1)
                    out += " table:number-rows-spanned=\"" + N(cell->RowSpan) + "\"";
                out += ">";
                bool any = false;
                if (cell)
                    for (const CExportParagraph& p : cell->Paragraphs) {
                        out += paragraph(p, false);
                        any = true;
                    }
                // A cell without paragraphs gets an empty one.
                if (!any)
                    out += "<text:p text:style-name=\"P0\"/>";
                out += "</table:table-cell>";
            }
            out += "</table:table-row>";
        }
        out += "</table:table>";
        // Added last, once the name has been used; content() makes the table and column styles
        // from it.
        tables.push_back(style);
    }

    // What content() needs to write a table's styles after the body is done. The width is the sum
    // of the column widths, including those raised to the minimum.
    struct CTableStyle {
        std::string Name;
        std::vector<double> Columns;  // inches
        double Width = 0;
    };

    // Must stay declared before the pictures flag: members are initialised in the order of
    // declaration, and that flag is worked out from these bits.
    uint32_t bits;
    int format;
    bool pictures;
    PObj::CSize paper;
    PObj::CRect margins;
    std::map<std::string, std::string> looks;  // text properties -> style name
    std::vector<CTableStyle> tables;
    // Borrowed pointers to the PNG bytes in the caller's pages, in the order the body refers to
    // them.
    std::vector<const CBytes*> media;
    int frameCount = 0;
    int sectionCount = 0;
    std::string sectionStyles;  // automatic styles of the sections and spaced paragraphs made
    // Names of the spaced paragraph styles already written to the string above, so that none is
    // defined twice.
    std::set<std::string> spacedStyles;
};

}  // namespace

CBytes WriteOdt(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options, const CDocumentMeta& meta)
{
    // A new writer for each call, so numbering starts at 1 and nothing carries over between
    // documents.
    return COdtWriter(options).Write(pages, meta);
}

}  // namespace Exporting
}  // namespace EngineImpl
