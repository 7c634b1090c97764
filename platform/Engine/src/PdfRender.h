// A PDF page drawn by Poppler's own renderer, which looks between the operators it draws whether
// to stop: a page has a time bound and its render ends when the caller stops it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ImageFiles.h"

class PDFDoc;

namespace EngineImpl {

// The seconds a page may take to draw.
constexpr double kPdfPageSeconds = 30;

// When a render ends before the page is drawn: after the seconds, or when the flag is set.
struct CRenderBounds {
    double Seconds = kPdfPageSeconds;
    const std::atomic<bool>* Stop = nullptr;
};

// The rows of a drawn page on white paper: one byte a pixel (grey) or four (blue, green, red and
// one unused, in memory order: a little-endian 0x00RRGGBB word).
struct CRenderedRows {
    std::shared_ptr<void> Owner;  // holds the rows
    const unsigned char* Rows = nullptr;
    int Width = 0, Height = 0, BytesPerRow = 0;
};

enum TRenderResult { RR_Done, RR_Failed, RR_TooSlow, RR_Stopped };

// The process is stopping: every render under way stops as if its flag were set, and so does every
// later one.
PELM_EXPORT void StopPageRenders();

class CPdfPageRenderer {
public:
    // The bytes stay the caller's and must outlive the renderer; the password (UTF-8) is used
    // here and not kept.
    CPdfPageRenderer(const CBytes& bytes, const std::string& password);
    ~CPdfPageRenderer();
    CPdfPageRenderer(const CPdfPageRenderer&) = delete;
    CPdfPageRenderer& operator=(const CPdfPageRenderer&) = delete;
    bool IsOk() const;
    // Draws the page (0-based) at the resolution, as it is shown (turned pages turned).
    TRenderResult Render(int index, int resolution, bool grey, const CRenderBounds& bounds, CRenderedRows& rows);

private:
    std::unique_ptr<PDFDoc> document;
};

}  // namespace EngineImpl
