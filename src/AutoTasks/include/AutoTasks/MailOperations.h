// Operations that take pages out of the system: send-to a destination application, mail a
// document made of the pages, mail the page images. The destinations and the mail hand-over belong
// to the send-out plug-in, created by the name "SendOutClass" for every call.
//
// "nameTemplate" (mailDocument) and "imageName" (mailImages) come from scenario files: a name that
// could leave its folder (holding "/", "\", a NUL, or being "." or "..") is refused with
// ERR_TA_UNSAFE_FILE_NAME before anything is written.
#pragma once

#include "AutoTasks/OperationBridge.h"
#include "AutoTasks/OperationImplBase.h"
#include "SendOut/SendOut.h"

namespace TA {

// The send-out plug-in ("SendOutClass") is asked through ::ISendOut; hand-overs answer 0 done,
// 1 cancelled by the user, 2 not all pages processed.
using ::ISendOut;

struct CSendToOperationSettings {
    // Kept as a plain int, the type ISendToCallTranslator::SendTo takes, so no conversion stands
    // between the setting and the call.
    int destination = 1;  // TSendToDestination: word
};

// The five fields reappear as parameters of ISendByMailCallTranslator::SendByMail. A new setting
// that an external processor should see needs a new parameter there too.
struct CMailDocumentOperationSettings {
    Engine::TBatchExportFormat exportFormat = Engine::BEF_DOC;
    Engine::TFileExportMode fileExportMode = Engine::FEM_SingleFile;
    PObj::CUnicodeString nameTemplate;
    PObj::CUnicodeString toList;
    bool showForm = true;
};

struct CMailImagesOperationSettings {
    Engine::TShellImageSaveFormat imageFormat = Engine::SISF_TiffColorLzw;
    // A yes or no here, while saveAndMail expects a TFileExportMode, so the choice has to be
    // turned into a mode before that call.
    bool multipageFile = false;
    PObj::CUnicodeString imageName;
    PObj::CUnicodeString toList;
    // Stored only: the hand-over is always given true.
    bool showForm = true;
};

// Lets the application supply its own send-to step through ISendToOperation::SetExternalProcessor.
// Pages, callback and window come as arguments, so an implementation needs no access to the
// execution context.
class AUTOTASKS_API ISendToCallTranslator : public virtual PObj::IObject {
public:
    virtual uint32_t SendTo(int destination, const CBatchPagesArray& pages, IProcessingCallback* callback,
                            HWND parentWindow) = 0;
    // Marked override, so it compiles only while the base destructor is virtual, which is what
    // makes deleting through the interface correct.
    ~ISendToCallTranslator() override {}
};

class AUTOTASKS_API ISendByMailCallTranslator : public virtual PObj::IObject {
public:
    // Receives the settings one by one instead of the struct, together with what belongs to the
    // single run: pages, callback and parent window.
    virtual uint32_t SendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                const PObj::CUnicodeString& nameTemplate, const CBatchPagesArray& pages,
                                IProcessingCallback* callback, HWND parentWindow, const PObj::CUnicodeString& toList,
                                bool showForm) = 0;
    ~ISendByMailCallTranslator() override {}
};

class AUTOTASKS_API ISendToOperation : public IOperation {
public:
    virtual CSendToOperationSettings& Settings() = 0;
    // The window is set apart from the settings because it is a handle of the running process and
    // has no meaning in a stored scenario.
    virtual void SetParentWindow(HWND window) = 0;
    virtual void SetExternalProcessor(ISendToCallTranslator* processor) = 0;
};

class AUTOTASKS_API IMailDocumentOperation : public IOperation {
public:
    virtual CMailDocumentOperationSettings& Settings() = 0;
    virtual void SetParentWindow(HWND window) = 0;
    virtual void SetExternalProcessor(ISendByMailCallTranslator* processor) = 0;
};

// Offers no SetExternalProcessor, unlike the send-to and mail-document interfaces: the mailing of
// images cannot be redirected by the caller.
class AUTOTASKS_API IMailImagesOperation : public IOperation {
public:
    virtual CMailImagesOperationSettings& Settings() = 0;
    virtual void SetParentWindow(HWND window) = 0;
};

// Modal, so the whole hand-over happens inside step 0: Execute does not return before it ends, and
// Stop, empty in the base, cannot interrupt it.
class AUTOTASKS_API CSendToOperationImpl : public CModalOperationImplBase {
public:
    CSendToOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    // The hand-over answers 1 and 2 have the same values as PPR_CancelledByUser and
    // PPR_NotAllRequiredPagesProcessed, and 0 matches a result without remarks. Renumbering either
    // side would break that match.
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    // Replaces the modal base's constant true, so callers should ask before offering the
    // operation.
    bool CanBeExecuted() const override;
    // The modal base answers true, so this override is what keeps sending out of unattended runs.
    bool CanBeExecutedSilent() const override { return false; }

    CSendToOperationSettings settings;
    HWND parentWindow = nullptr;
    // Empty until SetExternalProcessor is called. CleanInternal is empty in the modal base, so the
    // clean-up after a run does not drop the processor or the window, and both remain for the next
    // run.
    PObj::CPtr<ISendToCallTranslator> externalProcessor;
};

class AUTOTASKS_API CMailDocumentOperationImpl : public CModalOperationImplBase {
public:
    CMailDocumentOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    bool CanBeExecuted() const override;
    // False even when showForm is false: switching the form off does not make the operation fit
    // for silent execution.
    bool CanBeExecutedSilent() const override { return false; }

    CMailDocumentOperationSettings settings;
    HWND parentWindow = nullptr;
    PObj::CPtr<ISendByMailCallTranslator> externalProcessor;
};

class AUTOTASKS_API CMailImagesOperationImpl : public CModalOperationImplBase {
public:
    CMailImagesOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    bool CanBeExecuted() const override;
    bool CanBeExecutedSilent() const override { return false; }

    CMailImagesOperationSettings settings;
    // Stays null until SetParentWindow is called, so code using it has to cope with having no
    // parent.
    HWND parentWindow = nullptr;

private:
    // Takes the name and mode as arguments instead of reading imageName and multipageFile itself,
    // so the caller settles both first. The name check has to come before any image is written.
    // The returned word uses the hand-over's 0, 1, 2 answers.
    uint32_t saveAndMail(IExecuteContext* context, const PObj::CUnicodeString& fileName, Engine::TFileExportMode mode);
};

// "AutoTasks.SendToOperation".
class AUTOTASKS_API CSendToOperation : public COperationBridge<ISendToOperation> {
public:
    CSendToOperation() : impl(new CSendToOperationImpl) {}
    CSendToOperationSettings& Settings() override { return impl->settings; }
    // Writes directly into the implementation's public member, as the window is not part of
    // IOperation and the bridge has no forwarding call for it. Set it before Execute(0), since the
    // work is done in that step.
    void SetParentWindow(HWND window) override { impl->parentWindow = window; }
    void SetExternalProcessor(ISendToCallTranslator* processor) override { impl->externalProcessor = processor; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CSendToOperationImpl> impl;
};

// "AutoTasks.MailDocumentOperaion" (so spelled).
class AUTOTASKS_API CMailDocumentOperation : public COperationBridge<IMailDocumentOperation> {
public:
    CMailDocumentOperation() : impl(new CMailDocumentOperationImpl) {}
    CMailDocumentOperationSettings& Settings() override { return impl->settings; }
    void SetParentWindow(HWND window) override { impl->parentWindow = window; }
    // A later call replaces the earlier processor. The CPtr member takes hold of the object, so
    // the implementation keeps it beyond this call.
    void SetExternalProcessor(ISendByMailCallTranslator* processor) override { impl->externalProcessor = processor; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CMailDocumentOperationImpl> impl;
};

// "AutoTasks.MailImagesOperation".
class AUTOTASKS_API CMailImagesOperation : public COperationBridge<IMailImagesOperation> {
public:
    CMailImagesOperation() : impl(new CMailImagesOperationImpl) {}
    CMailImagesOperationSettings& Settings() override { return impl->settings; }
    void SetParentWindow(HWND window) override { impl->parentWindow = window; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    // Typed as the concrete class, not IOperation, because Settings() and SetParentWindow reach
    // members that the interface does not have.
    PObj::CPtr<CMailImagesOperationImpl> impl;
};

}  // namespace TA
