// The task-automation tests' fixture: the document with the system's own executor, a document
// object that records the calls the processing display makes, and operations that play a script
// of steps (shared by every copy, since the executor runs a copy of the scenario).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "PObjTesting.h"
#include "PageGenerator.h"
#include "PacketDocTesting.h"
#include "VQAppCore/BatchProcessUI.h"
#include "VQAppCore/TAExecutor.h"
#include "VQAppCore/VQDocument.h"

namespace TATesting {

// A small page of six words as a device would deliver it, written as PNG.
inline bool WriteScannedPage(const std::string& path, unsigned seed)
{
    PageGenerator::CPage page;
    page.Width = 400;
    page.Height = 300;
    PageGenerator::CText text;
    text.Left = 20;
    text.Top = 20;
    text.Width = 360;
    text.Text = PageGenerator::SampleWords(seed, 6);
    page.Texts.push_back(text);
    return PageGenerator::WritePng(page, path);
}

inline std::string Narrow(const NSString* text)
{
    return text ? std::string(text->UTF8String()) : std::string();
}

// Records, in order, the messages the core sends to the document object.
class CRecordingDocument : public VQDocument {
public:
    CRecordingDocument(CPacketDoc* document, CPacketWrapper* wrapper) : VQDocument(document, wrapper) {}

    void setBatchProcess(CBatchProcessUI* process) override
    {
        calls.push_back(process ? "setBatchProcess" : "setBatchProcess nil");
        VQDocument::setBatchProcess(process);
    }
    void setProcessState(int state) override
    {
        calls.push_back("setProcessState " + std::to_string(state));
        VQDocument::setProcessState(state);
    }
    void beginProcessReport() override { record("beginProcessReport", [&] { VQDocument::beginProcessReport(); }); }
    void endProcessReport() override { record("endProcessReport", [&] { VQDocument::endProcessReport(); }); }
    void cancelProccessReport() override { record("cancelProccessReport", [&] { VQDocument::cancelProccessReport(); }); }
    void beginModalReport() override { record("beginModalReport", [&] { VQDocument::beginModalReport(); }); }
    void endModalReport() override { record("endModalReport", [&] { VQDocument::endModalReport(); }); }
    void cleanDocumentMessage() override { record("cleanDocumentMessage", [&] { VQDocument::cleanDocumentMessage(); }); }
    void setProgress(NSInteger value) override
    {
        calls.push_back("setProgress " + std::to_string(value));
        VQDocument::setProgress(value);
    }
    void setSourceText(const NSString* text) override
    {
        if (recordTexts)
            calls.push_back("setSourceText " + Narrow(text));
        VQDocument::setSourceText(text);
    }
    void setCommentString(const NSString* text) override
    {
        if (recordTexts)
            calls.push_back("setCommentString " + Narrow(text));
        VQDocument::setCommentString(text);
    }
    void addMessage(CMessageDelegate* message, int collection) override
    {
        calls.push_back("addMessage " + std::to_string(message->severity()) + " " + Narrow(message->text()) + " " +
                        std::to_string(collection));
        VQDocument::addMessage(message, collection);
    }

    std::vector<std::string> calls;
    bool recordTexts = false;

private:
    template <typename F>
    void record(const char* name, F&& call)
    {
        calls.push_back(name);
        call();
    }
};

// One step of a scripted operation: what Execute answers, whether the asynchronous part is then
// complete, and what the step does first.
struct CStep {
    bool result = true;
    bool asyncCompleted = true;
    std::function<void(CTAExecuteContext*)> action;
};

// The script and the record of an operation, shared by its copies.
struct CScript {
    std::vector<CStep> steps;
    std::vector<int> executed;
    int updates = 0;
    // Steps of UpdateAsyncStep until the asynchronous part completes (0: never by itself).
    int updatesToComplete = 1;
    std::vector<bool> breaks;
    bool asyncCompleted = true;
    // Whether the operation wakes its executor, and the wake-up it was given.
    bool wakes = false;
    std::function<void()> wakeUp;
};

class CScriptedOperation : public CTAOperation {
public:
    explicit CScriptedOperation(std::shared_ptr<CScript> script, TTAOperationType type = TAOT_DeleteText)
        : CTAOperation(type), script(std::move(script))
    {
    }
    CTAOperation* Clone() const override { return new CScriptedOperation(script, GetType()); }
    bool Execute(int step, CTAExecuteContext* context) override
    {
        script->executed.push_back(step);
        if (step >= static_cast<int>(script->steps.size())) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        const CStep& current = script->steps[step];
        inExecute = true;
        try {
            if (current.action)
                current.action(context);
        } catch (...) {
            inExecute = false;
            throw;
        }
        inExecute = false;
        script->asyncCompleted = current.asyncCompleted;
        return current.result;
    }
    bool IsInExecute() const override { return inExecute; }
    bool IsAsyncStepCompleted() const override { return script->asyncCompleted; }
    void UpdateAsyncStep() override
    {
        script->updates++;
        if (script->updatesToComplete > 0 && script->updates >= script->updatesToComplete)
            script->asyncCompleted = true;
    }
    bool SetAsyncWakeUp(std::function<void()> wakeUp) override
    {
        if (!script->wakes)
            return false;
        script->wakeUp = std::move(wakeUp);
        return true;
    }
    void BreakProcessing(CTAExecuteContext* context, bool byUser) override
    {
        CTAOperation::BreakProcessing(context, byUser);
        script->breaks.push_back(byUser);
        script->asyncCompleted = true;
    }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray&) const override {}
    PObj::CUnicodeString GetAction() const override { return PObj::CUnicodeString(); }
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState&) const override
    {
        return PObj::CUnicodeString();
    }
    void DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}

private:
    std::shared_ptr<CScript> script;
    bool inExecute = false;
};

// A script of synchronous steps: every step but the last answers false.
inline std::shared_ptr<CScript> SyncScript(int steps)
{
    auto script = std::make_shared<CScript>();
    for (int i = 0; i < steps; i++) {
        CStep step;
        step.result = i == steps - 1;
        script->steps.push_back(step);
    }
    return script;
}

// The executor with its scenario in view.
class CInspectableExecutor : public CTAExecutor {
public:
    int ScenarioSize() const { return scenario.Size(); }
    int Index() const { return index; }
};

// The application and its document with the system's own executor, a document object that records,
// and the virtual clock.
class CTATest : public PacketDocTesting::CPacketDocTest {
protected:
    void SetUp() override
    {
        PacketDocTesting::CPacketDocTest::SetUp();
        // The application again, now with the system's own executor.
        application.ExitInstance();
        SetPelmApp(nullptr);
        SetTAExecutionFactory(nullptr);
        SetPelmApp(&application);
        ASSERT_TRUE(application.InitInstance());
        document = GetPacketDoc();
    }
    void TearDown() override
    {
        frame.GetBatchView()->SetDocumentDelegate(nullptr);
        recording.reset();
        PacketDocTesting::CPacketDocTest::TearDown();
    }
    // A document with the pages and the recording document object.
    void CreateDocument(int pages)
    {
        CreateWithPages(pages);
        recording = NSRef<CRecordingDocument>::adopt(new CRecordingDocument(document, frame.GetBatchView()));
        frame.GetBatchView()->SetDocumentDelegate(recording.get());
    }
    void RunForSeconds(double seconds)
    {
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + seconds));
    }
    // The messages of the operations, as "severity text".
    std::vector<std::string> PaneMessages() const
    {
        std::vector<std::string> texts;
        NSMutableArray* list = recording->messages(1);
        for (NSUInteger i = 0; i < list->count(); i++) {
            CMessageDelegate* message = dynamic_cast<CMessageDelegate*>(list->objectAtIndex(i));
            texts.push_back(std::to_string(message->severity()) + " " + Narrow(message->text()));
        }
        return texts;
    }

    NSRef<CRecordingDocument> recording;
    VirtualClock clock{1000.0};
};

}  // namespace TATesting
