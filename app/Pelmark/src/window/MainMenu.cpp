// The main menu and the toolbar: the items, their key equivalents and the router that sends each
// command id to the target that owns it.
#include "MainMenu.h"
#include "EditorContextMenu.h"
#include "MainWindow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPrintOperation.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSSavePanel.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSWindow.h"
#include "Cocoa/NSWorkspace.h"
#include "Engine/Batch.h"
#include "PObj/MemoryTools.h"
#include "PObj/Object.h"
#include "PelmCapture/SourceWindowController.h"
#include "PelmUI/Editor/EditorView.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImageEditorViewControllerDelegate.h"
#include "VQAppCore/ImageViewCmdTargets.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PacketViewCmdTarget.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellEditorView.h"
#include "SendOut/SendOut.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/TASendSupport.h"
#include "VQAppCore/VQController.h"
#include "VQAppCore/VQDocument.h"
#include "VQAppCore/ViewLayoutWindows.h"
#include "VQSharedLib/SharedNames.h"
#include "Wemu/CocoaMessageBox.h"

namespace PelmarkApp {

namespace {

// Not owned: the router belongs to the menu target, and InstallMainMenu() sets this pointer anew
// whenever it replaces that target.
CCommandRouter* installedRouter = nullptr;

// --- the block view's commands that the targets do not number ---
enum : unsigned {
    // The router tests these ids as one range from IdBlockDelete to IdBlockMerge and then switches
    // on them. An id added inside the range needs a case in both Update() and Run(), or its item
    // does nothing.
    IdBlockDelete = 41620,
    IdBlockSelectAll = 41621,
    IdBlockRead = 41622,
    IdBlockReadAndCopy = 41623,
    IdBlockAnalyse = 41624,
    IdBlockAnalyseTable = 41625,
    IdBlockZoomTo = 41626,
    IdBlockSplit = 41627,
    IdBlockMerge = 41628,
    // The tools of the block view: the first id plus the tool's number.
    IdToolFirst = 41600,
    IdToolLast = 41619,
    IdApplyCorrection = 41630,
    IdRotateRight = 40062,
    IdRotateLeft = 40063,
    IdRotate180 = 40064,
    IdDeskew = 41053,
    // View ▸ Zoom In and Zoom Out magnify the zoom view, below the overview: the overview keeps the
    // whole page with the zoom view's frame on it.
    IdZoomIn = 40421,
    IdZoomOut = 40422,
    IdEditCopy = CEditorCmdTarget::IdEditCopy,
    IdEditCut = CEditorCmdTarget::IdEditCut,
    IdEditPaste = CEditorCmdTarget::IdEditPaste,
    IdEditSelectAll = CEditorCmdTarget::IdSelectAll,
    IdSavePageImages = 40720,
};

// The image editor's tool of each correction (the editor's own numbering).
int editorToolOf(unsigned id)
{
    // The same numbers come back from currentTool(): Update() compares them to set the check mark,
    // and Run() chooses the correction to apply by them. An id that is no correction gives -1.
    switch (id) {
    case IdCrop: return 6;
    case IdSplitPages: return 5;
    case IdPerspective: return 3;
    case IdBrightnessContrast: return 7;
    default: return -1;
    }
}

CPacketDoc* packetDoc()
{
    return GetPacketDoc();
}

IPacketDocCmdTarget* docTarget()
{
    return GetPacketCmdTarget();
}

bool hasBatch()
{
    // False both without a document object and with one that has no batch open, so callers need
    // not tell the two apart.
    CPacketDoc* doc = packetDoc();
    return doc && doc->HasBatch();
}

// Shows an error of a command to the user as the document shows its own, and lets it go.
void showError(PObj::CException* e)
{
    PObj::CMessageHandlerSwitcher switcher(GetCocoaMessageHandler());
    GetCocoaMessageHandler()->ShowWarning(e);
    // The exception was thrown as a pointer and is freed here; a caller must not touch it
    // afterwards.
    e->Delete();
}

// Shows a Cocoa exception that ended a command (the export commands turn the document's errors into
// them) and lets it go, so that the application goes on with the next event.
void showException(const NSException& exception)
{
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    // An exception may come without a reason; the alert then shows a general sentence instead of
    // an empty text.
    alert->setMessageText(exception.reason() ? exception.reason() : NSStr("The command could not be completed.").get());
    alert->addButtonWithTitle(NSStr("OK").get());
    alert->runModal();
}

// Runs an update operation of a target; an update that raises leaves the item disabled.
template <typename F>
void guardedUpdate(CCmdUI* ui, F&& update)
{
    // The update runs before this returns, so callers may pass lambdas that capture their locals
    // by reference. Other kinds of exception than PObj::CException pass through to the caller.
    try {
        update();
    } catch (PObj::CException* e) {
        ui->Enable(false);
        PObj::Trace((L"Menu update failed: " + std::wstring(e->MessageText().Ptr()) + L"\n").c_str());
        e->Delete();
    }
}

ImageEditorViewControllerDelegate* imageEditor(CMainFrame* frame)
{
    // Null without a frame, while there is no modify view, or when the wrapper is of another
    // class. Callers test the result or rely on Update() having tested it for the same command.
    CModifyViewCmdTarget* target = frame ? frame->GetModifyViewCmdTarget() : nullptr;
    if (!target || !target->HasModifyView())
        return nullptr;
    auto* wrapper = dynamic_cast<CImageEditorViewControllerDelegate*>(target->CocoaCmdDelegateWrapper());
    return wrapper ? wrapper->GetDelegate() : nullptr;
}

COverViewCmdTarget* blockTarget(CMainFrame* frame)
{
    COverViewCmdTarget* target = frame ? frame->GetOverViewCmdTarget() : nullptr;
    // Null while the image editor's pane is visible, even though the block view still exists: area
    // commands then find no target. The frame needs no test of its own here, as a target can only
    // have come from one.
    return target && target->HasBoxImageView() && !frame->IsImageEditPaneVisible() ? target : nullptr;
}

CEditorCmdTarget* editorTarget(CMainFrame* frame)
{
    CShellEditorView* host = frame ? frame->GetShellEditorView() : nullptr;
    // Three conditions have to hold: the host view, an editor inside it, and a command target
    // attached to that editor. The caller gets a pointer to the host's target and does not own it.
    return host && host->GetEditor() && host->CmdTarget().IsAttached() ? &host->CmdTarget() : nullptr;
}

bool isSaveAsCommand(unsigned id)
{
    // IsExportCommand() is asked first, so GetOperation() is called just for ids the export table
    // knows. This test both picks the items of the Save As menu and routes them in Run(), which
    // keeps the two in agreement.
    return ExportInfo::IsExportCommand(static_cast<int>(id)) &&
           ExportInfo::GetOperation(static_cast<int>(id)) == ExportInfo::EO_SaveAs;
}

bool isSendToCommand(unsigned id)
{
    // Being a send destination is not enough: the id must also lie between 40521 and 40530. The
    // menu and the router share this test.
    return ExportInfo::IsSendDestination(static_cast<int>(id)) && id >= 40521 && id <= 40530;
}

bool isMailCommand(unsigned id)
{
    return ExportInfo::IsExportCommand(static_cast<int>(id)) &&
           ExportInfo::GetOperation(static_cast<int>(id)) == ExportInfo::EO_Mail;
}

NSRef<NSString> text(const PObj::CUnicodeString& value)
{
    return NSString::stringWithUnicodeString(value);
}

// --- the road of a scan: the capture window's files go to the document as a device import ---

// The user default that keeps the name of the device the last scan came from.
const char* const CaptureDeviceKey = "CaptureDeviceName";

// The document's import from a device runs while its scan session waits for the device's pages:
// beginLongImportOperationFromDevice: returns only once endLongImportOperation has ended it. So the
// first file starts the import from the main queue, the files are handed over inside it, and the
// window's closing ends it.
class CCaptureImport : public CSourceWindowControllerDelegate {
public:
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "sourceWindowController:didReceiveFile:") ||
               sel_isEqual(selector, "sourceWindowControllerDidEndReceiveFiles:") ||
               CSourceWindowControllerDelegate::answersSelector(selector);
    }
    void sourceWindowControllerDidReceiveFile(CSourceWindowController* window, NSURL* url) override
    {
        // A message without a file changes nothing: no import is started for it, and the
        // remembered device stays as it was.
        if (!url)
            return;
        // The device that brings pages is the one the window opens with next time.
        if (ICDevice* device = window->device(); device && device->name())
            NSUserDefaults::standardUserDefaults()->setObject(NSStr(device->name()->utf8()).get(), NSStr(CaptureDeviceKey).get());
        // A file waits in the list whatever the state is. While the import runs it is handed over
        // at once; while one is starting it stays for the queued block, which takes the whole
        // list.
        pending.push_back(NSRef<NSURL>::retain(url));
        if (state == Running) {
            handOver();
            return;
        }
        if (state != Idle)
            return;
        // Set before the block is queued, so that a second file arriving before it runs joins the
        // list and does not start a second import.
        state = Starting;
        // The block may run after the window or the session has let go of these objects; the two
        // references keep them alive until then.
        NSRef<CCaptureImport> self = NSRef<CCaptureImport>::retain(this);
        NSRef<ICDevice> device = NSRef<ICDevice>::retain(window->device());
        dispatch_async(dispatch_get_main_queue(), [self, device] {
            VQDocument* document = GetVQDocument();
            // finish() may have put the state back to Idle before this block ran. The files then
            // go in as a plain import, and because the state is not Running, handOver() leaves
            // them on disk.
            if (self->state != Starting || !document) {
                self->state = Idle;
                self->handOver();
                return;
            }
            self->state = Running;
            // The files so far are handed over from inside the import (and the import ends there
            // when the scan has ended meanwhile).
            dispatch_async(dispatch_get_main_queue(), [self] {
                // Usually this hands over the files that came while the import was starting. If
                // the scan ended in that time, 'ending' is set and finish() closes the import
                // right after them; its own handOver() then finds an empty list.
                self->handOver();
                if (self->ending)
                    self->finish();
            });
            document->beginLongImportOperationFromDevice(device.get());
        });
    }
    // The scan has ended: so does the import, with the pages it brought (after the files handed
    // over before it, on the main queue), and the run of the scan with it; the next scan of the
    // window starts another one.
    void sourceWindowControllerDidEndReceiveFiles(CSourceWindowController*) override
    {
        if (state == Starting) {
            ending = true;  // once the import has begun and taken the files
            return;
        }
        // In Idle there is no import to end, as after finish() has already run.
        if (state != Running)
            return;
        NSRef<CCaptureImport> self = NSRef<CCaptureImport>::retain(this);
        dispatch_async(dispatch_get_main_queue(), [self] {
            // Asked again inside the block, because closing the window may have finished the
            // import between queueing and running.
            if (self->state == Running)
                self->finish();
        });
    }
    // The window closed: the import ends with the pages it brought. Answers whether the downloaded
    // files are no longer needed.
    bool finish()
    {
        // Cleared in every state, so that an end noted for this scan cannot cut short the import
        // of the next one.
        ending = false;
        if (state == Running) {
            // Comes before the change to Idle, because handOver() deletes the files it has passed
            // on just while the state is Running.
            handOver();
            // Set before the import is ended, so that a call coming back into this object
            // meanwhile finds nothing left to end.
            state = Idle;
            if (VQDocument* document = GetVQDocument())
                document->endLongImportOperation();
            return true;
        }
        if (state == Starting) {
            state = Idle;  // the import never began: the files come in as plain ones
            return false;
        }
        // Nothing is running: the files are done with when none is waiting. A waiting one, for
        // instance because there was no document to take it, makes the answer false and keeps the
        // folder.
        return pending.empty();
    }

private:
    // Idle goes to Starting with the first file, to Running when the main queue reaches the
    // import, and back to Idle through finish() or when the import cannot start.
    enum { Idle, Starting, Running };
    void handOver()
    {
        VQDocument* document = GetVQDocument();
        // Without a document the list is left as it is, so a later call can still hand the files
        // over.
        if (pending.empty() || !document)
            return;
        NSRef<NSMutableArray> urls = NSMutableArray::array();
        for (const NSRef<NSURL>& url : pending)
            urls->addObject(url.get());
        // The list is emptied before importFiles() is called: if that call leads back here, the
        // same files are not handed over twice. The moved copy keeps the URLs for the deletion
        // below.
        const std::vector<NSRef<NSURL>> handed = std::move(pending);
        // A vector that was moved from may hold anything valid; clear() makes it certainly empty.
        pending.clear();
        document->importFiles(urls.get(), nullptr);
        // Inside the import the scan session has taken the pages: their files go.
        if (state == Running)
            for (const NSRef<NSURL>& url : handed) {
                // A file that cannot be deleted does not disturb the import: the error is dropped,
                // and the file remains in the folder that end() removes as a whole.
                std::error_code ignored;
                std::filesystem::remove(url->path()->utf8(), ignored);
            }
    }

    int state = Idle;
    bool ending = false;
    std::vector<NSRef<NSURL>> pending;
};

// Holds what belongs to one capture window. ShowCaptureWindow() fills it, the watch timer looks
// after it, and end() may be called more than once for the same window.
struct CCaptureSession {
    NSRef<CSourceWindowController> controller;
    NSRef<CCaptureImport> import;
    NSRef<NSTimer> watch;
    std::string downloads;  // the window's own folder for the files it receives
    std::string preselect;  // the device to choose once the window lists it

    void preselectLastDevice()
    {
        // An empty name means there is nothing left to do: no device was remembered, the user
        // chose first, or the device was already set. The watch timer calls this on each pass
        // while the window is visible.
        if (preselect.empty() || !controller)
            return;
        if (controller->device() || controller->currentDeviceViewController()) {
            preselect.clear();  // the user's choice stands
            return;
        }
        // The list may still lack the device when the window opens. Without a match the name is
        // kept, and the next pass of the timer looks again.
        const NSRef<NSArray> devices = controller->deviceBrowser() ? controller->deviceBrowser()->availableDevices() : nullptr;
        for (NSUInteger i = 0; devices && i < devices->count(); i++) {
            auto* device = dynamic_cast<ICDevice*>(devices->objectAtIndex(i));
            if (device && device->name() && device->name()->utf8() == preselect) {
                // Cleared before the device is set, so the remembered device is chosen once and a
                // later change by the user is not undone.
                preselect.clear();
                controller->setDevice(device);
                return;
            }
        }
    }

    // The window is gone: the import ends, and the folder goes once nothing needs its files.
    void end()
    {
        // finish() has to run even when there is no folder, so it stands before that test. If it
        // answers false the folder and its name are kept, since files in it are still needed.
        if (import && import->finish() && !downloads.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(downloads, ignored);
            downloads.clear();
        }
    }
};
// The one session of the application: there is a single capture window at a time. The timer's
// function reads it directly and captures nothing.
CCaptureSession capture;

// --- the file panels ---

void openImages(const MainMenuActions& actions)
{
    NSRef<NSOpenPanel> panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    panel->setCanChooseDirectories(true);
    NSRef<NSMutableArray> types = NSMutableArray::array();
    for (const char* type : {"png", "jpg", "jpeg", "tif", "tiff", "bmp", "gif", "pdf", "pbm", "pgm", "ppm", "jp2", "djvu"})
        types->addObject(NSStr(type).get());
    panel->setAllowedFileTypes(types.get());
    // Leaving the panel without OK changes nothing; in particular no new document has been made
    // yet at this point.
    if (panel->runModal() != NSModalResponseOK)
        return;
    NSRef<NSArray> urls = panel->URLs();
    if (!urls || urls->count() == 0)
        return;
    // A host that brings its own import gets the files and the rest is skipped, including the
    // making of a new document.
    if (actions.importFiles) {
        actions.importFiles(urls.get());
        return;
    }
    // Without a document the images go to a new one, as New makes it.
    if (!hasBatch())
        docTarget()->OnBatchNew();
    if (VQDocument* document = GetVQDocument())
        document->importFiles(urls.get(), nullptr);
}

// File ▸ Save Document: a document that has its name is saved where it is; the untitled document's
// folder is copied where the user names it and opens there (the desktop's save road of the
// controller; the document target's own dialog is not this platform's).
void saveDocument()
{
    VQController* controller = VQController::instance();
    // Without a running controller the document target's own Save As is the way left, and the
    // recent documents are not looked at.
    if (!controller || !controller->isRunning()) {
        docTarget()->OnBatchSaveAs();
        return;
    }
    if (!controller->needSaveDocument()) {
        controller->saveDocument();
        NoteRecentDocuments();
        return;
    }
    NSRef<NSURL> target = CGlobalInstances::globalInstances()->uiController()->getSaveDocumentURL();
    // No URL means that no place was chosen, and nothing is saved. The look at the recent
    // documents below is harmless then: it stops when the newest entry is the one already noted.
    if (target)
        controller->saveDocumentAs(target.get());
    NoteRecentDocuments();
}

// File ▸ Open Document: a document folder chosen in the desktop's folder chooser.
void openDocument()
{
    NSRef<NSOpenPanel> panel = NSOpenPanel::openPanel();
    panel->setTitle(NSStr("Open Document"));
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    if (panel->runModal() != NSModalResponseOK || !panel->URL() || !panel->URL()->path())
        return;
    const std::string path = panel->URL()->path()->utf8();
    // Tested before opening, because OpenDocumentFolder() closes the present document first. A
    // wrong folder thus costs the user nothing but the alert below.
    if (IsDocumentFolder(path)) {
        OpenDocumentFolder(path);
        return;
    }
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    alert->setMessageText(NSStr("\"" + std::filesystem::path(path).filename().string() + "\" is not a Pelmark document."));
    alert->setInformativeText(NSStr("Choose a folder saved with Save Document."));
    alert->runModal();
}

// The recent documents File ▸ Open Recent shows now (its items' paths by command id).
std::vector<std::string> recentShown;
NSRef<NSMenu> recentMenu;
// The newest recent path that NoteRecentDocuments() has looked at, whether or not it turned out to
// be a document folder.
std::string recentNoted;

// Shows the recent documents in File ▸ Open Recent (with the menus, below).
void fillRecentMenu();

// Prints the text the editor shows: through the desktop's print dialog on a display (which keeps the
// user's choices for the next job), into a PDF or PostScript file the user names otherwise.
void printText(CMainFrame* frame)
{
    CShellEditorView* host = frame->GetShellEditorView();
    IEditorView* editor = host ? host->GetEditor() : nullptr;
    if (!editor)
        POBJ_INTERNAL_ERROR();
    // Kept on the heap for the life of the process, so that it outlasts each job and is not
    // destroyed while the program exits.
    static auto* dialogSettings = new std::map<std::string, std::string>;
    NSRef<NSPrintInfo> paper = NSMake<NSPrintInfo>();
    paper->setJobName(NSStr("Pelmark"));
    NSRef<NSSavePanel> panel;
    // The panel stays null on a display. The end of the function tells the two ways apart by that,
    // not by asking for the display again.
    if (NSCurrentDisplay()) {
        paper->setPrintSettings(*dialogSettings);
    } else {
        panel = NSSavePanel::savePanel();
        NSRef<NSMutableArray> types = NSMutableArray::array();
        types->addObject(NSStr("pdf").get());
        types->addObject(NSStr("ps").get());
        panel->setAllowedFileTypes(types.get());
        panel->setNameFieldStringValue(NSStr("Printed page.pdf"));
        if (panel->runModal() != NSModalResponseOK || !panel->URL())
            return;
        paper->setSavingPath(panel->URL()->path());
    }
    TPrintLargePageBehaviour behaviour = PLPB_Print;
    // The drawing function captures locals by reference. That holds because runOperation() is
    // called before they go out of scope; the job must not be kept beyond this function.
    NSRef<NSPrintOperation> job = NSPrintOperation::printOperation(
        paper.get(), 1, [&](CGContextRef context, NSInteger) { editor->Print(context, behaviour); });
    const bool printed = job->runOperation();
    if (!panel) {
        // A cancelled dialog is no failure; the display tells a failed job.
        if (printed)
            *dialogSettings = paper->printSettings();
    } else if (!printed) {
        fprintf(stderr, "Pelmark: the page could not be printed to %s\n", panel->URL()->path()->UTF8String());
    }
}

// Closes the document with the save question; true when it is closed (or there was none).
bool closeDocument()
{
    // No open batch counts as closed, so quitting and opening another document can go on without a
    // question.
    if (!hasBatch())
        return true;
    VQController* controller = VQController::instance();
    if (controller && controller->isRunning())
        return controller->closeDocument();
    docTarget()->OnBatchClose(false);
    // The result is read from the document itself: if the user kept it open, the batch is still
    // there and the answer is false.
    return !hasBatch();
}

}  // namespace

// --- the router ------------------------------------------------------------------------------------

CCommandRouter::CCommandRouter(CMainFrame* frame, MainMenuActions actions) : frame(frame), actions(std::move(actions)) {}

bool CCommandRouter::Update(CCmdUI* ui)
{
    // The tests below run from the special ranges to the general switch, and the first that claims
    // the id ends the search. Where the owner of a command is absent, the state is left as the
    // caller created it. Run() tries the owners in the same order, so a new command belongs in
    // both.
    const unsigned id = ui->GetId();
    IPacketDocCmdTarget* doc = docTarget();
    // The text editor and the block view number their own commands.
    if (id == IdEditCopy || id == IdEditCut || id == IdEditPaste || id == IdEditSelectAll ||
        (id >= 41201 && id <= 41217)) {
        if (CEditorCmdTarget* editor = hasBatch() ? editorTarget(frame) : nullptr)
            guardedUpdate(ui, [&] { editor->OnUpdateCommand(ui); });
        // When the text editor has nothing to copy, Copy may still serve the selected areas. Run()
        // repeats this choice, as the enabled state alone does not say which of the two allowed
        // it.
        if (!ui->enabled && id == IdEditCopy)
            if (COverViewCmdTarget* blocks = blockTarget(frame))
                guardedUpdate(ui, [&] { blocks->OnUpdateHasSelectedBlockForRead(ui); });
        return true;
    }
    if (id == IdShowSpellingMarks || id == IdShowUncertainMarks) {
        // The marks can be switched without an open document, as the setting is the editor's and
        // not the document's; the check shows how it stands now.
        ui->Enable(true);
        ui->SetCheck(IsShowingEditorMarks(id == IdShowSpellingMarks ? EM_Spelling : EM_Uncertain));
        return true;
    }
    if (id >= IdToolFirst && id <= IdToolLast) {
        if (COverViewCmdTarget* blocks = blockTarget(frame))
            guardedUpdate(ui, [&] { blocks->OnUpdateToolCommand(static_cast<TBoxEditorToolId>(id - IdToolFirst), ui); });
        return true;
    }
    if (id >= IdBlockDelete && id <= IdBlockMerge) {
        COverViewCmdTarget* blocks = blockTarget(frame);
        // Without the block view the id is still claimed, so the document's switch below is not
        // asked about it.
        if (!blocks)
            return true;
        guardedUpdate(ui, [&] {
            switch (id) {
            case IdBlockDelete: blocks->OnUpdateDeleteBlock(ui); break;
            case IdBlockSelectAll: blocks->OnUpdateSelectAll(ui); break;
            case IdBlockRead:
            case IdBlockReadAndCopy: blocks->OnUpdateHasSelectedBlockForRead(ui); break;
            case IdBlockAnalyse: blocks->OnUpdateHasOneSelectedBlockForAnalysis(ui); break;
            case IdBlockAnalyseTable: blocks->OnUpdateHasOneSelectedTableBlock(ui); break;
            case IdBlockZoomTo: blocks->OnUpdateScaleToBlock(ui); break;
            case IdBlockSplit: blocks->OnUpdateSplit(ui); break;
            case IdBlockMerge: blocks->OnUpdateMerge(ui); break;
            }
        });
        return true;
    }
    // The block view is offered the remaining ids before the document is. When its update raises,
    // 'owned' stays false and the id goes on to the tests below.
    if (COverViewCmdTarget* blocks = blockTarget(frame)) {
        bool owned = false;
        guardedUpdate(ui, [&] { owned = blocks->OnUpdateCommand(ui); });
        if (owned)
            return true;
    }
    if (id == IdZoomIn || id == IdZoomOut) {
        // Both the layout and the image in it have to exist; otherwise the two zoom commands are
        // claimed without being touched.
        if (CZoomViewLayoutWindow* layout = frame ? frame->GetZoomViewLayoutWindow() : nullptr)
            if (layout->GetImageView())
                layout->OnUpdateCommand(ui);
        return true;
    }
    // The document's commands, each with the update operation that decides it.
    if (!doc) {
        // Without the core's document only quitting and the preferences are offered.
        ui->Enable(id == IdAppExit || id == IdPreferences || id == IdLanguages || id == IdDocumentSettings);
        return true;
    }
    guardedUpdate(ui, [&] {
        switch (id) {
        case IdFileNew:
        case IdFileOpen:
        case IdFileOpenDocument:
        case IdAppExit: doc->OnUpdateAllways(ui); break;
        case IdScan: doc->OnUpdateAllways(ui); break;
        case IdPreferences:
        case IdLanguages:
        case IdDocumentSettings: doc->OnUpdateAllways(ui); break;
        case IdFileClose:
        case IdFileSave:
            // An empty new document has nothing to save or close.
            doc->OnUpdateHasPages(ui);
            break;
        case IdFilePrint:
            doc->OnUpdatePrintText(ui);
            // Here and in similar cases the document decides first and the further test can only
            // narrow its answer: a command the document refused is not enabled again. Printing
            // also needs an editor with page data.
            if (ui->enabled) {
                CShellEditorView* host = frame->GetShellEditorView();
                ui->Enable(host && host->GetEditor() && host->GetEditor()->HasPageData());
            }
            break;
        case IdEditUndo: doc->OnUpdateUndo(ui); break;
        case IdEditRedo: doc->OnUpdateRedo(ui); break;
        case IdReadPage:
        case IdReadAll:
        case IdAnalysePage:
        case IdAnalyseAll:
        case IdRotateRight:
        case IdRotateLeft:
        case IdRotate180:
        case IdDeskew:
            doc->OnUpdateHasPages(ui);
            // A page command must wait while a scenario runs, and Run() uses the document without
            // another test for most of these ids, which is why it is asked for here.
            if (ui->enabled)
                ui->Enable(!packetDoc()->IsScenarioExecute() && GetVQDocument());
            break;
        case IdImageEditor:
            doc->OnUpdateHasOpenPage(ui);
            ui->SetCheck(frame->IsImageEditPaneVisible());
            break;
        case IdCrop:
        case IdSplitPages:
        case IdPerspective:
        case IdBrightnessContrast: {
            doc->OnUpdateHasOpenPage(ui);
            ImageEditorViewControllerDelegate* editor = imageEditor(frame);
            // The check needs three things at once: the command allowed, the pane visible, and
            // this very tool selected. An editor that is loaded behind a hidden pane shows no
            // check.
            ui->SetCheck(ui->enabled && editor && frame->IsImageEditPaneVisible() &&
                         editor->currentTool() == editorToolOf(id));
            break;
        }
        case IdApplyCorrection: {
            ImageEditorViewControllerDelegate* editor = imageEditor(frame);
            ui->Enable(editor && frame->IsImageEditPaneVisible() && packetDoc()->HasCurrentPage());
            break;
        }
        case IdCancelOperation: {
            VQDocument* document = GetVQDocument();
            // Cancel is offered as long as the document has a batch process, which is what Run()
            // asks it to cancel.
            ui->Enable(document && document->batchProcess() != nullptr);
            break;
        }
        case IdNextPage: doc->OnUpdateNextPage(ui); break;
        case IdPrevPage: doc->OnUpdatePrevPage(ui); break;
        case IdDeletePages:
            doc->OnUpdateHasPages(ui);
            if (ui->enabled)
                ui->Enable(packetDoc()->HasSelection() || packetDoc()->HasCurrentPage());
            break;
        case IdSavePageImages: doc->OnUpdateSaveImage(ui); break;
        default:
            if (id >= IdRecentFirst && id <= IdRecentLast) {
                doc->OnUpdateAllways(ui);
                // The id's distance from IdRecentFirst is the index of its path. The "No Recent
                // Documents" item carries IdRecentFirst while the list is empty, so 0 < 0 fails
                // and the item stays disabled.
                if (ui->enabled)
                    ui->Enable(id - IdRecentFirst < recentShown.size() && !packetDoc()->IsScenarioExecute());
            } else if (isSaveAsCommand(id) || isSendToCommand(id) || isMailCommand(id)) {
                doc->OnUpdateHasPages(ui);
                // Having pages is enough for sending and mailing; Save As also needs a format the
                // export supports.
                if (ui->enabled && isSaveAsCommand(id))
                    ui->Enable(ExportInfo::IsExportFormatSupported(ExportInfo::GetFormat(static_cast<int>(id))));
            }
            break;
        }
    });
    return true;
}

std::wstring CCommandRouter::Title(unsigned id) const
{
    // Read and Analyse name the pages the page list's selection gives them.
    if (id != IdReadPage && id != IdAnalysePage)
        return {};
    // Without a frame, a page list or a batch the selection counts as none, which gives the
    // singular titles. An empty result, returned above for other ids, tells the menu to keep the
    // title it has.
    CPacketViewCmdTarget* list = frame ? frame->GetBatchViewController() : nullptr;
    const int kind = list && hasBatch() ? list->GetSelectionType() : PSK_None;
    const bool several = kind == PSK_Other || kind == PSK_All || kind == PSK_AllOdd || kind == PSK_AllEven;
    if (id == IdReadPage)
        return several ? L"Read Selected Pages" : L"Read Page";
    return several ? L"Analyse Selected Pages" : L"Analyse Page";
}

bool CCommandRouter::Run(unsigned id)
{
    // The state is worked out afresh, as a menu or toolbar may show an older one. False means the
    // command was refused, was unknown, or was a zoom its view declined; a command that failed
    // with an error shown still gives true.
    CCmdUI ui;
    ui.id = id;
    Update(&ui);
    if (!ui.enabled)
        return false;
    try {
        IPacketDocCmdTarget* doc = docTarget();
        if (id == IdEditCopy || id == IdEditCut || id == IdEditPaste || id == IdEditSelectAll ||
            (id >= 41201 && id <= 41217)) {
            CEditorCmdTarget* editor = editorTarget(frame);
            // A second state is needed: the first may be enabled for Copy because of selected
            // areas, while the editor itself would refuse. Here the editor is asked alone, and a
            // refused Copy goes to the areas.
            CCmdUI state;
            state.id = id;
            if (editor)
                editor->OnUpdateCommand(&state);
            if (editor && state.enabled)
                editor->OnCommand(id);
            else if (id == IdEditCopy)
                if (VQDocument* document = GetVQDocument())
                    document->exportSelectedBlocksToPasteboard();
            return true;
        }
        if (id == IdShowSpellingMarks || id == IdShowUncertainMarks) {
            SwitchEditorMarks(id == IdShowSpellingMarks ? EM_Spelling : EM_Uncertain);
            return true;
        }
        if (id >= IdToolFirst && id <= IdToolLast) {
            // The tool's number is the distance from the first id: 41603 gives tool 3. Update()
            // undoes the numbering in the same way.
            blockTarget(frame)->OnToolCommand(static_cast<TBoxEditorToolId>(id - IdToolFirst));
            return true;
        }
        if (id >= IdBlockDelete && id <= IdBlockMerge) {
            COverViewCmdTarget* blocks = blockTarget(frame);
            switch (id) {
            case IdBlockDelete: blocks->OnDeleteBlock(); break;
            case IdBlockSelectAll: blocks->OnSelectAll(); break;
            case IdBlockRead: blocks->OnReadBlock(); break;
            case IdBlockReadAndCopy: blocks->OnReadAndCopyBlock(); break;
            case IdBlockAnalyse: blocks->OnAnalyzeBlock(); break;
            case IdBlockAnalyseTable: blocks->OnAnalyzeTable(); break;
            case IdBlockZoomTo: blocks->OnScaleToBlock(); break;
            case IdBlockSplit: blocks->OnSplit(); break;
            case IdBlockMerge: blocks->OnMerge(); break;
            }
            return true;
        }
        // As in Update(), the block view comes before the zoom and the document commands. If it
        // declines the id, the search goes on.
        if (COverViewCmdTarget* blocks = blockTarget(frame))
            if (blocks->OnCommand(id))
                return true;
        if (id == IdZoomIn || id == IdZoomOut)
            return frame->GetZoomViewLayoutWindow()->OnCommand(id);
        VQDocument* document = GetVQDocument();
        switch (id) {
        case IdFileNew: doc->OnBatchNew(); break;
        case IdFileOpen: openImages(actions); break;
        case IdFileOpenDocument: openDocument(); break;
        case IdFileClose: closeDocument(); break;
        case IdFileSave: saveDocument(); break;
        case IdFilePrint: printText(frame); break;
        case IdAppExit:
            // When the user keeps the document open, quitting stops here and the application goes
            // on.
            if (!closeDocument())
                break;
            if (actions.quit)
                actions.quit();
            else
                NSApp->terminate(nullptr);
            break;
        case IdScan:
            // The host's own capture takes over completely: the making of a document below belongs
            // to the built-in window.
            if (actions.showCapture) {
                actions.showCapture();
                break;
            }
            // Made before the window opens, so that the first scanned page finds a document to be
            // imported into.
            if (!hasBatch())
                doc->OnBatchNew();
            ShowCaptureWindow();
            break;
        case IdPreferences:
        case IdDocumentSettings:
            if (actions.showPreferences)
                actions.showPreferences();
            else
                ShowPreferencesWindow();
            break;
        case IdLanguages:
            // The host's language window is preferred, then its preferences, and the built-in
            // preferences window comes last.
            if (actions.showLanguages)
                actions.showLanguages();
            else if (actions.showPreferences)
                actions.showPreferences();
            else
                ShowPreferencesWindow();
            break;
        case IdEditUndo: doc->OnUndo(); break;
        case IdEditRedo: doc->OnRedo(); break;
        case IdReadPage: document->recognizeSelectedPages(); break;
        case IdReadAll: document->recognizeAll(); break;
        case IdAnalysePage: document->analyzeSelectedPages(); break;
        case IdAnalyseAll: document->analyzeAll(); break;
        // The argument is the turn and not an angle: 0 right, 1 left, 2 half a turn.
        case IdRotateRight: document->rotateImage(0); break;
        case IdRotateLeft: document->rotateImage(1); break;
        case IdRotate180: document->rotateImage(2); break;
        case IdDeskew: doc->OnProcessImage(static_cast<int>(IdDeskew)); break;
        case IdImageEditor:
            if (frame->IsImageEditPaneVisible())
                frame->HideImageEditPane();
            else
                frame->ShowImageEditPane();
            break;
        case IdCrop:
        case IdSplitPages:
        case IdPerspective:
        case IdBrightnessContrast:
            // The pane is opened before the editor is looked up, because imageEditor() gives null
            // without a modify view. If there is still none, the pane stays open and no tool is
            // chosen.
            if (!frame->IsImageEditPaneVisible())
                frame->ShowImageEditPane();
            if (ImageEditorViewControllerDelegate* editor = imageEditor(frame))
                editor->selectTool(editorToolOf(id));
            break;
        case IdApplyCorrection: {
            ImageEditorViewControllerDelegate* editor = imageEditor(frame);
            // The numbers are those of editorToolOf(). Brightness and contrast, number 7, is
            // reached through the default, as is any tool without a case of its own.
            switch (editor->currentTool()) {
            case 6: editor->applyCrop(); break;
            case 5: editor->applySplitAutomatically(false); break;
            case 3: editor->applyPerspectiveCorrection(); break;
            default: editor->applyGammaAdjustment(); break;
            }
            break;
        }
        case IdCancelOperation: document->cancelCurrentOperation(); break;
        case IdNextPage: doc->OnNextPage(); break;
        case IdPrevPage: doc->OnPrevPage(); break;
        case IdDeletePages: doc->OnDeletePage(); break;
        case IdSavePageImages: doc->OnSaveImage(); break;
        default:
            if (id >= IdRecentFirst && id <= IdRecentLast) {
                // A copy, not a reference: opening the document can refill the recent menu, which
                // replaces the list this path comes from. The index was tested by Update() at the
                // start of this call.
                const std::string path = recentShown.at(id - IdRecentFirst);
                OpenDocumentFolder(path);
            } else if (isSaveAsCommand(id)) {
                // The export commands take their format from the document settings.
                VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(static_cast<int>(id)).get(),
                                                               ExportFormat);
                document->exportAll();
            } else if (isSendToCommand(id)) {
                doc->OnSendTo(static_cast<int>(id));
            } else if (isMailCommand(id)) {
                doc->OnEMail(static_cast<int>(id));
            } else {
                return false;
            }
        }
    } catch (PObj::CException* e) {
        // A failed command ends with its message shown. The exception does not reach the menu or
        // button that started it.
        showError(e);
    } catch (const NSException& exception) {
        showException(exception);
    }
    return true;
}

// --- the menus ---------------------------------------------------------------------------------------

namespace {

// The object the items send their action to and ask whether they are enabled.
class CMenuCommandTarget : public NSObject, public NSMenuItemValidation {
public:
    // Takes over the router, which lives as long as this target and so as long as an item or the
    // toolbar holds the target.
    explicit CMenuCommandTarget(CCommandRouter* router) : router(router) {}
    CCommandRouter* Router() const { return router.get(); }

    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "runCommand:") || NSObject::answersSelector(selector);
    }
    bool validateMenuItem(NSMenuItem* item) override
    {
        CCmdUI ui;
        ui.id = static_cast<unsigned>(item->tag());
        router->Update(&ui);
        // Check mark, title and enabled state come from one pass through the router, so an item
        // cannot show a mix of two moments.
        item->setState(ui.check ? NSOnState : NSOffState);
        const std::wstring title = router->Title(ui.id);
        if (!title.empty()) {
            NSRef<NSString> shown = text(PObj::CUnicodeString(title.c_str()));
            // The title is set only when it differs, so an unchanged item is left alone each time
            // it is validated.
            if (!item->title() || !item->title()->isEqual(shown.get()))
                item->setTitle(shown.get());
        }
        return ui.enabled;
    }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "runCommand:"))
            return NSObject::answerSelector(selector, argument);
        // Menu items and toolbar buttons send the same message and both carry the command id as
        // their tag. A sender of another kind leaves 0, the number that stands for a separator in
        // the menu tables.
        NSInteger tag = 0;
        if (auto* item = dynamic_cast<NSMenuItem*>(argument))
            tag = item->tag();
        else if (auto* control = dynamic_cast<NSControl*>(argument))
            tag = control->tag();
        router->Run(static_cast<unsigned>(tag));
        return nullptr;
    }

private:
    std::unique_ptr<CCommandRouter> router;
};

// The target of the newest menu. addItems() and the toolbar read it, so it has to be set before
// either builds anything.
NSRef<CMenuCommandTarget> menuTarget;

// Title and key are borrowed pointers: the text behind them has to live until addItems() has made
// its NSString from it. Without a key the item has no shortcut, and the mask then has no effect.
struct CItem {
    unsigned id;  // 0: a separator
    const char* title;
    const char* key = "";
    NSUInteger mask = NSCommandKeyMask;
};

void addItems(NSMenu* menu, const std::vector<CItem>& items)
{
    for (const CItem& spec : items) {
        if (spec.id == 0) {
            menu->addItem(NSMenuItem::separatorItem().get());
            continue;
        }
        NSRef<NSMenuItem> item = NSMake<NSMenuItem>(NSStr(spec.title).get(), "runCommand:", NSStr(spec.key).get());
        item->setKeyEquivalentModifierMask(spec.mask);
        item->setTag(static_cast<NSInteger>(spec.id));
        item->setTarget(menuTarget.get());
        // Items do not retain their target: each keeps it alive through its represented object, so
        // a menu outliving a newer one still reaches its router.
        item->setRepresentedObject(menuTarget.get());
        menu->addItem(item.get());
    }
}

NSRef<NSMenu> submenu(NSMenu* bar, const char* title)
{
    NSRef<NSMenu> menu = NSMake<NSMenu>(NSStr(title).get());
    // The bar shows an item without an action whose submenu is the real menu; the menu is returned
    // to be filled after it is in place.
    NSRef<NSMenuItem> holder = NSMake<NSMenuItem>(NSStr(title).get(), nullptr, NSStr("").get());
    holder->setSubmenu(menu.get());
    bar->addItem(holder.get());
    return menu;
}

// The items of an export operation's commands, with their labels from the export table.
void addExportItems(NSMenu* menu, int operation, bool (*accepts)(unsigned))
{
    PObj::CArray<ExportInfo::CExportItem> commands;
    ExportInfo::GetCommandsInfo(operation, commands);
    for (int i = 0; i < commands.Size(); i++) {
        const unsigned id = static_cast<unsigned>(commands[i].Command);
        // The export table may list commands the router does not take for this menu. They are left
        // out, as an item for them would not be routed as this operation.
        if (!accepts(id))
            continue;
        NSRef<NSString> label = text(commands[i].Text);
        // The label is held by a local reference until addItems() has returned, which is as long
        // as its UTF-8 pointer is needed.
        addItems(menu, {{id, label->UTF8String()}});
    }
}

// File ▸ Send To offers what this desktop has: the clipboard, and an application destination only
// when the desktop opens the type the document is sent as with an application, which the item is
// named after ("LibreOffice Writer (DOCX)").
void addSendToItems(NSMenu* menu)
{
    PObj::CArray<ExportInfo::CExportItem> commands;
    ExportInfo::GetCommandsInfo(ExportInfo::EO_SendToWholeDocument, commands);
    PObj::CPtr<ISendOut> sendOut;
    try {
        sendOut = CreateSendOut();
    } catch (PObj::CException* e) {  // no send-out module: the clipboard alone
        e->Delete();
    }
    for (int i = 0; i < commands.Size(); i++) {
        const unsigned id = static_cast<unsigned>(commands[i].Command);
        // The same test as in the router, so a destination outside its range gets no item.
        if (!isSendToCommand(id))
            continue;
        const TSendToDestination destination = ExportInfo::GetSendDestination(static_cast<int>(id));
        std::string label = text(commands[i].Text)->UTF8String();
        if (destination != STD_Clipboard) {
            // Without the module, or when it does not know the destination here, the item is
            // dropped. The clipboard is exempt and keeps its label from the export table.
            if (!sendOut || !sendOut->IsDestinationAvailable(destination))
                continue;
            const auto format = static_cast<Engine::TBatchExportFormat>(sendOut->FormatFromDestination(destination));
            const PObj::CUnicodeString wide = GetExtentionForFormat(format);
            const std::string extension = PObj::WideToUtf8(wide.Ptr(), wide.Length()).Ptr();
            // The file need not exist: the path serves to ask which application opens this
            // extension, for example "docx".
            NSRef<NSURL> file = NSURL::fileURLWithPath(NSStr("/nonexistent/document." + extension).get());
            NSRef<NSURL> application = NSWorkspace::sharedWorkspace()->URLForApplicationToOpenURL(file.get());
            // With a name the label is built from it and the extension in capitals, "docx" giving
            // "(DOCX)". Without one the label from the export table stays.
            if (NSRef<NSString> name = NSWorkspace::applicationName(application.get())) {
                std::string type = extension;
                // The parameter is an unsigned char because std::toupper is undefined for negative
                // values, which a plain char may have.
                std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
                label = name->utf8() + " (" + type + ")";
            }
        }
        addItems(menu, {{id, label.c_str()}});
    }
}

// Shows the recent documents in File ▸ Open Recent.
void fillRecentMenu()
{
    // Nothing to fill before InstallMainMenu() has made the submenu. NoteRecentDocuments() may
    // well call this earlier.
    if (!recentMenu)
        return;
    std::vector<std::string> paths = RecentDocuments();
    // Each entry needs a command id of its own, so the list is cut to the ids reserved from
    // IdRecentFirst to IdRecentLast, both included.
    if (paths.size() > IdRecentLast - IdRecentFirst + 1)
        paths.resize(IdRecentLast - IdRecentFirst + 1);
    // An unchanged list needs no rebuilding, unless the menu has no items yet: an empty list
    // equals the empty start value, and the "No Recent Documents" item must still be added.
    if (paths == recentShown && !recentMenu->itemArray().empty())
        return;
    // The router finds a path by its place in this list, so it has to match the items made below,
    // in the same order.
    recentShown = paths;
    // Worked through as a copy, since removing items from the menu while walking its own list
    // would disturb the walk.
    const std::vector<NSRef<NSMenuItem>> old = recentMenu->itemArray();
    for (const NSRef<NSMenuItem>& item : old)
        recentMenu->removeItem(item.get());
    std::vector<CItem> items;
    std::vector<std::string> titles;
    // The titles are finished before pointers into them are taken below: a growing vector moves
    // its strings, and the pointers would dangle. The path "/data/scans/Letter" is shown as
    // "Letter — /data/scans".
    for (const std::string& path : paths)
        titles.push_back(std::filesystem::path(path).filename().string() + " — " +
                         std::filesystem::path(path).parent_path().string());
    for (size_t i = 0; i < paths.size(); i++)
        items.push_back({static_cast<unsigned>(IdRecentFirst + i), titles[i].c_str(), ""});
    // Uses the first recent id, which Update() leaves disabled as long as no path stands behind
    // it.
    if (items.empty())
        items.push_back({IdRecentFirst, "No Recent Documents", ""});
    addItems(recentMenu.get(), items);
}

}  // namespace

CSourceWindowController* ShowCaptureWindow()
{
    // A visible window is brought to the front and returned as it is, with its import and its
    // device untouched.
    if (capture.controller && capture.controller->window()->isVisible()) {
        capture.controller->window()->makeKeyAndOrderFront(nullptr);
        return capture.controller.get();
    }
    // Settles the import and folder of an earlier window while the session still refers to them;
    // the assignments below replace both. This matters when the window closed but the timer has
    // not noticed yet.
    capture.end();
    capture.controller = NSMake<CSourceWindowController>();
    capture.import = NSMake<CCaptureImport>();
    capture.controller->setDelegate(capture.import.get());
    // mkdtemp() makes the folder and writes the final name over the X's in this very string. If it
    // fails, the controller is not given a folder of this window's own.
    std::string folder = (std::filesystem::temp_directory_path() / "pelmark-capture-XXXXXX").string();
    if (mkdtemp(folder.data())) {
        capture.downloads = folder;
        capture.controller->setDownloadsURL(NSURL::fileURLWithPath(NSStr(folder), true));
    }
    // The window opens over the middle of the main window, whole on the screen.
    NSWindow* window = capture.controller->window();
    NSRect frame = window->frame();
    if (NSWindow* main = NSApp->mainWindow()) {
        const NSRect over = main->frame();
        // Centres one frame over the other: with the main window at 100 and 1000 wide, a window
        // 600 wide starts at 100 + (1000 - 600) / 2 = 300. A larger window gets a smaller origin
        // than the main one, which is why the frame is fitted to the screen next.
        frame.origin = NSMakePoint(over.origin.x + (over.size.width - frame.size.width) / 2,
                                   over.origin.y + (over.size.height - frame.size.height) / 2);
    }
    window->setFrame(PelmarkHost::FrameOnScreen(frame), false);
    capture.controller->showWindow(nullptr);
    // When the window goes, the import ends with the pages it brought. Until then the device used
    // last is chosen once the window lists it, unless the user has chosen one.
    if (capture.watch)
        capture.watch->invalidate();
    NSRef<NSString> last = NSUserDefaults::standardUserDefaults()->stringForKey(NSStr(CaptureDeviceKey).get());
    // An empty string, when no device was ever remembered, switches the preselection off.
    capture.preselect = last ? last->utf8() : std::string();
    // Looks five times a second whether the window is still there. The first pass that finds it
    // gone ends the import and stops the timer, so end() is not called again from here.
    capture.watch = NSTimer::scheduledTimerWithTimeInterval(0.2, true, [](NSTimer* timer) {
        if (capture.controller && capture.controller->window()->isVisible()) {
            capture.preselectLastDevice();
            return;
        }
        capture.end();
        timer->invalidate();
    });
    return capture.controller.get();
}

void CloseCaptureWindow()
{
    // The watch is stopped before the window closes, so that the ending is done here and not by
    // the timer as well.
    if (capture.watch)
        capture.watch->invalidate();
    capture.watch = nullptr;
    if (capture.controller && capture.controller->window()->isVisible())
        capture.controller->closeWithReturnCode(0);
    // Needs the import and the folder's name, so it stands before the references are dropped. The
    // window has been closed by then, if it was visible.
    capture.end();
    capture.controller = nullptr;
    capture.import = nullptr;
}

bool IsDocumentFolder(const std::string& path)
{
    // With an error code is_directory() does not throw: a path that is missing or cannot be read
    // simply counts as no document folder. The engine's check is made just for directories that
    // exist.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_directory(path, error))
        return false;
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    return support->IsBatchFolderPath(NSStr(path)->unicodeString());
}

bool OpenDocumentFolder(const std::string& path)
{
    VQController* controller = VQController::instance();
    // closeDocument() stands last, so the present document is closed only when a running
    // controller can open the next. If the user keeps it, the answer is false and nothing is
    // opened.
    if (!controller || !controller->isRunning() || !closeDocument())
        return false;
    const bool opened = controller->openDocument(NSURL::fileURLWithPath(NSStr(path), true).get());
    // Done whatever the result. The present document has been closed by now and does not come back
    // when opening fails.
    NoteRecentDocuments();
    return opened;
}

std::vector<std::string> RecentDocuments()
{
    std::vector<std::string> paths;
    // The list is the desktop's, so without a display it is empty. Entries whose folder has gone
    // or is no document are skipped here but not removed from the desktop's list.
    if (NSDisplayBackend* display = NSCurrentDisplay())
        for (const std::string& path : display->recentDocuments())
            if (IsDocumentFolder(path))
                paths.push_back(path);
    return paths;
}

void NoteRecentDocuments()
{
    // May be called before the application or its settings exist; there is nothing to note then.
    if (!HasPelmApp() || !GetPelmApp()->HasShellSettings())
        return;
    const CRecentFileSettings& recent = GetShellSettings()->RecentFiles;
    if (recent.GetSize() == 0)
        return;
    const PObj::CUnicodeString first = recent.Get(0);
    const std::string newest = PObj::WideToUtf8(first.Ptr(), first.Length()).Ptr();
    // Looked at on every refresh of the window: only a new first entry is looked into.
    if (newest == recentNoted)
        return;
    // Remembered before the folder is tested, so that an entry that is no document folder is also
    // looked into once and not on each refresh.
    recentNoted = newest;
    if (!IsDocumentFolder(newest))
        return;
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->noteRecentDocument(newest, "inode/directory");
    // Comes after the desktop has been told, because the menu is filled from the desktop's list.
    fillRecentMenu();
}

CCommandRouter* MainMenuRouter()
{
    return installedRouter;
}

NSRef<NSMenu> InstallMainMenu(NSWindow* window, CMainFrame* frame, MainMenuActions actions)
{
    (void)window;
    // The target has to exist before the first item is made, since addItems() gives it to each of
    // them. An older target lives on only while items or a toolbar still hold it.
    menuTarget = NSMake<CMenuCommandTarget>(new CCommandRouter(frame, std::move(actions)));
    // Renewed together with the target: the router it pointed to goes when the last holder of the
    // old target does.
    installedRouter = menuTarget->Router();
    const NSUInteger shift = NSCommandKeyMask | NSShiftKeyMask;

    NSRef<NSMenu> bar = NSMake<NSMenu>(NSStr("Main").get());
    NSRef<NSMenu> file = submenu(bar.get(), "File");
    // Shortcuts with Shift are written as a capital letter together with the mask that includes
    // Shift, so "o" and "O" are two commands here.
    addItems(file.get(), {{IdFileNew, "New Document", "n"},
                          {IdFileOpen, "Open Images or PDF…", "o"},
                          {IdFileOpenDocument, "Open Document…", "O", shift}});
    recentMenu = submenu(file.get(), "Open Recent");
    // The list may still describe a menu installed before. Cleared, it is built afresh for the new
    // submenu.
    recentShown.clear();
    fillRecentMenu();
    addItems(file.get(), {{0, ""},
                          {IdScan, "Scan…", "k"},
                          {0, ""},
                          {IdFileSave, "Save Document…", "s"}});
    NSRef<NSMenu> saveAs = submenu(file.get(), "Save As");
    addExportItems(saveAs.get(), ExportInfo::EO_SaveAs, isSaveAsCommand);
    // Page images are no export command of the table, so this item is added by hand and has its
    // own case in the router.
    addItems(saveAs.get(), {{0, ""}, {IdSavePageImages, "Page Images…"}});
    NSRef<NSMenu> sendTo = submenu(file.get(), "Send To");
    addSendToItems(sendTo.get());
    NSRef<NSMenu> mail = submenu(file.get(), "Mail As");
    addExportItems(mail.get(), ExportInfo::EO_Mail, isMailCommand);
    addItems(file.get(), {{0, ""},
                          {IdFilePrint, "Print…", "p"},
                          {0, ""},
                          {IdFileClose, "Close Document", "w"},
                          {IdAppExit, "Quit", "q"}});

    NSRef<NSMenu> edit = submenu(bar.get(), "Edit");
    addItems(edit.get(), {{IdEditUndo, "Undo", "z"},
                          {IdEditRedo, "Redo", "Z", shift},
                          {0, ""},
                          {IdEditCut, "Cut", "x"},
                          {IdEditCopy, "Copy", "c"},
                          {IdEditPaste, "Paste", "v"},
                          {IdEditSelectAll, "Select All", "a"},
                          {0, ""},
                          {IdLanguages, "Recognition Languages…", "l"},
                          {IdPreferences, "Preferences…"}});

    NSRef<NSMenu> document = submenu(bar.get(), "Document");
    // "Read Page" and "Analyse Page" are starting titles: validation replaces them with the plural
    // ones when several pages are selected.
    addItems(document.get(), {{IdReadPage, "Read Page", "r"},
                              {IdReadAll, "Read All Pages", "R", shift},
                              {IdAnalysePage, "Analyse Page", "e"},
                              {IdAnalyseAll, "Analyse All Pages", "E", shift},
                              {IdCancelOperation, "Cancel"},
                              {0, ""},
                              {IdPrevPage, "Previous Page", ""},
                              {IdNextPage, "Next Page", ""},
                              {IdDeletePages, "Delete Pages"}});

    NSRef<NSMenu> image = submenu(bar.get(), "Image");
    addItems(image.get(), {{IdRotateRight, "Rotate Right", "t"},
                           {IdRotateLeft, "Rotate Left", "T", shift},
                           {IdRotate180, "Rotate 180°"},
                           {IdDeskew, "Deskew", "d"},
                           {0, ""},
                           {IdImageEditor, "Image Editor", "i"},
                           {IdCrop, "Crop"},
                           {IdSplitPages, "Split Pages"},
                           {IdPerspective, "Correct Perspective"},
                           {IdBrightnessContrast, "Brightness and Contrast"},
                           {IdApplyCorrection, "Apply Correction", ""}});

    NSRef<NSMenu> blocks = submenu(bar.get(), "Areas");
    // The tool items count from IdToolFirst. The ids written as plain numbers are the block view's
    // own, which the router offers to it through OnUpdateCommand() and OnCommand().
    addItems(blocks.get(), {{IdToolFirst + 1, "Recognition Area Tool"},
                            {IdToolFirst + 2, "Text Area Tool"},
                            {IdToolFirst + 3, "Table Area Tool"},
                            {IdToolFirst + 4, "Picture Area Tool"},
                            {IdToolFirst + 21, "Background Picture Tool"},
                            {IdToolFirst + 12, "Order Tool"},
                            {0, ""},
                            {40012, "Text Area"},
                            {40013, "Table Area"},
                            {40014, "Picture Area"},
                            {40018, "Background Picture Area"},
                            {40168, "Barcode Area"},
                            {40164, "Recognition Area"},
                            {0, ""},
                            {IdBlockRead, "Read Areas"},
                            {IdBlockReadAndCopy, "Read and Copy Areas"},
                            {IdBlockAnalyse, "Analyse Area"},
                            {IdBlockAnalyseTable, "Analyse Table"},
                            {IdBlockMerge, "Merge Areas"},
                            {IdBlockSplit, "Split Area"},
                            {IdBlockSelectAll, "Select All Areas"},
                            {IdBlockDelete, "Delete Areas", ""}});

    NSRef<NSMenu> view = submenu(bar.get(), "View");
    addItems(view.get(), {{IdZoomIn, "Zoom In", ""}, {IdZoomOut, "Zoom Out", ""}});

    NSRef<NSMenu> textMenu = submenu(bar.get(), "Text");
    addItems(textMenu.get(), {{CEditorCmdTarget::IdIncreaseFontSize, "Bigger Font"},
                              {CEditorCmdTarget::IdDecreaseFontSize, "Smaller Font"},
                              {CEditorCmdTarget::IdHideShowRunningTitles, "Running Titles"},
                              {0, ""},
                              {IdShowSpellingMarks, "Show Spelling Errors"},
                              {IdShowUncertainMarks, "Show Uncertain Characters"}});

    // Handed over last, when the menus are filled. The caller gets the bar as well and need not
    // look it up.
    NSApp->setMainMenu(bar.get());
    return bar;
}

// --- the toolbar ------------------------------------------------------------------------------------

namespace {

// Keeps the toolbar's buttons enabled as their targets say, while the strip lives; it holds the
// buttons' target (controls do not retain theirs).
class CToolbarView : public NSView {
public:
    explicit CToolbarView(NSRect frame) : NSView(frame) {}
    ~CToolbarView() override
    {
        // The timer's function holds a plain pointer to this view, so it must be stopped before
        // the view goes. A retained reference there would keep the view alive through its own
        // timer, and this destructor would not run.
        if (timer)
            timer->invalidate();
    }
    void Start(CMenuCommandTarget* commands)
    {
        // Set before the timer starts, because Validate() uses the target without a test.
        target = NSRef<CMenuCommandTarget>::retain(commands);
        CToolbarView* self = this;
        timer = NSTimer::scheduledTimerWithTimeInterval(0.25, true, [self](NSTimer*) { self->Validate(); });
        // Run once at once, so the buttons do not show a wrong state for the first quarter of a
        // second.
        Validate();
    }
    void Validate()
    {
        // Children that are no buttons are passed over. Each button's tag is a command id, so the
        // router answers for it as for a menu item.
        for (const NSRef<NSView>& child : subviews())
            if (auto* button = dynamic_cast<NSButton*>(child.get())) {
                CCmdUI ui;
                ui.id = static_cast<unsigned>(button->tag());
                target->Router()->Update(&ui);
                // Set just on a change, so that four passes a second do not touch buttons whose
                // state is the same.
                if (button->isEnabled() != ui.enabled)
                    button->setEnabled(ui.enabled);
            }
    }

private:
    NSRef<CMenuCommandTarget> target;
    NSRef<NSTimer> timer;
};

}  // namespace

NSRef<NSView> MakeToolbar(NSWindow* window, CMainFrame* frame, double width)
{
    // The buttons need the menu's target. A menu installed from here has the default actions, so a
    // host with its own must call InstallMainMenu() first.
    if (!menuTarget)
        InstallMainMenu(window, frame);
    const double height = 32, gap = 4;
    NSRef<CToolbarView> strip = NSMake<CToolbarView>(NSMakeRect(0, 0, width, height));
    strip->setAutoresizingMask(NSViewWidthSizable);
    const std::vector<std::pair<unsigned, const char*>> buttons = {
        {IdFileOpen, "Open"},        {IdScan, "Scan"},          {IdReadAll, "Read"},
        {40619, "Save as DOCX"},     {40612, "Save as PDF"},     {IdRotateLeft, "Rotate Left"},
        {IdRotateRight, "Rotate Right"}, {IdZoomIn, "Zoom In"}, {IdZoomOut, "Zoom Out"},
        {IdEditUndo, "Undo"}};
    // The buttons run from left to right with the gap on both sides: the first starts at 4, and if
    // it is 60 wide the next starts at 4 + 60 + 4 = 68.
    double x = gap;
    for (const auto& [id, title] : buttons) {
        // Each button as wide as its label needs, in the strip's height.
        NSRef<NSButton> button = NSMake<NSButton>(NSMakeRect(x, 2, 0, height - 4));
        button->setTitle(NSStr(title).get());
        button->sizeToFit();
        // Only the width is taken from sizeToFit(); the next call sets the height back to 28, the
        // strip's 32 less 2 above and below.
        const double w = button->frame().size.width;
        button->setFrame(NSMakeRect(x, 2, w, height - 4));
        button->setTag(static_cast<NSInteger>(id));
        button->setTarget(menuTarget.get());
        button->setAction("runCommand:");
        strip->addSubview(button.get());
        x += w + gap;
    }
    // Started after the buttons are in the strip, since its first pass goes through the children
    // present. From here on the strip keeps the target alive for them.
    strip->Start(menuTarget.get());
    return strip;
}

}  // namespace PelmarkApp
