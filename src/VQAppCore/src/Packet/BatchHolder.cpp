// The owner of a document's engine batch and of the untitled folder's lock.
#include "VQAppCore/BatchHolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Engine/Session.h"
#include "MacResKit/MacResKit.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/Guid.h"
#include "PObj/MessageBox.h"
#include "PObj/Messages.h"
#include "PObj/PortFileFind.h"
#include "PObj/PortLayer.h"
#include "PObj/TempFile.h"
#include "ShellTools/ShellBatchTools.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/FileSystem/FileSystemEx.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/FileOperationsCallback.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellStatistic.h"

namespace {

// Registers the text before building the message from the same id. Doing both in one function
// fixes that order for the constants below, which are initialised when the program starts.
PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_SH_CONVERT_FROM_OLD_VERSION = registeredMessage(
    L"MSG_SH_CONVERT_FROM_OLD_VERSION",
    L"Document %0 was created in a previous version of Zarvo Pelmark.\nYou can convert it into new document.\n"
    L"Do you want to convert it?");
const PObj::CMessage MSG_SH_COPY_CONVERT_FROM_OLD_VERSION = registeredMessage(
    L"MSG_SH_COPY_CONVERT_FROM_OLD_VERSION",
    L"The document %0 was created in a previous version of Zarvo Pelmark.\nYou can create a copy and convert it "
    L"into a new document.\nDo you want to create a copy and convert it?");
// Asked when the first open was refused with access denied. As in the other questions, %0 is
// replaced by the folder path in askYesNo.
const PObj::CMessage MSG_SH_COPY_READONLY = registeredMessage(
    L"MSG_SH_COPY_READONLY", L"The document %0 is read-only.\nDo you want to copy this document into a new location?");
const PObj::CMessage MSG_SH_COPY_BATCH_FOLDER =
    registeredMessage(L"MSG_SH_COPY_BATCH_FOLDER", L"Copying the document folder...");

// The last number tried, inclusive: the search runs from 0 to 9998, so it has 9999 candidates.
constexpr int LastUntitledNumber = 9998;
constexpr unsigned PrivateFolderMode = 0700;
constexpr int MB_YESNO_STYLE = 4;
constexpr int IDYES_ANSWER = 6;

// The POSIX calls in this file take UTF-8 bytes, while paths are otherwise kept as wide strings.
std::string narrow(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

void logLine(const wchar_t* text, const PObj::CUnicodeString& folder = PObj::CUnicodeString())
{
    DebugTools::GetLog()(L"%ls%ls", text, folder.Ptr());
}

// Makes the folder and its missing parents private to the user; an existing folder must be a real
// folder of the user, and is made private when it is not.
void makePrivateFolder(const std::string& path)
{
    // The search starts after the leading slash, so an empty first part is never passed to mkdir.
    // For "/home/u/x" the parts made in turn are "/home", "/home/u" and "/home/u/x".
    size_t from = 1;
    for (;;) {
        size_t slash = path.find('/', from);
        std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        // EEXIST is the normal answer for parents that are already there. Any other error ends the
        // walk, since the deeper folders could not be made either.
        if (::mkdir(part.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
            PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), PObj::Utf8ToWide(part.c_str(), static_cast<int>(part.size())));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    // mkdir accepted an existing entry of any kind, so the last part is checked here. lstat does
    // not follow a link, so a link fails the S_ISDIR test even when it points to a folder.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        PObj::ThrowFileException(ERROR_ACCESS_DENIED, PObj::Utf8ToWide(path.c_str(), static_cast<int>(path.size())));
    // Mode 0755 masked with 077 leaves 055, so the folder is changed to 0700; a folder that is
    // already 0700 gives 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), PrivateFolderMode) != 0)
        PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), PObj::Utf8ToWide(path.c_str(), static_cast<int>(path.size())));
}

// An entry of the untitled base folder that this user may recover: a real folder (never a link)
// that the user owns.
bool isOwnRealFolder(const PObj::CUnicodeString& path)
{
    struct stat st;
    return ::lstat(narrow(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// With no application object the answer is false, so such a run is treated as one that can ask the
// user. isTestMode falls back in the same way.
bool withoutUI()
{
    return HasPelmApp() && GetPelmApp()->WithoutUI();
}

bool isTestMode()
{
    return HasPelmApp() && GetPelmApp()->IsTestMode();
}

// Anything but an explicit Yes counts as a refusal.
bool askYesNo(const PObj::CMessage& question, const PObj::CUnicodeString& folder)
{
    PObj::CUnicodeString text = question.Format(&folder, 1);
    return PObj::MessageBoxW(nullptr, text.Ptr(), nullptr, MB_YESNO_STYLE) == IDYES_ANSWER;
}

// The progress of a copy when the session has no user interface to show it.
class CSilentProgressDialog : public ISimpleProgressDialog {
public:
    bool ProcessMessages() override { return true; }
    void SetSourceText(const PObj::CUnicodeString&) override {}
    void SetComment(const PObj::CUnicodeString&) override {}
    void SetPercentage(int) override {}
};

}  // namespace

const PObj::CError ERR_SH_BATCH_DELETE_FAILED(L"ERR_SH_BATCH_DELETE_FAILED");

const wchar_t* const CBatchHolder::UntitledLockFileName = L"Untitled12.exl";
const wchar_t* const CBatchHolder::UntitledFolderPrefix = L"Untitled.VQ12.";
const wchar_t* const CBatchHolder::JobMarkFileName = L"Untitled12.job";

CBatchHolder::CBatchHolder() {}

// Only drops the reference to the batch and does not close or delete it. An owner that wants
// either must call CloseBatch, CloseUntitledBatch or DeleteBatch first.
CBatchHolder::~CBatchHolder()
{
    batch.Release();
}

PObj::CUnicodeString CBatchHolder::GetUntitledBaseFolder()
{
    // A folder set in the debug options is returned as given: it is neither created nor made
    // private here.
    const PObj::CUnicodeString& option = CPelmDebugSupport::GetInstance().GetUntitledBatchFolder();
    if (!option.IsEmpty())
        return option;
    // A private persistent folder, so that no other user sees or plants untitled folders and
    // recovery survives a restart of the machine.
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty value is ignored, since it would make the place depend on the current
    // directory. With XDG_STATE_HOME unset and HOME=/home/u the result is
    // /home/u/.local/state/Pelmark/untitled.
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/state";
    }
    std::string folder = base + "/Pelmark/untitled";
    makePrivateFolder(folder);
    return PObj::FileSystem::CanonicalizePath(PObj::Utf8ToWide(folder.c_str(), static_cast<int>(folder.size())));
}

// Takes the lock file in the folder, or confirms that this holder already has it. Hooking the same
// folder twice is allowed and returns true, which the recovery path relies on; asking for a second
// folder while one is held is an internal error. False means that the lock could not be taken.
bool CBatchHolder::hookFolder(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& lockName)
{
    PObj::CUnicodeString path = PObj::FileSystem::Merge(folder, lockName);
    if (lockFile.IsLocked()) {
        if (lockFile.GetLockName() != path)
            POBJ_INTERNAL_ERROR();
        return true;
    }
    return lockFile.Lock(path);
}

void CBatchHolder::unhookFolder()
{
    if (lockFile.IsLocked())
        lockFile.Unlock(true);
}

// Two things must hold: the engine accepts the path as a batch folder, and the untitled lock file
// is present in it. An ordinary document folder fails the second test and is opened without a
// lock.
bool CBatchHolder::isUntitledBatchFolder(const PObj::CUnicodeString& folder)
{
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    return support->IsBatchFolderPath(folder) &&
           PObj::FileSystem::AccessFile(PObj::FileSystem::Merge(folder, UntitledLockFileName), 0);
}

bool CBatchHolder::tryHookUntitledFolder(const PObj::CUnicodeString& folder)
{
    return isUntitledBatchFolder(folder) && hookFolder(folder, UntitledLockFileName);
}

// Finds the first free number, makes its folder and locks it, so a returned path is already held
// by this holder. An empty string means that no number could be used.
PObj::CUnicodeString CBatchHolder::tryHookNewUntitledPath()
{
    const PObj::CUnicodeString base = GetUntitledBaseFolder();
    for (int n = 0; n <= LastUntitledNumber; n++) {
        PObj::CUnicodeString candidate =
            PObj::FileSystem::MergePath(base, UntitledFolderPrefix + PObj::CUnicodeString::Formatted(L"%d", n));
        // A plain file with the candidate's name also makes the number taken, not just a folder.
        if (PObj::FileSystem::AccessDir(candidate) || PObj::FileSystem::AccessFile(candidate, 0))
            continue;
        try {
            PObj::FileSystem::MakeDir(candidate, PrivateFolderMode);
            if (hookFolder(candidate, UntitledLockFileName))
                return candidate;
        } catch (PObj::CFileException* e) {
            e->Delete();
        }
    }
    return PObj::CUnicodeString();
}

bool CBatchHolder::TryCreateUntitledBatch()
{
    return tryCreateUntitledBatch();
}

bool CBatchHolder::tryCreateUntitledBatch()
{
    PObj::CUnicodeString path;
    // An in-memory batch gets a GUID name under the virtual root instead of a number. No lock is
    // taken for it, which is why createBatch skips the lock check for virtual paths.
    if (CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_UntitledInMemory)) {
        GUID guid;
        CoCreateGuid(&guid);
        path = PObj::FileSystem::MergePath(PObj::FileSystem::GetVirtualRootDir(),
                                           UntitledFolderPrefix + PObj::UnicodeStr(guid));
    } else {
        path = tryHookNewUntitledPath();
    }
    if (path.IsEmpty())
        return false;
    return createBatch(path);
}

// Guards against working on one folder while holding the lock of another. Both paths go through
// the same CombinePath call, so they are compared in the same form.
void CBatchHolder::checkLockInFolder(const PObj::CUnicodeString& folder) const
{
    if (!lockFile.IsLocked() ||
        PObj::FileSystem::CombinePath(PObj::CUnicodeString(), PObj::FileSystem::GetPath(lockFile.GetLockName())) !=
            PObj::FileSystem::CombinePath(PObj::CUnicodeString(), folder))
        POBJ_INTERNAL_ERROR();
}

// Creates a batch in a folder that is already locked, or in memory. A failure is shown as a
// warning and returned as false, unlike doOpenBatch, which passes the exception on.
bool CBatchHolder::createBatch(const PObj::CUnicodeString& folder)
{
    if (batch || folder.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    logLine(L"BATCH:: tryCreateBatch - ", folder);
    const bool memory = PObj::FileSystem::IsVirtualObject(folder);
    if (!memory)
        checkLockInFolder(folder);
    try {
        createBatchObject();
        // The mode has to be set between making the object and Create, because
        // setMemoryBatchParams rejects a batch that is already open.
        setMemoryBatchParams(batch.Ptr(), memory);
        batch->Create(folder);
    } catch (PObj::CException* e) {
        batch.Release();
        PObj::Warning(e);
        e->Delete();
    }
    // Also reached after a failure; updateBatchMode does nothing when there is no batch.
    updateBatchMode();
    if (batch)
        logLine(L"BATCH:: tryCreateBatch - success");
    return batch != nullptr;
}

void CBatchHolder::createBatchObject()
{
    if (batch)
        POBJ_INTERNAL_ERROR();
    batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
}

// Sets the memory flag and the mode together so that they cannot disagree. The current parameters
// are read first, so that the other settings survive.
void CBatchHolder::setMemoryBatchParams(IBatch* target, bool memory)
{
    if (target->IsOpened())
        POBJ_INTERNAL_ERROR();
    CBatchProcessingParams params = target->GetProcessingParams();
    if (memory)
        params.Flags |= Engine::BPF_MemoryBatch;
    else
        params.Flags &= ~static_cast<uint32_t>(Engine::BPF_MemoryBatch);
    params.Mode = memory ? Engine::BPM_Memory : Engine::BPM_Folder;
    target->SetProcessingParams(params);
}

void CBatchHolder::UpdateShellDebugOptions()
{
    updateBatchMode();
}

// Copies one debug option into the batch flags and keeps the other bits as they are. Runs after
// each successful create or open, and again when the debug options change.
void CBatchHolder::updateBatchMode()
{
    if (!batch)
        return;
    uint32_t flags = batch->GetProcessingParams().Flags;
    if (CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_DontCacheRecognizerSession))
        flags |= Engine::BPF_DontCacheRecognizerSession;
    else
        flags &= ~static_cast<uint32_t>(Engine::BPF_DontCacheRecognizerSession);
    batch->SetFlags(flags);
}

void CBatchHolder::doOpenBatch(const PObj::CUnicodeString& folder)
{
    if (batch || folder.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    logLine(L"BATCH:: tryOpenBatch - ", folder);
    // A lock is optional here: ordinary documents are opened without one. When one is held, it
    // must belong to this folder.
    if (lockFile.IsLocked())
        checkLockInFolder(folder);
    try {
        createBatchObject();
        setMemoryBatchParams(batch.Ptr(), false);
        batch->Open(folder);
    } catch (PObj::CException*) {
        // The object was made before Open failed. Releasing it keeps the rule that a set batch is
        // an opened one, and lets a second attempt pass the check at the top.
        batch.Release();
        throw;
    }
    updateBatchMode();
    logLine(L"BATCH:: tryOpenBatch - success");
}

// Returns true when the batch is open, and false only for an access-denied error that the caller
// asked to mask. Other failures are thrown on. On every failure the folder lock is released first,
// so no lock stays behind without a batch.
bool CBatchHolder::maskedOpenBatch(const PObj::CUnicodeString& folder, bool maskAccessDenied)
{
    try {
        doOpenBatch(folder);
        return true;
    } catch (PObj::CFileException* e) {
        unhookFolder();
        if (maskAccessDenied && e->ErrorType() == ERROR_ACCESS_DENIED) {
            e->Delete();
            return false;
        }
        throw;
    } catch (...) {
        unhookFolder();
        throw;
    }
}

bool CBatchHolder::queryCopyBatchFolder(const PObj::CUnicodeString& folder, PObj::CUnicodeString& target)
{
    // The original stays as it is: the copy goes into a new untitled folder, which this holder then
    // holds.
    target = tryHookNewUntitledPath();
    if (target.IsEmpty())
        return false;
    // The name is saved and the lock released before the half-made folder is deleted; the source
    // folder is not touched.
    if (!doCopyBatchFolder(folder, target)) {
        PObj::CUnicodeString made = target;
        unhookFolder();
        deleteBatchFolder(made);
        return false;
    }
    return true;
}

// Tries to open the folder as it is, and on two known failures offers a way on: an old version can
// be converted, a read-only document can be copied. False means that the user refused or the copy
// failed; other errors are thrown.
bool CBatchHolder::tryOpenBatch(const PObj::CUnicodeString& folder)
{
    bool readOnly = false;
    bool old = false;
    try {
        // If this call throws, readOnly keeps its false value, so old and readOnly are never both
        // true below.
        readOnly = !maskedOpenBatch(folder, true);
    } catch (PObj::CCheckException* e) {
        PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
        if (!support->IsOldVersionException(e))
            throw;
        e->Delete();
        old = true;
    }
    if (batch && batch->IsOpened())
        return true;
    // With this option an old document is converted where it lies; without it, a copy is
    // converted. The same value picks the question, so the text matches what will happen.
    const bool convertInPlace =
        CPelmDebugSupport::HasShellUIDebugAttribute(CPelmDebugSupport::SUI_OpenOldBatchImmediately);
    if (old) {
        if (!askYesNo(convertInPlace ? MSG_SH_CONVERT_FROM_OLD_VERSION : MSG_SH_COPY_CONVERT_FROM_OLD_VERSION, folder))
            return false;
    } else if (readOnly) {
        if (!askYesNo(MSG_SH_COPY_READONLY, folder))
            return false;
    } else {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    PObj::CUnicodeString target = folder;
    // A read-only document is always copied, and an old one only when it is not converted in
    // place. In the remaining case target is still the original folder.
    if ((readOnly || (old && !convertInPlace)) && !queryCopyBatchFolder(folder, target))
        return false;
    ShellBatchTools::CEngineModeSwitcher modes(0x20, 0);
    // Access denied is not masked this time, so a second failure throws and cannot be taken for a
    // read-only document again.
    maskedOpenBatch(target, false);
    if (old)
        GetShellStatistic()->OnOpenOldBatch();
    return true;
}

// The result says whether the caller should go on, not whether a batch is open. True without a
// batch means that the folder is not an untitled one or could not be locked; false means that the
// user declined and the folder was deleted.
bool CBatchHolder::tryOpenUntitledBatch(const PObj::CUnicodeString& folder, bool ask)
{
    if (batch)
        POBJ_INTERNAL_ERROR();
    if (!tryHookUntitledFolder(folder))
        return true;
    // A run without a user interface cannot ask: the folder it was named is opened as it is, never
    // deleted on an answer nobody gave.
    if (ask && !withoutUI()) {
        NSRef<NSAlert> alert = NSAlert::alertWithMessageText(MSG_RECOVER_DOCUMENT_TEXT1, MSG_RECOVER_DOCUMENT_BUTTON,
                                                             MSG_COMMON_CANCEL, nullptr, MSG_RECOVER_DOCUMENT_TEXT);
        // Any answer but the default button discards the document. The lock goes first, because it
        // lies inside the folder being deleted.
        if (alert->runModal() != NSAlertDefaultReturn) {
            unhookFolder();
            deleteBatchFolder(folder);
            return false;
        }
    }
    ShellBatchTools::CEngineModeSwitcher modes(0x20, 0);
    maskedOpenBatch(folder, false);
    return true;
}

// Tries the folder as an untitled batch first and falls back to an ordinary open when no batch
// came of it. restored is only ever set to true, so the caller must set it to false beforehand.
bool CBatchHolder::OpenBatch(const PObj::CUnicodeString& folder, bool& restored)
{
    if (batch)
        POBJ_INTERNAL_ERROR();
    if (!tryOpenUntitledBatch(folder, true))
        return false;
    if (batch) {
        restored = true;
        return true;
    }
    return tryOpenBatch(folder);
}

// Never asks, so it does not return false. True alone does not prove that a batch is open: a
// folder that could not be hooked gives true as well.
bool CBatchHolder::OpenUntitledBatch(const PObj::CUnicodeString& folder)
{
    if (batch)
        POBJ_INTERNAL_ERROR();
    return tryOpenUntitledBatch(folder, false);
}

bool CBatchHolder::TryOpenLostUntitledBatch()
{
    if (batch)
        POBJ_INTERNAL_ERROR();
    // Without a user interface nobody can be asked whether to recover a lost document: every lost
    // folder is kept for a run that can.
    if (withoutUI())
        return false;
    const PObj::CUnicodeString base = GetUntitledBaseFolder();
    const PObj::CUnicodeString prefix(UntitledFolderPrefix);
    std::vector<PObj::CUnicodeString> names;
    PObj::FileSystem::GetFilesInDir(base, prefix + L"*", names);
    for (const PObj::CUnicodeString& name : names) {
        try {
            if (name.Length() <= prefix.Length())
                continue;
            int number = -1;
            PObj::CUnicodeString rest = name.Mid(prefix.Length());
            // Only numbered folders are candidates. "Untitled.VQ12.7" leaves "7" and passes; a
            // name with a non-numeric or negative rest is skipped.
            if (!rest.Value(number, 10) || number < 0)
                continue;
            PObj::CUnicodeString folder = PObj::FileSystem::MergePath(base, name);
            if (!isOwnRealFolder(folder))
                continue;
            // The lock is tried before any question, so a folder held elsewhere is passed over.
            // tryOpenUntitledBatch hooks the same folder again, which hookFolder allows.
            if (tryHookUntitledFolder(folder)) {
                tryOpenUntitledBatch(folder, !isTestMode());
                // At most one document is offered per call, even when the user declines it. An
                // exception does not reach this line, so the loop then moves on to the next
                // folder.
                break;
            }
        } catch (PObj::CException* e) {
            e->Delete();
            unhookFolder();
        }
    }
    return batch && batch->IsOpened();
}

// Leaves an empty mark file next to the lock file. RemoveLeftJobFolders looks only at its
// presence, so marking twice does no harm.
void CBatchHolder::MarkJobFolder()
{
    if (!lockFile.IsLocked())
        POBJ_INTERNAL_ERROR();
    const PObj::CUnicodeString mark =
        PObj::FileSystem::Merge(PObj::FileSystem::GetPath(lockFile.GetLockName()), JobMarkFileName);
    const std::string path = narrow(mark);
    // O_NOFOLLOW makes the open fail if the mark's name is a link, so no file elsewhere is opened
    // through it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), mark);
    ::close(fd);
}

void CBatchHolder::RemoveLeftJobFolders()
{
    const PObj::CUnicodeString base = GetUntitledBaseFolder();
    const PObj::CUnicodeString prefix(UntitledFolderPrefix);
    std::vector<PObj::CUnicodeString> names;
    PObj::FileSystem::GetFilesInDir(base, prefix + L"*", names);
    for (const PObj::CUnicodeString& name : names) {
        try {
            const PObj::CUnicodeString folder = PObj::FileSystem::MergePath(base, name);
            if (!isOwnRealFolder(folder) ||
                !PObj::FileSystem::AccessFile(PObj::FileSystem::Merge(folder, JobMarkFileName), 0))
                continue;
            // A folder a living process holds is in use.
            CBatchHolder probe;
            if (!probe.tryHookUntitledFolder(folder))
                continue;
            // The probe has shown that the folder is free; its lock is given up before the tree is
            // removed.
            probe.unhookFolder();
            deleteBatchFolder(folder);
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
}

bool CBatchHolder::DeleteBatch()
{
    // Checked before the lock or the batch is touched, so a refused deletion leaves the holder as
    // it was. It also stands outside the try, so it is not turned into a warning here.
    if (batch && batch->GetProcessor() && batch->GetProcessor()->IsProcessing())
        PObj::GenerateCheck(ERR_SH_BATCH_DELETE_FAILED);
    try {
        if (lockFile.IsLocked())
            lockFile.Unlock(true);
        // The local reference keeps the batch alive while the member is cleared, so the holder is
        // already empty if Delete throws.
        PObj::CPtr<IBatch> detached = batch;
        batch.Release();
        if (detached && detached->IsOpened()) {
            detached->Delete();
        }
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        lockFile.Abort();
        return false;
    }
    return true;
}

// Deletes the batch when its folder is locked and the caller wants that, or when it lives in
// memory, whatever the caller wants. Otherwise the batch is closed and its files stay.
void CBatchHolder::doCloseBatch(bool deleteHooked)
{
    bool remove = deleteHooked && lockFile.IsLocked();
    if (!remove)
        remove = batch && batch->IsOpened() && PObj::FileSystem::IsVirtualObject(batch->GetPath());
    if (remove) {
        DeleteBatch();
        return;
    }
    PObj::CPtr<IBatch> detached = batch;
    batch.Release();
    if (detached && detached->IsOpened())
        detached->Close();
    // Unlocked only after Close, so the folder stays held while the batch is still being closed.
    if (lockFile.IsLocked())
        lockFile.Unlock(false);
}

void CBatchHolder::closeWithWarning(bool deleteHooked)
{
    try {
        doCloseBatch(deleteHooked);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        lockFile.Abort();
    }
}

// An untitled document is deleted with its folder, while one opened without a lock is just closed.
// CloseUntitledBatch keeps the untitled folder.
void CBatchHolder::CloseBatch()
{
    closeWithWarning(true);
}

void CBatchHolder::CloseUntitledBatch()
{
    if (!lockFile.IsLocked())
        POBJ_INTERNAL_ERROR();
    closeWithWarning(false);
}

void CBatchHolder::deleteBatchFolder(const PObj::CUnicodeString& folder)
{
    try {
        PObj::CUnicodeString canonicalFolder = PObj::FileSystem::CanonicalizePath(folder);
        PObj::CUnicodeString current = PObj::FileSystem::CanonicalizePath(L".");
        // Moves the process out of the folder before deleting it. The added slash keeps neighbours
        // apart: for "/a/U.1" the directory "/a/U.1/x" matches, but "/a/U.10" does not.
        if (current == canonicalFolder ||
            current.Left(canonicalFolder.Length() + 1) == canonicalFolder + L"/")
            SetCurrentDirectoryW(PObj::FileSystem::CombinePath(canonicalFolder, L"..").Ptr());
        SetFileAttributesW(folder.Ptr(), FILE_ATTRIBUTE_NORMAL);
        PObj::FileSystem::DelTree(folder, false);
    } catch (PObj::CException* e) {
        // Deletion is best effort: an error is dropped and the folder may remain.
        e->Delete();
    }
}

// A lock without a batch is not a valid resting state, so it is reported instead of being called
// empty.
bool CBatchHolder::isEmptyHolder() const
{
    if (!batch && lockFile.IsLocked())
        POBJ_INTERNAL_ERROR();
    return !batch;
}

bool CBatchHolder::doCopyBatchFolder(const PObj::CUnicodeString& source, const PObj::CUnicodeString& destination)
{
    return copyBatchFolder(source, destination);
}

bool CBatchHolder::copyBatchFolder(const PObj::CUnicodeString& source, const PObj::CUnicodeString& destination)
{
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    PObj::CPtr<ISimpleProgressDialog> dialog = session->CreateSimpleProgressDialog(MSG_SH_COPY_BATCH_FOLDER.Text());
    if (!dialog)
        dialog = PObj::CPtr<ISimpleProgressDialog>(new CSilentProgressDialog);
    dialog->SetSourceText(MSG_SH_COPY_BATCH_FOLDER.Text());
    dialog->SetComment(destination);
    // The callback gets a plain pointer to the dialog, so the dialog must outlive it; declaring
    // the dialog first ensures that.
    CFileOperationsCallback callback(dialog.Ptr(), source);
    // A source with no files counts as a failed copy, and queryCopyBatchFolder then removes the
    // target it made.
    if (!callback.GetFilesCount())
        return false;
    dialog->SetPercentage(0);
    if (PObj::FileSystem::AccessDir(destination))
        PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport")->PrepareCopyTarget(destination);
    bool copied = FileSystemEx::CopyTreeEx(source, destination, &callback);
    dialog->SetPercentage(100);
    return copied;
}
