// The editor viewer: a folder batch read by the engine, one page in the editor view in a window.
#include "EditorViewer.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSNotification.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "PObj/TempFile.h"
#include "PelmUI/Scale.h"
#include "Engine/Session.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "SpellSettingsTesting.h"

namespace EditorViewerTesting {

namespace {

// The length goes in as a count of bytes, so names outside ASCII must be UTF-8 and no terminating
// zero is relied on.
PObj::CUnicodeString Wide(const std::string& text) { return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8); }

// Only the name decides, by what follows its last dot and in either case: "scan.v2.TIF" gives
// "tif" and passes, "page." gives an empty extension and does not.
bool IsImageName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" || extension == "tif" || extension == "tiff" || extension == "jpg" || extension == "jpeg" ||
           extension == "bmp";
}

// The image files of the inputs: a file as it is, a folder's image files by name.
std::vector<std::string> ImageFiles(const std::vector<std::string>& inputs)
{
    // The inputs keep their order and repeats stay, so the caller's order becomes the page order.
    // Folders are not searched below their first level.
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        DIR* folder = opendir(input.c_str());
        if (folder == nullptr) {
            // Whatever cannot be opened as a folder counts as a file, with no check of its
            // extension or existence; a wrong path goes on to AddImages in Open.
            files.push_back(input);
            continue;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(folder))
            if (IsImageName(entry->d_name))
                names.push_back(entry->d_name);
        closedir(folder);
        // readdir promises no order, so sorting makes the page numbers repeatable. The order is by
        // character codes: "page10.png" comes before "page2.png".
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            files.push_back(input + "/" + name);
    }
    return files;
}

// The reader's callbacks: nothing is shown, nothing is cancelled.
class CQuietCallbacks : public IProcessingCallback, public IPagesProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return false; }
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity) override {}
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}
    void ReportPagesProcessingProgress(int, int) override {}
    void NotifyBeginProcessingPage(IBatchPage*) override {}
    void NotifyEndProcessingPage(IBatchPage*) override {}
    void NotifyPageProcessingMessage(IBatchPage*, const PObj::CUnicodeString&, Engine::TWarningSeverity, Engine::TBatchPageWarningType) override
    {
    }
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override {}
    void ReportPagePercentage(IBatchPage*, int) override {}
};

// The spelling options at the application settings' defaults: stop on suspected and non-lexical
// words, not on compounds; numbers ignored; additions silent.
PObj::CPtr<ISpellSettings> DefaultSpellSettings()
{
    SpellSettingsTesting::CChoices choices;
    choices.StopOnSuspected = choices.StopOnNonLexical = true;
    choices.AddSilently = choices.IgnoreNumbers = true;
    choices.FontFamily = 4;
    return PObj::CPtr<ISpellSettings>(new SpellSettingsTesting::CTestSpellSettings(choices));
}

}  // namespace

// The settings, the scheme and the spelling services must exist before editor->Create, which takes
// them all. The handler is a second, borrowed pointer to the editor's own object and is valid only
// as long as the editor is held.
CEditorViewer::CEditorViewer(NSRect frame, int mode)
{
    viewSettings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    // The number is cast as it comes, so the caller must pass a value of TEditorViewMode or a
    // negative one.
    if (mode >= 0)
        viewSettings->SetEditorMode(static_cast<TEditorViewMode>(mode));
    config = PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
    config->ApplyPredefinedScheme(EVSCS_Editor);
    editor = PObj::CreateObject<IEditorView>(L"PelmUI.SpellerEditor");
    handler = dynamic_cast<CEditorHandler*>(editor.Ptr());
    expert = PObj::CreateObject<IEditorViewScaleExpert>(L"PelmUI.EditorViewScaleExpert");
    expert->SetEditor(editor.Ptr());

    cocoa = NSMake<NSWindow>(frame, NSTitledWindowMask | NSClosableWindowMask | NSResizableWindowMask, NSBackingStoreBuffered, false);
    cocoa->setTitle(NSStr("Text editor"));
    scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, frame.size.width, frame.size.height));
    scroll->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    cocoa->setContentView(scroll);
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    languages = PObj::CreateObject<ILanguageDatabase>(session->GetLanguageDatabaseClassName());
    spelling = DefaultSpellSettings();
    ignored = PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
    editor->Create(&target, nullptr, 0x56000000, 0, nullptr, viewSettings, config, languages, spelling, ignored, nullptr);
    editor->SetHelperCallback(this);
    scroll->setDocumentView(handler->EditorFrame().GetNSView());
    // The editor's window fills the scroll view's visible part whatever its size.
    resizeObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSViewFrameDidChangeNotification, scroll.get(), [this](NSNotification*) { fitFrame(); });
    // The observer reports only later changes of the frame, so the first size is set by hand.
    fitFrame();
    cocoa->makeKeyAndOrderFront();
    cocoa->makeFirstResponder(handler->EditorFrame().GetNSView());
}

// The order matters: the observer's block holds this viewer and goes first, then the page is given
// back while the editor and the batch still exist, and the callback is cleared before the editor
// is deleted.
CEditorViewer::~CEditorViewer()
{
    NSNotificationCenter::defaultCenter()->removeObserver(resizeObserver);
    releasePage();
    editor->SetHelperCallback(nullptr);
    editor->Delete();
    expert->SetEditor(nullptr);
    cocoa->orderOut();
    // There is no batch when Open was not called or found no files. Closing it here comes before
    // the members go, so its temporary folder still exists.
    if (pages && !pages->GetPath().IsEmpty())
        pages->Close();
}

// The size is that of the scroll view's content view. The frame gets it twice, exact for drawing
// and cut to whole pixels for OnSize: 480.5 becomes 480.
void CEditorViewer::fitFrame()
{
    const NSSize size = scroll->contentView()->frame().size;
    CEditorFrame& frame = handler->EditorFrame();
    frame.SetCGClientSize(size);
    frame.OnSize(0, static_cast<int>(size.width), static_cast<int>(size.height));
}

bool CEditorViewer::Open(const std::vector<std::string>& inputs, std::string& error)
{
    const std::vector<std::string> files = ImageFiles(inputs);
    if (files.empty()) {
        error = "no image given";
        return false;
    }
    // The batch is created inside this folder, so the folder comes first and must outlive it.
    folder = std::make_unique<CTempFolder>(PObj::TempFile::GetTemporaryDir());
    pages = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    pages->Create(folder->GetName() + L"/batch");
    PObj::CArray<PObj::CUnicodeString> paths;
    for (const std::string& file : files)
        paths.Add(Wide(file));
    CBatchPagesArray added;
    pages->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    // One added page is enough: with two of three images added the call still succeeds. True does
    // not promise that page 1 could be read, since ShowPage puts a failure into the view.
    if (added.Size() == 0) {
        error = "no image could be added";
        return false;
    }
    ShowPage(1);
    return true;
}

// Reads the page synchronously: the operation advances by Update calls about 5 ms apart, for at
// most 240 seconds. The return does not tell completion from running out of time; ShowPage looks
// at the page itself afterwards.
void CEditorViewer::readPage(IBatchPage* target)
{
    PObj::CPtr<CQuietCallbacks> callbacks{new CQuietCallbacks};
    PObj::CPtr<IBatchOperation> operation = pages->GetProcessor()->CreateRecognitionOperation(0);
    CBatchPagesArray list;
    list.Add(PObj::CPtr<IBatchPage>(target));
    operation->SetPages(list);
    operation->Start(callbacks.Ptr(), callbacks.Ptr(), false);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!operation->IsCompleted() && std::chrono::steady_clock::now() < limit) {
        operation->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Undoes ShowPage's steps: the view lets go of the page's data before the undo stack is detached
// and the lock is given up. With no page held, as after an error page, it does nothing.
void CEditorViewer::releasePage()
{
    if (!page)
        return;
    editor->ReleasePageData();
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    pages->GetPages()->UnlockPage(page);
    page = nullptr;
}

void CEditorViewer::ShowPage(int number)
{
    // The page is looked up before the old one is released, so an unknown number leaves the
    // current page on the screen.
    PObj::CPtr<IBatchPage> next = pages->GetPages()->GetPageByNumber(number);
    if (!next)
        return;
    releasePage();
    // Set before the page is tried, so paging goes on from a page that fails: if page 3 shows an
    // error, the next request still asks for 4.
    shown = number;
    PObj::CUnicodeString error;
    try {
        if (!next->IsRecognized())
            readPage(next);
        // Checked after the reading, which may itself have set the error. The early return leaves
        // no page held and so nothing to unlock.
        if (next->HasError()) {
            // A page that cannot be shown (its image is missing, say): its error text instead.
            editor->SetPageError(next->GetErrorText());
            editor->ScrollToPageTopLeft();
            return;
        }
        // The member is set only after the lock succeeded, so releasePage unlocks just what was
        // locked. If a later step throws, the page stays held until the next release.
        pages->GetPages()->LockPage(next);
        page = next;
        // Each showing starts with a new stack, so undo does not reach back to an earlier visit to
        // the page.
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(PObj::CreateObject<IUndoStack>(L"UndoStack"));
        editor->SetPageData(page->GetLayout(), page->GetTextStorage(), page->GetPageStructure(), page->GetImage(), nullptr, -1,
                            pages->GetCharRecognizer());
    } catch (PObj::CException* e) {
        // The page cannot be shown: its error takes its place.
        error = e->MessageText();
        // The exception is thrown as a pointer and belongs to the handler, so its text is taken
        // before it is deleted.
        e->Delete();
    }
    // After a success the text is empty, which clears the error left by an earlier page.
    editor->SetPageError(error);
    editor->ScrollToPageTopLeft();
}

// The expert only answers the next scale; storing it in the settings is what makes the view use
// it.
void CEditorViewer::DoZoomIn() { viewSettings->SetScale(expert->ZoomIn(2).Ptr()); }

void CEditorViewer::DoZoomOut() { viewSettings->SetScale(expert->ZoomOut(2).Ptr()); }

void CEditorViewer::DoInterpageScrolling(unsigned int code, int)
{
    // The page changes after the key that asked for it has been handled: the view still works on
    // the page it shows until then.
    const int number = code == 2 ? shown - 1 : shown + 1;
    // Requests past either end are dropped, which also keeps 0 free to mean that none is pending.
    // Two requests before an idle pass both count from the shown page: from 3, two steps forward
    // still open 4.
    if (number >= 1 && number <= pages->GetPages()->GetCount())
        pendingPage = number;
}

void CEditorViewer::IdlePass()
{
    if (pendingPage != 0) {
        const int number = pendingPage;
        // Cleared before the page is shown, so a request that arrives meanwhile is kept for the
        // next pass.
        pendingPage = 0;
        ShowPage(number);
    }
    handler->EditorFrame().OnIdleUpdate();
    try {
        // A throwing action ends the loop for this pass only; the next pass calls it again.
        while (editor->OnIdleAction()) {
        }
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

// The time is checked only between rounds, so a page read in an idle pass can make the call last
// much longer than asked. With 0 seconds nothing runs.
void CEditorViewer::Run(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        NSAutoreleasePool pool;
        NSRef<NSEvent> event =
            NSApp->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.01).get(), NSDefaultRunLoopMode, true);
        if (event) {
            if (!HostKey(event))
                NSApp->sendEvent(event);
            // Idle work waits until no event has come for about 10 ms, so a requested page opens
            // only after the queued input is handled.
            continue;
        }
        IdlePass();
    }
}

// The host's menu keys: Ctrl+A select all, C copy, V paste, Z undo, Y redo, Q quit.
bool CEditorViewer::HostKey(NSEvent* event)
{
    // Without a render tree, as on an error page, every key goes on to the window, Q included.
    if (event->type() != NSKeyDown || (event->modifierFlags() & NSCommandKeyMask) == 0 || !handler->HasRenderTree())
        return false;
    const std::string key = event->charactersIgnoringModifiers() ? event->charactersIgnoringModifiers()->utf8() : "";
    // The size is in bytes, so a letter outside ASCII is passed on. Capitals are listed for Shift
    // and Caps Lock.
    if (key.size() != 1 || std::string("acvzyqACVZYQ").find(key[0]) == std::string::npos)
        return false;
    try {
        switch (std::tolower(static_cast<unsigned char>(key[0]))) {
        case 'a': editor->SelectAll(); break;
        case 'c': editor->CopySelectionToClipboard(); break;
        case 'v': editor->PasteFromClipboard(); break;
        case 'z':
            if (IUndoStack* stack = editor->UndoStack(); stack && stack->CanUndo())
                stack->Undo();
            break;
        case 'y':
            if (IUndoStack* stack = editor->UndoStack(); stack && stack->CanRedo())
                stack->Redo();
            break;
        case 'q': cocoa->close(); break;
        }
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    // The key counts as taken even when there was nothing to undo or the command threw, so Run
    // does not send it to the view as well.
    return true;
}

// Short runs let the closing be noticed within about a tenth of a second once the work in hand is
// done.
void CEditorViewer::RunUntilClosed()
{
    while (cocoa->isVisible())
        Run(0.1);
}

bool CEditorViewer::WriteSurface(const std::string& path) const
{
    const PObj::CRect client = handler->EditorFrame().GetClientRect();
    // A bitmap cannot be made with a side of zero.
    if (client.IsRectEmpty())
        return false;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(nullptr, static_cast<size_t>(client.Width()), static_cast<size_t>(client.Height()), 8, 0,
                                              space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // The context keeps its own reference to the colour space, so ours can go at once.
    CGColorSpaceRelease(space);
    // The view draws with y growing downwards, the bitmap upwards. Together the two calls map y to
    // height - y: at height 600 the view's top row, 0, lands at 600, the top of the image.
    CGContextTranslateCTM(port, 0, client.Height());
    CGContextScaleCTM(port, 1, -1);
    handler->PaintOn(port);
    const bool written = CGBitmapContextWritePNG(port, path.c_str());
    CGContextRelease(port);
    return written;
}

}  // namespace EditorViewerTesting
