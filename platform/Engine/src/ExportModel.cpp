// The exporters' snapshot of a page, read through the page model, and the text encodings of the
// exported files.
#include "ExportModel.h"

#include <algorithm>
#include <cstdio>

#include <iconv.h>
#include <leptonica/allheaders.h>

namespace EngineImpl {
namespace Exporting {

std::wstring CExportParagraph::Text() const
{
    std::wstring text;
    for (const CTextRun& run : Runs)
        text += run.Text;
    return text;
}

// Finds a cell by its upper left position. A position that is merely covered by a spanning cell
// gives null: with a cell at column 0 spanning two columns, column 1 has none. The pointer is into
// Cells and lasts while that vector is unchanged.
const CExportCell* CExportTable::CellAt(int column, int row) const
{
    for (const CExportCell& cell : Cells)
        if (cell.Column == column && cell.Row == row)
            return &cell;
    return nullptr;
}

// There are 1440 twips to an inch: 150 pixels at 300 dpi give 720. The product is taken in 64
// bits, since a 32-bit one would overflow from about 1.5 million pixels.
int CExportPage::Twips(int pixels) const
{
    const int dpi = Resolution > 0 ? Resolution : 300;
    return static_cast<int>(static_cast<int64_t>(pixels) * 1440 / dpi);
}

namespace {

// The smallest box around all rectangles of the block's region. Empty rectangles are passed over;
// with none left the box is all zeros.
PObj::CRect BoundsOf(const IBlock* block)
{
    CRegionRects rects;
    block->GetRegion(rects);
    PObj::CRect box(0, 0, 0, 0);
    bool first = true;
    for (int i = 0; i < rects.Size(); i++) {
        const PObj::CRect& r = rects[i];
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        // The first usable rectangle replaces the zero box. Merging it in instead would stretch
        // every box to the page's origin.
        if (first) {
            box = r;
            first = false;
            continue;
        }
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

DocumentProcessing::CBlockId IdOf(const IBlock* block)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    return id;
}

// Runs of equal look, character by character.
CExportParagraph ReadParagraph(const IAbstractTextParagraph* paragraph, ICharParams* params)
{
    CExportParagraph out;
    if (IParagraphParams* paragraphParams = paragraph->GetParagraphParams()) {
        out.Alignment = paragraphParams->GetAlignment();
        out.SpaceBefore = paragraphParams->GetSpaceBefore();
    }
    const PObj::CUnicodeString text = paragraph->GetText();
    for (int i = 0; i < text.Length(); i++) {
        // One params object is filled anew for each character, so its values are copied into look
        // before the next round.
        paragraph->GetParams(i, params);
        CTextRun look;
        const IFontFormatting* font = params->GetFontFormatting();
        if (font) {
            look.Bold = font->IsBold();
            look.Italic = font->IsItalic();
            look.Underline = font->IsUnderline();
            look.SizeTwips = std::max(0, font->GetSize(3));
            PObj::CUnicodeString face = font->GetFaceName();
            look.Face.assign(face.Ptr(), static_cast<size_t>(face.Length()));
        }
        look.Uncertain = (params->GetFlags() & (ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2)) != 0;
        PObj::CPtr<IRecognizedCharParams> recognized = paragraph->GetRecognizedParams(i);
        // A character without recognition data still gets a box, an empty one, so that Boxes keeps
        // one entry for each character of Text.
        const PObj::CRect box = recognized ? recognized->GetRect() : PObj::CRect(0, 0, 0, 0);
        if (!out.Runs.empty()) {
            CTextRun& last = out.Runs.back();
            // A run goes on while all six properties match. "abC" with a bold C gives two runs:
            // "ab" with two boxes and "C" with one.
            if (last.Bold == look.Bold && last.Italic == look.Italic && last.Underline == look.Underline &&
                last.Uncertain == look.Uncertain && last.SizeTwips == look.SizeTwips && last.Face == look.Face) {
                last.Text.push_back(text[i]);
                last.Boxes.push_back(box);
                continue;
            }
        }
        look.Text.assign(1, text[i]);
        look.Boxes.assign(1, box);
        out.Runs.push_back(look);
    }
    return out;
}

// Every paragraph of the block's texts; a barcode's text as one paragraph.
std::vector<CExportParagraph> ReadTexts(const IBlock* block, ITextStorage* storage, ICharParams* params)
{
    std::vector<CExportParagraph> paragraphs;
    const DocumentProcessing::CBlockId id = IdOf(block);
    if (block->GetType() == Engine::BT_Barcode) {
        PObj::CPtr<IPageElement> element = storage->GetPageElementByBlock(id);
        auto* barcode = element ? dynamic_cast<ITextBarcode*>(element.Ptr()) : nullptr;
        // An element that also offers itself as text goes on to the general path below.
        if (barcode && !element->GetAsText()) {
            PObj::CUnicodeString text = barcode->GetText();
            if (!text.IsEmpty()) {
                CExportParagraph paragraph;
                // This run has text but no character boxes, unlike those of ReadParagraph: code
                // that pairs Text with Boxes must allow for that.
                paragraph.Runs.push_back(CTextRun());
                paragraph.Runs.back().Text.assign(text.Ptr(), static_cast<size_t>(text.Length()));
                paragraphs.push_back(paragraph);
            }
            return paragraphs;
        }
    }
    const PObj::CArray<PObj::CPtr<IPageElement>>* elements = storage->GetTextsOfTextBlock(id);
    if (!elements)
        return paragraphs;
    for (int e = 0; e < elements->Size(); e++) {
        IText* text = (*elements)[e] ? (*elements)[e]->GetAsText() : nullptr;
        if (!text)
            continue;
        for (int p = 0; p < text->GetParagraphsCount(); p++)
            paragraphs.push_back(ReadParagraph(text->GetParagraph(p), params));
    }
    return paragraphs;
}

CExportTable ReadTable(ITableBlock* table, ITextStorage* storage, ICharParams* params)
{
    CExportTable out;
    for (int i = 0; i < table->VSeparators()->Count(); i++)
        out.ColumnEdges.push_back(table->VSeparators()->Item(i)->GetPosition());
    for (int i = 0; i < table->HSeparators()->Count(); i++)
        out.RowEdges.push_back(table->HSeparators()->Item(i)->GetPosition());
    // The separators include the outer edges, so four of them make three columns. The lower limit
    // of 0 covers a table without separators, where the difference is -1.
    out.Columns = std::max(0, static_cast<int>(out.ColumnEdges.size()) - 1);
    out.Rows = std::max(0, static_cast<int>(out.RowEdges.size()) - 1);
    for (int i = 0; i < table->Cells()->Count(); i++) {
        ITableCell* cell = table->Cells()->Item(i);
        const PObj::CRect grid = cell->GetGridRect();
        // Cells that are empty or reach outside the grid are dropped. For the ones kept, Column +
        // ColumnSpan is at most Columns, and the same holds for rows.
        if (grid.left < 0 || grid.top < 0 || grid.right > out.Columns || grid.bottom > out.Rows ||
            grid.right <= grid.left || grid.bottom <= grid.top)
            continue;
        CExportCell made;
        made.Column = grid.left;
        made.Row = grid.top;
        made.ColumnSpan = grid.right - grid.left;
        made.RowSpan = grid.bottom - grid.top;
        IBlock* block = cell->GetBlock();
        // A cell with a picture, or with no block, is kept without paragraphs, so its place in the
        // grid is not lost.
        if (block && block->GetType() != Engine::BT_Picture)
            made.Paragraphs = ReadTexts(block, storage, params);
        out.Cells.push_back(made);
    }
    // Sorted by row, then column. The FB2 and HTML writers pick out the cells of a row in list
    // order and rely on this to get them from left to right.
    std::sort(out.Cells.begin(), out.Cells.end(), [](const CExportCell& a, const CExportCell& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
    });
    return out;
}

// Cuts the box out of the page image and returns it as PNG. Empty bytes mean there was nothing to
// cut; both callers then drop the block. The page image itself is left as it was.
CBytes CutPicture(Pix* image, const PObj::CRect& box, int pageResolution, int pictureResolution)
{
    const int width = pixGetWidth(image), height = pixGetHeight(image);
    // The box is clipped to the image. One that lies wholly outside leaves no width or height and
    // is turned away below.
    const int left = std::max(0, box.left), top = std::max(0, box.top);
    const int right = std::min(width, box.right), bottom = std::min(height, box.bottom);
    if (right <= left || bottom <= top)
        return CBytes();
    Box* clip = boxCreate(left, top, right - left, bottom - top);
    Pix* part = pixClipRectangle(image, clip, nullptr);
    boxDestroy(&clip);
    if (!part)
        return CBytes();
    // Pictures are scaled down, not up: from 300 to 150 dpi the factor is 0.5 and 600 by 400
    // pixels become 300 by 200. A target of 0 or less keeps the page's resolution.
    if (pictureResolution > 0 && pictureResolution < pageResolution) {
        const float factor = static_cast<float>(pictureResolution) / static_cast<float>(pageResolution);
        Pix* scaled = pixScale(part, factor, factor);
        // If scaling fails, the unscaled part is kept and encoded.
        if (scaled) {
            pixDestroy(&part);
            part = scaled;
            pixSetResolution(part, pictureResolution, pictureResolution);
        }
    }
    CPixels pixels(part);
    return EncodePng(pixels);
}

}  // namespace

namespace {

// The page's blocks; with cut, picture blocks get their pixels at once, else they keep an empty PNG.
CExportPage ReadBlocks(IBatchPage* page, bool withPictures, int pictureResolution, bool cut)
{
    CExportPage out;
    out.Number = page->GetNumber();
    PObj::CPtr<Image::IUndoableImageDocument> document = page->GetImage();
    PObj::CPtr<const Image::IImage> image = document->GetImage();
    out.Width = image->GetWidth();
    out.Height = image->GetHeight();
    // The fallback makes Resolution positive for every page read here.
    out.Resolution = image->GetXResolution() > 0 ? image->GetXResolution() : 300;
    out.OwnContent = OwnContentFileOf(page);
    out.SourceJpeg = SourceJpegFileOf(page);
    PObj::CPtr<ILayout> layout = page->GetLayout();
    PObj::CPtr<ITextStorage> storage = page->GetTextStorage();
    // A single object serves the whole page; ReadParagraph overwrites it for each character.
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    CBlocksArray blocks;
    layout->GetBlock()->CollectBlocks(Engine::BS_Pictures | Engine::BS_Text | Engine::BS_Tables |
                                          Engine::BS_Barcodes | Engine::BS_Descend,
                                      blocks);
    // The running titles of the page's structure.
    std::vector<std::pair<DocumentProcessing::CBlockId, int>> titles;
    // Headers are noted with 1 and footers with 2, the values RunningTitle takes later. Other
    // items of the structure are ignored.
    if (PObj::CPtr<IPageStructure> structure = page->GetPageStructure())
        for (int i = 0; i < structure->GetItemsCount(); i++) {
            const CPageStructureItem item = structure->GetItem(i);
            if (item.Kind == IPageStructure::PSI_HeaderTitle || item.Kind == IPageStructure::PSI_FooterTitle)
                titles.push_back({item.Block, item.Kind == IPageStructure::PSI_HeaderTitle ? 1 : 2});
        }
    const CBatchPageImageSource source = page->GetImageSource();
    if (source.Kind == 1)
        out.Source = source.Path;
    // Fetched when the first picture is cut and then shared by the rest, so a page without
    // pictures does not pay for it.
    CPixelsPtr pixels;
    for (int i = 0; i < blocks.Size(); i++) {
        IBlock* block = blocks[i];
        if (block->GetLayer() == Engine::BLT_Hidden)
            continue;
        CExportBlock made;
        made.Box = BoundsOf(block);
        made.Background = block->GetBackgroundColor();
        switch (block->GetType()) {
        case Engine::BT_Text:
            // Inside this switch, continue drops the block, while break goes on to add it to the
            // page.
            if (block->GetFlags() & IBlock::F_HiddenText)
                continue;
            made.Kind = CExportBlock::K_Text;
            made.Paragraphs = ReadTexts(block, storage, params);
            if (!titles.empty()) {
                const DocumentProcessing::CBlockId id = IdOf(block);
                for (const auto& title : titles)
                    if (title.first == id)
                        made.RunningTitle = title.second;
            }
            break;
        case Engine::BT_Barcode:
            // A barcode is exported as a text block. Its id is not looked up among the running
            // titles, so it counts as body text.
            made.Kind = CExportBlock::K_Text;
            made.Paragraphs = ReadTexts(block, storage, params);
            break;
        case Engine::BT_Table: {
            auto* table = dynamic_cast<ITableBlock*>(block);
            if (!table)
                continue;
            made.Kind = CExportBlock::K_Table;
            made.Table = ReadTable(table, storage, params);
            break;
        }
        case Engine::BT_Picture:
            if (!withPictures)
                continue;
            made.Kind = CExportBlock::K_Picture;
            // The block stays with an empty PNG until CutPictures fills it in.
            if (!cut)
                break;
            if (!pixels)
                pixels = PixelsOf(image.Ptr());
            made.Png = CutPicture(pixels->Get(), made.Box, out.Resolution, pictureResolution);
            if (made.Png.empty())
                continue;
            break;
        default:
            continue;
        }
        out.Blocks.push_back(std::move(made));
    }
    return out;
}

}  // namespace

// Splits the page from top to bottom into bands and each band from left to right into columns,
// which hold indexes into page.Blocks. An empty shown takes every block; a shorter one hides the
// blocks beyond its end. Neighbouring bands of a single column come back as one.
std::vector<CColumnBand> ColumnBandsOf(const CExportPage& page, const std::vector<bool>& shown)
{
    const size_t count = page.Blocks.size();
    std::vector<size_t> members;
    for (size_t i = 0; i < count; i++)
        if (shown.empty() || (i < shown.size() && shown[i]))
            members.push_back(i);
    // A block's height with an eighth (at most 8 pixels) off each end: neighbours that touch or
    // overlap a little do not tie bands together.
    auto top = [&](size_t i) {
        const PObj::CRect& box = page.Blocks[i].Box;
        // A block from 100 to 140 is 40 high, loses 5 at each end and counts as 105 to 135. From a
        // height of 64 on, the loss stays at 8.
        return box.top + std::min(8, std::max(0, box.Height()) / 8);
    };
    auto bottom = [&](size_t i) {
        const PObj::CRect& box = page.Blocks[i].Box;
        // Kept from falling above the top, so a box without height still has a valid extent.
        return std::max(top(i), box.bottom - std::min(8, std::max(0, box.Height()) / 8));
    };
    // Bands: the runs of the page's height that some block covers, cut where no block crosses.
    std::vector<size_t> byTop = members;
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) { return top(a) < top(b); });
    std::vector<std::vector<size_t>> groups;
    int reach = 0;
    for (size_t i : byTop) {
        // Blocks come by rising top, so one that starts at or below the lowest bottom so far
        // cannot be crossed by an earlier one, and a new band opens. Blocks from 100 to 140 and
        // from 136 to 176 count as 105 to 135 and 141 to 171: two bands in spite of the overlap.
        if (groups.empty() || top(i) >= reach) {
            groups.emplace_back();
            reach = bottom(i);
        }
        groups.back().push_back(i);
        reach = std::max(reach, bottom(i));
    }
    for (std::vector<size_t>& group : groups)
        std::sort(group.begin(), group.end());  // reading order
    std::vector<CColumnBand> bands;
    for (const std::vector<size_t>& group : groups) {
        // Columns: the blocks' widths merged where they overlap.
        std::vector<size_t> byLeft = group;
        std::sort(byLeft.begin(), byLeft.end(),
                  [&](size_t a, size_t b) { return page.Blocks[a].Box.left < page.Blocks[b].Box.left; });
        CColumnBand band;
        for (size_t i : byLeft) {
            const PObj::CRect& box = page.Blocks[i].Box;
            // With the blocks sorted by left edge, comparing with the last column is enough.
            // Widths 100 to 500, 450 to 900 and 950 to 1400 give two columns, 100 to 900 and 950
            // to 1400. Blocks whose edges just touch stay apart.
            if (band.Columns.empty() || box.left >= band.Columns.back().Right) {
                band.Columns.emplace_back();
                band.Columns.back().Left = box.left;
                band.Columns.back().Right = box.right;
            }
            CColumnBand::CColumn& column = band.Columns.back();
            column.Right = std::max(column.Right, box.right);
            column.Blocks.push_back(i);
        }
        if (band.Columns.size() == 1) {
            // The blocks were collected by left edge, which says nothing about reading; a single
            // column takes the order of the page back.
            band.Columns[0].Blocks = group;  // reading order
        } else {
            for (CColumnBand::CColumn& column : band.Columns)
                std::stable_sort(column.Blocks.begin(), column.Blocks.end(), [&](size_t a, size_t b) {
                    return page.Blocks[a].Box.top < page.Blocks[b].Box.top;
                });
        }
        // A headline, a text below it, two columns and a closing text give three bands: the first
        // two blocks share one. The merged column widens to hold both, and the blocks of the lower
        // band follow those of the upper.
        if (band.Columns.size() == 1 && !bands.empty() && bands.back().Columns.size() == 1) {
            CColumnBand::CColumn& last = bands.back().Columns[0];
            last.Left = std::min(last.Left, band.Columns[0].Left);
            last.Right = std::max(last.Right, band.Columns[0].Right);
            last.Blocks.insert(last.Blocks.end(), band.Columns[0].Blocks.begin(), band.Columns[0].Blocks.end());
            continue;
        }
        bands.push_back(std::move(band));
    }
    return bands;
}

// The bands for editable output, without the running titles or pictures the caller does not want.
// The result has at least one band with one column, so callers may take the first without a check.
std::vector<CColumnBand> EditableBandsOf(const CExportPage& page, bool runningTitles, bool pictures)
{
    std::vector<bool> shown;
    // One entry for each block in page order, as ColumnBandsOf matches the two by index.
    for (const CExportBlock& block : page.Blocks)
        shown.push_back((runningTitles || !block.RunningTitle) && (pictures || block.Kind != CExportBlock::K_Picture));
    std::vector<CColumnBand> bands = ColumnBandsOf(page, shown);
    if (bands.empty()) {
        bands.emplace_back();  // an empty page still has its section
        bands.back().Columns.emplace_back();
    }
    return bands;
}

// The gap between a body text block and the nearest block above it, less 0.3 of the font size, in
// twips. At 300 dpi a size of 240 twips is 50 pixels: a gap of 60 leaves 45, which is 216 twips,
// while a gap of 18 leaves 3, below the limit of 5, and gives 0.
int SpaceBeforeTwips(const CExportPage& page, const CExportBlock& block)
{
    if (block.Kind != CExportBlock::K_Text || block.RunningTitle)
        return 0;
    const PObj::CRect& box = block.Box;
    int above = -1;
    for (const CExportBlock& other : page.Blocks) {
        // A block counts as above if it ends at or before this one's top and shares some of its
        // width. Blocks in a neighbouring column do not count, even when the edges touch.
        if (&other == &block || other.RunningTitle || other.Box.bottom > box.top || other.Box.right <= box.left ||
            box.right <= other.Box.left)
            continue;
        above = std::max(above, static_cast<int>(other.Box.bottom));
    }
    // With nothing above, the distance to the page's edge is not taken for spacing.
    if (above < 0)
        return 0;
    // 240 twips are 12 points, the size assumed when no run gives one.
    int size = 240;  // twips
    for (const CExportParagraph& paragraph : block.Paragraphs)
        for (const CTextRun& run : paragraph.Runs)
            if (size == 240 && run.SizeTwips > 0)
                size = run.SizeTwips;
    const int dpi = page.Resolution > 0 ? page.Resolution : 300;
    const double sizePixels = size / 1440.0 * dpi;
    const double space = box.top - above - 0.3 * sizePixels;
    return space > 0.1 * sizePixels ? page.Twips(static_cast<int>(std::lround(space))) : 0;
}

int ParagraphSpaceBefore(const CExportBlock& block, size_t index, int blockSpace, int format)
{
    // In the other formats no spacing is set at all.
    if (format != Engine::RPF_Formatted && format != Engine::RPF_Editable)
        return 0;
    // The first paragraph takes the space of its block, as found by SpaceBeforeTwips or the like;
    // the later ones use their own. An index past the end gives 0, as does a negative space.
    if (index == 0)
        return std::max(0, blockSpace);
    return index < block.Paragraphs.size() ? std::max(0, block.Paragraphs[index].SpaceBefore) : 0;
}

// Compares the free space on both sides of the picture within its column and returns 1 for
// centered, 2 for right and 0 for left, the numbers paragraph alignment uses. In a column from 100
// to 1100, a picture from 400 to 820 has 300 and 280 free and is centered; one from 700 to 1100
// has 600 and 0 and goes right.
int PictureAlignment(const CExportPage& page, const CExportBlock& picture)
{
    const PObj::CRect& box = picture.Box;
    int left = box.left, right = box.right, pageLeft = box.left, pageRight = box.right;
    for (const CExportBlock& block : page.Blocks) {
        if (block.RunningTitle || block.Box.right <= block.Box.left)
            continue;
        pageLeft = std::min(pageLeft, static_cast<int>(block.Box.left));
        pageRight = std::max(pageRight, static_cast<int>(block.Box.right));
        // The column is as wide as the blocks that share some of the picture's width, whatever
        // their height on the page.
        if (block.Box.left < box.right && box.left < block.Box.right) {
            left = std::min(left, static_cast<int>(block.Box.left));
            right = std::max(right, static_cast<int>(block.Box.right));
        }
    }
    // No block reaches past the picture, so its own edges would leave no free space to compare;
    // the extent of all body blocks is used instead.
    if (left == box.left && right == box.right) {
        left = pageLeft;
        right = pageRight;
    }
    const int before = box.left - left, after = right - box.right;
    // Sides that differ by up to a tenth of the width still count as centered.
    if (std::abs(before - after) <= (right - left) / 10)
        return 1;
    return after < before ? 2 : 0;
}

CExportPage ReadPage(IBatchPage* page, bool withPictures, int pictureResolution)
{
    return ReadBlocks(page, withPictures, pictureResolution, true);
}

// The first half of reading a page in two steps: the picture blocks carry their boxes but no PNG.
// CutPictures does the second half once the pixels are at hand.
CExportPage ReadPageWithoutPixels(IBatchPage* page, bool withPictures)
{
    return ReadBlocks(page, withPictures, 0, false);
}

// The boxes are in pixels of the page image, so the pixels given must be that image at its full
// size. Blocks that yield no picture are removed and the later ones move up: indexes from
// ColumnBandsOf and pointers to blocks must be taken after this call.
void CutPictures(CExportPage& page, const CPixels& pixels, int pictureResolution)
{
    std::vector<CExportBlock> kept;
    kept.reserve(page.Blocks.size());
    for (CExportBlock& block : page.Blocks) {
        if (block.Kind == CExportBlock::K_Picture) {
            block.Png = CutPicture(pixels.Get(), block.Box, page.Resolution, pictureResolution);
            if (block.Png.empty())
                continue;
        }
        // Moved and not copied, so the old vector is left with emptied blocks until the swap
        // replaces it.
        kept.push_back(std::move(block));
    }
    page.Blocks.swap(kept);
}

CBytes PageImagePng(IBatchPage* page)
{
    PObj::CPtr<Image::IUndoableImageDocument> document = page->GetImage();
    PObj::CPtr<const Image::IImage> image = document->GetImage();
    CPixelsPtr pixels = PixelsOf(image.Ptr());
    return EncodePng(*pixels);
}

namespace {

// Whether the text conversions of the object library know the code page.
bool IsKnownCodePage(int codePage)
{
    if (codePage == PObj::CP_UTF8 || codePage == PObj::CP_UTF16LE || codePage == PObj::CP_UTF16BE ||
        codePage == PObj::CP_LATIN1)
        return true;
    // Numbers from 0 down cannot name a code page, so iconv is not asked about them.
    if (codePage <= 0)
        return false;
    char name[32];
    snprintf(name, sizeof name, "CP%d", codePage);
    // The converter is opened just to learn whether iconv has one, for instance for "CP1251", and
    // closed again unused.
    iconv_t cd = iconv_open(name, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

}  // namespace

// Turns the finished text into the bytes of the file. 1 means UTF-8 with a byte order mark, 2 and
// 1200 UTF-16 little-endian with one, 1201 big-endian with one, and 0 code page 1251. Any other
// number is taken as a code page: 65001 gives UTF-8 without a mark.
CBytes Encode(const std::wstring& text, int encoding)
{
    CBytes out;
    int codePage = encoding;
    switch (encoding) {
    case 0:
        codePage = 1251;
        break;
    case 1:
        out = {0xEF, 0xBB, 0xBF};
        codePage = PObj::CP_UTF8;
        break;
    case 2:
    case 1200:
        out = {0xFF, 0xFE};
        codePage = PObj::CP_UTF16LE;
        break;
    case 1201:
        out = {0xFE, 0xFF};
        break;
    default:
        break;
    }
    if (!IsKnownCodePage(codePage)) {
        POBJ_INTERNAL_ERROR();  // an encoding no exporter offers
        return out;
    }
    // A character the code page lacks becomes "?".
    const PObj::CString bytes =
        PObj::CUnicodeString(text.c_str(), static_cast<int>(text.size())).CreateString(static_cast<unsigned>(codePage));
    // Added behind the mark and by length, because UTF-16 bytes contain zeros that would end a C
    // string early.
    out.insert(out.end(), bytes.Ptr(), bytes.Ptr() + bytes.Length());
    return out;
}

// The name a file declares for itself, so it has to follow the numbers of Encode. 1 and 65001
// share a name, as the mark makes no difference to it.
std::wstring EncodingName(int encoding)
{
    switch (encoding) {
    case 1:
    case 65001:
        return L"UTF-8";
    case 2:
    case 1200:
        return L"UTF-16";
    case 1201:
        return L"UTF-16BE";
    default:
        break;
    }
    // 0 means 1251 here as in Encode; the two must change together, or files would declare an
    // encoding they are not in.
    const int codePage = encoding == 0 ? 1251 : encoding;
    wchar_t name[32];
    // The code pages 1250 to 1258 go by their "windows-" names and others by "CP": 1252 gives
    // "windows-1252" and 866 gives "CP866".
    if (codePage == PObj::CP_LATIN1)
        swprintf(name, 32, L"ISO-8859-1");
    else if (codePage >= 1250 && codePage <= 1258)
        swprintf(name, 32, L"windows-%d", codePage);
    else
        swprintf(name, 32, L"CP%d", codePage);
    return name;
}

}  // namespace Exporting
}  // namespace EngineImpl
