// A library of small self-check tests that the test executor loads by name: one passes and reports
// its parameter, one fails, one raises a check error, one waits, and one class is no test at all.
#include "PObj/ModuleStartup.h"
#include "Toolset/Reports/TestExecutor.h"

using PObj::CUnicodeString;
using XERCES_CPP_NAMESPACE::DOMElement;

namespace {

class CTestBase : public IUnitTest {
public:
    void DoDataExchage(DOMElement* element, TMode mode) override {}
};

class CCountingTest : public CTestBase {
public:
    void DoDataExchage(DOMElement* element, TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"count", count);
    }
    void Run(IUnitTestCallback* callback, DOMElement* node) override
    {
        DebugTools::ReportMessage(node, CUnicodeString::Formatted(L"count %d", count), WS_Info);
    }

private:
    int count = 0;
};

class CFailingTest : public CTestBase {
public:
    void Run(IUnitTestCallback* callback, DOMElement* node) override { throw new DebugTools::CTestFailedException; }
};

class CCheckingTest : public CTestBase {
public:
    void Run(IUnitTestCallback* callback, DOMElement* node) override
    {
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, L"probe");
    }
};

class CWaitingTest : public CTestBase {
public:
    void Run(IUnitTestCallback* callback, DOMElement* node) override
    {
        callback->SleepPumpingMessages(5);
        if (callback->IsCanceled())
            throw new DebugTools::CTestFailedException;
    }
};

class CNotATest : public PObj::IObject {};

PObj::CClassRegistrar<CCountingTest> countingRegistrar(L"ReportsTests.Counting");
PObj::CClassRegistrar<CFailingTest> failingRegistrar(L"ReportsTests.Failing");
PObj::CClassRegistrar<CCheckingTest> checkingRegistrar(L"ReportsTests.Checking");
PObj::CClassRegistrar<CWaitingTest> waitingRegistrar(L"ReportsTests.Waiting");
PObj::CClassRegistrar<CNotATest> notATestRegistrar(L"ReportsTests.NotATest");

}  // namespace
