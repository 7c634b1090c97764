// Running the tests of a tests file inside the process, with one "testReport" per test in the
// run's report and a "Start:" and a result line per test in the process log.
#pragma once

#include <atomic>
#include <mutex>

#include "PObj/Ptr.h"
#include "Toolset/Reports/ReportTools.h"
#include "Toolset/Reports/TestsFile.h"

// What a running test may ask of the run.
class PELM_EXPORT IUnitTestCallback {
public:
    // Waits, keeping the user interface served.
    virtual void SleepPumpingMessages(int milliseconds) = 0;
    // Whether the run is to stop; a test asks now and then.
    virtual bool IsCanceled() = 0;

protected:
    ~IUnitTestCallback() = default;
};

// A test, registered with the class registry under its class name. DoDataExchage reads its
// parameters; Run reports details as messages under the node and a failure by throwing a
// DebugTools::CTestFailedException*.
class PELM_EXPORT IUnitTest : public IXMLDDXObject, public virtual PObj::IObject {
public:
    virtual void Run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* node) = 0;
    ~IUnitTest() override = default;
};

namespace DebugTools {

// Thrown by pointer by a test that failed; it has said why in its report node. Not an object
// library exception.
class PELM_EXPORT CTestFailedException {
public:
    virtual ~CTestFailedException() = default;
    void Delete() { delete this; }
};

// "\"%0\" is not a plain file name in the resources folder.": a tests file named a module, message
// library or profile by a path.
extern const PObj::CError ERR_TOOLS_TEST_NOT_PLAIN_FILE_NAME;
// "The test module %0 is not in the program's folder %1.": a tests file named a module that was
// not built or installed with the program.
extern const PObj::CError ERR_TOOLS_TEST_MODULE_MISSING;

// 0 "ok", 1 "failed", 2 "timeout", 3 "failed_internal".
extern const PObj::CEnumItem statusTable[];

// The runner of one item.
class ITestExecutor {
public:
    enum TTestExecuteResult {
        TER_Ok = 0,
        TER_Failed = 1,
        TER_Timeout = 2,
        TER_FailedInternal = 3,
    };
    virtual ~ITestExecutor() = default;
    virtual TTestExecuteResult ExecuteTest(const CTestsFile::CItem& item, IUnitTestCallback* callback,
                                           XERCES_CPP_NAMESPACE::DOMElement* node) = 0;
};

// The callback of one test: flushes the report now and then, pumps events while the test waits,
// and carries the cancel request, which may come from another thread.
class CTestExecuteCallback : public IUnitTestCallback {
public:
    // A period of -1 never flushes.
    CTestExecuteCallback(int reportUpdatePeriod, CReportWriter& writer)
        : reportUpdatePeriod(reportUpdatePeriod), writer(&writer), cancelled(0)
    {
    }
    virtual ~CTestExecuteCallback() = default;

    void SleepPumpingMessages(int milliseconds) override;
    bool IsCanceled() override;
    void Cancel();

private:
    void flush();

    int reportUpdatePeriod;
    CReportWriter* writer;
    std::atomic<int> cancelled;
};

// Runs the items of a run one by one against a report writer.
class CTestExecutorCall {
public:
    explicit CTestExecutorCall(CReportWriter& writer) : writer(&writer), callback(nullptr), cancelled(false) {}

    // Runs the item and reports it. True when it passed; false when cancelled; otherwise whether the
    // item is optional.
    bool CallExecute(ITestExecutor& executor, const CTestsFile::CItem& item);
    // Cancels the test in progress; may be called from another thread.
    void Cancel();
    bool IsCancelled();

private:
    CReportWriter* writer;
    // The callback of the test in progress, null between tests; guarded by the lock against a
    // cancel from another thread.
    std::mutex lock;
    std::atomic<IUnitTestCallback*> callback;
    bool cancelled;
};

// Runs a test inside this process: loads the item's profiles, modules and resources from the
// resources folder, creates the test by its class name, gives it its parameters and runs it. The
// names of profiles, modules and resources must be plain file names; any other refuses the whole
// item before anything is loaded.
class CTestInprocExecutor : public ITestExecutor {
public:
    TTestExecuteResult ExecuteTest(const CTestsFile::CItem& item, IUnitTestCallback* callback,
                                   XERCES_CPP_NAMESPACE::DOMElement* node) override;
};

}  // namespace DebugTools
