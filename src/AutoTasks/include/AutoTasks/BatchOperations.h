// Operations without settings that change what the engine holds for the context's pages: document
// synthesis, text removal, layout removal, and the custom operation that only stands in scenarios.
#pragma once

#include "AutoTasks/OperationImplBase.h"

namespace TA {

// "AutoTasks.DocumentSynthesisOperation": builds the document structure of the pages that need it.
class AUTOTASKS_API CDocumentSynthesisOperation : public CModalOperationImplBase {
public:
    CDocumentSynthesisOperation();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
};

// "AutoTasks.DeleteTextOperation": removes the recognised text of the pages.
class AUTOTASKS_API CDeleteTextOperation : public CModalOperationImplBase {
public:
    CDeleteTextOperation();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
};

// "AutoTasks.DeleteLayoutOperation": removes the blocks of the pages.
class AUTOTASKS_API CDeleteLayoutOperation : public CModalOperationImplBase {
public:
    CDeleteLayoutOperation();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
};

// "AutoTasks.CustomOperation": stored and read only; the application runs its own work in its
// place, so executing it is an internal error.
class AUTOTASKS_API CCustomOperation : public CModalOperationImplBase {
public:
    CCustomOperation();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
};

}  // namespace TA
