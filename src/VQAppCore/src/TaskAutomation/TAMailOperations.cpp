// The mail operations of scenarios.
#include "VQAppCore/TAMailOperations.h"

#include "PObj/Base.h"
#include "PObj/Object.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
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

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

PObj::CError registeredError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

const PObj::CError ERR_SH_TA_MAILDOC_PROCESS_NO_PAGES =
    registeredError(L"ERR_SH_TA_MAILDOC_PROCESS_NO_PAGES", L"No pages to mail.");
const PObj::CError ERR_SH_TA_MAILIMAGES_PROCESS_NO_PAGES =
    registeredError(L"ERR_SH_TA_MAILIMAGES_PROCESS_NO_PAGES", L"No images to mail.");
const PObj::CMessage MSG_SH_TA_MAILTO_PROGRESS_CAPTION =
    registeredMessage(L"MSG_SH_TA_MAILTO_PROGRESS_CAPTION", L"Creating an e-mail attachment...");
const PObj::CMessage MSG_SH_TA_MAILTO_PROGRESS_DESCRIPTION =
    registeredMessage(L"MSG_SH_TA_MAILTO_PROGRESS_DESCRIPTION", L"Creating a %0 attachment.");
const PObj::CMessage MSG_SH_TA_SEND_TO_KINDLE_CAPTION =
    registeredMessage(L"MSG_SH_TA_SEND_TO_KINDLE_CAPTION", L"Send to Kindle...");
const PObj::CMessage MSG_SH_TA_SEND_TO_KINDLE_DESCRIPTION =
    registeredMessage(L"MSG_SH_TA_SEND_TO_KINDLE_DESCRIPTION", L"Creates a document and sends it to Kindle");
const PObj::CMessage MSG_SH_TA_MAILIMAGES_PROCESS_PROGRESS = registeredMessage(
    L"MSG_SH_TA_MAILIMAGES_PROCESS_PROGRESS", L"Creating an e-mail with images attached in %0 format");

// The export-command groups of mail and of sending to Kindle.
const int mailCommandGroup = 40885;
const int kindleCommandGroup = 40219;

const CTAOperationRegistrar<CTAMailDocument> mailDocumentRegistrar(TAOT_MailDocument);
const CTAOperationRegistrar<CTAMailImages> mailImagesRegistrar(TAOT_MailImages);


}  // namespace

// ------------------------------------------------------------------------------------------------
// CTAMailDocument

bool CTAMailDocument::Execute(int step, CTAExecuteContext* context)
{
    return RunSingleStep(step, [&] { mailBody(context); });
}

void CTAMailDocument::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTAMailDocument::GetAction() const
{
    return settings.isKindle ? MSG_SH_TA_SEND_TO_KINDLE_CAPTION.Text() : MSG_SH_TA_MAILTO_PROGRESS_CAPTION.Text();
}

CUnicodeString CTAMailDocument::GetProcessComments(const CTABatchCallbacksState&) const
{
    if (settings.isKindle)
        return MSG_SH_TA_SEND_TO_KINDLE_DESCRIPTION.Text();
    const CUnicodeString name = GetBatchExportFormatName(static_cast<Engine::TBatchExportFormat>(settings.exportFormat));
    return MSG_SH_TA_MAILTO_PROGRESS_DESCRIPTION.Format(&name, 1);
}

void CTAMailDocument::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                           IXMLDDXObject::TMode mode)
{
    TA::IMailDocumentOperation* mailOperation =
        operation ? dynamic_cast<TA::IMailDocumentOperation*>(operation) : nullptr;
    if (mailOperation == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    TA::CMailDocumentOperationSettings& library = mailOperation->Settings();
    if (mode == IXMLDDXObject::modeWrite) {
        library.exportFormat = static_cast<Engine::TBatchExportFormat>(settings.exportFormat);
        library.fileExportMode = static_cast<Engine::TFileExportMode>(settings.fileExportMode);
        library.nameTemplate = settings.nameTemplate;
        library.toList = settings.toList;
        library.showForm = settings.ShowForm;
    } else {
        settings.exportFormat = library.exportFormat;
        settings.fileExportMode = library.fileExportMode;
        settings.nameTemplate = library.nameTemplate;
        settings.toList = library.toList;
        settings.ShowForm = library.showForm;
    }
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"needSendStatistic", settings.needSendStatistic);
    XMLDDX_Attribute(ddx, L"isKindle", settings.isKindle);
    XMLDDX_Attribute(ddx, L"optionMode", settings.optionMode, TAConversionTables::TAUseOptionsModeTable);
    ExchangeTAExportOptions(ddx, L"ExportSettings", settings.exportOptions);
}

void CTAMailDocument::mailBody(CTAExecuteContext* context)
{
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_MAILDOC_PROCESS_NO_PAGES);
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    const Engine::TBatchExportFormat format = static_cast<Engine::TBatchExportFormat>(settings.exportFormat);
    GetShellSettings()->SaveToFormat = format;
    if (CMainFrame* frame = GetMainFrame())
        frame->SetLastExportCommand(
            ExportInfo::GetBestCommand(settings.isKindle ? kindleCommandGroup : mailCommandGroup, format));
    if (settings.optionMode == 1) {
        CExportOptionsSwitcher switcher(GetPacketDoc()->Batch()->GetOptions(), settings.exportOptions.Ptr());
        mail(context);
    } else {
        mail(context);
    }
}

void CTAMailDocument::mail(CTAExecuteContext* context)
{
    PObj::CPtr<TA::IMailDocumentOperation> operation =
        PObj::CreateObject<TA::IMailDocumentOperation>(L"AutoTasks.MailDocumentOperaion");
    TA::CMailDocumentOperationSettings& library = operation->Settings();
    library.exportFormat = static_cast<Engine::TBatchExportFormat>(settings.exportFormat);
    library.fileExportMode = static_cast<Engine::TFileExportMode>(settings.fileExportMode);
    library.nameTemplate = settings.nameTemplate;
    library.toList = settings.toList;
    library.showForm = settings.ShowForm;
    operation->SetParentWindow(GetMainWindow());
    operation->SetExternalProcessor(new CSendByMailCallTranslator);
    if (!operation->Execute(0, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    if (!context->GetUI()->IsCancelled() && settings.needSendStatistic)
        GetShellStatistic()->OnMailExport(context->GetPages(), library.exportFormat);
}

// ------------------------------------------------------------------------------------------------
// CTAMailImages

bool CTAMailImages::CanBeExecute() const
{
    PObj::CPtr<IImage9Support> support = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
    return support->IsSaveFileFormatSupported(static_cast<Engine::TShellImageSaveFormat>(settings.imageFormat));
}

bool CTAMailImages::Execute(int step, CTAExecuteContext* context)
{
    if (step != 0) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    mailBody(context);
    return true;
}

void CTAMailImages::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTAMailImages::GetAction() const
{
    return MSG_SH_TA_MAILTO_PROGRESS_CAPTION.Text();
}

CUnicodeString CTAMailImages::GetProcessComments(const CTABatchCallbacksState&) const
{
    const CUnicodeString name = GetSaveImageFormatName(settings.imageFormat);
    return MSG_SH_TA_MAILIMAGES_PROCESS_PROGRESS.Format(&name, 1);
}

void CTAMailImages::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement*,
                                         IXMLDDXObject::TMode mode)
{
    TA::IMailImagesOperation* mailOperation = operation ? dynamic_cast<TA::IMailImagesOperation*>(operation) : nullptr;
    if (mailOperation == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    TA::CMailImagesOperationSettings& library = mailOperation->Settings();
    if (mode == IXMLDDXObject::modeWrite) {
        library.imageFormat = static_cast<Engine::TShellImageSaveFormat>(settings.imageFormat);
        library.multipageFile = settings.multipageFile;
        library.imageName = settings.imageName;
        library.toList = settings.toList;
        library.showForm = settings.showForm;
    } else {
        settings.imageFormat = library.imageFormat;
        settings.multipageFile = library.multipageFile;
        settings.imageName = library.imageName;
        settings.toList = library.toList;
        settings.showForm = library.showForm;
    }
}

void CTAMailImages::mailBody(CTAExecuteContext* context)
{
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_MAILIMAGES_PROCESS_NO_PAGES);
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    PObj::CPtr<TA::IMailImagesOperation> operation =
        PObj::CreateObject<TA::IMailImagesOperation>(L"AutoTasks.MailImagesOperation");
    TA::CMailImagesOperationSettings& library = operation->Settings();
    library.imageFormat = static_cast<Engine::TShellImageSaveFormat>(settings.imageFormat);
    library.multipageFile = settings.multipageFile;
    library.imageName = settings.imageName;
    library.toList = settings.toList;
    library.showForm = settings.showForm;
    operation->SetParentWindow(GetMainWindow());
    if (!operation->Execute(0, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    CBatchProcessUI* ui = context->GetUI();
    if (!ui->IsCancelled() && !ui->HasAnyAttribute(CBatchProcessUI::A_Severity2Messages))
        GetShellStatistic()->OnSendToImage(context->GetPages(), library.imageFormat);
}

CTAOperation* CTAMailDocument::Clone() const
{
    CTAMailDocument* copy = new CTAMailDocument;
    copy->settings = settings;
    return copy;
}

CTAOperation* CTAMailImages::Clone() const
{
    CTAMailImages* copy = new CTAMailImages;
    copy->settings = settings;
    return copy;
}
