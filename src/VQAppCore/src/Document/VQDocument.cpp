// The Cocoa document object's processing side, the page list's progress marks and document object,
// and the main frame's progress calls.
#include "VQAppCore/VQDocument.h"

#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "Engine/Options.h"
#include "PObj/Messages.h"
#include "VQAppCore/PacketOptions.h"
#include "PObj/Base.h"
#include "VQAppCore/BatchProcessUI.h"
#include "VQAppCore/DocumentPagesRenumber.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PageDelegate.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/Statistics.h"

// Presents a batch document to Cocoa-style code: named properties, process reporting, messages,
// page order and selection, and the three image views. Page work goes through the packet wrapper,
// messages through the message manager, and title, author, subject and keywords to the batch
// options. A process report runs from beginProcessReport to endProcessReport, and in between,
// progress and text changes go to the delegate as they arrive. Property changes are bracketed by
// willChange and didChange calls on the same key, which have to stay balanced for observers.
NS_IMPLEMENT_CLASS(IDocumentDelegate, NSObject)
NS_IMPLEMENT_CLASS(VQDocument, NSObject)

namespace {

// The delegate's methods are optional. A missing delegate and one that lacks the method both give
// false, so callers need no null test of their own.
bool answers(const IDocumentDelegate* delegate, SEL selector)
{
    return delegate && delegate->respondsToSelector(selector);
}

}  // namespace

VQDocument::VQDocument(CPacketDoc* document, CPacketWrapper* wrapper)
    : document(document),
      wrapper(wrapper),
      manager(NSMake<CMessageManager>(wrapper)),
      selection(NSMutableIndexSet::indexSet()),
      overWrapper(NSMake<COverVQImageView>()),
      zoomWrapper(NSMake<CZoomVQImageView>()),
      editorWrapper(NSMake<CModifyVQImageView>())
{
    // The manager gets a plain pointer back to this document, which the destructor has to take
    // away again.
    manager->setDelegate(this);
    if (!document)
        POBJ_INTERNAL_ERROR();
    // A document made while a scenario runs starts in the state that says so.
    statusType = document && document->IsScenarioExecute() ? 1 : 0;
}

VQDocument::~VQDocument()
{
    // The manager is reference counted and may outlive this object if someone else holds it, so
    // its back pointer is cleared before the document goes.
    manager->setDelegate(nullptr);
}

bool VQDocument::answersSelector(SEL selector) const
{
    // This list has to match the branches of answerSelector. A name added in one place alone is
    // either never offered to callers or falls through to NSObject.
    for (SEL known : {"beginProcessReport", "endProcessReport", "setProgress:", "setWindowTitle:", "windowTitle"})
        if (sel_isEqual(selector, known))
            return true;
    return NSObject::answersSelector(selector);
}

// Turns a selector name into a direct call. Only windowTitle yields an object; the other four
// known selectors return null.
NSRef<NSObject> VQDocument::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "beginProcessReport")) {
        beginProcessReport();
    } else if (sel_isEqual(selector, "endProcessReport")) {
        endProcessReport();
    } else if (sel_isEqual(selector, "setProgress:")) {
        // An argument that is not a number leaves the progress unchanged.
        if (NSNumber* number = dynamic_cast<NSNumber*>(argument))
            setProgress(number->integerValue());
    } else if (sel_isEqual(selector, "setWindowTitle:")) {
        // An argument of another type arrives as null, so it replaces the stored title with none
        // instead of being ignored.
        setWindowTitle(dynamic_cast<NSString*>(argument));
    } else if (sel_isEqual(selector, "windowTitle")) {
        return windowTitleText;
    } else {
        return NSObject::answerSelector(selector, argument);
    }
    return nullptr;
}

void VQDocument::setWindowTitle(const NSString* text)
{
    windowTitleText = NSRef<NSString>::retain(const_cast<NSString*>(text));
}

// --- the document's information ---

namespace {

// Finds the record behind the four text properties. Missing batch options and options without
// document information end in the same internal error.
IDocumentInfo* documentInfoOf(CPacketDoc* document)
{
    IBatchOptions* options = document->PacketOptions()->BatchOptions();
    IDocumentInfo* info = options ? options->DocumentInfo() : nullptr;
    if (!info)
        POBJ_INTERNAL_ERROR();  // the options hold no document information
    return info;
}

}  // namespace

NSRef<NSString> VQDocument::url() const
{
    // A batch that was never named has no path worth showing, so the localized placeholder name is
    // returned in its place.
    if (document->IsUntitledBatch())
        return NSString::stringWithUnicodeString(PObj::CMessage(L"MSG_SH_UNTITLED_BATCH_NAME").Text());
    return NSString::stringWithUnicodeString(document->GetShellBatchPath());
}

NSRef<NSURL> VQDocument::tmpPath() const
{
    // Without a batch the URL is built from an empty path. The true argument marks the path as a
    // directory.
    const PObj::CUnicodeString path = document->HasBatch() ? document->Batch()->GetTempPath() : PObj::CUnicodeString();
    return NSURL::fileURLWithPath(NSString::stringWithUnicodeString(path).get(), true);
}

NSRef<NSString> VQDocument::title() const
{
    return NSString::stringWithUnicodeString(documentInfoOf(document)->GetField(IDocumentInfo::DI_Title));
}

void VQDocument::setTitle(const NSString* text)
{
    // A null text is stored as an empty string, so setting null clears the field. The other three
    // setters do the same.
    documentInfoOf(document)->SetField(IDocumentInfo::DI_Title, text ? text->unicodeString() : PObj::CUnicodeString());
}

NSRef<NSString> VQDocument::author() const
{
    return NSString::stringWithUnicodeString(documentInfoOf(document)->GetField(IDocumentInfo::DI_Author));
}

void VQDocument::setAuthor(const NSString* text)
{
    documentInfoOf(document)->SetField(IDocumentInfo::DI_Author, text ? text->unicodeString() : PObj::CUnicodeString());
}

NSRef<NSString> VQDocument::subject() const
{
    return NSString::stringWithUnicodeString(documentInfoOf(document)->GetField(IDocumentInfo::DI_Subject));
}

void VQDocument::setSubject(const NSString* text)
{
    documentInfoOf(document)->SetField(IDocumentInfo::DI_Subject, text ? text->unicodeString() : PObj::CUnicodeString());
}

NSRef<NSString> VQDocument::keywords() const
{
    return NSString::stringWithUnicodeString(documentInfoOf(document)->GetField(IDocumentInfo::DI_Keywords));
}

void VQDocument::setKeywords(const NSString* text)
{
    documentInfoOf(document)->SetField(IDocumentInfo::DI_Keywords, text ? text->unicodeString() : PObj::CUnicodeString());
}

// String-keyed reading for callers that know properties by name. A null key becomes an empty name,
// matches no branch and goes on to NSObject.
NSRef<NSObject> VQDocument::valueForKey(const NSString* key) const
{
    const std::string name = key ? key->utf8() : std::string();
    if (name == "url")
        return url();
    if (name == "tmpPath")
        return tmpPath();
    if (name == "title")
        return title();
    if (name == "author")
        return author();
    if (name == "subject")
        return subject();
    if (name == "keywords")
        return keywords();
    return NSObject::valueForKey(key);
}

// Takes just the four text fields; url and tmpPath can be read by key but have no branch here and
// go to NSObject.
void VQDocument::setValueForKey(NSObject* value, const NSString* key)
{
    const std::string name = key ? key->utf8() : std::string();
    // A value that is not a string becomes null here, and the setter then clears the field.
    const NSString* text = dynamic_cast<const NSString*>(value);
    if (name == "title")
        setTitle(text);
    else if (name == "author")
        setAuthor(text);
    else if (name == "subject")
        setSubject(text);
    else if (name == "keywords")
        setKeywords(text);
    else
        NSObject::setValueForKey(value, key);
}

// The process set here is the one cancelCurrentOperation stops. With null, cancelling signals no
// process.
void VQDocument::setBatchProcess(CBatchProcessUI* value)
{
    process = value;
}

// Overrides the state between reports' own changes: beginProcessReport sets it to 1 and
// endProcessReport to 0.
void VQDocument::setProcessState(int value)
{
    state = value;
}

void VQDocument::beginProcessReport()
{
    // Reports do not nest. A second begin is ignored, and a single successful end closes the
    // report.
    if (showingProcess)
        return;
    // Status 2 replaces only the idle status 0, so a document that started with 1 because of a
    // scenario keeps it.
    if (statusType == 0)
        setDocumentStatusType(2);
    // The delegate gets the title and status text as they stand now, so texts meant for the start
    // must be set before the report begins.
    if (answers(documentDelegate, "document:didStartOperationWithTitle:statusText:"))
        documentDelegate->documentDidStartOperationWithTitleStatusText(this, source.get(), comment.get());
    showingProcess = true;
    state = 1;
    NSMutableArray* pagesMessages = manager->pagesMessages();
    // Messages left from earlier operations lose their new mark, which sets them apart from those
    // this process will add.
    for (NSUInteger i = 0; i < pagesMessages->count(); i++)
        if (CMessageDelegate* message = dynamic_cast<CMessageDelegate*>(pagesMessages->objectAtIndex(i)))
            message->setIsNewMessage(false);
    // Calls the manager directly, since the document's own cleanDocumentMessage would also blank
    // the title and status text just sent to the delegate.
    manager->cleanDocumentMessage();
}

void VQDocument::endProcessReport()
{
    // The report stays open while scanning or fixReport is set. The call then does nothing, so it
    // has to be repeated once they are cleared.
    if (!showingProcess || scanning || fixReport)
        return;
    setDocumentStatusType(0);
    // The error is passed as null, so the delegate learns of no failure through this call.
    if (answers(documentDelegate, "document:didFinishOperationWithError:"))
        documentDelegate->documentDidFinishOperationWithError(this, nullptr);
    state = 0;
    showingProcess = false;
}

// Cancelling does not close the report: showingProcess and state stay as they are, and the
// delegate hears of the finish when endProcessReport runs.
void VQDocument::cancelProccessReport()
{
    if (answers(documentDelegate, "documentOperationDidBecomeIndeterminate:"))
        documentDelegate->documentOperationDidBecomeIndeterminate(this);
    setDocumentStatusType(0);
    StatProcessCanceling();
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
    // The running process stops, and so do the other processes of the user that run one.
    if (process) {
        process->SetCancelled(CBatchProcessUI::A_CancelMask);
        NSRef<NSString> name = NSString::stringWithUnicodeString(PObj::CUnicodeString(PelmarkCancelProcess));
        // The final true asks for immediate delivery, so that applications which have suspended
        // their notifications receive it too.
        NSDistributedNotificationCenter::defaultCenter()->postNotificationName(name.get(), nullptr, nullptr, true);
    }
    // The statistics and the cancel count advance even when no process is set.
    StatProcessCanceling();
    cancels++;
}

// The value is stored even with no delegate to hear it, and passed on without scaling or range
// check: 42 arrives as 42.0.
void VQDocument::setProgress(NSInteger value)
{
    progressValue = value;
    if (answers(documentDelegate, "document:didChangeOperationProgress:"))
        documentDelegate->documentDidChangeOperationProgress(this, static_cast<double>(value));
}

// Keeps the operation title for the next beginProcessReport and also tells the delegate at once,
// whether or not a report is open.
void VQDocument::setSourceText(const NSString* text)
{
    source = NSRef<NSString>::retain(const_cast<NSString*>(text));
    if (answers(documentDelegate, "document:didChangeOperationTitle:"))
        documentDelegate->documentDidChangeOperationTitle(this, text);
}

// Does for the status text what setSourceText does for the title.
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
    // A message of type 2 is nothing but its text, so it is dropped when that is null or empty.
    // Other types are added even without text.
    if (message->type() == 2 && (!message->text() || message->text()->length() == 0))
        return;
    manager->addMessage(message, collection);
}

void VQDocument::cleanDocumentMessage()
{
    manager->cleanDocumentMessage();
    // The texts are blanked through their setters so that the delegate is told of both changes.
    setSourceText(NSString::string().get());
    setCommentString(NSString::string().get());
}

// Builds a fresh array on each call, so changing the message list later does not alter a result
// already handed out.
NSRef<NSArray> VQDocument::pagesIssues() const
{
    NSRef<NSMutableArray> issues = NSMutableArray::array();
    for (const NSRef<NSObject>& item : *manager->pagesMessages()) {
        const CPageMessageDelegate* message = dynamic_cast<const CPageMessageDelegate*>(item.get());
        // Entries of another class are skipped, as are page messages marked to go only when a new
        // operation starts.
        if (message && !message->removeOnlyOnNewOperation())
            issues->addObject(item.get());
    }
    return NSRef<NSArray>::retain(issues.get());
}

// Call this before a message changes and didUpdateMessage after it, with the same page both times,
// or the observers' notifications no longer pair up. A null page means that no page's messages are
// touched, so operationIssues alone is announced.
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

// Asks the wrapper for the pages each time instead of keeping a list. Without a wrapper the result
// is an empty array, not null.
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

// The reload happens between the two notifications, so observers of pages read the new order once
// it is in place.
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

// Moves the pages at the given positions so that target counts pages that stay, not positions in
// the present list. With pages A B C D E, positions 1 and 2 and target 2, A is the first staying
// page and D the second, so D is the anchor. Target 0 skips the loop and leaves the anchor null.
void VQDocument::movePagesAtIndexes(const NSIndexSet* positions, NSInteger target)
{
    if (target == NSNotFound || !positions || !wrapper) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const NSRef<NSString> key = NSStr("pages");
    willChangeValueForKey(key.get());
    // The anchor: the page at the position where the count of pages that stay reaches the target.
    CPageDelegate* anchor = nullptr;
    NSInteger staying = 0;
    const int count = wrapper->GetPagesCount();
    for (int position = 0; position < count && staying < target; position++) {
        if (!positions->containsIndex(static_cast<NSUInteger>(position)))
            staying++;
        if (staying == target)
            anchor = wrapper->GetPageObject(wrapper->GetPageBySortIndex(position));
    }
    NSRef<NSMutableArray> moved = NSMutableArray::array();
    // Page objects are collected before the move because the positions lose their meaning once the
    // order changes. Positions past the end are skipped.
    for (NSUInteger position : positions->allIndexes())
        if (position < static_cast<NSUInteger>(count))
            moved->addObject(wrapper->GetPageObject(wrapper->GetPageBySortIndex(static_cast<int>(position))));
    try {
        wrapper->MovePages(moved.get(), anchor);
    } catch (...) {
        // Closes the notification before passing the exception on, since an unmatched willChange
        // would leave observers waiting.
        didChangeValueForKey(key.get());
        throw;
    }
    didChangeValueForKey(key.get());
    // Runs after the first pair is closed, so observers of pages are notified a second time, now
    // for the reloaded order.
    sortPage();
}

void VQDocument::removePages()
{
    if (wrapper)
        wrapper->TryDeletePages();
}

// True when no page is found unrecognized, which includes a document with no pages or no wrapper.
// The search stops at the first unrecognized page.
bool VQDocument::isRecognized() const
{
    if (!wrapper)
        return true;
    for (int i = 0; i < wrapper->GetPagesCount(); i++)
        if (!wrapper->GetPageBySortIndex(i)->IsRecognized())
            return false;
    return true;
}

void VQDocument::selectPagesAtIndexes(const NSIndexSet* indexes)
{
    const NSRef<NSString> key = NSStr("selectedPageIndexes");
    willChangeValueForKey(key.get());
    // A copy is kept, so later changes to the caller's set do not reach the selection. Null
    // selects nothing.
    selection = indexes ? indexes->mutableCopy() : NSMutableIndexSet::indexSet();
    if (wrapper) {
        CBatchPagesArray pages;
        // The wrapper's selection is updated before didChange, so an observer reacting to the key
        // finds both sides in step.
        wrapper->ToBatchPages(selection.get(), pages);
        wrapper->SetSelection(pages);
    }
    didChangeValueForKey(key.get());
}

void VQDocument::uddateSelectedPages()
{
    if (!wrapper)
        return;
    for (NSUInteger position : selection->allIndexes())
        if (position < static_cast<NSUInteger>(wrapper->GetPagesCount()))
            if (CPageDelegate* object = wrapper->GetPageObject(wrapper->GetPageBySortIndex(static_cast<int>(position))))
                object->updateAllProperty();
}

CPageDelegate* VQDocument::highlightedPage() const
{
    return wrapper ? wrapper->GetHilightedPage() : nullptr;
}

NSInteger VQDocument::highlightedPageIndex() const
{
    const int index = wrapper ? wrapper->GetHilightedPageIndex() : -1;
    // Translates the wrapper's negative index into the Cocoa value for no position;
    // setHighlightedPageIndex ignores that value.
    return index < 0 ? NSNotFound : index;
}

void VQDocument::setHighlightedPageIndex(NSInteger index)
{
    // An index outside the pages leaves the present highlight alone, so this method cannot be used
    // to clear it.
    if (!wrapper || index == NSNotFound || index < 0 || index >= wrapper->GetPagesCount())
        return;
    // Drawing in all three views is called off before another page becomes active, so none of it
    // carries on for the page being left.
    overWrapper->cacelDrawing();
    zoomWrapper->cacelDrawing();
    editorWrapper->cacelDrawing();
    CPageDelegate* object = wrapper->GetPageObject(wrapper->GetPageBySortIndex(static_cast<int>(index)));
    wrapper->ActivateItem(NSArray::arrayWithObjects({object}).get());
}

namespace {

// Gives the view to its wrapper (or takes it away), announced as the wrapper's key.
template <class W, class V>
void attachView(NSObject* document, const char* key, W* wrapper, void (W::*set)(V*), bool& attached, V* view)
{
    const NSRef<NSString> name = NSStr(key);
    document->willChangeValueForKey(name.get());
    // The flag is raised after the view is set and lowered before it is taken away, so while it is
    // true the wrapper has been given a view.
    if (view) {
        (wrapper->*set)(view);
        attached = true;
    } else {
        attached = false;
        (wrapper->*set)(nullptr);
    }
    document->didChangeValueForKey(name.get());
}

}  // namespace

void VQDocument::attachOverView(IOverView* view)
{
    attachView(this, "overView", overWrapper.get(), &COverVQImageView::setOverView, overAttached, view);
}

void VQDocument::attachZoomView(IZoomView* view)
{
    attachView(this, "zoomView", zoomWrapper.get(), &CZoomVQImageView::setZoomView, zoomAttached, view);
}

void VQDocument::attachModifyView(IModifyImageView* view)
{
    // The key observers must use is imageEditorView, which differs from the method's name.
    attachView(this, "imageEditorView", editorWrapper.get(), &CModifyVQImageView::setModifyImageView, editorAttached, view);
}

// Finds the document through the main frame's batch view. The result is null when there is no
// frame or the delegate is of another class, so callers must test it.
VQDocument* GetVQDocument()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<VQDocument*>(frame->GetBatchView()->GetDocumentDelegate()) : nullptr;
}
