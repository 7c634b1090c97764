// The document tests' fixture: an application with its settings in a private folder, the headless
// main frame, untitled folders in a private state folder, and a recording task-automation executor
// that keeps each run and plays back what the test scripted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "EngineTesting.h"
#include "PObj/Core.h"
#include "SettingsTesting.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/StatisticsStore.h"
#include "VQAppCore/TaskAutomation.h"

namespace PacketDocTesting {

// What a run does when executed: answers "not finished" for the busy passes (each leaves its
// operation running for one poll), then ends finished or cancelled with the reason, with the
// message attributes and the result pages.
struct CScriptedRun {
    // Counts down in the executor's own copy of the script: with 2, the first two Execute calls
    // answer false and the third ends the run.
    int BusyPasses = 0;
    // Merged with MessageAttributes in a single attribute change on the progress UI; zero adds
    // nothing.
    uint32_t CancelReason = 0;
    uint32_t MessageAttributes = 0;
    // Replaces the context's pages when the run ends, so leaving it empty leaves the context with
    // no pages.
    std::vector<PObj::CPtr<IBatchPage>> ResultPages;
    // Runs when the run ends (what the operations would have done to the pages).
    std::function<void()> Effect;
};

// Copies the pointers, not the pages, so the list stays as it was when the caller later changes
// its array.
inline std::vector<PObj::CPtr<IBatchPage>> ToVector(const CBatchPagesArray& pages)
{
    std::vector<PObj::CPtr<IBatchPage>> copy;
    for (int i = 0; i < pages.Size(); i++)
        copy.push_back(pages[i]);
    return copy;
}

inline void ToArray(const std::vector<PObj::CPtr<IBatchPage>>& pages, CBatchPagesArray& array)
{
    array.DeleteAll();
    for (const PObj::CPtr<IBatchPage>& page : pages)
        array.Add(page);
}

// One run as the executor saw it.
struct CRecordedRun {
    // Records are copied into the Runs vector and move when it grows; sharing one scenario keeps
    // the pointer given out by CurrentOperation valid.
    std::shared_ptr<CTAScenario> Scenario = std::make_shared<CTAScenario>();
    std::string Name;
    int ProgressMode = -1;
    std::vector<PObj::CPtr<IBatchPage>> Pages;
    // Read from the context at Execute, not at Init, so it is null before the first pass and then
    // holds what the latest pass saw.
    PObj::CPtr<IBatchPage> InsertionPage;
    int Executes = 0;
    bool DeniedProgressMessage = false;
    // The same object the run's context uses, so a test that cancels it here makes the next
    // Execute end the run.
    PObj::CPtr<CBatchProcessUI> UI;
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (int i = 0; i < Scenario->GetCount(); i++)
            types.push_back(Scenario->GetOperation(i)->GetType());
        return types;
    }
};

// Shared by all executors of one factory. Init appends to Runs and takes one entry from the front
// of Script, however many Execute passes follow.
struct CRecording {
    std::vector<CRecordedRun> Runs;
    std::deque<CScriptedRun> Script;
};

// Expects Init, then Execute until it answers true, then ReleaseContext. Between passes inProcess
// stays true, which is what InProcess and CurrentOperation report.
class CRecordingExecutor : public CTAExecutor {
public:
    // Keeps a reference, so the recording must outlive the executor.
    explicit CRecordingExecutor(CRecording& recording) : recording(recording) {}

    void Init(const CTAScenario& scenario, const PObj::CUnicodeString& name, TTAProgressMode mode,
              const CBatchPagesArray& pages) override
    {
        // A new run may not start while one is going on; the check comes before anything is
        // recorded or taken from the script.
        if (inProcess)
            POBJ_INTERNAL_ERROR();
        CRecordedRun run;
        CTAScenario::CopyScenario(scenario, *run.Scenario);
        run.Name = PObj::WideToUtf8(name.Ptr(), name.Length()).Ptr();
        run.ProgressMode = mode;
        run.Pages = ToVector(pages);
        PObj::CPtr<CBatchProcessUI> ui = new CBatchProcessUI(nullptr, name);
        // The attribute is set before the dialog is shown, and file processing is the one mode
        // that goes without it.
        if (mode != TAPM_ProcessFiles)
            ui->ChangeAttributes(0, CBatchProcessUI::A_DelayedShow);
        ui->ShowProgressDialog(true);
        run.UI = ui;
        context = new CTAExecuteContext(ui);
        scenarioName = name;
        // Taken before the push, so it is the new record's index: with two runs recorded it is 2.
        // An index survives the vector's growth where a pointer would not.
        runIndex = recording.Runs.size();
        recording.Runs.push_back(run);
        if (!recording.Script.empty()) {
            script = recording.Script.front();
            recording.Script.pop_front();
        } else {
            // An unscripted run ends at its first Execute with no result pages; the assignment
            // also drops what an earlier run left in this executor.
            script = CScriptedRun();
        }
    }
    // True means the run is over, whether finished or cancelled; false asks the caller to come
    // back for another pass.
    bool Execute() override
    {
        CRecordedRun& run = recording.Runs[runIndex];
        run.Executes++;
        run.InsertionPage = context->UITAContextParams().InsertionPage;
        run.DeniedProgressMessage = context->GetUI()->HasAttribute(CBatchProcessUI::A_DenyUpdateProgressMessage);
        inProcess = true;
        // A cancel made before this pass ends the run at once: the scripted attributes, effect and
        // result pages are all skipped.
        if (context->GetUI()->IsCancelled()) {
            inProcess = false;
            return true;
        }
        if (script.BusyPasses > 0) {
            script.BusyPasses--;
            runningPolls = 1;
            return false;
        }
        // The end attributes are set before Effect runs, while inProcess is still true, so Effect
        // sees the final UI state and can still ask for the current operation.
        context->GetUI()->ChangeAttributes(0, script.CancelReason | script.MessageAttributes);
        if (script.Effect)
            script.Effect();
        ToArray(script.ResultPages, context->GetPages());
        inProcess = false;
        return true;
    }
    bool InProcess() const override { return inProcess; }
    // The first operation of the run while it goes on.
    CTAOperation* CurrentOperation() const override
    {
        return inProcess ? recording.Runs[runIndex].Scenario->GetOperation(0) : nullptr;
    }
    bool IsOperationRunning() const override
    {
        // Asking uses up the poll, which is why the counter is mutable: after a busy pass the
        // first call answers true and the next false.
        if (runningPolls > 0) {
            runningPolls--;
            return true;
        }
        return false;
    }
    void ReleaseContext() override
    {
        // A run dropped halfway is marked cancelled in its UI. This must come before the base
        // class call, because it needs the context.
        if (inProcess && context)
            context->GetUI()->SetCancelled(16);
        inProcess = false;
        CTAExecutor::ReleaseContext();
    }

private:
    CRecording& recording;
    size_t runIndex = 0;
    CScriptedRun script;
    bool inProcess = false;
    mutable int runningPolls = 0;
};

// Hands the same recording to each executor it creates, so the factory must outlive them and a
// test can read all runs in one place.
class CRecordingFactory : public ITAExecutionFactory {
public:
    CTAExecutor* CreateExecutor() override { return new CRecordingExecutor(recording); }
    void NotifySimpleBatchProcess(const PObj::CUnicodeString& text) override
    {
        processTexts.push_back(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
    }

    CRecording recording;
    std::vector<std::string> processTexts;
};

// The statistics store's document counts, by bucket.
inline std::map<std::wstring, int>& DocumentBuckets()
{
    // Lives as long as the process, so counts would carry over between tests if SetUp did not
    // clear them.
    static std::map<std::wstring, int> buckets;
    return buckets;
}

// The entries are matched by position. The first one counts; the others do nothing, so the
// application can call them without effect.
inline const CStatisticsStoreFunctions* RecordingStore()
{
    static CStatisticsStoreFunctions functions = {
        [](const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t* value, int64_t count) {
            // A new bucket starts at zero, so counts of 1 and then 2 for the same value give 3.
            DocumentBuckets()[value] += static_cast<int>(count);
        },
        [](const std::map<std::wstring, int>&, int, int, int, int, int) {},
        [](int, const wchar_t*, const wchar_t*, const wchar_t*, int) {},
        [](int, bool, const wchar_t*, int) {},
        [](const PObj::CArray<PObj::CUnicodeString>&, bool) {},
        [](const wchar_t*, bool, bool, int) {},
        [](const wchar_t*, const wchar_t*, bool, int) {},
        [](const wchar_t*, bool, bool, int) {},
        [](const wchar_t*, int) {},
    };
    return &functions;
}

// Answers every object-library question with one answer and keeps the texts.
class CScriptedMessageBoxes : public PObj::CMessageHandler {
public:
    explicit CScriptedMessageBoxes(int answer) : answer(answer) {}
    // Text and style are added together, so asked[i] and styles[i] belong to the same question.
    int ShowMessage(HWND, const PObj::CUnicodeString& text, const PObj::CUnicodeString&, UINT style) override
    {
        asked.push_back(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
        styles.push_back(style);
        return answer;
    }
    // Takes the text only and does not delete the exception.
    void ShowWarning(PObj::CException* exception) override
    {
        const PObj::CUnicodeString text = exception->MessageText();
        warnings.push_back(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
    }
    // Read at each question, so a test can change it between two of them.
    int answer;
    std::vector<std::string> asked;
    std::vector<UINT> styles;
    std::vector<std::string> warnings;
};

// An ordinary document folder at the path with the pages (small images), closed.
inline std::string MakeDocumentFolder(const std::string& path, int pages)
{
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(SettingsTesting::Wide(path));
    for (int i = 0; i < pages; i++) {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 40;
        fixture.Height = 40;
        EngineTesting::AddPage(batch.Ptr(), fixture);
    }
    // One commit covers all the added pages and comes before the folder is closed.
    batch->GetPages()->Commit();
    batch->Close();
    return path;
}

// The application with its document, settings, frame and recording executor; untitled folders
// under the private state folder of the test.
class CPacketDocTest : public SettingsTesting::CSettingsTest {
protected:
    // The base class goes first because the state path is built from its folder. The state folder
    // and the global pointers must be in place before InitInstance runs.
    void SetUp() override
    {
        SettingsTesting::CSettingsTest::SetUp();
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        CPelmDebugSupport::GetInstance().SetUntitledBatchFolder(PObj::CUnicodeString());
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
        SetTAExecutionFactory(&factory);
        SetMainFrame(&frame);
        SetPelmApp(&application);
        // What stops the start is told with the step it was in; the tear-down undoes what was set.
        bool started = false;
        // Exceptions arrive as pointers, so the text is copied before Delete. FAIL leaves SetUp
        // and skips the test body, but TearDown still runs.
        try {
            started = application.InitInstance();
        } catch (PObj::CException* e) {
            const PObj::CUnicodeString text = e->MessageText();
            e->Delete();
            FAIL() << "the application's start failed after step \""
                   << (application.GetStartupTrace().empty() ? std::string() : application.GetStartupTrace().back())
                   << "\": " << PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
        }
        ASSERT_TRUE(started);
        document = GetPacketDoc();
        // Installed after the start, so the buckets hold only what the test itself causes.
        SetStatisticsStoreFunctions(RecordingStore());
        DocumentBuckets().clear();
    }
    // The application exits while the frame, factory and store are still set; only then are the
    // globals cleared, as they point into this fixture.
    void TearDown() override
    {
        application.ExitInstance();
        SetPelmApp(nullptr);
        SetMainFrame(nullptr);
        SetTAExecutionFactory(nullptr);
        SetStatisticsStoreFunctions(nullptr);
        NSAlertResponder::reset();
        CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
        // The debug options belong to a single shared instance, so a value set by one test would
        // reach the next.
        debug.GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_DisableCarefulUIQuestions, false);
        debug.GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DisableParallelOperations, false);
        SettingsTesting::CSettingsTest::TearDown();
    }

    // A new untitled document with the pages (small images), the first one open.
    void CreateWithPages(int pages)
    {
        document->CreateUntitledBatch(false);
        AddPages(pages);
        // Page numbers start at 1; with no pages there is nothing to open.
        if (pages > 0)
            document->OpenPage(document->GetPageByNumber(1), 2);
    }
    void AddPages(int pages)
    {
        for (int i = 0; i < pages; i++) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 40;
            fixture.Height = 40;
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        document->Batch()->GetPages()->Commit();
    }
    // An ordinary document folder with the pages, closed.
    std::string MakeDocumentFolder(const std::string& name, int pages)
    {
        // The namespace is needed: the plain name would find this method, which hides the free
        // function.
        return PacketDocTesting::MakeDocumentFolder(folder + "/" + name, pages);
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // The raw pointer holds no reference, so it is good only while something else keeps the page.
    IBatchPage* Page(int number) const { return document->GetPageByNumber(number).Ptr(); }
    std::vector<int> Numbers(const CBatchPagesArray& pages) const
    {
        std::vector<int> numbers;
        for (int i = 0; i < pages.Size(); i++)
            numbers.push_back(pages[i]->GetNumber());
        return numbers;
    }
    // Numbers are read now, not when the run was recorded, so a later renumbering shows in the
    // result.
    std::vector<int> Numbers(const std::vector<PObj::CPtr<IBatchPage>>& pages) const
    {
        std::vector<int> numbers;
        for (const PObj::CPtr<IBatchPage>& page : pages)
            numbers.push_back(page->GetNumber());
        return numbers;
    }
    std::string Title() const { return SettingsTesting::Narrow(frame.GetDocumentTitle()); }
    // Must match the XDG_STATE_HOME value set in SetUp.
    std::string UntitledBase() const { return folder + "/state/Pelmark/untitled"; }

    // Members are destroyed in reverse order, so the application goes before the frame, and the
    // factory with its recording goes last.
    CRecordingFactory factory;
    CMainFrame frame;
    CPelmApp application;
    // Not owned; null until the application has started.
    CPacketDoc* document = nullptr;
};

}  // namespace PacketDocTesting
