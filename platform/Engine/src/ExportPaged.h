// Documents written a page at a time (PDF, PDF/A, DjVu, and the PDF and DjVu image save formats):
// the exporter hands the pages over in order as they are read; what a page needs of its pixels is
// made a few pages ahead on other threads (ExportPipeline.h), so only a few page images are held at
// once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ExportModel.h"

namespace EngineImpl {
namespace Exporting {

// What a writer makes of a page's pixels before the page's turn (images encoded, pictures ready to
// place).
class CPreparedPage {
public:
    virtual ~CPreparedPage() = default;
};

class CPagedWriter {
public:
    virtual ~CPagedWriter() = default;
    // Whether the pages need their image, and picture blocks cut from it.
    virtual bool NeedsImage() const = 0;
    virtual bool NeedsPictures() const = 0;
    // Whether colour pixels all in greys may come as their 8-bit grey copy (a writer that would
    // write them grey anyway).
    virtual bool TakesGreyOfNeutral() const { return false; }
    // Told before Start when some page of the file keeps its own content (CExportPage::OwnContent).
    virtual void ExpectOwnContent() {}
    // Starts the document in the file (a temporary one that the exporter puts in place or removes).
    virtual void Start(const PObj::CUnicodeString& path) = 0;
    // The next page; the image is null when it is not needed.
    virtual void AddPage(const CExportPage& page, const CPixels* image) = 0;
    // Makes what the page needs of its pixels (the image null when it is not needed). It reads
    // only the writer's settings and the page, so several pages may be prepared at once on other
    // threads while the writer adds earlier ones. Null when the writer does everything in AddPage.
    virtual std::unique_ptr<CPreparedPage> Prepare(const CExportPage& page, const CPixels* image) const
    {
        (void)page;
        (void)image;
        return nullptr;
    }
    // Prepare, for pixels the quick PNG decoder took whole from the page's image file (the file's
    // bytes), or others (null).
    virtual std::unique_ptr<CPreparedPage> PrepareDecoded(const CExportPage& page, const CPixels* image,
                                                          const CBytes* file) const
    {
        (void)file;
        return Prepare(page, image);
    }
    // The next page with what Prepare made of it (null: as AddPage). The writer is done with the
    // prepared page when this returns.
    virtual void AddPrepared(const CExportPage& page, const CPixels* image, CPreparedPage* prepared)
    {
        (void)prepared;
        AddPage(page, image);
    }
    // Completes the file.
    virtual void Finish() = 0;
};

// Whether the document format is written a page at a time.
bool IsPagedFormat(Engine::TBatchExportFormat format);
// Whether the image save format is one of those writers (PDF, DjVu).
bool IsPagedSaveFormat(Engine::TShellImageSaveFormat format);
// The writer of one file of the format with the options. Options that cannot be honoured (a PDF
// security without its password, a protected PDF/A) raise the check error before anything is
// written.
std::unique_ptr<CPagedWriter> NewPagedWriter(Engine::TBatchExportFormat format, const IBatchOptions* options,
                                             IBatch* batch);
// The writer of one file of page images in the save format.
std::unique_ptr<CPagedWriter> NewPagedImageWriter(Engine::TShellImageSaveFormat format, IBatch* batch);

// A word of recognised text where the PDF writer sets it: image pixels, top-left origin.
struct CPlacedWord {
    std::wstring Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct CPlacedLine {
    std::vector<CPlacedWord> Words;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// A text block or table cell with its lines.
struct CPlacedArea {
    PObj::CRect Box;
    std::vector<CPlacedLine> Lines;
};
// The text of the page laid out in its blocks and table cells, in reading order.
std::vector<CPlacedArea> PlaceText(const CExportPage& page);

// The DjVu writers (ExportDjvu.cpp). Color kinds: 0 black and white, 1 grey, 2 colour, -1 the
// image's own.
std::unique_ptr<CPagedWriter> NewDjvuWriter(IBatch* batch, int colorKind, bool withText);
// The PDF writer of page images only, lossless, without metadata (ExportPdf.cpp).
std::unique_ptr<CPagedWriter> NewPdfImageWriter();

}  // namespace Exporting
}  // namespace EngineImpl
