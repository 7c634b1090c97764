/*
 * Registers a task, a context and an info class by name, so that instances can be created from
 * those names. Execute records the process, language, temporary folder and context text it sees,
 * then runs the chosen mode inside GenericTask::ExecuteStandard. The results stay in the task's
 * own fields, which Serialize carries along with the inputs.
 */
#include "BgTestTasks.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "PObj/Messages.h"
#include "PObj/ModuleStartup.h"
#include "PObj/PortLayer.h"
#include "PObj/TempFile.h"
#include "PObj/TextForms.h"

namespace {

PObj::CClassRegistrar<BgTest::CTestTask> taskRegistrar(L"BgTest.Task");
PObj::CClassRegistrar<BgTest::CTestContext> contextRegistrar(L"BgTest.Context");
PObj::CClassRegistrar<BgTest::CTestInfo> infoRegistrar(L"BgTest.Info");
std::atomic<int> removedCount{0};

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int BgTestRemovedCount()
{
    return removedCount;
}

namespace BgTest {

void CTestTask::Serialize(PObj::CArchive& archive)
{
    // The state passes through an int: loading replaces it before the cast back, while storing
    // leaves it as it was. The field order is the stream format, so both sides must share it.
    int stateValue = state;
    archive.Serialize(id);
    archive.Serialize(mode);
    archive.Serialize(sleepMilliseconds);
    archive.Serialize(text);
    archive.Serialize(stateValue);
    archive.Serialize(workerId);
    archive.Serialize(languageCode);
    archive.Serialize(temporaryDir);
    archive.Serialize(contextText);
    archive.Serialize(startMs);
    archive.Serialize(endMs);
    archive.Serialize(sawCancel);
    state = static_cast<TGenericTaskState>(stateValue);
}

void CTestTask::RemoveTemporaryData()
{
    removedCount++;
}

void CTestTask::Execute(PObj::IObject* context, IGenericTaskCallback* callback)
{
    workerId = static_cast<int>(GetCurrentProcessId());
    languageCode = PObj::GetCurrentLanguageCode();
    temporaryDir = PObj::TempFile::GetTemporaryDir();
    // A null context or one of another class leaves contextText unchanged.
    if (CTestContext* testContext = dynamic_cast<CTestContext*>(context))
        contextText = testContext->text;
    startMs = nowMs();
    GenericTask::ExecuteStandard(state, callback, [&]() {
        switch (mode) {
        case TM_Raise:
            PObj::GenerateCheck(PObj::ERR_FILE_SYSTEM, text, L"raised by the task");
        case TM_Report: {
            callback->ReportPercentage(42);
            // Lives on the stack, so the pointer is good only during the callback.
            CTestInfo info;
            info.value = 7;
            callback->ReportExtraInfo(&info);
            break;
        }
        case TM_ReportPid: {
            CTestInfo info;
            info.value = workerId;
            callback->ReportExtraInfo(&info);
            break;
        }
        case TM_Touch: {
            // With text "/tmp/a" in process 42 this gives "/tmp/a/42", so tasks sharing a process
            // share one file.
            PObj::CUnicodeString name = text;
            name += L"/";
            name += PObj::UnicodeStr(workerId);
            PObj::CString path = name.CreateString(PObj::CP_UTF8);
            if (FILE* file = fopen(path.Ptr(), "w"))
                fclose(file);
            break;
        }
        case TM_Compute: {
            unsigned long long value = static_cast<unsigned long long>(id);
            // The long long factor keeps large products from overflowing int.
            for (long long round = 0; round < 1000LL * sleepMilliseconds; round++)
                value = value * 6364136223846793005ULL + 1442695040888963407ULL;
            startMs = static_cast<long long>(value & 1);  // keeps the work
            // Leaves the lambda, passing over the sleep loop below.
            return;
        }
        case TM_WaitCancel:
            for (int i = 0; i < 500 && !sawCancel; i++) {
                sawCancel = callback->IsCancelled();
                Sleep(10);
            }
            break;
        default:
            break;
        }
        // Sleeps in whole 10 ms steps: 25 gives three, 0 none.
        for (int waited = 0; waited < sleepMilliseconds; waited += 10)
            Sleep(10);
    });
    endMs = nowMs();
}

}  // namespace BgTest
