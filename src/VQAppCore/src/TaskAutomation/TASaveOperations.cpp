// The save operations of scenarios.
#include "VQAppCore/TASaveOperations.h"

#include "Cocoa/NSURL.h"
#include "Cocoa/NSWorkspace.h"
#include "PObj/Base.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "VQAppCore/DialogHelpers.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TAOperation.h"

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

const PObj::CError ERR_SH_TA_SAVE_BATCH_CANTCOPY_BACKGROUND = registeredError(
    L"ERR_SH_TA_SAVE_BATCH_CANTCOPY_BACKGROUND", L"Cannot save document while background process is active.");
const PObj::CError ERR_SH_TA_SAVEIMAGES_PROCESS_NO_PAGES =
    registeredError(L"ERR_SH_TA_SAVEIMAGES_PROCESS_NO_PAGES", L"No images to save.");
const PObj::CMessage MSG_SH_TA_SAVE_BATCH_PROGRESS_CAPTION =
    registeredMessage(L"MSG_SH_TA_SAVE_BATCH_PROGRESS_CAPTION", L"Saving the document...");
const PObj::CMessage MSG_SH_SAVE_BLOCKS_OPERATION_NAME =
    registeredMessage(L"MSG_SH_SAVE_BLOCKS_OPERATION_NAME", L"Saving the area template...");
const PObj::CMessage MSG_SH_TA_SAVEIMAGES_PROGRESS_CAPTION =
    registeredMessage(L"MSG_SH_TA_SAVEIMAGES_PROGRESS_CAPTION", L"Saving images...");
const PObj::CMessage MSG_SH_TA_SAVEIMAGES_PROCESS_PROGRESS =
    registeredMessage(L"MSG_SH_TA_SAVEIMAGES_PROCESS_PROGRESS", L"Saving images in %0 format");

const CTAOperationRegistrar<CTASaveBatch> saveBatchRegistrar(TAOT_SaveBatch);
const CTAOperationRegistrar<CTASaveBlocks> saveBlocksRegistrar(TAOT_SaveBlocks);
const CTAOperationRegistrar<CTASaveImages> saveImagesRegistrar(TAOT_SaveImages);

const PObj::CEnumItem saveModeNames[] = {
    {0, L"showDialog"},
    {1, L"execute"},
    {0, nullptr},
};

// Runs the library operation to its end with step 0 and lets the context check its result.
void runLibraryOperation(TA::IOperation* operation, CTAExecuteContext* context)
{
    if (!operation->Execute(0, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// CTASaveBatch

bool CTASaveBatch::Execute(int step, CTAExecuteContext* context)
{
    if (step != 0) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    IBatchProcessor* processor = context->GetBatch()->GetProcessor();
    PObj::check(processor == nullptr || !processor->IsProcessing(), ERR_SH_TA_SAVE_BATCH_CANTCOPY_BACKGROUND);
    if (settings.mode == CTASaveBatchSettings::M_Execute) {
        PObj::CPtr<TA::ISaveBatchOperation> operation =
            PObj::CreateObject<TA::ISaveBatchOperation>(L"AutoTasks.SaveBatchOperation");
        operation->Settings() = settings.operationSettings;
        operation->Settings().batchPath = PrepareSaveBatchTarget(settings.operationSettings, GetPacketDoc()->GetBatchName());
        operation->Settings().isBatchNameIncluded = true;
        runLibraryOperation(operation.Ptr(), context);
        return true;
    }
    if (settings.mode == CTASaveBatchSettings::M_ShowDialog) {
        // Saving the document through a dialog is not available on this platform.
        POBJ_INTERNAL_ERROR();
        return true;
    }
    POBJ_INTERNAL_ERROR();
    return true;
}

void CTASaveBatch::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTASaveBatch::GetAction() const
{
    return MSG_SH_TA_SAVE_BATCH_PROGRESS_CAPTION.Text();
}

CUnicodeString CTASaveBatch::GetProcessComments(const CTABatchCallbacksState&) const
{
    return CUnicodeString();
}

void CTASaveBatch::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                        IXMLDDXObject::TMode mode)
{
    TA::ISaveBatchOperation* save = operation ? dynamic_cast<TA::ISaveBatchOperation*>(operation) : nullptr;
    if (save == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == IXMLDDXObject::modeWrite) {
        save->Settings() = settings.operationSettings;
    } else {
        settings.mode = CTASaveBatchSettings::M_Execute;
        settings.operationSettings = save->Settings();
    }
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"mode", settings.mode, saveModeNames);
}

// ------------------------------------------------------------------------------------------------
// CTASaveBlocks

bool CTASaveBlocks::Execute(int step, CTAExecuteContext* context)
{
    if (step != 0) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    PObj::CPtr<TA::ISaveBlocksOperation> operation =
        PObj::CreateObject<TA::ISaveBlocksOperation>(L"AutoTasks.SaveBlocksOperation");
    operation->Settings().fileName = settings.fileName;
    struct CRunning {
        PObj::CPtr<TA::ISaveBlocksOperation>& held;
        ~CRunning() { held = PObj::CPtr<TA::ISaveBlocksOperation>(); }
    } running{runningOperation};
    runningOperation = operation;
    runLibraryOperation(operation.Ptr(), context);
    return true;
}

bool CTASaveBlocks::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return runningOperation ? runningOperation->IsPageLockedForProcessing(page) : false;
}

void CTASaveBlocks::GetProcessingPages(CBatchPagesArray& pages) const
{
    if (runningOperation && runningOperation->IsRunning()) {
        runningOperation->GetProcessingPages(pages);
        return;
    }
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTASaveBlocks::GetAction() const
{
    return MSG_SH_SAVE_BLOCKS_OPERATION_NAME.Text();
}

CUnicodeString CTASaveBlocks::GetProcessComments(const CTABatchCallbacksState&) const
{
    return CUnicodeString();
}

void CTASaveBlocks::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                         IXMLDDXObject::TMode mode)
{
    TA::ISaveBlocksOperation* save = operation ? dynamic_cast<TA::ISaveBlocksOperation*>(operation) : nullptr;
    if (save == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == IXMLDDXObject::modeWrite)
        save->Settings().fileName = settings.fileName;
    else
        settings.fileName = save->Settings().fileName;
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"FileName", settings.fileName);
}

// ------------------------------------------------------------------------------------------------
// CTASaveImages

bool CTASaveImages::CanBeExecute() const
{
    if (settings.mode != CTASaveImagesSettings::M_Execute)
        return true;
    PObj::CPtr<IImage9Support> support = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
    return support->IsSaveFileFormatSupported(static_cast<Engine::TShellImageSaveFormat>(settings.imageSaveFormat));
}

bool CTASaveImages::Execute(int step, CTAExecuteContext* context)
{
    return RunSingleStep(step, [&] { saveBody(context); });
}

void CTASaveImages::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTASaveImages::GetAction() const
{
    return MSG_SH_TA_SAVEIMAGES_PROGRESS_CAPTION.Text();
}

CUnicodeString CTASaveImages::GetProcessComments(const CTABatchCallbacksState&) const
{
    const int format = activeSettings != nullptr ? activeSettings->imageSaveFormat : settings.imageSaveFormat;
    const CUnicodeString name = GetSaveImageFormatName(format);
    return MSG_SH_TA_SAVEIMAGES_PROCESS_PROGRESS.Format(&name, 1);
}

void CTASaveImages::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                         IXMLDDXObject::TMode mode)
{
    TA::ISaveImagesOperation* save = operation ? dynamic_cast<TA::ISaveImagesOperation*>(operation) : nullptr;
    if (save == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == IXMLDDXObject::modeWrite) {
        save->Settings() = ToOperationSettings(settings);
    } else {
        settings.mode = CTASaveImagesSettings::M_Execute;
        FromOperationSettings(save->Settings(), settings);
    }
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"mode", settings.mode, saveModeNames);
}

void CTASaveImages::saveBody(CTAExecuteContext* context)
{
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_SAVEIMAGES_PROCESS_NO_PAGES);
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    if (settings.mode == CTASaveImagesSettings::M_Execute) {
        CheckSaveFolderExistOrCreate(settings.filePath);
        save(context, ToOperationSettings(settings));
    } else if (settings.mode == CTASaveImagesSettings::M_ShowDialog) {
        saveThroughDialog(context);
    } else {
        POBJ_INTERNAL_ERROR();
    }
}

void CTASaveImages::save(CTAExecuteContext* context, const TA::CSaveImagesOperationSettings& imageSettings)
{
    PObj::CPtr<TA::ISaveImagesOperation> operation =
        PObj::CreateObject<TA::ISaveImagesOperation>(L"AutoTasks.SaveImagesOperation");
    operation->Settings() = imageSettings;
    runLibraryOperation(operation.Ptr(), context);
    CBatchProcessUI* ui = context->GetUI();
    if (!ui->IsCancelled() && !ui->HasAnyAttribute(CBatchProcessUI::A_Severity2Messages))
        GetShellStatistic()->OnSaveToImage(context->GetPages(), imageSettings.imageSaveFormat);
}

void CTASaveImages::saveThroughDialog(CTAExecuteContext* context)
{
    CSaveImageDialog dialog(context->GetPages(), nullptr,
                            static_cast<Engine::TShellImageSaveFormat>(settings.imageSaveFormat));
    if (!dialog.DoModal()) {
        context->GetUI()->SetCancelled(1);
        return;
    }
    const CUnicodeString chosen = dialog.GetSelectedFileFullPath();
    TA::CSaveImagesOperationSettings chosenSettings;
    chosenSettings.imageSaveFormat = dialog.GetImageSaveFormat();
    chosenSettings.mode = dialog.IsMultipage() ? Engine::FEM_SingleFile : Engine::FEM_FilePerPage;
    chosenSettings.filePath = PObj::FileSystem::GetDrivePath(chosen);
    chosenSettings.fileName = PObj::FileSystem::GetNameExt(chosen);
    {
        // The progress names the chosen format while its save runs.
        struct CActive {
            const TA::CSaveImagesOperationSettings*& held;
            ~CActive() { held = nullptr; }
        } active{activeSettings};
        activeSettings = &chosenSettings;
        context->UpdateProcessingDialog();
        save(context, chosenSettings);
    }
    if (VQDocumentGlobalSettingsWrapper::IsOpenAfterSave()) {
        const CUnicodeString folder = PObj::FileSystem::GetDrivePath(chosen);
        NSWorkspace::sharedWorkspace()->openURL(
            NSURL::fileURLWithPath(NSString::stringWithUnicodeString(folder).get(), true).get());
    }
}

// ------------------------------------------------------------------------------------------------
// Settings and copies

TA::CSaveImagesOperationSettings ToOperationSettings(const CTASaveImagesSettings& settings)
{
    TA::CSaveImagesOperationSettings operationSettings;
    operationSettings.imageSaveFormat = static_cast<Engine::TShellImageSaveFormat>(settings.imageSaveFormat);
    operationSettings.mode = static_cast<Engine::TFileExportMode>(settings.fileExportMode);
    operationSettings.filePath = settings.filePath;
    operationSettings.fileName = settings.fileName;
    return operationSettings;
}

void FromOperationSettings(const TA::CSaveImagesOperationSettings& operationSettings, CTASaveImagesSettings& settings)
{
    settings.imageSaveFormat = operationSettings.imageSaveFormat;
    settings.fileExportMode = operationSettings.mode;
    settings.filePath = operationSettings.filePath;
    settings.fileName = operationSettings.fileName;
}

CTAOperation* CTASaveBatch::Clone() const
{
    CTASaveBatch* copy = new CTASaveBatch;
    copy->settings = settings;
    return copy;
}

CTAOperation* CTASaveBlocks::Clone() const
{
    CTASaveBlocks* copy = new CTASaveBlocks;
    copy->settings = settings;
    return copy;
}

CTAOperation* CTASaveImages::Clone() const
{
    CTASaveImages* copy = new CTASaveImages;
    copy->settings = settings;
    return copy;
}
