// The application's scenario self-test.
#include "VQAppCore/TAScenarioTest.h"

#include "PObj/Base.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"

namespace {

// Runs a scenario described in XML against the application's packet document. DoDataExchage() has
// to come first when reading, as it fills the batch path and the scenario that Run() uses.
PObj::CClassRegistrar<CScenarioTest> scenarioTestRegistrar(L"Pelmark.ScenarioTest");

}  // namespace

void CScenarioTest::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    ddx.DDX_Attribute(L"batch", batchPath);
    if (!ddx.DDX_XMLDDEObject(L"taScenario", &scenario))
        POBJ_INTERNAL_ERROR();
}

void CScenarioTest::Run(IUnitTestCallback*, XERCES_CPP_NAMESPACE::DOMElement* node)
{
    XML::CXmlElement report(node);
    report.AppendChild(L"Shell.ScenarioTest.Report");
    CPacketDoc* document = GetPacketDoc();
    // A given path wins over a batch that is already open; an untitled batch is made when there is
    // neither.
    if (!batchPath.IsEmpty())
        document->OpenBatch(batchPath);
    else if (!document->HasBatch())
        document->CreateUntitledBatch(true);
    document->ExecuteScenario(scenario, PObj::CUnicodeString(), CBatchPagesArray(), nullptr);
}
