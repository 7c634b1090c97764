// The application's scenario self-test.
#include "VQAppCore/TAScenarioTest.h"

#include "PObj/Base.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/TAManager.h"

namespace {

PObj::CClassRegistrar<CScenarioTest> scenarioTestRegistrar(L"Pelmark.ScenarioTest");

}  // namespace

void CScenarioTest::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    ddx.DDX_Attribute(L"batch", batchPath);
    if (mode == IXMLDDXObject::modeWrite) {
        CTAManager::WriteScenarioXml(scenario, ddx.GetChild(L"taScenario"));
        return;
    }
    const XML::CXmlElement child = ddx.GetNextElement(L"taScenario");
    if (child.IsNull()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    scenario.DeleteAll();
    CTAManager::ReadScenarioXml(child.GetInterfacePtr(), scenario);
}

void CScenarioTest::Run(IUnitTestCallback*, XERCES_CPP_NAMESPACE::DOMElement* node)
{
    XML::CXmlElement report(node);
    report.AppendChild(L"Shell.ScenarioTest.Report");
    CPacketDoc* document = GetPacketDoc();
    if (!batchPath.IsEmpty())
        document->OpenBatch(batchPath);
    else if (!document->HasBatch())
        document->CreateUntitledBatch(true);
    document->ExecuteScenario(scenario, PObj::CUnicodeString(), CBatchPagesArray(), nullptr);
}
