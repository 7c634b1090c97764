// Operations of the task automation library and the execution context they run against.
//
// An operation exchanges its settings with XML, runs in numbered steps (0, 1, ...) against an
// execution context, can be polled while a step works in the background and reports a result word
// when it ends. Driving one: Execute(0, context); while it answers false, Update and poll IsRunning
// until it is false, then Execute with the next step. Stop ends a run at any time.
#pragma once

#include "AutoTasks/AutoTasksBase.h"
#include "Engine/Batch.h"
#include "PObj/EnumNames.h"
#include "Toolset/Xml/XMLDataExchange.h"

namespace TA {

// Result flags of GetProcessResult; 0 means done without remarks.
enum TProcessResult : uint32_t {
    PPR_CancelledByUser = 1,
    PPR_NotAllRequiredPagesProcessed = 2,
    PPR_NothingToDo = 4,
    PPR_DocumentSynthesysNeeded = 8,
};
AUTOTASKS_API extern const PObj::CEnumItem PPRToStringTable[];

// What an operation sees of its caller while it runs.
class AUTOTASKS_API IExecuteContext : public virtual PObj::IObject {
public:
    virtual IBatch* GetBatch() = 0;
    virtual CBatchPagesArray& GetPages() = 0;
    virtual void SetPages(const CBatchPagesArray& pages) = 0;
    virtual IBatchAddImagesCallback* AddImagesCallback() = 0;
    virtual IPagesProcessingCallback* PagesProcessingCallback() = 0;
    virtual IProcessingCallback* ProcessingCallback() = 0;
    virtual IScanningCallback* ScanningCallback() = 0;
    // Where an operation writes its report; null when the caller keeps none.
    virtual XERCES_CPP_NAMESPACE::DOMElement* GetReportRoot() = 0;
    ~IExecuteContext() override {}
};

class AUTOTASKS_API IOperation : public IXMLDDXObject, public virtual PObj::IObject {
public:
    // True when the operation has finished, false when a further step follows.
    virtual bool Execute(int step, IExecuteContext* context) = 0;
    virtual bool IsRunning() const = 0;
    virtual void Update() = 0;
    virtual bool IsPageLockedForProcessing(const IBatchPage* page) const = 0;
    virtual void GetProcessingPages(CBatchPagesArray& pages) = 0;
    virtual void Stop() = 0;
    virtual uint32_t GetProcessResult() const = 0;
    virtual bool CanBeExecuted() const = 0;
    virtual bool CanBeExecutedSilent() const = 0;
    ~IOperation() override {}
};

}  // namespace TA
