// The Cocoa document object's processing side, the page list's progress marks and document object,
// and the main frame's progress calls.
#include "VQAppCore/VQDocument.h"

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "PObj/Base.h"
#include "VQAppCore/BatchProcessUI.h"
#include "VQAppCore/DocumentPagesRenumber.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PageDelegate.h"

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
      manager(NSMake<CMessageManager>(wrapper))
{
    manager->setDelegate(this);
    if (!document)
        POBJ_INTERNAL_ERROR();
    // A document made while a scenario runs starts in the state that says so.
    statusType = document && document->IsScenarioExecute() ? 1 : 0;
}

VQDocument::~VQDocument()
{
    manager->setDelegate(nullptr);
}

bool VQDocument::answersSelector(SEL selector) const
{
    for (SEL known : {"beginProcessReport", "endProcessReport", "setProgress:", "setWindowTitle:", "windowTitle"})
        if (sel_isEqual(selector, known))
            return true;
    return NSObject::answersSelector(selector);
}

NSRef<NSObject> VQDocument::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "beginProcessReport")) {
        beginProcessReport();
    } else if (sel_isEqual(selector, "endProcessReport")) {
        endProcessReport();
    } else if (sel_isEqual(selector, "setProgress:")) {
        if (NSNumber* number = dynamic_cast<NSNumber*>(argument))
            setProgress(number->integerValue());
    } else if (sel_isEqual(selector, "setWindowTitle:")) {
        setWindowTitle(dynamic_cast<NSString*>(argument));
    } else if (sel_isEqual(selector, "windowTitle")) {
        return title;
    } else {
        return NSObject::answerSelector(selector, argument);
    }
    return nullptr;
}

void VQDocument::setWindowTitle(const NSString* text)
{
    title = NSRef<NSString>::retain(const_cast<NSString*>(text));
}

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
    NSMutableArray* pagesMessages = manager->pagesMessages();
    for (NSUInteger i = 0; i < pagesMessages->count(); i++)
        if (CMessageDelegate* message = dynamic_cast<CMessageDelegate*>(pagesMessages->objectAtIndex(i)))
            message->setIsNewMessage(false);
    manager->cleanDocumentMessage();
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
    return manager->switchCollection(collection);
}

void VQDocument::addMessage(CMessageDelegate* message, int collection)
{
    if (!message)
        return;
    if (message->type() == 2 && (!message->text() || message->text()->length() == 0))
        return;
    manager->addMessage(message, collection);
}

void VQDocument::cleanDocumentMessage()
{
    manager->cleanDocumentMessage();
    setSourceText(NSString::string().get());
    setCommentString(NSString::string().get());
}

NSRef<NSArray> VQDocument::pagesIssues() const
{
    NSRef<NSMutableArray> issues = NSMutableArray::array();
    for (const NSRef<NSObject>& item : *manager->pagesMessages()) {
        const CPageMessageDelegate* message = dynamic_cast<const CPageMessageDelegate*>(item.get());
        if (message && !message->removeOnlyOnNewOperation())
            issues->addObject(item.get());
    }
    return NSRef<NSArray>::retain(issues.get());
}

void VQDocument::willUpdateMessage(CPageDelegate* page)
{
    if (page) {
        page->willChangeValueForKey(NSStr("messages").get());
        willChangeValueForKey(NSStr("pagesIssues").get());
    }
    willChangeValueForKey(NSStr("operationIssues").get());
}

void VQDocument::didUpdateMessage(CPageDelegate* page)
{
    if (page) {
        page->didChangeValueForKey(NSStr("messages").get());
        didChangeValueForKey(NSStr("pagesIssues").get());
    }
    didChangeValueForKey(NSStr("operationIssues").get());
}

NSRef<NSArray> VQDocument::pages() const
{
    NSRef<NSMutableArray> objects = NSMutableArray::array();
    if (wrapper) {
        CBatchPagesArray all;
        wrapper->GetAllPages(all);
        objects = wrapper->ToViewPages(all);
    }
    return NSRef<NSArray>::retain(objects.get());
}

void VQDocument::sortPage()
{
    const NSRef<NSString> key = NSStr("pages");
    willChangeValueForKey(key.get());
    if (wrapper)
        wrapper->ReloadPages();
    didChangeValueForKey(key.get());
}

NSRef<NSObject> VQDocument::getRenumber()
{
    return CDocumentPagesRenumber::renumbererWithDocument(wrapper);
}

VQDocument* GetVQDocument()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<VQDocument*>(frame->GetBatchView()->GetDocumentDelegate()) : nullptr;
}
