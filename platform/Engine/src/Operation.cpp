/*
 * Runs pages through worker threads, while page locks, results and progress callbacks are handled
 * on the thread that calls Update. dispatch locks each pending page and snapshots it into a job;
 * workerLoop takes jobs from the shared queue and posts a begin and an end event for each; Update
 * delivers the events, and finishJob applies the result or reports why not. Queue, events and
 * counters live in the share under its lock, and the workers co-own it, so it can outlive the
 * operation. Calls go SetPages, Start, then Update again and again; Finish drives an open-ended
 * run to its end and Stop breaks one off.
 */
#include "Operation.h"

#include <algorithm>
#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

#include "ProcessorModel.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

namespace {

// Lets a namespace-scope constant register its text and build its message in one initialiser. The
// text goes in first because the message itself is made from the id alone.
PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// Placeholders count from zero: finishJob passes one string, the page number, so page 7 gives
// "Page 7 was changed while it was processed: ...".
const PObj::CMessage MSG_EN_PAGE_CHANGED_WHILE_PROCESSED =
    Registered(L"MSG_EN_PAGE_CHANGED_WHILE_PROCESSED",
               L"Page %0 was changed while it was processed: the result was not applied.");

PObj::CUnicodeString NumberText(int number)
{
    return PObj::CUnicodeString::Formatted(L"%d", number);
}

// Guards both hooks, this one and beforeWork, since workers read them while another thread may be
// setting them.
std::mutex beforeTakingLock;
EngineImpl::BeforeTakingPageCall beforeTaking;

void BeforeTakingPage(int taken, const std::function<bool()>& stopped)
{
    // The hook is copied under the lock and called after its release. A hook may therefore block,
    // or set a new hook, without holding up the other workers or locking the mutex twice; an empty
    // one is skipped.
    EngineImpl::BeforeTakingPageCall call;
    {
        std::lock_guard<std::mutex> guard(beforeTakingLock);
        call = beforeTaking;
    }
    if (call)
        call(taken, stopped);
}

BeforeWorkCall beforeWork;

void BeforeWork(int place, const std::function<bool()>& letGo)
{
    BeforeWorkCall call;
    {
        std::lock_guard<std::mutex> guard(beforeTakingLock);
        call = beforeWork;
    }
    if (call)
        call(place, letGo);
}

// Read from the session at each call. dispatch asks once and uses the one answer for both page
// order and thread count, so the two cannot disagree within a round.
bool Deterministic()
{
    return (PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetModes() & Engine::SM_Deterministic) != 0;
}

}  // namespace

void SetBeforeTakingPage(BeforeTakingPageCall call)
{
    std::lock_guard<std::mutex> guard(beforeTakingLock);
    beforeTaking = std::move(call);
}

void SetBeforeWork(BeforeWorkCall call)
{
    std::lock_guard<std::mutex> guard(beforeTakingLock);
    beforeWork = std::move(call);
}

COperation::COperation(CProcessorCore* core) : core(core)
{
    core->Register(this);
}

COperation::~COperation()
{
    // A released operation waits for its workers and tells nobody anything.
    shutDown();
    // The queue is empty by now, so what is left unfinished are jobs whose end was not delivered;
    // their pages may still be locked. The unlocking is quiet because an exception leaving a
    // destructor would end the program.
    for (auto& job : jobs)
        if (!job->Finished)
            unlock(*job, true);
    core->Unregister(this);
}

// Before Start a call replaces the list, afterwards it adds to it. Duplicates are judged against
// everything given so far, processed pages included: with pages 1 and 2 given before Start, a
// later call with 2 and 3 queues just 3.
void COperation::SetPages(const CBatchPagesArray& pages)
{
    if (ended) {
        POBJ_INTERNAL_ERROR();  // the operation has ended
        return;
    }
    if (!started) {
        given.clear();
        pending.clear();
    }
    for (int i = 0; i < pages.Size(); i++) {
        const PObj::CPtr<IBatchPage>& page = pages[i];
        if (!page) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (std::find(given.begin(), given.end(), page) != given.end())
            continue;
        given.push_back(page);
        pending.push_back(page);
    }
}

void COperation::Start(IProcessingCallback* processingCallback, IPagesProcessingCallback* pagesProcessingCallback,
                       bool parallel)
{
    if (started) {
        POBJ_INTERNAL_ERROR();  // an operation runs once
        return;
    }
    started = true;
    callback = processingCallback;
    pagesCallback = pagesProcessingCallback;
    inParallel = parallel;
    // A run started without pages stays open: SetPages may feed it for as long as needed, and its
    // end is told after Finish or a cancel. A run started with pages ends by itself once they are
    // done.
    openEnded = given.empty();
}

// Does one round: tells the start once, looks for a cancel, dispatches pending pages, delivers the
// queued events and tells the end when nothing is left. It has to be called repeatedly, because
// results that the workers finish are applied nowhere else.
void COperation::Update()
{
    // A callback that pumps messages may come back here: the outer call goes on delivering.
    if (!started || ended || updating)
        return;
    updating = true;
    // Resets the flag on each way out, early returns and exceptions from callbacks included. Were
    // it left set, later calls of Update would return at once and the run would never end.
    struct CDone {
        bool& flag;
        ~CDone() { flag = false; }
    } leaving{updating};
    if (!startTold) {
        startTold = true;
        if (callback)
            callback->NotifyProcessingStart();
    }
    if (!cancelled && callback && callback->IsCancelled())
        cancel();
    dispatch();
    {
        // Nothing to tell yet: wait a moment for the workers rather than spin.
        std::unique_lock<std::mutex> guard(share->lock);
        // Waits just while a worker has something to do that can lead to an event; an idle run
        // goes on at once. Waking early does no harm, as the loop below looks at the queue again.
        if (share->events.empty() && (share->running > 0 || !share->work.empty()))
            share->eventReady.wait_for(guard, std::chrono::milliseconds(5));
    }
    for (;;) {
        CEvent event{nullptr, false};
        {
            // The event is taken out under the lock but delivered without it: callbacks and Apply
            // may take long, and a callback may call Stop, which takes this same non-recursive
            // mutex.
            std::lock_guard<std::mutex> guard(share->lock);
            if (share->events.empty())
                break;
            event = share->events.front();
            share->events.pop_front();
        }
        deliver(event);
        if (stopped)
            return;  // a callback stopped the run
        // The user may cancel between pages.
        if (!event.Begin && !cancelled && callback && callback->IsCancelled())
            cancel();
    }
    bool idle = false;
    {
        std::lock_guard<std::mutex> guard(share->lock);
        idle = idleLocked();
    }
    // After a cancel the pages still being read need not hold up the end: if they can all be let
    // go, the run ends in this very round. Otherwise it stays open until their workers are done.
    if (!idle && cancelled && pending.empty()) {
        idle = letGoReadPages();
        if (stopped)
            return;  // a callback stopped the run meanwhile
    }
    if (idle && pending.empty() && (!openEnded || finishing || cancelled))
        tellEnd();
}

// The caller holds share->lock. A worker moves a job from the queue to the running count, and from
// there to an end event, within single locked sections, so a job in hand shows in at least one of
// the three until its end event is taken out.
bool COperation::idleLocked() const
{
    return share->work.empty() && share->running == 0 && share->events.empty();
}

// Ends pages whose reads are still winding down after a cancel. It needs stand-alone work, since
// other workers call Work on this object and must be waited for. It is all or nothing: one taken
// page whose reader cannot stop makes it return false before anything has changed.
bool COperation::letGoReadPages()
{
    if (!share->standAlone)
        return false;
    std::vector<CPageJob*> reading;
    {
        std::lock_guard<std::mutex> guard(share->lock);
        if (!share->work.empty() || !share->events.empty())
            return false;
        for (const auto& job : jobs)
            if (job->Taken && !job->WorkDone) {
                if (!job->Stoppable)
                    return false;
                reading.push_back(job.get());
            }
        // No worker takes a page from here on, nor tells anything.
        share->stopping = true;
        // Set in the same locked section that found the event queue empty. A worker has either
        // posted its end before, which made this method return false, or sees the flag and posts
        // nothing, so no event can follow for a job that is ended below.
        share->letGo = true;
        // What is left of their reads yields the processors to the window, which takes up the
        // pages again now.
        for (const int id : share->threadIds)
            setpriority(PRIO_PROCESS, static_cast<id_t>(id), 19);
    }
    // Makes shutDown release the pool instead of joining it, so tellEnd does not wait for these
    // reads.
    lettingGo = true;
    share->workReady.notify_all();
    for (CPageJob* job : reading) {
        // Ended here, as a page whose read stopped: nothing of it is applied. Its worker keeps
        // the job (the snapshot and what it reads) until it is done with it; the references to
        // the page and its image go on this thread.
        job->Finished = true;
        result |= Engine::PPR_NotAllPagesProcessed;
        // Unlocks the page and passes it to the callbacks, so it must come before the reference is
        // released.
        tellJobEnd(*job);
        job->Page.Release();
        job->Image.Release();
    }
    return true;
}

void COperation::dispatch()
{
    if (cancelled || stopped || pending.empty())
        return;
    std::vector<PObj::CPtr<IBatchPage>> order;
    // Takes all waiting pages at once. Each either becomes a job or drops out here: a deleted
    // page, or one that Prepare declines, gets no events and does not count in the progress.
    order.swap(pending);
    const bool deterministic = Deterministic();
    // The recognition languages of the batch's options, as they are now.
    std::vector<PObj::CUnicodeString> languages;
    uint32_t ocrAttributes = 0, preprocessAttributes = 0;
    if (IBatch* batch = core->batch) {
        ocrAttributes = batch->GetOptions()->OCROptions()->GetAllAttributes();
        preprocessAttributes = batch->GetOptions()->ImagePreprocessOptions()->GetAllAttributes();
        PObj::CArray<PObj::CUnicodeString> names;
        batch->GetOptions()->OCROptions()->GetRecognitionLanguage()->GetNames(names);
        for (int i = 0; i < names.Size(); i++)
            languages.push_back(names[i]);
    }
    // Page order together with the single thread chosen below makes the jobs run one after another
    // by page number. The stable sort keeps the given order where numbers are equal.
    if (deterministic)
        std::stable_sort(order.begin(), order.end(), [](const PObj::CPtr<IBatchPage>& a, const PObj::CPtr<IBatchPage>& b) {
            return a->GetNumber() < b->GetNumber();
        });
    // Each snapshot goes to the workers as soon as it is taken.
    for (const PObj::CPtr<IBatchPage>& page : order) {
        if (page->IsDeleted())
            continue;
        auto job = std::make_shared<CPageJob>();
        job->Page = page;
        bool take = true;
        try {
            core->pages->LockPage(page);
            // Set directly after the lock succeeds. If a later step throws, the end of the job
            // still unlocks the page; if LockPage itself throws, the flag stays false and unlock
            // does nothing.
            job->Locked = true;
            IProcessorPage* own = ProcessorPageOf(page);
            // The model never changes pixels in place (a changed image is a new one), so the
            // snapshot shares them.
            job->Image = page->GetImage()->GetImage();
            const auto* pixImage = dynamic_cast<const CPixImage*>(job->Image.Ptr());
            // A deferred image is fetched by the worker, so this thread does not wait for its
            // pixels.
            if (pixImage && pixImage->Deferred())
                job->Deferred = pixImage->Deferred();
            else
                job->Snapshot.Pixels = own->CurrentPixels();
            job->Snapshot.Width = job->Image->GetWidth();
            job->Snapshot.Height = job->Image->GetHeight();
            job->Snapshot.Resolution = job->Image->GetXResolution();
            job->Snapshot.Source = page->GetImageSource();
            job->Snapshot.Languages = languages;
            job->Snapshot.OcrAttributes = ocrAttributes;
            job->Snapshot.PreprocessAttributes = preprocessAttributes;
            // finishJob compares this stamp with the page's stamp at that time and applies the
            // result only when they are equal.
            job->Stamp = own->ContentStamp();
            take = Prepare(*job);
        } catch (PObj::CException* e) {
            // A page that cannot be opened (its image gone or damaged) is left, with the reason as
            // its error.
            job->Left = true;
            job->LeftMessage = e->MessageText();
            job->LeftFailed = true;
            e->Delete();
        }
        if (!take) {
            unlock(*job, false);
            continue;
        }
        jobsRun++;
        jobs.push_back(job);
        {
            std::lock_guard<std::mutex> guard(share->lock);
            if (job->Left) {
                // A page that was left needs no worker, yet it gets both events, so the callbacks
                // see its begin and its end like those of any other page. The reason is reported
                // when the end is delivered.
                share->events.push_back({job.get(), true});
                share->events.push_back({job.get(), false});
                continue;
            }
            share->work.push_back(job);
        }
        // The pool starts with the first job that needs a worker, so a run whose pages all fail to
        // open creates no threads. The thread count is settled here and stays for pages added
        // later.
        if (!pool.IsStarted()) {
            int threads = 1;
            if (inParallel && !deterministic)
                threads = std::max(1, PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")
                                          ->GetProcessesCount());
            // The workers that get a page now load their readers meanwhile.
            if (ReadsPages() && PageImageReaderInUse())
                WarmUpReaders(languages, std::min(threads, static_cast<int>(order.size())));
            // Must be set before the pool starts: each worker reads it once, without the lock,
            // before its loop.
            share->standAlone = StandAloneWork();
            pool.Start(threads, [this, given = share](int) { workerLoop(given, this); });
        }
        share->workReady.notify_one();
    }
}

// Each worker keeps one reader for all its pages. From taking a job until WorkDone is set, the
// worker alone fills in its result; the end event then hands the job back to the thread that calls
// Update.
void COperation::workerLoop(const std::shared_ptr<CWorkerShare>& share, COperation* operation)
{
    // Once the operation lets its workers go it may be gone: from then on only the share and the
    // job are touched.
    {
        std::lock_guard<std::mutex> guard(share->lock);
        share->threadIds.push_back(static_cast<int>(gettid()));
    }
    std::unique_ptr<IPageReader> reader = CreatePageReader();
    const bool readsStop = reader->StopWhen(&share->abandoning);
    const WorkFunction standAlone = share->standAlone;
    for (;;) {
        std::shared_ptr<CPageJob> job;
        int takenSoFar = 0, place = 0;
        {
            std::lock_guard<std::mutex> guard(share->lock);
            takenSoFar = share->taken;
        }
        // Called with the lock free, because the function passed along takes it to look at the
        // stopping flag.
        BeforeTakingPage(takenSoFar, [&share] {
            std::lock_guard<std::mutex> guard(share->lock);
            return share->stopping;
        });
        {
            std::unique_lock<std::mutex> guard(share->lock);
            // Stopping is tested ahead of the queue, so once it is set no further job is taken,
            // even if some are waiting.
            share->workReady.wait(guard, [&share] { return share->stopping || !share->work.empty(); });
            if (share->stopping)
                return;
            job = share->work.front();
            share->work.pop_front();
            place = share->taken++;
            share->running++;
            job->Taken = true;
            job->Stoppable = readsStop;
            share->events.push_back({job.get(), true});
        }
        share->eventReady.notify_all();
        wake(*share);
        BeforeWork(place, [&share] {
            std::lock_guard<std::mutex> guard(share->lock);
            return share->letGo;
        });
        const auto begin = std::chrono::steady_clock::now();
        try {
            // Fetched inside the try block, so an image that cannot be produced fails this page
            // and not the worker.
            if (!job->Snapshot.Pixels && job->Deferred)
                job->Snapshot.Pixels = job->Deferred->Get();
            if (standAlone)
                standAlone(*job, *reader);
            else
                operation->Work(*job, *reader);
        } catch (PObj::CException* e) {
            // The failure is kept as text for finishJob, which reports it on the page. An
            // exception leaving the thread function would end the whole process; this way the
            // worker goes on with the next page.
            job->Failed = true;
            job->Failure = e->MessageText();
            e->Delete();
        } catch (const std::exception& e) {
            job->Failed = true;
            job->Failure = Wide(e.what());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        {
            std::lock_guard<std::mutex> guard(share->lock);
            job->WorkDone = true;
            share->workSeconds += seconds;
            share->running--;
            if (share->letGo)
                continue;  // the run ended without it: nobody takes its end
            job->Seconds = seconds;
            // Depends on readsStop because a reader that cannot be stopped has read the page to
            // its end even after a cancel; such a result is complete and is still applied.
            job->Abandoned = readsStop && share->abandoning;
            share->events.push_back({job.get(), false});
        }
        share->eventReady.notify_all();
        wake(*share);
    }
}

bool COperation::SetWakeUp(std::function<void()> given)
{
    std::lock_guard<std::mutex> guard(share->lock);
    share->wakeUp = std::move(given);
    return true;
}

// Runs on the worker threads, so the function given to SetWakeUp must bear calls from several of
// them at once. It is copied under the lock and called outside it, and may therefore call back
// into the operation.
void COperation::wake(CWorkerShare& share)
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> guard(share.lock);
        call = share.wakeUp;
    }
    if (call)
        call();
}

void COperation::deliver(const CEvent& event)
{
    if (event.Begin) {
        if (pagesCallback)
            pagesCallback->NotifyBeginProcessingPage(event.Job->Page);
        return;
    }
    finishJob(*event.Job);
}

// The cases are tried in order and the first that fits decides, so a stopped read is never applied
// and a failed page is not checked for changes. Whichever it is, the job is unlocked and its end
// reported.
void COperation::finishJob(CPageJob& job)
{
    // Set before any callback runs: if one of them calls Stop, the loop there skips this job, and
    // GetProcessingPages no longer lists it.
    job.Finished = true;
    IBatchPage* page = job.Page;
    // A page deleted meanwhile gets its end and nothing else, and so does a page whose read was
    // stopped by a cancel.
    if (job.Abandoned) {
        result |= Engine::PPR_NotAllPagesProcessed;
    } else if (!page->IsDeleted()) {
        if (job.Left && job.LeftFailed) {
            result |= Engine::PPR_NotAllPagesProcessed;
            PObj::CheckCast<IBatchPageEditor>(page)->SetErrorText(job.LeftMessage);
            core->NotifyPageChanged(page, Engine::PSF_WarningsChanged);
            PageMessage(page, job.LeftMessage, Engine::WS_Error);
        } else if (job.Left) {
            if (!job.LeftMessage.IsEmpty()) {
                result |= Engine::PPR_NotAllPagesProcessed;
                PageMessage(page, job.LeftMessage, Engine::WS_Warning);
            }
        } else if (job.Failed) {
            result |= Engine::PPR_NotAllPagesProcessed;
            PObj::CheckCast<IBatchPageEditor>(page)->SetErrorText(job.Failure);
            core->NotifyPageChanged(page, Engine::PSF_WarningsChanged);
            PageMessage(page, job.Failure, Engine::WS_Error);
        } else if (ProcessorPageOf(page)->ContentStamp() != job.Stamp) {
            // The user changed the page after its snapshot was taken: the result would undo that.
            result |= Engine::PPR_NotAllPagesProcessed;
            const PObj::CUnicodeString number = NumberText(page->GetNumber());
            PageMessage(page, MSG_EN_PAGE_CHANGED_WHILE_PROCESSED.Format(&number, 1), Engine::WS_Warning);
        } else {
            try {
                Apply(job);
            } catch (PObj::CCheckException* e) {
                result |= Engine::PPR_NotAllPagesProcessed;
                // The text is copied before Delete, since the exception object cannot be used
                // afterwards.
                const PObj::CUnicodeString text = e->MessageText();
                e->Delete();
                PageMessage(page, text, Engine::WS_Error);
            }
        }
    }
    // The snapshot and the result are spent.
    job.Snapshot.Pixels.reset();
    // The jobs stay in the list as long as the operation lives. Without this clearing, a long
    // batch would hold the images and results of all its finished pages at once.
    job.Deferred.reset();
    job.Image.Release();
    job.Images.clear();
    job.EncodedImages.clear();
    job.Found.clear();
    job.Texts.clear();
    tellJobEnd(job);
}

void COperation::tellJobEnd(CPageJob& job)
{
    IBatchPage* page = job.Page;
    // Comes first, so that the callbacks find the page already unlocked.
    unlock(job, false);
    done++;
    if (pagesCallback) {
        pagesCallback->NotifyEndProcessingPage(page);
        // With 8 jobs made, 3 of them done and 2 pages pending, the remainder is 2 + (8 - 3) = 7,
        // and the percentage below is 300 / 10 = 30. Pages added during the run enlarge the total,
        // so the percentage can fall.
        const int remaining = static_cast<int>(pending.size()) + (jobsRun - done);
        pagesCallback->ReportPagesProcessingProgress(done, remaining);
    }
    if (callback && jobsRun > 0)
        callback->ReportPercentage(std::min(100, done * 100 / std::max(1, jobsRun + static_cast<int>(pending.size()))));
}

void COperation::PageMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                             Engine::TBatchPageWarningType type)
{
    if (pagesCallback)
        pagesCallback->NotifyPageProcessingMessage(page, text, severity, type);
}

// May be called repeatedly: the flag is cleared before the attempt, so a page is not unlocked
// twice even if the first try throws. Deleted pages are left alone. Quiet callers are those that
// must get through all their jobs: the destructor, cancel and Stop.
void COperation::unlock(CPageJob& job, bool quiet)
{
    if (!job.Locked)
        return;
    job.Locked = false;
    if (job.Page->IsDeleted())
        return;
    try {
        core->pages->UnlockPage(job.Page);
    } catch (PObj::CException* e) {
        if (!quiet)
            throw;
        e->Delete();
    }
}

void COperation::cancel()
{
    cancelled = true;
    result |= Engine::PPR_CancelledByUser;
    share->abandoning = true;  // the pages being read stop: a cancel waits for no page's end
    std::vector<std::shared_ptr<CPageJob>> dropped;
    {
        std::lock_guard<std::mutex> guard(share->lock);
        // Jobs still queued are copied out under the lock and unlocked after it. No begin was told
        // for them, so no end is told either; pages already taken go on to their end event or to
        // letGoReadPages.
        dropped.assign(share->work.begin(), share->work.end());
        share->work.clear();
    }
    if (!dropped.empty() || !pending.empty())
        result |= Engine::PPR_NotAllPagesProcessed;
    pending.clear();
    for (const auto& job : dropped) {
        job->Finished = true;
        unlock(*job, true);
    }
}

// Stopping is set under the lock, so a worker about to wait cannot miss the notification. Join is
// the rule because a worker may be inside Work on this object; letting go is chosen after
// letGoReadPages, when the workers touch just the share and their jobs.
void COperation::shutDown()
{
    {
        std::lock_guard<std::mutex> guard(share->lock);
        share->stopping = true;
        share->work.clear();
    }
    share->abandoning = true;
    share->workReady.notify_all();
    if (lettingGo)
        pool.LetGo();
    else
        pool.Join();
}

void COperation::tellEnd()
{
    result |= FinalResult();
    // Set before the callback, so calls of Update, Finish or SetPages made from it no longer act
    // on the run. The completed flag follows the callback, and until then IsCompleted returns
    // false.
    ended = true;
    shutDown();
    // A batch that must not keep its recogniser's session lets the idle page-image readers go.
    if (core->batch && (core->batch->GetProcessingParams().Flags & Engine::BPF_DontCacheRecognizerSession))
        DropIdleReaders();
    if (callback)
        callback->NotifyProcessingEnd();
    completed = true;
}

// An open-ended run counts as completed whenever it is idle, although its end has not been told.
// The answer turns false again once SetPages adds a page.
bool COperation::IsCompleted() const
{
    if (completed)
        return true;
    if (!started || !startTold || ended || !openEnded || !pending.empty())
        return false;
    std::lock_guard<std::mutex> guard(share->lock);
    return idleLocked();
}

bool COperation::NeedsFinish() const
{
    return started && openEnded && !ended && !stopped;
}

void COperation::Finish()
{
    // Within a callback of Update this must return: the inner Update would do nothing, and the
    // loop below would never see the end.
    if (!started || ended || stopped || updating)
        return;
    finishing = true;
    while (!ended) {
        Update();
        if (ended)
            break;
        std::unique_lock<std::mutex> guard(share->lock);
        if (share->events.empty())
            share->eventReady.wait_for(guard, std::chrono::milliseconds(20));
    }
}

// Ends the run at once and tells no callback. Results not yet delivered are dropped, and their
// pages are unlocked and counted as not processed.
void COperation::Stop()
{
    if (stopped)
        return;
    stopped = true;
    if (!started || completed)
        return;
    if (!ended) {
        result |= Engine::PPR_CancelledByUser;
        bool left = !pending.empty();
        pending.clear();
        shutDown();
        {
            // Cleared after shutDown, because workers that finish while being joined still post
            // their end events.
            std::lock_guard<std::mutex> guard(share->lock);
            share->events.clear();
        }
        for (auto& job : jobs)
            if (!job->Finished) {
                job->Finished = true;
                unlock(*job, true);
                left = true;
            }
        if (left)
            result |= Engine::PPR_NotAllPagesProcessed;
        ended = true;
    }
    completed = true;
}

// Lists the given pages that are not deleted, whether done or not, and adds the produced ones that
// are not among them. The order follows the page numbers at the time of the call.
void COperation::GetProcessedPages(CBatchPagesArray& pages) const
{
    std::vector<PObj::CPtr<IBatchPage>> list;
    for (const auto& page : given)
        if (!page->IsDeleted())
            list.push_back(page);
    for (const auto& page : produced)
        if (!page->IsDeleted() && std::find(list.begin(), list.end(), page) == list.end())
            list.push_back(page);
    std::stable_sort(list.begin(), list.end(), [](const PObj::CPtr<IBatchPage>& a, const PObj::CPtr<IBatchPage>& b) {
        return a->GetNumber() < b->GetNumber();
    });
    pages.DeleteAll();
    for (const auto& page : list)
        pages.Add(page);
}

void COperation::GetProcessingPages(CBatchPagesArray& pages) const
{
    pages.DeleteAll();
    if (completed)
        return;
    // Skipping finished jobs also passes over those whose page reference letGoReadPages has
    // released.
    for (const auto& job : jobs)
        if (!job->Finished)
            pages.Add(job->Page);
    for (const auto& page : pending)
        pages.Add(page);
}

bool COperation::IsPageInProcess(const IBatchPage* page) const
{
    CBatchPagesArray pages;
    GetProcessingPages(pages);
    for (int i = 0; i < pages.Size(); i++)
        if (pages[i].Ptr() == page)
            return true;
    return false;
}

void COperation::GetDebugTimers(CBatchOperationTimers& timers) const
{
    std::lock_guard<std::mutex> guard(share->lock);
    timers.Names.DeleteAll();
    timers.Seconds.DeleteAll();
    timers.Names.Add(PObj::CUnicodeString(L"Pages"));
    // Sums the time of all workers, failed pages included, so it can exceed the time elapsed: two
    // workers busy for 3 seconds each give 6.
    timers.Seconds.Add(share->workSeconds);
}

}  // namespace EngineImpl
