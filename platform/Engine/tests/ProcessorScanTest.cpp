// The scan object over a test scan session: scanned files become pages that feed an open
// preprocessing operation, which is finished and replaced by a recognition operation as a scan
// operation rebuilds its processing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

using EngineTesting::Utf8Of;

// The system's scan session as the engine sees it: the test delivers the scanned files.
class CTestScanSession : public IScanSession {
public:
    PObj::CUnicodeString GetScanSource() const override { return L"Test scanner"; }
    PObj::CPtr<PObj::IObject> GetScanSettings() const override { return PObj::CPtr<PObj::IObject>(); }
    // Nothing in this test should change the scanner's settings, so a call here raises an internal
    // error rather than passing unnoticed.
    void SetScanSettings(PObj::IObject*) override { POBJ_INTERNAL_ERROR(); }
    // Keeps the callback so the test can deliver files through it later, and reports the start
    // before returning. That is why "start" is already in the log when the scan's Start comes
    // back. The state is set before OnScanStart runs, so a callback that asks IsScanning from
    // inside it gets true.
    void StartScan(IScanningCallback* given, PObj::IObject*) override
    {
        starts++;
        callback = given;
        scanning = true;
        callback->OnScanStart();
    }
    void StopScan(bool) override { scanning = false; }
    bool IsScanning() const override { return scanning; }
    PObj::CUnicodeString GetSessionId() const override { return L"test"; }

    // A plain pointer that holds nothing alive: it is usable only while the object that the scan
    // passed in still exists.
    IScanningCallback* callback = nullptr;
    bool scanning = false;
    int starts = 0;
};

// Records each notification in arrival order, so that one comparison at the end of the test checks
// both the number and the sequence of events.
class CScanLog : public IScanningCallback {
public:
    void OnScanStart() override { log.push_back("start"); }
    void OnImageScanned(const PObj::CUnicodeString& path) override { log.push_back("scanned"); }
    void OnScanComplete() override { log.push_back("complete"); }
    bool OnChangeRecognizingOptions(bool) override { return false; }
    std::vector<std::string> log;
};

TEST(ProcessorScan, ScannedPagesFeedAnOpenOperationThatIsRebuiltThroughFinish)
{
    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    std::vector<PObj::CUnicodeString> files;
    for (int i = 0; i < 3; i++) {
        const std::string path = Utf8Of(folder.GetName()) + "/scan" + std::to_string(i) + ".png";
        Pix* pix = pixCreate(400, 600, 8);
        pixSetAll(pix);
        pixSetResolution(pix, 300, 300);
        ASSERT_EQ(0, pixWrite(path.c_str(), pix, IFF_PNG));
        pixDestroy(&pix);
        // The stream is a temporary, so the text file is flushed and closed when this statement
        // ends, before the image's path is handed to the scan.
        std::ofstream(path + ".txt") << "text 10 10 300 100\n> Scanned page " << i << "\n";
        files.push_back(PObj::CUnicodeString(std::wstring(path.begin(), path.end()).c_str()));
    }
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    batch->GetOptions()->ImagePreprocessOptions()->ChangeAttributes(~0u, 0);
    IBatchProcessor* processor = batch->GetProcessor();
    PObj::CPtr<CTestScanSession> session(new CTestScanSession);
    PObj::CPtr<CScanLog> scanLog(new CScanLog);
    PObj::CPtr<IBatchScan> scan = processor->CreateScan(session, nullptr, scanLog, nullptr);
    scan->Start(nullptr);
    EXPECT_EQ(1, session->starts);
    EXPECT_TRUE(scan->IsRunning());
    ASSERT_TRUE(session->callback);
    // The client's log is not given to the session directly, yet the final log comparison shows
    // that events sent to the scan's callback still reach it.
    EXPECT_NE(static_cast<IScanningCallback*>(scanLog.Ptr()), session->callback) << "the scan passes its own callback";

    PObj::CPtr<IBatchOperation> processing = processor->CreateImageOperation(Engine::IO_PreprocessImage, nullptr);
    processing->Start(nullptr, nullptr, true);
    std::vector<PObj::CPtr<IBatchPage>> scanned;
    // One turn of the client's loop: move newly scanned pages to the operation, then let it
    // advance. The lambda captures the variable by reference, so once processing is reassigned the
    // same code feeds the new operation. SetPages is skipped when nothing arrived, while Update
    // runs every time.
    auto pump = [&] {
        CBatchPagesArray arrived;
        scan->TakeNewPages(arrived);
        for (int i = 0; i < arrived.Size(); i++)
            scanned.push_back(arrived[i]);
        if (arrived.Size())
            processing->SetPages(arrived);
        processing->Update();
    };
    session->callback->OnImageScanned(files[0]);
    pump();
    session->callback->OnImageScanned(files[1]);
    pump();
    while (!processing->IsCompleted())
        pump();
    // The rebuild: the old operation is finished and its pages collected.
    ASSERT_TRUE(processing->NeedsFinish());
    // Completion alone does not end the operation: NeedsFinish stays true until this call, and the
    // processed pages are collected after it.
    processing->Finish();
    EXPECT_FALSE(processing->NeedsFinish());
    EXPECT_TRUE(processing->IsCompleted());
    CBatchPagesArray preprocessed;
    processing->GetProcessedPages(preprocessed);
    ASSERT_EQ(2, preprocessed.Size());
    // Pointers are compared, so these must be the very page objects the scan handed out, in
    // scanning order, not equal copies.
    EXPECT_EQ(scanned[0].Ptr(), preprocessed[0].Ptr());
    EXPECT_EQ(scanned[1].Ptr(), preprocessed[1].Ptr());

    // The new operation starts with no pages. The first two went to the old one and are not passed
    // on, so only the third gets recognized.
    processing = processor->CreateRecognitionOperation(0);
    processing->Start(nullptr, nullptr, true);
    session->callback->OnImageScanned(files[2]);
    // The scan stops running here although its last page has not been taken yet; the next pump
    // must still receive it.
    session->callback->OnScanComplete();
    EXPECT_FALSE(scan->IsRunning());
    pump();
    while (!processing->IsCompleted())
        pump();
    processing->Finish();
    EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded, processing->GetResult());
    ASSERT_EQ(3u, scanned.size());
    EXPECT_EQ(3, batch->GetPages()->GetCount());
    EXPECT_TRUE(scanned[2]->IsRecognized());
    EXPECT_FALSE(scanned[0]->IsRecognized());
    EXPECT_EQ((std::vector<std::string>{"start", "scanned", "scanned", "scanned", "complete"}), scanLog->log);
    scan->Stop();
}

}  // namespace
