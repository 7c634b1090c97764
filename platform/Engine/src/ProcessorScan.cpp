// The scan object: starts the scan session with its own scanning callback, adds each scanned file
// as pages, and forwards the session's calls to the caller's scanning callback.
#include "Processor.h"

namespace EngineImpl {

namespace {

class CBatchScan : public IBatchScan, public IScanningCallback {
public:
    CBatchScan(CProcessorCore* core, IScanSession* session, IBatchAddImagesCallback* addCallback,
               IScanningCallback* scanCallback, IBatchPage* before)
        : core(core), session(session), addCallback(addCallback), scanCallback(scanCallback), before(before)
    {
        if (!session)
            POBJ_INTERNAL_ERROR();
    }
    void Start(IProcessingCallback* processingCallback) override
    {
        if (running || started) {
            POBJ_INTERNAL_ERROR();  // a scan runs once
            return;
        }
        callback = processingCallback;
        started = running = true;
        session->StartScan(this, nullptr);
    }
    void Stop() override
    {
        if (!running)
            return;
        running = false;
        if (session->IsScanning())
            session->StopScan(true);
    }
    bool IsRunning() const override { return running; }
    void TakeNewPages(CBatchPagesArray& pages) override
    {
        pages.DeleteAll();
        for (const auto& page : arrived)
            pages.Add(page);
        arrived.clear();
    }

    void OnScanStart() override
    {
        if (scanCallback)
            scanCallback->OnScanStart();
    }
    void OnImageScanned(const PObj::CUnicodeString& path) override
    {
        if (scanCallback)
            scanCallback->OnImageScanned(path);
        PObj::CArray<PObj::CUnicodeString> paths;
        paths.Add(path);
        CBatchPagesArray added;
        try {
            core->processor->AddImages(paths, false, callback, addCallback, before && !before->IsDeleted() ? before.Ptr() : nullptr,
                                       added);
        } catch (PObj::CCheckException* e) {
            // The scan goes on: the caller hears of the file that could not be added.
            const PObj::CUnicodeString text = e->MessageText();
            e->Delete();
            if (addCallback)
                addCallback->ReportAddImageError(path, text);
        }
        for (int i = 0; i < added.Size(); i++)
            arrived.push_back(added[i]);
    }
    void OnScanComplete() override
    {
        running = false;
        if (scanCallback)
            scanCallback->OnScanComplete();
    }
    bool OnChangeRecognizingOptions(bool changed) override
    {
        return scanCallback ? scanCallback->OnChangeRecognizingOptions(changed) : false;
    }

private:
    PObj::CPtr<CProcessorCore> core;
    PObj::CPtr<IScanSession> session;
    PObj::CPtr<IBatchAddImagesCallback> addCallback;
    PObj::CPtr<IScanningCallback> scanCallback;
    PObj::CPtr<IBatchPage> before;
    PObj::CPtr<IProcessingCallback> callback;
    std::vector<PObj::CPtr<IBatchPage>> arrived;
    bool started = false, running = false;
};

}  // namespace

PObj::CPtr<IBatchScan> CProcessorCore::CreateScan(IScanSession* session, IBatchAddImagesCallback* addCallback,
                                                  IScanningCallback* scanCallback, IBatchPage* before)
{
    return PObj::CPtr<IBatchScan>(new CBatchScan(this, session, addCallback, scanCallback, before));
}

}  // namespace EngineImpl
