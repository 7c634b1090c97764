// The XLS stand-in: SpreadsheetML 2003 (an XML workbook spreadsheet programs open under ".xls"),
// a worksheet a page, laid out as the XLSX sheets are. It holds no pictures.
#include <string>
#include <vector>

#include "ExportOffice.h"
#include "ExportXml.h"

namespace EngineImpl {
namespace Exporting {

// SheetsOf decides the sheets, cells and merges; this function only writes them out in order as
// one XML string. Text from the document or its properties goes through XmlEscape, as a bare < or
// & would break the file.
CBytes WriteSpreadsheetXml(const std::vector<const CExportPage*>& pages, const IXLExportOptions* options,
                           const CDocumentMeta& meta)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">";
    if (!meta.Title.empty())
        out += "<Title>" + XmlEscape(meta.Title) + "</Title>";
    if (!meta.Subject.empty())
        out += "<Subject>" + XmlEscape(meta.Subject) + "</Subject>";
    if (!meta.Author.empty())
        out += "<Author>" + XmlEscape(meta.Author) + "</Author>";
    if (!meta.Keywords.empty())
        out += "<Keywords>" + XmlEscape(meta.Keywords) + "</Keywords>";
    if (!meta.Description.empty())
        out += "<Description>" + XmlEscape(meta.Description) + "</Description>";
    // A zero date counts as unset and is left out, like the empty properties above.
    if (meta.Date)
        out += "<Created>" + IsoTime(meta.Date) + "</Created>";
    out += "</DocumentProperties>\n";
    for (const CSheet& sheet : SheetsOf(pages, options)) {
        out += "<Worksheet ss:Name=\"" + XmlEscape(sheet.Name) + "\">\n<Table>\n";
        for (size_t r = 0; r < sheet.Rows.size(); r++) {
            const CSheetRow& row = sheet.Rows[r];
            if (row.Cells.empty())
                continue;
            // Rows without cells are skipped, so each row states its place, counted from 1. If r =
            // 3 is empty, the row at r = 4 still says 5 and does not move up.
            out += "<Row ss:Index=\"" + std::to_string(r + 1) + "\">";
            for (const CSheetCell& cell : row.Cells) {
                // Cells state their column for the same reason: gaps and columns covered by a
                // merge have no element of their own.
                out += "<Cell ss:Index=\"" + std::to_string(cell.Column + 1) + "\"";
                // The attribute counts the further columns beside the cell itself, so Across = 2
                // makes it three columns wide. Down works the same way for rows.
                if (cell.Across > 0)
                    out += " ss:MergeAcross=\"" + std::to_string(cell.Across) + "\"";
                if (cell.Down > 0)
                    out += " ss:MergeDown=\"" + std::to_string(cell.Down) + "\"";
                // The std::string is needed because two character pointers cannot be added.
                // Numbers are written from the cell's text too, without conversion here.
                out += std::string("><Data ss:Type=\"") + (cell.IsNumber ? "Number" : "String") + "\">" + XmlEscape(cell.Text) +
                       "</Data></Cell>";
            }
            out += "</Row>\n";
        }
        out += "</Table>\n</Worksheet>\n";
    }
    out += "</Workbook>\n";
    return CBytes(out.begin(), out.end());
}

}  // namespace Exporting
}  // namespace EngineImpl
