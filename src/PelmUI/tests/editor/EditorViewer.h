// A test program's host of the editor view (not the product): a folder batch of images read by
// the engine, the editor view "PelmUI.SpellerEditor" in a window showing one page, and the host's
// part of zooming and paging. Idle passes run as a host runs them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Engine/Batch.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "Toolset/Tools/TempFolder.h"
#include "Wemu/Shells.h"

class ILanguageDatabase;
class ISpellSettings;
class ISpellingIgnoredWordsStorage;

namespace EditorViewerTesting {

class CEditorViewer final : private IEditorViewHelperCallback {
public:
    // The window's content rectangle on the screen (points, origin bottom left); mode -1 keeps the
    // settings' editor mode.
    CEditorViewer(NSRect frame, int mode);
    ~CEditorViewer();
    CEditorViewer(const CEditorViewer&) = delete;
    CEditorViewer& operator=(const CEditorViewer&) = delete;

    // The image files (a folder: its image files by name) as pages of a new batch; page 1 is read.
    // False with the reason when none could be added.
    bool Open(const std::vector<std::string>& inputs, std::string& error);
    // Shows the page of the number (1-based), reading it first when it has no blocks yet; a page
    // that cannot be shown shows its error text.
    void ShowPage(int number);
    int PageNumber() const { return shown; }

    // One idle pass: a page the host was asked for opens; the frame's idle update, then the idle
    // action again while it answers true.
    void IdlePass();
    // Takes events and runs idle passes for the seconds.
    void Run(double seconds);
    // Until the window closes.
    void RunUntilClosed();
    // The window's surface drawn headless into a bitmap, written as PNG.
    bool WriteSurface(const std::string& path) const;

    NSWindow* window() const { return cocoa.get(); }
    CEditorHandler* view() const { return handler; }
    IEditorViewSettings* settings() const { return viewSettings.Ptr(); }
    IBatch* batch() const { return pages.Ptr(); }

private:
    void DoZoomIn() override;
    void DoZoomOut() override;
    void DoInterpageScrolling(unsigned int code, int) override;
    void PaintImageRegion(const Image::IRegion*, unsigned int) override {}
    void ExitRedactionMode() override {}
    // A key of the host's menus; true when the host took it.
    bool HostKey(NSEvent* event);
    void readPage(IBatchPage* page);
    void releasePage();
    void fitFrame();

    CCmdTarget target;
    std::unique_ptr<CTempFolder> folder;
    PObj::CPtr<IBatch> pages;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IEditorViewSettings> viewSettings;
    PObj::CPtr<IEditorViewStaticConfig> config;
    // What a host gives the view for checking spelling: the engine's languages, the spelling
    // options and the words the user chose to ignore.
    PObj::CPtr<ILanguageDatabase> languages;
    PObj::CPtr<ISpellSettings> spelling;
    PObj::CPtr<ISpellingIgnoredWordsStorage> ignored;
    PObj::CPtr<IEditorView> editor;
    PObj::CPtr<IEditorViewScaleExpert> expert;
    CEditorHandler* handler = nullptr;
    NSRef<NSWindow> cocoa;
    NSRef<NSScrollView> scroll;
    NSObject* resizeObserver = nullptr;
    int shown = 0;
    int pendingPage = 0;
};

}  // namespace EditorViewerTesting
