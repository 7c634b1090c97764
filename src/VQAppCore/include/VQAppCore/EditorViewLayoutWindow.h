// The window that holds the text editor's host and serves the editor's callbacks: zoom from the
// editor, painting a region of the page image, leaving redaction mode, moving between pages (the
// switch waits for the next idle pass and puts the caret at the top or bottom of the new page).
#pragma once

#include "PelmUI/Editor/EditorView.h"
#include "VQAppCore/ShellEditorView.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/Window.h"

class NSView;
class NSObject;

class VQAPPCORE_API CEditorViewLayoutWindow : public WEMU::CFrameWindow, public IEditorViewHelperCallback {
public:
    CEditorViewLayoutWindow();
    ~CEditorViewLayoutWindow() override;

    // Makes the editor in this window; the parent is not used.
    void Create(WEMU::CWindow* parent);
    // Ends following the area and deletes the editor (the window can be created again).
    void Destroy();

    CShellEditorView& ShellEditorView() { return host; }
    const CShellEditorView& ShellEditorView() const { return host; }
    WEMU::CWindow* GetRoutingChild() const { return routingChild; }

    // The editor fills the given size; the window follows the area's frame from now on (the visible
    // part of a scroll view, or the view itself). Null ends following.
    void FollowArea(NSView* area);
    void FitEditor(CGSize size);

    // Deferred page switch.
    void pageUp();
    void pageDown();
    int PendingPage() const { return pendingPage; }
    bool CaretToTop() const { return caretToTop; }
    void OnIdleUpdate() override;
    void OnSize(UINT type, int cx, int cy) override;

    // The editor's callbacks.
    void DoZoomIn() override;
    void DoZoomOut() override;
    // The editor asks to move by a page: up for a negative amount, down otherwise.
    void DoInterpageScrolling(unsigned int code, int amount) override;
    void PaintImageRegion(const Image::IRegion* region, unsigned int color) override;
    void ExitRedactionMode() override;

private:
    void createLayout();
    void fitToArea();

    WEMU::CWindow* routingChild = nullptr;
    CShellEditorView host;
    int pendingPage = -1;
    bool caretToTop = true;
    NSView* area = nullptr;
    NSObject* areaObserver = nullptr;
    // A scroll view's clip view, which narrows when a scroller comes.
    NSObject* contentObserver = nullptr;
};
