#include <algorithm>

#include "Operation.h"
#include "OperationImages.h"
#include "Processor.h"
#include "ProcessorModel.h"

namespace EngineImpl {

CProcessorCore::CProcessorCore(IBatch* batch, IBatchPages* pages, IBatchProcessor* processor)
    : batch(batch), pages(pages), editor(dynamic_cast<IProcessorPages*>(pages)), processor(processor), heldPages(pages)
{
    if (!editor)
        POBJ_INTERNAL_ERROR();  // the collection of this engine
}

bool CProcessorCore::IsProcessing() const
{
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(operations.begin(), operations.end(), [](const COperation* op) { return op->IsAlive(); });
}

bool CProcessorCore::IsPageInProcess(const IBatchPage* page) const
{
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(operations.begin(), operations.end(),
                       [page](const COperation* op) { return op->IsAlive() && op->IsPageInProcess(page); });
}

PObj::CPtr<IBatchOperation> CProcessorCore::CreateRecognitionOperation(uint32_t mode)
{
    return NewRecognitionOperation(this, mode);
}

PObj::CPtr<IBatchOperation> CProcessorCore::CreateLayoutAnalysisOperation()
{
    return NewLayoutAnalysisOperation(this);
}

PObj::CPtr<IBatchOperation> CProcessorCore::CreateImageOperation(Engine::TImageOperation operation,
                                                                 IImageOperationParamsFiller* filler)
{
    return NewImageOperation(this, operation, filler);
}

PObj::CPtr<IBatchOperation> CProcessorCore::CreateBlockAnalysisOperation(const PObj::CUnicodeString& blockId)
{
    return NewBlockAnalysisOperation(this, blockId, false);
}

PObj::CPtr<IBatchOperation> CProcessorCore::CreateTableAnalysisOperation(const PObj::CUnicodeString& blockId)
{
    return NewBlockAnalysisOperation(this, blockId, true);
}

PObj::CPtr<IBatchOperation> CProcessorCore::CreateBlocksRecognitionOperation(
    const PObj::CArray<PObj::CUnicodeString>& blockIds)
{
    return NewBlocksRecognitionOperation(this, blockIds);
}

void CProcessorCore::NotifyPageChanged(IBatchPage* page, uint32_t stateFlags)
{
    CBatchPagesArray list;
    list.Add(PObj::CPtr<IBatchPage>(page));
    editor->NotifyPagesChanged(list, stateFlags);
}

void CProcessorCore::UpdateDocument()
{
    // The pages' changes reach the batch's files.
    pages->Commit();
}

void CProcessorCore::DetectSplitRects(const PObj::CPtr<IBatchPage>& page, int flags, PObj::CArray<PObj::CRect>& rects)
{
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    pages->LockPage(page);
    std::vector<PObj::CRect> found;
    try {
        ImageFunctions().DetectSplitRects(ProcessorPageOf(page)->CurrentPixels()->Get(), found);
    } catch (PObj::CException*) {
        pages->UnlockPage(page);
        throw;
    }
    pages->UnlockPage(page);
    rects.DeleteAll();
    for (const PObj::CRect& rect : found)
        rects.Add(rect);
}

int CProcessorCore::DetectResolution(IBatchPage* page)
{
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    pages->LockPage(page);
    int resolution = 0;
    try {
        resolution = ImageFunctions().DetectResolution(ProcessorPageOf(page)->CurrentPixels()->Get());
    } catch (PObj::CException*) {
        pages->UnlockPage(page);
        throw;
    }
    pages->UnlockPage(page);
    if (resolution <= 0)
        POBJ_INTERNAL_ERROR();  // the resolution could not be told
    return resolution;
}

void CProcessorCore::Register(COperation* operation)
{
    std::lock_guard<std::mutex> guard(lock);
    operations.push_back(operation);
}

void CProcessorCore::Unregister(COperation* operation)
{
    std::lock_guard<std::mutex> guard(lock);
    operations.erase(std::remove(operations.begin(), operations.end(), operation), operations.end());
}

}  // namespace EngineImpl
