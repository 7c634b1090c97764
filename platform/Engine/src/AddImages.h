// Adding the pages of image and PDF files to a batch.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "ImageFiles.h"

namespace EngineImpl {

extern const PObj::CError ERR_EN_NO_PAGES;
extern const PObj::CError ERR_EN_WRONG_PASSWORD;

// What the standard error says of the pages (numbers from 1) of a PDF file that kept their own
// text: "page 2 has text of its own; kept".
PELM_EXPORT std::string KeptPagesText(const std::vector<int>& numbers);
// Tells the user the line: on standard error, or through the sink the program gave
// ("Engine::IUserLines").
PELM_EXPORT void TellUser(const std::string& line);

// The image of a new page: its decoded pixels, or the bytes of a PNG file that decodes to them as it
// stands (ReadPlainPng), whose size, resolution and colour type are then in the page's description.
struct CNewPageImage {
    CPixelsPtr Pixels;
    const CBytes* Png = nullptr;
    // A PDF page with text of its own: the page alone as a PDF file, which the page keeps beside
    // its image (OwnContentFileOf) while its image stays as it came.
    const CBytes* OwnContent = nullptr;
    // A JPEG file the pixels are decoded from as they stand (IsJpegKeptAsItIs), which the page
    // keeps (SourceJpegFileOf) while its image stays as it came. An adder that keeps PNG files
    // gives such a page neither pixels nor PNG bytes (its size, resolution and colour type are in
    // its description): the JPEG is its image file until its image changes.
    const CBytes* Jpeg = nullptr;
    // With Png (or Jpeg), for the first page of a file: the pixels the bytes were encoded from (or
    // decode to), which the page takes at its first opening (a window showing the page as it
    // comes) rather than decoding its file.
    CPixelsPtr Encoded = nullptr;
};

// Makes one page of the image (the new page's description with its image source and preprocessing
// filled in) where the caller wants it, without telling the collection's sinks.
typedef std::function<PObj::CPtr<IBatchPage>(const CNewPageSpec& spec, const CNewPageImage& image)> CPageAdder;

// The files' pages, in the order of the paths and, in a multi-page file, in page order, narrowed
// by the add-images callback's GetPagesToOpen (0-based page indices, every page offered). Images
// of unequal horizontal and vertical resolution are resampled to the larger one; PDF pages are
// rendered at 300 dpi. A file that cannot be read (damaged, truncated, empty, without pages, too
// large, or locked by a password not given) goes to ReportAddImageError and the next file is
// read. IsCancelled is asked between pages; the pages made stay. The added pages land in
// newPages; the caller tells the collection's sinks once.
// preprocessAttributes: the batch's TImagePreprocessAttributes (IPA_InvertWhileAdding inverts).
// pngAsIs: the adder keeps its pages as PNG files; a PNG file that needs no conversion then goes
// to it as its bytes, undecoded (the same page, pixels and errors as decoding it would give).
void AddImageFiles(const PObj::CArray<PObj::CUnicodeString>& paths, bool forceAsPhoto, uint32_t preprocessAttributes,
                   IProcessingCallback* callback, IBatchAddImagesCallback* addCallback, const CPageAdder& add,
                   CBatchPagesArray& newPages, bool pngAsIs = false);

// The pixels of a platform bitmap (the port layer's image handle), read onto white as 32 bits at
// 300 dpi. A null bitmap, one without a picture or one whose size is not within the pixel limit
// gives null and reads no pixel.
CPixelsPtr DecodeBitmap(NSBITMAP* bitmap);

}  // namespace EngineImpl
