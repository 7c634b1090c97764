// The send-to operation of scenarios: the pages handed to another application or copied to the
// clipboard through the library's send-to operation and the send-out plug-in.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TASENDTOOPERATION_H
#define PELM_VQAPPCORE_TASENDTOOPERATION_H

#include "AutoTasks/MailOperations.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAFormatNames.h"
#include "VQAppCore/TASendSupport.h"
#include "VQAppCore/VQAppCoreBase.h"

// Type 8. Sends the context's pages, all recognised, to the destination of its settings: the Kindle
// route when "sendToKindle" is set, the PDF/A route for Acrobat (4) with "sendToAcrobatAsPDFA",
// otherwise the plug-in's route of the destination. The Kindle route and the hand-over of the PDF/A
// file to Acrobat are not available on this platform (internal errors), nor is the "showDialog"
// mode.
class VQAPPCORE_API CTASendTo : public CTAOperation {
public:
    typedef CTASendToSettings TSettings;
    CTASendTo() : CTAOperation(TAOT_SendTo) {}

    const CTASendToSettings& GetSettings() const { return settings; }
    void SetSettings(const CTASendToSettings& value) { settings = value; }
    CTAOperation* Clone() const override;

    // With the mode "execute": whether the plug-in can reach the destination now.
    bool CanBeExecute() const override;
    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    // Never asynchronous: an internal error.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

private:
    void sendBody(CTAExecuteContext* context);
    void sendToDestination(CTAExecuteContext* context);
    void ordinaryRoute(CTAExecuteContext* context, int destination);
    void pdfaRoute(CTAExecuteContext* context);
    void kindleRoute(CTAExecuteContext* context);

    CTASendToSettings settings;
    bool inExecute = false;
};

#endif  // PELM_VQAPPCORE_TASENDTOOPERATION_H
