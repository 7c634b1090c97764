// The layout, recognition and batch-option operations: recognising pages (with the document
// synthesis the engine asks for and an optional spelling check), finding or loading the blocks of
// pages (with an optional correction window), removing text or blocks, and replacing the batch's
// options.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TARECOGNITIONOPERATIONS_H
#define PELM_VQAPPCORE_TARECOGNITIONOPERATIONS_H

#include "AutoTasks/LayoutOperations.h"
#include "PObj/EnumNames.h"
#include "VQAppCore/TAInteractiveWindows.h"
#include "VQAppCore/TASpellingOperation.h"

class CTAOperationCallbackHelper;
class IBatchOptions;

namespace TAConversionTables {
// "analyze" 2, "blockFile" 1, "blockFileDialog" 0, "none" 3.
VQAPPCORE_API extern const PObj::CEnumItem TALayoutSettingsModeTable[];
}  // namespace TAConversionTables

// Recognises the context's pages; step 1 (when checkResult is set) opens the spelling check.
class VQAPPCORE_API CTARecognize : public CTAOperation {
public:
    typedef CTARecognizeSettings TSettings;
    CTARecognize();
    ~CTARecognize() override;
    const CTARecognizeSettings& GetSettings() const { return settings; }
    void SetSettings(const CTARecognizeSettings& value) { settings = value; }

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsAsyncStepCompleted() const override;
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    void BreakProcessing(CTAExecuteContext* context, bool byUser) override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;
    CTAOperation* Clone() const override;

    // The process result of the last recognition.
    uint32_t GetLastResult() const { return lastResult; }
    const CTASpellingDialogManager& DialogManager() const { return dialog; }

private:
    bool step0();
    void recognize(const CBatchPagesArray& pages, CTAOperationCallbackHelper& helper);
    // After a cancel: the pages the run read get their document structure.
    void keepFinishedPages();
    void cleanUp();

    CTARecognizeSettings settings;
    uint32_t lastResult = 0;
    bool inExecute = false;
    PObj::CPtr<TA::IRecognizeOperation> current;
    PObj::CPtr<CTAExecuteContext> context;
    CTASpellingDialogManager dialog;
};

// Finds the blocks of the context's pages or loads them from a block file; step 1 (when
// correctResults is set) opens the correction window.
class VQAPPCORE_API CTALayout : public CTAOperation {
public:
    typedef CTALayoutSettings TSettings;
    CTALayout();
    ~CTALayout() override;
    const CTALayoutSettings& GetSettings() const { return settings; }
    void SetSettings(const CTALayoutSettings& value) { settings = value; }

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsAsyncStepCompleted() const override;
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    void BreakProcessing(CTAExecuteContext* context, bool byUser) override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;
    CTAOperation* Clone() const override;

private:
    bool step0();
    void analyze();
    void loadBlocks();
    void cleanUp();

    CTALayoutSettings settings;
    bool inExecute = false;
    PObj::CPtr<TA::IAnalyzeOperation> current;
    PObj::CPtr<CTAExecuteContext> context;
    CTASimpleInteractiveWindowManager window;
};

// Removes the recognised text (or the blocks) of the context's pages.
class VQAPPCORE_API CTADeletePagesContent : public CTAOperation {
public:
    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    // An internal error.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}

protected:
    explicit CTADeletePagesContent(TTAOperationType type) : CTAOperation(type) {}

private:
    bool inExecute = false;
    PObj::CPtr<TA::IOperation> current;
};

class VQAPPCORE_API CTADeleteText : public CTADeletePagesContent {
public:
    CTADeleteText() : CTADeletePagesContent(TAOT_DeleteText) {}
    CTAOperation* Clone() const override { return new CTADeleteText(); }
};

class VQAPPCORE_API CTADeleteLayout : public CTADeletePagesContent {
public:
    CTADeleteLayout() : CTADeletePagesContent(TAOT_DeleteLayout) {}
    CTAOperation* Clone() const override { return new CTADeleteLayout(); }
};

// Replaces the options of the document's batch by those of an options text.
class VQAPPCORE_API CTASetBatchOptions : public CTAOperation {
public:
    CTASetBatchOptions() : CTAOperation(TAOT_SetBatchOptions) {}

    const PObj::CUnicodeString& GetBatchOptionsXML() const { return optionsXML; }
    void SetBatchOptionsXML(const PObj::CUnicodeString& text) { optionsXML = text; }
    // The options as the text of one "batchOptions" element.
    void SetFromOptions(const IBatchOptions* options);
    // Reads the text into the options; nothing while the text is empty.
    void ApplyToOptions(IBatchOptions* options) const;

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    // An internal error.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState&) const override
    {
        return PObj::CUnicodeString();
    }
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;
    CTAOperation* Clone() const override;

private:
    PObj::CUnicodeString optionsXML;
    bool inExecute = false;
};

#endif  // PELM_VQAPPCORE_TARECOGNITIONOPERATIONS_H
