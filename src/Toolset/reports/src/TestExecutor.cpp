#include "Toolset/Reports/TestExecutor.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "Cocoa/NSRunLoop.h"
#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/LastError.h"
#include "PObj/Messages.h"
#include "Toolset/FileSystem/FileSystemEx.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Diagnostics/TestExecutePump.h"

using PObj::CUnicodeString;
using XERCES_CPP_NAMESPACE::DOMElement;

namespace DebugTools {

namespace {

const char TestExecutorSource[] = "Src/TestExecutor";

PObj::CError RegisteredNameError()
{
    PObj::RegisterMessageText(L"ERR_TOOLS_TEST_NOT_PLAIN_FILE_NAME",
                              L"\"%0\" is not a plain file name in the resources folder.");
    return PObj::CError(L"ERR_TOOLS_TEST_NOT_PLAIN_FILE_NAME");
}

PObj::CError RegisteredModuleError()
{
    PObj::RegisterMessageText(L"ERR_TOOLS_TEST_MODULE_MISSING", L"The test module %0 is not in the program's folder %1.");
    return PObj::CError(L"ERR_TOOLS_TEST_MODULE_MISSING");
}

// A waiting test keeps the user interface alive: the main thread dispatches the pending events of
// the application between the passes (other threads have no events to serve).
void PumpEvents()
{
    if (NSRunLoop::isMainThread())
        CTestExecuteCallback_pumpInternal();
}

bool EndsWith(const CUnicodeString& text, const wchar_t* suffix)
{
    const int length = static_cast<int>(wcslen(suffix));
    return text.Length() >= length && text.Right(length) == suffix;
}

// A name that stays inside its folder: not empty, no separators, not "." or "..".
bool IsPlainFileName(const CUnicodeString& name)
{
    return !name.IsEmpty() && name != L"." && name != L".." && name.FindOneOf(L"/\\") < 0;
}

void CheckPlainFileNames(const PObj::CArray<CUnicodeString>& names)
{
    for (int i = 0; i < names.Size(); i++)
        PObj::check(IsPlainFileName(names[i]), ERR_TOOLS_TEST_NOT_PLAIN_FILE_NAME, names[i]);
}

void ApplyProfiles(const CUnicodeString& folder, const PObj::CArray<CUnicodeString>& profiles)
{
    for (int i = 0; i < profiles.Size(); i++) {
        PObj::CPtr<DelayLoad::CProfile> profile(new DelayLoad::CProfile);
        profile->Load(PObj::FileSystem::Merge(folder, profiles[i]));
        profile->Apply(false, CUnicodeString());
    }
}

// x.dll is the library libx.so.
void LoadModules(const CUnicodeString& folder, const PObj::CArray<CUnicodeString>& modules)
{
    for (int i = 0; i < modules.Size(); i++) {
        CUnicodeString file = modules[i];
        file.Replace(L".dll", L".so");
        const CUnicodeString path = PObj::FileSystem::Merge(folder, L"lib" + file);
        // A module that is not there is named, not reported as the loader's file error.
        if (!PObj::FileSystem::AccessFile(path, 0)) {
            CUnicodeString shown = folder;
            while (shown.Length() > 1 && shown[shown.Length() - 1] == L'/')
                shown = shown.Left(shown.Length() - 1);
            PObj::GenerateCheck(ERR_TOOLS_TEST_MODULE_MISSING, L"lib" + file, shown, CUnicodeString());
        }
        PObj::LoadModule(path);
    }
}

// y.dll is the message library liby.so when it is there; any other name is a resource prefix.
void AddResources(const CUnicodeString& folder, const PObj::CArray<CUnicodeString>& resources)
{
    for (int i = 0; i < resources.Size(); i++) {
        const CUnicodeString& name = resources[i];
        const CUnicodeString file =
            EndsWith(name, L".dll") ? CUnicodeString::Formatted(L"lib%s.so", name.Left(name.Length() - 4).Ptr())
                                    : name;
        const CUnicodeString path = PObj::FileSystem::Merge(folder, file);
        if (PObj::FileSystem::AccessFile(path, 0))
            PObj::AddResourceModule(path);
        else
            PObj::AddResourcePrefix(folder, name);
    }
}

}  // namespace

const PObj::CError ERR_TOOLS_TEST_NOT_PLAIN_FILE_NAME = RegisteredNameError();
const PObj::CError ERR_TOOLS_TEST_MODULE_MISSING = RegisteredModuleError();

const PObj::CEnumItem statusTable[] = {
    {ITestExecutor::TER_Ok, L"ok"},
    {ITestExecutor::TER_Failed, L"failed"},
    {ITestExecutor::TER_Timeout, L"timeout"},
    {ITestExecutor::TER_FailedInternal, L"failed_internal"},
    {0, nullptr},
};

// --- the callback of one test -------------------------------------------------------------------

void CTestExecuteCallback::flush()
{
    if (cancelled.load() == 0 && reportUpdatePeriod != -1)
        writer->Flush(reportUpdatePeriod);
}

bool CTestExecuteCallback::IsCanceled()
{
    flush();
    return cancelled.load() != 0;
}

void CTestExecuteCallback::SleepPumpingMessages(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    bool first = true;
    for (;;) {
        if (cancelled.load() == 0)
            PumpEvents();
        if (first) {
            first = false;
            flush();
        }
        if (milliseconds <= 0 || cancelled.load() != 0 || Clock::now() >= deadline)
            break;
        // Give the processor back between passes instead of spinning until the deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), std::chrono::milliseconds(1)));
    }
}

void CTestExecuteCallback::Cancel()
{
    int expected = 0;
    cancelled.compare_exchange_strong(expected, 1);
}

// --- the run ------------------------------------------------------------------------------------

namespace {

// Makes the callback the one in progress for the scope, under the lock that Cancel takes.
class CCallbackScope {
public:
    CCallbackScope(std::mutex& lock, std::atomic<IUnitTestCallback*>& slot, IUnitTestCallback* callback)
        : lock(lock), slot(slot)
    {
        std::lock_guard<std::mutex> guard(lock);
        previous = slot.exchange(callback);
    }
    ~CCallbackScope()
    {
        std::lock_guard<std::mutex> guard(lock);
        slot.store(previous);
    }
    CCallbackScope(const CCallbackScope&) = delete;
    CCallbackScope& operator=(const CCallbackScope&) = delete;

private:
    std::mutex& lock;
    std::atomic<IUnitTestCallback*>& slot;
    IUnitTestCallback* previous;
};

}  // namespace

bool CTestExecutorCall::CallExecute(ITestExecutor& executor, const CTestsFile::CItem& item)
{
    GetLog()(L"Start: %s\n\r\n", item.tag.Ptr());

    XML::CXmlElement testReport = XML::CXmlElement(writer->GetNode()).AppendChild(L"testReport");
    testReport.SetAttribute(L"tag", item.tag);
    testReport.SetAttribute(L"class", item.className);
    if (item.resetCache) {
        bool reset = true;
        try {
            FileSystemEx::ResetFileSystemCache();
        } catch (PObj::CLastErrorException* e) {
            if (e->GetErrorCode() != ERROR_ACCESS_DENIED)
                throw;
            e->Delete();
            reset = false;
        }
        testReport.SetAttribute(L"cacheReset", XmlUnicodeStr(reset));
    }
    XML::CXmlElement test = testReport.AppendChild(L"test");

    CTestExecuteCallback testCallback(item.reportUpdatePeriod, *writer);
    CCallbackScope scope(lock, callback, &testCallback);
    CTimingReporter timing;

    ITestExecutor::TTestExecuteResult result;
    try {
        result = executor.ExecuteTest(item, &testCallback, test.GetInterfacePtr());
    } catch (PObj::CException* e) {
        ReportException(test.GetInterfacePtr(), e);
        e->Delete();
        result = ITestExecutor::TER_FailedInternal;
    }

    // IsCanceled flushes with the period unless the test was cancelled.
    cancelled = testCallback.IsCanceled();
    if (!cancelled && item.reportUpdatePeriod != -1)
        writer->Flush(item.reportUpdatePeriod);

    const CUnicodeString resultText = cancelled ? CUnicodeString(L"cancelled") : PObj::UnicodeStr(result, statusTable);
    testReport.SetAttribute(L"result", resultText);
    timing.Report(testReport.GetInterfacePtr());

    // Only a passed test counts as a success: a test that ran out of time failed.
    if (cancelled)
        GetLog()(L"Cancelled: %s\n\r\n", item.tag.Ptr());
    else if (result == ITestExecutor::TER_Ok)
        GetLog()(L"Succeeded: %s %s\n\r\n", item.tag.Ptr(), resultText.Ptr());
    else
        GetLog()(L"Failed: %s %s\n\r\n", item.tag.Ptr(), resultText.Ptr());

    if (!cancelled && item.reportUpdatePeriod != -1)
        writer->Flush(item.reportUpdatePeriod);

    if (cancelled)
        return false;
    return result == ITestExecutor::TER_Ok || item.optional;
}

void CTestExecutorCall::Cancel()
{
    std::lock_guard<std::mutex> guard(lock);
    IUnitTestCallback* current = callback.load();
    if (current == nullptr) {
        PObj::GenerateInternalError(0, TestExecutorSource, 199, 0);
        return;
    }
    CTestExecuteCallback* testCallback = PObj::CheckCast<CTestExecuteCallback>(current);
    if (testCallback)
        testCallback->Cancel();
}

bool CTestExecutorCall::IsCancelled()
{
    std::lock_guard<std::mutex> guard(lock);
    IUnitTestCallback* current = callback.load();
    return current ? current->IsCanceled() : cancelled;
}

// --- running a test in this process -------------------------------------------------------------

ITestExecutor::TTestExecuteResult CTestInprocExecutor::ExecuteTest(const CTestsFile::CItem& item,
                                                                  IUnitTestCallback* callback, DOMElement* node)
{
    try {
        // Every name is checked before anything is loaded.
        CheckPlainFileNames(item.profiles);
        CheckPlainFileNames(item.modules);
        CheckPlainFileNames(item.resources);

        const CUnicodeString folder = PObj::FileSystem::GetResourcesDir();
        ApplyProfiles(folder, item.profiles);
        LoadModules(folder, item.modules);
        AddResources(folder, item.resources);

        PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(item.className);
        PObj::CPtr<IUnitTest> test(PObj::CheckCast<IUnitTest>(object.Ptr()));
        if (!test)
            return TER_FailedInternal;
        if (!item.parameters.IsEmpty())
            XMLFunctions::LoadFromString(test, item.parameters);

        try {
            test->Run(callback, node);
        } catch (CTestFailedException* e) {
            e->Delete();
            return TER_Failed;
        } catch (PObj::CException* e) {
            ReportException(node, e);
            e->Delete();
            return TER_Failed;
        }
        return TER_Ok;
    } catch (PObj::CException* e) {
        ReportException(node, e);
        e->Delete();
        return TER_FailedInternal;
    }
}

}  // namespace DebugTools
