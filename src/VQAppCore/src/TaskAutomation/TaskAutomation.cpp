// Scenarios, their operations and settings.
#include "VQAppCore/TaskAutomation.h"

#include "PObj/Base.h"
#include "PObj/Messages.h"

CTAOperation* CreateTAOperationByType(TTAOperationType type)
{
    switch (type) {
    case TAOT_ScanImages: return new CTAScanImages();
    case TAOT_UseBatch: return new CTAUseBatch();
    case TAOT_OpenImages: return new CTAOpenImages();
    case TAOT_LoadBlocks:
    case TAOT_Layout: return new CTALayout();
    case TAOT_Recognize: return new CTARecognize();
    case TAOT_Spelling: return new CTASpelling();
    case TAOT_Export: return new CTAExport();
    case TAOT_SendTo: return new CTASendTo();
    case TAOT_MailDocument: return new CTAMailDocument();
    case TAOT_SaveImages: return new CTASaveImages();
    case TAOT_MailImages: return new CTAMailImages();
    case TAOT_SaveBatch: return new CTASaveBatch();
    case TAOT_CorrectResolution: return new CTACorrectResolution();
    case TAOT_ProcessImages: return new CTAProcessImages();
    case TAOT_SetBatchOptions: return new CTASetBatchOptions();
    case TAOT_CropPage: return new CTACropPage();
    case TAOT_CorrectPerspective: return new CTACorrectPerspective();
    case TAOT_DeleteText: return new CTADeleteText();
    case TAOT_DeleteLayout: return new CTADeleteLayout();
    case TAOT_SaveBlocks: return new CTASaveBlocks();
    case TAOT_SplitPage: return new CTASplitPage();
    case TAOT_CorrectBrightnessContrast: return new CTACorrectBrightnessContrast();
    case TAOT_AdjustLevels: return new CTAAdjustLevels();
    case TAOT_Custom: break;
    }
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

void CTAOperation::BreakProcessing(CTAExecuteContext*, bool)
{
    if (IsInExecute())
        POBJ_INTERNAL_ERROR();
}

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
