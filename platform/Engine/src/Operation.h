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
    // Set by its worker, under the workers' lock: taken from the queue, its work over, and whether
    // the worker's reader stops its reads on a cancel.
    bool Taken = false, WorkDone = false, Stoppable = false;
};

// A kind's work as a function of the job and the reader alone.
using WorkFunction = void (*)(CPageJob& job, IPageReader& reader);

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
    // Work as a function that touches nothing of the operation, for a kind whose Work is such
    // (null: none): a cancelled run of the kind then ends without waiting for the pages being read,
    // whose reads stop and would be dropped anyway. They are let go: their workers finish on their
    // own, and nothing of what they read reaches the pages.
    virtual WorkFunction StandAloneWork() const { return nullptr; }
    // Pages this operation made (split parts), in the processed pages too.
    void AddProducedPage(const PObj::CPtr<IBatchPage>& page) { produced.push_back(page); }
    // A page message (and a processing message when the severity is an error).
    void PageMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                     Engine::TBatchPageWarningType type = Engine::BPWT_Text);

    // Stops the workers and waits for them (or, when the run let its pages go, lets the workers
    // go too). Each kind calls it in its destructor: a worker still running must not call Work on
    // a half-destroyed operation.
    void shutDown();

    PObj::CPtr<CProcessorCore> core;
    uint32_t result = 0;
    int jobsRun = 0;  // jobs handed out (not skipped)

private:
    struct CEvent {
        CPageJob* Job;
        bool Begin;
    };
    // What the workers share with the operation, held by both: workers that were let go keep it
    // (and their jobs) after the operation is gone.
    struct CWorkerShare {
        std::mutex lock;
        std::condition_variable workReady, eventReady;
        std::deque<std::shared_ptr<CPageJob>> work;
        std::deque<CEvent> events;
        int running = 0;
        int taken = 0;  // pages the workers took
        bool stopping = false;
        bool letGo = false;  // the run ended without the workers' pages: their ends are not told
        // Set by a cancel or a shut-down: the readers stop the reads they are in.
        std::atomic<bool> abandoning{false};
        std::function<void()> wakeUp;
        double workSeconds = 0;
        WorkFunction standAlone = nullptr;
        std::vector<int> threadIds;  // the workers' (the system's ids)
    };
    void dispatch();
    void deliver(const CEvent& event);
    void finishJob(CPageJob& job);
    // Unlocks the job's page and tells its end and the run's progress.
    void tellJobEnd(CPageJob& job);
    void cancel();
    void unlock(CPageJob& job, bool quiet);
    bool idleLocked() const;
    // After a cancel, with nothing left to tell: true when every page still being read may be let
    // go (its read stops and its result would be dropped), which it then is.
    bool letGoReadPages();
    void tellEnd();
    // A worker: takes the jobs of the share until it stops; calls the operation's Work unless the
    // share has a stand-alone one.
    static void workerLoop(const std::shared_ptr<CWorkerShare>& share, COperation* operation);
    // Tells the waiter that an event is there (on a worker thread, without the lock).
    static void wake(CWorkerShare& share);

    PObj::CPtr<IProcessingCallback> callback;
    PObj::CPtr<IPagesProcessingCallback> pagesCallback;
    std::vector<PObj::CPtr<IBatchPage>> given, pending, produced;
    std::vector<std::shared_ptr<CPageJob>> jobs;
    bool started = false, startTold = false, ended = false, completed = false, openEnded = false, finishing = false;
    bool cancelled = false, stopped = false, inParallel = false, updating = false;
    bool lettingGo = false;  // the run let its pages being read go: so are its workers
    int done = 0;

    std::shared_ptr<CWorkerShare> share = std::make_shared<CWorkerShare>();
    CThreadPool pool;
};

// Called by a worker of any operation before it takes its next page, with the count of pages the
// workers of that operation have taken so far and a question that tells whether the operation has
// stopped handing out pages (it is ending, and waits for its workers to come back); it may hold the
// worker (tests hold one there to see what a run does between two pages), but should let it go
// once the operation has stopped. None by default; an empty function takes it away.
using BeforeTakingPageCall = std::function<void(int taken, const std::function<bool()>& stopped)>;
PELM_EXPORT void SetBeforeTakingPage(BeforeTakingPageCall call);
// Called by a worker of any operation once it has taken a page, before its work on it, with the
// page's place among those the operation's workers took (0: the first) and a question that tells
// whether the run has ended without the page (let it go); tests hold a worker there to see what a
// run does while a page is being read. None by default; an empty function takes it away.
using BeforeWorkCall = std::function<void(int place, const std::function<bool()>& letGo)>;
PELM_EXPORT void SetBeforeWork(BeforeWorkCall call);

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
