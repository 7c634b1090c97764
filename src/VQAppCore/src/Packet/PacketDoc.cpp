// The document object and the lifecycle of the document it holds.
#include "VQAppCore/PacketDoc.h"

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSURL.h"
#include "Engine/Session.h"
#include "MacResKit/MacResKit.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/MessageBox.h"
#include "PObj/PortFileFind.h"
#include "PacketMessages.h"
#include "ShellTools/LongOperation.h"
#include "Toolset/Cocoa/CocoaExtensions.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/BatchHolder.h"
#include "VQAppCore/BatchListeners.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/PageLockWithCache.h"
#include "VQAppCore/PagesRenumberer.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"

// Opens, creates, saves, copies, closes and deletes the batch that a CPacketDoc holds, and keeps
// the options, the views, the recent files and the statistics in step with it. The batch itself is
// reached through batchHolder. An opening calls the holder and then afterOpenBatch; a closing
// calls beforeCloseBatch, the holder and afterCloseBatch, in that order. HasBatch is the state
// that the methods test, and a call made in the wrong state raises an internal error in many of
// them. Questions to the user come before beforeCloseBatch, so a refusal leaves the batch open and
// unchanged.
const PObj::CError ERR_SH_NOT_BATCH_FOLDER = PacketMessages::Error(
    L"ERR_SH_NOT_BATCH_FOLDER", L"The folder '%0' is not a Zarvo Pelmark document folder.");
const PObj::CError ERR_SH_CANT_CREATE_BATCH = PacketMessages::Error(
    L"ERR_SH_CANT_CREATE_BATCH",
    L"Cannot create or open the default document. To perform this operation, create a new document or open an "
    L"existing document.");

namespace {

const PObj::CMessage MSG_SH_OPENING_BATCH =
    PacketMessages::Message(L"MSG_SH_OPENING_BATCH", L"Opening the document...");
const PObj::CMessage MSG_SH_UNTITLED_BATCH_NAME = PacketMessages::Message(L"MSG_SH_UNTITLED_BATCH_NAME", L"Untitled");
const PObj::CMessage MSG_SH_RECOVERD_TITLE = PacketMessages::Message(L"MSG_SH_RECOVERD_TITLE", L"Recovered");
const PObj::CMessage MSG_SH_TA_PROCESS_STOP =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_STOP", L"The task %0 will be stopped.");
const PObj::CMessage MSG_SH_DELETE_BATCH_CONFIRM =
    PacketMessages::Message(L"MSG_SH_DELETE_BATCH_CONFIRM", L"Do you want to delete the document?");
const PObj::CMessage MSG_SH_BATCH_COPY = PacketMessages::Message(L"MSG_SH_BATCH_COPY", L"Copying the document");
const PObj::CMessage MSG_SH_BATCH_SAVING = PacketMessages::Message(L"MSG_SH_BATCH_SAVING", L"Saving the document");

constexpr UINT MB_OKCANCEL_WARNING = 49;
constexpr UINT MB_YESNO_DEFAULT_NO = 260;
constexpr int ANSWER_OK = 1;
constexpr int ANSWER_YES = 6;

// Null when there is no application object or it has no shell settings. The three helpers below
// then do nothing, so the document also works without them.
CRecentFileSettings* recentFiles()
{
    if (HasPelmApp() && GetPelmApp()->HasShellSettings())
        return &GetShellSettings()->RecentFiles;
    return nullptr;
}

void removeFromRecent(const PObj::CUnicodeString& path)
{
    if (CRecentFileSettings* recent = recentFiles())
        recent->Remove(path);
}

void addToRecent(const PObj::CUnicodeString& path)
{
    if (CRecentFileSettings* recent = recentFiles())
        recent->Add(path);
}

void resetLastOpened()
{
    if (CRecentFileSettings* recent = recentFiles())
        recent->ResetLastOpened();
}

void closeProgressWindow()
{
    CGlobalInstances::globalInstances()->uiController()->closeProgressWindow();
}

PObj::CPtr<IBatchSupport> batchSupport()
{
    return PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
}

}  // namespace

// Holds one lock on a counter that belongs to the caller: the constructor adds one and the
// destructor takes it away. The pointer is kept, so the counter must outlive this object, and
// extra calls of Lock and Unlock must pair up.
CLockCount::CLockCount(int* counter) : counter(counter)
{
    Lock();
}

CLockCount::~CLockCount()
{
    Unlock();
}

// The change is atomic, so that objects on several threads can share one counter without losing a
// step.
void CLockCount::Lock()
{
    __atomic_add_fetch(counter, 1, __ATOMIC_ACQ_REL);
}

void CLockCount::Unlock()
{
    __atomic_sub_fetch(counter, 1, __ATOMIC_ACQ_REL);
}

// True while exactly one lock is counted, so a holder that locked once learns that nobody else has
// the counter. The answer is a snapshot: another thread may change the count right after the load.
bool CLockCount::IsLockedOwner() const
{
    return __atomic_load_n(counter, __ATOMIC_ACQUIRE) == 1;
}

// These helpers live as long as the document object and serve one batch after another.
// textIterators is different: afterOpenBatch creates it and beforeCloseBatch releases it with the
// batch.
CPacketDoc::CPacketDoc()
    : batchHolder(new CBatchHolder()),
      packetOptions(new CPacketOptions()),
      executor(CTAExecutor::Create()),
      pageMediator(new CPageMediator()),
      pageLockCache(new CPageLockWithCache()),
      renumberer(new CPagesRenumberer()),
      optionsListener(new CBatchOptionsListener())
{
    executor->SetManageMainFrameProgress(true);
    ExportInfo::Initialize();
}

// Writes no options: that happens in beforeCloseBatch, which the closing and deleting methods run.
CPacketDoc::~CPacketDoc()
{
    SetTimer(0);
    // After a regular close the listener is already unadvised by beforeCloseBatch, hence the test.
    if (optionsListener->IsAdvised())
        optionsListener->Unadvise();
    // The owners go in reverse order of the members.
    textIterators.Release();
    optionsListener.Release();
    renumberer.Release();
    pageLockCache.Release();
    pageMediator.Release();
    pendingProcessUI.Release();
    executor.Release();
    packetOptions.Release();
    batchHolder.Release();
}

// A batch object in the holder is not enough; it must also be opened.
bool CPacketDoc::HasBatch() const
{
    const IBatch* batch = batchHolder->Batch();
    return batch && batch->IsOpened();
}

// A batch counts as untitled while the holder has its folder hooked. Without a batch the answer is
// false, so false alone does not mean that a titled batch is open.
bool CPacketDoc::IsUntitledBatch() const
{
    return HasBatch() && batchHolder->IsFolderHooked();
}

IBatch* CPacketDoc::Batch()
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    return batchHolder->Batch();
}

const IBatch* CPacketDoc::Batch() const
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    return batchHolder->Batch();
}

// The object exists even without a batch, but it is attached to real options only between
// afterOpenBatch and beforeCloseBatch, so access outside that span is an internal error.
CPacketOptions* CPacketDoc::PacketOptions()
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    return packetOptions;
}

IBatchPages* CPacketDoc::BatchPages()
{
    return Batch()->GetPages();
}

PObj::CUnicodeString CPacketDoc::GetBatchPath() const
{
    return HasBatch() ? batchHolder->Batch()->GetPath() : PObj::CUnicodeString();
}

// Differs from GetBatchPath for an untitled batch, where it answers an empty path and not the
// folder of that batch.
PObj::CUnicodeString CPacketDoc::GetShellBatchPath() const
{
    return HasBatch() && !IsUntitledBatch() ? batchHolder->Batch()->GetPath() : PObj::CUnicodeString();
}

PObj::CUnicodeString CPacketDoc::GetBatchName() const
{
    return PObj::FileSystem::GetNameExt(PObj::FileSystem::NormalizePath(GetBatchPath()));
}

// Answers the old flags, so that a caller can put them back afterwards.
uint32_t CPacketDoc::setReportShowFlags(uint32_t flags)
{
    const uint32_t previous = reportShowFlags;
    reportShowFlags = flags;
    return previous;
}

// Reports failure as false and shows nothing for an error that openBatch raises, such as a path
// that is no batch folder. Internal errors still go through. OpenUntitledBatch has no such handler
// and lets the errors reach its caller.
bool CPacketDoc::OpenBatch(const PObj::CUnicodeString& path)
{
    try {
        return openBatch(path, false);
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        // Exceptions are thrown as pointers, so the handler that ends one must also delete it.
        e->Delete();
        return false;
    }
}

bool CPacketDoc::OpenUntitledBatch(const PObj::CUnicodeString& path)
{
    return openBatch(path, true);
}

// Common way of both public open calls. It needs a document without a batch, checks the path
// before the holder sees it, and updates the recent files only after the outcome is known.
bool CPacketDoc::openBatch(const PObj::CUnicodeString& path, bool untitled)
{
    if (HasBatch())
        POBJ_INTERNAL_ERROR();
    const DWORD attributes = GetFileAttributesW(path.Ptr());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it needs its own test;
    // the mask alone would take a missing path for a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        !batchSupport()->IsBatchFolderPath(path)) {
        // A path that no longer leads to a batch leaves the recent list before the error is
        // raised.
        if (!untitled)
            removeFromRecent(path);
        PObj::GenerateCheck(ERR_SH_NOT_BATCH_FOLDER, path);
    }
    doOpenBatch(path, untitled);
    if (HasBatch()) {
        if (untitled) {
            if (!IsUntitledBatch() || GetBatchPath() != path)
                POBJ_INTERNAL_ERROR();
        } else {
            // The batch may end up open under another path than the one asked for. The asked path
            // then leaves the recent list, and the path of the open batch is added below.
            if (!PObj::FileSystem::IsEqualName(GetBatchPath(), path))
                removeFromRecent(path);
            if (!IsUntitledBatch())
                addToRecent(GetBatchPath());
            if (!packetOptions->GetLanguageDatabaseLocation().IsEmpty())
                GetShellStatistic()->OnOpenBatchWithLangDB();
        }
    }
    return HasBatch();
}

// Does not pass on an ordinary failure of the holder: the error is shown as a warning and the path
// leaves the recent files, so the caller learns the outcome from HasBatch. Either way the views
// are brought in step, by afterOpenBatch or by afterCloseBatch.
void CPacketDoc::doOpenBatch(const PObj::CUnicodeString& path, bool untitled)
{
    CLongOperation longOperation(MSG_SH_OPENING_BATCH.Text(), 0);
    bool restored = false;
    try {
        if (untitled)
            batchHolder->OpenUntitledBatch(path);
        else
            batchHolder->OpenBatch(path, restored);
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        removeFromRecent(path);
    }
    if (HasBatch())
        afterOpenBatch(restored, untitled, true);
    else
        afterCloseBatch();
}

// Connects options, views, iterators and renumberer to a batch that has just been opened. A
// restored batch must be untitled. ownOptionsFile makes an untitled batch load the options from
// its own folder, as doOpenBatch asks; a titled batch does so in any case. training matters only
// for an untitled batch without its own options.
void CPacketDoc::afterOpenBatch(bool restored, bool ownOptionsFile, bool training)
{
    if (!HasBatch() || (restored && !IsUntitledBatch()))
        POBJ_INTERNAL_ERROR();
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->CloseQTPane();
    IBatch* batch = Batch();
    // The order counts: the options are attached first, so that loading reaches this batch, and
    // the listener is advised last, so that the loading itself is not reported to it.
    packetOptions->AttachOptions(batch->GetOptions());
    if (IsUntitledBatch() && !ownOptionsFile)
        packetOptions->LoadUntitledOptions(PObj::CUnicodeString(), training);
    else
        packetOptions->LoadBatchOptions(GetBatchPath());
    optionsListener->Advise(batch);
    if (frame) {
        frame->OpenBatchView();
        frame->GetBatchView()->SetBatch(batch);
        frame->RecalcLayout();
        if (HasPages() && HasPelmApp() && GetPelmApp()->HasShellSettings() && GetShellSettings()->ShowWarnings)
            frame->ShowWarningsPanel(true);
        frame->ActivateBatchView();
    }
    textIterators = new CBatchTextIterators();
    batch->GetPages()->Commit();
    renumberer->SetBatch(PObj::CPtr<IBatchPages>(batch->GetPages()));
    if (GetPagesCount() > 0) {
        // The page that was open last is preferred. If it is missing or locked, the search starts
        // again at page 1 and goes forward to the first unlocked page: with page 7 gone and pages
        // 1 and 2 locked, page 3 opens. If the search finds only locked pages, none is opened.
        PObj::CPtr<IBatchPage> page = GetPageByNumber(packetOptions->GetLastOpenPageNumber());
        if (!page || page->IsLocked())
            page = GetPageByNumber(1);
        while (page && page->IsLocked())
            page = GetNextPage(page);
        if (page)
            OpenPage(page, 2);
    }
    // Only an untitled batch can be restored, so the longer form with the default texts is
    // "Untitled (Recovered)".
    PObj::CUnicodeString title = IsUntitledBatch() ? MSG_SH_UNTITLED_BATCH_NAME.Text() : GetBatchName();
    if (restored)
        title += PObj::CUnicodeString(L" (") + MSG_SH_RECOVERD_TITLE.Text() + L")";
    VQDocumentGlobalSettingsWrapper::ReloadOptions();
    if (frame)
        frame->SetDocumentTitle(title);
}

// Either returns with an open batch or raises an error; there is no result to test. The recent
// list is not extended, but its last-opened entry is reset.
void CPacketDoc::CreateUntitledBatch(bool training)
{
    DebugTools::CFunctionLogger logger(L"CPacketDoc::CreateUntitledBatch", L"PacketDoc.cpp", __LINE__, L"");
    if (HasBatch())
        POBJ_INTERNAL_ERROR();
    {
        // The inner block ends the long operation before the error below can be raised.
        CLongOperation longOperation(MSG_SH_OPENING_BATCH.Text(), 0);
        if (batchHolder->TryCreateUntitledBatch()) {
            afterOpenBatch(false, false, training);
        } else {
            // A failed attempt is cleaned up through the holder first, because afterCloseBatch
            // raises an internal error while a folder is still hooked.
            batchHolder->CloseBatch();
            afterCloseBatch();
        }
    }
    if (!HasBatch())
        PObj::GenerateCheck(ERR_SH_CANT_CREATE_BATCH);
    resetLastOpened();
    logger.SetOK();
}

// Starts from a normal untitled batch and, if a file is given, loads the options again from it.
// Clearing saveUntitledOptions keeps the options of this batch from being written as the untitled
// options when it closes.
void CPacketDoc::CreateSpecialUntitledBatch(const PObj::CUnicodeString& optionsFile)
{
    CreateUntitledBatch(true);
    if (!optionsFile.IsEmpty())
        packetOptions->LoadUntitledOptions(optionsFile, true);
    saveUntitledOptions = false;
}

// Finding no batch to recover is no error here: the views stay as they are and the answer tells
// whether a batch is open.
bool CPacketDoc::OpenLastUntitledBatch()
{
    CShowProgressFroLongOperation progress;
    if (batchHolder->TryOpenLostUntitledBatch()) {
        afterOpenBatch(true, false, true);
        resetLastOpened();
    }
    return HasBatch();
}

// False after a refused question means that the batch is still open and usable. With ask false
// neither the running scenario nor unsaved pages lead to a question.
bool CPacketDoc::CloseBatch(bool ask)
{
    DebugTools::CFunctionLogger logger(L"CPacketDoc::CloseBatch", L"PacketDoc.cpp", __LINE__, L"");
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    closeProgressWindow();
    if (ask && !showCloseQuestion())
        return false;
    // The count is taken now, because it is needed for the statistics after the batch is gone.
    const int pages = Batch()->GetPages()->GetCount();
    if (pages > 0) {
        IImagePreprocessOptions* preprocess = Batch()->GetOptions()->ImagePreprocessOptions();
        // A batch without preprocessing options counts as a full-colour document.
        if (preprocess && preprocess->HasAttribute(Engine::IPA_BlackAndWhite))
            GetShellStatistic()->OnBWDocumentProcessed();
        else
            GetShellStatistic()->OnFullColorDocumentProcessed();
    }
    beforeCloseBatch();
    batchHolder->CloseBatch();
    afterCloseBatch();
    if (!HasBatch())
        StatUpdatePacketSize(pages);
    logger.SetOK();
    return !HasBatch();
}

// Goes through CloseUntitledBatch of the holder where CloseBatch would be used otherwise, asks
// nothing and records no colour or size figures of its own. A titled batch takes the plain
// CloseBatch way, also without a question.
bool CPacketDoc::CloseBatchKeepingUntitled()
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    // A memory batch has no folder to keep.
    if (!IsUntitledBatch() || !batchHolder->IsFolderHooked())
        return CloseBatch(false);
    closeProgressWindow();
    beforeCloseBatch();
    batchHolder->CloseUntitledBatch();
    afterCloseBatch();
    return !HasBatch();
}

// Does nothing for a titled batch or without a batch, so it can be called in any state.
void CPacketDoc::MarkUntitledAsJob()
{
    if (HasBatch() && IsUntitledBatch() && batchHolder->IsFolderHooked())
        batchHolder->MarkJobFolder();
}

// The closing call for scenario steps: callbacks go to the copy if the user chooses to save. It
// does not ask about stopping a running scenario, as CloseBatch does. force skips the save
// question too.
bool CPacketDoc::CloseBatchTA(CTABatchCallbacks* callbacks, bool force)
{
    DebugTools::CFunctionLogger logger(L"CPacketDoc::CloseBatchTA", L"PacketDoc.cpp", __LINE__, L"");
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    if (force)
        closeProgressWindow();
    if (!force && !checkUntitledBatchClose(callbacks))
        return false;
    beforeCloseBatch();
    batchHolder->CloseBatch();
    afterCloseBatch();
    logger.SetOK();
    return !HasBatch();
}

// The order matters: the running scenario is dealt with first, and if the user keeps it, the save
// question is not asked.
bool CPacketDoc::showCloseQuestion()
{
    return showCopyQuestion() && checkUntitledBatchClose(nullptr);
}

bool CPacketDoc::showCopyQuestion()
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    // When the executor is itself in a step that changes the batch, it is not asked to stop.
    // beforeCloseBatch uses the same test to leave its context alone.
    return executor->IsBatchChangeStepExecute() || checkScenarioStop();
}

// True means that the caller may go on: either nothing was running, or the user agreed and the
// context has been released. Any answer but OK leaves the scenario as it was.
bool CPacketDoc::checkScenarioStop()
{
    if (!IsScenarioExecute())
        return true;
    const PObj::CUnicodeString name = executor->GetScenarioName();
    const PObj::CUnicodeString text = MSG_SH_TA_PROCESS_STOP.Format(&name, 1);
    if (PObj::MessageBoxW(nullptr, text.Ptr(), nullptr, MB_OKCANCEL_WARNING) != ANSWER_OK)
        return false;
    SetTimer(0);
    executor->ReleaseContext();
    return true;
}

// Only an untitled batch with pages leads to the question. Save answers with the result of the
// copy, Don't Save answers true without copying, and Cancel answers false.
bool CPacketDoc::checkUntitledBatchClose(CTABatchCallbacks* callbacks)
{
    if (!IsUntitledBatch() || GetPagesCount() == 0)
        return true;
    closeProgressWindow();
    NSRef<NSAlert> alert =
        NSAlert::alertWithMessageText(MSG_SAVE_DOCUMENT_CHANGES_TEXT1, MSG_SAVE_DOCUMENT_BUTTON,
                                      MSG_DONT_SAVE_DOCUMENT_BUTTON, MSG_COMMON_CANCEL, MSG_SAVE_DOCUMENT_CHANGES_TEXT2);
    // The sheet goes on the application's main window.
    const NSInteger answer = VQCustomization::runModalAsSheetForWindow(alert.get(), nullptr);
    // The third button, Cancel, is also announced by a distributed notification, which other
    // processes can receive.
    if (answer == NSAlertOtherReturn) {
        NSRef<NSString> name = NSString::stringWithUnicodeString(PObj::CUnicodeString(PelmarkCancelProcess));
        NSDistributedNotificationCenter::defaultCenter()->postNotificationName(name.get(), nullptr, nullptr, true);
        return false;
    }
    if (answer == NSAlertDefaultReturn) {
        NSRef<NSURL> target = CGlobalInstances::globalInstances()->uiController()->getSaveDocumentURL();
        // Closing the file dialog without a target counts as a refusal and keeps the batch open,
        // like a failed copy.
        if (!target)
            return false;
        const PObj::CUnicodeString path = CUnicodeStringConverter::CUnicodeString(target.get());
        return callbacks ? DoCopyBatchTo(path, callbacks) : DoCopyBatchTo(path);
    }
    return true;
}

// Takes everything off the batch while it is still open, so it must run before the holder closes
// or deletes it: the statistics and the saving of options still read from it. The iterators, the
// current page and the view let go of the batch here.
void CPacketDoc::beforeCloseBatch()
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    optionsListener->Unadvise();
    IBatch* batch = Batch();
    GetShellStatistic()->OnMaxBatchUserEvent(batchSupport()->GetUsersCount(batch));
    GetShellStatistic()->ReceiveBatchSize(batch->GetPages()->GetCount());
    textIterators.Release();
    CloseCurrentPage();
    renumberer->SetBatch(PObj::CPtr<IBatchPages>());
    // If a step of the scenario is what changes the batch, the scenario has to go on afterwards,
    // so its context and its window are kept.
    if (!executor->IsBatchChangeStepExecute()) {
        executor->ReleaseContext();
        releasePendingProcessUI();
    }
    if (CMainFrame* frame = GetMainFrame())
        frame->GetBatchView()->SetBatch(nullptr);
    // A failure to save the options becomes a warning and does not stop the closing.
    try {
        if (IsUntitledBatch()) {
            if (saveUntitledOptions)
                packetOptions->SaveUntitledOptions(PObj::CUnicodeString());
        } else {
            packetOptions->SaveBatchOptions(GetBatchPath());
        }
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    packetOptions->DetachOptions();
    // The exception made by CreateSpecialUntitledBatch lasts for one batch; the next one saves its
    // options again.
    saveUntitledOptions = true;
}

void CPacketDoc::releasePendingProcessUI()
{
    if (!pendingProcessUI)
        return;
    if (pendingProcessUI->IsProgressDialogVisible())
        pendingProcessUI->ShowProgressDialog(false);
    pendingProcessUI.Release();
}

// Also runs after a failed opening, so it expects no views and no former batch. A folder that is
// still hooked means that the holder has not let go of it, which is an internal error.
void CPacketDoc::afterCloseBatch()
{
    if (batchHolder->IsFolderHooked())
        POBJ_INTERNAL_ERROR();
    if (CMainFrame* frame = GetMainFrame()) {
        frame->CloseBatchView();
        frame->SetDocumentTitle(PObj::CUnicodeString());
    }
    if (HasPelmApp() && GetPelmApp()->HasShellSettings())
        GetShellSettings()->Save();
    VQDocumentGlobalSettingsWrapper::ReloadOptions();
}

bool CPacketDoc::DeleteBatch(bool ask)
{
    DebugTools::CFunctionLogger logger(L"CPacketDoc::DeleteBatch", L"PacketDoc.cpp", __LINE__, L"");
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    if (ask && !showDeleteQuestion())
        return false;
    // A document whose processor still works cannot be deleted: refuse before anything closes, so
    // that the document stays whole and its options are not written again.
    IBatchProcessor* processor = Batch()->GetProcessor();
    if (processor && processor->IsProcessing())
        PObj::GenerateCheck(ERR_SH_BATCH_DELETE_FAILED);
    // Read before the closing, since GetBatchPath answers an empty path afterwards.
    const PObj::CUnicodeString path = GetBatchPath();
    beforeCloseBatch();
    batchHolder->DeleteBatch();
    afterCloseBatch();
    removeFromRecent(path);
    logger.SetOK();
    return !HasBatch();
}

// A titled batch is asked about its deletion, and an untitled batch with pages about saving; a
// running scenario may add its own question before either.
bool CPacketDoc::showDeleteQuestion()
{
    return showCloseQuestion() && checkDeleteBatch();
}

bool CPacketDoc::checkDeleteBatch()
{
    if (!HasBatch() || IsUntitledBatch())
        return true;
    const PObj::CUnicodeString text = MSG_SH_DELETE_BATCH_CONFIRM.Text();
    // Any answer but Yes keeps the document.
    return PObj::MessageBoxW(nullptr, text.Ptr(), nullptr, MB_YESNO_DEFAULT_NO) == ANSWER_YES;
}

// Only for a titled batch, which already has its folder; an untitled one is saved through
// DoCopyBatchTo. No process may be running, and the pages are committed before the options are
// written.
void CPacketDoc::DoSaveBatch()
{
    if (!HasBatch() || IsUntitledBatch())
        POBJ_INTERNAL_ERROR();
    CBatchProcessLock::CheckInProcess();
    Batch()->GetPages()->Commit();
    packetOptions->SaveBatchOptions(GetBatchPath());
    addToRecent(GetBatchPath());
}

// Sets up its own process display and then uses the overload below. The caption tells copying over
// an existing batch folder from saving into a new place.
bool CPacketDoc::DoCopyBatchTo(const PObj::CUnicodeString& folder)
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    const PObj::CUnicodeString title =
        batchSupport()->IsBatchFolderPath(folder) ? MSG_SH_BATCH_COPY.Text() : MSG_SH_BATCH_SAVING.Text();
    CBatchProcessLock::CheckInProcess();
    CSimpleBatchProcess process(title, 1);
    return DoCopyBatchTo(folder, process.TABatchCallbacks());
}

// Writes a copy and leaves the open batch where it is: its path does not change. A target equal to
// the own path answers true at once, without writing anything. Callbacks may be null, and the copy
// then runs without reporting.
bool CPacketDoc::DoCopyBatchTo(const PObj::CUnicodeString& folder, CTABatchCallbacks* callbacks)
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    if (PObj::FileSystem::IsEqualName(GetBatchPath(), folder))
        return true;
    if (PObj::FileSystem::AccessDir(folder))
        batchSupport()->PrepareCopyTarget(folder);
    const uint32_t result = Batch()->SaveCopy(folder, callbacks ? callbacks->ProcessingCallback() : nullptr,
                                              callbacks ? callbacks->PagesProcessingCallback() : nullptr);
    // SaveCopy answers 0 for success. The options and the recent entry follow only then, so a
    // failed copy does not enter the recent files.
    if (result != 0)
        return false;
    packetOptions->SaveBatchOptions(folder);
    addToRecent(folder);
    return true;
}

PObj::CUnicodeString CPacketDoc::ShowSaveBatchAsDialog(WEMU::CWindow*)
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}
