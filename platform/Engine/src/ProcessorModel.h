// What the processor needs of the batch's pages beyond their public interfaces. The page and the
// page collection of Batch.cpp implement these (reached by dynamic_cast); everything here runs on
// the thread that owns the batch.
#pragma once

#include <string>

#include "Engine/PageEditing.h"
#include "ImageFiles.h"

namespace EngineImpl {

class IProcessorPage {
public:
    // The pixels of the page's current image; the page must be locked.
    virtual CPixelsPtr CurrentPixels() const = 0;
    // Makes the pixels the page's image (size, format and resolution follow them) between the
    // image document's Before/After replaced notifications. Records no undo. The PNG bytes of the
    // pixels, when given, spare encoding them again.
    virtual void ReplacePixels(const CPixelsPtr& pixels, const CBytes* png) = 0;
    virtual void SetPreprocessingInfo(const CBatchPagePreprocessingInfo& info) = 0;
    virtual void ChangeStateFlags(uint32_t clear, uint32_t set) = 0;
    // Changes whenever the page's blocks, texts or image change: a result computed from an older
    // stamp must not overwrite what the user did meanwhile.
    virtual std::string ContentStamp() const = 0;

protected:
    ~IProcessorPage() {}
};

class IProcessorPages {
public:
    // A new last page made of the pixels (NotifyBatchPagesAdded is sent).
    virtual PObj::CPtr<IBatchPage> AddPageWithPixels(const CNewPageSpec& spec, const CPixelsPtr& pixels) = 0;
    // The sinks hear NotifyBatchPagesChanged for the pages, with the state flags set for the
    // call and cleared after it.
    virtual void NotifyPagesChanged(const CBatchPagesArray& pages, uint32_t stateFlags) = 0;

protected:
    ~IProcessorPages() {}
};

inline IProcessorPage* ProcessorPageOf(IBatchPage* page)
{
    auto* own = dynamic_cast<IProcessorPage*>(page);
    if (!own)
        POBJ_INTERNAL_ERROR();  // a page of this engine
    return own;
}

}  // namespace EngineImpl
