// The implementation bases of operations: the common base (reporting context, result word, archive
// form), batch operations run by the engine in the background, and modal operations that do their
// work inside step 0.
#pragma once

#include "AutoTasks/Operation.h"

namespace TA {

class CTAReportExecutionContext;

class AUTOTASKS_API COperationImplBase : public IOperation {
public:
    explicit COperationImplBase(const PObj::CUnicodeString& name);
    ~COperationImplBase() override;

    bool Execute(int step, IExecuteContext* context) override;
    uint32_t GetProcessResult() const override { return processResult; }
    // Small value 0, then the settings as the XML form writes them.
    void Serialize(PObj::CArchive& archive) override;

    // The step with the reporting context; true when the operation has finished.
    virtual bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) = 0;
    // Releases what a run holds.
    virtual void CleanInternal() = 0;

    const PObj::CUnicodeString& GetName() const { return name; }

private:
    void releaseRun();

    PObj::CUnicodeString name;
    uint32_t processResult = 0;
    PObj::CPtr<CTAReportExecutionContext> reportContext;
};

// Hands the context's pages to a batch operation of the engine: step 0 starts it, step 1 collects.
// The engine's operation wakes the waiter when it has news.
class AUTOTASKS_API CBatchOperationImplBase : public COperationImplBase, public IOperationWakeUp {
public:
    explicit CBatchOperationImplBase(const PObj::CUnicodeString& name) : COperationImplBase(name) {}

    bool IsRunning() const override;
    void Update() override;
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    void GetProcessingPages(CBatchPagesArray& pages) override;
    void Stop() override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    void CleanInternal() override;
    // Kept for the engine's operations of later runs too.
    bool SetWakeUp(std::function<void()> wakeUp) override;

    // Raises the operation's check error when the context's pages do not suit it.
    virtual void CheckPagesBeforeProcess(IExecuteContext* context) const = 0;
    virtual bool RunInParallel() const = 0;
    virtual PObj::CPtr<IBatchOperation> CreateBatchOperation(IExecuteContext* context) = 0;

private:
    void start(IExecuteContext* context);
    void collect(IExecuteContext* context, uint32_t& processResult);
    void dumpDebugTimers();

    PObj::CPtr<IExecuteContext> context;
    PObj::CPtr<IBatchOperation> batchOperation;
    std::function<void()> wakeUp;
};

// Does all its work inside step 0: never running, nothing to stop.
class AUTOTASKS_API CModalOperationImplBase : public COperationImplBase {
public:
    explicit CModalOperationImplBase(const PObj::CUnicodeString& name) : COperationImplBase(name) {}

    bool IsRunning() const override { return false; }
    void Update() override {}
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray& pages) override;
    void Stop() override {}
    void CleanInternal() override {}
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return true; }
};

}  // namespace TA
