// The recogniser seam: what reads a page. A reader finds the blocks of a page and reads the text
// of text blocks and table cells (characters with their boxes, uncertainty and language). Readers
// run on worker threads on a snapshot of the page and touch no model object; each worker has its
// own reader.
#pragma once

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
};

// A block found on a page, or a block of the page given to read (then with its id).
struct CReaderBlock {
    Engine::TBlockType Type = Engine::BT_Text;
    PObj::CRect Rect;
    PObj::CUnicodeString Id;
    // Inner grid lines of a table, in image pixels, ascending.
    std::vector<int> Columns, Rows;
};

struct CReaderChar {
    wchar_t Char = 0;
    PObj::CRect Box;
    bool Uncertain = false;
};

struct CReaderText {
    std::vector<std::vector<CReaderChar>> Paragraphs;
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
    // The text of a text block or table cell of the page.
    virtual void ReadBlock(const CReaderPage& page, const CReaderBlock& block, CReaderText& text) = 0;
    // Names the reader in the recognised event.
    virtual PObj::CUnicodeString Name() const = 0;
};

// The test reader (TestReader.cpp): reads the text file beside the page's source image.
std::unique_ptr<IPageReader> CreateTestPageReader();
// The reader the debug-support word chooses: the test reader under DEA_TestReader, and, until a
// reader of real images is built in, by default too.
std::unique_ptr<IPageReader> CreatePageReader();

}  // namespace EngineImpl
