// Send-to, mail a document and mail the page images, through the send-out plug-in or the call
// translator the application installs.
#include "../Tools/OperationTools.h"
#include "AutoTasks/MailOperations.h"
#include "AutoTasks/ExportOperations.h"
#include "AutoTasks/SerializeTools.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace TA {

namespace {

const PObj::CError ERR_TA_SENDTO_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_SENDTO_PROCESS_NO_PAGES", L"No pages to send.");
const PObj::CError ERR_TA_MAILDOC_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_MAILDOC_PROCESS_NO_PAGES", L"No pages to send by e-mail.");
const PObj::CError ERR_TA_MAILIMAGES_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_MAILIMAGES_PROCESS_NO_PAGES", L"No images to send by e-mail.");
const PObj::CMessage MSG_TA_MAILIMAGES_DEFAULT =
    OperationTools::RegisteredMessage(L"MSG_TA_MAILIMAGES_DEFAULT", L"image.%0");

PObj::CClassRegistrar<CSendToOperation> sendToRegistrar(L"AutoTasks.SendToOperation");
PObj::CClassRegistrar<CMailDocumentOperation> mailDocumentRegistrar(L"AutoTasks.MailDocumentOperaion");
PObj::CClassRegistrar<CMailImagesOperation> mailImagesRegistrar(L"AutoTasks.MailImagesOperation");

PObj::CPtr<ISendOut> newSendOut()
{
    return OperationTools::CreateAs<ISendOut>(L"SendOutClass");
}

// A hand-over answers 0, 1 or 2; anything else is an internal error at the line.
uint32_t checkedResult(uint32_t result, const char* sourcePath, int line)
{
    if (result > 2)
        PObj::GenerateInternalError(0, sourcePath, line);
    return result;
}

}  // namespace

CSendToOperationImpl::CSendToOperationImpl() : CModalOperationImplBase(L"AutoTasks.SendToOperation") {}

void CSendToOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"sendToDestination", settings.destination, SendToDestinationToStringTable);
}

bool CSendToOperationImpl::CanBeExecuted() const
{
    return newSendOut()->IsDestinationAvailable(settings.destination);
}

bool CSendToOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    const char path[] = "Source/Operations/SendToOperation";
    if (!OperationTools::CheckModalStep(step, context, path, 40))
        return true;
    PObj::check(context->GetPages().Size() > 0, ERR_TA_SENDTO_PROCESS_NO_PAGES);
    uint32_t result = 0;
    if (externalProcessor) {
        result = externalProcessor->SendTo(settings.destination, context->GetPages(), context->ProcessingCallback(),
                                           parentWindow);
    } else {
        result = newSendOut()->ExportAndSend(settings.destination, context->GetBatch()->GetExporter(),
                                             context->GetPages(), context->ProcessingCallback(), parentWindow);
    }
    processResult = checkedResult(result, path, 55);
    return true;
}

CMailDocumentOperationImpl::CMailDocumentOperationImpl() : CModalOperationImplBase(L"AutoTasks.MailDocumentOperaion") {}

void CMailDocumentOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"exportFormat", settings.exportFormat, BatchExportFormatToStringTable);
    XMLDDX_Attribute(ddx, L"nameTemplate", settings.nameTemplate);
    XMLDDX_Attribute(ddx, L"fileExportMode", settings.fileExportMode, FileExportModeToStringTable);
    XMLDDX_Attribute(ddx, L"toList", settings.toList);
    XMLDDX_Attribute(ddx, L"ShowForm", settings.showForm);
}

bool CMailDocumentOperationImpl::CanBeExecuted() const
{
    return newSendOut()->IsSendByMailAvailable();
}

bool CMailDocumentOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    const char path[] = "Source/Operations/MailDocumentOperation";
    if (!OperationTools::CheckModalStep(step, context, path, 40))
        return true;
    PObj::check(context->GetPages().Size() > 0, ERR_TA_MAILDOC_PROCESS_NO_PAGES);
    OperationTools::CheckPlainFileName(settings.nameTemplate);
    uint32_t result = 0;
    if (externalProcessor) {
        result = externalProcessor->SendByMail(settings.exportFormat, settings.fileExportMode, settings.nameTemplate,
                                               context->GetPages(), context->ProcessingCallback(), parentWindow,
                                               settings.toList, settings.showForm);
    } else {
        result = newSendOut()->ExportAndSendByMail(settings.exportFormat, settings.fileExportMode, settings.nameTemplate,
                                                   context->GetBatch()->GetExporter(), context->GetPages(),
                                                   context->ProcessingCallback(), parentWindow, settings.toList,
                                                   settings.showForm);
    }
    processResult = checkedResult(result, path, 57);
    return true;
}

CMailImagesOperationImpl::CMailImagesOperationImpl() : CModalOperationImplBase(L"AutoTasks.MailImagesOperation") {}

void CMailImagesOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"imageFormat", settings.imageFormat, ShellImageSaveFormatToStringTable);
    XMLDDX_Attribute(ddx, L"multipageFile", settings.multipageFile);
    XMLDDX_Attribute(ddx, L"imageName", settings.imageName);
    XMLDDX_Attribute(ddx, L"toList", settings.toList);
    XMLDDX_Attribute(ddx, L"showForm", settings.showForm);
}

bool CMailImagesOperationImpl::CanBeExecuted() const
{
    PObj::CPtr<IImage9Support> support = OperationTools::CreateAs<IImage9Support>(L"Engine.Image9Support");
    if (support->FindSaveFormat(settings.imageFormat) == -1)
        return false;
    return newSendOut()->IsSendByMailAvailable();
}

bool CMailImagesOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    const char path[] = "Source/Operations/MailImagesOperation";
    if (!OperationTools::CheckModalStep(step, context, path, 40))
        return true;
    PObj::check(context->GetPages().Size() > 0, ERR_TA_MAILIMAGES_PROCESS_NO_PAGES);
    PObj::CUnicodeString fileName = settings.imageName;
    if (fileName.IsEmpty()) {
        PObj::CPtr<IImage9Support> support = OperationTools::CreateAs<IImage9Support>(L"Engine.Image9Support");
        const int index = support->FindSaveFormat(settings.imageFormat);
        if (index == -1) {
            PObj::GenerateInternalError(0, path, 50);
            return true;
        }
        CImageFormatInfo info;
        support->GetSaveFormatInfo(index, info);
        fileName = OperationTools::MessageWith(MSG_TA_MAILIMAGES_DEFAULT, info.DefaultExtension);
    }
    OperationTools::CheckPlainFileName(fileName);
    const Engine::TFileExportMode mode = settings.multipageFile ? Engine::FEM_SingleFile : Engine::FEM_FilePerPage;
    processResult = saveAndMail(context, fileName, mode);
    return true;
}

uint32_t CMailImagesOperationImpl::saveAndMail(IExecuteContext* context, const PObj::CUnicodeString& fileName,
                                               Engine::TFileExportMode mode)
{
    const char path[] = "Source/Operations/MailImagesOperation";
    if (fileName.IsEmpty()) {
        PObj::GenerateInternalError(0, path, 70);
        return 0;
    }
    // The folder goes with everything in it when the call returns; the plug-in has copied or packed
    // the files by then.
    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(folder.GetName(), fileName);
    IBatchExporter* exporter = context->GetBatch()->GetExporter();
    PObj::CArray<PObj::CUnicodeString> files;
    exporter->GetImageFiles(settings.imageFormat, context->GetPages(), target, mode, files);
    uint32_t result =
        exporter->SaveImages(settings.imageFormat, context->GetPages(), target, mode, context->ProcessingCallback());
    IProcessingCallback* callback = context->ProcessingCallback();
    if (callback && !callback->IsCancelled() && !(result & PPR_NotAllRequiredPagesProcessed)) {
        const uint32_t sent = newSendOut()->SendByMail(files, parentWindow, settings.toList, true);
        result |= checkedResult(sent, path, 90);
    }
    return result;
}

}  // namespace TA
