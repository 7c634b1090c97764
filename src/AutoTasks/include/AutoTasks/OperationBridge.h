// The public face of an operation: a class over the operation's interface that forwards every call
// to its implementation object.
#pragma once

#include "AutoTasks/Operation.h"

namespace TA {

template <typename TInterface>
class COperationBridge : public TInterface, public IOperationWakeUp {
public:
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override
    {
        GetImpl()->DoDataExchage(element, mode);
    }
    bool Execute(int step, IExecuteContext* context) override { return GetImpl()->Execute(step, context); }
    bool IsRunning() const override { return implOf()->IsRunning(); }
    void Update() override { GetImpl()->Update(); }
    bool IsPageLockedForProcessing(const IBatchPage* page) const override
    {
        return implOf()->IsPageLockedForProcessing(page);
    }
    void GetProcessingPages(CBatchPagesArray& pages) override { GetImpl()->GetProcessingPages(pages); }
    void Stop() override { GetImpl()->Stop(); }
    uint32_t GetProcessResult() const override { return implOf()->GetProcessResult(); }
    bool CanBeExecuted() const override { return implOf()->CanBeExecuted(); }
    bool CanBeExecutedSilent() const override { return implOf()->CanBeExecutedSilent(); }
    void Serialize(PObj::CArchive& archive) override { GetImpl()->Serialize(archive); }
    // Wake-ups come when the implementation gives them.
    bool SetWakeUp(std::function<void()> wakeUp) override
    {
        auto* waking = dynamic_cast<IOperationWakeUp*>(GetImpl());
        return waking && waking->SetWakeUp(std::move(wakeUp));
    }

    // The implementation object.
    virtual IOperation* GetImpl() const = 0;

private:
    const IOperation* implOf() const { return GetImpl(); }
};

}  // namespace TA
