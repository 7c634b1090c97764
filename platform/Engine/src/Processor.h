// The processing side of a batch's processor: asynchronous operations on a worker pool, scans,
// block files, text and layout deletion, document synthesis and image detection.
#pragma once

#include <mutex>
#include <vector>

#include "EngineInternal.h"
#include "ImageFiles.h"

namespace EngineImpl {

class COperation;
class IProcessorPages;

class CProcessorCore : public PObj::IObject {
public:
    // The batch's collection implements IProcessorPages; the processor is the public object that
    // scans add their images through.
    CProcessorCore(IBatch* batch, IBatchPages* pages, IBatchProcessor* processor);

    bool IsProcessing() const;
    bool IsPageInProcess(const IBatchPage* page) const;
    PObj::CPtr<IBatchOperation> CreateRecognitionOperation(uint32_t mode);
    PObj::CPtr<IBatchOperation> CreateLayoutAnalysisOperation();
    PObj::CPtr<IBatchOperation> CreateImageOperation(Engine::TImageOperation operation,
                                                    IImageOperationParamsFiller* filler);
    PObj::CPtr<IBatchOperation> CreateBlockAnalysisOperation(const PObj::CUnicodeString& blockId);
    PObj::CPtr<IBatchOperation> CreateTableAnalysisOperation(const PObj::CUnicodeString& blockId);
    PObj::CPtr<IBatchOperation> CreateBlocksRecognitionOperation(const PObj::CArray<PObj::CUnicodeString>& blockIds);
    PObj::CPtr<IBatchScan> CreateScan(IScanSession* session, IBatchAddImagesCallback* addCallback,
                                      IScanningCallback* scanCallback, IBatchPage* before);

    // Synchronous calls (Synthesis.cpp, BlockFile.cpp).
    void SynthesizeDocument(const CBatchPagesArray& pages, IProcessingCallback* callback);
    uint32_t LoadBlocks(const CBatchPagesArray& pages, const PObj::CUnicodeString& file,
                        IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback);
    void SaveBlocks(IBatchPage* page, const PObj::CUnicodeString& file);
    uint32_t DeleteText(const CBatchPagesArray& pages, IProcessingCallback* callback,
                        IPagesProcessingCallback* pagesCallback);
    uint32_t DeleteLayout(const CBatchPagesArray& pages, IProcessingCallback* callback,
                          IPagesProcessingCallback* pagesCallback);
    void UpdateDocument();
    void DetectSplitRects(const PObj::CPtr<IBatchPage>& page, int flags, PObj::CArray<PObj::CRect>& rects);
    int DetectResolution(IBatchPage* page);

    // NotifyBatchPagesChanged for the page with the state flags.
    void NotifyPageChanged(IBatchPage* page, uint32_t stateFlags);

    // Operations tell the processor they live.
    void Register(COperation* operation);
    void Unregister(COperation* operation);

    IBatch* const batch;
    IBatchPages* const pages;  // held
    IProcessorPages* const editor;
    IBatchProcessor* const processor;

private:
    PObj::CPtr<IBatchPages> heldPages;
    mutable std::mutex lock;
    std::vector<COperation*> operations;
};

}  // namespace EngineImpl
