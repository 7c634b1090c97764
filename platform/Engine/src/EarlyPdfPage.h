// The first page of a PDF file that a window is started on, rendered while the program starts.
#pragma once

#include <string>
#include <vector>

#include "ImageFiles.h"

namespace EngineImpl {

// Begins rendering, on a thread of its own, the first page of the first PDF file among the files
// (UTF-8 paths), when it opens without a password; an earlier render not taken is dropped.
PELM_EXPORT void BeginEarlyPdfPage(const std::vector<std::string>& paths);
// The early render of the page, waited for while it is under way, when it is of a file of these
// very bytes and the page asked for is the first one; null otherwise. It is taken once.
PELM_EXPORT CPixelsPtr TakeEarlyPdfPage(const CBytes& bytes, int index);
// The early render is not wanted any longer (an import ended without it).
PELM_EXPORT void DropEarlyPdfPage();

}  // namespace EngineImpl
