// FrameViewer [-read] [-reopen] [-remove N]... [-switch N]... [-run SECONDS [-shots PREFIX]] [-state] [-editor]
//             [-screenshot FILE] IMAGE...|FOLDER
//
// Reads the images into a new document (and with -read lets the engine read them), shows the page
// views in one window as the main window would, opens page 1, then each page N through the page
// switcher. Prints "state N: overview=A zoom=B image=C editor=D list=E title=T" once page 1 shows and
// after each switch (page numbers; "error" for a view that shows an error text, "-" for none); with
// -run it serves events for the seconds, prints the state whenever the opened page changes and
// "block: kind=K count=C rect=L,T,R,B zoom=L,T,R,B" whenever the selected block changes (the block
// editor delegate's kind and count, the blocks' bounds and the zoom view's visible part, image pixels).
// Before the first state line it prints "window X Y W H": the window's content on the screen, in
// pixels from the top left. -screenshot writes the window's surface as PNG at the end; -shots (while
// running) writes it as PREFIX-N.png a second after state line N and prints "shot N: FILE".
// -remove N deletes page N's image from the document before page 1 opens (the page then opens as an
// error page). -reopen shows page 1, saves the document to a folder of its own, closes it and opens
// the saved one before page 1 opens again. -read prints "read N: blocks" (or "no blocks") for each page the engine read.
// -editor prints, after each state line, what the text editor holds and does with its commands:
// "editor N: mode=M copy=on|off zoom=Z symbol=S text=T" (select all, then copy; zoom after the 175 %
// command; S "refused" or "none" for a symbol chosen for the editor; T is the text of the editor's
// paragraphs on one line).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSScreen.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Callbacks.h"
#include "FrameSession.h"
#include "PObj/Strings.h"
#include "PelmUI/ChangingImageView.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/EditorView.h"
#include "TextRendering/Renderer.h"
#include "VQAppCore/DialogFactory.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ShellEditorView.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "VQAppCore/PageSwitcher.h"
#include "VQAppCore/BlockDelegate.h"
#include "PelmUI/BoxImageView.h"
#include "Engine/Layout.h"

namespace {

using PageViewsTesting::CFrameSession;

// Takes events from the queue and dispatches them for the seconds, as the application's loop does.
void DisplayPump(double seconds)
{
    const NSTimeInterval until = NSCurrentClock().now() + seconds;
    while (NSCurrentClock().now() < until) {
        NSAutoreleasePool pool;
        NSRef<NSEvent> event =
            NSApp->nextEventMatchingMask(NSAnyEventMask, NSMake<NSDate>(until).get(), NSDefaultRunLoopMode, true);
        if (event)
            NSApp->sendEvent(event);
    }
}

std::string narrow(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

// Runs an engine operation to its end on this thread.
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
    void NotifyPageProcessingMessage(IBatchPage*, const PObj::CUnicodeString&, Engine::TWarningSeverity,
                                     Engine::TBatchPageWarningType) override
    {
    }
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override {}
    void ReportPagePercentage(IBatchPage*, int) override {}
};

void readPages(IBatch* batch, const CBatchPagesArray& pages)
{
    PObj::CPtr<CQuietCallbacks> callbacks{new CQuietCallbacks};
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(0);
    operation->SetPages(pages);
    operation->Start(callbacks.Ptr(), callbacks.Ptr(), true);
    while (!operation->IsCompleted()) {
        operation->Update();
        DisplayPump(0.005);
    }
    // The document structure of the read pages, as the application finds it after reading.
    batch->GetProcessor()->SynthesizeDocument(pages, callbacks.Ptr());
}

// The number of the page whose image the view shows; "error" for an error text, "-" for nothing.
std::string shownBy(const CFrameSession& session, const Image::IUndoableImageDocument* shown, bool hasView)
{
    if (!hasView)
        return "-";
    CPageMediator* mediator = session.document->GetPageMediator();
    if (!shown)
        return mediator->IsErrorPage() ? "error" : "-";
    for (int i = 0; i < session.frame.GetBatchView()->GetPagesCount(); i++) {
        IBatchPage* page = session.Page(i);
        if (page->IsOpened() && page->GetImage().Ptr() == shown)
            return std::to_string(page->GetNumber());
    }
    return "?";
}

const Image::IUndoableImageDocument* documentOf(PObj::IObject* view)
{
    auto* changing = view ? dynamic_cast<IChangingImageView*>(view) : nullptr;
    return changing && changing->HasImageDocument() ? changing->GetImageDocument() : nullptr;
}

// The page whose layout the text editor holds; "error" while it shows a message instead.
std::string editorShows(const CFrameSession& session)
{
    IEditorView* editor = session.frame.GetEditorView();
    if (!editor)
        return "-";
    if (editor->HasPageData())
        for (int i = 0; i < session.frame.GetBatchView()->GetPagesCount(); i++) {
            IBatchPage* page = session.Page(i);
            if (page->IsOpened() && page->GetLayout().Ptr() == editor->Layout())
                return std::to_string(page->GetNumber());
        }
    // Without a page the editor answers no message of its own, though it paints the page's error.
    const bool error = editor->IsShowingFullScreenMessage() || session.document->GetPageMediator()->IsErrorPage();
    return error ? "error" : "?";
}

// The text of the editor's paragraphs, in the order of its item tree.
void collectText(const CEditorItem* item, std::string& text)
{
    if (const auto* paragraph = dynamic_cast<const CEditorParagraph*>(item)) {
        text += narrow(paragraph->Paragraph()->GetText()) + " ";
        return;
    }
    for (int i = 0; i < item->ChildrenCount(); i++)
        collectText(item->Child(i), text);
}

void printEditor(CFrameSession& session, int step)
{
    CShellEditorView* host = session.frame.GetShellEditorView();
    if (!host) {
        printf("editor %d: none\n", step);
        return;
    }
    CEditorCmdTarget& commands = host->CmdTarget();
    // A symbol chosen with the caret at the top of the page: no dialog chooses symbols here, so it is
    // refused.
    host->GetEditor()->TryScrollAndPlaceCursorTopLeft();
    std::string symbol = "none";
    try {
        commands.InsertSymbolCallback()->NotifySymbolSelect(L'x', L"Serif");
    } catch (PObj::CInternalError* error) {
        error->Delete();
        symbol = "refused";
    }
    commands.OnCommand(CEditorCmdTarget::IdSelectAll);
    CCmdUI copy;
    copy.id = CEditorCmdTarget::IdEditCopy;
    commands.OnUpdateCommand(&copy);
    commands.OnCommand(CEditorCmdTarget::IdEditCopy);
    std::string text;
    auto* handler = dynamic_cast<CEditorHandler*>(host->GetEditor());
    if (handler && handler->HasRenderTree())
        collectText(handler->RenderSystem()->Tree(), text);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    commands.OnCommand(40412);
    const IEditorViewSettings* settings = host->GetEditor()->GetSettings();
    printf("editor %d: mode=%d copy=%s zoom=%d symbol=%s text=%s\n", step, static_cast<int>(settings->GetEditorMode()),
           copy.enabled ? "on" : "off", settings->GetScale()->GetValue(), symbol.c_str(), text.c_str());
    fflush(stdout);
}

void printState(const CFrameSession& session, int step)
{
    const CMainFrame& frame = session.frame;
    const int highlighted = frame.GetBatchView()->GetHilightedPageIndex();
    IBatchPage* listed = highlighted >= 0 ? session.Page(highlighted) : nullptr;
    printf("state %d: overview=%s zoom=%s image=%s editor=%s list=%s title=%s\n", step,
           shownBy(session, documentOf(frame.GetOverView()), frame.GetOverView() != nullptr).c_str(),
           shownBy(session, documentOf(frame.GetZoomView()), frame.GetZoomView() != nullptr).c_str(),
           shownBy(session, documentOf(frame.GetModifyImageView()), frame.GetModifyImageView() != nullptr).c_str(),
           editorShows(session).c_str(), listed ? std::to_string(listed->GetNumber()).c_str() : "-", narrow(frame.GetMainTitle()).c_str());
    fflush(stdout);
}

// The selected block as the block editor's delegate and the overview know it, and where the zoom view
// looks: "block: kind=K count=C rect=L,T,R,B zoom=L,T,R,B" (image pixels); nothing without a selection.
std::string selectedBlock(const CFrameSession& session)
{
    CBlockDelegate* block = GetSelectedBlock(session.frame.GetBatchView()->GetHilightedPage());
    IBoxImageView* overview = session.frame.GetOverBoxImageView();
    IImageView* zoom = session.frame.GetZoomImageView();
    if (!block || !overview || !zoom)
        return std::string();
    PObj::CArray<IBlock*> blocks;
    overview->GetSelectedBlocks(blocks);
    PObj::CRect bounds;
    for (int i = 0; i < blocks.Size(); i++) {
        CRegionRects rects;
        blocks[i]->GetRegion(rects);
        for (int j = 0; j < rects.Size(); j++)
            bounds = bounds.IsRectEmpty() ? rects[j] : (bounds | rects[j]);
    }
    const PObj::CRect shown = zoom->GetVisibleImageRect();
    auto text = [](const PObj::CRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    return "block: kind=" + std::to_string(block->type()) + " count=" + std::to_string(block->count()) +
           " rect=" + text(bounds) + " zoom=" + text(shown);
}

// The files of the document's pages folder.
std::vector<std::filesystem::path> documentFiles(IBatch* batch)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(narrow(batch->GetPath())) / "pages", error))
        files.push_back(entry.path());
    return files;
}

// Where the window's content stands on the screen, in pixels from the screen's top left.
void printWindow(NSWindow* window)
{
    const NSRect content = window->contentView()->convertRectToView(window->contentView()->bounds(), nullptr);
    const NSPoint bottomLeft = window->convertPointToScreen(content.origin);
    const double scale = NSScreen::mainScreen()->backingScaleFactor();
    const double height = NSScreen::mainScreen()->frame().size.height;
    printf("window %ld %ld %ld %ld\n", std::lround(bottomLeft.x * scale),
           std::lround((height - bottomLeft.y - content.size.height) * scale), std::lround(content.size.width * scale),
           std::lround(content.size.height * scale));
    fflush(stdout);
}

bool writeSurface(NSWindow* window, const std::string& path)
{
    const double scale = window->backingScaleFactor();
    const NSSize size = window->contentView()->bounds().size;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(nullptr, size.width * scale, size.height * scale, 8, 0, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(port, 1, 1, 1, 1);
    CGContextFillRect(port, CGRectMake(0, 0, size.width * scale, size.height * scale));
    CGContextScaleCTM(port, scale, scale);
    NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
    window->contentView()->displayRectIgnoringOpacity(window->contentView()->bounds(), context.get());
    const bool written = CGBitmapContextWritePNG(port, path.c_str());
    CGContextRelease(port);
    return written;
}

int usage()
{
    fprintf(stderr, "usage: FrameViewer [-read] [-reopen] [-remove N]... [-switch N]... [-run SECONDS [-shots PREFIX]] [-state] [-editor] [-screenshot FILE] "
                    "IMAGE...|FOLDER\n");
    return 2;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    bool read = false, state = true, editorText = false, reopen = false;
    double run = 0;
    std::vector<int> switches, removed;
    std::string screenshot, shots;
    PObj::CArray<PObj::CUnicodeString> images;
    for (int i = 1; i < argc; i++) {
        const std::string argument = narrow(argv[i]);
        if (argument == "-read") {
            read = true;
        } else if (argument == "-editor") {
            editorText = true;
        } else if (argument == "-state") {
            state = true;
        } else if (argument == "-switch" && i + 1 < argc) {
            switches.push_back(std::atoi(narrow(argv[++i]).c_str()));
        } else if (argument == "-reopen") {
            reopen = true;
        } else if (argument == "-remove" && i + 1 < argc) {
            removed.push_back(std::atoi(narrow(argv[++i]).c_str()));
        } else if (argument == "-run" && i + 1 < argc) {
            run = std::atof(narrow(argv[++i]).c_str());
        } else if (argument == "-shots" && i + 1 < argc) {
            shots = narrow(argv[++i]);
        } else if (argument == "-screenshot" && i + 1 < argc) {
            screenshot = narrow(argv[++i]);
        } else if (!argument.empty() && argument[0] == '-') {
            return usage();
        } else if (std::filesystem::is_directory(argument)) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(argument))
                if (entry.is_regular_file())
                    files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            for (const std::string& file : files)
                images.Add(PObj::Utf8ToWide(file.c_str(), static_cast<int>(file.size())));
        } else {
            images.Add(argv[i]);
        }
    }
    if (images.IsEmpty())
        return usage();

    // On a display the window shows; without one everything runs headless.
    if (getenv("DISPLAY")) {
        std::string reason;
        if (!NSConnectDisplay(&reason))
            fprintf(stderr, "FrameViewer: %s\n", reason.c_str());
    }
    CFrameSession session;
    if (!session.Started()) {
        fprintf(stderr, "FrameViewer: the application did not start\n");
        return 1;
    }
    NSAutoreleasePool pool;
    IBatch* batch = session.document->Batch();
    CBatchPagesArray added;
    // One image at a time, so that the files each page keeps in the document are known.
    std::vector<std::vector<std::filesystem::path>> pageFiles;
    for (int i = 0; i < images.Size(); i++) {
        const std::vector<std::filesystem::path> before = documentFiles(batch);
        PObj::CArray<PObj::CUnicodeString> one;
        one.Add(images[i]);
        CBatchPagesArray page;
        batch->GetProcessor()->AddImages(one, false, nullptr, nullptr, nullptr, page);
        for (int j = 0; j < page.Size(); j++)
            added.Add(page[j]);
        std::vector<std::filesystem::path> files;
        for (const std::filesystem::path& file : documentFiles(batch))
            if (std::find(before.begin(), before.end(), file) == before.end())
                files.push_back(file.filename());
        pageFiles.push_back(files);
    }
    batch->GetPages()->Commit();
    if (added.IsEmpty()) {
        fprintf(stderr, "FrameViewer: no image could be read\n");
        return 1;
    }
    if (read) {
        readPages(batch, added);
        for (int i = 0; i < added.Size(); i++)
            printf("read %d: %s\n", added[i]->GetNumber(), added[i]->HasBlocks() ? "blocks" : "no blocks");
    }
    if (reopen) {
        // Page 1 shown, then the document closed and opened again from a folder of its own: the page
        // views made for the first document serve the second.
        session.document->OpenPage(session.Page(0), 2);
        DisplayPump(0.2);
        const std::string saved = session.folder + "/Saved.VQ12.0";
        const PObj::CUnicodeString path = PObj::Utf8ToWide(saved.c_str(), static_cast<int>(saved.size()));
        if (!session.document->DoCopyBatchTo(path)) {
            fprintf(stderr, "FrameViewer: the document could not be saved\n");
            return 1;
        }
        session.document->CloseBatch(false);
        if (!session.document->OpenBatch(path)) {
            fprintf(stderr, "FrameViewer: the document did not open again\n");
            return 1;
        }
        batch = session.document->Batch();
        printf("reopened: %d pages\n", batch->GetPages()->GetCount());
    }
    // The image of a removed page is gone from the document: the page opens as an error page.
    for (int number : removed)
        if (number >= 1 && number <= static_cast<int>(pageFiles.size()))
            for (const std::filesystem::path& file : pageFiles[number - 1]) {
                std::error_code error;
                std::filesystem::remove(std::filesystem::path(narrow(batch->GetPath())) / "pages" / file, error);
            }
    session.frame.SetDocumentTitle(L"FrameViewer");
    session.document->OpenPage(session.Page(0), 2);
    DisplayPump(0.2);
    int step = 1;
    printWindow(session.Main()->Window());
    if (state)
        printState(session, step);
    if (editorText)
        printEditor(session, step);
    for (int number : switches) {
        GetPacketPageSwitcher()->OpenPage(number - 1);
        DisplayPump(0.2);
        printState(session, ++step);
        if (editorText)
            printEditor(session, step);
    }
    if (run > 0) {
        // The application's own loop serves the events; a timer watches the opened page and ends
        // the loop after the seconds.
        IBatchPage* shown = session.document->GetPageMediator()->GetCurrentOpenedPage();
        const NSTimeInterval until = NSCurrentClock().now() + run;
        dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
        dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, 50 * NSEC_PER_MSEC), 50 * NSEC_PER_MSEC, 0);
        // With -shots the surface of each state is written once the views had a second to paint.
        NSTimeInterval shotDue = NSCurrentClock().now() + 1;
        std::string selected, pending;
        int steadyTicks = 0;
        dispatch_source_set_event_handler(timer, [&] {
            IBatchPage* now = session.document->GetPageMediator()->GetCurrentOpenedPage();
            if (now != shown) {
                shown = now;
                printState(session, ++step);
                shotDue = NSCurrentClock().now() + 1;
            }
            // A click selects on the press and moves the zoom view on the release: the selection is
            // printed once it stayed the same for four ticks, so a line never shows the state between.
            const std::string selection = selectedBlock(session);
            if (selection != pending) {
                pending = selection;
                steadyTicks = 0;
            } else if (++steadyTicks == 4 && selection != selected) {
                selected = selection;
                if (!selected.empty())
                    printf("%s\n", selected.c_str());
                fflush(stdout);
            }
            if (!shots.empty() && shotDue > 0 && NSCurrentClock().now() >= shotDue) {
                shotDue = 0;
                const std::string file = shots + "-" + std::to_string(step) + ".png";
                if (writeSurface(session.Main()->Window(), file))
                    printf("shot %d: %s\n", step, file.c_str());
                fflush(stdout);
            }
            if (NSCurrentClock().now() >= until)
                NSApp->stop();
        });
        dispatch_resume(timer);
        NSApp->run();
        dispatch_source_cancel(timer);
    }
    if (!screenshot.empty() && !writeSurface(session.Main()->Window(), screenshot)) {
        fprintf(stderr, "FrameViewer: cannot write %s\n", screenshot.c_str());
        return 1;
    }
    session.document->CloseBatch(false);
    return 0;
}
