// What the exporters write: a snapshot of a page's blocks (text, tables, pictures) read through the
// page model, and the writers of the document formats that turn snapshots into file bytes.
#pragma once

#include <string>
#include <vector>

#include "EngineInternal.h"
#include "ImageFiles.h"

namespace EngineImpl {
namespace Exporting {

// A run of characters with the same look.
struct CTextRun {
    std::wstring Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Uncertain = false;  // recognition attribute 0x10 or 0x20
    int SizeTwips = 0;       // 0: not given
    std::wstring Face;
    // Where each character was recognised on the page image (pixels), one a character of Text;
    // an empty rectangle for a character without one (typed in).
    std::vector<PObj::CRect> Boxes;
};

struct CExportParagraph {
    std::vector<CTextRun> Runs;
    int Alignment = 0;
    int SpaceBefore = 0;  // twips, as recognition measured it
    // The characters of every run.
    std::wstring Text() const;
};

// A table cell: its grid position and spans, and its text.
struct CExportCell {
    int Column = 0, Row = 0, ColumnSpan = 1, RowSpan = 1;
    std::vector<CExportParagraph> Paragraphs;
};

struct CExportTable {
    int Columns = 0, Rows = 0;
    std::vector<int> ColumnEdges, RowEdges;  // image pixels, outer edges included
    std::vector<CExportCell> Cells;          // row by row, left to right
    // The cell whose top-left grid point is (column, row), or null.
    const CExportCell* CellAt(int column, int row) const;
};

struct CExportBlock {
    enum TKind { K_Text, K_Table, K_Picture };
    TKind Kind = K_Text;
    PObj::CRect Box;                 // image pixels
    uint32_t Background = 0xFFFFFFFF;  // RGB; none
    std::vector<CExportParagraph> Paragraphs;
    CExportTable Table;
    CBytes Png;  // pictures: the part of the page image, PNG
    int RunningTitle = 0;  // text blocks of the page structure's running titles: 1 header, 2 footer
};

struct CExportPage {
    int Number = 0;
    int Width = 0, Height = 0, Resolution = 300;
    std::vector<CExportBlock> Blocks;  // reading order
    PObj::CUnicodeString Source;       // the page's source image, when it has one
    PObj::CUnicodeString OwnContent;   // the page alone as a PDF when it had text of its own
    PObj::CUnicodeString SourceJpeg;   // the JPEG file the unchanged page image decodes from
    // Pixels to twips (1/1440 inch) at the page's resolution.
    int Twips(int pixels) const;
};

// A band across the page: blocks that stand side by side in columns, or a single column. The
// writers of the layouts that keep the page's columns make a section of each band.
struct CColumnBand {
    struct CColumn {
        int Left = 0, Right = 0;     // image pixels
        std::vector<size_t> Blocks;  // indices into the page's blocks, top to bottom
    };
    std::vector<CColumn> Columns;  // left to right; one for a band without columns
};
// The page's bands from top to bottom, made of the blocks for which shown is true (all when it is
// empty). Bands are cut where no block crosses (a block's ends, an eighth of its height and at
// most 8 pixels, do not count); in a band, blocks whose widths overlap share a column.
// Neighbouring bands of one column are joined, and a single-column band keeps the reading order.
PELM_EXPORT std::vector<CColumnBand> ColumnBandsOf(const CExportPage& page, const std::vector<bool>& shown = {});
// How a picture block stands across the text around it, for the formats that set it in the flow
// of a page (IParagraphParams alignment: 0 left, 1 centred, 2 right): within a tenth of the
// width of the same margin on both sides it is centred, else it keeps to the nearer side. The text
// around it is the blocks beside it in its column (overlapping its width; running titles left out),
// or the page's blocks when none is wider than the picture.
PELM_EXPORT int PictureAlignment(const CExportPage& page, const CExportBlock& picture);

// The space a text block's first paragraph leaves above it in the flow, in twips: the gap between
// its text and the block's above it in its column (overlapping its width; running titles left
// out), less what lines one under the other leave between them (0.3 of its size, 12 points when
// not known); 0 when nothing stands above it or the gap is no wider.
PELM_EXPORT int SpaceBeforeTwips(const CExportPage& page, const CExportBlock& block);
// The space above a text block's paragraph in the flow of a formatted export (formatted text and
// editable copy; none otherwise): the first takes the space the page leaves above the block
// (blockSpace, of SpaceBeforeTwips), a later one the space recognition measured above it.
PELM_EXPORT int ParagraphSpaceBefore(const CExportBlock& block, size_t index, int blockSpace, int format);

// The bands of what a word processor's editable copy writes of the page: running titles and
// pictures only when they are kept. A page with nothing to write gives one empty band.
std::vector<CColumnBand> EditableBandsOf(const CExportPage& page, bool runningTitles, bool pictures);

// Reads the blocks of a locked page in document order: text blocks (barcodes as text), tables with
// their cells and, when asked, picture blocks cut from the page image, scaled down to the picture
// resolution when one is given below the page's. Hidden blocks and separators are left out; a page
// without blocks gives no blocks.
CExportPage ReadPage(IBatchPage* page, bool withPictures, int pictureResolution = 0);
// The same with the picture blocks' pixels left for CutPictures: the blocks keep their boxes, their
// PNG stays empty. Reads no pixel, so the pixels may be cut later on another thread.
CExportPage ReadPageWithoutPixels(IBatchPage* page, bool withPictures);
// Cuts the picture blocks of a page read without pixels from the page's pixels, as ReadPage does
// (a picture outside the image is left out). Touches no model object.
void CutPictures(CExportPage& page, const CPixels& pixels, int pictureResolution = 0);

// The whole image of a locked page as PNG (an e-book's cover).
CBytes PageImagePng(IBatchPage* page);

// A file of an export: where it goes and its bytes.
struct COutputFile {
    PObj::CUnicodeString Path;
    CBytes Bytes;
};

// Writers: the pages of one document file.
CBytes WriteText(const std::vector<const CExportPage*>& pages, const ITextExportOptions* options);
CBytes WriteCsv(const std::vector<const CExportPage*>& pages, const ICSVExportOptions* options);
CBytes WriteRtf(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options);
// The HTML file at the path and its pictures ("<name>_files/<name>_<n>.png" beside it), the HTML
// file first. The language (a BCP 47 tag) is the document's when given.
void WriteHtml(const std::vector<const CExportPage*>& pages, const IHTMLExportOptions* options,
               const IDocumentInfo* info, const PObj::CUnicodeString& path, std::vector<COutputFile>& files,
               const std::string& language = std::string());

// The text in the encoding of the text options: 0 the 8-bit code page 1251, 1 UTF-8 with a byte-order
// mark, 2 and 1200 UTF-16LE with its mark, 1201 UTF-16BE with its mark, 65001 UTF-8 without a mark,
// any other value that code page of the object library's conversions (a character it lacks becomes
// "?"). A code page they do not know is an internal error.
CBytes Encode(const std::wstring& text, int encoding);
// The name of the encoding for a charset declaration ("UTF-8", "UTF-16", "windows-1251"...).
std::wstring EncodingName(int encoding);

}  // namespace Exporting
}  // namespace EngineImpl
