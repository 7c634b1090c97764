// The protocol of the Cocoa application's user-interface controller, as the core sends it on the
// main thread. Answers of nil mean the user cancelled.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "VQAppCore/VQAppCoreBase.h"

class ICDevice;
class VQDocument;

class VQAPPCORE_API IUIController : public NSObject {
    NS_DECLARE_CLASS(IUIController)

    // The main window's controller; its window is the parent of the document's sheets.
    virtual NSRef<NSObject> mainWindowController() = 0;
    // Closes the progress window (before a question is asked or a document closes).
    virtual void closeProgressWindow() = 0;
    virtual void showImageEditor() = 0;
    virtual void hideImageEditor() = 0;
    virtual bool isSheetWindowShow() = 0;
    // The folder chosen to save the untitled document.
    virtual NSRef<NSURL> getSaveDocumentURL() = 0;
    // The files chosen to import; for one multi-page file the index set may receive the chosen
    // page indexes.
    virtual NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>* pagesIndexes) = 0;
    // The export target chosen for the export command, page count and suggested name (or nil).
    virtual NSRef<NSURL> getExportDocumentURLWithExportFormat(int exportCommand, NSUInteger pagesCount,
                                                              const NSString* suggestedFileName) = 0;
    // Asks for the password of a PDF file; false when cancelled.
    virtual bool getPdfPassword(const NSString* fileName, NSRef<NSString>* password) = 0;
    // Asks for the password of a protected file ("getPdfPassword:toString:"): 0 with the password
    // given, 1 when the user cancels, 2 when the user skips the file. By default an alert answered
    // by the alert responder: its default button skips the file, the second one cancels.
    virtual NSInteger getPdfPasswordToString(const NSURL* url, NSRef<NSString>* password);
    // "setDocument:": the document object of the batch just opened, or null before a batch closes.
    virtual void setDocument(VQDocument* document) { (void)document; }
    // "deviceWithName:": the capture device of that name, or null (the default: none).
    virtual ICDevice* deviceWithName(const NSString* name)
    {
        (void)name;
        return nullptr;
    }
};

// The controller used while the Cocoa application has stored none: it shows nothing and answers
// like a user who cancels.
class VQAPPCORE_API CHeadlessUIController : public IUIController {
    NS_DECLARE_CLASS(CHeadlessUIController)

    NSRef<NSObject> mainWindowController() override { return nullptr; }
    void closeProgressWindow() override {}
    void showImageEditor() override {}
    void hideImageEditor() override {}
    bool isSheetWindowShow() override { return false; }
    NSRef<NSURL> getSaveDocumentURL() override { return nullptr; }
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>*) override { return nullptr; }
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int, NSUInteger, const NSString*) override { return nullptr; }
    bool getPdfPassword(const NSString*, NSRef<NSString>*) override { return false; }
};
