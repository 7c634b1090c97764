// Clipboard export of block groups: the parts of the text, table and other blocks through the
// engine's clipboard exporter as 8-bit text, UTF-16 text and RTF; the picture blocks as one TIFF
// image.
#include "VQAppCore/ClipboardExport.h"

#include <cstring>

#include "Cocoa/NSImage.h"
#include "Engine/Text.h"
#include "Image/ImageLibrary.h"
#include "PObj/Base.h"
#include "PObj/PortGdi.h"
#include "Wemu/Clipboard.h"
#include "Wemu/Gdi.h"

namespace {

// The rich-text format's registered name; the value is not used.
[[maybe_unused]] const UINT richTextFormat = RegisterClipboardFormatW(L"Rich Text Format");

// The picture of the rectangles made by the image library: the page image clipped to the
// rectangles (white around them within their bounding rectangle) as a platform bitmap, written as
// TIFF.
class CImageLibraryPictureConverter : public IBlockPictureConverter {
public:
    // Null means that either the conversion or the reading of the pixels failed;
    // exportImageIfNeeded reports it as an internal error and puts no picture on the clipboard.
    NSRef<NSData> TIFFOfRects(IBatchPage* page, const CRegionRects& rects) override
    {
        PObj::CPtr<Image::IUndoableImageDocument> document = page->GetImage();
        PObj::CPtr<const Image::IImage> image = document->GetImage();
        PObj::CPtr<Image::IImageModification> modification =
            PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
        modification->RegionToClip()->SetRects(rects);
        PObj::CPtr<Image::IImageProcessingServices> services =
            PObj::CreateObject<Image::IImageProcessingServices>(L"Image.ImageServices");
        NSBITMAP* bitmap = services->ConvertToBitmap(image.Ptr(), modification.Ptr(), 4);
        if (!bitmap)
            return nullptr;
        NSBitmapPixels pixels;
        // The pixels are read into their own buffer before the bitmap is deleted, and the outcome
        // is kept in a flag, so the bitmap is released whether or not the reading succeeded.
        const bool read = NSReadCGImagePixels(bitmap->Ptr(), pixels);
        DeleteObject(bitmap);
        return read ? NSTIFFDataWithPixels(pixels) : nullptr;
    }
};

CImageLibraryPictureConverter imageLibraryConverter;
// A borrowed pointer that is never deleted here. It starts at the image library's converter, is
// shared by every exporter object and may be set to null through SetPictureConverter.
IBlockPictureConverter* pictureConverter = &imageLibraryConverter;

// Keeps the clipboard open for its lifetime.
class COpenClipboard {
public:
    explicit COpenClipboard(HWND window) : open(true) { OpenClipboard(window); }
    // Covers the ways out that skip the explicit Close, such as an exception thrown while a format
    // is being exported.
    ~COpenClipboard() { Close(); }
    COpenClipboard(const COpenClipboard&) = delete;
    COpenClipboard& operator=(const COpenClipboard&) = delete;
    void Close()
    {
        // The flag makes a second call harmless: ExportBlocks closes explicitly, and the
        // destructor then finds nothing left to do.
        if (!open)
            return;
        CloseClipboard();
        open = false;
    }

private:
    bool open;
};

// Only the block's identifier is filled in. Text and table blocks add their range or cells
// afterwards, while other block types are exported with the part as it stands.
Export::CBlockPartForExport partOf(const IBlock* block)
{
    Export::CBlockPartForExport part;
    part.BlockId.CreateFromString(block->GetId());
    return part;
}

// Must name the same types that collectBlocksParts passes over. A type listed here only would be
// exported both as a part and as a picture; one passed over there only would not be exported at
// all.
bool isPictureType(Engine::TBlockType type)
{
    return type == Engine::BT_Picture || type == Engine::BT_Barcode;
}

// Adds one part per paragraph, not one per block. A block whose two texts have 2 and 1 paragraphs
// yields the starts {0,0,0}, {0,1,0} and {1,0,0}, each ending at its own paragraph's length. An
// empty paragraph still gives a part, with equal start and end.
void collectTextParts(ITextStorage* storage, const IBlock* block, PObj::CArray<Export::CBlockPartForExport>& parts)
{
    const Export::CBlockPartForExport whole = partOf(block);
    const PObj::CArray<PObj::CPtr<IPageElement>>* elements = storage ? storage->GetTextsOfTextBlock(whole.BlockId)
                                                                     : nullptr;
    // A block without text has nothing to copy; the blocks after it still do.
    if (!elements)
        return;
    for (int e = 0; e < elements->Size(); e++) {
        // Elements that are not text are skipped but still counted, so e stays the index in the
        // storage's own list. With a non-text element at 0, the first text gets element index 1.
        IText* text = (*elements)[e] ? (*elements)[e]->GetAsText() : nullptr;
        if (!text)
            continue;
        for (int p = 0; p < text->GetParagraphsCount(); p++) {
            // The position stores p as the paragraph's number, so the text must give the same
            // number back for the paragraph it returned at p.
            if (text->GetParagraphIndex(text->GetParagraph(p)) != p)
                POBJ_INTERNAL_ERROR();
            Export::CBlockPartForExport part = whole;
            part.Start = Export::CTextBlockPosition{e, p, 0};
            part.End = Export::CTextBlockPosition{e, p, text->GetParagraphLength(p)};
            parts.Add(part);
        }
    }
}

}  // namespace

// Returns the converter that was in use so that a caller can put it back later. Null is accepted
// here and matters only when there are picture rectangles to export.
IBlockPictureConverter* CBlockGroupToClipboardExporter::SetPictureConverter(IBlockPictureConverter* converter)
{
    IBlockPictureConverter* previous = pictureConverter;
    pictureConverter = converter;
    return previous;
}

void CBlockGroupToClipboardExporter::ExportBlocks(const PObj::CPtr<IBatchPage>& page, const CBlocksArray& blocks)
{
    PObj::CArray<Export::CBlockPartForExport> parts;
    CRegionRects rects;
    // Both collections run before the clipboard is touched, so a selection with nothing to export
    // leaves the user's earlier clipboard content in place.
    collectBlocksParts(page.Ptr(), blocks, parts);
    collectImageRects(page.Ptr(), blocks, rects);
    if (parts.IsEmpty() && rects.IsEmpty())
        return;
    COpenClipboard clipboard(nullptr);
    // Emptied once, ahead of both exports. Emptying inside either of them would discard what the
    // other had put there, and a mixed selection offers text and picture together.
    EmptyClipboard();
    exportBlocksPartsIfNeeded(page.Ptr(), parts);
    exportImageIfNeeded(page.Ptr(), rects);
    clipboard.Close();
}

void CBlockGroupToClipboardExporter::collectBlocksParts(IBatchPage* page, const CBlocksArray& blocks,
                                                        PObj::CArray<Export::CBlockPartForExport>& parts)
{
    // Fetched at the first text block and then reused for the later ones; a selection without text
    // blocks never asks for it here.
    PObj::CPtr<ITextStorage> storage;
    for (int i = 0; i < blocks.Size(); i++) {
        const IBlock* block = blocks[i];
        switch (block->GetType()) {
        case Engine::BT_Text:
            if (!storage)
                storage = page->GetTextStorage();
            collectTextParts(storage.Ptr(), block, parts);
            break;
        case Engine::BT_Table: {
            const ITableBlock* table = dynamic_cast<const ITableBlock*>(block);
            Export::CBlockPartForExport part = partOf(block);
            // Separators include the outer edges, so there is one cell fewer than separators in
            // each direction: 4 vertical and 3 horizontal ones give the rectangle 0, 0, 3, 2, that
            // is 3 columns by 2 rows.
            if (table)
                part.Cells = PObj::CRect(0, 0, table->VSeparators()->Count() - 1, table->HSeparators()->Count() - 1);
            else
                POBJ_INTERNAL_ERROR();
            parts.Add(part);
            break;
        }
        // These blocks travel as rectangles through collectImageRects instead.
        case Engine::BT_Picture:
        case Engine::BT_Barcode: break;
        default: parts.Add(partOf(block)); break;
        }
    }
}

void CBlockGroupToClipboardExporter::collectImageRects(IBatchPage*, const CBlocksArray& blocks, CRegionRects& rects)
{
    for (int i = 0; i < blocks.Size(); i++) {
        if (!isPictureType(blocks[i]->GetType()))
            continue;
        // A region may consist of several rectangles. They all go into one flat list, so the
        // pictures of the whole selection end up in a single image.
        CRegionRects region;
        blocks[i]->GetRegion(region);
        for (int r = 0; r < region.Size(); r++)
            rects.Add(region[r]);
    }
}

void CBlockGroupToClipboardExporter::exportBlocksPartsIfNeeded(IBatchPage* page,
                                                               const PObj::CArray<Export::CBlockPartForExport>& parts)
{
    if (parts.IsEmpty())
        return;
    PObj::CPtr<IClipboardExporter> exporter = PObj::CreateObject<IClipboardExporter>(L"Engine::IClipboardExporter");
    // Prepared once for all three formats; the calls below then ask the same exporter for each
    // form of the same parts.
    exporter->Prepare(parts, page->GetLayout().Ptr(), page->GetTextStorage().Ptr());
    exportDataToClipboard(exporter.Ptr(), Engine::CEF_Text, CF_TEXT);
    exportDataToClipboard(exporter.Ptr(), Engine::CEF_UnicodeText, CF_UNICODETEXT);
    exportDataToClipboard(exporter.Ptr(), Engine::CEF_RTF, CF_RTF_BYTES);
}

void CBlockGroupToClipboardExporter::exportDataToClipboard(IClipboardExporter* exporter, int exporterFormat,
                                                           unsigned int clipboardFormat)
{
    PObj::CArray<unsigned char> bytes;
    exporter->GetData(exporterFormat, bytes);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(bytes.Size()));
    if (!memory)
        PObj::GenerateCheck(PObj::ERR_NO_GDI_RESOURCE);
    void* data = GlobalLock(memory);
    // An empty result has no first element whose address could be taken, so the copy is skipped
    // for it.
    if (data && bytes.Size() > 0)
        memcpy(data, &bytes[0], static_cast<size_t>(bytes.Size()));
    GlobalUnlock(memory);
    SetClipboardData(clipboardFormat, memory);
    // This platform's clipboard copies the data at once and keeps no block.
    GlobalFree(memory);
}

void CBlockGroupToClipboardExporter::exportImageIfNeeded(IBatchPage* page, const CRegionRects& rects)
{
    if (rects.IsEmpty())
        return;
    if (!pictureConverter) {
        POBJ_INTERNAL_ERROR();  // the converter was taken away
        return;
    }
    NSRef<NSData> tiff = pictureConverter->TIFFOfRects(page, rects);
    if (!tiff) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The reference keeps the data alive during the call and gives it up afterwards. The cast goes
    // through NSObject first because the handle is untyped: the receiver can only turn it back
    // correctly if it holds the address of the NSObject base.
    SetClipboardData(CF_TIFF_DATA, static_cast<HANDLE>(static_cast<NSObject*>(tiff.get())));
}
