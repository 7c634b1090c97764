// The scenario test, its executor and context.
#include "AutoTasks/ScenarioTest.h"

#include "../Tools/OperationTools.h"
#include "Engine/Session.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/PortSync.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"
#include "ShellTools/PageLocks.h"
#include "ShellTools/ShellBatchTools.h"
#include "Toolset/Tools/ComGuid.h"
#include "Toolset/Tools/RangeParser.h"

namespace TA {

namespace {

// These constants register their texts during static initialization, before a test object can
// raise or report them.
const PObj::CError ERR_QX_ERRORS_IN_TEST =
    OperationTools::RegisteredError(L"ERR_QX_ERRORS_IN_TEST", L"The scenario test found errors.");
const PObj::CError ERR_TA_MISSING_ELEMENT =
    OperationTools::RegisteredError(L"ERR_TA_MISSING_ELEMENT", L"The scenario test has no element \"%0\".");
const PObj::CMessage MSG_TA_NOT_ALL_REQUIRED_PAGES_PROCESSED = OperationTools::RegisteredMessage(
    L"MSG_TA_NOT_ALL_REQUIRED_PAGES_PROCESSED", L"Not all of the required pages have been processed.");

// The test is created by this name, in the same way as its constructor creates the scenario by
// name.
PObj::CClassRegistrar<CScenarioTest> scenarioTestRegistrar(L"AutoTasks.ScenarioTest");

const char testPath[] = "Source/Test/ScenarioTest";
const char executorPath[] = "Source/Test/TestExecutor";
const char contextPath[] = "Source/Test/TestExecuteContext";

// Page numbers from 1: "1-3, 5". Held as ranges, so that reading "1-2147483647" costs no more
// than reading "1-2".
struct CPageRangeConverter {
    // Writing and reading use a parser built with the same first number, 1, so a text written here
    // reads back as the same ranges.
    static PObj::CUnicodeString UnicodeStr(const CRangeParser::CRanges& pages) { return CRangeParser(1).GetString(pages); }
    static bool Value(const PObj::CUnicodeString& text, CRangeParser::CRanges& pages)
    {
        // Parsing goes into a local, so the caller's ranges keep their old value when the text is
        // malformed.
        CRangeParser::CRanges read;
        int errorStart = 0, errorEnd = 0;
        if (!CRangeParser(1).Parse(text, read, errorStart, errorEnd))
            return false;
        pages = read;
        return true;
    }
};

// Ends the engine's run, whichever way the test leaves.
void endOfRun()
{
    OperationTools::CreateAs<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")->EndOfRun();
}

}  // namespace

// The scenario is created up front because the data exchange fills an existing object and does not
// make one.
CScenarioTest::CScenarioTest() : scenario(OperationTools::CreateAs<IScenario>(L"AutoTasks.Scenario")) {}

// One routine serves both directions: the mode given to the exchange object decides whether the
// attributes are read or written.
void CScenarioTest::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"batch", batchPath);
    XMLDDX_Attribute(ddx, L"prefix", prefix);
    XMLDDX_Attribute(ddx, L"doInsertPageTimingInReport", insertPageTiming);
    XMLDDX_TypeAttribute<CRangeParser::CRanges, CPageRangeConverter>(ddx, L"pages", pages);
    // The pointer is also null once the test has run, since run drops the scenario, so the
    // exchange has to come before Run.
    if (!scenario)
        PObj::GenerateInternalError(0, testPath, 45);
    // The description is outside data: a test without its scenario is its check error.
    if (!ddx.DDX_XMLDDEObject(L"taScenario", scenario.Ptr()))
        PObj::GenerateCheck(ERR_TA_MISSING_ELEMENT, L"taScenario");
}

void CScenarioTest::Run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* node)
{
    // A test object runs its scenario once: a second run has none.
    if (!scenario) {
        PObj::GenerateInternalError(0, testPath, 52);
        return;
    }
    // The session is a local of this function, so it outlives the whole of run, including the
    // closing of the batch in its error path. The modes are set before Initialize.
    PObj::CPtr<IUserSession> session = OperationTools::CreateAs<IUserSession>(L"Engine.UserSession");
    session->SetModes(0x80);
    session->Initialize();
    run(callback, node);
}

// Opens the named batch or creates a temporary one, picks the pages, lets an executor run the
// scenario and then cleans up. The opened flag tells the handler below whether there is a batch to
// close, because an exception can come before Open or Create has succeeded.
void CScenarioTest::run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* node)
{
    XML::CXmlElement root = XML::CXmlElement(node).AppendChild(L"CScenarioTest.Report");
    PObj::CPtr<IBatch> batch;
    bool opened = false;
    try {
        batch = OperationTools::CreateAs<IBatch>(L"Engine::IBatch");
        CBatchPagesArray selected;
        if (!batchPath.IsEmpty()) {
            batch->Open(batchPath);
            opened = true;
            IBatchPages* batchPages = batch->GetPages();
            // No page ranges means the whole batch.
            if (pages.IsEmpty()) {
                for (int i = 0; i < batchPages->GetCount(); i++)
                    selected.Add(batchPages->GetItem(i));
            } else {
                // A page beyond the batch ends the walk at once, however far the ranges reach.
                for (int run = 0; run < pages.Count(); run++) {
                    // The range values serve directly as indexes from 0. The 64-bit counter can
                    // step past a Last of 2147483647 and end the loop, where a 32-bit int would
                    // overflow.
                    for (long long i = pages[run].First; i <= pages[run].Last; i++) {
                        PObj::CPtr<IBatchPage> page =
                            i < batchPages->GetCount() ? batchPages->GetItem(static_cast<int>(i)) : PObj::CPtr<IBatchPage>();
                        if (!page) {
                            PObj::GenerateInternalError(0, testPath, 72);
                            return;
                        }
                        selected.Add(page);
                    }
                }
            }
        } else {
            // The new GUID keeps the folder names of separate runs apart, even when they share a
            // prefix. The selection stays empty in this branch, as a new batch starts without
            // chosen pages.
            const PObj::CUnicodeString name =
                prefix + L"scenarioTestBatch - " + COM::CGuid::CreateNewUniqueGuid().ToString();
            batch->Create(PObj::FileSystem::MergePath(PObj::TempFile::GetTemporaryDir(), name));
            opened = true;
        }
        root.SetAttribute(L"testBatch", batch->GetPath());
        {
            // The inner block ends the mode switcher and releases the executor before the scenario
            // is dropped and the batch closed.
            ShellBatchTools::CEngineModeSwitcher modes(0x800, 0);
            PObj::CPtr<CTestExecutor> executor(new CTestExecutor(callback, insertPageTiming));
            executor->Execute(scenario.Ptr(), batch.Ptr(), selected, root.GetInterfacePtr());
        }
        // Dropping the scenario here makes a later Run stop at its null check. It also gives up
        // this object's hold on the operations while the batch is still open.
        scenario = PObj::CPtr<IScenario>();
        batch->Close();
        // Cleared once Close has returned, so that an exception from endOfRun does not make the
        // handler close the batch a second time.
        opened = false;
        endOfRun();
    } catch (...) {
        // The batch is closed on every path, so that its folder and locks are not left held.
        scenario = PObj::CPtr<IScenario>();
        if (opened) {
            try {
                batch->Close();
            } catch (PObj::CException* e) {
                // An exception object from this second attempt is deleted here, so the rethrow
                // below passes on the first failure, the one that explains the test's result.
                e->Delete();
            }
        }
        endOfRun();
        throw;
    }
}

CTestExecutor::CTestExecutor(IUnitTestCallback* callback, bool insertPageTiming)
    : callback(callback), insertPageTiming(insertPageTiming)
{
    if (!callback)
        PObj::GenerateInternalError(0, executorPath, 34);
}

// Runs the operations in scenario order against one shared context. The executor passes itself as
// all three callbacks, so errors reported during any operation add up in errorCount and are judged
// once at the end.
void CTestExecutor::Execute(IScenario* scenario, IBatch* batch, const CBatchPagesArray& pages,
                            XERCES_CPP_NAMESPACE::DOMElement* report)
{
    if (!batch || batch->GetPath().IsEmpty()) {
        PObj::GenerateInternalError(0, executorPath, 39);
        return;
    }
    PObj::CPtr<CTestExecuteContext> context(
        new CTestExecuteContext(batch, pages, this, this, this, report, insertPageTiming));
    for (int i = 0; i < scenario->Count(); i++)
        runOperation(scenario->Item(i), context.Ptr());
    // The statistic is written before the error count is checked, so a test that fails on counted
    // errors still has it in its report. An exception thrown by an operation skips both.
    writeBatchStatistic(context.Ptr(), report);
    PObj::check(errorCount == 0, ERR_QX_ERRORS_IN_TEST);
}

void CTestExecutor::runOperation(IOperation* operation, CTestExecuteContext* context)
{
    // The context's current element must be set before the operation starts, because GetReportRoot
    // hands out this element and fails while there is none.
    XML::CXmlElement element = context->NextReportElement(L"operation");
    const PObj::CUnicodeString className = PObj::GetObjectClassName(operation);
    element.SetAttribute(L"class", className);
    DebugTools::CReportNodeMarker marker(element.GetInterfacePtr(), className);
    // Execute returns true when the operation is finished and false when the step left work
    // running. An operation that returns false for step 0 and true for step 1 is polled after step
    // 0 until it stops running, then called once more, which ends the loop.
    for (int step = 0;; step++) {
        if (operation->Execute(step, context))
            break;
        // The state is refreshed once before the first IsRunning test, so a step that is already
        // over costs no sleep.
        operation->Update();
        while (operation->IsRunning()) {
            callback->SleepPumpingMessages(100);
            operation->Update();
        }
    }
    IProcessingCallback* processing = context->ProcessingCallback();
    // Pages left out are expected after a cancel, so the message is held back then. It goes out as
    // a warning, which NotifyProcessingMessage does not count, so it does not fail the test.
    if ((operation->GetProcessResult() & PPR_NotAllRequiredPagesProcessed) && !processing->IsCancelled())
        processing->NotifyProcessingMessage(MSG_TA_NOT_ALL_REQUIRED_PAGES_PROCESSED.Text(), Engine::WS_Warning);
}

void CTestExecutor::writeBatchStatistic(CTestExecuteContext* context, XERCES_CPP_NAMESPACE::DOMElement* report)
{
    if (!context) {
        PObj::GenerateInternalError(0, executorPath, 78);
        return;
    }
    // The lock covers the pages until the function returns, so it is held for all the reads in the
    // loop.
    CPagesTmpLock lock(context->GetBatch(), context->GetPages());
    unsigned total = 0, second = 0;
    const CBatchPagesArray& pages = context->GetPages();
    for (int i = 0; i < pages.Size(); i++) {
        PObj::CPtr<IBatchPageEvent> event = pages[i]->GetRecognizedEvent();
        // Pages without recognition results add nothing to either sum.
        if (!event || event->IsEmpty())
            continue;
        int pageTotal = 0, pageSecond = 0;
        pages[i]->GetSymbolCounts(pageTotal, pageSecond);
        total += static_cast<unsigned>(pageTotal);
        second += static_cast<unsigned>(pageSecond);
    }
    // Without symbols there is no ratio to report: the element is left out and the division below
    // never sees a zero divisor.
    if (total == 0)
        return;
    // MulDiv keeps the product in 64 bits and rounds to the nearest whole number. With a total of
    // 3 and a second count of 2 it gives 67, and the attribute reads "3/2(67%)".
    const unsigned percent =
        static_cast<unsigned>(::MulDiv(static_cast<int>(second), 100, static_cast<int>(total)));
    XML::CXmlElement statistic = XML::CXmlElement(report).AppendChild(L"batchStatistic");
    statistic.SetAttribute(L"symbols", PObj::CUnicodeString::Formatted(L"%u/%u(%u%%)", total, second, percent));
}

void CTestExecutor::PumpMessages()
{
    if (!callback) {
        PObj::GenerateInternalError(0, executorPath, 100);
        return;
    }
    // A sleep of 0 handles waiting messages without adding the delay that runOperation uses
    // between polls.
    callback->SleepPumpingMessages(0);
}

bool CTestExecutor::IsCancelled()
{
    if (!callback) {
        PObj::GenerateInternalError(0, executorPath, 106);
        return false;
    }
    return callback->IsCanceled();
}

// Just the severity matters here: errors raise the count that Execute checks, while warnings and
// the message text are dropped.
void CTestExecutor::NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity severity)
{
    if (severity == Engine::WS_Error)
        errorCount++;
}

// This callback has no severity, so any image that could not be added counts as an error.
void CTestExecutor::ReportAddImageError(const PObj::CUnicodeString&, const PObj::CUnicodeString&)
{
    errorCount++;
}

void CTestExecutor::NotifyPageProcessingMessage(IBatchPage*, const PObj::CUnicodeString&, Engine::TWarningSeverity severity,
                                                Engine::TBatchPageWarningType)
{
    if (severity == Engine::WS_Error)
        errorCount++;
}

CTestExecuteContext::CTestExecuteContext(IBatch* batch, const CBatchPagesArray& givenPages,
                                         IProcessingCallback* processingCallback,
                                         IBatchAddImagesCallback* addImagesCallback,
                                         IPagesProcessingCallback* pagesCallback,
                                         XERCES_CPP_NAMESPACE::DOMElement* reportRoot, bool)
    : batch(batch),
      processingCallback(processingCallback),
      addImagesCallback(addImagesCallback),
      pagesCallback(pagesCallback),
      reportRoot(reportRoot)
{
    // The context keeps its own page list, so later changes to the caller's array do not reach the
    // operations.
    givenPages.CopyTo(pages);
    // The parameter hides the member of the same name, and it is a raw DOM pointer. The member is
    // the wrapper that has SetAttribute, hence the explicit this.
    this->reportRoot.SetAttribute(L"dllBuild", L"12.0.100.501");
}

IBatch* CTestExecuteContext::GetBatch()
{
    if (!batch || batch->GetPath().IsEmpty()) {
        PObj::GenerateInternalError(0, contextPath, 37);
        return nullptr;
    }
    return batch.Ptr();
}

// Returns the element of the operation now running, not the root of the whole report, so what an
// operation writes lands under its own node.
XERCES_CPP_NAMESPACE::DOMElement* CTestExecuteContext::GetReportRoot()
{
    if (current.IsNull()) {
        PObj::GenerateInternalError(0, contextPath, 68);
        return nullptr;
    }
    return current.GetInterfacePtr();
}

XML::CXmlElement CTestExecuteContext::NextReportElement(const PObj::CUnicodeString& name)
{
    // Replacing current redirects all later GetReportRoot calls to the new element. Earlier
    // elements stay in the report.
    current = reportRoot.AppendChild(name);
    return current;
}

// Figures gathered for the previous process would be meaningless for the new one, so they are
// cleared together with the change of handle.
void CTestMemoryCounter::SetProcess(HANDLE given)
{
    process = given;
    Reset();
}

// The process handle is kept, so measuring can start again for the same process.
void CTestMemoryCounter::Reset()
{
    pageFaultsBefore = pageFaultsAfter = memoryBefore = memoryAfter = other = maxMemory = 0;
}

bool CTestMemoryCounter::IsActive() const
{
    // A process handle becomes signalled when the process ends. The wait has a timeout of 0, so it
    // returns at once: 0 means ended, WAIT_TIMEOUT means still running.
    return process && ::WaitForSingleObject(process, 0) != 0;
}

void CTestMemoryCounter::WriteResults(XML::CXmlElement& element) const
{
    const double mebibyte = 1024.0 * 1024.0;
    element.SetAttribute(L"handle", PObj::CUnicodeString::Formatted(L"0x%X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(process))));
    element.SetAttribute(L"pageFaults", PObj::UnicodeStr(static_cast<long long>(pageFaultsAfter) - pageFaultsBefore));
    element.SetAttribute(L"memoryBefore", PObj::UnicodeStr(memoryBefore / mebibyte));
    element.SetAttribute(L"memoryAfter", PObj::UnicodeStr(memoryAfter / mebibyte));
    element.SetAttribute(L"maxMemory", PObj::UnicodeStr(maxMemory / mebibyte));
    // This is the peak above the starting level, not the difference between after and before: a
    // peak of 150 MiB from a start of 50 gives 100. Subtracting as doubles lets a peak below the
    // start come out negative instead of wrapping round.
    element.SetAttribute(L"usedMemory", PObj::UnicodeStr((static_cast<double>(maxMemory) - memoryBefore) / mebibyte));
}

}  // namespace TA
