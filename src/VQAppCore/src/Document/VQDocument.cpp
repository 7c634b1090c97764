// The Cocoa document object's processing side, the page list's progress marks and document object,
// and the main frame's progress calls.
#include "VQAppCore/VQDocument.h"

#include "VQAppCore/DocumentDelegate.h"

#include "Cocoa/NSString.h"
#include "PObj/Base.h"
#include "VQAppCore/BatchProcessUI.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"

NS_IMPLEMENT_CLASS(IDocumentDelegate, NSObject)
NS_IMPLEMENT_CLASS(VQDocument, NSObject)

namespace {

bool answers(const IDocumentDelegate* delegate, SEL selector)
{
    return delegate && delegate->respondsToSelector(selector);
}

}  // namespace

VQDocument::VQDocument(CPacketDoc* document, CPacketWrapper* wrapper)
    : document(document),
      wrapper(wrapper),
      pagesMessages(NSMutableArray::array()),
      processMessages(NSMutableArray::array())
{
    if (!document)
        POBJ_INTERNAL_ERROR();
    // A document made while a scenario runs starts in the state that says so.
    statusType = document && document->IsScenarioExecute() ? 1 : 0;
}

VQDocument::~VQDocument() {}

void VQDocument::setBatchProcess(CBatchProcessUI* value)
{
    process = value;
}

void VQDocument::setProcessState(int value)
{
    state = value;
}

void VQDocument::beginProcessReport()
{
    if (showingProcess)
        return;
    if (statusType == 0)
        setDocumentStatusType(2);
    if (answers(documentDelegate, "document:didStartOperationWithTitle:statusText:"))
        documentDelegate->documentDidStartOperationWithTitleStatusText(this, source.get(), comment.get());
    showingProcess = true;
    state = 1;
    for (NSUInteger i = 0; i < pagesMessages->count(); i++)
        if (CMessageDelegate* message = dynamic_cast<CMessageDelegate*>(pagesMessages->objectAtIndex(i)))
            message->setIsNewMessage(false);
    processMessages->removeAllObjects();
}

void VQDocument::endProcessReport()
{
    if (!showingProcess || scanning || fixReport)
        return;
    setDocumentStatusType(0);
    if (answers(documentDelegate, "document:didFinishOperationWithError:"))
        documentDelegate->documentDidFinishOperationWithError(this, nullptr);
    state = 0;
    showingProcess = false;
}

void VQDocument::cancelProccessReport()
{
    if (answers(documentDelegate, "documentOperationDidBecomeIndeterminate:"))
        documentDelegate->documentOperationDidBecomeIndeterminate(this);
    setDocumentStatusType(0);
    cancels++;
}

void VQDocument::beginModalReport()
{
    if (answers(documentDelegate, "beginModal"))
        documentDelegate->beginModal();
}

void VQDocument::endModalReport()
{
    if (answers(documentDelegate, "endModal"))
        documentDelegate->endModal();
}

void VQDocument::cancelCurrentOperation()
{
    if (process)
        process->SetCancelled(CBatchProcessUI::A_CancelMask);
    cancels++;
}

void VQDocument::setProgress(NSInteger value)
{
    progressValue = value;
    if (answers(documentDelegate, "document:didChangeOperationProgress:"))
        documentDelegate->documentDidChangeOperationProgress(this, static_cast<double>(value));
}

void VQDocument::setSourceText(const NSString* text)
{
    source = NSRef<NSString>::retain(const_cast<NSString*>(text));
    if (answers(documentDelegate, "document:didChangeOperationTitle:"))
        documentDelegate->documentDidChangeOperationTitle(this, text);
}

void VQDocument::setCommentString(const NSString* text)
{
    comment = NSRef<NSString>::retain(const_cast<NSString*>(text));
    if (answers(documentDelegate, "document:didChangeOperationStatusText:"))
        documentDelegate->documentDidChangeOperationStatusText(this, text);
}

NSMutableArray* VQDocument::messages(int collection) const
{
    switch (collection) {
    case 0: return pagesMessages.get();
    case 1: return processMessages.get();
    default: return nullptr;
    }
}

void VQDocument::addMessage(CMessageDelegate* message, int collection)
{
    if (!message)
        return;
    if (message->type() == 2 && (!message->text() || message->text()->length() == 0))
        return;
    NSMutableArray* list = messages(collection);
    if (!list)
        return;
    for (NSUInteger i = 0; i < list->count(); i++) {
        CMessageDelegate* stored = dynamic_cast<CMessageDelegate*>(list->objectAtIndex(i));
        if (stored && stored->isEqual(message)) {
            stored->updateMessageWith(message);
            return;
        }
    }
    list->addObject(message);
}

void VQDocument::cleanDocumentMessage()
{
    processMessages->removeAllObjects();
    setSourceText(NSString::string().get());
    setCommentString(NSString::string().get());
}

VQDocument* GetDocumentDelegate()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetBatchView()->GetDocumentDelegate() : nullptr;
}

// --- the page list's side ---

VQDocument* CPacketWrapper::GetDocumentDelegate() const
{
    return dynamic_cast<VQDocument*>(documentObject.get());
}

void CPacketWrapper::SetDocumentDelegate(NSObject* document)
{
    documentObject = NSRef<NSObject>::retain(document);
}

void CPacketWrapper::resetDocumentDelegate()
{
    // A document object of another class, installed from outside, stays for the next batch.
    if (documentObject && !dynamic_cast<VQDocument*>(documentObject.get()))
        return;
    documentObject = nullptr;
    if (batch && HasPacketDoc())
        documentObject = NSRef<NSObject>::adopt(new VQDocument(GetPacketDoc(), this));
}

// --- the main frame's progress ---

void CMainFrame::SetProgressPercentage(int percent)
{
    if (VQDocument* document = batchView.GetDocumentDelegate())
        document->setProgress(percent);
    else
        DocumentDelegateMessages::setProgress(batchView.GetDocumentObject(), percent);
}
