// Scenarios, their operations and settings.
#include "VQAppCore/TaskAutomation.h"

#include "PObj/Base.h"
#include "PObj/Messages.h"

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
    if (&source == &target)
        return;
    target.DeleteAll();
    for (int i = 0; i < source.operations.Size(); i++) {
        target.operations.Add(source.operations[i]->Clone());
        if (source.operations[i] == source.last)
            target.last = target.operations.Last();
    }
}

void CTAScenario::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode)
{
    // The XML form goes through the operations' settings exchange with the library.
    POBJ_INTERNAL_ERROR();
}
