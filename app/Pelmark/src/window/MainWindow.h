// The application's main window on a display: the page list, the page-image views (the overview
// with its block tools, the zoom view and the image editor), the text editor and the process pane,
// laid out in split views the user resizes and collapses. The core's page views come to the window
// through the view controllers it answers to the main frame; the window shows the main frame's
// title, the document's process report and messages, and keeps its size, its split positions and
// which panes show in the user defaults.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWindow.h"
#include "VQAppCore/UIController.h"
#include "VQUIKit/VQListView.h"
#include "VQUIKit/VQSplitView.h"

class VQController;
class VQDocument;

namespace PelmarkHost {

// The frame moved (and made smaller where it must) so that the whole window, its menu bar above it
// included, is on the main screen: a frame kept from a larger screen, one the desktop moved past an
// edge, or a new window's.
NSRect FrameOnScreen(NSRect frame);

// A view controller of the main window: the core gives it a page view ("setEditorView:" or
// "setZoomView:"), which fills the controller's scroll view.
class CPaneViewController : public NSObject {
    NS_DECLARE_CLASS(CPaneViewController)

    CPaneViewController() = default;
    explicit CPaneViewController(NSRect frame);
    bool answersSelector(SEL selector) const override;
    NSScrollView* scrollView() const { return scroll.get(); }
    NSView* shownView() const { return shown.get(); }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    NSRef<NSScrollView> scroll;
    NSRef<NSView> shown;
    NSRef<NSObject> delegate;
};

class CThumbnailCache;

// The window's page list: one row per page of the main frame's page list (the thumbnail of its
// image, made in the background, its number, whether it is read, its messages), selection, drag
// reordering, delete, and files dropped from outside.
class CPageListController : public NSObject, public CVQListViewDataSource, public CVQListViewDelegate {
    NS_DECLARE_CLASS(CPageListController)

    CPageListController();
    explicit CPageListController(NSRect frame);
    ~CPageListController() override;
    NSScrollView* scrollView() const { return scroll.get(); }
    CVQListView* listView() const { return list.get(); }
    // Shows the page list: every row again when pages came or went, else the rows whose page changed
    // (its state, its number or its image); follows the highlighted page.
    void refresh();

    bool answersSelector(SEL selector) const override;
    NSUInteger numberOfItemsInListView(CVQListView* listView) override;
    NSRef<CVQListViewItem> listViewItemAtIndex(CVQListView* listView, NSUInteger index) override;
    double listViewHeightOfRow(CVQListView* listView) override { return 64; }
    void listViewSelectionDidChange(CVQListView* listView, bool complete) override;
    void listViewRemoveItemsAtIndexes(CVQListView* listView, NSIndexSet* indexes) override;
    void listViewDidMoveItemsAtIndexes(CVQListView* listView, NSIndexSet* indexes, NSUInteger toIndex) override;
    NSRef<NSArray> draggedTypesForListView(CVQListView* listView) override;
    NSDragOperation listViewDraggingEntered(CVQListView* listView, NSDraggingInfo* info) override;
    bool listViewPerformDragOperation(CVQListView* listView, NSDraggingInfo* info) override;

    // What a drop of files does (the window's import road).
    std::function<void(const NSArray* urls)> onDropFiles;

private:
    // What each row shows, as one text a row (in list order).
    std::vector<std::string> rowKeys() const;

    NSRef<NSScrollView> scroll;
    NSRef<CVQListView> list;
    std::unique_ptr<CThumbnailCache> thumbnails;
    std::vector<std::string> shownRows;
    NSInteger shownHighlight = -1;
    // Where the pages of the last move went, until the list's selection next changes.
    NSRef<NSIndexSet> movedTo;
};

// The file URLs a drag carries (local files only), or null.
NSRef<NSArray> DroppedFileURLs(NSDraggingInfo* info);

// The window's layout kept in the user defaults: the frame, the divider positions of each split
// view and which panes are collapsed. Text forms so that a damaged value is ignored as a whole.
struct CWindowLayout {
    NSRect Frame = NSZeroRect;
    std::map<std::string, std::vector<double>> Dividers;
    std::map<std::string, std::vector<bool>> Collapsed;

    static CWindowLayout Load();
    void Save() const;
    // "x y w h" and "a b c": numbers separated by spaces; false for anything else.
    static bool ParseNumbers(const std::string& text, std::vector<double>& numbers);
};

class CMainWindowController : public NSObject, public CVQSplitViewDelegate {
    NS_DECLARE_CLASS(CMainWindowController)

    CMainWindowController();
    ~CMainWindowController() override;

    NSWindow* window() const { return mainWindow.get(); }
    // Shows the window with the layout kept from the last run, with its own first actions.
    void showWindow();
    // Once the core runs: the application's main menu and toolbar over the main frame take the place
    // of the window's own first actions (the menu bar is a good part of a window's making: the host
    // calls this once the window has drawn its first page).
    void installApplicationMenus();
    // Keeps the window's layout in the user defaults.
    void saveLayout();
    // Ends the window's following of the core (before the core stops).
    void stopRefreshing();
    // Title, page list and process pane follow the core; called on a timer of the main loop.
    void refresh();

    // The image editor's pane (the core shows and hides it).
    void setImageEditorShown(bool shown);
    bool isImageEditorShown() const;

    // --- the window's own actions (the menus call the same roads) ---
    // Asks for image and PDF files through the file panel and adds them as pages.
    void openFiles();
    // Adds the files or folders as pages through the document's import (a new document when none
    // is open); a damaged file gives the document's message and changes nothing else.
    void importFiles(const NSArray* urls);
    // The same for files dropped on the window: the import runs once the drop has ended.
    void importDroppedFiles(const NSArray* urls);
    void readAll();
    // Save As in the export format (an engine export format) through the file panel.
    void saveAs(int exportFormat);
    void cancelOperation();
    // The close question, then the end of the run (the quit handler).
    void quit();
    std::function<void()> onQuit;

    CPageListController* pageList() const { return pages.get(); }
    CPaneViewController* paneController(const std::string& name) const;
    CVQSplitView* splitView(const std::string& name) const;
    NSProgressIndicator* progressIndicator() const { return progress.get(); }
    NSTextField* statusField() const { return status.get(); }
    NSTextView* messagesView() const { return messages.get(); }
    NSButton* cancelButton() const { return cancel.get(); }

    bool answersSelector(SEL selector) const override;
    bool canCollapseSubview(NSSplitView* splitView, NSView* subview) override;
    CGFloat constrainMinCoordinate(NSSplitView* splitView, CGFloat proposed, NSInteger index) override;
    CGFloat constrainMaxCoordinate(NSSplitView* splitView, CGFloat proposed, NSInteger index) override;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    void build();
    void installMenu();
    void refreshProcessPane(VQDocument* document);
    void refreshMessages(VQDocument* document);
    void applyLayout(const CWindowLayout& layout);
    VQDocument* documentForImport();
    // Whether the document runs a task (a read, an import, a save): files opened meanwhile wait.
    bool documentBusy() const;
    // Imports the files that waited for the task to end, once the document is free.
    void importWaitingFiles();
    // Opens the document folders among the files and imports the others, now.
    void importNow(const NSArray* urls);
    // Runs a user action: a failure is shown to the user and the window goes on.
    void guarded(const char* what, const std::function<void()>& action);

    NSRef<NSWindow> mainWindow;
    NSRef<CPageListController> pages;
    std::map<std::string, NSRef<CPaneViewController>> panes;
    std::map<std::string, NSRef<CVQSplitView>> splits;
    NSRef<NSView> processPane;
    NSRef<NSProgressIndicator> progress;
    NSRef<NSTextField> status;
    NSRef<NSButton> cancel;
    NSRef<NSTextView> messages;
    NSRef<NSMenu> menu;
    NSRef<NSTimer> refreshTimer;
    // Hears the document's page list change (pages added while an import runs) and has the timer
    // fire at the loop's next turn, so that a page shows as soon as it came; replaced (and with it
    // its observing) when the document is another one.
    NSRef<NSObject> pagesObserver;
    const NSObject* observedDocument = nullptr;
    void followDocumentPages(VQDocument* document);
    NSRef<NSView> toolbarStrip;
    bool applicationMenus = false;
    std::string shownTitle;
    std::string shownMessages;
    bool imageEditorShown = false;
    // The document's run the process pane follows, and the line it keeps once the run ended.
    struct CRunReport {
        bool Running = false;
        int CancelsAtStart = 0;
        std::string LastProgress;
        std::string EndLine;
    } run;
    // Files opened or dropped while the document was busy, in their order.
    std::vector<NSRef<NSArray>> waitingImports;
    bool importing = false;
};

// The core's user-interface controller with the main window: the window's view controllers, the
// file panels for opening, exporting and saving, the image editor's pane.
class CWindowUIController : public IUIController {
    NS_DECLARE_CLASS(CWindowUIController)

    CWindowUIController() = default;
    explicit CWindowUIController(CMainWindowController* window);

    NSRef<NSObject> mainWindowController() override;
    void closeProgressWindow() override {}
    void showImageEditor() override;
    void hideImageEditor() override;
    bool isSheetWindowShow() override;
    NSRef<NSURL> getSaveDocumentURL() override;
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>* pagesIndexes) override;
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int exportCommand, NSUInteger pagesCount,
                                                      const NSString* suggestedFileName) override;
    bool getPdfPassword(const NSString* fileName, NSRef<NSString>* password) override;

private:
    NSRef<CMainWindowController> window;
};

}  // namespace PelmarkHost
