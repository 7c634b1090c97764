// Operations with settings that change what the engine holds for the context's pages without
// touching image files: layout analysis, block loading, recognition and setting the batch options.
#pragma once

#include "AutoTasks/OperationBridge.h"
#include "AutoTasks/OperationImplBase.h"
#include "PObj/Array.h"

namespace TA {

struct CAnalyzeOperationSettings {
    // Off by default, whereas recognition defaults to parallel.
    // CAnalyzeOperationImpl::RunInParallel hands this value to the batch base.
    bool inParallel = false;
};

struct CRecognizeOperationSettings {
    bool inParallel = true;
    // Recognition mode flags handed to the engine; 2 recognises recognised pages again.
    uint32_t mode = 0;
};

// The complete contents of a block file; "blockFile" holds the byte values joined by ",".
struct AUTOTASKS_API CLoadBlocksOperationSettings {
    // Has to be spelled out: declaring the copy constructor below stops the language from
    // supplying a default one, and the implementation holds this struct as a plain member.
    CLoadBlocksOperationSettings() {}
    // Copies through CopyTo, as the assignment does. A field added to this struct must be added to
    // both bodies, or copies will silently lose it.
    CLoadBlocksOperationSettings(const CLoadBlocksOperationSettings& other) { other.blockFile.CopyTo(blockFile); }
    CLoadBlocksOperationSettings& operator=(const CLoadBlocksOperationSettings& other)
    {
        other.blockFile.CopyTo(blockFile);
        return *this;
    }

    // Raw bytes in memory, text in XML: the bytes 1, 2, 3 are exchanged as "1,2,3", so the stored
    // form is longer than the block file itself.
    PObj::CArray<unsigned char> blockFile;
};

// Callers set the run up through Settings() and drive it through the inherited IOperation methods.
// The reference is to the live settings, so a change needs no call to hand it back.
class AUTOTASKS_API IAnalyzeOperation : public IOperation {
public:
    virtual CAnalyzeOperationSettings& Settings() = 0;
};

class AUTOTASKS_API IRecognizeOperation : public IOperation {
public:
    virtual CRecognizeOperationSettings& Settings() = 0;
};

class AUTOTASKS_API ILoadBlocksOperation : public IOperation {
public:
    virtual CLoadBlocksOperationSettings& Settings() = 0;
};

// Differs from its neighbours in having no Settings(): the options are one XML text, passed by
// value out and by constant reference in.
class AUTOTASKS_API ISetBatchOptionsOperation : public IOperation {
public:
    virtual PObj::CUnicodeString GetOptionsXML() const = 0;
    virtual void SetOptionsXML(const PObj::CUnicodeString& text) = 0;
};

// Supplies what the batch base asks for (page check, parallel choice, engine operation) and leaves
// the steps to it: step 0 starts the engine's work and step 1 collects the result, with polling in
// between.
class AUTOTASKS_API CAnalyzeOperationImpl : public CBatchOperationImplBase {
public:
    CAnalyzeOperationImpl();
    // Serialize in the common base writes the settings in this same XML form, so a change to the
    // element layout here also changes archived operations.
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return true; }
    // Has no return value: unsuitable pages are reported by raising an error, and a normal return
    // lets the run go on.
    void CheckPagesBeforeProcess(IExecuteContext* context) const override;
    bool RunInParallel() const override { return settings.inParallel; }
    // The batch base keeps the returned operation for polling and stopping, so this class holds no
    // pointer to it.
    PObj::CPtr<IBatchOperation> CreateBatchOperation(IExecuteContext* context) override;

    // Public because CAnalyzeOperation::Settings returns a reference straight to it.
    CAnalyzeOperationSettings settings;
};

class AUTOTASKS_API CRecognizeOperationImpl : public CBatchOperationImplBase {
public:
    CRecognizeOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return true; }
    void CheckPagesBeforeProcess(IExecuteContext* context) const override;
    // Read from the settings at the time of the call, so a change made through Settings() is seen
    // the next time the base asks.
    bool RunInParallel() const override { return settings.inParallel; }
    PObj::CPtr<IBatchOperation> CreateBatchOperation(IExecuteContext* context) override;

    CRecognizeOperationSettings settings;
};

// The implementation behind ILoadBlocksOperation, despite the name. Being modal, it does its work
// in step 0, so blockFile must be filled before Execute(0).
class AUTOTASKS_API CLayoutBlocksOperationImpl : public CModalOperationImplBase {
public:
    CLayoutBlocksOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;

    CLoadBlocksOperationSettings settings;
};

// Modal as well: IsRunning is false throughout and Stop has no effect. Both execution checks keep
// the base's answer, true.
class AUTOTASKS_API CSetBatchOptionsOperationImpl : public CModalOperationImplBase {
public:
    CSetBatchOptionsOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;

    PObj::CUnicodeString optionsXML;
};

// "AutoTasks.AnalyzeOperation".
class AUTOTASKS_API CAnalyzeOperation : public COperationBridge<IAnalyzeOperation> {
public:
    // The implementation is created together with the wrapper, so the forwarding calls have an
    // object to reach from the start.
    CAnalyzeOperation() : impl(new CAnalyzeOperationImpl) {}
    CAnalyzeOperationSettings& Settings() override { return impl->settings; }
    // Hands out a bare pointer while impl keeps ownership; it must not be used after the wrapper
    // is gone. The bridge sends its forwarded calls through here.
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CAnalyzeOperationImpl> impl;
};

// "AutoTasks.RecognizeOperation".
class AUTOTASKS_API CRecognizeOperation : public COperationBridge<IRecognizeOperation> {
public:
    CRecognizeOperation() : impl(new CRecognizeOperationImpl) {}
    CRecognizeOperationSettings& Settings() override { return impl->settings; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    // Derives from the batch base, which implements IOperationWakeUp, so the bridge's SetWakeUp
    // finds it by dynamic_cast and passes the function on.
    PObj::CPtr<CRecognizeOperationImpl> impl;
};

// "AutoTasks.LoadBlocksOperation".
class AUTOTASKS_API CLayoutBlocksOperation : public COperationBridge<ILoadBlocksOperation> {
public:
    CLayoutBlocksOperation() : impl(new CLayoutBlocksOperationImpl) {}
    CLoadBlocksOperationSettings& Settings() override { return impl->settings; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    // A modal implementation has no IOperationWakeUp, so SetWakeUp on this wrapper answers false
    // and a caller must not wait for a wake-up.
    PObj::CPtr<CLayoutBlocksOperationImpl> impl;
};

// "AutoTasks.SetBatchOptionsOperation".
class AUTOTASKS_API CSetBatchOptionsOperation : public COperationBridge<ISetBatchOptionsOperation> {
public:
    CSetBatchOptionsOperation() : impl(new CSetBatchOptionsOperationImpl) {}
    // Not inline like the Settings() accessors, but it serves the same purpose: access to the text
    // held in the implementation.
    PObj::CUnicodeString GetOptionsXML() const override;
    void SetOptionsXML(const PObj::CUnicodeString& text) override;
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CSetBatchOptionsOperationImpl> impl;
};

}  // namespace TA
