// Scenarios of the command line and of the integration entry points.
#include "VQAppCore/CommandScenarios.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"

#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/FileSystem.h"
#include "PObj/Guid.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Object.h"
#include "PObj/TempFile.h"
#include "SendOut/SendOut.h"
#include "ShellTools/LangSupport.h"
#include "VQAppCore/BatchHolder.h"
#include "VQAppCore/CommandLineInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"

using PObj::CUnicodeString;

namespace CreateScenario {

const PObjExt::CEnumConversionPair<TSendToDestination, Engine::TBatchExportFormat> tableSentToExportConversions[5] = {
    {STD_MSWord, Engine::BEF_DOC},          {STD_MSExcel, Engine::BEF_XLS}, {STD_WebBrowser, Engine::BEF_HTMLUnicode},
    {STD_PowerPoint, Engine::BEF_PPTX},     {STD_Acrobat, Engine::BEF_PDF},
};

const PObjExt::CEnumConvertor<TSendToDestination, Engine::TBatchExportFormat>& SentToExportConvertor()
{
    static const PObjExt::CEnumConvertor<TSendToDestination, Engine::TBatchExportFormat> convertor(
        tableSentToExportConversions, 5);
    return convertor;
}

namespace {

// Appends the operation of the type and answers it as its class.
template <typename TOperation>
TOperation* append(CTAScenario* scenario, TTAOperationType type)
{
    if (scenario == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    scenario->AddByType(type, -1);
    TOperation* operation = dynamic_cast<TOperation*>(scenario->LastOperation());
    if (operation == nullptr)
        POBJ_INTERNAL_ERROR();
    return operation;
}

void checkScenario(const CTAScenario* scenario)
{
    if (scenario == nullptr)
        POBJ_INTERNAL_ERROR();
}

void cleanScenario(CTAScenario* scenario)
{
    checkScenario(scenario);
    scenario->DeleteAll();
}

PObj::CPtr<ISendOut> sendOut()
{
    return PObj::CreateObject<ISendOut>(L"SendOutClass");
}

bool isDestinationAvailable(TSendToDestination destination)
{
    PObj::CPtr<ISendOut> library = sendOut();
    return library != nullptr && library->IsDestinationAvailable(destination);
}

void addMailToOperation(CTAScenario* scenario, Engine::TBatchExportFormat format)
{
    CTAMailDocument* operation = append<CTAMailDocument>(scenario, TAOT_MailDocument);
    CTAMailDocumentSettings settings;
    settings.exportFormat = format;
    settings.fileExportMode = Engine::FEM_SingleFile;
    operation->SetSettings(settings);
}

void addOpenImagesDialogOperation(CTAScenario* scenario)
{
    CTAOpenImages* operation = append<CTAOpenImages>(scenario, TAOT_OpenImages);
    CTAOpenImagesSettings settings;
    settings.mode = CTAOpenImagesSettings::M_ShowDialog;
    operation->SetSettings(settings);
}

void addSaveToDialogOperation(CTAScenario* scenario, Engine::TBatchExportFormat format)
{
    CTAExport* operation = append<CTAExport>(scenario, TAOT_Export);
    CTAExportSettings settings;
    settings.mode = CTAExportSettings::M_ShowDialog;
    settings.exportFormat = format;
    operation->SetSettings(settings);
}

void addSaveImagesDialogOperation(CTAScenario* scenario)
{
    CTASaveImages* operation = append<CTASaveImages>(scenario, TAOT_SaveImages);
    CTASaveImagesSettings settings;
    settings.mode = 0;
    operation->SetSettings(settings);
}

void addRequiredSaveResult(CTAScenario* scenario, TSendToDestination destination)
{
    if (!AddSaveResultOperation(scenario, destination))
        POBJ_INTERNAL_ERROR();
}

// Word: send to it, or save a temporary DOC file whose path is answered.
CUnicodeString addWordResult(CTAScenario* scenario, bool send)
{
    if (send) {
        AddSendToOperation(scenario, STD_MSWord);
        return CUnicodeString();
    }
    CUnicodeString file = GetTemporaryFile();
    AddSaveToOperation(scenario, Engine::BEF_DOC, file);
    return file;
}

}  // namespace

void AddOpenImagesOperation(CTAScenario* scenario, const CFileNames& files)
{
    CTAOpenImages* operation = append<CTAOpenImages>(scenario, TAOT_OpenImages);
    CTAOpenImagesSettings settings;
    settings.mode = CTAOpenImagesSettings::M_Execute;
    for (const CUnicodeString& file : files)
        settings.files.push_back(CTAOpenImagesSettings::CFile(file));
    operation->SetSettings(settings);
}

void AddDefaultScanImagesOperation(CTAScenario* scenario)
{
    append<CTAScanImages>(scenario, TAOT_ScanImages);
}

void AddScanImagesOperation(CTAScenario* scenario, const CUnicodeString& scannerName)
{
    CTAScanImages* operation = append<CTAScanImages>(scenario, TAOT_ScanImages);
    CTAScanImagesSettings settings;
    settings.scannerName = scannerName;
    operation->SetSettings(settings);
}

void AddRecognizeOperation(CTAScenario* scenario)
{
    append<CTARecognize>(scenario, TAOT_Recognize);
}

void AddSendToOperation(CTAScenario* scenario, TSendToDestination destination)
{
    CTASendTo* operation = append<CTASendTo>(scenario, TAOT_SendTo);
    CTASendToSettings settings;
    settings.mode = 1;
    settings.sendToDestination = destination;
    operation->SetSettings(settings);
}

void AddSaveToOperation(CTAScenario* scenario, Engine::TBatchExportFormat format, const CUnicodeString& path)
{
    CTAExport* operation = append<CTAExport>(scenario, TAOT_Export);
    CTAExportSettings settings;
    settings.mode = CTAExportSettings::M_Execute;
    settings.exportFormat = format;
    settings.fileExportMode = Engine::FEM_SingleFile;
    settings.filePath = PObj::FileSystem::GetDrivePath(path);
    settings.fileName = PObj::FileSystem::GetNameExt(path);
    settings.openAfterExport = false;
    operation->SetSettings(settings);
}

bool AddCmdSendToOperation(CTAScenario* scenario, TSendToDestination destination)
{
    checkScenario(scenario);
    if (!isDestinationAvailable(destination))
        return false;
    AddSendToOperation(scenario, destination);
    return true;
}

bool AddCmdMailOperation(CTAScenario* scenario)
{
    checkScenario(scenario);
    PObj::CPtr<ISendOut> library = sendOut();
    if (library == nullptr || !library->IsSendByMailAvailable())
        return false;
    addMailToOperation(scenario, Engine::BEF_RTF);
    return true;
}

bool AddSaveResultOperation(CTAScenario* scenario, TSendToDestination destination)
{
    checkScenario(scenario);
    if (isDestinationAvailable(destination)) {
        AddSendToOperation(scenario, destination);
        return true;
    }
    if (SentToExportConvertor().CanConvert(destination)) {
        addSaveToDialogOperation(scenario, SentToExportConvertor().Convert(destination));
        return true;
    }
    return false;
}

CUnicodeString GetTemporaryFile()
{
    GUID guid;
    HRESULT result = CoCreateGuid(&guid);
    if (result != 0)
        PObj::ThrowCOMException(static_cast<int>(result), nullptr, false);
    wchar_t buffer[128];
    if (StringFromGUID2(guid, buffer, 128) == 0 || buffer[0] == 0)
        POBJ_INTERNAL_ERROR();
    return PObj::FileSystem::Merge(PObj::TempFile::GetTemporaryDir(), buffer);
}

void CreateShellConvertToMSWordScenario(CTAScenario* scenario, const CFileNames& files)
{
    cleanScenario(scenario);
    AddOpenImagesOperation(scenario, files);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_MSWord);
}

void CreateShellConvertToMSExcelScenario(CTAScenario* scenario, const CFileNames& files)
{
    cleanScenario(scenario);
    AddOpenImagesOperation(scenario, files);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_MSExcel);
}

void CreateShellConvertToPDFScenario(CTAScenario* scenario, const CFileNames& files)
{
    cleanScenario(scenario);
    AddOpenImagesOperation(scenario, files);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_Acrobat);
}

CUnicodeString CreateMSOScanToWordScenario(CTAScenario* scenario, bool send)
{
    cleanScenario(scenario);
    AddDefaultScanImagesOperation(scenario);
    AddRecognizeOperation(scenario);
    return addWordResult(scenario, send);
}

CUnicodeString CreateMSOOpenToWordScenario(CTAScenario* scenario, bool send)
{
    cleanScenario(scenario);
    addOpenImagesDialogOperation(scenario);
    AddRecognizeOperation(scenario);
    return addWordResult(scenario, send);
}

void CreateMSOScanToExcelScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    AddDefaultScanImagesOperation(scenario);
    AddRecognizeOperation(scenario);
    AddSendToOperation(scenario, STD_MSExcel);
}

void CreateMSOOpenToExcelScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    addOpenImagesDialogOperation(scenario);
    AddRecognizeOperation(scenario);
    AddSendToOperation(scenario, STD_MSExcel);
}

void CreateMSOOutlookSaveScenario(CTAScenario* scenario, const CFileNames& files)
{
    cleanScenario(scenario);
    AddOpenImagesOperation(scenario, files);
    AddRecognizeOperation(scenario);
    addSaveToDialogOperation(scenario, Engine::BEF_RTF);
}

void CreateMSOOutlookSendScenario(CTAScenario* scenario, const CFileNames& files, TSendToDestination destination)
{
    cleanScenario(scenario);
    AddOpenImagesOperation(scenario, files);
    AddRecognizeOperation(scenario);
    AddSendToOperation(scenario, destination);
}

void CreateStartScanToWordScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    AddDefaultScanImagesOperation(scenario);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_MSWord);
}

void CreateStartScanToExcelScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    AddDefaultScanImagesOperation(scenario);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_MSExcel);
}

void CreateStartScanToPdfScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    AddDefaultScanImagesOperation(scenario);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_Acrobat);
}

void CreateStartOpenToWordScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    addOpenImagesDialogOperation(scenario);
    AddRecognizeOperation(scenario);
    addRequiredSaveResult(scenario, STD_MSWord);
}

void CreateStartScanToImagesScenario(CTAScenario* scenario)
{
    cleanScenario(scenario);
    AddDefaultScanImagesOperation(scenario);
    addSaveImagesDialogOperation(scenario);
}

}  // namespace CreateScenario

// ------------------------------------------------------------------------------------------------
// CPelmCmdManager

namespace {
const PObj::CError ERR_SH_CMD_SEND_NOT_AVAILABLE = [] {
    PObj::RegisterMessageText(L"ERR_SH_CMD_SEND_NOT_AVAILABLE", L"cannot send to %0: %1");
    return PObj::CError(L"ERR_SH_CMD_SEND_NOT_AVAILABLE");
}();
}  // namespace

CPelmCmdManager::CPelmCmdManager(const CCommandLineInfo& commandLine, CPacketDoc* document) : document(document)
{
    if (document == nullptr)
        POBJ_INTERNAL_ERROR();
    if (commandLine.IsOpenBatchMode()) {
        // The kept document is converted as it is: its pages, its options, its recognised text.
        const CUnicodeString folder = commandLine.GetOpenBatchPath();
        const bool opened = commandLine.IsBatchToOpenUntitled() ? document->OpenUntitledBatch(folder)
                                                                : document->OpenBatch(folder);
        if (!opened || !document->HasBatch())
            PObj::GenerateCheck(ERR_SH_NOT_BATCH_FOLDER, folder);
    } else {
        // The working copies of earlier jobs that were killed go; this job's is marked as one.
        CBatchHolder::RemoveLeftJobFolders();
        if (!commandLine.GetOptionsFileName().IsEmpty()) {
            document->CreateSpecialUntitledBatch(commandLine.GetOptionsFileName());
        } else {
            document->CreateUntitledBatch(true);
            // As the application does before it imports files: the user's import switches and,
            // when the pages are to be read, the user's recognition languages.
            CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
        }
        document->MarkUntitledAsJob();
    }
    applyLanguages(commandLine);
    createScenario(commandLine);
}

void CPelmCmdManager::applyLanguages(const CCommandLineInfo& commandLine)
{
    std::vector<CUnicodeString> names;
    commandLine.GetRecognitionLanguages(names);
    if (names.empty())
        return;
    IBatchOptions* options = document->PacketOptions()->BatchOptions();
    if (options == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    LangSupport::CNames wanted, found, notFound;
    for (const CUnicodeString& name : names)
        wanted.Add(name);
    LangSupport::FindInternalNamesNoCase(options->GetLanguageDatabase(), wanted, found, notFound);
    if (found.Size() == 0)
        return;
    PObj::CPtr<IBatchRecognitionLanguage> language =
        PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    if (language == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    language->SetNames(found);
    options->OCROptions()->SetRecognitionLanguage(language.Ptr());
    // The command line's languages stay when the import settings are brought up to date.
    CShellSettingsProviderOptions::SetCommandLineLanguagesOptions(options);
}

void CPelmCmdManager::createScenario(const CCommandLineInfo& commandLine)
{
    if (!commandLine.IsValidProcessMode())
        POBJ_INTERNAL_ERROR();
    opensImages = commandLine.IsOpenProcessMode();
    keptDocument = commandLine.IsOpenBatchMode();
    if (commandLine.IsOpenProcessMode()) {
        std::vector<CUnicodeString> files;
        commandLine.GetImages(files);
        CreateScenario::AddOpenImagesOperation(&scenario, files);
    } else if (!commandLine.IsOpenBatchMode()) {
        CreateScenario::AddScanImagesOperation(&scenario, commandLine.GetScanner());
    }
    CreateScenario::AddRecognizeOperation(&scenario);
    switch (commandLine.GetExportPagesType()) {
    // A destination the desktop lacks fails the job before anything is read.
    case 1:
        if (!CreateScenario::AddCmdSendToOperation(&scenario, commandLine.GetSendToDestination())) {
            const TSendToDestination destination = commandLine.GetSendToDestination();
            const bool automated = destination == STD_WordPerfect || destination == STD_WordPro || destination == STD_ProMT;
            PObj::GenerateCheck(ERR_SH_CMD_SEND_NOT_AVAILABLE, CCommandLineParser::SendToDestinationName(destination),
                                automated ? CUnicodeString(L"it is reached only by an automation this desktop does not have")
                                          : CUnicodeString(L"no application of this desktop takes its documents"));
        }
        break;
    case 2:
        if (!CreateScenario::AddCmdMailOperation(&scenario))
            PObj::GenerateCheck(ERR_SH_CMD_SEND_NOT_AVAILABLE, CUnicodeString(L"Mail"),
                                CUnicodeString(L"this desktop has no mail program (xdg-email)"));
        break;
    case 0:
        CreateScenario::AddSaveToOperation(&scenario, userExportFormat(commandLine), commandLine.GetSaveFileName());
        break;
    default:
        break;
    }
}

// Without an options file the export takes the user's export settings, as a save from the
// document does: PDF becomes PDF/A when the user asks for it, and the format's settings are pushed
// into the new document's options.
Engine::TBatchExportFormat CPelmCmdManager::userExportFormat(const CCommandLineInfo& commandLine)
{
    Engine::TBatchExportFormat format = commandLine.GetExportFormat();
    if (!commandLine.GetOptionsFileName().IsEmpty())
        return format;
    if (format == Engine::BEF_PDF && VQDocumentGlobalSettingsWrapper::IsPdfACompilant())
        format = Engine::BEF_PDFA;
    VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format);
    return format;
}

void CPelmCmdManager::Process()
{
    CPacketDoc* target = GetPacketDoc();
    if (target == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The images the scenario opens are counted as the application counts the images it adds.
    if (opensImages) {
        target->ExecuteScenarioCountingOpenedImages(scenario);
        return;
    }
    // A kept document's scenario works on all its pages.
    CBatchPagesArray pages;
    if (keptDocument) {
        IBatchPages* collection = target->BatchPages();
        for (int i = 0; i < collection->GetCount(); i++)
            pages.Add(collection->GetItem(i));
    }
    target->ExecuteScenario(scenario, CUnicodeString(), pages, nullptr);
}
