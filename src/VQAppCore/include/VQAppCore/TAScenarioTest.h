// The application's scenario self-test ("Pelmark.ScenarioTest"): a test item of the application's
// test mode names a document folder and a scenario, and the test starts the scenario on that
// document through the document's modeless road.
#pragma once

#include "PObj/Strings.h"
#include "Toolset/Reports/TestExecutor.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CScenarioTest : public IUnitTest {
public:
    // The attribute "batch" (optional) and the child "taScenario" (required when reading).
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    // Appends an empty "Shell.ScenarioTest.Report" to the report node, opens the batch folder (an
    // empty path: the open document, or a new untitled one) and starts the scenario; returns at
    // once, the run goes on from the document's poll. Another run in process raises
    // "ERR_SH_ANOTHER_TAST_RUNNING".
    void Run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* node) override;

    const PObj::CUnicodeString& GetBatchPath() const { return batchPath; }
    const CTAScenario& GetScenario() const { return scenario; }

private:
    PObj::CUnicodeString batchPath;
    CTAScenario scenario;
};
