// The scenario test: a unit test of the test framework ("AutoTasks.ScenarioTest") that runs a
// whole scenario on an engine batch without the application and reports the run.
//
// Its description (the test item's element): "batch" (a batch folder to open; none: a new batch
// "<prefix>scenarioTestBatch - <GUID>" in the temporary folder), "prefix", "pages" (page numbers
// and ranges of the opened batch, "1-3,5"; none: all), "doInsertPageTimingInReport", and the child
// "taScenario" with the scenario in its XML form. A run fails with ERR_QX_ERRORS_IN_TEST after its
// report when any error was reported during it.
#pragma once

#include "AutoTasks/Scenario.h"
#include "Toolset/Tools/RangeParser.h"
#include "Toolset/Reports/TestExecutor.h"

namespace TA {

class CTestExecuteContext;

// "AutoTasks.ScenarioTest".
class AUTOTASKS_API CScenarioTest : public IUnitTest {
public:
    CScenarioTest();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    void Run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* node) override;

private:
    void run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* node);

    PObj::CUnicodeString batchPath;
    PObj::CUnicodeString prefix;
    CRangeParser::CRanges pages;  // bits: pages from 0
    bool insertPageTiming = false;
    PObj::CPtr<IScenario> scenario;
};

// Runs a scenario for the test and serves as all its engine callbacks: errors reported during the
// run are counted.
class AUTOTASKS_API CTestExecutor : public IProcessingCallback, public IBatchAddImagesCallback, public IPagesProcessingCallback {
public:
    CTestExecutor(IUnitTestCallback* callback, bool insertPageTiming);

    // Every operation in order, the batch statistic, then ERR_QX_ERRORS_IN_TEST after errors.
    void Execute(IScenario* scenario, IBatch* batch, const CBatchPagesArray& pages,
                 XERCES_CPP_NAMESPACE::DOMElement* report);
    int GetErrorCount() const { return errorCount; }

    void PumpMessages() override;
    bool IsCancelled() override;
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override;
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}
    void ReportProcessingProgress(int, int, int, int) override {}
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override;
    bool RequestPasswordCallback(const PObj::CUnicodeString&, PObj::CUnicodeString&, bool) override { return false; }
    void GetPagesToOpen(const PObj::CUnicodeString&, const PObj::CUnicodeString&, PObj::CArray<int>&) override {}
    void ReportPagesProcessingProgress(int, int) override {}
    void NotifyBeginProcessingPage(IBatchPage*) override {}
    void NotifyEndProcessingPage(IBatchPage*) override {}
    void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                                     Engine::TBatchPageWarningType type) override;
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override {}
    void ReportPagePercentage(IBatchPage*, int) override {}

private:
    void runOperation(IOperation* operation, CTestExecuteContext* context);
    void writeBatchStatistic(CTestExecuteContext* context, XERCES_CPP_NAMESPACE::DOMElement* report);

    IUnitTestCallback* callback;
    bool insertPageTiming;
    int errorCount = 0;
};

// The execution context of a scenario test. The report holds no page timing yet, so the context
// keeps no insertPageTiming of its own.
class AUTOTASKS_API CTestExecuteContext : public IExecuteContext {
public:
    CTestExecuteContext(IBatch* batch, const CBatchPagesArray& pages, IProcessingCallback* processingCallback,
                        IBatchAddImagesCallback* addImagesCallback, IPagesProcessingCallback* pagesCallback,
                        XERCES_CPP_NAMESPACE::DOMElement* reportRoot, bool insertPageTiming);

    IBatch* GetBatch() override;
    CBatchPagesArray& GetPages() override { return pages; }
    void SetPages(const CBatchPagesArray& given) override { given.CopyTo(pages); }
    IBatchAddImagesCallback* AddImagesCallback() override { return addImagesCallback; }
    IPagesProcessingCallback* PagesProcessingCallback() override { return pagesCallback; }
    IProcessingCallback* ProcessingCallback() override { return processingCallback; }
    IScanningCallback* ScanningCallback() override { return nullptr; }
    XERCES_CPP_NAMESPACE::DOMElement* GetReportRoot() override;
    // A new child of the report root becomes the current report element.
    XML::CXmlElement NextReportElement(const PObj::CUnicodeString& name);

private:
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
    PObj::CPtr<IProcessingCallback> processingCallback;
    PObj::CPtr<IBatchAddImagesCallback> addImagesCallback;
    PObj::CPtr<IPagesProcessingCallback> pagesCallback;
    XML::CXmlElement reportRoot;
    XML::CXmlElement current;
};

// Memory figures of a process for reports. Gathering them is platform work this system does not
// do: Update leaves them 0.
class AUTOTASKS_API CTestMemoryCounter {
public:
    explicit CTestMemoryCounter(HANDLE process = nullptr) { SetProcess(process); }
    void SetProcess(HANDLE process);
    void Reset();
    bool IsActive() const;
    void Update() {}
    void WriteResults(XML::CXmlElement& element) const;

private:
    HANDLE process = nullptr;
    uint32_t pageFaultsBefore = 0, pageFaultsAfter = 0, memoryBefore = 0, memoryAfter = 0, other = 0, maxMemory = 0;
};

}  // namespace TA
