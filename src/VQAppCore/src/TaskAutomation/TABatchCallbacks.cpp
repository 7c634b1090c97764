// The batch callbacks: the engine's and the library's reports of a run turned into the progress
// display, the page list's progress marks and the page in work.
#include "VQAppCore/TABatchCallbacks.h"

#include "../Packet/PacketMessages.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "ShellTools/LongOperation.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "VQAppCore/DialogFactory.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/OverViewInterface.h"
#include "VQAppCore/PacketDoc.h"
#include "Wemu/MessageLoop.h"
#include "Wemu/Window.h"

namespace {

// Turns the reports of a running batch operation into updates of the progress display, the page
// list's marks and the opened page. SetCurrentOperation chooses the operation and its rules, and
// NotifyProcessingStart resets the counters and begins watching the batch's pages. Between a
// page's begin and end reports its entry in processing collects percentage and rectangles, which
// showPageInWork replays when it opens that page. NotifyProcessingEnd stops the watching, resets
// the marks and forgets the operation. Cancelling is kept in the display, which these methods ask
// and set.
const PObj::CMessage MSG_SH_PROCESS_COMMENT_CANCEL =
    PacketMessages::Message(L"MSG_SH_PROCESS_COMMENT_CANCEL", L"Canceling...");
const PObj::CMessage MSG_SH_TA_BW_IMPORT_WARNING =
    PacketMessages::Message(L"MSG_SH_TA_BW_IMPORT_WARNING", L"The pages are made black and white as they are added.");
const PObj::CMessage MSG_SH_TA_GRAY_IMPORT_WARNING =
    PacketMessages::Message(L"MSG_SH_TA_GRAY_IMPORT_WARNING", L"The pages are made grayscale as they are added.");

// Cancel reasons.
constexpr uint32_t CancelByUser = 0x1;
constexpr uint32_t CancelBrokenOff = 0x2;
constexpr uint32_t CancelApplicationQuits = 0x20;
// Leave the main window's progress message alone.
constexpr uint32_t DenyProgressMessage = 0x2000000;
// The display's progress while it shows no percentage.
constexpr int ProgressUnknown = -2;
// The page-list pane.
constexpr int BatchPaneId = 40758;
// The warning of an engine that wants patterns trained.
constexpr Engine::TBatchPageWarningType StartTrainingWarning = static_cast<Engine::TBatchPageWarningType>(5);
// The import settings' colour reductions.
constexpr uint32_t ImportBlackAndWhite = 0x2;
constexpr uint32_t ImportGray = 0x80;
constexpr int AddedPagesScanModeRecognize = 3;

// Gives null while there is no main window, so callers have to check the result.
CPacketWrapper* pageList()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetBatchView() : nullptr;
}

// A null operation or one of another type fails the cast and counts as not recognising.
bool scanRecognises(const CTAOperation* operation)
{
    const CTAScanImages* scan = dynamic_cast<const CTAScanImages*>(operation);
    return scan && scan->GetSettings().pageProcessingMode == AddedPagesScanModeRecognize;
}

}  // namespace

CTABatchCallbacks::CTABatchCallbacks(CBatchProcessUI* given) : ui(given)
{
    if (!given)
        POBJ_INTERNAL_ERROR();
}

// A run that broke off without NotifyProcessingEnd may still be watched and have marks in the
// list; both are undone here. After a normal end unadvise finds nothing to do.
CTABatchCallbacks::~CTABatchCallbacks()
{
    unadvise();
    if (CPacketWrapper* list = pageList())
        list->ResetAllProgress();
}

// Recognition, and scanning that recognises, both scroll the list to the page in work and open it.
// The operations listed with 0 do neither, and other known types only scroll. No operation gives 0
// without a report, while TAOT_LoadBlocks and types out of range are reported.
uint32_t CTABatchCallbacks::RulesOf(const CTAOperation* operation)
{
    if (!operation)
        return 0;
    const int type = operation->GetType();
    switch (type) {
    case TAOT_Recognize: return R_FollowPageInWork | R_ShowPageInWork;
    case TAOT_ScanImages: return scanRecognises(operation) ? R_FollowPageInWork | R_ShowPageInWork : 0;
    case TAOT_OpenImages:
    case TAOT_CropPage:
    case TAOT_DeleteText:
    case TAOT_DeleteLayout:
    case TAOT_SplitPage: return 0;
    case TAOT_LoadBlocks: break;
    default:
        // This range test relies on TAOT_AdjustLevels being the highest type; a type added after
        // it would be reported until it is handled here.
        if (type >= 0 && type <= TAOT_AdjustLevels)
            return R_FollowPageInWork;
        break;
    }
    POBJ_INTERNAL_ERROR();
    return 0;
}

void CTABatchCallbacks::SetCurrentOperation(CTAOperation* current)
{
    // Worked out before either field changes, so that operation and rules switch together even if
    // RulesOf throws.
    const uint32_t currentRules = RulesOf(current);
    operation = current;
    rules = currentRules;
}

// The counters in state are left alone; NotifyProcessingStart resets them for the next run.
void CTABatchCallbacks::Clean()
{
    operation = nullptr;
    rules = 0;
    processing.DeleteAll();
}

void CTABatchCallbacks::UpdateProcessDialog()
{
    // A pending show is done first, because the visibility test that follows would otherwise skip
    // the texts of a display that is just due.
    ui->DoDelayedDialogShow();
    if (!ui->IsProgressDialogVisible())
        return;
    // Asked once, so that source text and comment agree. After a cancel the source text is
    // "Canceling..." and the comment empty, but the main window's message still names the
    // operation.
    const bool cancelled = ui->IsCancelled();
    if (operation) {
        ui->SetSourceText(cancelled ? MSG_SH_PROCESS_COMMENT_CANCEL.Text() : operation->GetAction());
        ui->SetCommentText(cancelled ? PObj::CUnicodeString() : operation->GetProcessComments(state));
        CMainFrame* frame = GetMainFrame();
        if (!ui->HasAttribute(DenyProgressMessage) && frame && frame->IsProgressVisible())
            frame->SetProgressMessage(operation->GetAction());
    } else if (cancelled) {
        ui->SetSourceText(MSG_SH_PROCESS_COMMENT_CANCEL.Text());
    }
}

// --- processing -----------------------------------------------------------------------------------

void CTABatchCallbacks::PumpMessages()
{
    // A false result is taken as the application quitting, and the run is cancelled for that
    // reason.
    if (!CMessageLoop::PumpMessages(nullptr, 0, 0))
        ui->SetCancelled(CancelApplicationQuits);
    CLongOperation::RestoreWaitCursorIfNeeded();
}

bool CTABatchCallbacks::IsCancelled()
{
    return ui->IsCancelled();
}

// Accepts 0 to 100 and -1. A value of 45 is stored, triggers a pending show and is passed to the
// display; 0, 100 and -1 do not trigger the show.
void CTABatchCallbacks::ReportPercentage(int percent)
{
    if ((percent < 0 || percent > 100) && percent != -1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    state.percentage = percent;
    if (percent > 0 && percent < 100)
        ui->DoDelayedDialogShow();
    // After a cancel the display gets -1 whatever is reported. A display at ProgressUnknown is
    // left there, so percentages do not replace that state.
    if (ui->IsCancelled())
        ui->SetProgress(-1);
    else if (ui->GetProgress() != ProgressUnknown)
        ui->SetProgress(percent);
}

void CTABatchCallbacks::NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity)
{
    ui->AddCommonProcessingMessage(text, severity);
}

void CTABatchCallbacks::NotifyProcessingStart()
{
    // Reset before the dialog is updated, so that it does not show the counts of the run before.
    state = CTABatchCallbacksState();
    UpdateProcessDialog();
    // Without an open batch there are no pages to watch; unadvise copes with that at the end.
    if (HasPacketDoc() && GetPacketDoc()->HasBatch()) {
        GetPacketDoc()->UpdatePageViews();
        advise();
    }
}

void CTABatchCallbacks::NotifyProcessingEnd()
{
    // Done before the marks are reset, so that changes to the page list no longer reach this
    // object.
    unadvise();
    if (CMainFrame* frame = GetMainFrame()) {
        frame->GetBatchView()->ResetAllProgress();
        if (!ui->HasAttribute(DenyProgressMessage) && frame->IsProgressVisible())
            frame->SetProgressMessage(PObj::CUnicodeString());
    }
    Clean();
}

// --- pages ----------------------------------------------------------------------------------------------

int CTABatchCallbacks::findPage(const IBatchPage* page) const
{
    for (int i = 0; i < processing.Size(); i++)
        if (processing[i].page.Ptr() == page)
            return i;
    return -1;
}

bool CTABatchCallbacks::recognisesPages() const
{
    return operation && (operation->GetType() == TAOT_Recognize || scanRecognises(operation));
}

// Skips deleted pages and does nothing without a page list. The list is scrolled only while its
// pane is not the active one, so it does not move under a user who is working in it.
void CTABatchCallbacks::markPage(IBatchPage* page, int position)
{
    CPacketWrapper* list = pageList();
    if (!list || !page || page->IsDeleted())
        return;
    list->SetPageProgressPos(page, position);
    if ((rules & R_FollowPageInWork) != 0 && !GetMainFrame()->IsActivePane(BatchPaneId))
        list->ScrollToPage(page);
}

void CTABatchCallbacks::ReportPagesProcessingProgress(int processed, int remaining)
{
    state.process.processed = processed;
    // The total is derived from the two parts: 3 processed and 7 remaining are shown as 3 of 10.
    state.process.total = processed + remaining;
    UpdateProcessDialog();
}

void CTABatchCallbacks::NotifyBeginProcessingPage(IBatchPage* page)
{
    // One entry per page is the rule, since findPage returns the first match and
    // NotifyEndProcessingPage removes just one.
    if (findPage(page) >= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CProcessingPageInfo info;
    info.page = page;
    processing.Add(info);
    markPage(page, 0);
}

void CTABatchCallbacks::NotifyEndProcessingPage(IBatchPage* page)
{
    const int index = findPage(page);
    if (index < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    processing.DeleteAt(index, 1);
    // The entry is removed first, then the mark is set: 100 for a recognised page and -1 for the
    // other operations.
    if (!page->IsDeleted())
        markPage(page, recognisesPages() ? 100 : -1);
}

void CTABatchCallbacks::NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                                    Engine::TWarningSeverity severity, Engine::TBatchPageWarningType type)
{
    // Raised to an error whatever severity came in, which also makes the display show itself. The
    // message is added before the cancel, so the reason is recorded before the run is stopped.
    if (type == StartTrainingWarning) {
        ui->AddPageProcessingMessage(page, text, Engine::WS_Error, type);
        ui->SetCancelled(CancelBrokenOff);
        return;
    }
    ui->AddPageProcessingMessage(page, text, severity, type);
}

void CTABatchCallbacks::ReportPageProcessRect(IBatchPage* page, int kind, const PObj::CRect& rect)
{
    const int index = page ? findPage(page) : -1;
    if (index < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Rectangle and kind are added as a pair, because the replay reads both arrays with the same
    // index.
    processing[index].rects.Add(rect);
    processing[index].kinds.Add(kind);
}

void CTABatchCallbacks::ReportPagePercentage(IBatchPage* page, int percent)
{
    const int index = findPage(page);
    if (index < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Stored before showPageInWork is called, which picks its page by this value.
    processing[index].percentage = percent;
    if ((rules & R_ShowPageInWork) != 0)
        showPageInWork();
    markPage(page, percent);
}

void CTABatchCallbacks::showPageInWork()
{
    CPacketDoc* document = GetPacketDoc();
    const int currentIndex = findPage(document->GetCurrentPage());
    // The user's current page stays open as long as it is itself being worked on and has got
    // beyond 0.
    if (currentIndex >= 0 && processing[currentIndex].percentage > 0)
        return;
    int chosen = -1;
    // Takes the first page, in the order the pages were begun, that stands between 1 and 49. With
    // pages at 0, 60 and 30 the third is chosen; with 0 and 60 none is, and the open page stays.
    for (int i = 0; i < processing.Size(); i++)
        if (processing[i].percentage > 0 && processing[i].percentage < 50) {
            chosen = i;
            break;
        }
    if (chosen < 0)
        return;
    const CProcessingPageInfo& info = processing[chosen];
    if (info.page->IsDeleted()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<IBatchPage> page = document->GetPageByNumber(info.page->GetNumber());
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    document->OpenPage(page, 0);
    // The page's entry may be gone while the page opened: replay from a copy.
    PObj::CArray<PObj::CRect> rects;
    PObj::CArray<int> kinds;
    info.rects.CopyTo(rects);
    info.kinds.CopyTo(kinds);
    for (int i = 0; i < rects.Size(); i++)
        processedRectHilight(kinds[i], rects[i]);
}

// --- adding and scanning images ---------------------------------------------------------------------------

void CTABatchCallbacks::ReportProcessingProgress(int pageInFile, int pagesInFile, int fileNumber, int fileCount)
{
    state.addScan.pageInFile = pageInFile;
    state.addScan.pagesInFile = pagesInFile;
    state.addScan.fileNumber = fileNumber;
    state.addScan.fileCount = fileCount;
    UpdateProcessDialog();
}

void CTABatchCallbacks::ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text)
{
    ui->AddAddImageError(file, text);
}

// The password is written only for status 0. Status 1 refuses just this file, while status 2 also
// cancels the whole run.
bool CTABatchCallbacks::RequestPasswordCallback(const PObj::CUnicodeString& file, PObj::CUnicodeString& password,
                                                bool retry)
{
    PObj::CPtr<IDialogFactory> dialogs = PObj::CreateObject<IDialogFactory>(L"PelmUI.DialogCreator");
    const CPasswordDialogResult result = dialogs->ShowPasswordDialog(WEMU::GetMainWindow(), file, retry);
    switch (result.status) {
    case 0: password = result.password; return true;
    case 1: return false;
    case 2: ui->SetCancelled(CancelByUser); return false;
    default: POBJ_INTERNAL_ERROR(); return false;
    }
}

// Leaves the array of pages untouched and only warns about colour reduction. If both attributes
// are set, the black and white message alone is given.
void CTABatchCallbacks::GetPagesToOpen(const PObj::CUnicodeString&, const PObj::CUnicodeString&, PObj::CArray<int>&)
{
    const IImagePreprocessOptions* import = GetBatch()->GetOptions()->ImagePreprocessOptions();
    if (import->HasAttribute(ImportBlackAndWhite))
        NotifyProcessingMessage(MSG_SH_TA_BW_IMPORT_WARNING.Text(), Engine::WS_Info);
    else if (import->HasAttribute(ImportGray))
        NotifyProcessingMessage(MSG_SH_TA_GRAY_IMPORT_WARNING.Text(), Engine::WS_Info);
}

void CTABatchCallbacks::OnScanStart()
{
    UpdateProcessDialog();
}

void CTABatchCallbacks::OnImageScanned(const PObj::CUnicodeString&)
{
    UpdateProcessDialog();
}

void CTABatchCallbacks::OnScanComplete()
{
    UpdateProcessDialog();
}

// --- the batch's page list ------------------------------------------------------------------------------

void CTABatchCallbacks::NotifyBatchPagesDeleted(const CBatchPagesArray&)
{
    // Page links kept with the messages may point to pages that are gone, so they are brought up
    // to date.
    ui->UpdatePageLinks();
}

void CTABatchCallbacks::NotifyBatchPagesChanged(const CBatchPagesArray&)
{
    ui->UpdatePageLinks();
}

void CTABatchCallbacks::advise()
{
    // One watch at a time: a second start without an end in between is reported and keeps the
    // first.
    if (watched) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    IBatchPages* pages = GetPacketDoc()->Batch()->GetPages();
    PObj::CheckCast<const INotifySource<IBatchPagesNotification>>(pages)->Advise(this, 0);
    watched = pages;
}

void CTABatchCallbacks::unadvise()
{
    if (!watched)
        return;
    // The local pointer keeps the page list alive while watched is already empty, so a nested call
    // or an exception during Unadvise cannot lead to a second one.
    PObj::CPtr<IBatchPages> pages = watched;
    watched.Release();
    PObj::CheckCast<const INotifySource<IBatchPagesNotification>>(pages.Ptr())->Unadvise(this);
}

// Kind -1 stands for the end of recognition and its rectangle is ignored; other kinds are passed
// on with theirs. Without an overview nothing happens.
void processedRectHilight(int kind, const PObj::CRect& rect)
{
    CMainFrame* frame = GetMainFrame();
    IOverView* overview = frame ? frame->GetOverViewInterface() : nullptr;
    if (!overview)
        return;
    try {
        if (kind == -1)
            overview->NotifyRecognitionEnd();
        else
            overview->ReportProcessRect(kind, rect);
    } catch (PObj::CException* e) {
        // Highlighting is only decoration, so a failure is reported and deleted here and the run
        // goes on.
        PObj::Warning(e);
        e->Delete();
    }
}
