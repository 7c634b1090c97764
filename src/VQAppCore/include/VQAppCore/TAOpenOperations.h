// The operations that begin most scenarios: choosing the document a scenario works on (use batch)
// and adding image files to it (open images).
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TAOPENOPERATIONS_H
#define PELM_VQAPPCORE_TAOPENOPERATIONS_H

#include <memory>

#include "AutoTasks/OpenImagesOperations.h"
#include "PObj/Messages.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAOperation.h"

extern VQAPPCORE_API const PObj::CError ERR_SH_TA_NO_BATCH;
extern VQAPPCORE_API const PObj::CError ERR_SH_TA_NOT_BATCH_FOLDER;

// Which document the scenario works on: the open one, a document folder, a new untitled one, or
// none (closing the open one). Stored as the library's custom operation with its settings in the
// "useBatch" child of the operation's "uiSettings".
class VQAPPCORE_API CTAUseBatch : public CTAOperation {
public:
    typedef CTAUseBatchSettings TSettings;
    CTAUseBatch();
    CTAUseBatch(const CTAUseBatch& other);

    const CTAUseBatchSettings& GetSettings() const { return settings; }
    void SetSettings(const CTAUseBatchSettings& value) { settings = value; }
    CTAOperation* Clone() const override { return new CTAUseBatch(*this); }
    // "useBatch".
    static PObj::CUnicodeString GetUiSettingsNodeName();
    // True while the operation closes a document.
    bool IsClosingBatch() const { return closingBatch; }

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsAsyncStepCompleted() const override { return true; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    // The operation processes no pages: an internal error.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    void BreakProcessing(CTAExecuteContext* context, bool byUser) override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

private:
    void step0(CTAExecuteContext* context);
    bool closeOpenBatch(CTAExecuteContext* context);
    bool openExisting();
    bool createNew();
    void showCheckWindow(CTAExecuteContext* context);
    void cleanup();

    CTAUseBatchSettings settings;
    bool inExecute = false;
    bool closingBatch = false;
    std::unique_ptr<CTAOperationCallbackHelper> callbackHelper;
};

// Adds image files to the document: the files the user chooses in the import dialog, or the files
// and folders of the settings.
class VQAPPCORE_API CTAOpenImages : public CTAOperation, public TA::IOpenImagesOperationFolderCallback {
public:
    typedef CTAOpenImagesSettings TSettings;
    CTAOpenImages();
    CTAOpenImages(const CTAOpenImages& other);
    ~CTAOpenImages() override;

    const CTAOpenImagesSettings& GetSettings() const { return settings; }
    void SetSettings(const CTAOpenImagesSettings& value) { settings = value; }
    CTAOperation* Clone() const override { return new CTAOpenImages(*this); }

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

    void NotifyStartProcessingFolder() override;
    void NotifyProcessingFolder(const PObj::CUnicodeString& path) override;
    void NotifyEndProcessingFolder() override;

    // The library settings of a settings record, and back.
    static void ToLibrarySettings(const CTAOpenImagesSettings& settings, TA::COpenImagesOperationSettings& library);
    static void FromLibrarySettings(const TA::COpenImagesOperationSettings& library, CTAOpenImagesSettings& settings);

private:
    bool step0(CTAExecuteContext* context);
    bool openWithDialog(CTAExecuteContext* context);
    void runOperation(CTAExecuteContext* context, const TA::COpenImagesOperationSettings& library);
    bool end(CTAExecuteContext* context);
    void updateDisplay();
    void cleanup();

    CTAOpenImagesSettings settings;
    bool inExecute = false;
    PObj::CUnicodeString actionText;
    PObj::CUnicodeString currentFolder;
    mutable int lastFileIndex = -1;
    mutable int pageTotal = 0;
    PObj::CPtr<TA::IOpenImagesOperation> operation;
    std::unique_ptr<CTAOperationCallbackHelper> callbackHelper;
};

#endif
