// Feeds a paged writer. The pages are read from the model on the caller's thread, one at a time and
// in order; what each needs of its pixels (the page image decoded from the batch's page file,
// pictures cut, images encoded by the writer's Prepare) is made a few pages ahead on a few threads;
// the writer adds the pages on the caller's thread in page order. The progress question before a
// page and any error of the page (reading it, its pixels, writing it) come on the caller's thread at
// the page's turn, in the order of a run on one thread.
#pragma once

#include <cstddef>
#include <functional>

#include "ExportPaged.h"

namespace EngineImpl {
namespace Exporting {

// A page as read from the model: its blocks (picture blocks without their pixels when asked for)
// and its image, still to decode or decoded.
struct CPageInput {
    CExportPage Page;
    CDeferredPixelsPtr Deferred;
    CPixelsPtr Pixels;
};

// The threads a paged export uses besides the caller's: none under the deterministic session mode
// or on one core, else up to three (one core stays the caller's).
int PagedExportWorkers();

// Adds the pages to the writer; false when asked is answered false before a page (the user
// cancelled). read(i) reads page i from the model (the caller locks it for the time of the call);
// the pictures it leaves without pixels are cut from the page image. With no workers everything is
// done in turn on the caller's thread, as asked, read, prepared and added page by page.
bool FeedPagedWriter(CPagedWriter& writer, size_t count, const std::function<CPageInput(size_t)>& read,
                     const std::function<bool()>& asked, int workers);

}  // namespace Exporting
}  // namespace EngineImpl
