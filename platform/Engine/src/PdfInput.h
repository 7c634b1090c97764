// PDF files as page images: each page rendered at a resolution through Poppler. Passwords are
// used in memory only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "PdfRender.h"

namespace poppler {
class document;
}
class QPDF;
class QPDFPageObjectHelper;

namespace EngineImpl {

// The resolution PDF pages are rendered at.
constexpr int kPdfResolution = 300;

class PELM_EXPORT CPdfInput {
public:
    // Whether the bytes are a PDF file ("%PDF-" at the start).
    static bool IsPdf(const CBytes& bytes);

    // Loads the file's bytes; a file Poppler cannot read raises ERR_EN_BAD_IMAGE_FILE naming it.
    CPdfInput(CBytes bytes, const PObj::CUnicodeString& name);
    ~CPdfInput();
    CPdfInput(const CPdfInput&) = delete;
    CPdfInput& operator=(const CPdfInput&) = delete;

    // Whether a password is needed before the pages can be read.
    bool IsLocked() const;
    // Tries the password (as user or owner password); true when the pages can now be read.
    bool Unlock(const PObj::CUnicodeString& password);
    // The page count of an unlocked file.
    int PageCount() const;
    // The page (0-based) rendered on white at the resolution, as 8-bit pixels where it holds greys
    // alone, else as 32-bit pixels. Its size is read
    // before it is rendered: a page above the pixel limit raises ERR_EN_IMAGE_TOO_LARGE, a page
    // that does not render ERR_EN_BAD_IMAGE_FILE, one that takes longer than the bounds' seconds
    // ERR_EN_PAGE_TOO_SLOW, and one whose bounds' flag is set while it is drawn
    // ERR_EN_PAGE_RENDER_STOPPED (both naming the file and the page).
    CPixelsPtr RenderPage(int index, int resolution = kPdfResolution, const CRenderBounds& bounds = CRenderBounds()) const;
    // The size in pixels the page (0-based) is rendered at; false when it cannot be read or is
    // above the pixel limit.
    bool PageSize(int index, int resolution, int64_t& width, int64_t& height) const;
    // Whether the page (0-based) holds text of its own that the page can keep: words, on a page
    // that is not turned, in a file without a password.
    bool HasOwnText(int index) const;
    // Whether the page (0-based) can mark nothing but greys, from what its content draws with (so
    // rendered grey); false where that is not sure, such as a page of a file with a password, or
    // where the flag is set while it is looked at.
    bool PageHasGreysOnly(int index, const std::atomic<bool>* stop = nullptr) const;
    // Whether the page (0-based) is one JPEG image, in grey or RGB, drawn over the whole page and
    // nothing else (a scan), in a file without a password: then its JPEG file as the document holds
    // it and the resolution it is drawn at, one across and down.
    bool PageAsJpeg(int index, CBytes& jpeg, int& resolution) const;
    // The page alone as a PDF file (its content, resources and fonts as they stand); empty when it
    // cannot be cut out.
    CBytes PageAlone(int index) const;

private:
    CBytes bytes;  // Poppler reads them for the document's life
    PObj::CUnicodeString name;
    std::unique_ptr<poppler::document> document;
    std::unique_ptr<CPdfPageRenderer> renderer;  // once the file is open (unlocked)
    mutable std::unique_ptr<QPDF> source;  // the file as qpdf reads it, for cutting pages out
    QPDF& Source() const;
    // The page (0-based) as qpdf reads it, of a file without a password; null otherwise.
    std::unique_ptr<QPDFPageObjectHelper> PlainPage(int index) const;
};

// A word of a PDF page's own text: its characters, each with its box, in pixels at the
// resolution from the page's top left corner.
struct CPdfWord {
    std::wstring Text;
    std::vector<PObj::CRect> Boxes;  // per character
    PObj::CRect Box;                 // the whole word
};

// The words of the first page of the PDF file in the order its text gives them; none when the
// file cannot be read.
std::vector<CPdfWord> PdfPageWords(const PObj::CUnicodeString& file, int resolution = kPdfResolution);

}  // namespace EngineImpl
