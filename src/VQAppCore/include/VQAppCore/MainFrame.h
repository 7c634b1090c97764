// The main frame of the application core, headless: its pane and view calls only write a trace
// line (kept for tests as well); its batch view is the page list. The page list keeps the batch's
// pages in page order with a selection that the Cocoa side (and tests) set. The page mediator
// holds the page attached to the page views, or the page shown as one that could not be opened.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSObject.h"
#include "Engine/Batch.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/PageDelegate.h"
#include "VQAppCore/PageMediator.h"
#include "VQAppCore/QuickTasks.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/Window.h"

class IBoxImageView;
class IImageView;
class IModifyImageView;
class IOverViewBase;
class IZoomView;
class IEditorView;
class CShellEditorView;
class COverViewCmdTarget;
class CZoomViewCmdTarget;
class CModifyViewCmdTarget;
class CPacketViewCmdTarget;
class CPageViewsHost;
class CViewLayoutWindow;
class CZoomViewLayoutWindow;
class CEditViewLayoutWindow;
class CEditorViewLayoutWindow;
class CShellUICallback;
class CPacketDoc;
class CPacketDocCmdTarget;
class IOverView;
class VQDocument;

// What the page list's gestures tell the core (activating pages, a new page number typed in, an
// item changed, the selection changed, a delete asked for).
class VQAPPCORE_API IBatchPacketViewNotifications {
public:
    virtual void BatchPacketViewNotifyReturn(const CBatchPagesArray&) {}
    virtual void BatchPacketViewNotifyDblclk(const CBatchPagesArray&) {}
    virtual void BatchPacketViewNotifyItemActivate(const CBatchPagesArray&) {}
    virtual void BatchPacketViewNotifyNumberChanged(IBatchPage*, int) {}
    virtual void BatchPacketViewNotifyItemChanged() {}
    virtual void BatchPacketViewNotifySelectionChanged() {}
    virtual void BatchPacketViewNotifyPageTryDeleted() {}

protected:
    ~IBatchPacketViewNotifications() = default;
};

// The page list of the main frame; it follows the changes of the batch's page list.
class VQAPPCORE_API CPacketWrapper final : public IBatchPagesNotification {
public:
    CPacketWrapper() {}
    ~CPacketWrapper();
    CPacketWrapper(const CPacketWrapper&) = delete;
    CPacketWrapper& operator=(const CPacketWrapper&) = delete;

    // Shows the batch's pages (null: none); the selection is emptied.
    void SetBatch(IBatch* batch);
    IBatch* GetBatch() const { return batch.Ptr(); }
    // Reads the pages again in page order, keeping the selected pages that remain.
    void ReloadPages();
    int GetPagesCount() const;
    // The position of the page, or -1.
    int GetSortIndexByPage(const IBatchPage* page) const;
    // The page at the position; null outside the list.
    IBatchPage* GetPageBySortIndex(int index) const;
    // A trace line only.
    void ScrollToPage(IBatchPage* page);
    int GetSelCount() const { return selection.Size(); }
    void GetSelection(CBatchPagesArray& pages) const;
    void GetAllPages(CBatchPagesArray& pages) const;
    // Set by the Cocoa page list; pages not in the list are left out.
    void SetSelection(const CBatchPagesArray& pages);

    // Added or deleted pages: the page list is read again while "Updating the document..." is
    // shown (after half a second), announced to the document object's observers of "pages".
    void NotifyBatchPagesDeleted(const CBatchPagesArray&) override { pagesAddedOrDeleted(); }
    void NotifyBatchPagesAdded(const CBatchPagesArray&) override { pagesAddedOrDeleted(); }
    // The changed pages' objects read their properties and their page messages again.
    void NotifyBatchPagesChanged(const CBatchPagesArray& changed) override;

    // The Cocoa document object of the main window (VQDocument), retained; null when none is set.
    NSObject* GetDocumentDelegate() const { return documentDelegate.get(); }
    void SetDocumentDelegate(NSObject* delegate) { documentDelegate = NSRef<NSObject>::retain(delegate); }
    // The page object of each page of the list, kept in step with the list: a page keeps its object
    // while it stays, and the object's viewPageIndex is the page's position.
    CPageDelegate* GetPageObject(const IBatchPage* page) const;
    // The page objects of the pages, in the array's order; pages without one are left out.
    NSRef<NSMutableArray> ToViewPages(const CBatchPagesArray& pages) const;
    // The positions (viewPageIndex) of the pages; pages without a page object are left out.
    NSRef<NSMutableIndexSet> ToViewPageIndexes(const CBatchPagesArray& pages) const;

    // The sinks of the page list's gestures, in descending priority (equal ones in the order of
    // advising); advising a sink twice is an internal error, an absent sink is ignored.
    void Advise(IBatchPacketViewNotifications* sink, int priority);
    void Unadvise(IBatchPacketViewNotifications* sink);
    // Gestures of the Cocoa page list: item-activate with the pages of the objects, then
    // selection-changed; a label that is no decimal number is ignored; the rest tell every sink.
    void ActivateItem(const NSArray* pageObjects);
    void SelectionChanged();
    void ChangedLabel(CPageDelegate* pageObject, const NSString* label);
    void ChangedItem();
    void TryDeletePages();
    // Moves the pages of the objects behind the page of 'after' (to the front for null).
    void MovePages(const NSArray* pageObjects, CPageDelegate* after);

    // The page shown as current (null: none), announced as "highlightedPageIndex" and
    // "highlightedPage" of the document object.
    void SetHilightedPage(IBatchPage* page);
    void UpdateHilightedPage();
    CPageDelegate* GetHilightedPage() const { return highlighted; }
    int GetHilightedPageIndex() const;

    // The pages at the positions, in ascending position order; positions outside the list are left out.
    void ToBatchPages(const NSIndexSet* positions, CBatchPagesArray& out) const;

    // Whether page lists make the document object (a VQDocument) of a batch they are given while
    // none is installed, as the application's document window does; off unless the application
    // asks for it (tests install their own objects).
    static void SetMakesDocumentObjects(bool make);

private:
    void advise(bool on);
    template <class F>
    void notifySinks(F&& call);
    // The message manager of the document object, when it is a VQDocument.
    class CMessageManager* messageManager() const;
    void pagesAddedOrDeleted();

    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
    std::unordered_map<const IBatchPage*, int> positions;
    CBatchPagesArray selection;
    NSRef<NSObject> documentDelegate;
    std::unordered_map<const IBatchPage*, NSRef<CPageDelegate>> pageObjects;
    std::vector<std::pair<IBatchPacketViewNotifications*, int>> viewSinks;
    CPageDelegate* highlighted = nullptr;

public:
    // The progress mark shown on a page's item (-1 none; pages not in the list are left alone).
    void SetPageProgressPos(IBatchPage* page, int position);
    int GetPageProgressPos(const IBatchPage* page) const;
    // Every item's mark becomes -1.
    void ResetAllProgress();
    // The numbers of the pages scrolled to, in order (the recent ones).
    const std::vector<int>& GetScrollTrace() const { return scrolls; }

private:
    std::unordered_map<const IBatchPage*, int> progressMarks;
    std::vector<int> scrolls;
};

class VQAPPCORE_API CMainFrame : public WEMU::CWindow {
public:
    CMainFrame();
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The number of main frames: one.
    static int GetMainFrameCount();

    // --- the page views (each null while it does not exist) ---
    CPacketWrapper* GetBatchView() const;
    CPacketViewCmdTarget* GetBatchViewController() const { return packetViewTarget.get(); }
    // The text editor's host and its editor (null until the page views were opened once).
    CShellEditorView* GetShellEditorView();
    const CShellEditorView* GetShellEditorView() const;
    IEditorView* GetEditorView() const;
    CEditorViewLayoutWindow* GetEditorViewLayoutWindow() const { return editorWindow.get(); }
    IOverView* GetOverViewInterface() const;
    IOverViewBase* GetOverView() const;
    IZoomView* GetZoomViewInterface() const;
    IOverViewBase* GetZoomView() const;
    IImageView* GetOverImageView() const;
    // Null also without user interface.
    IBoxImageView* GetOverBoxImageView() const;
    IBoxImageView* GetZoomBoxImageView() const;
    IImageView* GetZoomImageView() const;
    IImageView* GetModifyView() const;
    IModifyImageView* GetModifyImageView() const;
    WEMU::CWindow* GetOverViewWindow() const;
    WEMU::CWindow* GetZoomViewWindow() const;
    WEMU::CWindow* GetModifyImageViewWindow() const;
    COverViewCmdTarget* GetOverViewCmdTarget() const { return overTarget.get(); }
    CZoomViewCmdTarget* GetZoomViewCmdTarget() const { return zoomTarget.get(); }
    CModifyViewCmdTarget* GetModifyViewCmdTarget() const { return modifyTarget.get(); }
    CViewLayoutWindow* GetOverViewLayoutWindow() const { return overWindow.get(); }
    CZoomViewLayoutWindow* GetZoomViewLayoutWindow() const { return zoomWindow.get(); }
    CEditViewLayoutWindow* GetEditViewLayoutWindow() const { return modifyWindow.get(); }
    // Whether the page views are attached to the main window's view controllers.
    bool ArePageViewsAttached() const { return viewsAttached; }

    // Stores the document title and sends the new main title.
    void SetDocumentTitle(const PObj::CUnicodeString& title);
    // The Cocoa document window's title; without a document object, the document title stored.
    PObj::CUnicodeString GetDocumentTitle() const;

    // Makes the page views on the first call (their targets and layout windows), advises the
    // document's page mediator on them and attaches them to the main window's view controllers;
    // nothing without user interface.
    void OpenPageViews(int viewMode);
    // Detaches the page views from the mediator and the view controllers; the views stay.
    void ClosePageViews();
    bool IsTextViewVisible() const { return textViewVisible; }
    void RestoreImageAndTextView();
    // Whether the image editor shows; the Cocoa window controller (here: tests) sets it.
    bool IsImageEditPaneVisible() const { return imageEditPaneVisible; }
    void SetImageEditPaneVisible(bool visible) { imageEditPaneVisible = visible; }
    // Asks the interface controller to hide the image editor.
    void HideImageEditPane();
    void ShowProgressOnLongOperations(bool show);
    // True for pane 40758; any other pane is an internal error.
    bool IsActivePane(int pane) const;

    void CloseQTPane();
    void OpenQTPane();
    void OpenBatchView();
    void RecalcLayout();
    void ShowWarningsPanel(bool show);
    void ActivateBatchView();
    void CloseBatchView();
    void ActivateTextView();
    // Refreshes the quick-task pane's group ("RefreshQTPane 6").
    void RefreshQTPane(int group);
    // Records the last export command: a trace line only ("SetLastExportCommand 40563").
    void SetLastExportCommand(int command);

    // The recent trace lines (at most the last thousand), e.g. "OpenPageViews 2".
    const std::vector<std::string>& GetTrace() const { return trace; }
    void ClearTrace() { trace.clear(); }

    // --- life cycle ---
    // Makes the user-interface callback and attaches it to the engine's user session.
    void Create();
    bool IsCreated() const { return uiCallback.Ptr() != nullptr; }
    CShellUICallback* GetUICallback() const { return uiCallback.Ptr(); }

    // --- title ---
    // "document [page] - application", "document - application" without a current page, the
    // application title alone without a document title or an open batch.
    PObj::CUnicodeString GetMainTitle() const;
    const PObj::CUnicodeString& GetApplicationTitle() const { return applicationTitle; }
    // Sends the main title to the Cocoa document object.
    void UpdateTitle();
    void ResetTitle() { UpdateTitle(); }

    // --- progress ---
    // The document's processing display.
    void ShowProgressDialog(bool show);
    // The document object's progress percentage.
    void SetProgressPercentage(int percentage);
    void ShowProgressBar(bool) {}
    NSObject* GetProcessController() const { return nullptr; }

    // Whether the application may close now: not while a long operation runs, the window is
    // disabled or a document process runs. It closes nothing itself.
    bool CloseApplicationIfIdle();
    bool IsWindowEnabled() const { return true; }
    void SetFocus() {}

    // --- Cocoa bridges ---
    void MaximizeImageView();
    void ShowImageEditPane();
    void MaximizeTextView();
    // The capture device of the quick task (retained), or null.
    void SetCurrentDevice(NSObject* device) { currentDevice = NSRef<NSObject>::retain(device); }
    NSObject* CurrentDevice() const { return currentDevice.get(); }

    // --- entry points that only write a trace line ---
    void ActivateImageView();
    void UpdateImageEditPaneOnPageChange();
    void SetLastExportCommand(unsigned id);

    // --- entry points this platform does not offer: each is an internal error ---
    void ActivateLastActivePane();
    bool HasPane(int pane) const;
    bool HasPanes() const;
    void ResetToolbars(bool);
    void ForceUpdateUI();
    void ReloadMenu();
    void OnApplicationInitComplete();
    void CreateLayout();
    void ShowOrCloseApplication();
    bool IsQuickTaskPaneShown() const;
    void ShowOptionsEditor();
    void ShowLanguageEditor();
    void ShowTooltip(const PObj::CUnicodeString& text, const PObj::CPoint& point);
    void HideTooltip();

private:
    void traceLine(const std::string& line);
    void createPageViews();
    void advisePageViews(bool on);

    std::unique_ptr<CPacketViewCmdTarget> packetViewTarget;
    std::unique_ptr<COverViewCmdTarget> overTarget;
    std::unique_ptr<CViewLayoutWindow> overWindow;
    std::unique_ptr<CZoomViewCmdTarget> zoomTarget;
    std::unique_ptr<CZoomViewLayoutWindow> zoomWindow;
    std::unique_ptr<CModifyViewCmdTarget> modifyTarget;
    std::unique_ptr<CEditViewLayoutWindow> modifyWindow;
    std::unique_ptr<CEditorViewLayoutWindow> editorWindow;
    bool viewsAttached = false;
    std::unique_ptr<CPageViewsHost> pageViewsHost;
    PObj::CUnicodeString title;
    bool imageEditPaneVisible = false;
    bool textViewVisible = false;
    std::vector<std::string> trace;
    PObj::CPtr<CShellUICallback> uiCallback;
    PObj::CUnicodeString applicationTitle;
    NSRef<NSObject> currentDevice;

public:
    // The main window shows no progress bar of its own in this system.
    bool IsProgressVisible() const { return false; }
    // A trace line only.
    void SetProgressMessage(const PObj::CUnicodeString& text);

public:
    // Runs the quick task with the capture device (a Cocoa device wrapper, or null) on the
    // document: its scenario from the quick-tasks manager, with the import settings of the untitled
    // document's options. Answers true, also when the task gave no scenario (then nothing runs).
    bool RunQuickTaskScenario(TQTScenaios scenario, NSObject* device);
    // The statistics name of a quick task's export format; null for a task without one.
    static const wchar_t* scenatioToStatisticFormat(int scenario);
    CQuickTasksManager& GetQuickTasksManager() { return quickTasks; }
    // Makes the document's command target over the document and registers it as the process's
    // (GetPacketCmdTarget) while the frame lives; a target registered already is kept.
    void CreatePacketCmdTarget(CPacketDoc* document);
    CPacketDocCmdTarget* GetOwnPacketCmdTarget() const { return packetCmdTarget.get(); }

private:
    CQuickTasksManager quickTasks;
    std::unique_ptr<CPacketDocCmdTarget> packetCmdTarget;
};

// Shows the progress of long operations modally while it lives.
class VQAPPCORE_API CShowProgressFroLongOperation {
public:
    CShowProgressFroLongOperation();
    ~CShowProgressFroLongOperation();
    CShowProgressFroLongOperation(const CShowProgressFroLongOperation&) = delete;
    CShowProgressFroLongOperation& operator=(const CShowProgressFroLongOperation&) = delete;
};
