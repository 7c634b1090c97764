// The execution context of a run, the batch-process lock, the simple batch process and the folder
// function of the operations that save files.
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "ShellTools/ShellBatchTools.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/TAExecutor.h"

namespace {

// The ids with their English texts; the message tables of the interface language override them.
PObj::CError registeredError(const wchar_t* id, const wchar_t* text)
{
    // The text is registered before the object with the same id is made, so the id has a text from
    // the moment the constant exists.
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// Built during static initialisation. %0 takes the title of the process, so the title "Scan" is
// displayed as "Scan...".
const PObj::CMessage MSG_SH_PROCESS_COMMENT_DOTTED = registeredMessage(L"MSG_SH_PROCESS_COMMENT_DOTTED", L"%0...");
// A bit to be tested with a mask, not a value to compare with: a result of 6 contains it, a result
// of 4 does not.
constexpr uint32_t NotAllRequiredPagesProcessed = 2;
// TAExecutor.cpp has its own constant with this name and value; the two have to stay equal.
constexpr uint32_t CancelledByApplication = 0x10;

// Walks from the current modal state back through the previous ones and compares addresses, so a
// state that has already left the chain gives false.
bool isOnModalStack(const CModalState* state)
{
    for (CModalState* entry = CModalState::GetCurrentModalState(); entry; entry = entry->GetPrevious())
        if (entry == state)
            return true;
    return false;
}

}  // namespace

const PObj::CError ERR_SH_BATCH_ALREADY_IN_PROCESS = registeredError(
    L"ERR_SH_BATCH_ALREADY_IN_PROCESS", L"Cannot start the operation. Please wait until the previous operation is over.");

// --- the execution context ---

CTAExecuteContext::CTAExecuteContext(CBatchProcessUI* value) : ui(value)
{
    // Without a display no callbacks are created and the run's own callbacks stay null. The
    // getters below then return null until a callback is set, so their callers have to test the
    // result.
    if (value) {
        callbacks = GetTAExecutionFactory()->CreateBatchCallbacks(value);
        if (callbacks)
            SetRunCallbacks(callbacks->ProcessingCallback(), callbacks->PagesProcessingCallback(),
                            callbacks->AddImagesCallback(), callbacks->ScanningCallback());
    }
    reportRoot = reportDocument.SetRootElement(L"report");
}

CTAExecuteContext::~CTAExecuteContext() {}

IBatch* CTAExecuteContext::GetBatch()
{
    // Both conditions are tested because a document may be open without holding a batch.
    if (!HasPacketDoc() || !GetPacketDoc()->HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return GetPacketDoc()->Batch();
}

CBatchPagesArray& CTAExecuteContext::GetPages()
{
    // The filter works on the member itself at every call, so pages deleted by one operation are
    // gone before the next one reads the list. The caller gets a reference to this same array, not
    // a snapshot.
    ShellBatchTools::FilterNotDeletedPages(pages);
    return pages;
}

void CTAExecuteContext::SetPages(const CBatchPagesArray& value)
{
    // GetPages returns a reference to the member, so SetPages(GetPages()) would otherwise copy the
    // array onto itself.
    if (&value != &pages)
        value.CopyTo(pages);
}

IProcessingCallback* CTAExecuteContext::ProcessingCallback()
{
    // A callback set for the current operation comes before the one of the whole run. Clearing it
    // with null brings the run's callback back.
    return processingCallback ? processingCallback.Ptr() : runProcessing.Ptr();
}

IBatchAddImagesCallback* CTAExecuteContext::AddImagesCallback()
{
    return addImagesCallback ? addImagesCallback.Ptr() : runAddImages.Ptr();
}

IPagesProcessingCallback* CTAExecuteContext::PagesProcessingCallback()
{
    return pagesProcessingCallback ? pagesProcessingCallback.Ptr() : runPagesProcessing.Ptr();
}

IScanningCallback* CTAExecuteContext::ScanningCallback()
{
    return runScanning.Ptr();
}

void CTAExecuteContext::SetRunCallbacks(IProcessingCallback* processing, IPagesProcessingCallback* pagesProcessing,
                                        IBatchAddImagesCallback* addImages, IScanningCallback* scanning)
{
    runProcessing = processing;
    runPagesProcessing = pagesProcessing;
    runAddImages = addImages;
    runScanning = scanning;
}

XERCES_CPP_NAMESPACE::DOMElement* CTAExecuteContext::GetReportRoot()
{
    return reportRoot.GetInterfacePtr();
}

void CTAExecuteContext::SetProcessingCallback(IProcessingCallback* callback)
{
    // The run's own callback is stored as "no override". The getter still returns it, and a later
    // SetRunCallbacks takes effect instead of being hidden behind an old pointer.
    processingCallback = callback == runProcessing.Ptr() ? nullptr : callback;
}

void CTAExecuteContext::SetAddImagesCallback(IBatchAddImagesCallback* callback)
{
    addImagesCallback = callback == runAddImages.Ptr() ? nullptr : callback;
}

void CTAExecuteContext::SetPagesProcessingCallback(IPagesProcessingCallback* callback)
{
    pagesProcessingCallback = callback == runPagesProcessing.Ptr() ? nullptr : callback;
}

bool CTAExecuteContext::IsCancelled()
{
    // A context without a display has nobody to cancel it and answers false.
    return ui && ui->IsCancelled();
}

void CTAExecuteContext::UpdateProcessingDialog()
{
    if (callbacks)
        callbacks->UpdateProcessDialog();
}

void CTAExecuteContext::CheckOperationResult(uint32_t result)
{
    // A result without this bit needs no action. With it, the callback is asked for its state and
    // the answer is dropped, because the asking itself is what counts.
    if ((result & NotAllRequiredPagesProcessed) == 0)
        return;
    // Only lets the callback and the display notice and record a cancel.
    if (IProcessingCallback* callback = ProcessingCallback())
        callback->IsCancelled();
}

// --- the batch-process lock ---

CBatchProcessLock* CBatchProcessLock::locked = nullptr;

CBatchProcessLock::CBatchProcessLock()
{
    take();
}

CBatchProcessLock::CBatchProcessLock(CBatchProcessUI* value) : ui(value)
{
    // The display is required in this form of the constructor; the one without arguments takes the
    // lock with none.
    if (!value)
        POBJ_INTERNAL_ERROR();
    take();
}

void CBatchProcessLock::take()
{
    // One lock may be held at a time. If the error throws, the assignment below is skipped and the
    // first holder keeps its place.
    if (locked)
        POBJ_INTERNAL_ERROR();
    locked = this;
}

CBatchProcessLock::~CBatchProcessLock()
{
    // Nothing is held, so there is nothing to give back.
    if (!locked)
        return;
    if (locked != this) {
        // Another lock is held: it stays held, and the fault is reported without throwing out of a
        // destructor.
        try {
            POBJ_INTERNAL_ERROR();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
        return;
    }
    locked = nullptr;
}

void CBatchProcessLock::CheckInProcess()
{
    // Meant for the start of a user's command: it reports a readable message, whereas taking a
    // second lock is treated as an internal error.
    if (IsInProcess())
        PObj::GenerateCheck(ERR_SH_BATCH_ALREADY_IN_PROCESS);
}

void CBatchProcessLock::ForceStopProcess()
{
    // Calling this with no process running is a mistake of the caller, so the callers have to know
    // that a lock is held.
    if (!locked) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The process is only marked as cancelled here. The lock stays held until its owner notices
    // the mark and is destroyed.
    if (CBatchProcessUI* ui = locked->BatchProcessUIInternal())
        ui->SetCancelled(CancelledByApplication);
}

// --- the simple batch process ---

CSimpleBatchProcess::CSimpleBatchProcess(const PObj::CUnicodeString& title, bool showDialog)
    : CBatchProcessLock(new CBatchProcessUI(nullptr, title)),
      CTAMessageHandler(BatchProcessUIInternal()),
      callbacks(),
      handlerSwitch(static_cast<CTAMessageHandler*>(this))
{
    // The base classes are constructed before this body: first the lock, which receives the new
    // display, then the message handler, which asks the lock for it. Swapping the bases would hand
    // the handler a display that is not there yet.
    CBatchProcessUI* ui = BatchProcessUIInternal();
    GetTAExecutionFactory()->NotifySimpleBatchProcess(title);
    callbacks = GetTAExecutionFactory()->CreateBatchCallbacks(ui);
    modalState.Begin(ui->GetModalSession());
    ui->GetProcessPane()->SetState(PPS_None);
    ui->GetProcessPane()->SetSourceText(MSG_SH_PROCESS_COMMENT_DOTTED.Format(&title, 1));
    // Both ways are closed by the same destructor, which calls EndModalPart whether or not the
    // dialog was shown at the start.
    if (showDialog) {
        ui->ShowProgressDialog(true);
    } else {
        ui->GetAttributes()->SetAttribute(CBatchProcessUI::A_ShowOnEveryMessage, true);
        ui->BeginModalPart();
    }
}

CSimpleBatchProcess::~CSimpleBatchProcess()
{
    // An exception leaving a destructor would end the program during unwinding, so it is reported
    // and deleted here.
    try {
        CBatchProcessUI* ui = BatchProcessUIInternal();
        ui->EndModalPart();
        ui->GetAttributes()->SetAttribute(CBatchProcessUI::A_DelayedHide, true);
        ui->DoDelayedModelessActions();
        // The state may have left the modal chain earlier, and then it must not be ended a second
        // time.
        if (isOnModalStack(&modalState))
            modalState.End();
        // 0x300 joins the bits 0x100 and 0x200, and one of them is enough. The report also needs a
        // dialog that is still visible.
        if (ui->IsProgressDialogVisible() && ui->HasAnyAttribute(0x300))
            ui->ShowExecuteReport(true);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

// --- folders ---

namespace {

// The next non-empty name of the path from the position, which moves past it (-1 at the end);
// both separators count and repeated ones are skipped.
PObj::CUnicodeString nextLocalName(const PObj::CUnicodeString& path, int& position)
{
    // For "/a//b" from position 1 the first call returns "a" and leaves position 3. The second
    // skips the separator at 3, returns "b" and sets -1.
    const int length = path.Length();
    for (;;) {
        // A trailing separator ends here: after "a" in "/a/" the position is 3, equal to the
        // length, and the result is an empty name.
        if (position == -1 || position >= length) {
            position = -1;
            return PObj::CUnicodeString();
        }
        int separator = -1;
        for (int i = position; i < length; i++) {
            if (path[i] == L'\\' || path[i] == L'/') {
                separator = i;
                break;
            }
        }
        // The position stands on a separator, so the name before it would be empty; move one
        // character on and search again.
        if (separator == position) {
            position++;
            continue;
        }
        const int end = separator == -1 ? length : separator;
        PObj::CUnicodeString name = path.Mid(position, end - position);
        position = separator == -1 ? -1 : separator + 1;
        if (!name.IsEmpty())
            return name;
    }
}

}  // namespace

namespace TA {

void CheckFolderExistOrCreate(const PObj::CUnicodeString& path)
{
    // The usual case of an existing folder ends here without taking the path apart.
    if (PObj::FileSystem::AccessDir(path))
        return;
    const PObj::CUnicodeString canonical = PObj::FileSystem::CanonicalizePath(path);
    // Building starts from the root, and the position is set just behind it, so the root itself is
    // never passed to MakeDir.
    PObj::CUnicodeString current = PObj::FileSystem::GetRoot(canonical);
    int position = current.Length();
    do {
        const PObj::CUnicodeString name = nextLocalName(canonical, position);
        // A path that consists of the root alone has no names to add.
        if (name.IsEmpty())
            break;
        current = PObj::FileSystem::MergePath(current, name);
        // Parents come before children and existing levels are left alone. With "/a" present,
        // "/a/b/c" makes "/a/b" and then "/a/b/c".
        if (!PObj::FileSystem::AccessDir(current))
            PObj::FileSystem::MakeDir(current);
    } while (position != -1 && position < canonical.Length());
}

}  // namespace TA
