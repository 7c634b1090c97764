// Quick tasks and the task manager.
#include "VQAppCore/QuickTasks.h"

#include "Engine/Options.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "SendOut/SendOut.h"
#include "Toolset/Tools/ResourcesTools.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"

using PObj::CUnicodeString;

namespace {

const wchar_t* const scenariosFileName = L"TAScenarios.fta";
// The quick-task pane group of the named scenarios.
const int automationTasksGroup = 6;

CVQTAManager* taManager = nullptr;

// The save formats of tasks 2 to 12 (1 saves PDF, 7 the images).
const Engine::TBatchExportFormat taskFormats[13] = {
    Engine::BEF_RTF,  Engine::BEF_PDF, Engine::BEF_DOCX, Engine::BEF_XLSX, Engine::BEF_PPTX,
    Engine::BEF_EPUB, Engine::BEF_FB2, Engine::BEF_RTF,  Engine::BEF_RTF,  Engine::BEF_ODT,
    Engine::BEF_TXT,  Engine::BEF_CSV, Engine::BEF_HTML,
};

template <typename TOperation>
TOperation* append(CTAScenario& scenario, TTAOperationType type)
{
    scenario.AddByType(type, -1);
    TOperation* operation = dynamic_cast<TOperation*>(scenario.LastOperation());
    if (operation == nullptr)
        POBJ_INTERNAL_ERROR();
    return operation;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// CVQTAManager

CVQTAManager* GetTAManager()
{
    return taManager;
}

CVQTAManager* SetTAManager(CVQTAManager* manager)
{
    CVQTAManager* previous = taManager;
    taManager = manager;
    return previous;
}

CUnicodeString CVQTAManager::GetScenariosFileName()
{
    return PObj::FileSystem::Merge(PObj::FileSystem::GetApplicationDataPath(1), scenariosFileName);
}

void CVQTAManager::Load()
{
    const CUnicodeString path = GetScenariosFileName();
    if (PObj::FileSystem::AccessFile(path, 0xFF00FF00)) {
        try {
            scenarios.LoadUserScenarios(path);
        } catch (PObj::CInternalError*) {
            throw;
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
            scenarios.Clean();
        }
    }
    if (CMainFrame* frame = GetMainFrame())
        frame->RefreshQTPane(automationTasksGroup);
}

void CVQTAManager::Store()
{
    scenarios.SaveUserScenarios(GetScenariosFileName());
}

void CVQTAManager::ImportScenarios(const CUnicodeString& path, std::vector<CTAScenarioID>& ids)
{
    Load();
    scenarios.ImportScenarios(path, ids);
    Store();
}

void CVQTAManager::ExecuteTask(const CTAScenarioID& id)
{
    if (!scenarios.Has(id) || !scenarios.CanBeExecute(scenarios.GetIndex(id))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CPacketDoc* document = GetPacketDoc();
    if (document->HasBatch())
        CPacketDoc::CheckParallelProcess(document->Batch());
    else
        document->CreateUntitledBatch(false);
    CShellSettings* settings = GetShellSettings();
    settings->LastTAScenarioName = scenarios.GetName(scenarios.GetIndex(id));
    document->ExecuteScenario(scenarios.Get(id).scenario, settings->LastTAScenarioName, CBatchPagesArray(), nullptr);
}

// Dialog windows of the desktop application that this platform does not have.
CTAScenarioID CVQTAManager::ShowManagerDialog(WEMU::CWindow*, bool, CPacketOptions*)
{
    POBJ_INTERNAL_ERROR();
    return CTAScenarioID();
}

void CVQTAManager::ShowTaskConstructor(WEMU::CWindow*, CPacketOptions*)
{
    POBJ_INTERNAL_ERROR();
}

// ------------------------------------------------------------------------------------------------
// CQuickTasksManager

bool CQuickTasksManager::GetTAScenario(CTAScenario& scenario, CPacketOptions* options, const void*)
{
    if (currentTask < 0 || currentTask > QTS_UserScenario)
        POBJ_INTERNAL_ERROR();
    scenario.DeleteAll();
    if (currentTask == QTS_UserScenario) {
        getUserScenario(scenario);
        return true;
    }
    GetShellStatistic()->OnQTScenario(currentTask);
    addCreateBatchOperation(scenario, options);
    if (currentTask == QTS_None || currentTask == QTS_Reserved) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // The source: open (1 to 12), open from the device (13 to 24) or scan (25 to 36).
    const int result = (currentTask - 1) % 12 + 1;
    if (currentTask <= 24)
        addOpenOperation(scenario, currentTask > 12);
    else
        addScanOperation(scenario, false);
    if (result == QTS_OpenToSaveImages) {
        addSaveImagesOperation(scenario);
        return true;
    }
    addRecognizeOperation(scenario);
    if (result == QTS_OpenToPdf)
        addSavePdfResultOperation(scenario, VQDocumentGlobalSettingsWrapper::IsPdfACompilant());
    else
        addSaveToOperation(scenario, taskFormats[result]);
    return true;
}

CUnicodeString CQuickTasksManager::GetTAScenarioName() const
{
    const int command = currentTask;
    if (command == 41486) {
        CVQTAManager* manager = GetTAManager();
        if (manager == nullptr) {
            POBJ_INTERNAL_ERROR();
            return CUnicodeString();
        }
        return manager->GetScenarios().GetName(manager->GetScenarios().GetIndex(userScenario));
    }
    if (command >= 41800 && command <= 41831) {
        CUnicodeString text;
        if (!PObj::LoadStringW(static_cast<UINT>(command), text))
            POBJ_INTERNAL_ERROR();
        return text;
    }
    POBJ_INTERNAL_ERROR();
    return CUnicodeString();
}

int CQuickTasksManager::correctId(int command)
{
    switch (command) {
    case 41800:
    case 41808:
        return 41803;
    case 41818:
        return 41813;
    case 41826:
        return 41828;
    default:
        return command;
    }
}

bool CQuickTasksManager::isResourceShortCommand(int command)
{
    return command == 41800 || command == 41808 || command == 41818 || command == 41826;
}

void CQuickTasksManager::addCreateBatchOperation(CTAScenario& scenario, CPacketOptions* options)
{
    CTAUseBatch* operation = append<CTAUseBatch>(scenario, TAOT_UseBatch);
    CTAUseBatchSettings settings = operation->GetSettings();
    settings.mode = CTAUseBatchSettings::M_LoadOptions;
    settings.optionsMode = 1;
    if (options != nullptr && options->BatchOptions() != nullptr)
        settings.batchOptions = PObj::DuplicateObject<IBatchOptions>(options->BatchOptions());
    else
        POBJ_INTERNAL_ERROR();
    operation->SetSettings(settings);
}

void CQuickTasksManager::addOpenOperation(CTAScenario& scenario, bool fromDevice)
{
    if (fromDevice) {
        addScanOperation(scenario, true);
        return;
    }
    CTAOpenImages* operation = append<CTAOpenImages>(scenario, TAOT_OpenImages);
    CTAOpenImagesSettings settings;
    settings.mode = CTAOpenImagesSettings::M_ShowDialog;
    operation->SetSettings(settings);
}

void CQuickTasksManager::addScanOperation(CTAScenario& scenario, bool)
{
    CTAScanImages* operation = append<CTAScanImages>(scenario, TAOT_ScanImages);
    CTAScanImagesSettings settings;
    settings.scannerName = deviceName;
    settings.pageProcessingMode =
        GetShellSettings()->ProcessingMode == Engine::OPPM_None ? Engine::APPM_None : Engine::APPM_Preprocess;
    operation->SetSettings(settings);
}

void CQuickTasksManager::addRecognizeOperation(CTAScenario& scenario)
{
    CTARecognize* operation = append<CTARecognize>(scenario, TAOT_Recognize);
    CTARecognizeSettings settings = operation->GetSettings();
    settings.inParallel = !CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_DisableParallelOperations);
    operation->SetSettings(settings);
}

void CQuickTasksManager::addSavePdfResultOperation(CTAScenario& scenario, bool pdfA)
{
    PObj::CPtr<ISendOut> sendOut = PObj::CreateObject<ISendOut>(L"SendOutClass");
    if (sendOut != nullptr && sendOut->IsDestinationAvailable(4)) {
        CTASendTo* operation = append<CTASendTo>(scenario, TAOT_SendTo);
        CTASendToSettings settings;
        settings.mode = 1;
        settings.sendToDestination = 4;
        settings.sendToAcrobatAsPDFA = pdfA;
        operation->SetSettings(settings);
        return;
    }
    addSaveToOperation(scenario, pdfA ? Engine::BEF_PDFA : Engine::BEF_PDF);
}

void CQuickTasksManager::addSaveToOperation(CTAScenario& scenario, Engine::TBatchExportFormat format)
{
    CTAExport* operation = append<CTAExport>(scenario, TAOT_Export);
    CTAExportSettings settings;
    settings.mode = CTAExportSettings::M_ShowDialog;
    settings.exportFormat = format;
    operation->SetSettings(settings);
}

void CQuickTasksManager::addSaveImagesOperation(CTAScenario& scenario)
{
    CTASaveImages* operation = append<CTASaveImages>(scenario, TAOT_SaveImages);
    operation->SetSettings(CTASaveImagesSettings());
}

void CQuickTasksManager::addAnalizeOperation(CTAScenario& scenario)
{
    CTALayout* operation = append<CTALayout>(scenario, TAOT_Layout);
    CTALayoutSettings settings;
    settings.mode = CTALayoutSettings::M_Analyze;
    settings.correctResults = false;
    operation->SetSettings(settings);
}

void CQuickTasksManager::addSendToOperation(CTAScenario& scenario, int destination)
{
    CTASendTo* operation = append<CTASendTo>(scenario, TAOT_SendTo);
    CTASendToSettings settings;
    settings.mode = 1;
    settings.sendToDestination = destination;
    operation->SetSettings(settings);
}

void CQuickTasksManager::getUserScenario(CTAScenario& scenario)
{
    CVQTAManager* manager = GetTAManager();
    if (manager == nullptr || !manager->GetScenarios().Has(userScenario)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTAScenario::CopyScenario(manager->GetScenarios().Get(userScenario).scenario, scenario);
}
