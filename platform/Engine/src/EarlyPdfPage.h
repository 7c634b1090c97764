// The first page of a PDF file that a window is started on, rendered while the program starts.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ImageFiles.h"

namespace EngineImpl {

// Begins rendering, on a thread of its own, the first page of the first PDF file among the files
// (UTF-8 paths), when it opens without a password; an earlier render not taken is dropped.
PELM_EXPORT void BeginEarlyPdfPage(const std::vector<std::string>& paths);
// The early render of the page, waited for while it is under way, when it is of a file of these
// very bytes and the page asked for is the first one; null otherwise. It is taken once. The flag,
// when given and set while the render is waited for, stops it; a page that took longer than a
// page may raises ERR_EN_PAGE_TOO_SLOW, as its render by the caller would.
PELM_EXPORT CPixelsPtr TakeEarlyPdfPage(const CBytes& bytes, int index, const std::atomic<bool>* stopped = nullptr);
// The early render is not wanted any longer (an import ended without it): one under way stops.
PELM_EXPORT void DropEarlyPdfPage();

}  // namespace EngineImpl
