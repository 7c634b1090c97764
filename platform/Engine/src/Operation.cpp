#include "Operation.h"

#include <algorithm>
#include <chrono>

#include "ProcessorModel.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

namespace {

PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_EN_PAGE_CHANGED_WHILE_PROCESSED =
    Registered(L"MSG_EN_PAGE_CHANGED_WHILE_PROCESSED",
               L"Page %0 was changed while it was processed: the result was not applied.");

PObj::CUnicodeString NumberText(int number)
{
    return PObj::CUnicodeString::Formatted(L"%d", number);
}

std::mutex beforeTakingLock;
EngineImpl::BeforeTakingPageCall beforeTaking;

void BeforeTakingPage(int taken, const std::function<bool()>& stopped)
{
    EngineImpl::BeforeTakingPageCall call;
    {
        std::lock_guard<std::mutex> guard(beforeTakingLock);
        call = beforeTaking;
    }
    if (call)
        call(taken, stopped);
}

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

COperation::COperation(CProcessorCore* core) : core(core)
{
    core->Register(this);
}

COperation::~COperation()
{
    // A released operation waits for its workers and tells nobody anything.
    shutDown();
    for (auto& job : jobs)
        if (!job->Finished)
            unlock(*job, true);
    core->Unregister(this);
}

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
    openEnded = given.empty();
}

void COperation::Update()
{
    // A callback that pumps messages may come back here: the outer call goes on delivering.
    if (!started || ended || updating)
        return;
    updating = true;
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
        std::unique_lock<std::mutex> guard(lock);
        if (events.empty() && (running > 0 || !work.empty()))
            eventReady.wait_for(guard, std::chrono::milliseconds(5));
    }
    for (;;) {
        CEvent event{nullptr, false};
        {
            std::lock_guard<std::mutex> guard(lock);
            if (events.empty())
                break;
            event = events.front();
            events.pop_front();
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
        std::lock_guard<std::mutex> guard(lock);
        idle = idleLocked();
    }
    if (idle && pending.empty() && (!openEnded || finishing || cancelled))
        tellEnd();
}

bool COperation::idleLocked() const
{
    return work.empty() && running == 0 && events.empty();
}

void COperation::dispatch()
{
    if (cancelled || stopped || pending.empty())
        return;
    std::vector<PObj::CPtr<IBatchPage>> order;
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
    if (deterministic)
        std::stable_sort(order.begin(), order.end(), [](const PObj::CPtr<IBatchPage>& a, const PObj::CPtr<IBatchPage>& b) {
            return a->GetNumber() < b->GetNumber();
        });
    // Each snapshot goes to the workers as soon as it is taken.
    for (const PObj::CPtr<IBatchPage>& page : order) {
        if (page->IsDeleted())
            continue;
        auto job = std::make_unique<CPageJob>();
        job->Page = page;
        bool take = true;
        try {
            core->pages->LockPage(page);
            job->Locked = true;
            IProcessorPage* own = ProcessorPageOf(page);
            // The model never changes pixels in place (a changed image is a new one), so the
            // snapshot shares them.
            job->Image = page->GetImage()->GetImage();
            const auto* pixImage = dynamic_cast<const CPixImage*>(job->Image.Ptr());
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
        CPageJob* made = job.get();
        jobs.push_back(std::move(job));
        {
            std::lock_guard<std::mutex> guard(lock);
            if (made->Left) {
                events.push_back({made, true});
                events.push_back({made, false});
                continue;
            }
            work.push_back(made);
        }
        if (!pool.IsStarted()) {
            int threads = 1;
            if (inParallel && !deterministic)
                threads = std::max(1, PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")
                                          ->GetProcessesCount());
            // The workers that get a page now load their readers meanwhile.
            if (ReadsPages() && PageImageReaderInUse())
                WarmUpReaders(languages, std::min(threads, static_cast<int>(order.size())),
                              (preprocessAttributes & Engine::IPA_DetectOrientation) != 0);
            pool.Start(threads, [this](int index) { workerLoop(index); });
        }
        workReady.notify_one();
    }
}

void COperation::workerLoop(int index)
{
    std::unique_ptr<IPageReader> reader = CreatePageReader();
    const bool readsStop = reader->StopWhen(&abandoning);
    for (;;) {
        CPageJob* job = nullptr;
        int takenSoFar = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            takenSoFar = taken;
        }
        BeforeTakingPage(takenSoFar, [this] {
            std::lock_guard<std::mutex> guard(lock);
            return stopping;
        });
        {
            std::unique_lock<std::mutex> guard(lock);
            workReady.wait(guard, [this] { return stopping || !work.empty(); });
            if (stopping)
                return;
            job = work.front();
            work.pop_front();
            taken++;
            running++;
            events.push_back({job, true});
        }
        eventReady.notify_all();
        wake();
        const auto begin = std::chrono::steady_clock::now();
        try {
            if (!job->Snapshot.Pixels && job->Deferred)
                job->Snapshot.Pixels = job->Deferred->Get();
            Work(*job, *reader);
        } catch (PObj::CException* e) {
            job->Failed = true;
            job->Failure = e->MessageText();
            e->Delete();
        } catch (const std::exception& e) {
            job->Failed = true;
            job->Failure = Wide(e.what());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        {
            std::lock_guard<std::mutex> guard(lock);
            job->Seconds = seconds;
            job->Abandoned = readsStop && abandoning;
            workSeconds += seconds;
            running--;
            events.push_back({job, false});
        }
        eventReady.notify_all();
        wake();
    }
}

bool COperation::SetWakeUp(std::function<void()> given)
{
    std::lock_guard<std::mutex> guard(lock);
    wakeUp = std::move(given);
    return true;
}

void COperation::wake()
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> guard(lock);
        call = wakeUp;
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

void COperation::finishJob(CPageJob& job)
{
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
                const PObj::CUnicodeString text = e->MessageText();
                e->Delete();
                PageMessage(page, text, Engine::WS_Error);
            }
        }
    }
    // The snapshot and the result are spent.
    job.Snapshot.Pixels.reset();
    job.Deferred.reset();
    job.Image.Release();
    job.Images.clear();
    job.EncodedImages.clear();
    job.Found.clear();
    job.Texts.clear();
    unlock(job, false);
    done++;
    if (pagesCallback) {
        pagesCallback->NotifyEndProcessingPage(page);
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
    abandoning = true;  // the pages being read stop: a cancel waits for no page's end
    result |= Engine::PPR_CancelledByUser;
    std::vector<CPageJob*> dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        dropped.assign(work.begin(), work.end());
        work.clear();
    }
    if (!dropped.empty() || !pending.empty())
        result |= Engine::PPR_NotAllPagesProcessed;
    pending.clear();
    for (CPageJob* job : dropped) {
        job->Finished = true;
        unlock(*job, true);
    }
}

void COperation::shutDown()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        work.clear();
    }
    abandoning = true;
    workReady.notify_all();
    pool.Join();
}

void COperation::tellEnd()
{
    result |= FinalResult();
    ended = true;
    shutDown();
    // A batch that must not keep its recogniser's session lets the idle page-image readers go.
    if (core->batch && (core->batch->GetProcessingParams().Flags & Engine::BPF_DontCacheRecognizerSession))
        DropIdleReaders();
    if (callback)
        callback->NotifyProcessingEnd();
    completed = true;
}

bool COperation::IsCompleted() const
{
    if (completed)
        return true;
    if (!started || !startTold || ended || !openEnded || !pending.empty())
        return false;
    std::lock_guard<std::mutex> guard(lock);
    return idleLocked();
}

bool COperation::NeedsFinish() const
{
    return started && openEnded && !ended && !stopped;
}

void COperation::Finish()
{
    if (!started || ended || stopped || updating)
        return;
    finishing = true;
    while (!ended) {
        Update();
        if (ended)
            break;
        std::unique_lock<std::mutex> guard(lock);
        if (events.empty())
            eventReady.wait_for(guard, std::chrono::milliseconds(20));
    }
}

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
            std::lock_guard<std::mutex> guard(lock);
            events.clear();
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
    std::lock_guard<std::mutex> guard(lock);
    timers.Names.DeleteAll();
    timers.Seconds.DeleteAll();
    timers.Names.Add(PObj::CUnicodeString(L"Pages"));
    timers.Seconds.Add(workSeconds);
}

}  // namespace EngineImpl
