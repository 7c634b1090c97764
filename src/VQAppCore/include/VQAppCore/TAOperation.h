// What the application operations share: the progress record the batch callbacks keep, the
// processing callback an operation puts in front of the run's callback so that the library's
// progress reaches the display scaled to the operation's steps, and the factory that makes
// operations by type, their library operations, and operations from library operations read back
// from a scenario.
// The application operations' header includes this one (through the batch callbacks) at its end:
// it comes first, and the guard below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TAOPERATION_H
#define PELM_VQAPPCORE_TAOPERATION_H

#include "AutoTasks/Operation.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

// The progress the engine last reported.
class VQAPPCORE_API CTABatchCallbacksAddScanState {
public:
    int pageInFile = 0;
    int pagesInFile = 0;
    int fileNumber = 0;
    int fileCount = 0;
};

class VQAPPCORE_API CTABatchCallbacksProcessState {
public:
    int processed = 0;
    // Processed plus remaining.
    int total = 0;
};

class VQAPPCORE_API CTABatchCallbacksState {
public:
    CTABatchCallbacksAddScanState addScan;
    CTABatchCallbacksProcessState process;
    // 0 to 100, or -1.
    int percentage = 0;
};

// Passes a library operation's progress on to the callback it was put in front of, scaled: the
// first step covers 0 to share per cent, the second the rest. Its own start and end notifications
// go nowhere (the helper sends them once for the whole operation).
class VQAPPCORE_API CTAOperationProcessingCallback : public IProcessingCallback {
public:
    explicit CTAOperationProcessingCallback(IProcessingCallback* previous, int share = 100);

    void PumpMessages() override;
    bool IsCancelled() override;
    void ReportPercentage(int percent) override;
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override;
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}

    void StartProcessing();
    void EndProcessing();
    // Leaves the first step (an internal error outside it) and reports 0.
    void StartSecondStep();
    void BackToFirstStep();
    IProcessingCallback* GetPrevCallback() const { return previous.Ptr(); }

private:
    PObj::CPtr<IProcessingCallback> previous;
    int share;
    bool inFirstStep = true;
};

// Installs an operation's processing callback on a context for its lifetime and gives the context
// its previous callback back when destroyed. Helpers nest: destroy them in reverse order.
class VQAPPCORE_API CTAOperationCallbackHelper {
public:
    explicit CTAOperationCallbackHelper(CTAExecuteContext* context);
    CTAOperationCallbackHelper(CTAExecuteContext* context, int share);
    // Ends the processing; an error of the end passes on unless another exception is leaving.
    ~CTAOperationCallbackHelper() noexcept(false);
    CTAOperationCallbackHelper(const CTAOperationCallbackHelper&) = delete;
    CTAOperationCallbackHelper& operator=(const CTAOperationCallbackHelper&) = delete;

    CTAOperationProcessingCallback* Callback() const { return callback.Ptr(); }
    CTAExecuteContext* GetContext() const { return context.Ptr(); }

private:
    void install(CTAExecuteContext* context, int share);

    PObj::CPtr<CTAExecuteContext> context;
    PObj::CPtr<CTAOperationProcessingCallback> callback;
};

// Makes application operations and their library operations. Operation classes register the
// function that makes them by type (CTAOperationRegistrar); a type nobody registered gets the
// settings-only operation of its settings record.
class VQAPPCORE_API CTAOperationFactory {
public:
    typedef CTAOperation* (*TCreateFunction)();

    // A new operation of the type, owned by the caller; types 3 and 4 both make the layout. Type 20
    // and types outside 0 to 24 are internal errors (null).
    CTAOperation* CreateOperationByType(TTAOperationType type) const;
    // The library operation for an application operation, with default settings; an internal error
    // (empty) for type 3 and types above 24.
    PObj::CPtr<TA::IOperation> CreateTaOperationByType(const CTAOperation* operation) const;
    // The application operation for a library operation read from a scenario and its user-interface
    // settings element; null after an internal error.
    CTAOperation* CreateOperationByTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* uiSettings) const;

    // The registered class name of a type's library operation (empty for types without one).
    static PObj::CUnicodeString GetTaClassName(TTAOperationType type);
    // The type a library class name maps to when a scenario is read; -1 when none (the names are
    // compared exactly).
    static int TaClassNameToType(const PObj::CUnicodeString& className);

    // Makes operations of the type with the function (one registration a type; a later one wins).
    static void RegisterOperationClass(TTAOperationType type, TCreateFunction create);
    static void UnregisterOperationClass(TTAOperationType type, TCreateFunction create);
};

VQAPPCORE_API const CTAOperationFactory& GetTAOperationFactory();

// Registers an operation class with the factory for the life of the module.
template <typename T>
class CTAOperationRegistrar {
public:
    explicit CTAOperationRegistrar(TTAOperationType type) : type(type)
    {
        CTAOperationFactory::RegisterOperationClass(type, &create);
    }
    ~CTAOperationRegistrar() { CTAOperationFactory::UnregisterOperationClass(type, &create); }
    CTAOperationRegistrar(const CTAOperationRegistrar&) = delete;
    CTAOperationRegistrar& operator=(const CTAOperationRegistrar&) = delete;

private:
    static CTAOperation* create() { return new T(); }
    TTAOperationType type;
};

#endif  // PELM_VQAPPCORE_TAOPERATION_H
