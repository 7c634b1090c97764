// The scan operation: acquires pages into the document through a scanning session of a device
// import, waits while the scan and the page processing that goes with it run, counts the scan and,
// when the scanned pages were recognised, builds their document structure.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TASCANOPERATION_H
#define PELM_VQAPPCORE_TASCANOPERATION_H

#include <memory>

#include "AutoTasks/OpenImagesOperations.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAOperation.h"

class VQAPPCORE_API CTAScanImages : public CTAOperation {
public:
    typedef CTAScanImagesSettings TSettings;
    CTAScanImages();
    CTAScanImages(const CTAScanImages& other);
    ~CTAScanImages() override;

    const CTAScanImagesSettings& GetSettings() const { return settings; }
    // While a scan runs, a changed page processing applies to the pages scanned from then on.
    void SetSettings(const CTAScanImagesSettings& value);
    CTAOperation* Clone() const override { return new CTAScanImages(*this); }

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    // False while the library operation runs.
    bool IsAsyncStepCompleted() const override;
    // Lets a running scan go on when the step does not wait for it: the library operation takes
    // the scanned pages and feeds its page processing.
    void UpdateAsyncStep() override;
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    void BreakProcessing(CTAExecuteContext* context, bool byUser) override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

    // The library settings of a settings record, and back.
    static void ToLibrarySettings(const CTAScanImagesSettings& settings, TA::CScanImagesOperationSettings& library);
    static void FromLibrarySettings(const TA::CScanImagesOperationSettings& library, CTAScanImagesSettings& settings);

private:
    bool step0(CTAExecuteContext* context);
    void startScan(CTAExecuteContext* context);
    void step1(CTAExecuteContext* context);
    void synthesize(CTAExecuteContext* context);
    bool end();
    void cleanup();

    CTAScanImagesSettings settings;
    bool inExecute = false;
    PObj::CPtr<TA::IScanImagesOperation> operation;
    std::unique_ptr<CTAOperationCallbackHelper> callbackHelper;
};

#endif
