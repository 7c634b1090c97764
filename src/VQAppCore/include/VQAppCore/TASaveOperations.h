// The save operations of scenarios: a copy of the document folder, the block layout of a page as
// an area template, and the page images as image files (asking for the target when told to).
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TASAVEOPERATIONS_H
#define PELM_VQAPPCORE_TASAVEOPERATIONS_H

#include "AutoTasks/ExportOperations.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAFormatNames.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CTASaveBatchSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    int mode = M_ShowDialog;
    TA::CSaveBatchOperationSettings operationSettings;
};

// Creates the folder and every missing folder above it.
VQAPPCORE_API void CheckSaveFolderExistOrCreate(const PObj::CUnicodeString& folder);

// The folder a copy of the document goes to, its parents created. With the batch name included,
// the last component of the batch path followed by the local time " %d.%m.%Y %H-%M-%S" in the
// folder above it; otherwise the batch path joined with the document's name. When a folder of that
// name exists already, the same name inside a new folder "batch..." beside it.
VQAPPCORE_API PObj::CUnicodeString PrepareSaveBatchTarget(const TA::CSaveBatchOperationSettings& settings,
                                                          const PObj::CUnicodeString& batchName);

// The library's image-save settings of the application's record, and back.
VQAPPCORE_API TA::CSaveImagesOperationSettings ToOperationSettings(const CTASaveImagesSettings& settings);
VQAPPCORE_API void FromOperationSettings(const TA::CSaveImagesOperationSettings& operationSettings,
                                         CTASaveImagesSettings& settings);

// Type 12. Saves a copy of the document folder. The mode "showDialog" is not available on this
// platform: the run is cancelled after an internal error.
class VQAPPCORE_API CTASaveBatch : public CTAOperation {
public:
    typedef CTASaveBatchSettings TSettings;
    CTASaveBatch() : CTAOperation(TAOT_SaveBatch) {}

    const CTASaveBatchSettings& GetSettings() const { return settings; }
    void SetSettings(const CTASaveBatchSettings& value) { settings = value; }
    CTAOperation* Clone() const override;

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

private:
    CTASaveBatchSettings settings;
    bool inExecute = false;
};

// Type 21. Saves the block layout of the context's page as an area template file.
class VQAPPCORE_API CTASaveBlocks : public CTAOperation {
public:
    typedef CTASaveBlocksSettings TSettings;
    CTASaveBlocks() : CTAOperation(TAOT_SaveBlocks) {}

    const CTASaveBlocksSettings& GetSettings() const { return settings; }
    void SetSettings(const CTASaveBlocksSettings& value) { settings = value; }
    CTAOperation* Clone() const override;

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

private:
    CTASaveBlocksSettings settings;
    bool inExecute = false;
    PObj::CPtr<TA::ISaveBlocksOperation> runningOperation;
};

// Type 10. Saves the page images as image files, to the stored target ("execute") or to one the
// user chooses in the save-images dialog ("showDialog").
class VQAPPCORE_API CTASaveImages : public CTAOperation {
public:
    typedef CTASaveImagesSettings TSettings;
    CTASaveImages() : CTAOperation(TAOT_SaveImages) {}

    const CTASaveImagesSettings& GetSettings() const { return settings; }
    void SetSettings(const CTASaveImagesSettings& value) { settings = value; }
    CTAOperation* Clone() const override;

    // With the mode "execute": whether the engine writes the stored image format.
    bool CanBeExecute() const override;
    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

private:
    void saveBody(CTAExecuteContext* context);
    void save(CTAExecuteContext* context, const TA::CSaveImagesOperationSettings& imageSettings);
    void saveThroughDialog(CTAExecuteContext* context);

    CTASaveImagesSettings settings;
    bool inExecute = false;
    // The settings chosen in the dialog while their save runs.
    const TA::CSaveImagesOperationSettings* activeSettings = nullptr;
};

#endif  // PELM_VQAPPCORE_TASAVEOPERATIONS_H
