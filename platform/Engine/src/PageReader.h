// The recogniser seam: what reads a page. A reader finds the blocks of a page and reads the text
// of text blocks and table cells (characters with their boxes, uncertainty and language). Readers
// run on worker threads on a snapshot of the page and touch no model object; each worker has its
// own reader.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "EngineInternal.h"
#include "ImageFiles.h"

namespace EngineImpl {

// What a reader sees of a page: a copy of its image and where it came from.
struct CReaderPage {
    CPixelsPtr Pixels;
    int Width = 0, Height = 0, Resolution = 0;
    CBatchPageImageSource Source;
    // The recognition languages of the batch's options (internal names).
    std::vector<PObj::CUnicodeString> Languages;
    // The batch's OCR option bits (Engine::OOA_...) and image preprocessing bits.
    uint32_t OcrAttributes = 0;
    uint32_t PreprocessAttributes = 0;
    // The blocks found will be read next: a reader may read them along.
    bool ReadingFollows = false;
    // The pixels are the 8-bit copy of a colour page all in shades of grey: pieces cut from them
    // are read in colour, as the page's own pixels would be.
    bool GreyOfColour = false;
};

// A block found on a page, or a block of the page given to read (then with its id).
struct CReaderBlock {
    Engine::TBlockType Type = Engine::BT_Text;
    PObj::CRect Rect;
    PObj::CUnicodeString Id;
    // Inner grid lines of a table, in image pixels, ascending.
    std::vector<int> Columns, Rows;
    // A table's outer and inner lines (left/top first), each with its segment kinds per row or
    // column (1 a rule on the image, 2 a line found by a gap); empty: every segment a rule.
    std::vector<std::vector<int>> ColumnSegments, RowSegments;
    // The block's region when it is not its rectangle alone (rectangles banded top to bottom).
    std::vector<PObj::CRect> Region;
    // A container's blocks, in reading order.
    std::vector<CReaderBlock> Children;
    // A table cell's text (read inside its rules).
    bool Cell = false;
    // The languages a text block asks for (internal names); empty: the page's.
    std::vector<PObj::CUnicodeString> Languages;
    // A text block's orientation (0-3: turned by that many quarter turns clockwise).
    int Orientation = 0;
    // A barcode's text and kind (Engine::TStdBarcodeType).
    PObj::CUnicodeString BarcodeText;
    int BarcodeKind = 0;
};

struct CReaderChar {
    wchar_t Char = 0;
    PObj::CRect Box;
    bool Uncertain = false;
};

struct CReaderText {
    std::vector<std::vector<CReaderChar>> Paragraphs;
    // Per paragraph, when known: its alignment (IParagraphParams: 0 left, 1 centre, 2 right, 3
    // justified) and the lengths of its lines (a line's separating blank counts with it).
    std::vector<int> Alignments;
    std::vector<std::vector<int>> LineLengths;
    // Per paragraph, when known: its size in twips (0: not told) and whether it is bold.
    std::vector<int> Sizes;
    std::vector<bool> Bold;
    // Per paragraph, when known: the kind of its face (IFontFormatting::TFamily; 0 not told).
    std::vector<int> Families;
    // Per paragraph, when known: the space the page leaves above it beyond its lines' own spacing,
    // in twips (0 for the first of a block, and where there is none).
    std::vector<int> SpacesBefore;
    PObj::CUnicodeString Language;  // internal name
    uint16_t LanguageId = 255;      // none
};

// A page the reader cannot read: its text becomes the page's error text.
class CPageReadFailure : public PObj::CException {
public:
    explicit CPageReadFailure(const PObj::CUnicodeString& text) : text(text) {}
    PObj::CUnicodeString MessageText() const override { return text; }

private:
    PObj::CUnicodeString text;
};

class IPageReader {
public:
    virtual ~IPageReader() {}
    // The blocks of the page, or of the area of it when one is given, in reading order. A page
    // that cannot be read raises CPageReadFailure*.
    virtual void FindBlocks(const CReaderPage& page, const PObj::CRect* area, std::vector<CReaderBlock>& blocks) = 0;
    // The grid of a table the user placed over the area. By default the first table among the
    // blocks found in the area; false when there is none.
    virtual bool FindTable(const CReaderPage& page, const PObj::CRect& area, CReaderBlock& table)
    {
        std::vector<CReaderBlock> found;
        FindBlocks(page, &area, found);
        for (const CReaderBlock& block : found)
            if (block.Type == Engine::BT_Table) {
                table = block;
                return true;
            }
        return false;
    }
    // The text of a text block or table cell of the page.
    virtual void ReadBlock(const CReaderPage& page, const CReaderBlock& block, CReaderText& text) = 0;
    // Names the reader in the recognised event.
    virtual PObj::CUnicodeString Name() const = 0;
    // Reading stops early once the flag (null: none) is set; what is read then is incomplete and
    // is to be dropped. The flag outlives the reader. False when the reader never stops early (it
    // reads each page to its end).
    virtual bool StopWhen(const std::atomic<bool>* flag) { return false; }
};

// How well a read went: its characters read with certainty, and all of them (blanks left out).
struct CReadScore {
    size_t Certain = 0, Total = 0;
};
// The score of the texts' characters, or of those whose middle lies in the rows of the band.
PELM_EXPORT CReadScore ScoreOf(const std::vector<CReaderText>& texts, const PObj::CRect* band = nullptr);
// The band across a page of the size, a quarter of its height, that holds the most uncertain
// characters of the texts (the first such; the middle of the page when none is uncertain): where
// a read of the page as it came is tried before a whole second read.
PELM_EXPORT PObj::CRect DoubtfulBand(const std::vector<CReaderText>& texts, int width, int height);
// A read to doubt: fewer than 20 characters read with certainty, or a tenth or more of them
// uncertain. Only such a read of a prepared page is checked against the page as it came.
PELM_EXPORT bool IsDoubtfulRead(const CReadScore& score);
// Whether the other read reads better than the one: more characters read with certainty.
PELM_EXPORT bool ReadsBetter(const CReadScore& other, const CReadScore& one);

// The test reader (TestReader.cpp): reads the text file beside the page's source image.
std::unique_ptr<IPageReader> CreateTestPageReader();
// The reader of page images (ReadingTesseract.cpp).
std::unique_ptr<IPageReader> CreateTesseractPageReader();
// The reader of a PDF page's own text (PdfText.cpp), from the page alone as a PDF file.
std::unique_ptr<IPageReader> CreateOwnTextReader(const PObj::CUnicodeString& file);
// The reader the debug-support word chooses: the test reader under DEA_TestReader, else the
// reader of page images.
std::unique_ptr<IPageReader> CreatePageReader();

}  // namespace EngineImpl
