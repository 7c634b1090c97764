// Scenarios, their operations and settings.
#include "VQAppCore/TaskAutomation.h"

#include "PObj/Base.h"
#include "PObj/Messages.h"
#include "AutoTasks/Scenario.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/TAOperation.h"

// Position -1 appends, and 0 to Size() inserts. With three operations, 3 still puts the new one at
// the end and 4 is refused. The scenario owns the result; the returned pointer is for setting it
// up.
CTAOperation* CTAScenario::AddByType(TTAOperationType type, int position)
{
    if (position < -1 || position > operations.Size()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    CTAOperation* operation = CreateTAOperationByType(type);
    if (!operation)
        return nullptr;
    if (position == -1)
        operations.Add(operation);
    else
        operations.InsertAt(operation, position);
    // This is the operation added most recently, not the one at the end: after an insert at 0 it
    // points to the first.
    last = operation;
    return operation;
}

CTAOperation* CTAScenario::Operation(int index) const
{
    if (index < 0 || index >= operations.Size()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return operations[index];
}

// The scenario takes over the operation, so the caller must not delete it. A refused null leaves
// the list and the last operation as they were.
void CTAScenario::Add(CTAOperation* operation)
{
    if (!operation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    operations.Add(operation);
    last = operation;
}

void CTAScenario::InsertAt(CTAOperation* operation, int index)
{
    if (!operation || index < 0 || index > operations.Size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    operations.InsertAt(operation, index);
    last = operation;
}

// Passes ownership back to the caller. The last operation is forgotten if it is the one leaving,
// so that the scenario keeps no pointer to an object it no longer owns.
CTAOperation* CTAScenario::DetachAt(int index)
{
    CTAOperation* operation = Operation(index);
    operations.DetachAt(index);
    if (operation == last)
        last = nullptr;
    return operation;
}

void CTAScenario::DeleteAt(int index)
{
    delete DetachAt(index);
}

void CTAScenario::DeleteAll()
{
    last = nullptr;
    operations.DeleteAll();
}

int CTAScenario::FindFirstByType(TTAOperationType type) const
{
    for (int i = 0; i < operations.Size(); i++)
        if (operations[i]->GetType() == type)
            return i;
    return -1;
}

int CTAScenario::FindLastByType(TTAOperationType type) const
{
    for (int i = operations.Size() - 1; i >= 0; i--)
        if (operations[i]->GetType() == type)
            return i;
    return -1;
}

void CTAScenario::CopyScenario(const CTAScenario& source, CTAScenario& target)
{
    // Copying onto itself would otherwise empty the source in DeleteAll before anything was
    // cloned.
    if (&source == &target)
        return;
    // Each operation copies itself with all its settings; operations of some types have no stored
    // form yet, so the copy does not go through the XML form.
    target.DeleteAll();
    for (int i = 0; i < source.operations.Size(); i++) {
        target.operations.Add(source.operations[i]->Clone());
        // The pointer is carried over by position: if the source's last operation is its second,
        // the target's becomes the second clone. A null one stays null after DeleteAll.
        if (source.operations[i] == source.last)
            target.last = target.operations.Last();
    }
}

void CTAScenario::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    const CTAOperationFactory& factory = GetTAOperationFactory();
    PObj::CPtr<TA::IScenario> library = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
    TA::CUiSettingsList uiSettings;
    if (mode == IXMLDDXObject::modeWrite) {
        for (int i = 0; i < operations.Size(); i++) {
            XML::CXmlDocument document;
            XML::CXmlElement root = document.SetRootElement(L"root");
            uiSettings.Add(CSafeArrayComPtr(root.GetInterfacePtr()));
            // The element and the library operation are added in the same round, so both lists
            // match by index, which reading depends on.
            PObj::CPtr<TA::IOperation> operation = factory.CreateTaOperationByType(operations[i]);
            operations[i]->DoDataExchangeWithTa(operation.Ptr(), root.GetInterfacePtr(), mode);
            library->Add(operation.Ptr());
        }
    }
    library->DoDataExchageWithUi(element, mode, uiSettings);
    if (mode == IXMLDDXObject::modeRead) {
        // The old operations go only after the library has read the element, so an exception from
        // that call leaves the scenario unchanged.
        DeleteAll();
        for (int i = 0; i < library->Count(); i++) {
            TA::IOperation* operation = library->Item(i);
            XERCES_CPP_NAMESPACE::DOMElement* ui = i < uiSettings.Size() ? uiSettings[i].Get() : nullptr;
            CTAOperation* created = factory.CreateOperationByTa(operation, ui);
            // Operations the factory cannot make are left out. Three stored ones with the second
            // unknown give a scenario of two.
            if (!created)
                continue;
            // Added before its settings are read, so the scenario already owns it if the exchange
            // throws.
            Add(created);
            created->DoDataExchangeWithTa(operation, ui, mode);
        }
    }
}
