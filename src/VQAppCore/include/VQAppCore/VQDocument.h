// The Cocoa document object as the core's processing display drives it: the running process, its
// state, progress and texts, the progress report and modal parts it passes to its delegate, and
// the processing messages in their collections (0 page messages, 1 messages of the operations).
// Also the message objects, the dialog factory answering the password question, and the global
// accessor of the document object. Nothing is drawn: the outside application observes the object.
#pragma once

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "Engine/Batch.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/DialogFactory.h"
#include "VQAppCore/ImageViewWrappers.h"
#include "VQAppCore/MessageManager.h"
#include "VQAppCore/VQAppCoreBase.h"

class CBatchProcessUI;
class CPacketDoc;
class ICDevice;
class NSIndexSet;
class CPacketWrapper;
class CPageDelegate;
class VQDocument;
class NSURL;

// What the outside application takes of the document object. Every message is optional: the
// document sends only those its delegate answers (answersSelector with the selector's text).
class VQAPPCORE_API IDocumentDelegate : public NSObject {
    NS_DECLARE_CLASS(IDocumentDelegate)

    // "document:didStartOperationWithTitle:statusText:"
    virtual void documentDidStartOperationWithTitleStatusText(VQDocument*, const NSString*, const NSString*) {}
    // "document:didFinishOperationWithError:"
    virtual void documentDidFinishOperationWithError(VQDocument*, NSObject*) {}
    // "document:didChangeOperationProgress:"
    virtual void documentDidChangeOperationProgress(VQDocument*, double) {}
    // "document:didChangeOperationTitle:"
    virtual void documentDidChangeOperationTitle(VQDocument*, const NSString*) {}
    // "document:didChangeOperationStatusText:"
    virtual void documentDidChangeOperationStatusText(VQDocument*, const NSString*) {}
    // "documentOperationDidBecomeIndeterminate:"
    virtual void documentOperationDidBecomeIndeterminate(VQDocument*) {}
    // "beginModal", "endModal"
    virtual void beginModal() {}
    virtual void endModal() {}
    // "checkForModalSession": the modal session of the progress window.
    virtual NSModalSession checkForModalSession() { return nullptr; }
    // "document:willStartImportOperationFromDevice:": the core waits for the device's pages.
    virtual void documentWillStartImportOperationFromDevice(VQDocument*, ICDevice*) {}
};

// One processing message: a plain message (type 0), a page message (1) or a file message (2).
class VQAPPCORE_API CMessageDelegate : public NSObject {
    NS_DECLARE_CLASS(CMessageDelegate)

    CMessageDelegate() = default;
    // An engine severity outside 0 to 2 is an internal error.
    static NSRef<CMessageDelegate> messageDelegateWithText(const NSString* text, Engine::TWarningSeverity severity);

    int type() const { return messageType; }
    NSInteger ID() const { return identifier; }
    void setID(NSInteger value) { identifier = value; }
    NSString* text() const { return messageText.get(); }
    void setText(const NSString* value);
    int severity() const { return messageSeverity; }
    bool isNewMessage() const { return newMessage; }
    void setIsNewMessage(bool value) { newMessage = value; }
    bool removeOnlyOnNewOperation() const { return operationMessage; }
    void setRemoveOnlyOnNewOperation(bool value) { operationMessage = value; }

    // Equal messages have the same type, text and severity.
    bool isEqual(const NSObject* other) const override;
    // Takes over the text and the two marks of an equal message (an internal error for another class).
    virtual void updateMessageWith(CMessageDelegate* message);
    NSRef<NSString> description() const override;

protected:
    void initWithTextSeverity(const NSString* text, Engine::TWarningSeverity severity);

    int messageType = 0;
    NSInteger identifier = NSIntegerMax;
    NSRef<NSString> messageText;
    int messageSeverity = 0;
    bool newMessage = true;
    bool operationMessage = false;
};

// A message about pages; the pages are kept once each, sorted by page number.
class VQAPPCORE_API CPageMessageDelegate : public CMessageDelegate {
    NS_DECLARE_CLASS(CPageMessageDelegate)

    CPageMessageDelegate() = default;
    // A warning type outside 0 to 12 is an internal error.
    static NSRef<CPageMessageDelegate> pageMessageDelegateWithText(const NSString* text,
                                                                   Engine::TWarningSeverity severity,
                                                                   Engine::TBatchPageWarningType warningType);
    int warningType() const { return pageWarningType; }
    void setWarningType(int value) { pageWarningType = value; }
    const CBatchPagesArray& batchPages() const { return pages; }
    // A page already held changes nothing.
    void addPage(const PObj::CPtr<IBatchPage>& page);
    void addPages(const CBatchPagesArray& added);
    // A page the message does not hold is an internal error.
    void removePage(const IBatchPage* page);
    // The positions of the message's pages in the main frame's page list.
    NSRef<NSIndexSet> pagesIndexes() const;

    bool isEqual(const NSObject* other) const override;
    void updateMessageWith(CMessageDelegate* message) override;
    NSRef<NSString> description() const override;

private:
    void sortPages();

    int pageWarningType = 0;
    CBatchPagesArray pages;
};

// A message about a file that could not be added.
class VQAPPCORE_API CFileMessageDelegate : public CMessageDelegate {
    NS_DECLARE_CLASS(CFileMessageDelegate)

    CFileMessageDelegate() = default;
    static NSRef<CFileMessageDelegate> fileMessageDelegateWithText(const NSString* text,
                                                                   Engine::TWarningSeverity severity,
                                                                   const NSString* fileName);
    NSString* fileName() const { return file.get(); }
    void setFileName(const NSString* value);

    bool isEqual(const NSObject* other) const override;
    void updateMessageWith(CMessageDelegate* message) override;
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> file;
};

// A message about some pages of a file that were not added; the pages are positions in the file.
class VQAPPCORE_API CFilePageMessageDelegate : public CFileMessageDelegate {
    NS_DECLARE_CLASS(CFilePageMessageDelegate)

    CFilePageMessageDelegate() = default;
    static NSRef<CFilePageMessageDelegate> pageFileMessageDelegateWithText(const NSString* text,
                                                                           Engine::TWarningSeverity severity,
                                                                           const NSString* fileName,
                                                                           NSUInteger pageIndex);
    NSMutableIndexSet* pagesIndexes() const { return indexes.get(); }
    void setPagesIndexes(NSMutableIndexSet* value) { indexes = NSRef<NSMutableIndexSet>::retain(value); }

    // Collects the other message's page positions.
    void updateMessageWith(CMessageDelegate* message) override;
    NSRef<NSString> description() const override;

private:
    NSRef<NSMutableIndexSet> indexes;
};

// The document object of the open batch. The messages a subclass overrides are the ones the core
// sends, so a test can record their order.
class VQAPPCORE_API VQDocument : public NSObject, public CMessageManagerDelegate {
    NS_DECLARE_CLASS(VQDocument)

    // initWithPacketDoc:andPacketWrapper:; a null document is an internal error.
    VQDocument(CPacketDoc* document, CPacketWrapper* wrapper);
    ~VQDocument() override;

    CPacketDoc* packetDoc() const { return document; }
    CPacketWrapper* packetWrapper() const { return wrapper; }

    // --- the running process ---
    virtual void setBatchProcess(CBatchProcessUI* process);
    CBatchProcessUI* batchProcess() const { return process; }
    // 0 none, 1 running, 2 cancelled, 3 hidden.
    virtual void setProcessState(int state);
    int processState() const { return state; }
    virtual void beginProcessReport();
    virtual void endProcessReport();
    // Spelled so: the shown operation becomes indeterminate and the cancel is counted.
    virtual void cancelProccessReport();
    virtual void beginModalReport();
    virtual void endModalReport();
    // The document's cancel command: all cancel reasons on the running process.
    virtual void cancelCurrentOperation();
    bool isShowingProcess() const { return showingProcess; }
    int cancelCount() const { return cancels; }

    // --- progress and texts ---
    virtual void setProgress(NSInteger value);
    NSInteger progress() const { return progressValue; }
    virtual void setSourceText(const NSString* text);
    NSString* sourceText() const { return source.get(); }
    virtual void setCommentString(const NSString* text);
    NSString* commentString() const { return comment.get(); }

    // --- messages ---
    // A file message with empty text is dropped; an equal message already in the collection takes
    // over the new one (and collects its pages). Collections other than 0 and 1 keep nothing.
    virtual void addMessage(CMessageDelegate* message, int collection);
    // Clears the messages of the operations and the title and status texts.
    virtual void cleanDocumentMessage();
    // The collection's messages (0 page messages, 1 messages of the operations); null for others.
    NSMutableArray* messages(int collection) const;
    NSMutableArray* operationIssues() const { return manager->processMessages(); }
    // The page messages that stay with their pages (not those of the running operation).
    NSRef<NSArray> pagesIssues() const;
    CMessageManager* messageManager() const { return manager.get(); }
    // Told by the message manager: "messages" of the page object and "pagesIssues" when a page
    // object is given, "operationIssues" always.
    void willUpdateMessage(CPageDelegate* page) override;
    void didUpdateMessage(CPageDelegate* page) override;

    // --- pages ---
    // The page objects of the page list, in page-number order (a page's position is its
    // viewPageIndex).
    NSRef<NSArray> pages() const;
    // Reads the page list again in number order, announced as one change of "pages".
    virtual void sortPage();
    // A new renumbering object over the page list (each with its own undo history).
    NSRef<NSObject> getRenumber();
    // Moves the pages at the positions so that the first takes the target position in the list
    // without them; NSNotFound is an internal error.
    void movePagesAtIndexes(const NSIndexSet* positions, NSInteger target);
    // The user asks to delete the selected pages; the core decides.
    void removePages();
    // Every page read (YES for no pages).
    bool isRecognized() const;

    // --- commands: each stops when the disk is nearly full and runs under the free-space guard;
    // an object-library error is shown to the user and ends the command ---
    void analyzeAll();
    void analyzeSelectedPages();
    void recognizeAll();
    void recognizeSelectedPages();
    void exportAll();
    void exportSelectedPages();
    // Mails the document (its selected pages) in the export format of the document settings: the
    // image format mails the page images, any other the exported document. A format outside the
    // known ones is an internal error.
    void sendViaEmail();
    void sendSelectedViaEmail();
    void clearPageAreas();
    // Reads the overview's selected blocks and puts their text and pictures on the pasteboard
    // (counted as a copy of read text); a platform exception is logged and ends the command.
    void exportSelectedBlocksToPasteboard();
    // Kinds 0, 1, 2 turn the selected pages (rotateImage) or the page shown (the idle form, with
    // the command number); the report is ended on every exit.
    void rotateImage(int kind);
    void rotateCurrentPageImage(int kind);
    void rotateCurrentPageImageOnIdle(int command);
    void flipImage(int kind);
    void flipCurrentPageImage(int kind);
    void savePageLayout(const NSString* path);
    void loadLayout(const NSString* path);
    // Adds the image files (folders give the accepted files directly inside them); with page
    // indexes, those pages (from 0) of the one file. Refused while another task runs. During a
    // device import the files are the scan's pages.
    virtual void importFiles(const NSArray* urls, const NSIndexSet* pagesIndexes);
    // Whether the import takes files of the extension (letter case aside).
    static bool checkExtention(const NSString* extension);
    // The URLs to import: folders expanded, unaccepted and missing files left out, order kept.
    static NSRef<NSArray> prepareOpenList(const NSArray* urls);

    // --- selection and highlight ---
    NSIndexSet* selectedPageIndexes() const { return selection.get(); }
    // Replaces the selection (not checked against the page count); the page list follows.
    void selectPagesAtIndexes(const NSIndexSet* indexes);
    // Spelled so: the selected page objects read their properties again.
    void uddateSelectedPages();
    CPageDelegate* highlightedPage() const;
    // NSNotFound when none is highlighted.
    NSInteger highlightedPageIndex() const;
    // Stops drawings and asks the core to activate the page; the highlight follows when it opens.
    void setHighlightedPageIndex(NSInteger index);

    // --- attached views ---
    COverVQImageView* overView() const { return overWrapper.get(); }
    CZoomVQImageView* zoomView() const { return zoomWrapper.get(); }
    CModifyVQImageView* imageEditorView() const { return editorWrapper.get(); }
    bool hasOverView() const { return overAttached; }
    bool hasZoomView() const { return zoomAttached; }
    bool hasImageEditorView() const { return editorAttached; }
    void attachOverView(IOverView* view);
    void attachZoomView(IZoomView* view);
    void attachModifyView(IModifyImageView* view);

    // The window title the application shows.
    NSString* windowTitle() const { return windowTitleText.get(); }
    virtual void setWindowTitle(const NSString* text);

    // --- the document's information ---
    // The document's folder; "Untitled" for the untitled document.
    NSRef<NSString> url() const;
    // The document's temporary folder.
    NSRef<NSURL> tmpPath() const;
    // The title, author, subject and keywords of the batch options' document information; nil is
    // written as an empty text. Nothing is saved here.
    NSRef<NSString> title() const;
    void setTitle(const NSString* text);
    NSRef<NSString> author() const;
    void setAuthor(const NSString* text);
    NSRef<NSString> subject() const;
    void setSubject(const NSString* text);
    NSRef<NSString> keywords() const;
    void setKeywords(const NSString* text);
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

    // Messages sent by name: beginProcessReport, endProcessReport, setProgress:, setWindowTitle:,
    // windowTitle.
    bool answersSelector(SEL selector) const override;

    // --- plain properties ---
    IDocumentDelegate* delegate() const { return documentDelegate; }
    void setDelegate(IDocumentDelegate* value) { documentDelegate = value; }
    int documentStatusType() const { return statusType; }
    void setDocumentStatusType(int value) { statusType = value; }
    bool fixReportDialog() const { return fixReport; }
    void setFixReportDialog(bool value) { fixReport = value; }
    bool isScanning() const { return scanning; }
    void setIsScanning(bool value) { scanning = value; }

    // --- import from a capture device ---
    // The device becomes the main frame's current device (wrapped), the scanning flag is set and
    // the document's scan starts; its session waits for the device's pages.
    virtual void beginLongImportOperationFromDevice(ICDevice* device);
    // Clears the scanning flag; the running scan ends with the pages it was given.
    virtual void endLongImportOperation();
    // From the scan session: the flag is set (cleared) and, at the start, the delegate hears
    // document:willStartImportOperationFromDevice: with the current device.
    virtual void startScanning();
    virtual void stopScanning();
    // Each file URL goes to the current scan session's callback; none without a session.
    virtual void importScanImages(const NSArray* urls);
    // Whether the scanned pages are read as they arrive (the settings' mode for added pages).
    bool isRecognizingOnScan() const { return recognizingOnScan; }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    NSRef<NSString> windowTitleText;
    CPacketDoc* document;
    CPacketWrapper* wrapper;
    CBatchProcessUI* process = nullptr;
    int state = 0;
    bool showingProcess = false;
    NSInteger progressValue = 0;
    NSRef<NSString> source;
    NSRef<NSString> comment;
    NSRef<CMessageManager> manager;
    NSRef<NSMutableIndexSet> selection;
    NSRef<COverVQImageView> overWrapper;
    NSRef<CZoomVQImageView> zoomWrapper;
    NSRef<CModifyVQImageView> editorWrapper;
    bool overAttached = false;
    bool zoomAttached = false;
    bool editorAttached = false;
    IDocumentDelegate* documentDelegate = nullptr;
    int statusType = 0;
    bool fixReport = false;
    bool scanning = false;
    bool recognizingOnScan = false;
    int cancels = 0;
};

// The document object of the main frame's page list as a VQDocument (GetDocumentDelegate gives it
// as an object), or null.
VQAPPCORE_API VQDocument* GetVQDocument();

