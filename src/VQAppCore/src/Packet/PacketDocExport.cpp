// The document's export, send and mail actions: each runs one operation modally over the pages.
#include "VQAppCore/PacketDoc.h"

#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PacketMessages.h"
#include "ShellTools/PIDL.h"
#include "Wemu/Shell.h"

using PObj::CUnicodeString;

// Builds a scenario holding a single operation and runs it modally over the given pages. The
// public Do… methods create the scenario on the stack, let a matching add…Operation method append
// and configure the operation, and pass it to doExecuteModalScenario with a title;
// needShowProcessDialog decides from the pages whether progress is shown. The add…Operation
// methods share one pattern: append through appendOperation, copy the settings, change some fields
// and write them back. Page collection and user prompts happen before these methods are called.
bool needShowProcessDialog(const CBatchPagesArray& pages);

namespace {

const PObj::CMessage MSG_SH_SAVING_TO_FILE = PacketMessages::Message(L"MSG_SH_SAVING_TO_FILE", L"Saving to file");
const PObj::CMessage MSG_SH_SENDING_TO_EXTERN_APP =
    PacketMessages::Message(L"MSG_SH_SENDING_TO_EXTERN_APP", L"Sending results to an external application");
const PObj::CMessage MSG_SH_SEND_TO_KINDLE_OPERATION =
    PacketMessages::Message(L"MSG_SH_SEND_TO_KINDLE_OPERATION", L"Send to Kindle");
const PObj::CMessage MSG_SH_EMAIL_OPERATION = PacketMessages::Message(L"MSG_SH_EMAIL_OPERATION", L"E-mail to");
const PObj::CMessage MSG_SH_SAVING_IMAGE = PacketMessages::Message(L"MSG_SH_SAVING_IMAGE", L"Saving images to file");
const PObj::CError ERR_SH_NO_READ_SOME_PAGES_SELECTED = PacketMessages::Error(
    L"ERR_SH_NO_READ_SOME_PAGES_SELECTED", L"Some of the pages have not been recognized and cannot be saved.");

// Adds an operation of the given type and returns it as its concrete class. The type code and the
// template argument must belong together, as TAOT_Export and CTAExport do; the dynamic_cast turns
// a mismatch into an internal error instead of a wrongly typed pointer. The new operation is found
// as the last one, so nothing may be added between the two calls. Callers configure it through the
// pointer and don't delete it.
template <typename TOperation>
TOperation* appendOperation(CTAScenario& scenario, TTAOperationType type)
{
    scenario.AddByType(type, -1);
    TOperation* operation = dynamic_cast<TOperation*>(scenario.LastOperation());
    if (operation == nullptr)
        POBJ_INTERNAL_ERROR();
    return operation;
}

}  // namespace

void CPacketDoc::DoSaveAs(const CBatchPagesArray& pages, Engine::TBatchExportFormat format,
                          Engine::TFileExportMode mode, const CUnicodeString& path, bool openAfterSave)
{
    // Both conditions are the caller's duty: by this point the page list has been trimmed and the
    // user has confirmed, so a failure is a programming error and not a message for the user.
    if (!HasBatch() || pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    CTAScenario scenario;
    addSaveDocumentOperation(scenario, format, mode, path, openAfterSave);
    doExecuteModalScenario(scenario, MSG_SH_SAVING_TO_FILE.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

// The destination travels as a plain int, into which the caller's TSendToDestination converts.
void CPacketDoc::DoSendTo(const CBatchPagesArray& pages, int destination)
{
    if (!HasBatch() || pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    CTAScenario scenario;
    addSendDocomentOperation(scenario, destination);
    doExecuteModalScenario(scenario, MSG_SH_SENDING_TO_EXTERN_APP.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

void CPacketDoc::DoEMail(const CBatchPagesArray& pages, Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                         CUnicodeString recipients, const CUnicodeString& nameTemplate, bool eBookReader)
{
    if (!HasBatch() || pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    // One unrecognised page is enough to refuse the whole mail. The command target normally drops
    // such pages beforehand, so this protects against callers that skip that step; unlike the
    // check above, it reports an error meant for the user.
    PObj::check(IsAllPagesRecognized(pages), ERR_SH_NO_READ_SOME_PAGES_SELECTED);
    CTAScenario scenario;
    // The one eBookReader flag sets two opposite options: ordinary mail asks for statistics and
    // isn't marked as Kindle, while an e-book mail is marked and doesn't ask for them. The flag
    // also picks the operation title.
    addMailDocumentOperation(scenario, format, mode, recipients, nameTemplate, !eBookReader, eBookReader);
    const CUnicodeString text = eBookReader ? MSG_SH_SEND_TO_KINDLE_OPERATION.Text() : MSG_SH_EMAIL_OPERATION.Text();
    doExecuteModalScenario(scenario, text, needShowProcessDialog(pages), pages, nullptr, nullptr);
}

// The caller must ensure there is a batch and at least one page; saveImages checks the first and
// callSaveImagesDialog the second. Folder and file name come already split, and oneFile must be
// true only for a format that can hold several pages.
void CPacketDoc::DoSavePageAsImage(const CBatchPagesArray& pages, Engine::TShellImageSaveFormat format,
                                   const CUnicodeString& folder, const CUnicodeString& fileName, bool oneFile)
{
    CTAScenario scenario;
    addSaveImageOperation(scenario, format, folder, fileName, oneFile);
    doExecuteModalScenario(scenario, MSG_SH_SAVING_IMAGE.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

// Needs no recognised pages, since the images are sent and not the text. It shares its title with
// ordinary document mail.
void CPacketDoc::DoMailPageAsImage(const CBatchPagesArray& pages, Engine::TShellImageSaveFormat format, bool oneFile)
{
    if (!HasBatch() || pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    CTAScenario scenario;
    addMailImageOperation(scenario, format, oneFile);
    doExecuteModalScenario(scenario, MSG_SH_EMAIL_OPERATION.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

void CPacketDoc::DoSaveToWeb(const CBatchPagesArray& pages, Engine::TBatchExportFormat format,
                             Engine::TFileExportMode mode, const CPIDL& folder, const CUnicodeString& text)
{
    if (!HasBatch() || pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    CTAScenario scenario;
    addSaveToWebOperation(scenario, format, mode, folder, text);
    doExecuteModalScenario(scenario, MSG_SH_SAVING_TO_FILE.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

// The desktop's e-book reader dialog has no counterpart on this platform.
bool CPacketDoc::ShowSendToKindleDlg(Engine::TFileExportMode&, CUnicodeString&, CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

// Returns whether the shell accepted the launch, not whether the opened program has finished or
// managed to read the file.
bool CPacketDoc::openFile(const CUnicodeString& path, HWND window)
{
    SHELLEXECUTEINFOW info = {};
    // The shell uses this size to tell which version of the structure it was given, and the call
    // fails without it. The fields not set here stay zero from the initialiser.
    info.cbSize = sizeof info;
    // Makes the call wait until the launch itself is complete, so it also works on a thread that
    // ends soon afterwards or runs no message loop.
    info.fMask = SEE_MASK_NOASYNC;
    info.hwnd = window;
    // With no verb given, the shell uses the default action for the file type.
    info.lpVerb = nullptr;
    // Points into the caller's string, which therefore has to stay unchanged until the call
    // returns.
    info.lpFile = path.Ptr();
    info.nShow = 10;
    return ShellExecuteExW(&info) != FALSE;
}

void CPacketDoc::addSaveDocumentOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                          Engine::TFileExportMode mode, const CUnicodeString& path, bool openAfterSave)
{
    CTAExport* operation = appendOperation<CTAExport>(scenario, TAOT_Export);
    // A local copy: the changes reach the operation only through SetSettings at the end. Starting
    // from the operation's own settings keeps the values of the fields not named here. The other
    // add…Operation methods that configure an operation rely on the same order.
    CTAExportSettings settings = operation->GetSettings();
    settings.mode = CTAExportSettings::M_Execute;
    settings.exportFormat = format;
    settings.fileExportMode = mode;
    // The full path is stored in two parts, folder and name, so the caller must pass a complete
    // path that already has its extension.
    settings.filePath = PObj::FileSystem::GetDrivePath(path);
    settings.fileName = PObj::FileSystem::GetNameExt(path);
    // Opening is left to the operation; for exports of several files the command target passes
    // false and opens the folder itself.
    settings.openAfterExport = openAfterSave;
    operation->SetSettings(settings);
}

void CPacketDoc::addSendDocomentOperation(CTAScenario& scenario, int destination)
{
    CTASendTo* operation = appendOperation<CTASendTo>(scenario, TAOT_SendTo);
    CTASendToSettings settings = operation->GetSettings();
    settings.mode = 1;
    settings.sendToDestination = destination;
    operation->SetSettings(settings);
}

void CPacketDoc::addMailDocumentOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                          Engine::TFileExportMode mode, const CUnicodeString& recipients,
                                          const CUnicodeString& nameTemplate, bool needSendStatistic, bool isKindle)
{
    CTAMailDocument* operation = appendOperation<CTAMailDocument>(scenario, TAOT_MailDocument);
    CTAMailDocumentSettings settings = operation->GetSettings();
    settings.exportFormat = format;
    settings.fileExportMode = mode;
    // Empty for ordinary mail. The form is requested just below, whatever the recipients are.
    settings.toList = recipients;
    settings.nameTemplate = nameTemplate;
    settings.ShowForm = true;
    settings.needSendStatistic = needSendStatistic;
    settings.isKindle = isKindle;
    operation->SetSettings(settings);
}

// Short form for mail without preset recipients or attachment name: those fields, the form flag
// and the Kindle mark keep the values the new operation came with, while statistics are always
// asked for.
void CPacketDoc::addMailDocumentOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                          Engine::TFileExportMode mode)
{
    CTAMailDocument* operation = appendOperation<CTAMailDocument>(scenario, TAOT_MailDocument);
    CTAMailDocumentSettings settings = operation->GetSettings();
    settings.exportFormat = format;
    settings.fileExportMode = mode;
    settings.needSendStatistic = true;
    operation->SetSettings(settings);
}

void CPacketDoc::addSaveImageOperation(CTAScenario& scenario, Engine::TShellImageSaveFormat format,
                                       const CUnicodeString& folder, const CUnicodeString& fileName, bool oneFile)
{
    CTASaveImages* operation = appendOperation<CTASaveImages>(scenario, TAOT_SaveImages);
    CTASaveImagesSettings settings = operation->GetSettings();
    settings.mode = 1;
    settings.imageSaveFormat = format;
    // The flag becomes an export mode here: with five pages, true asks for a single file and false
    // for a file per page.
    settings.fileExportMode = oneFile ? Engine::FEM_SingleFile : Engine::FEM_FilePerPage;
    settings.filePath = folder;
    settings.fileName = fileName;
    operation->SetSettings(settings);
}

// Here the single-file choice stays a plain flag, where saving images translates it into an export
// mode. The form is always requested, since no recipient is passed in.
void CPacketDoc::addMailImageOperation(CTAScenario& scenario, Engine::TShellImageSaveFormat format, bool oneFile)
{
    CTAMailImages* operation = appendOperation<CTAMailImages>(scenario, TAOT_MailImages);
    CTAMailImagesSettings settings = operation->GetSettings();
    settings.imageFormat = format;
    settings.multipageFile = oneFile;
    settings.showForm = true;
    operation->SetSettings(settings);
}

// Saving to a web folder has no counterpart on this platform.
void CPacketDoc::addSaveToWebOperation(CTAScenario&, Engine::TBatchExportFormat, Engine::TFileExportMode, const CPIDL&,
                                       const CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();
}
