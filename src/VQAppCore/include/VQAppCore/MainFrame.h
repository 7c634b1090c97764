// The main frame of the application core, headless: its pane and view calls only write a trace
// line (kept for tests as well); its batch view is the page list. The page list keeps the batch's
// pages in page order with a selection that the Cocoa side (and tests) set. The page mediator
// holds the page attached to the page views, or the page shown as one that could not be opened.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Cocoa/NSObject.h"
#include "Engine/Batch.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class IBoxImageView;
class IZoomView;
class IEditorView;
class IOverView;
class CShellUICallback;
class VQDocument;

// The page list of the main frame; it follows the changes of the batch's page list.
class VQAPPCORE_API CPacketWrapper : public IBatchPagesNotification {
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

    void NotifyBatchPagesDeleted(const CBatchPagesArray&) override { ReloadPages(); }
    void NotifyBatchPagesAdded(const CBatchPagesArray&) override { ReloadPages(); }
    void NotifyBatchPagesChanged(const CBatchPagesArray&) override { ReloadPages(); }

private:
    void advise(bool on);

    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
    std::unordered_map<const IBatchPage*, int> positions;
    CBatchPagesArray selection;

public:
    // The progress mark shown on a page's item (-1 none; pages not in the list are left alone).
    void SetPageProgressPos(IBatchPage* page, int position);
    int GetPageProgressPos(const IBatchPage* page) const;
    // Every item's mark becomes -1.
    void ResetAllProgress();
    // The Cocoa document object of the attached batch, made when a batch is attached while the
    // application has a document; null without.
    VQDocument* GetDocumentDelegate() const;
    // Replaces the document object (a test installs a recording one); null drops it.
    void SetDocumentDelegate(NSObject* document);
    // The document object whatever its class (the messages sent by name go to it).
    NSObject* GetDocumentObject() const { return documentObject.get(); }
    // The numbers of the pages scrolled to, in order (the recent ones).
    const std::vector<int>& GetScrollTrace() const { return scrolls; }

private:
    void resetDocumentDelegate();

    std::unordered_map<const IBatchPage*, int> progressMarks;
    std::vector<int> scrolls;
    NSRef<NSObject> documentObject;
};

class VQAPPCORE_API CRedactionSynchronizer {
public:
    // The box image view's synchronisation object; none without views.
    PObj::IObject* GetLayoutSync() const { return nullptr; }
    bool IsInEditorRedactionMode() const { return false; }
};

// Links the current page with the page views.
class VQAPPCORE_API CPageMediator {
public:
    CPageMediator() {}
    CPageMediator(const CPageMediator&) = delete;
    CPageMediator& operator=(const CPageMediator&) = delete;

    void AttachPage(IBatchPage* page);
    // Shows the page as one that could not be opened, with the text.
    void AttachErrorPage(IBatchPage* page, const PObj::CUnicodeString& text);
    void DetachPage();
    void ResetViewModificationFlags() { resets++; }
    // The page opened in the views, or the error page, or null.
    IBatchPage* GetCurrentOpenedPage() const { return page.Ptr(); }
    bool IsErrorPage() const { return errorPage; }
    const PObj::CUnicodeString& GetErrorText() const { return errorText; }
    int GetResetsCount() const { return resets; }
    // Shows or hides the warnings panel by the setting "ShowWarnings".
    void NotifyBatchPagesAdded();
    CRedactionSynchronizer& GetRedactionSynchronizer() { return synchronizer; }

private:
    PObj::CPtr<IBatchPage> page;
    bool errorPage = false;
    PObj::CUnicodeString errorText;
    int resets = 0;
    CRedactionSynchronizer synchronizer;
};

class VQAPPCORE_API CMainFrame {
public:
    CMainFrame();
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The number of main frames: one.
    static int GetMainFrameCount();

    CPacketWrapper* GetBatchView() { return &batchView; }
    IBoxImageView* GetOverBoxImageView() const { return nullptr; }
    IZoomView* GetZoomViewInterface() const { return nullptr; }
    IEditorView* GetEditorView() const { return nullptr; }

    // Stores the document title and sends the new main title.
    void SetDocumentTitle(const PObj::CUnicodeString& title);
    // The Cocoa document window's title; without a document object, the document title stored.
    PObj::CUnicodeString GetDocumentTitle() const;

    void OpenPageViews(int viewMode);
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
    void SetProgressMessage(const PObj::CUnicodeString& text);
    bool IsProgressVisible() const { return false; }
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

    CPacketWrapper batchView;
    PObj::CUnicodeString title;
    bool imageEditPaneVisible = false;
    bool textViewVisible = false;
    std::vector<std::string> trace;

public:
    // The page overview, when the frame has one: none here.
    IOverView* GetOverViewInterface() const { return nullptr; }

private:
    PObj::CPtr<CShellUICallback> uiCallback;
    PObj::CUnicodeString applicationTitle;
    NSRef<NSObject> currentDevice;
};

// Shows the progress of long operations modally while it lives.
class VQAPPCORE_API CShowProgressFroLongOperation {
public:
    CShowProgressFroLongOperation();
    ~CShowProgressFroLongOperation();
    CShowProgressFroLongOperation(const CShowProgressFroLongOperation&) = delete;
    CShowProgressFroLongOperation& operator=(const CShowProgressFroLongOperation&) = delete;
};
