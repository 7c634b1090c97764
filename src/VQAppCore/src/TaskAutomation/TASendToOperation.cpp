// The send-to operation of scenarios.
#include "VQAppCore/TASendToOperation.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "AutoTasks/ExportOperations.h"
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "ShellTools/ShellBatchTools.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/ExportOptionsSwitcher.h"
#include "VQAppCore/TAConversionTables.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TAOperation.h"
#include "Wemu/Window.h"

using WEMU::GetMainWindow;

using PObj::CUnicodeString;

namespace {

// Sends the recognized pages of a scenario to a chosen destination in a single step. Execute()
// hands sendBody() to RunSingleStep(); sendBody() checks the pages, puts the scenario's own export
// options in force if asked, and sendToDestination() then picks a route from the settings. The
// ordinary route runs a library operation that reaches the sender through a call translator and
// ends with the statistics. The settings are exchanged partly with the library operation, which
// holds just the destination, and partly with XML.
const PObj::CError ERR_SH_TA_SENDTO_PROCESS_NO_PAGES = [] {
    PObj::RegisterMessageText(L"ERR_SH_TA_SENDTO_PROCESS_NO_PAGES", L"No pages to send.");
    return PObj::CError(L"ERR_SH_TA_SENDTO_PROCESS_NO_PAGES");
}();

// The text is registered before the message object for the same id is made, so the id is known
// from the start.
PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_SH_TA_SENDTO_CAPTION = registeredMessage(L"MSG_SH_TA_SENDTO_CAPTION", L"Opening the document...");
const PObj::CMessage MSG_SH_TA_SENDTO_CLIPBOARD_CAPTION =
    registeredMessage(L"MSG_SH_TA_SENDTO_CLIPBOARD_CAPTION", L"Copying the document to the Clipboard...");
const PObj::CMessage MSG_SH_TA_SENDTO_DESCRIPTION =
    registeredMessage(L"MSG_SH_TA_SENDTO_DESCRIPTION", L"Opening the document in %0");
const PObj::CError ERR_SH_NO_READ_SOME_PAGES_SELECTED = [] {
    PObj::RegisterMessageText(L"ERR_SH_NO_READ_SOME_PAGES_SELECTED",
                              L"Some of the pages have not been recognized and cannot be saved.");
    return PObj::CError(L"ERR_SH_NO_READ_SOME_PAGES_SELECTED");
}();

// Makes the operation available under TAOT_SendTo during static initialisation.
const CTAOperationRegistrar<CTASendTo> sendToRegistrar(TAOT_SendTo);

// The entry with the null name closes the list, so a new mode goes in before it. The names are
// stored in scenario XML, and changing one would make existing scenarios unreadable for that
// attribute.
const PObj::CEnumItem sendToModeNames[] = {
    {CTASendToSettings::M_ShowDialog, L"showDialog"},
    {CTASendToSettings::M_Execute, L"execute"},
    {0, nullptr},
};

// A new empty file "<name>.pdf" that nobody else made, in the folder; its path.
CUnicodeString createExclusivePdf(const CUnicodeString& folder)
{
    // Process id and random number make a clash unlikely, as in "sendto-4321-1804289383.pdf"; if
    // the name is taken, the next round draws another, up to 100 times.
    for (int attempt = 0; attempt < 100; attempt++) {
        const CUnicodeString name = CUnicodeString(L"sendto-") + PObj::UnicodeStr(static_cast<long long>(getpid())) +
                                    L"-" + PObj::UnicodeStr(static_cast<long long>(rand())) + L".pdf";
        const CUnicodeString path = PObj::FileSystem::Merge(folder, name);
        const PObj::CString bytes = PObj::WideToUtf8(path.Ptr(), path.Length());
        // O_CREAT with O_EXCL checks and creates in one step, so two processes cannot both get the
        // same name. Mode 0600 limits the file to its owner.
        const int fd = open(bytes.Ptr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // The descriptor is not needed: the empty file holds the name, and the export later
            // works by path.
            close(fd);
            return path;
        }
        // EEXIST means just that the name is taken and leads to the next attempt. Other errors
        // would repeat with a new name as well, so they are thrown at once.
        if (errno != EEXIST)
            PObj::ThrowFileException(errno == EACCES ? 5 : 3, path);
    }
    PObj::ThrowFileException(80, folder);
}

// Removes the file when the scope is left by an exception (or always, when asked).
class CRemoveOnFailure {
public:
    // The number of exceptions in flight is recorded here and compared in the destructor.
    // Comparing counts, rather than testing for any exception, keeps the guard right when it is
    // itself created during unwinding.
    explicit CRemoveOnFailure(const CUnicodeString& path) : path(path), uncaught(std::uncaught_exceptions()) {}
    ~CRemoveOnFailure()
    {
        // The file stays if Keep() was called and no new exception is in flight; in the other
        // cases it is unlinked.
        if (std::uncaught_exceptions() == uncaught && kept)
            return;
        const PObj::CString bytes = PObj::WideToUtf8(path.Ptr(), path.Length());
        unlink(bytes.Ptr());
    }
    void Keep() { kept = true; }

private:
    CUnicodeString path;
    int uncaught;
    bool kept = false;
};

}  // namespace

bool CTASendTo::CanBeExecute() const
{
    // The destination matters for direct execution alone; in the other mode its availability is
    // not asked.
    if (settings.mode != CTASendToSettings::M_Execute)
        return true;
    return CreateSendOut()->IsDestinationAvailable(settings.sendToDestination);
}

bool CTASendTo::Execute(int step, CTAExecuteContext* context)
{
    return RunSingleStep(step, [&] { sendBody(context); });
}

void CTASendTo::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTASendTo::GetAction() const
{
    // Destination 0 is the Clipboard, which has its own caption since no document is opened.
    return settings.sendToDestination == 0 ? MSG_SH_TA_SENDTO_CLIPBOARD_CAPTION.Text() : MSG_SH_TA_SENDTO_CAPTION.Text();
}

CUnicodeString CTASendTo::GetProcessComments(const CTABatchCallbacksState&) const
{
    // The Clipboard caption already says everything, so there is no destination name to add.
    if (settings.sendToDestination == 0)
        return CUnicodeString();
    const CUnicodeString name = getSendToFormatName(settings.sendToDestination);
    return MSG_SH_TA_SENDTO_DESCRIPTION.Format(&name, 1);
}

void CTASendTo::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                     IXMLDDXObject::TMode mode)
{
    TA::ISendToOperation* sendTo = operation ? dynamic_cast<TA::ISendToOperation*>(operation) : nullptr;
    if (sendTo == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == IXMLDDXObject::modeWrite) {
        sendTo->Settings().destination = settings.sendToDestination;
    } else {
        // The library operation knows a destination but no mode, so a read starts from M_Execute.
        // The "mode" attribute is exchanged afterwards when there is an element.
        settings.mode = CTASendToSettings::M_Execute;
        settings.sendToDestination = sendTo->Settings().destination;
    }
    // Without an element the remaining settings, export options included, keep their values.
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"sendToKindle", settings.sendToKindle);
    XMLDDX_Attribute(ddx, L"mode", settings.mode, sendToModeNames);
    XMLDDX_Attribute(ddx, L"optionsMode", settings.optionsMode, TAConversionTables::TAUseOptionsModeTable);
    XMLDDX_Attribute(ddx, L"sendToAcrobatAsPDFA", settings.sendToAcrobatAsPDFA);
    ExchangeTAExportOptions(ddx, L"ExportSettings", settings.exportOptions);
}

void CTASendTo::sendBody(CTAExecuteContext* context)
{
    // Both checks throw before the lock and the callback helper are set up, so a refused send
    // leaves no state to undo. The empty list is tested first to give its own message.
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_SENDTO_PROCESS_NO_PAGES);
    PObj::check(ShellBatchTools::IsAllPagesRecognized(context->GetPages()), ERR_SH_NO_READ_SOME_PAGES_SELECTED);
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    if (settings.mode != CTASendToSettings::M_Execute) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (settings.optionsMode == 1) {
        // The switcher lives until the end of this block, so the send has to be called inside it
        // to run with the scenario's export options.
        CExportOptionsSwitcher switcher(GetPacketDoc()->Batch()->GetOptions(), settings.exportOptions.Ptr());
        sendToDestination(context);
    } else {
        sendToDestination(context);
    }
}

void CTASendTo::sendToDestination(CTAExecuteContext* context)
{
    // A difference in count means that part of the batch is being sent. With 10 pages in the batch
    // and 3 in the context an information message is posted, but the send goes on.
    if (GetPacketDoc()->Batch()->GetPages()->GetCount() != context->GetPages().Size()) {
        if (IProcessingCallback* callback = context->ProcessingCallback())
            callback->NotifyProcessingMessage(MSG_SH_EXPORT_SELECTED_PAGE_FROM_SEPARATE_BATCH.Text(), Engine::WS_Info);
    }
    // The order decides: sendToKindle wins whatever the destination is, and the PDF/A flag counts
    // for destination 4 alone. Destination 3 with the flag set still takes the ordinary route.
    if (settings.sendToKindle)
        kindleRoute(context);
    else if (settings.sendToDestination == 4 && settings.sendToAcrobatAsPDFA)
        pdfaRoute(context);
    else
        ordinaryRoute(context, settings.sendToDestination);
}

void CTASendTo::ordinaryRoute(CTAExecuteContext* context, int destination)
{
    PObj::CPtr<TA::ISendToOperation> operation =
        PObj::CreateObject<TA::ISendToOperation>(L"AutoTasks.SendToOperation");
    operation->Settings().destination = destination;
    operation->SetParentWindow(GetMainWindow());
    // Through this translator the library operation calls back into SendTo(), which finds the
    // exporter and does the sending.
    operation->SetExternalProcessor(new CSendToCallTranslator);
    // The library operation is expected to finish in its first step, so false is an error here and
    // not a request for another step.
    if (!operation->Execute(0, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    // Without a callback nobody can have cancelled, so the send is counted; a callback that
    // reports cancellation keeps it out of the statistics.
    IProcessingCallback* callback = context->ProcessingCallback();
    if (callback == nullptr || !callback->IsCancelled())
        GetShellStatistic()->OnSendToExport(context->GetPages(), destination);
}

void CTASendTo::pdfaRoute(CTAExecuteContext* context)
{
    // The file is made exclusively in the batch's private temporary folder, so that nothing else
    // can stand at its name, and it goes again when the route does not hand it on.
    const CUnicodeString path = createExclusivePdf(context->GetBatch()->GetTempPath());
    // Created directly after the file, so that an exception from any of the steps below removes
    // it.
    CRemoveOnFailure remove(path);
    PObj::CPtr<TA::IExportOperation> operation = PObj::CreateObject<TA::IExportOperation>(L"AutoTasks.ExportOperation");
    TA::CExportOperationSettings& exportSettings = operation->Settings();
    exportSettings.exportFormat = Engine::BEF_PDFA;
    exportSettings.fileExportMode = Engine::FEM_SingleFile;
    // The export settings take folder and file name separately, so the path is split again; both
    // halves must come from the same path to hit the reserved file.
    exportSettings.filePath = PObj::FileSystem::GetDrivePath(path);
    exportSettings.fileName = PObj::FileSystem::GetNameExt(path);
    exportSettings.needCreateTimeStampFolder = false;
    exportSettings.openAfterExport = false;
    operation->SetExternalProcessor(new CExportToFileCallTranslator);
    if (!operation->Execute(0, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    PObj::CPtr<::ISendOut> sendOut = CreateSendOut();
    // Handing the PDF/A file to Acrobat is not available on this platform.
    POBJ_INTERNAL_ERROR();
}

void CTASendTo::kindleRoute(CTAExecuteContext* context)
{
    CShellSettings* shellSettings = GetShellSettings();
    // The dialog works on local values, so what the user enters does not change the stored
    // settings here.
    CUnicodeString account = shellSettings->KindleAccountName;
    CUnicodeString fileName = shellSettings->KindleFileName;
    Engine::TFileExportMode mode = Engine::FEM_SingleFile;
    if (!CPacketDoc::ShowSendToKindleDlg(mode, account, fileName)) {
        // Leaving the dialog counts as cancelling the run, not as an error.
        context->GetUI()->SetCancelled(true);
        return;
    }
    // Sending to Kindle is not available on this platform.
    POBJ_INTERNAL_ERROR();
}

// Copies the settings into a new object and nothing of a current run. The caller receives a plain
// pointer and has to take charge of the object.
CTAOperation* CTASendTo::Clone() const
{
    CTASendTo* copy = new CTASendTo;
    copy->settings = settings;
    return copy;
}
