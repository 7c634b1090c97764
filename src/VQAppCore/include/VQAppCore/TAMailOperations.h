// The mail operations of scenarios: a document made of the pages, or the page images, handed to
// the mail application as attachments.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TAMAILOPERATIONS_H
#define PELM_VQAPPCORE_TAMAILOPERATIONS_H

#include "AutoTasks/MailOperations.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAFormatNames.h"
#include "VQAppCore/TASendSupport.h"
#include "VQAppCore/VQAppCoreBase.h"

// Type 9. Exports the context's pages in the settings' format and mails the file; remembers the
// format as the one last saved ("SaveToFormat") even when the mail fails.
class VQAPPCORE_API CTAMailDocument : public CTAOperation {
public:
    typedef CTAMailDocumentSettings TSettings;
    CTAMailDocument() : CTAOperation(TAOT_MailDocument) {}

    const CTAMailDocumentSettings& GetSettings() const { return settings; }
    void SetSettings(const CTAMailDocumentSettings& value) { settings = value; }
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
    void mailBody(CTAExecuteContext* context);
    void mail(CTAExecuteContext* context);

    CTAMailDocumentSettings settings;
    bool inExecute = false;
};

// Type 11. Saves the page images in the settings' format and mails them.
class VQAPPCORE_API CTAMailImages : public CTAOperation {
public:
    typedef CTAMailImagesSettings TSettings;
    CTAMailImages() : CTAOperation(TAOT_MailImages) {}

    const CTAMailImagesSettings& GetSettings() const { return settings; }
    void SetSettings(const CTAMailImagesSettings& value) { settings = value; }
    CTAOperation* Clone() const override;

    // Whether the engine writes the image format.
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
    void mailBody(CTAExecuteContext* context);

    CTAMailImagesSettings settings;
    bool inExecute = false;
};

#endif  // PELM_VQAPPCORE_TAMAILOPERATIONS_H
