// Asynchronous operations of the processor. Start returns at once; the first Update tells the
// start, takes a snapshot of each page on the caller's thread (the page locked, a copy of its
// image and blocks) and hands the snapshots to the worker threads. Workers touch no model
// object: they post their results, and only Update applies them to the pages, sends the model's
// notifications and calls the callbacks, on the caller's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OperationImages.h"
#include "PageReader.h"
#include "Processor.h"
#include "ThreadPool.h"

namespace EngineImpl {

// One page of an operation: what the caller's thread took of it, then what a worker made of it.
struct CPageJob {
    PObj::CPtr<IBatchPage> Page;
    CReaderPage Snapshot;
    CDeferredPixelsPtr Deferred;  // the snapshot's pixels, still to decode (by the worker)
    PObj::CPtr<const Image::IImage> Image;  // keeps the image of the stamp alive
    std::string Stamp;
    bool Locked = false;
    // Input: blocks to read (with their ids), or the area to analyse.
    std::vector<CReaderBlock> Blocks;
    bool HasArea = false;
    bool HasBlocks = false;  // read the page's own blocks rather than find new ones
    PObj::CUnicodeString OwnContent;  // the page's own PDF, whose text is read in place of its image
    PObj::CRect Area;
    std::vector<PObj::CRect> AnalysisAreas;  // where to find blocks (none: the whole page)
    CPageImageParams ImageParams;
    // Output.
    std::vector<CReaderBlock> Found;
    std::vector<CReaderText> Texts;  // per block read, in order
    std::vector<CPixelsPtr> Images;
    std::vector<CBytes> EncodedImages;  // their PNG bytes
    PObj::CUnicodeString ReaderName;
    bool Failed = false;
    PObj::CUnicodeString Failure;
    // Left on the caller's thread before any work: the message tells why (empty: no message).
    bool Left = false;
    PObj::CUnicodeString LeftMessage;
    bool LeftFailed = false;  // left because the page could not be opened: the message is its error
    double Seconds = 0;
    // Its end was told, or it was dropped by a cancellation.
    bool Finished = false;
    // Its read was still running when the run was cancelled and stopped early: what it read is
    // incomplete, and the page stays as it was.
    bool Abandoned = false;
};

class COperation : public IBatchOperation, public IOperationWakeUp {
public:
    explicit COperation(CProcessorCore* core);
    ~COperation() override;
    void SetPages(const CBatchPagesArray& pages) override;
    void Start(IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback, bool inParallel) override;
    void Update() override;
    bool IsCompleted() const override;
    uint32_t GetResult() const override { return result; }
    void GetProcessedPages(CBatchPagesArray& pages) const override;
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    bool IsPageInProcess(const IBatchPage* page) const override;
    void Stop() override;
    void Finish() override;
    bool NeedsFinish() const override;
    void GetDebugTimers(CBatchOperationTimers& timers) const override;
    bool SetWakeUp(std::function<void()> wakeUp) override;

    // Started and not ended: the processor is busy.
    bool IsAlive() const { return started && !ended; }

protected:
    // On the caller's thread, the page locked: fills the job's input. False leaves the page
    // without a begin and an end (nothing to do for it); a job marked Left gets its begin, its
    // message and its end without work.
    virtual bool Prepare(CPageJob& job) = 0;
    // On a worker thread: only the job and the reader.
    virtual void Work(CPageJob& job, IPageReader& reader) = 0;
    // On the caller's thread, inside Update: puts a worker's result into the page.
    virtual void Apply(CPageJob& job) = 0;
    // Result bits of the kind, fixed before the end is told.
    virtual uint32_t FinalResult() const { return 0; }
    // Whether the kind's workers read pages with the page-image reader: their readers then load
    // while the workers take their first pages' images.
    virtual bool ReadsPages() const { return false; }
    // Pages this operation made (split parts), in the processed pages too.
    void AddProducedPage(const PObj::CPtr<IBatchPage>& page) { produced.push_back(page); }
    // A page message (and a processing message when the severity is an error).
    void PageMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                     Engine::TBatchPageWarningType type = Engine::BPWT_Text);

    // Stops the workers and waits for them. Each kind calls it in its destructor: a worker still
    // running must not call Work on a half-destroyed operation.
    void shutDown();

    PObj::CPtr<CProcessorCore> core;
    uint32_t result = 0;
    int jobsRun = 0;  // jobs handed out (not skipped)

private:
    struct CEvent {
        CPageJob* Job;
        bool Begin;
    };
    void dispatch();
    void deliver(const CEvent& event);
    void finishJob(CPageJob& job);
    void cancel();
    void unlock(CPageJob& job, bool quiet);
    bool idleLocked() const;
    void tellEnd();
    void workerLoop(int index);
    // Tells the waiter that an event is there (on a worker thread, without the lock).
    void wake();

    PObj::CPtr<IProcessingCallback> callback;
    PObj::CPtr<IPagesProcessingCallback> pagesCallback;
    std::vector<PObj::CPtr<IBatchPage>> given, pending, produced;
    std::vector<std::unique_ptr<CPageJob>> jobs;
    bool started = false, startTold = false, ended = false, completed = false, openEnded = false, finishing = false;
    bool cancelled = false, stopped = false, inParallel = false, updating = false;
    int done = 0;

    mutable std::mutex lock;
    std::condition_variable workReady, eventReady;
    std::deque<CPageJob*> work;
    std::deque<CEvent> events;
    int running = 0;
    int taken = 0;  // pages the workers took
    bool stopping = false;
    // Set by a cancel or a shut-down: the readers stop the reads they are in.
    std::atomic<bool> abandoning{false};
    std::function<void()> wakeUp;
    double workSeconds = 0;
    CThreadPool pool;
};

// Called by a worker of any operation before it takes its next page, with the count of pages the
// workers of that operation have taken so far and a question that tells whether the operation has
// stopped handing out pages (it is ending, and waits for its workers to come back); it may hold the
// worker (tests hold one there to see what a run does between two pages), but should let it go
// once the operation has stopped. None by default; an empty function takes it away.
using BeforeTakingPageCall = std::function<void(int taken, const std::function<bool()>& stopped)>;
PELM_EXPORT void SetBeforeTakingPage(BeforeTakingPageCall call);

// The operations of the processor (OperationKinds.cpp).
PObj::CPtr<IBatchOperation> NewRecognitionOperation(CProcessorCore* core, uint32_t mode);
PObj::CPtr<IBatchOperation> NewLayoutAnalysisOperation(CProcessorCore* core);
PObj::CPtr<IBatchOperation> NewBlockAnalysisOperation(CProcessorCore* core, const PObj::CUnicodeString& blockId,
                                                      bool table);
PObj::CPtr<IBatchOperation> NewBlocksRecognitionOperation(CProcessorCore* core,
                                                          const PObj::CArray<PObj::CUnicodeString>& blockIds);
PObj::CPtr<IBatchOperation> NewImageOperation(CProcessorCore* core, Engine::TImageOperation operation,
                                              IImageOperationParamsFiller* filler);

}  // namespace EngineImpl
