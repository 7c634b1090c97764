// The scenario, its XML form and the table of the operations' XML names.
#include "AutoTasks/Scenario.h"

#include "../Tools/OperationTools.h"
#include "PObj/Archive.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "Toolset/Xml/XMLFunctions.h"

namespace TA {

namespace {

const char sourcePath[] = "Source/Scenario";

PObj::CClassRegistrar<CScenario> scenarioRegistrar(L"AutoTasks.Scenario");

const PObj::CError ERR_TA_UNKNOWN_OPERATION = OperationTools::RegisteredError(
    L"ERR_TA_UNKNOWN_OPERATION", L"The scenario's element \"%0\" is not an operation this version knows.");
// %0 takes the repeated element's name and %1 the name of the operation's element, in the order
// read passes them.
const PObj::CError ERR_TA_REPEATED_ELEMENT = OperationTools::RegisteredError(
    L"ERR_TA_REPEATED_ELEMENT", L"The element \"%0\" appears more than once in the scenario's operation \"%1\".");

// The map is searched both ways: Lookup goes from class name to XML name when writing,
// ReverseLookup from XML name to class name when reading.
typedef PObjExt::CDualMap<PObj::CUnicodeString, PObj::CUnicodeString> CNameMap;

// The map is a function-local static, so the reference returned stays valid after the call. The
// table must already be initialized when this runs, because the loop copies its rows.
CNameMap& buildNameMap()
{
    static CNameMap map(25);
    for (const auto& item : TaOperationClassNameToXmlNameMapInitList)
        map.Set(item.ClassName, item.XmlName);
    return map;
}

// The operation an element of a scenario names. A scenario is outside data: a name the table does
// not hold, or one whose class this build does not register, is the check error naming the element.
PObj::CPtr<IOperation> createOperationByXmlName(const PObj::CUnicodeString& xmlName)
{
    PObj::CUnicodeString className;
    PObj::CPtr<PObj::IObject> object;
    if (TaOperationClassNameToXmlNameMap.ReverseLookup(xmlName, className))
        object = PObj::DoCreateObject(className);
    // A null object and an object of a registered class that is not an operation both end as a
    // null pointer here, so one test below covers all the failures.
    IOperation* operation = object ? dynamic_cast<IOperation*>(object.Ptr()) : nullptr;
    if (!operation)
        PObj::GenerateCheck(ERR_TA_UNKNOWN_OPERATION, xmlName);
    // The new pointer takes its own hold on the operation while the local object still has one, so
    // the operation outlives this function.
    return PObj::CPtr<IOperation>(operation);
}

// The name comes from a live object and not from scenario data, so a class without a row in the
// table is an internal error here, not the check error that reading raises.
PObj::CUnicodeString getXmlNameByOperation(const IOperation* operation)
{
    PObj::CUnicodeString xmlName;
    if (!TaOperationClassNameToXmlNameMap.Lookup(PObj::GetObjectClassName(operation), xmlName))
        PObj::GenerateInternalError(0, sourcePath, 144);
    return xmlName;
}

}  // namespace

// Both columns are search keys, so a name must not occur twice in either. Class names must match
// the registered names letter for letter, and changing an XML name makes scenarios already saved
// with the old one fail as unknown operations. A new row also needs the array size raised here:
// with 26 rows and a size of 25 the code does not compile.
const CTaOperationClassNameToXmlNameMapInitListItem TaOperationClassNameToXmlNameMapInitList[25] = {
    {L"AutoTasks.AnalyzeOperation", L"analyze"},
    {L"AutoTasks.CorrectPerspectiveOperation", L"correctPerspective"},
    {L"PelmIU.TA.CorrectResolutionOperation", L"correctResolution"},
    {L"AutoTasks.DeleteTextOperation", L"deleteText"},
    {L"AutoTasks.DeleteLayoutOperation", L"deleteLayout"},
    {L"AutoTasks.CropOperation", L"crop"},
    {L"AutoTasks.SaveBlocksOperation", L"saveBlocks"},
    {L"AutoTasks.CustomOperation", L"custom"},
    {L"AutoTasks.ExportOperation", L"export"},
    {L"AutoTasks.LoadBlocksOperation", L"loadBlocks"},
    {L"AutoTasks.MailDocumentOperaion", L"mailDocument"},
    {L"AutoTasks.MailImagesOperation", L"mailImages"},
    {L"AutoTasks.OpenImagesOperation", L"openImages"},
    {L"AutoTasks.ProcessImageOperation", L"processImage"},
    {L"AutoTasks.RecognizeOperation", L"recognize"},
    {L"AutoTasks.SaveBatchOperation", L"saveBatch"},
    {L"AutoTasks.SaveImagesOperation", L"saveImages"},
    {L"AutoTasks.ScanImagesOperation", L"scanImages"},
    {L"AutoTasks.SendToOperation", L"sendTo"},
    {L"AutoTasks.SplitOperation", L"split"},
    {L"AutoTasks.SetBatchOptionsOperation", L"setBatchOptions"},
    {L"AutoTasks.SaveToWebViaPathOperation", L"saveToWebViaPath"},
    {L"AutoTasks.CorrectBrightnessContrastOperation", L"correctBrightnessContrast"},
    {L"AutoTasks.AdjustLevelsOperation", L"adjustLevels"},
    {L"AutoTasks.DocumentSynthesisOperation", L"documentSynthesis"},
};

// This has to stay below the table: within one source file, globals that need run-time
// initialization are set up in order of definition, and buildNameMap reads the table.
const CNameMap& TaOperationClassNameToXmlNameMap = buildNameMap();

// The settings list runs parallel to the operations: entry i belongs to operation i. Reading
// replaces whatever the caller put in it, while writing needs it filled to the same length
// beforehand.
void CScenario::DoDataExchageWithUi(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode,
                                    CUiSettingsList& uiSettings)
{
    switch (mode) {
    case IXMLDDXObject::modeRead:
        read(element, uiSettings);
        break;
    case IXMLDDXObject::modeWrite:
        write(element, uiSettings);
        break;
    default:
        PObj::GenerateInternalError(0, sourcePath, 62);
    }
}

void CScenario::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    // Write refuses a list whose length differs from the number of operations, so a scenario of
    // three operations gets three null entries and no uiSettings elements. On reading, the list is
    // cleared and refilled, then dropped with this local.
    CUiSettingsList none;
    for (int i = 0; i < Count(); i++)
        none.Add(CSafeArrayComPtr());
    DoDataExchageWithUi(element, mode, none);
}

void CScenario::read(XERCES_CPP_NAMESPACE::DOMElement* element, CUiSettingsList& uiSettings)
{
    PObj::CArray<XML::CXmlElement> children;
    XML::CXmlElement(element).GetAllChildren(children);
    // Both lists are emptied before the first child is read, and the loop adds one entry to each
    // per child, which keeps their indexes in step. The previous operations are not restored if a
    // later child fails.
    operations.DeleteAll();
    uiSettings.DeleteAll();
    for (int i = 0; i < children.Size(); i++) {
        XML::CXmlElement child = children[i];
        PObj::CPtr<IOperation> operation = createOperationByXmlName(child.GetName());
        CXMLDataExchange ddx(child.GetInterfacePtr(), IXMLDDXObject::modeRead);
        ddx.DDX_XMLDDEObject(L"taSettings", operation.Ptr());
        // The operation joins the list after its settings have been read, so one whose settings
        // raise an error is not added.
        operations.Add(operation);
        PObj::CArray<XML::CXmlElement> ui;
        child.GetChildrenByName(L"uiSettings", ui);
        if (ui.Size() > 1)
            PObj::GenerateCheck(ERR_TA_REPEATED_ELEMENT, L"uiSettings", child.GetName());
        // An operation without interface settings still gets a null entry. If the first of two
        // operations has none, the list is null, then the second's element; skipping the null
        // would shift the second's settings onto the first.
        uiSettings.Add(ui.Size() == 1 ? CSafeArrayComPtr(ui[0].GetInterfacePtr()) : CSafeArrayComPtr());
    }
}

void CScenario::write(XERCES_CPP_NAMESPACE::DOMElement* element, const CUiSettingsList& uiSettings)
{
    // The loop indexes uiSettings by operation number, so a shorter list would be read past its
    // end. The check comes before anything is appended, which leaves the target element unchanged
    // on a mismatch.
    if (uiSettings.Size() != Count()) {
        PObj::GenerateInternalError(0, sourcePath, 111);
        return;
    }
    XML::CXmlElement parent(element);
    for (int i = 0; i < Count(); i++) {
        IOperation* operation = operations[i].Ptr();
        XML::CXmlElement child = parent.AppendChild(getXmlNameByOperation(operation));
        CXMLDataExchange ddx(child.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        ddx.DDX_XMLDDEObject(L"taSettings", operation);
        // A null entry writes no uiSettings element, which read turns back into null, so the
        // absence survives a round trip.
        if (uiSettings[i].Get()) {
            XML::CXmlElement ui = child.AppendChild(L"uiSettings");
            XMLFunctions::CopyElement(uiSettings[i].Get(), ui.GetInterfacePtr());
        }
    }
}

void CScenario::Serialize(PObj::CArchive& archive)
{
    // The version goes ahead of the XML form, so the two calls must keep this order for stored
    // archives to be readable.
    archive.SerializeVersion(0);
    SerializeXMLDDXObject(archive, this);
}

}  // namespace TA
